// The persistent download queue on a real database and the loopback server:
// repair at load, downloads in queue order into a hidden partial file that
// takes the file's name only once it is whole, resumes from the bytes on disk
// (only of the same file), rows of databases of an earlier version,
// partial files that no download continues,
// "complete means complete", targets outside the data folders, servers that
// stop sending, the state table of pause, resume and cancel, the download
// manager's file names and re-downloads of files that changed on the server.
// While another program holds the database the queue goes on without waiting
// for it, and its rows are written once the lock has ended.

#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "DownloadTestSupport.h"
#include "HeldDatabase.h"
#include "HoldWatch.h"
#include "LoopbackHttpServer.h"
#include "QueueImports.h"
#include "SettingsTestSupport.h"
#include "WarningRecorder.h"

#include <AbstractBackgroundDownloader.h>
#include <BackgroundDownloadItem.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <InteractiveRequests.h>
#include <QmlFileDownloaderHelper.h>
#include <PendingFiles.h>
#include <QtBackgroundDownloader.h>
#include <WholeFile.h>

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace DownloadTestSupport;
using Item = BackgroundDownloadItem;

namespace {

constexpr int FileSize = 256 * 1024;
/// The validator the server gives its files.
const QByteArray Etag("\"q1\"");
/// The bytes of a partial file.
constexpr int Kept = 100000;
/// How a server takes the replacement of a file.
enum Replacement { FreshHead, StaleHead, StaleHeadIgnoringIfRange };

} // namespace

class TestDownloadQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void repairsTheStoredQueue();
    void downloadsInQueueOrderAndIsDownloadedOnceImported();
    void resumesByteExact_data();
    void resumesByteExact();
    void resumesOnlyTheSameFile_data();
    void resumesOnlyTheSameFile();
    void partsThatDoNotContinueTheFileAreNeverAppended_data();
    void partsThatDoNotContinueTheFileAreNeverAppended();
    void rowsOfAnEarlierVersionLoadAndRun();
    void completeMeansComplete_data();
    void completeMeansComplete();
    void targetsOutsideTheDataFoldersAreNeverTouched();
    void silentServerFailsTheItemAndFreesTheQueue_data();
    void silentServerFailsTheItemAndFreesTheQueue();
    void rowsOfAReplacedDatabaseAreNeverWritten();
    void pauseResumeAndCancelOneItem();
    void pauseResumeAndCancelTheWholeQueue();
    void serverWithoutLength();
    void fileNamesOfTheDownloadManager_data();
    void fileNamesOfTheDownloadManager();
    void downloadManagerRestartsDownloadedItems();
    void downloadManagerTakesTheServersNewSize_data();
    void downloadManagerTakesTheServersNewSize();
    void nameTakenMeanwhileGivesTheNextFreeName();
    void twoItemsNeverShareAFile();
    void leftoversAreRemovedAtTheStart();
    void rowsTheDatabaseRefusesAreWrittenOnceItIsFree();

private:
    QtBackgroundDownloader &queue();
    /// A new item for @p route, into @p name in the maps folder, queued at once.
    Item *add(const QString &route, const QString &name, qlonglong fileSize = -1,
              Item::DownloadType type = Item::Type_Map);
    QString mapsFile(const QString &name) const;
    QStringList stored(const QString &columns) const;
    bool waitForState(Item *item, Item::ItemState state, int timeoutMs = BusyMachine::TimeoutMs) const;

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    QByteArray m_content;
    QScopedPointer<QTemporaryDir> m_databaseFolder;
    QScopedPointer<DatabaseManager> m_database;
    QScopedPointer<QtBackgroundDownloader> m_queue;
};

void TestDownloadQueue::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    m_content = fileContent(FileSize);
    QVERIFY(m_server.start());

    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    file.etag = Etag;
    m_server.route(QStringLiteral("/file.map"), LoopbackHttpServer::fileHandler(file));
    LoopbackHttpServer::FileRoute ignored = file;
    ignored.answerRanges = false;
    m_server.route(QStringLiteral("/ranges-ignored.map"), LoopbackHttpServer::fileHandler(ignored));
    LoopbackHttpServer::FileRoute none = ignored;
    none.acceptRanges.clear();
    m_server.route(QStringLiteral("/no-ranges.map"), LoopbackHttpServer::fileHandler(none));
    LoopbackHttpServer::FileRoute slow = file;
    slow.shape.chunkSize = 16 * 1024;
    slow.shape.chunkDelayMs = 40;
    m_server.route(QStringLiteral("/slow.map"), LoopbackHttpServer::fileHandler(slow));
    // Slow enough that a download still runs after the waits of a busy machine.
    LoopbackHttpServer::FileRoute slower = slow;
    slower.shape.chunkDelayMs = 250;
    m_server.route(QStringLiteral("/slower.map"), LoopbackHttpServer::fileHandler(slower));
    LoopbackHttpServer::FileRoute held = file;
    held.shape.delayMs = 10000;
    m_server.route(QStringLiteral("/held.map"), LoopbackHttpServer::fileHandler(held));
    LoopbackHttpServer::FileRoute lengthless = none;
    lengthless.shape.sendContentLength = false;
    lengthless.shape.chunkSize = 64 * 1024;
    lengthless.shape.chunkDelayMs = 20;
    m_server.route(QStringLiteral("/lengthless.map"), LoopbackHttpServer::fileHandler(lengthless));
    LoopbackHttpServer::FileRoute lengthlessCut = lengthless;
    lengthlessCut.shape.cutAfter = 1000;
    m_server.route(QStringLiteral("/lengthless-cut.map"), LoopbackHttpServer::fileHandler(lengthlessCut));
    m_server.route(QStringLiteral("/head-length-cut.map"), cutWithLengthFromTheHeadOnly(m_content));
}

void TestDownloadQueue::init()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    for (const QString &folder :
         {settings->offlineMapsPath(), settings->offlineOverlaysPath(), settings->defaultMapStylesPath()}) {
        QDir dir(folder);
        QVERIFY(dir.removeRecursively());
        QVERIFY(QDir().mkpath(folder));
    }
    m_databaseFolder.reset(new QTemporaryDir);
    QVERIFY(m_databaseFolder->isValid());
    m_database.reset(new DatabaseManager(m_databaseFolder->path()));
    m_server.clearRequests();
}

void TestDownloadQueue::cleanup()
{
    m_queue.reset();
    m_database.reset();
    m_databaseFolder.reset();
}

QtBackgroundDownloader &TestDownloadQueue::queue()
{
    if (!m_queue) {
        m_queue.reset(new QtBackgroundDownloader(m_database.data()));
        importEveryArrival(*m_queue);
    }
    return *m_queue;
}

QString TestDownloadQueue::mapsFile(const QString &name) const
{
    return GlobalSettings::getInstance()->offlineMapsPath() + QLatin1Char('/') + name;
}

Item *TestDownloadQueue::add(const QString &route, const QString &name, qlonglong fileSize,
                             Item::DownloadType type)
{
    auto *item = new Item(m_server.url(route).toString(), mapsFile(name), fileSize, 0, Item::State_Idle, type);
    queue().addDownload(item);
    return item;
}

QStringList TestDownloadQueue::stored(const QString &columns) const
{
    return DatabaseTestSupport::rows(m_database->databaseFilePath(),
                                     QStringLiteral("SELECT %1 FROM DOWNLOAD_QUEUE ORDER BY dl_id").arg(columns));
}

bool TestDownloadQueue::waitForState(Item *item, Item::ItemState state, int timeoutMs) const
{
    const QPointer<Item> guard(item);
    return QTest::qWaitFor([&] { return guard && guard->itemState() == state; }, timeoutMs);
}

void TestDownloadQueue::repairsTheStoredQueue()
{
    // Every state of every type, in row order.
    const QString url = m_server.url(QStringLiteral("/held.map")).toString();
    for (int type = Item::Type_Map; type <= Item::Type_StyleExternal; ++type) {
        for (int state = Item::State_Idle; state <= Item::State_Paused; ++state) {
            Item item(QStringLiteral("%1?t=%2&s=%3").arg(url).arg(type).arg(state),
                      mapsFile(QStringLiteral("%1-%2.map").arg(type).arg(state)), -1, 0, Item::ItemState(state),
                      Item::DownloadType(type));
            QVERIFY(m_database->addDownloadItem(&item));
        }
    }
    const QStringList before = stored(QStringLiteral("dl_type, dl_state"));

    QtBackgroundDownloader &downloads = queue();
    QStringList loaded;
    QStringList kept;
    for (const QString &row : before) {
        const int type = row.section(QLatin1Char('|'), 0, 0).toInt();
        const int state = row.section(QLatin1Char('|'), 1, 1).toInt();
        const bool custom = type == Item::Type_MapCustom || type == Item::Type_OverlayCustom;
        // A custom item that is neither waiting nor paused has been dealt with; one that was
        // downloading waits again.
        if (custom && state != Item::State_WaitingForDownload && state != Item::State_Downloading
            && state != Item::State_Paused) {
            QVERIFY(!downloads.getPtrDownloadItemForUrl(QStringLiteral("%1?t=%2&s=%3").arg(url).arg(type).arg(state)));
            continue;
        }
        kept << row;
        loaded << QStringLiteral("%1|%2").arg(type).arg(state == Item::State_Downloading ? Item::State_WaitingForDownload
                                                                                           : state);
    }
    // The first waiting item runs at once.
    loaded[loaded.indexOf(QStringLiteral("0|1"))] = QStringLiteral("0|2");

    QStringList inModel;
    for (const Item *item : downloads.downloads()->toList()) {
        inModel << QStringLiteral("%1|%2").arg(item->downloadType()).arg(item->itemState());
        QCOMPARE(downloads.getPtrDownloadItemForUrl(item->url()), item);
        QCOMPARE(item->parent(), downloads.downloads());
    }
    QCOMPARE(inModel, loaded);
    // Rows of removed items are gone; the others still say what they said.
    QCOMPARE(stored(QStringLiteral("dl_type, dl_state")), kept);
    QVERIFY(m_server.waitForRequests(1));
}

void TestDownloadQueue::downloadsInQueueOrderAndIsDownloadedOnceImported()
{
    QStringList announced;
    QStringList storedAtTheAnnouncement;
    QList<bool> markedAtTheAnnouncement;
    // Downloading still, in the row too, while the library takes the file; its import ends from the event loop.
    connect(&queue(), &AbstractBackgroundDownloader::downloadItemFinished, this, [&](Item *item) {
        announced << QFileInfo(item->targetFilename()).fileName();
        storedAtTheAnnouncement << stored(QStringLiteral("dl_bytesdownloaded, dl_state")).value(announced.size() - 1)
                                << QString::number(item->itemState());
        markedAtTheAnnouncement << PendingFiles::isPlaced(item->targetFilename());
    });
    Item *first = add(QStringLiteral("/file.map"), QStringLiteral("first.map"));
    Item *second = add(QStringLiteral("/file.map"), QStringLiteral("second.map"), FileSize);
    QCOMPARE(first->itemState(), Item::State_Downloading);
    QCOMPARE(second->itemState(), Item::State_WaitingForDownload);
    QCOMPARE(stored(QStringLiteral("dl_id, dl_state")), (QStringList{"1|1", "2|1"}));
    QCOMPARE(queue().getPtrDownloadItemForUrl(first->url()), second); // the later item of the URL

    QVERIFY(waitForState(second, Item::State_Downloaded));
    QCOMPARE(announced, (QStringList{"first.map", "second.map"}));
    const QString whole = QString::number(FileSize);
    QCOMPARE(storedAtTheAnnouncement, (QStringList{whole + "|2", "2", whole + "|2", "2"}));
    QCOMPARE(markedAtTheAnnouncement, (QList<bool>{true, true}));
    for (Item *item : {first, second}) {
        QCOMPARE(sha256(readFile(item->targetFilename())), sha256(m_content));
        QCOMPARE(item->fileSize(), qlonglong(FileSize));
        QCOMPARE(item->bytesDownloaded(), qlonglong(FileSize));
        QCOMPARE(item->progress(), 1.0f);
    }
    QCOMPARE(stored(QStringLiteral("dl_filesize, dl_bytesdownloaded, dl_state")),
             (QStringList{whole + '|' + whole + "|3", whole + '|' + whole + "|3"}));
}

void TestDownloadQueue::resumesByteExact_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("validator"); // stored with the partial file
    QTest::addColumn<QByteArray>("range");  // of the GET; null: none

    const QByteArray part = m_content.left(100000);
    const QByteArray rest = "bytes=100000-" + QByteArray::number(FileSize);
    const QString etag = QString::fromLatin1(Etag);
    QTest::newRow("206 continues") << "/file.map" << part << etag << rest;
    // The old bytes are wrong on purpose: only a rewrite from byte 0 gives the file.
    QTest::newRow("200 to a range rewrites") << "/ranges-ignored.map" << fileContent(100000, 99) << etag << rest;
    QTest::newRow("server without ranges rewrites") << "/no-ranges.map" << fileContent(100000, 99) << etag
                                                    << QByteArray();
    QTest::newRow("longer file rewritten") << "/file.map" << fileContent(FileSize + 4096, 99) << etag << QByteArray();
    QTest::newRow("bytes of no named file rewritten") << "/file.map" << fileContent(100000, 99) << QString()
                                                      << QByteArray();
    QTest::newRow("bytes of another file rewritten") << "/file.map" << fileContent(100000, 99) << "\"q0\""
                                                     << QByteArray();
}

void TestDownloadQueue::resumesByteExact()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, before);
    QFETCH(QString, validator);
    QFETCH(QByteArray, range);

    // A partial file and its row, as a download that stopped left them.
    const QString target = mapsFile(QStringLiteral("resumed.map"));
    QVERIFY(writeFile(Item::partialFilenameFor(target), before));
    Item stopped(m_server.url(route).toString(), target, -1, before.size(), Item::State_WaitingForDownload,
                 Item::Type_Map);
    QVERIFY(m_database->addDownloadItem(&stopped));
    DatabaseTestSupport::execute(m_database->databaseFilePath(),
                                 QStringLiteral("UPDATE DOWNLOAD_QUEUE SET dl_validator = '%1'").arg(validator));

    QList<float> progress;
    Item *item = queue().downloads()->at(0);
    QCOMPARE(item->validator(), validator);
    connect(item, &Item::progressChanged, this, [&](float value) { progress << value; });
    QVERIFY(waitForState(item, Item::State_Downloaded));

    QCOMPARE(sha256(readFile(item->targetFilename())), sha256(m_content));
    QVERIFY(!QFile::exists(item->partialFilename()));
    // The stored size is the whole file's, not the part's, and the validator the server's.
    QCOMPARE(stored(QStringLiteral("dl_filesize, dl_bytesdownloaded, dl_state, dl_validator")),
             QStringList(QStringLiteral("%1|%1|3|%2").arg(FileSize).arg(QString::fromLatin1(Etag))));
    QByteArray sent;
    for (const LoopbackHttpServer::Request &request : m_server.requests(route)) {
        if (request.method == "GET") {
            sent = request.header("Range");
            QCOMPARE(request.header("If-Range"), sent.isNull() ? QByteArray() : validator.toLatin1());
        }
    }
    QCOMPARE(sent, range);
    if (range.startsWith("bytes=100000-") && route == QLatin1String("/file.map"))
        QVERIFY2(progress.first() >= float(before.size()) / FileSize - 0.01f, "progress counts the bytes on disk");
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    QVERIFY(progress.size() <= 501);
    QCOMPARE(progress.last(), 1.0f);
}

void TestDownloadQueue::resumesOnlyTheSameFile_data()
{
    QTest::addColumn<QByteArray>("etag");
    QTest::addColumn<QByteArray>("lastModified");
    QTest::addColumn<int>("replacedBy"); // 0: not replaced, else the new file's size
    QTest::addColumn<int>("server");     // how the server and its HEAD take the replacement
    QTest::addColumn<bool>("byDownloadManager"); // resumed by the page's "Download", else by the queue alone

    const QByteArray etag("\"a\"");
    const QByteArray date("Tue, 02 Apr 2024 10:00:00 GMT");
    QTest::newRow("unchanged, ETag") << etag << date << 0 << int(FreshHead) << true;
    QTest::newRow("unchanged, Last-Modified only") << QByteArray() << date << 0 << int(FreshHead) << true;
    QTest::newRow("unchanged, no validator") << QByteArray() << QByteArray() << 0 << int(FreshHead) << true;
    QTest::newRow("unchanged, resumed by the queue") << etag << date << 0 << int(FreshHead) << false;
    QTest::newRow("replaced, ETag") << etag << date << 70000 << int(FreshHead) << true;
    QTest::newRow("replaced, Last-Modified only") << QByteArray() << date << 70000 << int(FreshHead) << true;
    QTest::newRow("replaced, no validator") << QByteArray() << QByteArray() << 70000 << int(FreshHead) << true;
    // The item keeps the size the server gave for the old file: the new answer's size counts.
    QTest::newRow("replaced by another size, resumed by the queue") << etag << date << 70000 << int(FreshHead)
                                                                     << false;
    // The HEAD still names the old file, so the GET asks for the rest of it with If-Range.
    QTest::newRow("stale HEAD, If-Range honoured") << etag << date << 70000 << int(StaleHead) << false;
    QTest::newRow("stale HEAD, If-Range honoured, same size") << etag << date << 60000 << int(StaleHead) << false;
    QTest::newRow("stale HEAD, If-Range ignored") << etag << date << 70000 << int(StaleHeadIgnoringIfRange)
                                                  << false;
    QTest::newRow("stale HEAD, If-Range ignored, same size") << etag << date << 60000
                                                             << int(StaleHeadIgnoringIfRange) << false;
    QTest::newRow("stale HEAD, If-Range ignored, Last-Modified only")
        << QByteArray() << date << 60000 << int(StaleHeadIgnoringIfRange) << false;
}

void TestDownloadQueue::resumesOnlyTheSameFile()
{
    QFETCH(QByteArray, etag);
    QFETCH(QByteArray, lastModified);
    QFETCH(int, replacedBy);
    QFETCH(int, server);
    QFETCH(bool, byDownloadManager);

    // A file of 60,000 bytes whose first download breaks off after 20,000.
    const QByteArray before = fileContent(60000, 11);
    LoopbackHttpServer::FileRoute file;
    file.content = before;
    file.etag = etag;
    file.lastModified = lastModified;
    ChangingFile served(file, 20000);
    m_server.route(QStringLiteral("/changing.map"), served.handler());
    QmlFileDownloaderHelper helper(GlobalSettings::getInstance(), &queue());
    // A style link: it stays listed once the library has its file, as a link to a map does not.
    helper.downloadFile(m_server.url(QStringLiteral("/changing.map")).toString(), QStringLiteral("changing.map"),
                        Item::Type_StyleExternal);
    Item *item = queue().downloads()->at(0);
    QVERIFY(waitForState(item, Item::State_Failed));
    // The bytes that came wait in the partial file; nothing has the file's name.
    QCOMPARE(QFileInfo(item->partialFilename()).size(), 20000);
    QVERIFY(!QFile::exists(item->targetFilename()));
    const QString validator = QString::fromLatin1(etag.isEmpty() ? lastModified : etag);
    QCOMPARE(item->validator(), validator);
    QCOMPARE(stored(QStringLiteral("dl_filesize, coalesce(dl_validator, '')")),
             QStringList(QStringLiteral("60000|") + validator));

    // Replaced on the server by a different file.
    const bool replaced = replacedBy > 0;
    QByteArray after = before;
    if (replaced) {
        after = fileContent(replacedBy, 12);
        file.content = after;
        file.etag = etag.isEmpty() ? etag : QByteArray("\"b\"");
        file.lastModified = lastModified.isEmpty() ? lastModified : QByteArray("Wed, 03 Apr 2024 10:00:00 GMT");
        file.honoursIfRange = server != StaleHeadIgnoringIfRange;
        served.replace(file, server == FreshHead ? ChangingFile::Head::Fresh : ChangingFile::Head::Stale);
    }
    m_server.clearRequests();
    const qint64 servedBefore = served.bytesServed();
    if (byDownloadManager)
        helper.downloadItem(item);
    else
        queue().resumeDownload(item);
    QVERIFY(waitForState(item, Item::State_Downloaded));

    QCOMPARE(sha256(readFile(item->targetFilename())), sha256(after));
    QCOMPARE(item->fileSize(), qlonglong(after.size()));
    // A range is asked for while the HEAD names the old file; only a part of that file is appended.
    const bool ranged = !validator.isEmpty() && (!replaced || server != FreshHead);
    const QByteArray range("bytes=20000-60000");
    QList<QByteArray> ranges{ranged ? range : QByteArray()};
    qint64 bytes = !ranged ? after.size() : !replaced ? 40000 : after.size();
    if (replaced && server == StaleHeadIgnoringIfRange) {
        // The part of the new file is dropped for the whole new file.
        ranges << QByteArray();
        bytes = qMin(60000, after.size() - 1) - 20000 + 1 + after.size();
    }
    QCOMPARE(served.bytesServed() - servedBefore, bytes);
    QList<QByteArray> asked;
    for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/changing.map"))) {
        if (request.method != "GET")
            continue;
        asked << request.header("Range");
        QCOMPARE(request.header("If-Range"), asked.last().isNull() ? QByteArray() : validator.toLatin1());
    }
    QCOMPARE(asked, ranges);
    const QString validatorAfter = QString::fromLatin1(file.etag.isEmpty() ? file.lastModified : file.etag);
    QCOMPARE(stored(QStringLiteral("dl_filesize, dl_state, coalesce(dl_validator, '')")),
             QStringList(QStringLiteral("%1|3|%2").arg(after.size()).arg(validatorAfter)));
}

void TestDownloadQueue::partsThatDoNotContinueTheFileAreNeverAppended_data()
{
    QTest::addColumn<QByteArray>("contentRange"); // of the 206 answer; null: none
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("etag");       // of the 206 answer; the HEAD and the 200 answers carry Etag
    QTest::addColumn<bool>("wholeFileAfter"); // asked for again from the first byte, else failed

    // The partial file holds the first Kept bytes; the file has FileSize.
    const QByteArray total = '/' + QByteArray::number(FileSize);
    const QByteArray rest = m_content.mid(Kept);
    const QByteArray restRange = "bytes " + QByteArray::number(Kept) + '-' + QByteArray::number(FileSize - 1);
    QTest::newRow("part from the first byte") << "bytes 0-999" + total << m_content.left(1000) << Etag << false;
    QTest::newRow("part past the bytes on disk") << "bytes " + QByteArray::number(Kept + 1000) + '-'
                                                        + QByteArray::number(FileSize - 1) + total
                                                 << m_content.mid(Kept + 1000) << Etag << false;
    QTest::newRow("no Content-Range") << QByteArray() << rest << Etag << false;
    QTest::newRow("garbled Content-Range") << QByteArray("bytes=100000-") << rest << Etag << false;
    QTest::newRow("range ending before it starts") << "bytes " + QByteArray::number(Kept) + "-5" + total << rest
                                                   << Etag << false;
    QTest::newRow("range past its total") << restRange + '/' + QByteArray::number(FileSize - 1) << rest << Etag
                                          << false;
    QTest::newRow("total other than the HEAD's") << "bytes " + QByteArray::number(Kept) + '-'
                                                        + QByteArray::number(FileSize + 999) + '/'
                                                        + QByteArray::number(FileSize + 1000)
                                                 << rest + QByteArray(1000, 'x') << Etag << false;
    QTest::newRow("body longer than its range") << restRange + total << rest + QByteArray(1000, 'x') << Etag
                                                << false;
    QTest::newRow("body shorter than its range") << restRange + total << rest.left(1000) << Etag << false;
    QTest::newRow("part of another file") << restRange + total << fileContent(FileSize, 5).mid(Kept)
                                          << QByteArray("\"q2\"") << true;
    QTest::newRow("part without a validator") << restRange + total << rest << QByteArray() << true;
    QTest::newRow("part with a weak ETag") << restRange + total << rest << "W/" + Etag << true;
}

void TestDownloadQueue::partsThatDoNotContinueTheFileAreNeverAppended()
{
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, etag);
    QFETCH(bool, wholeFileAfter);

    // The server answers a range with the row's part, everything else as a download server does.
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    file.etag = Etag;
    const LoopbackHttpServer::Handler served = LoopbackHttpServer::fileHandler(file);
    m_server.route(QStringLiteral("/bad-part.map"), [=](const LoopbackHttpServer::Request &request) {
        LoopbackHttpServer::Response response = served(request);
        if (request.method != "GET" || response.status != 206)
            return response;
        response.headers.clear();
        if (!etag.isEmpty())
            response.headers.append({"ETag", etag});
        if (!contentRange.isNull())
            response.headers.append({"Content-Range", contentRange});
        response.body = body;
        return response;
    });
    // A partial file stored with the validator of its file, which the server still names.
    const QByteArray before = m_content.left(Kept);
    const QString target = mapsFile(QStringLiteral("bad-part.map"));
    QVERIFY(writeFile(Item::partialFilenameFor(target), before));
    Item stopped(m_server.url(QStringLiteral("/bad-part.map")).toString(), target, -1, Kept,
                 Item::State_WaitingForDownload, Item::Type_Map);
    QVERIFY(m_database->addDownloadItem(&stopped));
    DatabaseTestSupport::execute(m_database->databaseFilePath(),
                                 QStringLiteral("UPDATE DOWNLOAD_QUEUE SET dl_validator = '%1'")
                                     .arg(QString::fromLatin1(Etag)));

    QSignalSpy finished(&queue(), &AbstractBackgroundDownloader::downloadItemFinished);
    Item *item = queue().downloads()->at(0);
    QVERIFY(waitForState(item, wholeFileAfter ? Item::State_Downloaded : Item::State_Failed));
    QTest::qWait(50); // time for a late state that must not come
    QList<QByteArray> ranges;
    for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/bad-part.map"))) {
        if (request.method == "GET")
            ranges << request.header("Range");
    }
    const QByteArray range = "bytes=" + QByteArray::number(Kept) + '-' + QByteArray::number(FileSize);
    if (wholeFileAfter) {
        QCOMPARE(item->itemState(), Item::State_Downloaded);
        QCOMPARE(sha256(readFile(target)), sha256(m_content));
        QCOMPARE(ranges, (QList<QByteArray>{range, QByteArray()}));
        QCOMPARE(finished.count(), 1);
        return;
    }
    // Nothing of the part reaches the file, which stays for a later resume.
    QCOMPARE(item->itemState(), Item::State_Failed);
    QVERIFY2(item->failureReason().contains(QStringLiteral("does not continue the file")),
             qPrintable(item->failureReason()));
    QCOMPARE(readFile(Item::partialFilenameFor(target)), before);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(ranges, QList<QByteArray>{range});
    QCOMPARE(finished.count(), 0);
    QCOMPARE(stored(QStringLiteral("dl_bytesdownloaded, dl_state, dl_validator")),
             QStringList(QStringLiteral("%1|4|%2").arg(Kept).arg(QString::fromLatin1(Etag))));
}

void TestDownloadQueue::rowsOfAnEarlierVersionLoadAndRun()
{
    // A database whose queue has no column for validators, with a partial file and a paused one,
    // whose bytes that version kept under the files' own names.
    m_database.reset();
    m_databaseFolder.reset(new QTemporaryDir);
    QVERIFY(m_databaseFolder->isValid());
    const QString databaseFile = m_databaseFolder->filePath(QStringLiteral("maindb.sqlite"));
    const QString partial = mapsFile(QStringLiteral("partial.map"));
    const QString paused = mapsFile(QStringLiteral("paused.map"));
    QVERIFY(writeFile(partial, fileContent(100000, 99)));
    QVERIFY(writeFile(paused, m_content.left(5000)));
    DatabaseTestSupport::execute(
        databaseFile,
        QStringLiteral("CREATE TABLE APP_SETTINGS (id INTEGER PRIMARY KEY, app_key TEXT, app_value TEXT);"
                       "INSERT INTO APP_SETTINGS (app_key, app_value) VALUES ('db_version', '2');"
                       "CREATE TABLE DOWNLOAD_QUEUE (dl_id INTEGER PRIMARY KEY AUTOINCREMENT, dl_url TEXT, "
                       "dl_target TEXT, dl_filesize INTEGER, dl_bytesdownloaded INTEGER, dl_state INTEGER, "
                       "dl_type INTEGER);"
                       "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_target, dl_filesize, dl_bytesdownloaded, dl_state, "
                       "dl_type) VALUES ('%1', '%2', %3, 100000, 2, 0), ('%1', '%4', %3, 5000, 7, 0);")
            .arg(m_server.url(QStringLiteral("/file.map")).toString(), partial)
            .arg(FileSize)
            .arg(paused));
    m_database.reset(new DatabaseManager(m_databaseFolder->path()));

    // The interrupted download runs again, from the first byte: nothing named its bytes.
    QtBackgroundDownloader &downloads = queue();
    QCOMPARE(downloads.downloads()->count(), 2);
    Item *first = downloads.downloads()->at(0);
    Item *second = downloads.downloads()->at(1);
    QCOMPARE(second->itemState(), Item::State_Paused);
    // The bytes leave the names that look finished for the partial files.
    QVERIFY(!QFile::exists(paused));
    QCOMPARE(readFile(second->partialFilename()), m_content.left(5000));
    QVERIFY(waitForState(first, Item::State_Downloaded));
    QCOMPARE(readFile(partial), m_content);
    for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/file.map")))
        QVERIFY(request.header("Range").isNull());
    downloads.resumeDownload(second);
    QVERIFY(waitForState(second, Item::State_Downloaded));
    QCOMPARE(readFile(paused), m_content);
    QCOMPARE(filesIn(GlobalSettings::getInstance()->offlineMapsPath()),
             (QStringList{"partial.map", "paused.map"}));
    QCOMPARE(stored(QStringLiteral("dl_id, dl_filesize, dl_state, dl_validator")),
             (QStringList{QStringLiteral("1|%1|3|%2").arg(FileSize).arg(QString::fromLatin1(Etag)),
                          QStringLiteral("2|%1|3|%2").arg(FileSize).arg(QString::fromLatin1(Etag))}));
}

void TestDownloadQueue::completeMeansComplete_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("target"); // in the maps folder
    QTest::addColumn<QByteArray>("before"); // in the partial file
    QTest::addColumn<qlonglong>("queuedSize");

    // A disk that fills up: no file grows beyond 192 KiB (the database stays below).
    QTest::newRow("full disk") << "/file.map" << "full.map" << QByteArray() << qlonglong(-1);
    QTest::newRow("cut short, length from the HEAD only") << "/head-length-cut.map" << "cut.map"
                                                          << m_content.left(5000) << qlonglong(-1);
    QTest::newRow("cut short, length from the catalogue only") << "/lengthless-cut.map" << "cut.map" << QByteArray()
                                                               << qlonglong(FileSize);
    QTest::newRow("wrong size from the catalogue") << "/file.map" << "wrong.map" << QByteArray()
                                                   << qlonglong(FileSize + 1);
    QTest::newRow("wrong size, file already at the server's length") << "/file.map" << "wrong.map" << m_content
                                                                     << qlonglong(FileSize - 1);
    QTest::newRow("404") << "/missing.map" << "missing.map" << m_content.left(5000) << qlonglong(-1);
}

void TestDownloadQueue::completeMeansComplete()
{
    QFETCH(QString, route);
    QFETCH(QString, target);
    QFETCH(QByteArray, before);
    QFETCH(qlonglong, queuedSize);

    const QString path = mapsFile(target);
    // Bytes in the partial file of the target, which the new item continues
    // (the queue removes those it finds at its start).
    QtBackgroundDownloader &downloads = queue();
    if (!before.isEmpty())
        QVERIFY(writeFile(Item::partialFilenameFor(path), before));

    const bool fullDisk = QTest::currentDataTag() == QLatin1String("full disk");
    rlimit unlimited{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    if (fullDisk) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = unlimited;
        small.rlim_cur = 192 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    QSignalSpy finished(&downloads, &AbstractBackgroundDownloader::downloadItemFinished);
    auto *item = new Item(m_server.url(route).toString(), path, queuedSize, 0, Item::State_Idle, Item::Type_Map);
    downloads.addDownload(item);
    const bool failed = waitForState(item, Item::State_Failed);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    QVERIFY(failed);
    // Time for a late announcement or state that must not come.
    QTest::qWait(50);
    QCOMPARE(item->itemState(), Item::State_Failed);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(stored(QStringLiteral("dl_state")), QStringList(QStringLiteral("4")));
    // The partial file stays for a later resume; nothing has the file's name.
    QVERIFY(QFile::exists(item->partialFilename()));
    QCOMPARE(item->bytesDownloaded(), QFileInfo(item->partialFilename()).size());
    QVERIFY(!QFile::exists(path));
    if (queuedSize >= 0)
        QCOMPARE(item->fileSize(), queuedSize);
}

void TestDownloadQueue::targetsOutsideTheDataFoldersAreNeverTouched()
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("precious.txt"));
    QVERIFY(writeFile(outside, "keep me"));
    const QString link = mapsFile(QStringLiteral("link.map"));
    QVERIFY(QFile::link(outside, link));
    const QString dangling = mapsFile(QStringLiteral("dangling.map"));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("created-through-a-link")), dangling));
    const QStringList targets = {outside, link, dangling, mapsFile(QStringLiteral("../escape.map")),
                                 QStringLiteral("relative.map"), QString(),
                                 GlobalSettings::getInstance()->offlineMapsPath()};
    // As an imported database could hold them.
    for (const QString &target : targets) {
        Item item(m_server.url(QStringLiteral("/file.map")).toString(), target, -1, 0,
                  Item::State_WaitingForDownload, Item::Type_Map);
        QVERIFY(m_database->addDownloadItem(&item));
    }
    WarningRecorder warnings;
    QtBackgroundDownloader &downloads = queue();
    for (Item *item : downloads.downloads()->toList())
        QVERIFY2(waitForState(item, Item::State_Failed), qPrintable(item->targetFilename()));
    QCOMPARE(warnings.count(QStringLiteral("Refusing a download target outside")), targets.size());

    // Canceling deletes the files of a canceled item, but not these.
    const QString outsidePartial = Item::partialFilenameFor(outside);
    const QString linkPartial = Item::partialFilenameFor(link);
    QVERIFY(writeFile(outsidePartial, "keep me too"));
    QVERIFY(writeFile(linkPartial, "and me"));
    downloads.cancelDownload(downloads.downloads()->at(0));
    downloads.cancelDownload(downloads.downloads()->at(1));
    QCOMPARE(warnings.count(QStringLiteral("Not deleting a file outside")), 2);
    QCOMPARE(readFile(outsidePartial), QByteArray("keep me too"));
    QCOMPARE(readFile(linkPartial), QByteArray("and me"));
    QCOMPARE(readFile(outside), QByteArray("keep me"));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("created-through-a-link"))));
    QVERIFY(!QFile::exists(QFileInfo(GlobalSettings::getInstance()->offlineMapsPath()).path() + "/escape.map"));
    QVERIFY(m_server.requests().isEmpty());
}

void TestDownloadQueue::silentServerFailsTheItemAndFreesTheQueue_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<qint64>("stallAfter");
    QTest::newRow("never answers") << 600000 << qint64(-1);
    QTest::newRow("stalls in the body") << 0 << qint64(100000);
}

void TestDownloadQueue::silentServerFailsTheItemAndFreesTheQueue()
{
    QFETCH(int, delayMs);
    QFETCH(qint64, stallAfter);
    // The server falls silent once; asked again, it answers.
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    file.etag = Etag;
    const LoopbackHttpServer::Handler healthy = LoopbackHttpServer::fileHandler(file);
    file.shape.delayMs = delayMs;
    file.shape.stallAfter = stallAfter;
    const LoopbackHttpServer::Handler silent = LoopbackHttpServer::fileHandler(file);
    auto silences = std::make_shared<QAtomicInt>(1);
    m_server.route(QStringLiteral("/silent-once.map"), [=](const LoopbackHttpServer::Request &request) {
        return silences->fetchAndAddOrdered(-1) > 0 ? silent(request) : healthy(request);
    });

    const int timeout = InteractiveRequests::transferTimeout();
    InteractiveRequests::setTransferTimeout(500);
    Item *item = add(QStringLiteral("/silent-once.map"), QStringLiteral("silent.map"), -1, Item::Type_Map);
    Item *next = add(QStringLiteral("/file.map"), QStringLiteral("next.map"), -1, Item::Type_Map);
    const bool failed = waitForState(item, Item::State_Failed);
    InteractiveRequests::setTransferTimeout(timeout);
    QVERIFY2(failed, "the silent download never ended");

    // The row says why, naming the server; the bytes that came stay for a resume.
    QVERIFY2(item->failureReason().contains(m_server.url(QStringLiteral("/silent-once.map")).toString()),
             qPrintable(item->failureReason()));
    const qint64 kept = qMax<qint64>(0, stallAfter);
    QCOMPARE(QFileInfo(item->partialFilename()).size(), kept);
    QVERIFY(!QFile::exists(item->targetFilename()));
    // The queue's one slot is free again: the next item runs.
    QVERIFY(waitForState(next, Item::State_Downloaded));

    // Resuming continues from the bytes on disk, and the reason goes.
    m_server.clearRequests();
    queue().resumeDownload(item);
    QVERIFY(item->failureReason().isEmpty() || item->itemState() != Item::State_Failed);
    QVERIFY(waitForState(item, Item::State_Downloaded));
    QVERIFY(item->failureReason().isEmpty());
    QCOMPARE(sha256(readFile(item->targetFilename())), sha256(m_content));
    if (kept > 0) {
        QByteArray range;
        for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/silent-once.map")))
            range = request.method == "GET" ? request.header("Range") : range;
        QCOMPARE(range, "bytes=" + QByteArray::number(kept) + '-' + QByteArray::number(FileSize));
    }
}

void TestDownloadQueue::rowsOfAReplacedDatabaseAreNeverWritten()
{
    // The database to import holds a queue of its own, with the same row ids.
    QTemporaryDir otherFolder;
    QVERIFY(otherFolder.isValid());
    QString importedFile;
    {
        DatabaseManager other(otherFolder.path());
        for (const char *name : {"imported-1.map", "imported-2.map"}) {
            Item imported(QStringLiteral("https://imported.example/%1").arg(QLatin1String(name)),
                          mapsFile(QLatin1String(name)), 1000, 0, Item::State_Paused, Item::Type_Map);
            QVERIFY(other.addDownloadItem(&imported));
        }
        importedFile = other.databaseFilePath();
    }
    const QString importedRows = QStringLiteral("dl_id, dl_url, dl_target, dl_filesize, dl_state");

    QtBackgroundDownloader &downloads = queue();
    Item *running = add(QStringLiteral("/slow.map"), QStringLiteral("running.map"));
    Item *waiting = add(QStringLiteral("/file.map"), QStringLiteral("waiting.map"), -1, Item::Type_MapCustom);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(running->partialFilename()).size() > 0; }, BusyMachine::TimeoutMs));

    QVERIFY(m_database->importDatabase(importedFile));
    const QStringList imported = stored(importedRows);
    QCOMPARE(imported.size(), 2);

    // What the queue does with the items of the old database stays out of the new one.
    WarningRecorder warnings;
    downloads.pauseDownload(running);
    QCOMPARE(running->itemState(), Item::State_Paused);
    downloads.cancelDownload(waiting);
    QCOMPARE(downloads.downloads()->count(), 1);
    QCOMPARE(stored(importedRows), imported);
    QVERIFY(!warnings.warnings().isEmpty());

    // An item queued after the import belongs to the new database.
    Item *added = add(QStringLiteral("/file.map"), QStringLiteral("added.map"));
    QVERIFY(waitForState(added, Item::State_Downloaded));
    const QStringList now = stored(QStringLiteral("dl_url, dl_state"));
    QCOMPARE(now.size(), 3);
    QCOMPARE(now.last(), added->url() + QStringLiteral("|3"));
    QCOMPARE(stored(importedRows).mid(0, 2), imported);
}

void TestDownloadQueue::pauseResumeAndCancelOneItem()
{
    QtBackgroundDownloader &downloads = queue();
    Item *item = add(QStringLiteral("/slow.map"), QStringLiteral("paused.map"));
    QList<int> states;
    connect(item, &Item::itemStateChanged, this, [&](Item::ItemState state) { states << state; });
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(item->partialFilename()).size() > 20000; }, BusyMachine::TimeoutMs));
    // Nothing has the file's name while it downloads.
    QVERIFY(!QFile::exists(item->targetFilename()));

    // Pausing the running item: at once, the partial file stays.
    downloads.pauseDownload(item);
    QCOMPARE(states, (QList<int>{Item::State_Pausing, Item::State_Paused}));
    QCOMPARE(stored(QStringLiteral("dl_state")), QStringList(QStringLiteral("7")));
    QVERIFY(!QFile::exists(item->targetFilename()));
    const qint64 partial = QFileInfo(item->partialFilename()).size();
    QVERIFY(partial > 0 && partial < FileSize);
    QCOMPARE(item->bytesDownloaded(), partial);

    // Resuming continues from the bytes on disk.
    m_server.clearRequests();
    downloads.resumeDownload(item);
    QVERIFY(waitForState(item, Item::State_Downloaded));
    QCOMPARE(sha256(readFile(item->targetFilename())), sha256(m_content));
    QVERIFY(!QFile::exists(item->partialFilename()));
    bool ranged = false;
    for (const LoopbackHttpServer::Request &request : m_server.requests())
        ranged = ranged || request.header("Range").startsWith("bytes=" + QByteArray::number(partial) + '-');
    QVERIFY(ranged);

    // Canceling a running custom item deletes its file and its row.
    Item *canceled = add(QStringLiteral("/slow.map"), QStringLiteral("canceled.map"), -1, Item::Type_MapCustom);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(canceled->partialFilename()).size() > 0; }, BusyMachine::TimeoutMs));
    const QString canceledFile = canceled->partialFilename();
    const QString canceledUrl = canceled->url();
    downloads.cancelDownload(canceled);
    QCOMPARE(canceled->itemState(), Item::State_Canceled);
    QVERIFY(!QFile::exists(canceledFile));
    QCOMPARE(downloads.downloads()->count(), 1);
    QCOMPARE(stored(QStringLiteral("dl_state")), QStringList(QStringLiteral("3")));
    QVERIFY(!downloads.getPtrDownloadItemForUrl(canceledUrl) || downloads.getPtrDownloadItemForUrl(canceledUrl) == item);

    // A catalogue item canceled after its download loses its file and keeps its row.
    Item *map = add(QStringLiteral("/file.map"), QStringLiteral("catalogue.map"), FileSize, Item::Type_Map);
    QVERIFY(waitForState(map, Item::State_Downloaded));
    downloads.cancelDownload(map);
    QCOMPARE(map->itemState(), Item::State_Canceled);
    QVERIFY(!QFile::exists(map->targetFilename()));
    QCOMPARE(stored(QStringLiteral("dl_state")), (QStringList{"3", "5"}));

    // Pausing an item that does not run stores it paused, whatever its state.
    downloads.pauseDownload(map);
    QCOMPARE(stored(QStringLiteral("dl_state")), (QStringList{"3", "7"}));
}

void TestDownloadQueue::pauseResumeAndCancelTheWholeQueue()
{
    QtBackgroundDownloader &downloads = queue();
    Item *running = add(QStringLiteral("/slower.map"), QStringLiteral("a.map"), -1, Item::Type_Map);
    Item *waiting = add(QStringLiteral("/slower.map"), QStringLiteral("b.map"), -1, Item::Type_Map);
    Item *custom = add(QStringLiteral("/slower.map"), QStringLiteral("c.map"), -1, Item::Type_OverlayCustom);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(running->partialFilename()).size() > 0; }, BusyMachine::TimeoutMs));

    // The running item stops from the event loop, the waiting ones at once.
    downloads.pauseDownload(nullptr);
    QCOMPARE(running->itemState(), Item::State_Pausing);
    QCOMPARE(waiting->itemState(), Item::State_Paused);
    QVERIFY(waitForState(running, Item::State_Paused));
    // Time for a late change of a stored state, which must not come.
    QTest::qWait(100);
    QCOMPARE(stored(QStringLiteral("dl_state")), (QStringList{"7", "7", "7"}));

    // A resume between the pause and its abort keeps the item running.
    downloads.resumeDownload(nullptr);
    QVERIFY(waitForState(running, Item::State_Downloading));
    downloads.pauseDownload(nullptr);
    downloads.resumeDownload(running);
    // Time for the pause's abort, which must not stop the resumed item.
    QTest::qWait(100);
    QCOMPARE(running->itemState(), Item::State_Downloading);
    QCOMPARE(waiting->itemState(), Item::State_Paused);

    // Canceling everything: the custom item leaves, the others stay canceled without files.
    const QPointer<Item> customGuard(custom);
    downloads.resumeDownload(nullptr);
    downloads.cancelDownload(nullptr);
    QCOMPARE(running->itemState(), Item::State_Canceled);
    QVERIFY(QTest::qWaitFor([&] { return !customGuard; }, BusyMachine::TimeoutMs));
    QVERIFY(waitForState(running, Item::State_Canceled));
    // Time for a late change of the list or a stored state, which must not come.
    QTest::qWait(100);
    QCOMPARE(downloads.downloads()->count(), 2);
    QCOMPARE(stored(QStringLiteral("dl_state")), (QStringList{"5", "5"}));
    for (const QString &name : QStringList{"a.map", "b.map", "c.map"}) {
        QVERIFY2(!QFile::exists(mapsFile(name)), qPrintable(name));
        QVERIFY2(!QFile::exists(Item::partialFilenameFor(mapsFile(name))), qPrintable(name));
    }

    // Resuming everything downloads both again, from scratch.
    downloads.resumeDownload(nullptr);
    QVERIFY(waitForState(waiting, Item::State_Downloaded, BusyMachine::TimeoutMs));
    QCOMPARE(running->itemState(), Item::State_Downloaded);
    QCOMPARE(readFile(mapsFile(QStringLiteral("b.map"))), m_content);
}

void TestDownloadQueue::serverWithoutLength()
{
    QList<float> progress;
    Item *item = add(QStringLiteral("/lengthless.map"), QStringLiteral("lengthless.map"));
    connect(item, &Item::progressChanged, this, [&](float value) { progress << value; });
    QList<qlonglong> sizes;
    connect(item, &Item::fileSizeChanged, this, [&](qlonglong size) { sizes << size; });
    QVERIFY(waitForState(item, Item::State_Downloaded));
    // Unknown until the end, when the bytes on disk give it.
    QCOMPARE(sizes, QList<qlonglong>{FileSize});
    QCOMPARE(progress, QList<float>{1.0f});
    QCOMPARE(readFile(item->targetFilename()), m_content);
}

void TestDownloadQueue::fileNamesOfTheDownloadManager_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected"); // a pattern of the name in the type's folder

    QTest::newRow("URL name, first dot to last") << "/dl/alps.latest.map" << "" << int(Item::Type_MapCustom) << "^alps\\.map$";
    QTest::newRow("suffix kept") << "/dl/tiles.zip" << "" << int(Item::Type_MapCustom) << "^tiles\\.zip$";
    QTest::newRow("no name: random") << "/dl/" << "" << int(Item::Type_MapCustom) << "^[0-9a-f]{40}\\.map$";
    QTest::newRow("overlay suffix") << "/dl/poi" << "" << int(Item::Type_OverlayCustom) << "^poi\\.db$";
    QTest::newRow("style suffix") << "/dl/theme" << "" << int(Item::Type_StyleExternal) << "^theme\\.zip$";
    QTest::newRow("given name") << "/dl/x.map" << "Chosen Name" << int(Item::Type_MapCustom) << "^Chosen Name\\.map$";
    QTest::newRow("given name climbing") << "/dl/x.map" << "../../x" << int(Item::Type_MapCustom) << "^\\.x$";
    QTest::newRow("given name with folders") << "/dl/x.map" << "a/b.c/d" << int(Item::Type_MapCustom) << "^a b\\.c d$";
    QTest::newRow("encoded slashes in the URL") << "/dl/..%2F..%2Fevil.map" << "" << int(Item::Type_MapCustom)
                                                << "^[^/]+\\.map$";
}

void TestDownloadQueue::fileNamesOfTheDownloadManager()
{
    QFETCH(QString, url);
    QFETCH(QString, filename);
    QFETCH(int, type);
    QFETCH(QString, expected);

    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString folder = type == Item::Type_MapCustom        ? settings->offlineMapsPath()
        : type == Item::Type_OverlayCustom                     ? settings->offlineOverlaysPath()
                                                               : settings->defaultMapStylesPath();
    m_server.route(QStringLiteral("/dl/"), LoopbackHttpServer::Response::withBody("text/plain", "payload"));
    QmlFileDownloaderHelper helper(settings, &queue());
    QCOMPARE(helper.ptrDownloadQueue(), queue().downloads());
    helper.downloadFile(m_server.url().toString() + url, filename, type);
    helper.downloadFile(m_server.url().toString() + url, filename, type);
    QCOMPARE(queue().downloads()->count(), 2);
    const Item *first = queue().downloads()->at(0);
    const Item *second = queue().downloads()->at(1);
    QCOMPARE(int(first->downloadType()), type);
    QCOMPARE(first->fileSize(), qlonglong(-1));
    for (const Item *item : {first, second}) {
        const QFileInfo target(item->targetFilename());
        QCOMPARE(target.absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
    QVERIFY2(QRegularExpression(expected).match(QFileInfo(first->targetFilename()).fileName()).hasMatch(),
             qPrintable(first->targetFilename()));
    // The first item has the name, whose file is still to come: the second gets the next free one.
    QVERIFY(first->targetFilename() != second->targetFilename());
    if (!expected.contains(QLatin1String("{40}"))) {
        const QString name = QFileInfo(first->targetFilename()).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        QCOMPARE(QFileInfo(second->targetFilename()).fileName(), name.left(dot) + "_0" + name.mid(dot));
    }
    // Both end, whatever the server makes of the names: failed, or taken by the library (a custom item
    // then leaves the queue).
    const QPointer<const Item> last = queue().downloads()->at(1);
    QVERIFY(QTest::qWaitFor([last] {
        return !last || last->itemState() == Item::State_Downloaded || last->itemState() == Item::State_Failed;
    }, BusyMachine::TimeoutMs));
}

void TestDownloadQueue::downloadManagerRestartsDownloadedItems()
{
    QmlFileDownloaderHelper helper(GlobalSettings::getInstance(), &queue());
    // A style link: it stays listed once the library has its file, as a link to a map does not.
    helper.downloadFile(m_server.url(QStringLiteral("/file.map")).toString(), QStringLiteral("again.map"),
                        Item::Type_StyleExternal);
    Item *item = queue().downloads()->at(0);
    QVERIFY(waitForState(item, Item::State_Downloaded));

    // The file is deleted and downloaded whole again.
    m_server.clearRequests();
    QVERIFY(writeFile(item->targetFilename(), m_content.left(1000) + "changed"));
    helper.downloadItem(item);
    QVERIFY(waitForState(item, Item::State_Downloaded));
    // The new file renewed the one the item became.
    QCOMPARE(readFile(item->libraryFile()), m_content);
    for (const LoopbackHttpServer::Request &request : m_server.requests())
        QVERIFY(request.header("Range").isNull());

    // A missing file is simply downloaded again.
    QVERIFY(QFile::remove(item->libraryFile()));
    helper.downloadItem(item);
    QCOMPARE(item->bytesDownloaded(), qlonglong(0));
    QVERIFY(waitForState(item, Item::State_Downloaded));
    QCOMPARE(readFile(item->libraryFile()), m_content);

    // Without an item, cancel and pause act on the whole queue.
    helper.downloadFile(m_server.url(QStringLiteral("/slow.map")).toString(), QStringLiteral("slow.map"),
                        Item::Type_OverlayCustom);
    Item *slow = queue().downloads()->at(1);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(slow->partialFilename()).size() > 0; }, BusyMachine::TimeoutMs));
    helper.pauseDownloadItem();
    QVERIFY(waitForState(slow, Item::State_Paused));
    helper.cancelDownloadItem();
    QCOMPARE(queue().downloads()->count(), 1);
    QCOMPARE(item->itemState(), Item::State_Downloaded);
}

void TestDownloadQueue::downloadManagerTakesTheServersNewSize_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("failedFirst");
    QTest::newRow("catalogue map, downloaded") << int(Item::Type_Map) << false;
    QTest::newRow("catalogue map, failed on the old size") << int(Item::Type_Map) << true;
    QTest::newRow("style link, downloaded") << int(Item::Type_StyleExternal) << false;
}

void TestDownloadQueue::downloadManagerTakesTheServersNewSize()
{
    QFETCH(int, type);
    QFETCH(bool, failedFirst);
    // The file on the server grows after the item learnt its size (from the server or a catalogue).
    const auto serve = [this](int size) {
        LoopbackHttpServer::FileRoute file;
        file.content = m_content.left(size);
        m_server.route(QStringLiteral("/changing.map"), LoopbackHttpServer::fileHandler(file));
    };
    serve(failedFirst ? 70000 : 65536);
    QmlFileDownloaderHelper helper(GlobalSettings::getInstance(), &queue());
    Item *item = add(QStringLiteral("/changing.map"), QStringLiteral("changing.map"), failedFirst ? 65536 : -1,
                     Item::DownloadType(type));
    QVERIFY(waitForState(item, failedFirst ? Item::State_Failed : Item::State_Downloaded));
    QCOMPARE(item->fileSize(), qlonglong(65536));
    if (failedFirst)
        QVERIFY2(item->failureReason().contains(QStringLiteral("70000")), qPrintable(item->failureReason()));

    serve(70000);
    helper.downloadItem(item);
    QVERIFY(waitForState(item, Item::State_Downloaded));
    QCOMPARE(item->fileSize(), qlonglong(70000));
    QCOMPARE(readFile(item->libraryFile()), m_content.left(70000));
    QCOMPARE(stored(QStringLiteral("dl_filesize, dl_state")).last(), QStringLiteral("70000|3"));
}

void TestDownloadQueue::nameTakenMeanwhileGivesTheNextFreeName()
{
    QSignalSpy finished(&queue(), &AbstractBackgroundDownloader::downloadItemFinished);
    Item *item = add(QStringLiteral("/slow.map"), QStringLiteral("taken.map"));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(item->partialFilename()).size() > 0; }, BusyMachine::TimeoutMs));
    // An import takes the free name meanwhile.
    const QString taken = mapsFile(QStringLiteral("taken.map"));
    QVERIFY(writeFile(taken, "imported"));

    QVERIFY(waitForState(item, Item::State_Downloaded));
    QCOMPARE(item->targetFilename(), mapsFile(QStringLiteral("taken_0.map")));
    QCOMPARE(readFile(item->targetFilename()), m_content);
    QCOMPARE(readFile(taken), QByteArray("imported"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(stored(QStringLiteral("dl_target, dl_state")),
             QStringList(mapsFile(QStringLiteral("taken_0.map")) + QStringLiteral("|3")));
    QCOMPARE(filesIn(GlobalSettings::getInstance()->offlineMapsPath()),
             (QStringList{"taken.map", "taken_0.map"}));
}

void TestDownloadQueue::twoItemsNeverShareAFile()
{
    Item *first = add(QStringLiteral("/slow.map"), QStringLiteral("same.map"));
    Item *second = add(QStringLiteral("/file.map"), QStringLiteral("same.map"));
    QCOMPARE(first->targetFilename(), mapsFile(QStringLiteral("same.map")));
    QCOMPARE(second->targetFilename(), mapsFile(QStringLiteral("same_0.map")));
    QCOMPARE(stored(QStringLiteral("dl_target")),
             (QStringList{mapsFile(QStringLiteral("same.map")), mapsFile(QStringLiteral("same_0.map"))}));
    QVERIFY(waitForState(second, Item::State_Downloaded, BusyMachine::TimeoutMs));
    QVERIFY(waitForState(first, Item::State_Downloaded, BusyMachine::TimeoutMs));
    QCOMPARE(readFile(first->targetFilename()), m_content);
    QCOMPARE(readFile(second->targetFilename()), m_content);
}

void TestDownloadQueue::leftoversAreRemovedAtTheStart()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString maps = settings->offlineMapsPath();
    const QString overlays = settings->offlineOverlaysPath();
    const QString styles = settings->defaultMapStylesPath();
    // A paused download, continued later.
    const QString paused = mapsFile(QStringLiteral("paused.map"));
    Item stopped(m_server.url(QStringLiteral("/file.map")).toString(), paused, FileSize, Kept, Item::State_Paused,
                 Item::Type_Map);
    QVERIFY(m_database->addDownloadItem(&stopped));
    QVERIFY(writeFile(Item::partialFilenameFor(paused), m_content.left(Kept)));
    // Downloads whose rows have gone, and a style archive that was downloading when its program was killed.
    QString styleArchive;
    {
        WholeFile probe(styles);
        QVERIFY(probe.open(QIODevice::WriteOnly));
        styleArchive = QFileInfo(probe.fileName()).fileName();
    }
    styleArchive.replace(QRegularExpression(QStringLiteral("^\\.ombrelin-\\d+-")), QStringLiteral(".ombrelin-999999999-"));
    const QStringList partials{maps + QStringLiteral("/.gone.map.part"), overlays + QStringLiteral("/.gone.db.part"),
                               styles + QStringLiteral("/.gone.zip.part")};
    const QStringList gone = partials + QStringList{styles + QLatin1Char('/') + styleArchive};
    // What the user keeps there, hidden files named as partial ones included.
    const QStringList kept{mapsFile(QStringLiteral("alps.map")), mapsFile(QStringLiteral(".notes")),
                           overlays + QStringLiteral("/poi.db"), mapsFile(QStringLiteral(".town.map.part")),
                           overlays + QStringLiteral("/.my-notes.part"), styles + QStringLiteral("/.backup.part"),
                           mapsFile(QStringLiteral("notes.part"))};
    for (const QString &file : gone + kept)
        QVERIFY(writeFile(file, "bytes"));
    // The partial files bear the mark the queue gives them as their downloads start.
    for (const QString &file : partials)
        QVERIFY2(PendingFiles::adopt(file), qPrintable(file));

    queue();
    for (const QString &file : gone)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    for (const QString &file : kept)
        QCOMPARE(readFile(file), QByteArray("bytes"));
    QCOMPARE(readFile(Item::partialFilenameFor(paused)), m_content.left(Kept));
    // And at every start.
    m_queue.reset();
    QtBackgroundDownloader &downloads = queue();
    for (const QString &file : kept)
        QCOMPARE(readFile(file), QByteArray("bytes"));
    QCOMPARE(readFile(Item::partialFilenameFor(paused)), m_content.left(Kept));

    // The paused download continues from its bytes.
    m_server.clearRequests();
    downloads.resumeDownload(downloads.downloads()->at(0));
    QVERIFY(waitForState(downloads.downloads()->at(0), Item::State_Downloaded));
    QCOMPARE(readFile(paused), m_content);
    QVERIFY(!QFile::exists(Item::partialFilenameFor(paused)));
}

void TestDownloadQueue::rowsTheDatabaseRefusesAreWrittenOnceItIsFree()
{
    auto held = std::make_unique<HeldDatabase>(m_database->databaseFilePath());
    QVERIFY(held->isHeld());
    Item *item = nullptr;
    {
        // Far longer than the queue's work takes: a row write that waited as the window's writes may would show.
        const DatabaseManager::LockWaits waits = DatabaseManager::lockWaits();
        const LockWaitsForTest longWindowWait(waits.running, waits.ending, std::chrono::seconds(3));
        HoldWatch holds;
        item = add(QStringLiteral("/file.map"), QStringLiteral("held.map"), FileSize, Item::Type_Map);
        QVERIFY(waitForState(item, Item::State_Downloaded));
        const qint64 longest = holds.longestHold();
        QVERIFY2(longest < 1000, qPrintable(QStringLiteral("the thread was held %1 ms").arg(longest)));
    }
    // Downloaded, its file whole; its row waits for the database.
    QCOMPARE(sha256(readFile(item->targetFilename())), sha256(m_content));
    QCOMPARE(stored(QStringLiteral("dl_id")), QStringList());
    QCOMPARE(item->dbRowId(), qlonglong(-1));

    // The other program lets go: the row is written as the item is now, with nothing else asking for it.
    held.reset();
    const QString whole = QString::number(FileSize);
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("dl_filesize, dl_bytesdownloaded, dl_state")),
                              QStringList{whole + '|' + whole + "|3"}, BusyMachine::TimeoutMs);
    QCOMPARE(item->dbRowId(), qlonglong(1));
}

QTEST_MAIN(TestDownloadQueue)
#include "tst_downloadqueue.moc"
