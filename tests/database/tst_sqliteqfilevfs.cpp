/*
 * Checks a read-only SQLite file system that reads through QFile, so that a database in the
 * program's resources can be queried in place. Some tests go through SqliteDatabase and name the
 * file system at open; others call its function tables directly through VfsFile, to reach states
 * that SQL does not show. Both kinds need initTestCase(), which Qt Test runs first, to have
 * registered it. An expected warning is announced with ignoreMessage() before the call that logs
 * it, and the test fails if the warning does not come.
 */
#include "SQLiteQFileVFS.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <cstring>
#include <vector>

using sqlite::SqliteDatabase;
using sqlite::SqliteException;
using sqlite::SqliteStatement;

namespace {

const QString resourceDatabase = QStringLiteral(":/vfs-fixture.sqlite");

// One file opened directly through the file system's functions.
class VfsFile
{
public:
    // SQLite leaves the memory of an open file to the caller, and szOsFile says how many bytes
    // this file system needs. Zeroing them keeps pMethods null until xOpen sets it, so an object
    // that was never opened is not closed.
    explicit VfsFile(sqlite3_vfs *vfs)
        : m_vfs(vfs)
        , m_storage(size_t(vfs->szOsFile), 0)
    {
    }
    ~VfsFile()
    {
        // A null pMethods means there is nothing to close: the open set no methods, or a test has
        // already called xClose itself.
        if (file()->pMethods)
            file()->pMethods->xClose(file());
    }
    int open(const char *name, int flags, int *outFlags = nullptr)
    {
        const int rc = m_vfs->xOpen(m_vfs, name, file(), flags, outFlags);
        m_methods = file()->pMethods;
        return rc;
    }
    // The storage is never resized after construction, so this address stays the same for the life
    // of the object.
    sqlite3_file *file() { return reinterpret_cast<sqlite3_file *>(m_storage.data()); }
    // Still valid after the file was closed, which clears pMethods.
    const sqlite3_io_methods *methods() const { return m_methods; }

private:
    // Borrowed from SQLite's list of registered file systems, so not freed here.
    sqlite3_vfs *m_vfs;
    std::vector<char> m_storage;
    const sqlite3_io_methods *m_methods = nullptr;
};

} // namespace

class TestSqliteQFileVfs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsDatabaseFromResources_data();
    void readsDatabaseFromResources();
    void refusesEveryChange();
    void missingFileFailsToOpen();
    void readPastEndIsZeroFilled();
    void fileFunctionsRefuseWritingAndLocking();
    void closedFileFailsCleanly();
    void fullPathnameStaysInsideBuffer();
    void timeAndRandomness();

private:
    // Null until initTestCase() has found the registered file system.
    sqlite3_vfs *m_vfs = nullptr;
};

void TestSqliteQFileVfs::initTestCase()
{
    QVERIFY(registerCustomSQLiteVFS());
    QVERIFY(registerCustomSQLiteVFS()); // again: harmless
    m_vfs = sqlite3_vfs_find(SQLiteQFileVFSName);
    QVERIFY(m_vfs);
    // As the default it would also serve connections that name no file system, and those could
    // then not write.
    QVERIFY(sqlite3_vfs_find(nullptr) != m_vfs); // not the default file system
    QVERIFY(QFile::exists(resourceDatabase));
}

void TestSqliteQFileVfs::readsDatabaseFromResources_data()
{
    // Both rows must give the same read-only connection: asking for write access is not an error,
    // it is just not granted.
    QTest::addColumn<int>("flags");
    QTest::newRow("read-only") << SQLITE_OPEN_READONLY;
    QTest::newRow("read-write asked") << (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TestSqliteQFileVfs::readsDatabaseFromResources()
{
    QFETCH(int, flags);
    SqliteDatabase db;
    db.open(resourceDatabase, flags, SQLiteQFileVFSName);
    // The call gives 1 for read-only, 0 for writable and -1 for an unknown database name, so only
    // 1 will do.
    QCOMPARE(sqlite3_db_readonly(db.handle(), "main"), 1);

    SqliteStatement count(db, QStringLiteral("SELECT COUNT(*), SUM(id), SUM(length(icon)) FROM places"));
    QVERIFY(count.fetchRow());
    QCOMPARE(count.columnInt(0), 500);
    // Ids 1 to 500 add up to 125250; the count alone would not notice a wrong id.
    QCOMPARE(count.columnInt64(1), qint64(500 * 501 / 2));

    // Through the index, on one of the many pages.
    SqliteStatement select(db, QStringLiteral("SELECT id, lat, icon FROM places WHERE name = ?"));
    // Parameters count from 1, the result columns below from 0.
    select.bindText(1, QStringLiteral("Zugspitze"));
    QVERIFY(select.fetchRow());
    QCOMPARE(select.columnInt(0), 42);
    QCOMPARE(select.columnDouble(1), 47.042);
    QCOMPARE(select.columnBlob(2), QByteArray::fromHex("89504e470d0a1a0a"));
    QVERIFY(!select.fetchRow());

    // Walks the whole database through the file system and gives the single row "ok" when it finds
    // no fault.
    SqliteStatement check(db, QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(check.fetchRow());
    QCOMPARE(check.columnText(0), QStringLiteral("ok"));
}

void TestSqliteQFileVfs::refusesEveryChange()
{
    SqliteDatabase db;
    // Write access is asked for here, so the refusals below come from the file system and not from
    // the flags.
    db.open(resourceDatabase, SQLITE_OPEN_READWRITE, SQLiteQFileVFSName);
    const QStringList changes = {
        QStringLiteral("INSERT INTO places (name) VALUES ('new')"),
        QStringLiteral("DELETE FROM places"),
        QStringLiteral("CREATE TABLE other (x)"),
        QStringLiteral("VACUUM"),
    };
    for (const QString &change : changes) {
        try {
            db.execute(change);
            QFAIL(qPrintable(change));
        } catch (const SqliteException &e) {
            // Extended result codes keep the primary code in their low byte: 1032
            // (SQLITE_READONLY_DBMOVED) & 0xff is 8, SQLITE_READONLY.
            QCOMPARE(e.resultCode() & 0xff, SQLITE_READONLY);
        }
    }
    SqliteStatement count(db, QStringLiteral("SELECT COUNT(*) FROM places"));
    QVERIFY(count.fetchRow());
    QCOMPARE(count.columnInt(0), 500);
}

void TestSqliteQFileVfs::missingFileFailsToOpen()
{
    QTest::ignoreMessage(QtWarningMsg, "Error opening :/missing.sqlite");
    SqliteDatabase db;
    try {
        db.open(QStringLiteral(":/missing.sqlite"), SQLITE_OPEN_READONLY, SQLiteQFileVFSName);
        QFAIL("opened a missing file");
    } catch (const SqliteException &e) {
        // Compared without a mask, so the extended code itself must arrive, not just some
        // SQLITE_IOERR.
        QCOMPARE(e.resultCode(), SQLITE_IOERR_ACCESS);
    }
    QVERIFY(!db.isOpen());
}

void TestSqliteQFileVfs::readPastEndIsZeroFilled()
{
    VfsFile f(m_vfs);
    int outFlags = 0;
    QCOMPARE(f.open(":/vfs-fixture.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB, &outFlags),
             SQLITE_OK);
    // SQLite learns from outFlags what access it really got. Masking both bits also rejects an
    // answer that sets the two together.
    QCOMPARE(outFlags & (SQLITE_OPEN_READONLY | SQLITE_OPEN_READWRITE), SQLITE_OPEN_READONLY);

    sqlite3_int64 size = 0;
    QCOMPARE(f.methods()->xFileSize(f.file(), &size), SQLITE_OK);
    QCOMPARE(size, sqlite3_int64(QFile(resourceDatabase).size()));

    char header[16];
    QCOMPARE(f.methods()->xRead(f.file(), header, 16, 0), SQLITE_OK);
    // The header is 15 characters and a zero byte; without the explicit length the comparison
    // would stop before that zero.
    QCOMPARE(QByteArray(header, 16), QByteArray("SQLite format 3\0", 16));

    // Filled with 'x' so that bytes left untouched show up. Reading 64 bytes from 10 before the
    // end gives 10 from the file and 54 that must be zeroed, as SQLite relies on zeros after a
    // short read.
    QByteArray tail(64, 'x');
    QCOMPARE(f.methods()->xRead(f.file(), tail.data(), 64, size - 10), SQLITE_IOERR_SHORT_READ);
    QCOMPARE(tail.mid(10), QByteArray(54, '\0'));

    QByteArray beyond(32, 'x');
    QCOMPARE(f.methods()->xRead(f.file(), beyond.data(), 32, size + 4096), SQLITE_IOERR_SHORT_READ);
    QCOMPARE(beyond, QByteArray(32, '\0'));
}

void TestSqliteQFileVfs::fileFunctionsRefuseWritingAndLocking()
{
    VfsFile f(m_vfs);
    QCOMPARE(f.open(":/vfs-fixture.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB), SQLITE_OK);
    const sqlite3_io_methods *m = f.methods();

    QTest::ignoreMessage(QtWarningMsg, "SQLiteQFileVFS: files are read-only, writing refused");
    QCOMPARE(m->xWrite(f.file(), "data", 4, 0), SQLITE_IOERR_WRITE);
    QTest::ignoreMessage(QtWarningMsg, "SQLiteQFileVFS: files are read-only, truncating refused");
    QCOMPARE(m->xTruncate(f.file(), 0), SQLITE_IOERR_TRUNCATE);
    QTest::ignoreMessage(QtWarningMsg, "SQLiteQFileVFS: files are read-only, deleting refused");
    QCOMPARE(m_vfs->xDelete(m_vfs, ":/vfs-fixture.sqlite", 0), SQLITE_IOERR_DELETE);

    // A shared lock is all that reading needs; the reserved and exclusive locks lead to writing,
    // so they are refused.
    QCOMPARE(m->xLock(f.file(), SQLITE_LOCK_SHARED), SQLITE_OK);
    QCOMPARE(m->xLock(f.file(), SQLITE_LOCK_RESERVED), SQLITE_IOERR_LOCK);
    QCOMPARE(m->xLock(f.file(), SQLITE_LOCK_EXCLUSIVE), SQLITE_IOERR_LOCK);
    // Starts at 1 so that the 0 expected below must have been written by the call; access further
    // down does the same.
    int reserved = 1;
    QCOMPARE(m->xCheckReservedLock(f.file(), &reserved), SQLITE_OK);
    QCOMPARE(reserved, 0);
    QCOMPARE(m->xUnlock(f.file(), SQLITE_LOCK_NONE), SQLITE_OK);
    QCOMPARE(m->xSync(f.file(), SQLITE_SYNC_NORMAL), SQLITE_OK);
    QCOMPARE(m->xFileControl(f.file(), SQLITE_FCNTL_LOCKSTATE, nullptr), SQLITE_NOTFOUND);

    int access = 1;
    // SQLite looks for a journal left by an interrupted write before it reads. Reporting one would
    // call for a rollback, which needs writing.
    QCOMPARE(m_vfs->xAccess(m_vfs, ":/vfs-fixture.sqlite-journal", SQLITE_ACCESS_EXISTS, &access),
             SQLITE_OK);
    QCOMPARE(access, 0);
}

void TestSqliteQFileVfs::closedFileFailsCleanly()
{
    VfsFile f(m_vfs);
    QCOMPARE(f.open(":/vfs-fixture.sqlite", SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB), SQLITE_OK);
    const sqlite3_io_methods *m = f.methods();
    QCOMPARE(m->xClose(f.file()), SQLITE_OK);
    // Clearing pMethods also keeps the destructor of VfsFile from closing the file a second time.
    QVERIFY(!f.file()->pMethods);

    char buffer[8];
    QTest::ignoreMessage(QtWarningMsg, "SQLiteQFileVFS Exception: SQLite database file already closed");
    QCOMPARE(m->xRead(f.file(), buffer, 8, 0), SQLITE_IOERR_ACCESS);
    QTest::ignoreMessage(QtWarningMsg, "SQLiteQFileVFS Exception: SQLite database file already closed");
    QCOMPARE(m->xSync(f.file(), SQLITE_SYNC_NORMAL), SQLITE_IOERR_ACCESS);
    sqlite3_int64 size = 0;
    QTest::ignoreMessage(QtWarningMsg, "SQLiteQFileVFS Exception: SQLite database NULL");
    QCOMPARE(m->xFileSize(f.file(), &size), SQLITE_IOERR_ACCESS);

    // A temporary file (no name) would need writing.
    VfsFile temporary(m_vfs);
    QCOMPARE(temporary.open(nullptr, SQLITE_OPEN_READWRITE | SQLITE_OPEN_TEMP_DB), SQLITE_IOERR);
    // With pMethods left null, SQLite does not call xClose after the failed open.
    QVERIFY(!temporary.file()->pMethods);
}

void TestSqliteQFileVfs::fullPathnameStaysInsideBuffer()
{
    QCOMPARE(m_vfs->mxPathname, 512);
    // Room for the longest path and its terminator, 513 bytes, then 16 guard bytes that no call
    // may touch.
    std::vector<char> out(m_vfs->mxPathname + 1 + 16, '#');
    const int size = m_vfs->mxPathname + 1;

    QCOMPARE(m_vfs->xFullPathname(m_vfs, ":/vfs-fixture.sqlite", size, out.data()), SQLITE_OK);
    QCOMPARE(QByteArray(out.data()), QByteArray(":/vfs-fixture.sqlite"));

    // The longest path that fits: 512 characters and the terminator fill the 513 bytes exactly.
    const QByteArray fits(512, 'a');
    QCOMPARE(m_vfs->xFullPathname(m_vfs, fits.constData(), size, out.data()), SQLITE_OK);
    QCOMPARE(QByteArray(out.data()), fits);

    const QByteArray tooLong(4000, 'b');
    // Restores the guard bytes, so that the check below judges this call alone.
    std::fill(out.begin(), out.end(), '#');
    QCOMPARE(m_vfs->xFullPathname(m_vfs, tooLong.constData(), size, out.data()), SQLITE_CANTOPEN);
    QCOMPARE(QByteArray(out.data() + size, 16), QByteArray(16, '#'));
}

void TestSqliteQFileVfs::timeAndRandomness()
{
    double julianDay = 0;
    QCOMPARE(m_vfs->xCurrentTime(m_vfs, &julianDay), SQLITE_OK);
    // 2440587.5 is the Julian day of the Unix epoch, and a day has 86400000 ms: noon on 1 January
    // 1970, 43200000 ms, gives 2440588.0.
    const double expected = 2440587.5 + QDateTime::currentMSecsSinceEpoch() / 86400000.0;
    QVERIFY(qAbs(julianDay - expected) < 1.0 / 86400.0 * 5); // within seconds, time of day included

    QByteArray bytes(64, '\0');
    QCOMPARE(m_vfs->xRandomness(m_vfs, bytes.size(), bytes.data()), 64);
    // 64 random bytes are all zero once in 2^512 tries, so a failure here means that the buffer
    // was not filled.
    QVERIFY(bytes != QByteArray(64, '\0'));
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestSqliteQFileVfs)
#include "tst_sqliteqfilevfs.moc"
