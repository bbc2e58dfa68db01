/*
 * Tests the export and import of a whole database by DatabaseManager, judged by the files that
 * result. Each test starts with a live database holding one track, in a folder of its own, and
 * reads tracks and integrity back by file path. A second database built on the side serves as the
 * source of imports, and a background thread keeps storing tracks where an export or import has to
 * run amid writes. An export has to be a whole copy of one moment. An import either replaces the
 * content completely or leaves the live file as it was.
 */
#include "DatabaseManager.h"
#include "DatabaseTestSupport.h"
#include "FifoFile.h"
#include "JoiningThread.h"
#include "TestFiles.h"
#include "WarningRecorder.h"

#include <GpsTrack.h>

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <memory>

using namespace DatabaseTestSupport;

namespace {

// Every store commits and waits for the disk: a memory-backed folder keeps
// the tests quick where the system has one.
QString scratchRoot()
{
    const QString shm = QStringLiteral("/dev/shm");
    return (QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + QStringLiteral("/ombrelin-XXXXXX");
}

// True when the track was stored. The track object itself ends with this call, so later checks
// depend on the database alone.
bool storeTrack(DatabaseManager &database, const QString &name)
{
    GpsTrack track(1000, name);
    return database.addTrack(&track);
}

// Ordered by id, the names come in the order they were stored, which the tests compare directly.
QStringList trackNames(const QString &path)
{
    return rows(path, QStringLiteral("SELECT track_name FROM TRACKS ORDER BY track_id"));
}

// SQLite answers with the single row "ok" for a sound file and with descriptions of the damage
// otherwise, which a failed comparison then prints.
QStringList integrity(const QString &path)
{
    return rows(path, QStringLiteral("PRAGMA integrity_check"));
}

using TestFiles::writeFile;

/// The files of @p folder, hidden ones included.
QStringList filesIn(const QString &folder)
{
    // Subfolders are not listed, so a check of the scratch folder passes over "live" and "other",
    // while a hidden temporary file would show up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/**
 * Another thread that stores tracks named "row 0", "row 1" … one after the
 * other while it lives, counting the stores that committed and that failed.
 * While none failed, "row 0" to "row n-1" have committed when committed() is n.
 */
class BackgroundWriter
{
public:
    // The thread starts storing during construction. The database must outlive this object.
    explicit BackgroundWriter(DatabaseManager &database)
        : m_thread([this, &database] {
            // The number advances after a failed store too, so names and count agree only as long
            // as nothing failed.
            for (int i = 0; !m_stop.loadAcquire(); ++i) {
                if (storeTrack(database, QStringLiteral("row %1").arg(i)))
                    m_committed.ref();
                else
                    m_failures.ref();
            }
        })
    {
    }
    // Also ends the thread when a failed check leaves a test early, before cleanup() closes the
    // database under it.
    ~BackgroundWriter() { stop(); }

    /// How many stores have committed so far.
    int committed() const { return m_committed.loadAcquire(); }
    int failures() const { return m_failures.loadAcquire(); }
    /// Waits until @p more stores have committed after this call.
    void waitForMore(int more) const
    {
        // Counts from the moment of the call: with 50 committed and 20 more asked for, it waits
        // for 70. A failure ends the wait early, so callers check failures() afterwards.
        const int target = committed() + more;
        while (committed() < target && !failures())
            QThread::yieldCurrentThread();
    }
    void stop()
    {
        // The flag is read between stores, so a store under way still finishes and is counted
        // before the join returns. Joining without setting it would wait forever.
        m_stop.storeRelease(1);
        m_thread.join();
    }

private:
    QAtomicInt m_committed;
    QAtomicInt m_failures;
    QAtomicInt m_stop;
    // Declared last, so that the counters and the flag exist before the thread uses them.
    JoiningThread m_thread;
};

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exportWhileAnotherThreadWrites();
    void exportLeavesOutAnotherConnectionsUncommittedChange();
    void exportNeverReplacesAFile();
    void importRefusesWhatIsNoApplicationDatabase_data();
    void importRefusesWhatIsNoApplicationDatabase();
    void importReplacesTheDatabase();
    void importBringsAnOlderFileUpToDate();
    void importWhileAnotherThreadWrites();

private:
    /// A second application database with one track, the source of imports.
    QString makeOtherDatabase(const QString &trackName);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the folder and so destroyed before it, as cleanup() does by hand.
    std::unique_ptr<DatabaseManager> m_database;
    QString m_liveFolder;
};

void TestDatabaseFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>(scratchRoot());
    QVERIFY(m_dir->isValid());
    // A folder of its own lets the tests list exactly what an import leaves beside the database.
    m_liveFolder = m_dir->filePath(QStringLiteral("live"));
    QVERIFY(QDir().mkpath(m_liveFolder));
    m_database = std::make_unique<DatabaseManager>(m_liveFolder);
    // The marker of the old content: a refused import must keep this track, and a successful one
    // must remove it.
    QVERIFY(storeTrack(*m_database, QStringLiteral("Stored before")));
}

void TestDatabaseFiles::cleanup()
{
    m_database.reset();
    m_dir.reset();
}

// The second manager is destroyed on return, so callers can copy or change the file with no
// connection of its own still open.
QString TestDatabaseFiles::makeOtherDatabase(const QString &trackName)
{
    const QString folder = m_dir->filePath(QStringLiteral("other"));
    QDir().mkpath(folder);
    DatabaseManager other(folder);
    storeTrack(other, trackName);
    return other.databaseFilePath();
}

void TestDatabaseFiles::exportWhileAnotherThreadWrites()
{
    BackgroundWriter writer(*m_database);
    writer.waitForMore(50);
    // Taken before the export starts: with 50 here, "row 0" to "row 49" must be in the copy. Rows
    // committed during the export may be in it or not.
    const int committedBefore = writer.committed();
    const QString target = m_dir->filePath(QStringLiteral("export.sqlite"));
    const bool exported = m_database->exportDatabase(target);
    // These commits come after the copy is finished, so the live database is sure to hold more
    // tracks than the export.
    writer.waitForMore(20);
    writer.stop();

    QVERIFY(exported);
    QCOMPARE(writer.failures(), 0);
    QCOMPARE(integrity(target), QStringList{QStringLiteral("ok")});
    const QStringList names = trackNames(target);
    for (int i = 0; i < committedBefore; ++i)
        QVERIFY2(names.contains(QStringLiteral("row %1").arg(i)), qPrintable(QString::number(i)));
    // A copy of one moment: it lacks what was written after it.
    QVERIFY(names.size() < trackNames(m_database->databaseFilePath()).size());
    // Nothing but the export is left beside it.
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("export.sqlite")});
}

void TestDatabaseFiles::exportLeavesOutAnotherConnectionsUncommittedChange()
{
    for (int i = 0; i < 300; ++i)
        QVERIFY(storeTrack(*m_database, QStringLiteral("committed %1").arg(i)));

    // Another program renames every track in a transaction it has not
    // committed. Its cache is too small for the change, so SQLite writes the
    // changed pages into the database file itself before the commit, where
    // a byte copy of the file would pick them up.
    sqlite::SqliteDatabase other;
    other.open(m_database->databaseFilePath());
    other.execute(QStringLiteral("PRAGMA cache_size = 10"));
    other.beginTransaction();
    // The padding adds 400 characters to each of 301 names, about 120 kB in all. At 4096 bytes a
    // page, a cache of ten pages holds some 40 kB.
    other.execute(QStringLiteral(
        "UPDATE TRACKS SET track_name = 'uncommitted ' || track_id || printf('%.400c', '.')"));
    QFile live(m_database->databaseFilePath());
    QVERIFY(live.open(QIODevice::ReadOnly));
    // Makes sure the situation really arose. Without the changed pages in the file, even a plain
    // byte copy would pass the test.
    QVERIFY2(live.readAll().contains("uncommitted "),
             "the uncommitted change should have reached the database file");

    const QString target = m_dir->filePath(QStringLiteral("export.sqlite"));
    // Both outcomes are accepted: a copy of the committed state, which is the 300 tracks and the
    // one from init(), or a refusal that leaves no file.
    if (m_database->exportDatabase(target)) {
        QCOMPARE(integrity(target), QStringList{QStringLiteral("ok")});
        const QStringList names = trackNames(target);
        QCOMPARE(names.size(), 301);
        QVERIFY(names.filter(QStringLiteral("uncommitted")).isEmpty());
    } else {
        QVERIFY(!QFileInfo::exists(target));
    }
    // Undoes the change, after which the live file must show the old names again.
    other.rollbackTransaction();
    QCOMPARE(trackNames(m_database->databaseFilePath()).filter(QStringLiteral("uncommitted")),
             QStringList());
}

void TestDatabaseFiles::exportNeverReplacesAFile()
{
    const QString target = m_dir->filePath(QStringLiteral("existing.sqlite"));
    QVERIFY(writeFile(target, "keep me"));
    {
        WarningRecorder warnings;
        QVERIFY(!m_database->exportDatabase(target));
        QCOMPARE(warnings.count(QStringLiteral("Database export refused")), 1);
    }
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));

    // A target in a folder that does not exist has to fail as well, and neither attempt may leave
    // a file behind.
    WarningRecorder warnings;
    QVERIFY(!m_database->exportDatabase(m_dir->filePath(QStringLiteral("missing/folder/db.sqlite"))));
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("existing.sqlite")});
}

// Each row is a separate run of the test with its own init() and cleanup(), so no kind meets a
// database that another one has touched.
void TestDatabaseFiles::importRefusesWhatIsNoApplicationDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text file") << "text";
    QTest::newRow("a truncated copy") << "truncated";
    QTest::newRow("an MBTiles file") << "mbtiles";
    QTest::newRow("a file with a corrupted page") << "corrupted";
    QTest::newRow("a missing file") << "missing";
    QTest::newRow("a FIFO") << "fifo";
}

void TestDatabaseFiles::importRefusesWhatIsNoApplicationDatabase()
{
    QFETCH(QString, kind);
    const QString source = m_dir->filePath(QStringLiteral("candidate.sqlite"));
    // Declared out here so that the FIFO is still there during the import and its time limit can
    // be read afterwards.
    std::unique_ptr<FifoFile> fifo;
    if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoFile>(source);
        QVERIFY(fifo->isValid());
    } else if (kind == QLatin1String("text")) {
        // 9200 bytes, longer than the header of an SQLite file, so the text cannot be refused
        // merely for being short.
        QVERIFY(writeFile(source, QByteArray("Not a database at all.\n").repeated(400)));
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("corrupted")) {
        // A real application database of many pages.
        const QString full = makeOtherDatabase(QStringLiteral("Other"));
        // The 3000 points spread the table over many pages, so that cutting the file in half loses
        // real content.
        execute(full, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                     "WHERE i < 3000) INSERT INTO TRACK_POINT (segment_id, tp_lat, tp_lon) "
                                     "SELECT 1, i * 0.001, i * 0.002 FROM n"));
        QVERIFY(QFile::copy(full, source));
        QFile file(source);
        if (kind == QLatin1String("truncated")) {
            QVERIFY(file.resize(file.size() / 2));
        } else {
            const int pageSize = rows(source, QStringLiteral("PRAGMA page_size")).value(0).toInt();
            const int rootPage = rows(source, QStringLiteral("SELECT rootpage FROM sqlite_master "
                                                             "WHERE name = 'TRACK_POINT'"))
                                     .value(0)
                                     .toInt();
            // Page 1 holds the file header and the schema. Damage there would make the file
            // unreadable from the start, which is not the case wanted here.
            QVERIFY(pageSize > 0 && rootPage > 1);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // SQLite counts pages from 1: root page 5 of 4096 bytes starts at 16384, and writing
            // begins at 16392. Eight bytes at either end of the page stay as they were, so the
            // damage is confined to this table.
            QVERIFY(file.seek(qint64(rootPage - 1) * pageSize + 8));
            QVERIFY(file.write(QByteArray(pageSize - 16, '\x55')) == pageSize - 16);
        }
    } else if (kind == QLatin1String("mbtiles")) {
        // A sound SQLite file, but with other tables than the application's, so being readable is
        // not enough to be accepted.
        execute(source, QStringLiteral("CREATE TABLE metadata (name TEXT, value TEXT);"
                                       "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                       "tile_row INTEGER, tile_data BLOB);"
                                       "INSERT INTO metadata VALUES ('name', 'Tiles');"));
    }

    // For the kind "missing" no branch above applied, and nothing lies at the source path.
    const QString livePath = m_database->databaseFilePath();
    const QByteArray before = checksum(livePath);
    const int generation = m_database->contentGeneration();
    {
        WarningRecorder warnings;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!m_database->importDatabase(source));
        QVERIFY(!warnings.warnings().isEmpty());
        // Never waits on a FIFO.
        if (fifo)
            QVERIFY2(timer.elapsed() < fifo->releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    }
    // Compared before the next store, which changes the file itself.
    QCOMPARE(checksum(livePath), before);
    QCOMPARE(m_database->contentGeneration(), generation);
    // Still open and in use.
    QVERIFY(storeTrack(*m_database, QStringLiteral("Stored after")));
    QCOMPARE(trackNames(livePath),
             (QStringList{QStringLiteral("Stored before"), QStringLiteral("Stored after")}));
    QCOMPARE(filesIn(m_liveFolder), QStringList{QStringLiteral("maindb.sqlite")});
}

void TestDatabaseFiles::importReplacesTheDatabase()
{
    const QString source = makeOtherDatabase(QStringLiteral("Imported"));
    const QByteArray sourceBefore = checksum(source);
    // A successful import raises the generation by exactly one, while a refused one leaves it
    // alone.
    const int generation = m_database->contentGeneration();

    QVERIFY(m_database->importDatabase(source));

    const QString livePath = m_database->databaseFilePath();
    QCOMPARE(m_database->contentGeneration(), generation + 1);
    QCOMPARE(trackNames(livePath), QStringList{QStringLiteral("Imported")});
    QCOMPARE(integrity(livePath), QStringList{QStringLiteral("ok")});
    QCOMPARE(checksum(source), sourceBefore);
    // The connection works on the new content.
    QList<GpsTrack *> tracks;
    // Read through the manager's own connection, whereas trackNames() goes to the file by its
    // path.
    QVERIFY(m_database->getTracks(tracks, -1));
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(tracks.first()->name(), QStringLiteral("Imported"));
    // The loaded tracks belong to the caller.
    qDeleteAll(tracks);
    QVERIFY(storeTrack(*m_database, QStringLiteral("Stored after")));
    QCOMPARE(trackNames(livePath).size(), 2);
    // No temporary copy or kept old file is left behind.
    QCOMPARE(filesIn(m_liveFolder), QStringList{QStringLiteral("maindb.sqlite")});
}

void TestDatabaseFiles::importBringsAnOlderFileUpToDate()
{
    // The required tables of the form before the version row: POI without
    // the special-fields column and no APP_SETTINGS.
    const QString source = m_dir->filePath(QStringLiteral("old.sqlite"));
    // Starts from a current file and takes parts away, so that everything else in it is valid.
    const QString current = makeOtherDatabase(QStringLiteral("Old"));
    QVERIFY(QFile::copy(current, source));
    execute(source, QStringLiteral("DROP TABLE APP_SETTINGS; DROP TABLE POI;"
                                   "CREATE TABLE POI (poi_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "track_id INTEGER, poi_name TEXT);"
                                   "DROP TABLE BLUETOOTH;"));

    QVERIFY(m_database->importDatabase(source));

    const QString livePath = m_database->databaseFilePath();
    // The import accepts a file without these tables and adds them.
    QVERIFY(m_database->existsTable(QStringLiteral("BLUETOOTH")));
    QVERIFY(m_database->existsTable(QStringLiteral("APP_SETTINGS")));
    QVERIFY(rows(livePath, QStringLiteral("PRAGMA table_info(POI)")).join(QLatin1Char(','))
                .contains(QLatin1String("poi_special_fields")));
    // The track has to survive the changes to the tables.
    QCOMPARE(trackNames(livePath), QStringList{QStringLiteral("Old")});
}

void TestDatabaseFiles::importWhileAnotherThreadWrites()
{
    const QString source = makeOtherDatabase(QStringLiteral("Imported"));
    BackgroundWriter writer(*m_database);
    // Puts rows into the old content first, which the import then has to discard along with the
    // rest.
    writer.waitForMore(20);
    const bool imported = m_database->importDatabase(source);
    writer.waitForMore(20);
    writer.stop();

    // No write met a closed database; the later ones went into the new content.
    QVERIFY(imported);
    QCOMPARE(writer.failures(), 0);
    const QStringList names = trackNames(m_database->databaseFilePath());
    // The imported track was in the file before the writer reached it, so it has the lowest id.
    QCOMPARE(names.first(), QStringLiteral("Imported"));
    // The imported track and the 20 stores awaited after the import. Stores that slipped in
    // between can make it more.
    QVERIFY(names.size() >= 21);
    QVERIFY(!names.contains(QStringLiteral("Stored before")));
}

QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
