// A program running the real download queue is killed with SIGKILL in the
// middle of a download and started again: it reloads the queue, continues
// from the bytes on disk with a ranged request while the server still has the
// same file, downloads the file whole when it has been replaced meanwhile, and
// ends byte-exact.

#include "DatabaseTestSupport.h"
#include "DownloadTestSupport.h"
#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"

#include <GlobalSettings.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace DownloadTestSupport;

namespace {

constexpr int FileSize = 4 * 1024 * 1024;

/// Starts the runner with @p arguments and waits until its queue runs.
bool startRunner(QProcess &runner, const QStringList &arguments)
{
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(QStringLiteral(DOWNLOAD_QUEUE_RUNNER), arguments);
    if (!runner.waitForStarted(10000))
        return false;
    while (!runner.canReadLine()) {
        if (!runner.waitForReadyRead(10000))
            return false;
    }
    return runner.readLine().trimmed() == "started";
}

} // namespace

class TestDownloadQueueRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void continuesAfterAKill_data();
    void continuesAfterAKill();

private:
    QTemporaryDir m_home;
};

void TestDownloadQueueRestart::continuesAfterAKill_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<qint64>("killAt");   // bytes on disk
    QTest::addColumn<int>("chunkDelayMs"); // of the first program's answer, after each 64 KiB
    QTest::newRow("same file") << false << qint64(FileSize / 4) << 20;
    QTest::newRow("file replaced meanwhile") << true << qint64(FileSize / 4) << 20;
    // Before the reply reports any progress: only the answer's headers have come, with a few bytes.
    QTest::newRow("killed at its first bytes") << false << qint64(1) << 5000;
}

void TestDownloadQueueRestart::continuesAfterAKill()
{
    QFETCH(bool, replaced);
    QFETCH(qint64, killAt);
    QFETCH(int, chunkDelayMs);
    QVERIFY(isolateUserFolders(m_home));
    const QByteArray content = fileContent(FileSize);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    LoopbackHttpServer::FileRoute file;
    file.content = content;
    file.etag = "\"r1\"";
    file.shape.chunkSize = 64 * 1024;
    file.shape.chunkDelayMs = chunkDelayMs;
    ChangingFile served(file);
    server.route(QStringLiteral("/alps.map"), served.handler());

    QTemporaryDir databaseFolder;
    const QString target = GlobalSettings::getInstance()->offlineMapsPath() + QStringLiteral("/alps.map");
    const QString url = server.url(QStringLiteral("/alps.map")).toString();
    QFile::remove(target); // of the row before

    QProcess first;
    QVERIFY(startRunner(first, {databaseFolder.path(), url, target}));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(target).size() >= killAt; }, 20000));
    first.kill(); // SIGKILL: no handler, no teardown
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    const qint64 onDisk = QFileInfo(target).size();
    QVERIFY2(onDisk > 0 && onDisk < FileSize, "killed in the middle of the download");
    QVERIFY(readFile(target) == content.left(int(onDisk)));
    // Stored as downloading, with the size and the validator the first answer gave.
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_state, dl_validator "
                                                                "FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("%1|2|\"r1\"").arg(FileSize)));

    // Replaced by other bytes of the same length.
    const QByteArray expected = replaced ? fileContent(FileSize, 77) : content;
    file.content = expected;
    file.etag = replaced ? "\"r2\"" : file.etag;
    file.shape.chunkDelayMs = 20;
    served.replace(file);
    server.clearRequests();
    QProcess second;
    QVERIFY(startRunner(second, {databaseFolder.path()}));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAll().trimmed(), QByteArray::number(3) + ' ' + QByteArray::number(FileSize));

    QCOMPARE(sha256(readFile(target)), sha256(expected));
    const QList<LoopbackHttpServer::Request> requests = server.requests();
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.first().method, QByteArray("HEAD"));
    const QByteArray range = "bytes=" + QByteArray::number(onDisk) + '-' + QByteArray::number(FileSize);
    for (int i = 1; i < requests.size(); ++i) {
        QCOMPARE(requests.at(i).header("Range"), replaced ? QByteArray() : range);
        QCOMPARE(requests.at(i).header("If-Range"), replaced ? QByteArray() : QByteArray("\"r1\""));
    }
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_bytesdownloaded, dl_state, "
                                                                "dl_validator FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("%1|%1|3|%2").arg(FileSize).arg(QString::fromLatin1(file.etag))));
}

QTEST_GUILESS_MAIN(TestDownloadQueueRestart)
#include "tst_downloadqueuerestart.moc"
