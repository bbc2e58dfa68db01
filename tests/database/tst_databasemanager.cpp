/*
 * Runs the database manager against real SQLite files and checks how it creates, upgrades, closes
 * and reopens them, how it reports failures, and how it quotes text. A typical test writes a
 * starting file with execute(), lets open() build a manager, whose constructor already opens the
 * file, and then inspects the file by its path through rows(), schema() or checksum(). The manager
 * logs while it opens, so an expected message has to be announced before open() is called. The
 * tests share no data but the temporary folder, which is new for each run.
 */
#include "DatabaseManager.h"
#include "DatabaseTestSupport.h"

#include <GlobalSettings.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace DatabaseTestSupport;

namespace {

// A POI table as it was before the poi_special_fields column, with one row to show that data
// survives. The upgraded schema is compared with the schema file, so the columns, their types and
// the indexes must stay exactly as they are here.
const QString poiVersion1 = QStringLiteral(
    "CREATE TABLE POI (poi_id INTEGER PRIMARY KEY AUTOINCREMENT, track_id INTEGER, "
    "poi_name TEXT, poi_desc TEXT, poi_lat NUMERIC, poi_lon NUMERIC, poi_alt NUMERIC, "
    "poi_time INTEGER, poi_type INTEGER, poi_url TEXT, poi_visible INTEGER, "
    "poi_attachment TEXT, poi_attachment2 TEXT, poi_attachment_type INTEGER, poi_icon TEXT, "
    "poi_distance NUMBER);"
    "CREATE INDEX index_poi_trackid ON POI (track_id ASC);"
    "CREATE INDEX index_poi_visible ON POI (poi_visible);"
    "CREATE INDEX index_poi_position ON POI (poi_lat, poi_lon);"
    "INSERT INTO POI (track_id, poi_name, poi_lat, poi_lon) VALUES (3, 'Hut', 47.5, 11.25);");

// Holds no version row on purpose: each test adds the row it needs, and
// missingVersionRowIsLeftAlone depends on there being none.
const QString appSettings = QStringLiteral(
    "CREATE TABLE APP_SETTINGS (id INTEGER PRIMARY KEY, app_key TEXT, app_value TEXT);");

// An unreadable schema file gives an empty string, which shows up as a failed comparison in the
// tests and not as an error of its own.
QString expectedSchema()
{
    // The folder macro must expand to a string literal, as it is joined with the file name at
    // compile time.
    QFile file(QStringLiteral(OMBRELIN_TEST_DATA_DIR "/maindb-schema.sql"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The three warnings of a failed operation.
void expectFailure(const QString &message, int resultCode)
{
    // An announced message is swallowed once, and the test fails if it does not come. The warnings
    // are thus required, not just hidden, and each failing operation needs its own call of this
    // function before it.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Exception Occured: ") + message));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("SQLite result code: %1").arg(resultCode)));
    // The last warning ends with the source position. Only the line number is left open, so edits
    // to the manager's source do not break the tests, but renaming that file would.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("database/DatabaseManager\\.cpp,\\d+$")));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. The helpers below stay out of the slots section so
// that they are not run as tests.
class TestDatabaseManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void newDatabaseHasTheFileFormat();
    void reopeningLeavesFileUnchanged();
    void olderVersionIsUpgraded_data();
    void olderVersionIsUpgraded();
    void halfUpgradedFileCompletes();
    void interruptedUpgradeLeavesFileAsItWas();
    void fileWithoutSettingsTableIsUpgraded();
    void missingVersionRowIsLeftAlone();
    void missingTablesAreCreatedOthersKept();
    void notADatabaseFailsCleanly();
    void unopenableFileFailsCleanly();
    void closeAndReopen();
    void reopenShowsReplacedFile();
    void vacuumFailsOnLockedDatabase();
    void existsTableComparesExactly();

    void quoteQuotes_data();
    void quoteQuotes();
    void quotingRoundTripsEveryArrangement();

    void defaultFolderComesFromSettings();
    void enumReachesQml();

private:
    QString databasePath() const { return m_dir->filePath(QStringLiteral("maindb.sqlite")); }
    // Returns a manager even when the file could not be opened or upgraded; the failure shows only
    // in the warnings and in later calls.
    std::unique_ptr<DatabaseManager> open() { return std::make_unique<DatabaseManager>(m_dir->path()); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test function and again before each data row, so no row sees the file of the
// one before. Assigning the new folder deletes the previous one with its contents.
void TestDatabaseManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDatabaseManager::newDatabaseHasTheFileFormat()
{
    auto manager = open();
    QCOMPARE(manager->databaseFilePath(), m_dir->path() + QDir::separator() + "maindb.sqlite");
    QVERIFY(QFile::exists(databasePath()));
    QCOMPARE(schema(databasePath()), expectedSchema());
    // The version is stored as text, not as a number, and typeof() pins that down.
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT id, app_key, app_value, typeof(app_value) FROM APP_SETTINGS")),
             QStringList{QStringLiteral("1|db_version|2|text")});
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT type FROM pragma_table_info('TRACKS') WHERE name = 'track_opacity'")),
             QStringList{QStringLiteral("NUMBER")});
}

void TestDatabaseManager::reopeningLeavesFileUnchanged()
{
    // The returned manager is destroyed at the end of this statement, so the checksum below is
    // taken while no manager has the file.
    open();
    const QByteArray before = checksum(databasePath());
    QVERIFY(!before.isEmpty());
    auto manager = open();
    // A second opening on a manager that is already open must succeed and write nothing either.
    QVERIFY(manager->openDatabase());
    QCOMPARE(checksum(databasePath()), before);
}

void TestDatabaseManager::olderVersionIsUpgraded_data()
{
    QTest::addColumn<QString>("storedVersion");
    QTest::addColumn<QString>("message");

    QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("DB version is old: 1");
    // Text without leading digits counts as version 0, and "1.5" below counts as 1. Both are under
    // 2, so the file is upgraded instead of being refused.
    QTest::newRow("not numeric") << QStringLiteral("old") << QStringLiteral("DB version is old: 0");
    QTest::newRow("leading digits") << QStringLiteral("1.5") << QStringLiteral("DB version is old: 1");
}

void TestDatabaseManager::olderVersionIsUpgraded()
{
    QFETCH(QString, storedVersion);
    QFETCH(QString, message);

    execute(databasePath(), appSettings + poiVersion1
            + QStringLiteral("INSERT INTO APP_SETTINGS (app_key, app_value) VALUES ('db_version', '%1');")
                  .arg(storedVersion));

    // Has to stand before open(), because the upgrade runs inside the constructor. It also proves
    // which number was read from the stored text.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    auto manager = open();

    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT app_value FROM APP_SETTINGS WHERE app_key = 'db_version'")),
             QStringList{QStringLiteral("2")});
    // The column comes last, exactly as in a new file, and old rows hold NULL in it.
    QCOMPARE(schema(databasePath()), expectedSchema());
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT poi_name, poi_special_fields FROM POI")),
             QStringList{QStringLiteral("Hut|NULL")});
}

void TestDatabaseManager::halfUpgradedFileCompletes()
{
    // An upgrade cut short after adding the column, before raising the version.
    execute(databasePath(), appSettings + poiVersion1
            + QStringLiteral("ALTER TABLE POI ADD COLUMN poi_special_fields BLOB;"
                             "INSERT INTO APP_SETTINGS (app_key, app_value) VALUES ('db_version', '1');"));

    // SQLite refuses to add a column that exists already, so the upgrade has to notice
    // poi_special_fields and go on to raise the version.
    QTest::ignoreMessage(QtDebugMsg, "DB version is old: 1");
    auto manager = open();
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT app_value FROM APP_SETTINGS WHERE app_key = 'db_version'")),
             QStringList{QStringLiteral("2")});
    QCOMPARE(schema(databasePath()), expectedSchema());

    // And it stays healthy: the next opening finds nothing to do.
    const QByteArray before = checksum(databasePath());
    QVERIFY(manager->openDatabase());
    QCOMPARE(checksum(databasePath()), before);
}

void TestDatabaseManager::interruptedUpgradeLeavesFileAsItWas()
{
    // The version update fails after the column has been added.
    execute(databasePath(), appSettings + poiVersion1
            + QStringLiteral("INSERT INTO APP_SETTINGS (app_key, app_value) VALUES ('db_version', '1');"
                             "CREATE TRIGGER interrupt BEFORE UPDATE ON APP_SETTINGS "
                             "BEGIN SELECT RAISE(ABORT, 'upgrade interrupted'); END;"));
    // Taken after the trigger is in place, so the comparison below covers only what the manager
    // does. RAISE(ABORT) undoes just the failing UPDATE; the column added before it disappears
    // only because the whole upgrade is one transaction that is rolled back.
    const QByteArray before = checksum(databasePath());

    QTest::ignoreMessage(QtDebugMsg, "DB version is old: 1");
    // The warning carries SQLite's extended result code, which names the trigger, and not the
    // plain SQLITE_CONSTRAINT.
    expectFailure(QStringLiteral("upgrade interrupted"), SQLITE_CONSTRAINT_TRIGGER);
    auto manager = open();
    QCOMPARE(checksum(databasePath()), before);

    execute(databasePath(), QStringLiteral("DROP TRIGGER interrupt"));
    QTest::ignoreMessage(QtDebugMsg, "DB version is old: 1");
    // With the trigger gone, the same manager can try again: the failed upgrade has left it
    // usable.
    QVERIFY(manager->openDatabase());
    QCOMPARE(schema(databasePath()), expectedSchema());
}

void TestDatabaseManager::fileWithoutSettingsTableIsUpgraded()
{
    // A missing settings table is treated as an old file: the table is created with version 2 and
    // POI gets its new column. Compare the next test, where the table exists but is empty.
    execute(databasePath(), poiVersion1);
    auto manager = open();
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT app_key, app_value FROM APP_SETTINGS")),
             QStringList{QStringLiteral("db_version|2")});
    // The same statements, APP_SETTINGS coming after the existing POI.
    QStringList actual = schema(databasePath()).split(QLatin1Char('\n'));
    QStringList expected = expectedSchema().split(QLatin1Char('\n'));
    actual.sort();
    expected.sort();
    QCOMPARE(actual, expected);
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT poi_name, poi_special_fields FROM POI")),
             QStringList{QStringLiteral("Hut|NULL")});
}

void TestDatabaseManager::missingVersionRowIsLeftAlone()
{
    // With no version row the manager neither invents a version nor alters POI, yet it still
    // creates the tables that are missing, as the check for BLUETOOTH shows.
    execute(databasePath(), appSettings + poiVersion1);
    auto manager = open();
    QVERIFY(rows(databasePath(), QStringLiteral("SELECT * FROM APP_SETTINGS")).isEmpty());
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('POI') WHERE name = 'poi_special_fields'")),
             QStringList{QStringLiteral("0")});
    QVERIFY(manager->existsTable(QStringLiteral("BLUETOOTH")));
}

void TestDatabaseManager::missingTablesAreCreatedOthersKept()
{
    open();
    execute(databasePath(), QStringLiteral(
        "DROP TABLE BLUETOOTH; DROP TABLE APP_PARAMETERS;"
        "INSERT INTO TRACKS (track_name) VALUES ('kept');"));
    auto manager = open();
    // Only the number of lines is compared, since recreated tables come later in the file than in
    // the expected schema.
    QCOMPARE(schema(databasePath()).split('\n').size(), expectedSchema().split('\n').size());
    QVERIFY(manager->existsTable(QStringLiteral("BLUETOOTH")));
    // Dropping a table drops its indexes too, so recreating it must bring the index back as well.
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'index_apppars'")),
             QStringList{QStringLiteral("index_apppars")});
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT track_name FROM TRACKS")),
             QStringList{QStringLiteral("kept")});
}

void TestDatabaseManager::notADatabaseFailsCleanly()
{
    // SQLite does not read the header when it opens a file, only at the first statement. The
    // connection therefore exists here, and each operation reports SQLITE_NOTADB; a file that
    // cannot be opened at all leads to SQLITE_MISUSE instead, as in the next test.
    const QByteArray junk(8192, 'j');
    {
        QFile file(databasePath());
        // The inner block closes the file, so the bytes are on disk before the manager reads them.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }

    expectFailure(QStringLiteral("file is not a database"), SQLITE_NOTADB);
    auto manager = open();

    expectFailure(QStringLiteral("file is not a database"), SQLITE_NOTADB);
    QVERIFY(!manager->existsTable(QStringLiteral("POI")));
    expectFailure(QStringLiteral("file is not a database"), SQLITE_NOTADB);
    QVERIFY(!manager->vacuumDatabase());
    expectFailure(QStringLiteral("file is not a database"), SQLITE_NOTADB);
    QVERIFY(!manager->openDatabase());

    // After four failed operations, the constructor's included, the foreign file must still hold
    // its bytes unchanged.
    QFile file(databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), junk);
}

void TestDatabaseManager::unopenableFileFailsCleanly()
{
    // A folder that is a file: the database can be neither opened nor created.
    const QString notAFolder = m_dir->filePath(QStringLiteral("plain-file"));
    {
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    expectFailure(QStringLiteral("unable to open database file"), SQLITE_CANTOPEN);
    DatabaseManager manager(notAFolder);

    // There is no connection after the failed opening, so these calls fail with the manager's own
    // message before SQLite sees a statement.
    expectFailure(QStringLiteral("database is not open"), SQLITE_MISUSE);
    QVERIFY(!manager.existsTable(QStringLiteral("POI")));
    expectFailure(QStringLiteral("database is not open"), SQLITE_MISUSE);
    QVERIFY(!manager.vacuumDatabase());
}

void TestDatabaseManager::closeAndReopen()
{
    auto manager = open();
    QVERIFY(manager->existsTable(QStringLiteral("POI")));
    manager->closeDatabase();
    manager->closeDatabase(); // twice: harmless
    // A closed manager does not reopen itself on use; the caller has to call openDatabase().
    expectFailure(QStringLiteral("database is not open"), SQLITE_MISUSE);
    QVERIFY(!manager->existsTable(QStringLiteral("POI")));
    QVERIFY(manager->openDatabase());
    QVERIFY(manager->existsTable(QStringLiteral("POI")));
    QVERIFY(manager->vacuumDatabase());
}

void TestDatabaseManager::reopenShowsReplacedFile()
{
    auto manager = open();
    QTemporaryDir other;
    DatabaseManager otherManager(other.path());
    execute(otherManager.databaseFilePath(), QStringLiteral("INSERT INTO TRACKS (track_name) VALUES ('imported')"));
    // Closed before the copy, so that the file on disk is complete and no connection is using it.
    otherManager.closeDatabase();

    // The order matters: an open connection could go on using the removed file, and QFile::copy()
    // refuses to overwrite an existing one, so the manager closes first and the old file goes
    // next.
    manager->closeDatabase();
    QVERIFY(QFile::remove(databasePath()));
    QVERIFY(QFile::copy(otherManager.databaseFilePath(), databasePath()));
    QVERIFY(manager->openDatabase());
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT track_name FROM TRACKS")),
             QStringList{QStringLiteral("imported")});
}

void TestDatabaseManager::vacuumFailsOnLockedDatabase()
{
    auto manager = open();
    sqlite::SqliteDatabase other;
    other.open(databasePath());
    // An exclusive transaction on a second connection keeps the others from reading and writing,
    // so the vacuum cannot get its lock.
    other.execute(QStringLiteral("BEGIN EXCLUSIVE;"));

    expectFailure(QStringLiteral("database is locked"), SQLITE_BUSY);
    QVERIFY(!manager->vacuumDatabase());

    other.rollbackTransaction();
    // The mutex was released and the manager is not stuck in a transaction.
    QVERIFY(manager->vacuumDatabase());
}

void TestDatabaseManager::existsTableComparesExactly()
{
    auto manager = open();
    QVERIFY(manager->existsTable(QStringLiteral("POI")));
    // SQLite itself ignores case in table names, but this lookup does not. Names of indexes do not
    // count as tables either.
    QVERIFY(!manager->existsTable(QStringLiteral("poi")));
    QVERIFY(!manager->existsTable(QStringLiteral("index_apppars")));
    // The name is compared as a value. Pasted between apostrophes into the SQL, it would read name
    // = 'POI' OR '1' = '1', which is true for every row, and the table would seem to exist.
    QVERIFY(!manager->existsTable(QStringLiteral("POI' OR '1' = '1")));
}

void TestDatabaseManager::quoteQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << QStringLiteral("Summit 2962 m") << QStringLiteral("Summit 2962 m");
    // An apostrophe becomes a backslash and two apostrophes, and a percent sign gets a backslash
    // on both sides.
    QTest::newRow("example") << QStringLiteral("it's 50%") << QStringLiteral("it\\''s 50\\%\\");
    QTest::newRow("empty") << QString() << QString();
    // A backslash is not escaped itself. The result is the original backslash followed by the
    // three characters for the apostrophe, and unquoting must take only the latter as an escape.
    QTest::newRow("backslash and apostrophe")
        << QStringLiteral("\\'") << QStringLiteral("\\\\''");
}

void TestDatabaseManager::quoteQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(DatabaseManager::quoteQuotes(text), quoted);
    QCOMPARE(DatabaseManager::unquoteQuotes(quoted), text);
    // A backslash before a single apostrophe is not an escape.
    QCOMPARE(DatabaseManager::unquoteQuotes(QStringLiteral("a\\'b")), QStringLiteral("a\\'b"));
}

// As backslashes stay as they are, a text may contain what looks like an escape. Each escape is
// three characters long, so six are enough for two of them side by side.
void TestDatabaseManager::quotingRoundTripsEveryArrangement()
{
    // Every text of up to six characters over the characters that matter.
    const QString alphabet = QStringLiteral("\\'%a");
    QStringList texts{QString()};
    // Each round adds the texts of one more length, four times as many as the round before: 1 + 4
    // + 16 + 64 + 256 + 1024 + 4096 = 5461 in the end.
    for (int length = 1; length <= 6; ++length) {
        QStringList longer;
        for (const QString &text : qAsConst(texts)) {
            // Only the texts of the last round are extended. At length 3 the list holds 21 texts
            // and the 16 of length 2 give 64 new ones; extending the shorter ones again would only
            // add duplicates.
            if (text.size() == length - 1)
                for (QChar c : alphabet)
                    longer << text + c;
        }
        // Appended after the loop, so the list does not change while it is being read.
        texts << longer;
    }
    for (const QString &text : qAsConst(texts))
        QCOMPARE(DatabaseManager::unquoteQuotes(DatabaseManager::quoteQuotes(text)), text);
}

void TestDatabaseManager::defaultFolderComesFromSettings()
{
    // The settings create their data folders in the home folder.
    if (!qEnvironmentVariable("HOME").contains(QLatin1String("test-home")))
        QSKIP("needs the isolated home folder that CTest gives");
    // Must stay below the check of the home folder, as fetching the settings is what creates the
    // folders.
    const QString folder = GlobalSettings::getInstance()->mainDatabasePath();
    QVERIFY(!folder.isEmpty());
    DatabaseManager manager;
    QCOMPARE(manager.databaseFilePath(), folder + QDir::separator() + "maindb.sqlite");
    QVERIFY(QFile::exists(manager.databaseFilePath()));
    QVERIFY(manager.existsTable(QStringLiteral("APP_PARAMETERS")));
}

void TestDatabaseManager::enumReachesQml()
{
    auto manager = open();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport eu.ombrelin 1.0\n"
                      "QtObject { property int track: DatabaseManagerClass.CategoryTrack;"
                      " property int none: DatabaseManagerClass.CategoryUnspecified }",
                      QUrl());
    // The caller owns the created object. Declared after the engine and the component, it is
    // destroyed before them.
    std::unique_ptr<QObject> object(component.create());
    // A failed import or a syntax error leaves the object null, and the component's error text
    // then says why.
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("track").toInt(), int(DatabaseManager::CategoryTrack));
    // The number is written out on purpose: renumbering the enum in C++ fails here, while the line
    // above would follow the change.
    QCOMPARE(object->property("none").toInt(), 2);
}

// No window system is needed, as the QML uses only non-visual types. The moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_databasemanager.moc"
