// A program running the real download queue is killed with SIGKILL in the
// middle of a download and started again: it reloads the queue, continues
// from the bytes on disk with a ranged request and ends byte-exact.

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
    void continuesAfterAKill();

private:
    QTemporaryDir m_home;
};

void TestDownloadQueueRestart::continuesAfterAKill()
{
    QVERIFY(isolateUserFolders(m_home));
    const QByteArray content = fileContent(FileSize);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    LoopbackHttpServer::FileRoute file;
    file.content = content;
    file.shape.chunkSize = 64 * 1024;
    file.shape.chunkDelayMs = 20;
    server.route(QStringLiteral("/alps.map"), LoopbackHttpServer::fileHandler(file));

    QTemporaryDir databaseFolder;
    const QString target = GlobalSettings::getInstance()->offlineMapsPath() + QStringLiteral("/alps.map");
    const QString url = server.url(QStringLiteral("/alps.map")).toString();

    QProcess first;
    QVERIFY(startRunner(first, {databaseFolder.path(), url, target}));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(target).size() > FileSize / 4; }, 20000));
    first.kill(); // SIGKILL: no handler, no teardown
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    const qint64 onDisk = QFileInfo(target).size();
    QVERIFY2(onDisk > 0 && onDisk < FileSize, "killed in the middle of the download");
    QVERIFY(readFile(target) == content.left(int(onDisk)));
    // Stored as downloading, with the size the first answer gave.
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_state FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("%1|2").arg(FileSize)));

    server.clearRequests();
    QProcess second;
    QVERIFY(startRunner(second, {databaseFolder.path()}));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAll().trimmed(), QByteArray::number(3) + ' ' + QByteArray::number(FileSize));

    QCOMPARE(sha256(readFile(target)), sha256(content));
    const QList<LoopbackHttpServer::Request> requests = server.requests();
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.first().method, QByteArray("HEAD"));
    for (int i = 1; i < requests.size(); ++i)
        QCOMPARE(requests.at(i).header("Range"), "bytes=" + QByteArray::number(onDisk) + '-' + QByteArray::number(FileSize));
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_bytesdownloaded, dl_state "
                                                                "FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("%1|%1|3").arg(FileSize)));
}

QTEST_GUILESS_MAIN(TestDownloadQueueRestart)
#include "tst_downloadqueuerestart.moc"
