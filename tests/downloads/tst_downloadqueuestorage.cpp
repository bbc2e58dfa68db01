/*
 * Checks that the download queue survives in the DOWNLOAD_QUEUE table: what DatabaseManager writes
 * from a BackgroundDownloadItem, what it builds again from a row, and what happens when the row or
 * the call is out of the ordinary. Each test starts with an empty database in a temporary folder
 * of its own, so row ids count from 1 and the expected values can name them. The tests approach
 * the table from both sides: raw SQL through execute() and rows() plants and inspects rows, while
 * addDownloadItem(), getDownloadItems() and deleteDownloadItem() are the calls under test. A
 * common pattern is to plant rows, read them as items, write the items back unchanged and compare
 * the table, which shows what a load and a save alter.
 */
#include "BackgroundDownloadItem.h"
#include "BackgroundDownloadItemModel.h"
#include "DatabaseManager.h"
#include "DatabaseTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace DatabaseTestSupport;

namespace {

// A failed operation writes these three warnings.
void expectFailureWarnings()
{
    // An ignored message is used up by one occurrence, and a test fails when an announced one does
    // not come. So this function has to run anew right before every operation that is to fail.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Exception Occured: "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SQLite result code: "));
    // Matches the end of the message, a source file name with a line number, so the check does not
    // depend on the exact line that reports the failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DatabaseManagerDownloads\\.cpp,\\d+$"));
}

// Holds a quote, percent escapes, a bare percent sign and a letter outside ASCII, so that wrong
// SQL quoting, a needless URL decoding or a wrong text encoding would each change it on the way.
const QString awkwardUrl =
    QStringLiteral("https://example.org/it's%20100%25/Zürich%27s.map?x='1'&y=%");

// Reads the row with the given id, or the whole queue for -1, into a fresh list. The result of the
// call is dropped, so a failed read shows up as missing items. The caller owns the items and has
// to delete them.
QList<BackgroundDownloadItem *> readItems(DatabaseManager &db, qlonglong id)
{
    QList<BackgroundDownloadItem *> items;
    db.getDownloadItems(items, id);
    return items;
}

// Reduces items to their addresses in list order, so one comparison checks count, order and
// identity together.
QStringList urls(const QList<BackgroundDownloadItem *> &items)
{
    QStringList result;
    for (const BackgroundDownloadItem *item : items)
        result << item->url();
    return result;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each test and around each row of a data-driven one. No test may rely on rows left by
// another.
class TestDownloadQueueStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void itemRoundTrip();
    void queueIsReadInOrderAsStored();
    void validatorAndSizeOriginRoundTrip();
    void libraryFileAndChosenNameRoundTrip();
    void failureReasonRoundTrip();
    void aRowLongerThanAnyOfOursIsSkipped();
    void queueOfAnEarlierFileLoadsAndTakesValidators_data();
    void queueOfAnEarlierFileLoadsAndTakesValidators();
    void queueLoadsInFrontOfTheModel();
    void deletedItemIsQueuedAnew();
    void failuresLeaveItemsAlone();
    void operationsReachQml();

private:
    // Declared before the database, so that on destruction the database goes first and its folder
    // after it.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<DatabaseManager> m_db;
    QString m_file;
};

void TestDownloadQueueStorage::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Making the manager on an empty folder creates the file and its tables; the count below fails
    // if the queue table is missing or already holds rows.
    m_db.reset(new DatabaseManager(m_dir->path()));
    m_file = m_db->databaseFilePath();
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM DOWNLOAD_QUEUE"), QStringList({"0"}));
}

void TestDownloadQueueStorage::cleanup()
{
    // The order matters: the manager has to let go of its file before the folder is removed. After
    // a test that took the manager out of m_db, this reset does nothing.
    m_db.reset();
    m_dir.reset();
}

void TestDownloadQueueStorage::itemRoundTrip()
{
    // Both numbers exceed 32 bits (the largest unsigned value there is 4294967295), so a narrowing
    // anywhere on the way would show. There are more bytes downloaded than the file has, which
    // storage passes on without judging.
    BackgroundDownloadItem item(awkwardUrl, QStringLiteral("/home/u/Maps/it's 50%.map"),
                                6000000000LL, 123456789012LL,
                                BackgroundDownloadItem::State_WaitingForDownload,
                                BackgroundDownloadItem::Type_MapCustom);
    // Storing a new item gives it the id of its row and announces that exactly once, with the id
    // as the signal's argument.
    QSignalSpy idSpy(&item, &BackgroundDownloadItem::dbRowIdChanged);
    QVERIFY(m_db->addDownloadItem(&item));
    QCOMPARE(item.dbRowId(), 1);
    QCOMPARE(idSpy.count(), 1);
    QCOMPARE(idSpy.first().first().toLongLong(), 1);

    // The texts are stored escaped, the numbers as they are.
    QCOMPARE(rows(m_file, "SELECT dl_id, dl_target, dl_filesize, dl_bytesdownloaded, dl_state, "
                          "dl_type FROM DOWNLOAD_QUEUE"),
             QStringList({"1|/home/u/Maps/it\\''s 50\\%\\.map|6000000000|123456789012|1|2"}));

    // Reading undoes the escaping of the texts: the target stored as it\''s 50\%\.map comes back
    // as it's 50%.map.
    QList<BackgroundDownloadItem *> items = readItems(*m_db, 1);
    QCOMPARE(items.size(), 1);
    // The items read into a plain list have no parent, so the scoped pointer may own this one.
    QScopedPointer<BackgroundDownloadItem> read(items.first());
    QVERIFY(!read->parent());
    QCOMPARE(read->dbRowId(), 1);
    QCOMPARE(read->url(), awkwardUrl);
    QCOMPARE(read->targetFilename(), item.targetFilename());
    QCOMPARE(read->fileSize(), 6000000000LL);
    QCOMPARE(read->bytesDownloaded(), 123456789012LL);
    QCOMPARE(read->itemState(), BackgroundDownloadItem::State_WaitingForDownload);
    QCOMPARE(read->downloadType(), BackgroundDownloadItem::Type_MapCustom);
    // Progress is not worked out from the stored sizes; an item just read starts at 0 whatever the
    // bytes say.
    QCOMPARE(read->progress(), 0.0f);

    // A stored item rewrites its own row and keeps its id.
    BackgroundDownloadItem later(awkwardUrl, item.targetFilename(), 6000000000LL, 6000000000LL,
                                 BackgroundDownloadItem::State_Downloaded,
                                 BackgroundDownloadItem::Type_MapCustom, 1);
    // The last constructor argument is the row id. With id 1 the item updates that row instead of
    // adding a second, and as the id stays the same no change is announced.
    QSignalSpy laterSpy(&later, &BackgroundDownloadItem::dbRowIdChanged);
    QVERIFY(m_db->addDownloadItem(&later));
    QCOMPARE(laterSpy.count(), 0);
    QCOMPARE(rows(m_file, "SELECT dl_id, dl_bytesdownloaded, dl_state FROM DOWNLOAD_QUEUE"),
             QStringList({"1|6000000000|3"}));
}

void TestDownloadQueueStorage::queueIsReadInOrderAsStored()
{
    // Rows as another program, or an older version, may have left them.
    execute(m_file, "INSERT INTO DOWNLOAD_QUEUE (dl_id, dl_url, dl_target, dl_filesize, "
                    "dl_bytesdownloaded, dl_state, dl_type) VALUES "
                    "(7, 'https://b', '/b', 10, 5, 2, 1), "
                    "(3, 'https://a', '/a', -1, 0, 9, 4), "
                    "(12, NULL, NULL, NULL, NULL, NULL, NULL)");

    // The list is not cleared: the rows are appended behind what it holds. They were inserted as
    // 7, 3, 12 and come in the order of their ids, 3, 7, 12.
    QList<BackgroundDownloadItem *> items{new BackgroundDownloadItem(QStringLiteral("held"))};
    QVERIFY(m_db->getDownloadItems(items, -1));
    QCOMPARE(urls(items), QStringList({"held", "https://a", "https://b", ""}));
    QCOMPARE(items.at(1)->dbRowId(), 3);
    // Compared as numbers, because the point is that the state and the type pass through exactly
    // as stored, with no correction on loading.
    QCOMPARE(int(items.at(1)->itemState()), 9);
    QCOMPARE(int(items.at(1)->downloadType()), 4);
    QCOMPARE(items.at(1)->fileSize(), -1);
    // A download cut off by the end of the program stays "downloading" here.
    QCOMPARE(items.at(2)->itemState(), BackgroundDownloadItem::State_Downloading);
    QCOMPARE(items.at(2)->bytesDownloaded(), 5);
    // A row of NULLs still loads: its texts are empty and its size is 0, not the -1 that another
    // row stores.
    QCOMPARE(items.at(3)->dbRowId(), 12);
    QVERIFY(items.at(3)->targetFilename().isEmpty());
    QCOMPARE(items.at(3)->fileSize(), 0);

    // An id other than -1 adds just that row. Row 7 is already in the list, so it now has two
    // separate items; mid(4) looks past the four that were there before.
    QVERIFY(m_db->getDownloadItems(items, 7));
    QCOMPARE(urls(items).mid(4), QStringList({"https://b"}));
    // An id without a row is no failure: the call returns true and the list keeps its five items.
    QVERIFY(m_db->getDownloadItems(items, 8));
    QCOMPARE(items.size(), 5);
    qDeleteAll(items);
}

void TestDownloadQueueStorage::validatorAndSizeOriginRoundTrip()
{
    // Header text with the server's quotes and whatever else it holds, taken back as it is; the
    // size counts as the server's only where the row says so.
    execute(m_file, "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_validator, dl_size_from_server) VALUES "
                    "('https://etag', '\"3f-5b\"', 1), ('https://date', 'Tue, 02 Apr 2024 10:00:00 GMT', 0), "
                    "('https://odd', 'it''s 100%', 2), ('https://none', NULL, NULL)");
    QList<BackgroundDownloadItem *> items = readItems(*m_db, -1);
    QCOMPARE(items.size(), 4);
    // Validators are stored without the escaping that addresses and targets get, so the planted
    // header text has to come back character for character, quotes included.
    QCOMPARE(items.at(0)->validator(), QStringLiteral("\"3f-5b\""));
    QCOMPARE(items.at(1)->validator(), QStringLiteral("Tue, 02 Apr 2024 10:00:00 GMT"));
    QCOMPARE(items.at(2)->validator(), QStringLiteral("it's 100%"));
    QVERIFY(items.at(3)->validator().isEmpty());
    // Only 1 means that the size came from the server. The 2 of the third row and the NULL of the
    // fourth both read as false.
    QList<bool> fromServer;
    for (const BackgroundDownloadItem *item : qAsConst(items))
        fromServer << item->sizeFromServer();
    QCOMPARE(fromServer, (QList<bool>{true, false, false, false}));

    // Written back unchanged with the rest of the row.
    for (BackgroundDownloadItem *item : qAsConst(items))
        QVERIFY(m_db->addDownloadItem(item));
    // Writing back settles the odd values: the 2 and the NULL both become 0, while the validators
    // stay as they were. Because of coalesce, a missing validator may be NULL or empty here.
    QCOMPARE(rows(m_file, "SELECT coalesce(dl_validator, ''), dl_size_from_server FROM DOWNLOAD_QUEUE ORDER BY dl_id"),
             QStringList({"\"3f-5b\"|1", "Tue, 02 Apr 2024 10:00:00 GMT|0", "it's 100%|0", "|0"}));
    qDeleteAll(items);
}

void TestDownloadQueueStorage::libraryFileAndChosenNameRoundTrip()
{
    // The file of the library a download became, and the catalogue entry it was chosen by, survive the end
    // of the program; '' says it became none. A row of an earlier form holds NULL there: its target is the
    // file it became when it said so or was downloaded.
    execute(m_file, "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_target, dl_state, dl_replaces_target, dl_name, "
                    "dl_library_file) VALUES "
                    "('https://again', '/maps/Österreich_0.map', 3, NULL, 'Österreich', '/maps/Österreich.map'), "
                    "('https://before', '/maps/huge.map', 2, 1, 'it''s \"Huge\" 100%', NULL), "
                    "('https://new', '/maps/new.map', 2, 0, NULL, NULL), ('https://earlier', '/maps/e.map', 1, NULL, NULL, NULL), "
                    "('https://done', '/maps/done.map', 3, 0, NULL, NULL), ('https://dropped', '/maps/d.map', 3, NULL, NULL, '')");
    QList<BackgroundDownloadItem *> items = readItems(*m_db, -1);
    QCOMPARE(items.size(), 6);
    QStringList libraryFiles;
    QStringList names;
    for (const BackgroundDownloadItem *item : qAsConst(items)) {
        libraryFiles << item->libraryFile();
        names << item->chosenName();
    }
    // In row order: the first names its file itself; the second holds NULL but has
    // dl_replaces_target 1, so its target counts; the third and fourth hold NULL, have no such
    // mark and are not downloaded, so they have none; the fifth holds NULL but is in state 3, so
    // its target counts; the sixth says '' and has none, although it is in state 3 as well.
    QCOMPARE(libraryFiles, (QStringList{QStringLiteral("/maps/Österreich.map"), QStringLiteral("/maps/huge.map"),
                                        QString(), QString(), QStringLiteral("/maps/done.map"), QString()}));
    QCOMPARE(names, (QStringList{QStringLiteral("Österreich"), QStringLiteral("it's \"Huge\" 100%"), QString(),
                                 QString(), QString(), QString()}));

    // Written back as they are; the column of the earlier form says nothing any more.
    for (BackgroundDownloadItem *item : qAsConst(items))
        QVERIFY(m_db->addDownloadItem(item));
    // The library file that was worked out on loading is now stored, so later reads no longer
    // depend on the old column, which is NULL in every row. The text 'NULL' would betray a library
    // file left undecided; rows three and four now hold '' instead.
    QCOMPARE(rows(m_file, "SELECT coalesce(dl_library_file, 'NULL'), coalesce(dl_replaces_target, 'none'), "
                          "coalesce(dl_name, '') FROM DOWNLOAD_QUEUE ORDER BY dl_id"),
             QStringList({"/maps/Österreich.map|none|Österreich", "/maps/huge.map|none|it's \"Huge\" 100%",
                          "|none|", "|none|", "/maps/done.map|none|", "|none|"}));
    qDeleteAll(items);
}

void TestDownloadQueueStorage::failureReasonRoundTrip()
{
    // Why a download failed, as the server and the program said it, is read with a row that says it failed. A
    // row whose state an earlier version changed afterwards keeps a reason that says nothing any more, and one
    // of an earlier form has none.
    execute(m_file, "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_state, dl_failure_reason) VALUES "
                    "('https://failed', 4, 'the server answered 404 <b>it''s \"gone\"</b>'), "
                    "('https://again', 1, 'an earlier failure'), ('https://done', 3, 'an earlier failure'), "
                    "('https://before', 4, NULL)");
    QList<BackgroundDownloadItem *> items = readItems(*m_db, -1);
    QCOMPARE(items.size(), 4);
    QStringList reasons;
    for (const BackgroundDownloadItem *item : qAsConst(items))
        reasons << item->failureReason();
    // Only state 4 brings its reason along. The second and third rows hold a text but are in
    // states 1 and 3, so their items have none.
    QCOMPARE(reasons, (QStringList{QStringLiteral("the server answered 404 <b>it's \"gone\"</b>"), QString(),
                                   QString(), QString()}));

    // Written back with the rest of the row: the reason that said nothing goes.
    for (BackgroundDownloadItem *item : qAsConst(items))
        QVERIFY(m_db->addDownloadItem(item));
    QCOMPARE(rows(m_file, "SELECT coalesce(dl_failure_reason, '') FROM DOWNLOAD_QUEUE ORDER BY dl_id"),
             QStringList({"the server answered 404 <b>it's \"gone\"</b>", "", "", ""}));
    qDeleteAll(items);
}

void TestDownloadQueueStorage::aRowLongerThanAnyOfOursIsSkipped()
{
    // Two mebibytes of address between two rows of the queue: the others load, and it is named.
    execute(m_file, "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_target, dl_state) VALUES ('https://a', '/maps/a.map', 7), "
                    "('https://' || replace(hex(zeroblob(1048576)), '00', 'ab'), '/maps/long.map', 7), "
                    "('https://b', '/maps/b.map', 7)");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A row of the download queue with 2097174 bytes of text, "
                                                          "more than the program writes, is skipped: dl_id 2$"));
    // The long row must not end the read: the row behind it loads too, and the order is kept.
    QList<BackgroundDownloadItem *> items = readItems(*m_db, -1);
    QCOMPARE(urls(items), QStringList({"https://a", "https://b"}));
    qDeleteAll(items);
    // The row stays as it is.
    QCOMPARE(rows(m_file, "SELECT dl_id, length(dl_url) FROM DOWNLOAD_QUEUE WHERE dl_target = '/maps/long.map'"),
             QStringList({"2|2097160"}));
}

void TestDownloadQueueStorage::queueOfAnEarlierFileLoadsAndTakesValidators_data()
{
    QTest::addColumn<bool>("imported");
    // The same old table reaches the program in two ways: opened in place as its own database, or
    // imported into the database that init() made.
    QTest::newRow("opened") << false;
    QTest::newRow("imported") << true;
}

void TestDownloadQueueStorage::queueOfAnEarlierFileLoadsAndTakesValidators()
{
    QFETCH(bool, imported);

    // A file of the same version whose queue has no column for validators yet.
    QTemporaryDir earlierFolder;
    QString earlier;
    {
        // The inner block closes the new database before the SQL below replaces its queue table.
        // Everything else in the file stays as the program made it, the version entry included.
        DatabaseManager made(earlierFolder.path());
        earlier = made.databaseFilePath();
    }
    // The rebuilt table ends at dl_type, so six later columns are missing, not just the validator.
    // The rows are a paused download with 20000 of 60000 bytes and a waiting one whose size is -1.
    execute(earlier, "DROP TABLE DOWNLOAD_QUEUE;"
                     "CREATE TABLE DOWNLOAD_QUEUE (dl_id INTEGER PRIMARY KEY AUTOINCREMENT, dl_url TEXT, "
                     "dl_target TEXT, dl_filesize INTEGER, dl_bytesdownloaded INTEGER, dl_state INTEGER, "
                     "dl_type INTEGER);"
                     "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_target, dl_filesize, dl_bytesdownloaded, dl_state, "
                     "dl_type) VALUES ('https://a', '/maps/a.map', 60000, 20000, 7, 0), "
                     "('https://b', '/maps/b.map', -1, 0, 1, 2);");

    // Declared after earlierFolder, so a database opened there is closed before its folder is
    // removed.
    QScopedPointer<DatabaseManager> database;
    if (imported) {
        QVERIFY(m_db->importDatabase(earlier));
        // Hands the manager over, so that the checks below serve both ways. m_db is null from here
        // on; the imported file lies in m_dir, which outlives this function.
        database.reset(m_db.take());
    } else {
        database.reset(new DatabaseManager(earlierFolder.path()));
    }
    // Asked of the manager in use, as the two ways end in different files.
    const QString file = database->databaseFilePath();
    // The rows stay as they were and hold no validator.
    QCOMPARE(rows(file, "SELECT dl_id, dl_url, dl_target, dl_filesize, dl_bytesdownloaded, dl_state, dl_type, "
                        "dl_validator, dl_size_from_server, dl_replaces_target, dl_name, dl_library_file, "
                        "dl_failure_reason FROM DOWNLOAD_QUEUE"),
             QStringList({"1|https://a|/maps/a.map|60000|20000|7|0|NULL|NULL|NULL|NULL|NULL|NULL",
                          "2|https://b|/maps/b.map|-1|0|1|2|NULL|NULL|NULL|NULL|NULL|NULL"}));
    // The missing columns are added without raising the version, so their absence has to be found
    // in the table itself and not by this number.
    QCOMPARE(rows(file, "SELECT app_value FROM APP_SETTINGS WHERE app_key = 'db_version'"), QStringList({"2"}));

    QList<BackgroundDownloadItem *> items = readItems(*database, -1);
    QCOMPARE(urls(items), QStringList({"https://a", "https://b"}));
    QCOMPARE(items.at(0)->fileSize(), 60000);
    QCOMPARE(items.at(0)->bytesDownloaded(), 20000);
    QCOMPARE(items.at(0)->itemState(), BackgroundDownloadItem::State_Paused);
    QVERIFY(items.at(0)->validator().isEmpty());
    QVERIFY(!items.at(0)->sizeFromServer()); // a catalogue's size, as before
    // Rows are written as before, and new ones added.
    QVERIFY(database->addDownloadItem(items.at(0)));
    // An item made from an address alone has id -1 and becomes a new row behind the old ones, with
    // id 3.
    BackgroundDownloadItem added(QStringLiteral("https://c"));
    QVERIFY(database->addDownloadItem(&added));
    QCOMPARE(rows(file, "SELECT dl_id, dl_url, coalesce(dl_validator, '') FROM DOWNLOAD_QUEUE ORDER BY dl_id"),
             QStringList({"1|https://a|", "2|https://b|", "3|https://c|"}));
    qDeleteAll(items);
}

void TestDownloadQueueStorage::queueLoadsInFrontOfTheModel()
{
    // The items die at the end of each turn; only their rows, 1 and 2, remain to be loaded.
    for (const char *url : {"https://1", "https://2"}) {
        BackgroundDownloadItem item(QString::fromLatin1(url));
        QVERIFY(m_db->addDownloadItem(&item));
    }
    BackgroundDownloadItemModel model;
    auto *held = new BackgroundDownloadItem(QStringLiteral("held"));
    model.append(held);
    // Set up after the append, so that it counts only what the load inserts.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    QVERIFY(m_db->getDownloadItems(model, -1));
    // Both rows come in a single insertion, so a view attached to the model is told once. Unlike
    // the list overload, this one puts the stored rows before the items already there.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.at(0)->url(), QStringLiteral("https://1"));
    QCOMPARE(model.at(1)->url(), QStringLiteral("https://2"));
    // Loaded items become children of the model, which therefore deletes them; nothing here may do
    // so as well.
    QCOMPARE(model.at(0)->parent(), &model);
    QCOMPARE(model.at(2), held);
}

void TestDownloadQueueStorage::deletedItemIsQueuedAnew()
{
    BackgroundDownloadItem item(QStringLiteral("https://example.org/x.map"),
                                QStringLiteral("/maps/x.map"));
    QVERIFY(m_db->addDownloadItem(&item));
    // A second row, so that the test can tell the deletion of one row from the emptying of the
    // table, and a new place in the queue from the old one.
    BackgroundDownloadItem other(QStringLiteral("https://example.org/y.map"));
    QVERIFY(m_db->addDownloadItem(&other));
    QCOMPARE(item.dbRowId(), 1);

    QSignalSpy idSpy(&item, &BackgroundDownloadItem::dbRowIdChanged);
    QVERIFY(m_db->deleteDownloadItem(&item));
    // The id -1 marks an item as not stored. It has to be reset with the deletion, or the next
    // addDownloadItem() would aim at a row that is gone.
    QCOMPARE(item.dbRowId(), -1);
    QCOMPARE(idSpy.count(), 1);
    QCOMPARE(rows(m_file, "SELECT dl_id FROM DOWNLOAD_QUEUE"), QStringList({"2"}));

    // An item that is not stored deletes nothing, and storing it again queues it anew.
    QVERIFY(m_db->deleteDownloadItem(&item));
    QCOMPARE(rows(m_file, "SELECT dl_id FROM DOWNLOAD_QUEUE"), QStringList({"2"}));
    QVERIFY(m_db->addDownloadItem(&item));
    // The item gets a new id instead of its old 1, and since the queue is read by id, it now
    // stands behind the other one.
    QCOMPARE(item.dbRowId(), 3);
    QCOMPARE(rows(m_file, "SELECT dl_id, dl_url FROM DOWNLOAD_QUEUE ORDER BY dl_id"),
             QStringList({"2|https://example.org/y.map", "3|https://example.org/x.map"}));
}

void TestDownloadQueueStorage::failuresLeaveItemsAlone()
{
    BackgroundDownloadItem stored(QStringLiteral("https://stored"));
    QVERIFY(m_db->addDownloadItem(&stored));
    // Closing the database makes every operation fail without touching the file, so the rows can
    // be checked after it is opened again.
    m_db->closeDatabase();

    BackgroundDownloadItem fresh(QStringLiteral("https://fresh"));
    QSignalSpy idSpy(&fresh, &BackgroundDownloadItem::dbRowIdChanged);
    expectFailureWarnings();
    QVERIFY(!m_db->addDownloadItem(&fresh));
    // An item must not take an id, nor announce one, for a row that was never written.
    QCOMPARE(fresh.dbRowId(), -1);
    QCOMPARE(idSpy.count(), 0);

    expectFailureWarnings();
    QVERIFY(!m_db->deleteDownloadItem(&stored));
    // The id stays, as the row does; dropping it would make the next save add a second row for the
    // same download.
    QCOMPARE(stored.dbRowId(), 1);

    QList<BackgroundDownloadItem *> items;
    expectFailureWarnings();
    QVERIFY(!m_db->getDownloadItems(items, -1));
    QVERIFY(items.isEmpty());

    // A null item is refused with a warning of its own and false, and does not crash the program.
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager::addDownloadItem: no record given");
    QVERIFY(!m_db->addDownloadItem(nullptr));
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager::deleteDownloadItem: no record given");
    QVERIFY(!m_db->deleteDownloadItem(nullptr));

    // The row is still there for the next start.
    QVERIFY(m_db->openDatabase());
    // The one row is the item stored before the closing; the refused one left no trace.
    QCOMPARE(rows(m_file, "SELECT dl_id, dl_url FROM DOWNLOAD_QUEUE"),
             QStringList({"1|https://stored"}));
}

void TestDownloadQueueStorage::operationsReachQml()
{
    BackgroundDownloadItem item(QStringLiteral("https://from-qml"));
    bool done = false;
    // Called by name through the meta-object, as QML does. invokeMethod() returns false when the
    // method is not invokable or the argument type does not match; done carries the method's own
    // result.
    QVERIFY(QMetaObject::invokeMethod(m_db.data(), "addDownloadItem", Q_RETURN_ARG(bool, done),
                                      Q_ARG(BackgroundDownloadItem *, &item)));
    QVERIFY(done);
    QCOMPARE(item.dbRowId(), 1);
    QVERIFY(QMetaObject::invokeMethod(m_db.data(), "deleteDownloadItem", Q_RETURN_ARG(bool, done),
                                      Q_ARG(BackgroundDownloadItem *, &item)));
    QVERIFY(done);
    QCOMPARE(item.dbRowId(), -1);
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM DOWNLOAD_QUEUE"), QStringList({"0"}));
}

// The guiless main creates a core application only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDownloadQueueStorage)
#include "tst_downloadqueuestorage.moc"
