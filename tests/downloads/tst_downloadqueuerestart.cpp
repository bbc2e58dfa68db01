// A program running the real download queue is killed with SIGKILL in the
// middle of a download, or before its first byte, and started again: nothing
// lies under the file's name until it is whole; the queue reloads, continues
// from the bytes of the partial file with a ranged request while the server
// still has the same file, downloads the file whole when it has been replaced
// meanwhile, and ends byte-exact under the file's own name. A partial file
// whose row has gone is removed at the start, whether or not the same link is
// queued again, which then gets the real name, not the next free one.
//
// Killed after the whole file took its name, while the library was taking it,
// the download is not "downloaded": the next start finishes it (the server
// confirms the file, no byte comes again) and hands it over once more, one
// file under its name. Killed while it downloads again a file it brought
// before, the next start's download arrives beside that file under a free
// name and renews it once the library has it, never staying as a second
// copy; a file the user put under that name since stays, and the download
// is a file of its own under the free name.

#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "DownloadTestSupport.h"
#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"

#include <BackgroundDownloadItem.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <PendingFiles.h>
#include <QtBackgroundDownloader.h>

#include <QCryptographicHash>
#include <QDir>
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
    if (!runner.waitForStarted(BusyMachine::TimeoutMs))
        return false;
    while (!runner.canReadLine()) {
        if (!runner.waitForReadyRead(BusyMachine::TimeoutMs))
            return false;
    }
    return runner.readLine().trimmed() == "started";
}

/// The hidden partial file of a download into @p target.
QString partialOf(const QString &target)
{
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

/// Reads the lines of @p runner until one is @p line; false when it ends or stays silent first.
bool waitForLine(QProcess &runner, const QByteArray &line)
{
    for (;;) {
        while (runner.canReadLine()) {
            if (runner.readLine().trimmed() == line)
                return true;
        }
        if (!runner.waitForReadyRead(BusyMachine::TimeoutMs))
            return false;
    }
}

/// Kills @p runner with SIGKILL: no handler, no teardown.
bool killRunner(QProcess &runner)
{
    runner.kill();
    return runner.waitForFinished(BusyMachine::TimeoutMs) && runner.exitStatus() == QProcess::CrashExit;
}

/// Runs the runner with @p arguments to its end; its lines.
QByteArray runToEnd(const QStringList &arguments)
{
    QProcess runner;
    if (!startRunner(runner, arguments) || !runner.waitForFinished(BusyMachine::TimeoutMs)
        || runner.exitStatus() != QProcess::NormalExit || runner.exitCode() != 0)
        return QByteArray();
    return runner.readAll().trimmed();
}

} // namespace

class TestDownloadQueueRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void continuesAfterAKill_data();
    void continuesAfterAKill();
    void finishesADownloadWhoseImportWasCutOff_data();
    void finishesADownloadWhoseImportWasCutOff();
    void aDownloadAgainCutOffRenewsOnlyItsOwnFile_data();
    void aDownloadAgainCutOffRenewsOnlyItsOwnFile();
    void aRenewalCutAfterItsRowsEndsAtTheStart();
    void aFailedDownloadSaysWhyAfterARestart();

private:
    QTemporaryDir m_home;
};

void TestDownloadQueueRestart::continuesAfterAKill_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<qint64>("killAt");     // bytes in the partial file; 0: before the first byte
    QTest::addColumn<int>("delayMs");       // before the first program's answer
    QTest::addColumn<int>("chunkDelayMs");  // of the first program's answer, after each 64 KiB
    QTest::addColumn<bool>("rowGone");      // the row has gone before the restart
    QTest::addColumn<bool>("queuedAgain");  // the restart queues the link anew
    QTest::newRow("same file") << false << qint64(FileSize / 4) << 0 << 20 << false << false;
    QTest::newRow("file replaced meanwhile") << true << qint64(FileSize / 4) << 0 << 20 << false << false;
    // Before the reply reports any progress: only the answer's headers have come, with a few bytes.
    QTest::newRow("killed at its first bytes") << false << qint64(1) << 0 << 5000 << false << false;
    // The request has gone out; no answer has come.
    QTest::newRow("killed before its first byte") << false << qint64(0) << 600000 << 20 << false << false;
    QTest::newRow("row gone, link downloaded again") << false << qint64(FileSize / 4) << 0 << 20 << true << true;
    // No download of the name overwrites the partial file: the start alone removes it.
    QTest::newRow("row gone, nothing queued") << false << qint64(FileSize / 4) << 0 << 20 << true << false;
}

void TestDownloadQueueRestart::continuesAfterAKill()
{
    QFETCH(bool, replaced);
    QFETCH(qint64, killAt);
    QFETCH(int, delayMs);
    QFETCH(int, chunkDelayMs);
    QFETCH(bool, rowGone);
    QFETCH(bool, queuedAgain);
    QVERIFY(isolateUserFolders(m_home));
    const QByteArray content = fileContent(FileSize);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    LoopbackHttpServer::FileRoute file;
    file.content = content;
    file.etag = "\"r1\"";
    file.shape.chunkSize = 64 * 1024;
    file.shape.chunkDelayMs = chunkDelayMs;
    file.shape.delayMs = delayMs;
    ChangingFile served(file);
    server.route(QStringLiteral("/alps.map"), served.handler());

    QTemporaryDir databaseFolder;
    const QString maps = GlobalSettings::getInstance()->offlineMapsPath();
    const QString target = maps + QStringLiteral("/alps.map");
    const QString partial = partialOf(target);
    const QString url = server.url(QStringLiteral("/alps.map")).toString();
    // Of the row before, marks included.
    QVERIFY(QDir(maps).removeRecursively() && QDir().mkpath(maps));

    QProcess first;
    QVERIFY(startRunner(first, {databaseFolder.path(), url, target}));
    if (killAt > 0) {
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(partial).size() >= killAt; }, BusyMachine::TimeoutMs));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return !server.requests(QStringLiteral("/alps.map")).isEmpty(); }, BusyMachine::TimeoutMs));
    }
    first.kill(); // SIGKILL: no handler, no teardown
    QVERIFY(first.waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    // Nothing under the file's name, empty or not: the bytes lie in the hidden partial file.
    QVERIFY(!QFileInfo::exists(target));
    const qint64 onDisk = QFileInfo(partial).size();
    if (killAt > 0) {
        QVERIFY2(onDisk > 0 && onDisk < FileSize, "killed in the middle of the download");
        QVERIFY(readFile(partial) == content.left(int(onDisk)));
    } else {
        QCOMPARE(onDisk, qint64(0));
    }
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    if (killAt > 0) {
        // Stored as downloading, with the size and the validator the first answer gave.
        QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_state, dl_validator "
                                                                    "FROM DOWNLOAD_QUEUE")),
                 QStringList(QStringLiteral("%1|2|\"r1\"").arg(FileSize)));
    }
    if (rowGone)
        DatabaseTestSupport::execute(database, QStringLiteral("DELETE FROM DOWNLOAD_QUEUE"));
    if (rowGone && !queuedAgain) {
        QProcess restarted;
        QVERIFY(startRunner(restarted, {databaseFolder.path()}));
        QVERIFY(restarted.waitForFinished(BusyMachine::TimeoutMs));
        QCOMPARE(restarted.exitCode(), 0);
        QVERIFY2(filesIn(maps).isEmpty(), qPrintable(QStringLiteral("a partial file that no queued item uses "
                                                                         "is kept at the queue's start: ")
                                                          + filesIn(maps).join(QLatin1String(", "))));
        return;
    }

    // Replaced by other bytes of the same length.
    const QByteArray expected = replaced ? fileContent(FileSize, 77) : content;
    file.content = expected;
    file.etag = replaced ? "\"r2\"" : file.etag;
    file.shape.chunkDelayMs = 20;
    file.shape.delayMs = 0;
    served.replace(file);
    server.clearRequests();
    QProcess second;
    QStringList arguments{databaseFolder.path()};
    if (queuedAgain)
        arguments << url; // as the download manager queues a link the user gives
    QVERIFY(startRunner(second, arguments));
    QVERIFY(second.waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // A link queued again is a custom map, which leaves the queue once the library has it.
    QCOMPARE(second.readAll().trimmed(), (queuedAgain ? QByteArray("imported") : QByteArray::number(3)) + ' '
                                             + QByteArray::number(FileSize) + ' ' + QFile::encodeName(target));

    QCOMPARE(sha256(readFile(target)), sha256(expected));
    // No other file: neither a partial one nor one under the next free name.
    QCOMPARE(filesIn(maps), QStringList{"alps.map"});
    const QList<LoopbackHttpServer::Request> requests = server.requests();
    QVERIFY(!requests.isEmpty());
    const bool continued = killAt > 0 && !queuedAgain;
    if (continued) {
        QVERIFY(requests.size() >= 2);
        QCOMPARE(requests.first().method, QByteArray("HEAD"));
        const QByteArray range = "bytes=" + QByteArray::number(onDisk) + '-' + QByteArray::number(FileSize);
        for (int i = 1; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).header("Range"), replaced ? QByteArray() : range);
            QCOMPARE(requests.at(i).header("If-Range"), replaced ? QByteArray() : QByteArray("\"r1\""));
        }
    } else {
        for (const LoopbackHttpServer::Request &request : requests)
            QCOMPARE(request.header("Range"), QByteArray());
    }
    const QStringList rows = DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_bytesdownloaded, "
                                                                               "dl_state, dl_validator FROM DOWNLOAD_QUEUE"));
    if (queuedAgain)
        QCOMPARE(rows, QStringList());
    else
        QCOMPARE(rows, QStringList(QStringLiteral("%1|%1|3|%2").arg(FileSize).arg(QString::fromLatin1(file.etag))));
}

void TestDownloadQueueRestart::finishesADownloadWhoseImportWasCutOff_data()
{
    QTest::addColumn<bool>("rowWritten"); // the row took the file's size before the kill
    QTest::newRow("row says whole") << true;
    // The database refused the write (another program held it): the row knows nothing of the file.
    QTest::newRow("row knows nothing") << false;
}

void TestDownloadQueueRestart::finishesADownloadWhoseImportWasCutOff()
{
    QFETCH(bool, rowWritten);
    QVERIFY(isolateUserFolders(m_home));
    const QByteArray content = fileContent(FileSize);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    LoopbackHttpServer::FileRoute file;
    file.content = content;
    file.etag = "\"i1\"";
    server.route(QStringLiteral("/austria.zip"), LoopbackHttpServer::fileHandler(file));

    QTemporaryDir databaseFolder;
    const QString maps = GlobalSettings::getInstance()->offlineMapsPath();
    const QString target = maps + QStringLiteral("/austria.zip");
    const QString url = server.url(QStringLiteral("/austria.zip")).toString();
    QVERIFY(QDir(maps).removeRecursively() && QDir().mkpath(maps));

    // Killed while the library takes the file: after it took its name, before its import ended.
    QProcess first;
    QVERIFY(startRunner(first, {QStringLiteral("--hold-imports"), databaseFolder.path(), url, target}));
    QVERIFY(waitForLine(first, "announced " + QFile::encodeName(target)));
    QVERIFY(killRunner(first));

    QCOMPARE(readFile(target), content);
    QVERIFY(PendingFiles::isPlaced(target));
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    // Not "downloaded": nothing has taken the file yet.
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_bytesdownloaded, dl_state FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("%1|2").arg(FileSize)));
    if (!rowWritten) {
        DatabaseTestSupport::execute(database, QStringLiteral("UPDATE DOWNLOAD_QUEUE SET dl_bytesdownloaded = 0, "
                                                              "dl_filesize = -1, dl_validator = NULL"));
    }

    server.clearRequests();
    QCOMPARE(runToEnd({databaseFolder.path()}),
             QByteArray::number(3) + ' ' + QByteArray::number(FileSize) + ' ' + QFile::encodeName(target));
    // One file under its name, not a second one beside it.
    QCOMPARE(filesIn(maps), QStringList{"austria.zip"});
    QCOMPARE(readFile(target), content);
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_filesize, dl_bytesdownloaded, dl_state "
                                                                "FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("%1|%1|3").arg(FileSize)));
    // The server confirmed the file it knew by name, and sent none of it again.
    QStringList methods;
    for (const LoopbackHttpServer::Request &request : server.requests())
        methods << QString::fromLatin1(request.method);
    QCOMPARE(methods, rowWritten ? QStringList{"HEAD"} : (QStringList{"HEAD", "GET"}));
}

void TestDownloadQueueRestart::aDownloadAgainCutOffRenewsOnlyItsOwnFile_data()
{
    QTest::addColumn<bool>("usersFile"); // the user put a file of the same name in place of the first download
    QTest::newRow("its own file") << false;
    QTest::newRow("the user's file under its name") << true;
}

void TestDownloadQueueRestart::aDownloadAgainCutOffRenewsOnlyItsOwnFile()
{
    QFETCH(bool, usersFile);
    QVERIFY(isolateUserFolders(m_home));
    LoopbackHttpServer server;
    QVERIFY(server.start());
    LoopbackHttpServer::FileRoute file;
    file.content = fileContent(FileSize);
    file.etag = "\"a1\"";
    file.shape.chunkSize = 64 * 1024;
    ChangingFile served(file);
    server.route(QStringLiteral("/bigmap.map"), served.handler());

    QTemporaryDir databaseFolder;
    const QString maps = GlobalSettings::getInstance()->offlineMapsPath();
    QVERIFY(QDir(maps).removeRecursively() && QDir().mkpath(maps));
    const QString target = maps + QStringLiteral("/bigmap.map");
    const QString url = server.url(QStringLiteral("/bigmap.map")).toString();
    QCOMPARE(runToEnd({databaseFolder.path(), url, target}),
             QByteArray::number(3) + ' ' + QByteArray::number(FileSize) + ' ' + QFile::encodeName(target));
    const QByteArray users = fileContent(5000, 3);
    if (usersFile) {
        // The user removed the downloaded file and put one of his own under its name.
        QVERIFY(QFile::remove(target));
        QVERIFY(writeFile(target, users));
    }
    const QByteArray before = readFile(target);

    // The file changed on the server; downloaded again, slowly, and killed in the middle.
    LoopbackHttpServer::FileRoute changed = file;
    changed.content = fileContent(FileSize, 41);
    changed.etag = "\"a2\"";
    changed.shape.chunkDelayMs = 20;
    served.replace(changed);
    QProcess second;
    QVERIFY(startRunner(second, {QStringLiteral("--again"), databaseFolder.path()}));
    const QString partial = partialOf(target);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(partial).size() >= FileSize / 4; }, BusyMachine::TimeoutMs));
    QVERIFY(killRunner(second));
    // The file in use stays as it was while the new one comes.
    QCOMPARE(readFile(target), before);
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    // The file the download became stays its library file, whatever lies under that name now.
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_state, dl_library_file FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("2|") + target));

    changed.shape.chunkDelayMs = 0;
    served.replace(changed);
    const QString placed = usersFile ? maps + QStringLiteral("/bigmap_0.map") : target;
    QCOMPARE(runToEnd({databaseFolder.path()}),
             QByteArray::number(3) + ' ' + QByteArray::number(FileSize) + ' ' + QFile::encodeName(placed));
    QCOMPARE(readFile(placed), changed.content);
    if (usersFile) {
        QCOMPARE(readFile(target), users);
        QVERIFY(!PendingFiles::isPlaced(target));
        QCOMPARE(filesIn(maps), (QStringList{"bigmap.map", "bigmap_0.map"}));
    } else {
        QCOMPARE(filesIn(maps), QStringList{"bigmap.map"});
    }
    QVERIFY(PendingFiles::isPlaced(placed));
    // The new file arrived beside the old one, under the name the row keeps.
    const QString arrived = maps + QStringLiteral("/bigmap_0.map");
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_target, dl_state, dl_library_file, "
                                                                "coalesce(dl_replaces_target, 'none') "
                                                                "FROM DOWNLOAD_QUEUE")),
             QStringList(arrived + QStringLiteral("|3|") + placed + QStringLiteral("|none")));
}

void TestDownloadQueueRestart::aRenewalCutAfterItsRowsEndsAtTheStart()
{
    QVERIFY(isolateUserFolders(m_home));
    LoopbackHttpServer server;
    QVERIFY(server.start());
    LoopbackHttpServer::FileRoute file;
    file.content = fileContent(FileSize);
    file.etag = "\"c1\"";
    ChangingFile served(file);
    server.route(QStringLiteral("/citymap.map"), served.handler());

    QTemporaryDir databaseFolder;
    const QString maps = GlobalSettings::getInstance()->offlineMapsPath();
    QVERIFY(QDir(maps).removeRecursively() && QDir().mkpath(maps));
    const QString target = maps + QStringLiteral("/citymap.map");
    const QString url = server.url(QStringLiteral("/citymap.map")).toString();
    QCOMPARE(runToEnd({databaseFolder.path(), url, target}),
             QByteArray::number(3) + ' ' + QByteArray::number(FileSize) + ' ' + QFile::encodeName(target));

    // Downloaded again, a new edition: killed while the library takes it, beside the old one.
    LoopbackHttpServer::FileRoute changed = file;
    changed.content = fileContent(FileSize, 5);
    changed.etag = "\"c2\"";
    served.replace(changed);
    QProcess second;
    QVERIFY(startRunner(second, {QStringLiteral("--again"), QStringLiteral("--hold-imports"), databaseFolder.path()}));
    const QString arrived = maps + QStringLiteral("/citymap_0.map");
    QVERIFY(waitForLine(second, "announced " + QFile::encodeName(arrived)));
    QVERIFY(killRunner(second));
    // The moment after the library stored the new edition's rows: the mark of the map's name describes the new
    // edition, which has not taken that name yet (the note of a file is its identity and its name).
    const auto noteOf = [&maps](const QString &name) {
        return maps + QStringLiteral("/.ombrelin-pending-")
            + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex());
    };
    QByteArray note = readFile(noteOf(QStringLiteral("citymap_0.map")));
    QVERIFY(note.endsWith("\ncitymap_0.map\n"));
    note.replace("\ncitymap_0.map\n", "\ncitymap.map\n");
    QVERIFY(writeFile(noteOf(QStringLiteral("citymap.map")), note));
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_state, dl_target, dl_library_file "
                                                                "FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("2|%1|%2").arg(arrived, target)));

    // The start ends the renewal: the new edition under the map's name, the row downloaded at once, and nothing
    // asked of the server.
    server.clearRequests();
    QProcess third;
    QVERIFY(startRunner(third, {databaseFolder.path()}));
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("3")));
    QVERIFY(third.waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(third.readAll().trimmed(),
             QByteArray::number(3) + ' ' + QByteArray::number(FileSize) + ' ' + QFile::encodeName(target));
    QCOMPARE(readFile(target), changed.content);
    QCOMPARE(filesIn(maps), QStringList{"citymap.map"});
    QVERIFY(PendingFiles::isPlaced(target));
    QStringList requests;
    for (const LoopbackHttpServer::Request &request : server.requests())
        requests << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    QVERIFY2(requests.isEmpty(), qPrintable(requests.join(QLatin1String(", "))));
}

void TestDownloadQueueRestart::aFailedDownloadSaysWhyAfterARestart()
{
    QVERIFY(isolateUserFolders(m_home));
    LoopbackHttpServer server;
    QVERIFY(server.start());
    QTemporaryDir databaseFolder;
    const QString maps = GlobalSettings::getInstance()->offlineMapsPath();
    QVERIFY(QDir(maps).removeRecursively() && QDir().mkpath(maps));
    const QString target = maps + QStringLiteral("/gone.map");
    const QString url = server.url(QStringLiteral("/gone.map")).toString();
    // Nothing served there: the server answers "Not Found".
    QCOMPARE(runToEnd({databaseFolder.path(), url, target}),
             QByteArray::number(4) + ' ' + QByteArray::number(0) + ' ' + QFile::encodeName(target));
    const QString database = databaseFolder.filePath(QStringLiteral("maindb.sqlite"));
    const QStringList reason =
        DatabaseTestSupport::rows(database, QStringLiteral("SELECT dl_failure_reason FROM DOWNLOAD_QUEUE"));
    QCOMPARE(reason.size(), 1);
    QVERIFY2(reason.first().contains(QLatin1String("Not Found")) && reason.first().contains(url),
             qPrintable(reason.first()));

    // The next start reads it with the row, and the queue keeps it.
    DatabaseManager restarted(databaseFolder.path());
    QtBackgroundDownloader queue(&restarted);
    QCOMPARE(queue.downloads()->count(), 1);
    const BackgroundDownloadItem *item = queue.downloads()->at(0);
    QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Failed);
    QCOMPARE(item->failureReason(), reason.first());
}

QTEST_GUILESS_MAIN(TestDownloadQueueRestart)
#include "tst_downloadqueuerestart.moc"
