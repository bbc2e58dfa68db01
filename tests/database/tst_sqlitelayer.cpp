/*
 * Exercises the SQLite connection and statement wrappers against database files, most of them in a
 * temporary directory that is replaced before each test run. A test opens a connection, drives it
 * through prepared statements or execute(), and checks the values read back or the result code and
 * message of the SqliteException thrown. The later tests open files with openUntrusted() and check
 * what such a connection refuses and how its time limit, its stop callback and a process-wide stop
 * end a running statement. That last stop stays in force, so the slot that triggers it has to
 * remain the final one.
 */
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "FifoFile.h"
#include "JoiningThread.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

using sqlite::SqliteDatabase;
using sqlite::SqliteException;
using sqlite::SqliteStatement;

// The data table of failuresCarryExtendedResultCode() stores these functions in QVariants, which
// needs the type known to the meta type system. The macro has to stand at global scope and before
// the first use of the type.
Q_DECLARE_METATYPE(std::function<void(sqlite::SqliteDatabase &)>)

class TestSqliteLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void boundValuesComeBackByType();
    void boundTextIsNeverSql();
    void preparedStatementRunsAgainAfterReset();
    void transactions();
    // Qt Test pairs slots by name: the one ending in _data fills a table, then its namesake runs
    // once for each row, with init() before every run.
    void failuresCarryExtendedResultCode_data();
    void failuresCarryExtendedResultCode();
    void failedOpenLeavesConnectionClosed();
    void untrustedOpenNeverCreatesNorWrites();
    void untrustedSchemaCallsNoUnsafeFunction();
    void onlyRegularFilesOpen_data();
    void onlyRegularFilesOpen();
    void endlessStatementsEndAtTheirTimeLimit_data();
    void endlessStatementsEndAtTheirTimeLimit();
    void stopRequestEndsAStatementAtOnce();
    // Last: what it sets lasts as long as the process.
    void processEndStopsEveryUntrustedStatement();

private:
    /// A file at @p name whose view "tiles" never ends (DatabaseTestSupport::endlessViewSql()).
    QString endlessFile(const QString &name);
    /**
     * Runs @p select over the view on @p db and returns the exception it ended with,
     * failing the test when it ends without one.
     */
    static QString endingOf(SqliteDatabase &db, const QString &select);

    // Only composes the name and creates nothing, so tests can also ask for files that must not
    // exist. Needs the directory made by init().
    QString path(const QString &name) const { return m_dir->filePath(name); }
    int count(SqliteDatabase &db, const QString &table);

    // Assigning a new directory in init() destroys the previous one, which deletes its files from
    // disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and every data row, so rows that use the same file name never
// see each other's data.
void TestSqliteLayer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// COUNT(*) yields a row even for an empty table, so 0 means empty and -1 means that no row came at
// all. The table name is pasted into the SQL because SQLite cannot bind identifiers; pass only
// names fixed in the test.
int TestSqliteLayer::count(SqliteDatabase &db, const QString &table)
{
    SqliteStatement select(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return select.fetchRow() ? select.columnInt(0) : -1;
}

void TestSqliteLayer::boundValuesComeBackByType()
{
    SqliteDatabase db;
    db.open(path(QStringLiteral("values.sqlite")));
    QVERIFY(db.isOpen());
    QVERIFY(QFile::exists(path(QStringLiteral("values.sqlite"))));
    db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "i INTEGER, big INTEGER, d NUMERIC, s TEXT, b BLOB, n TEXT)"));

    // Holds characters of two and three UTF-8 bytes as well as a quote, so both a wrong encoding
    // and a wrong byte length would show in the comparison.
    const QString text = QStringLiteral("Grüße, it's 50% \u6771\u4eac");
    // The explicit length keeps the zero bytes: 00 01 ff 00 and the four letters make 8. Without
    // it the array would end at the first zero byte and be empty.
    const QByteArray blob("\x00\x01\xff\x00zero", 8);
    SqliteStatement insert(db, QStringLiteral("INSERT INTO t (i, big, d, s, b, n) VALUES (?, ?, ?, ?, ?, ?)"));
    insert.bindInt(1, -42);
    // 12884901885 does not fit into 32 bits; cut to an int it would come back as -3.
    insert.bindInt64(2, Q_INT64_C(4294967295) * 3);
    insert.bindDouble(3, 47.123456789);
    insert.bindText(4, text);
    insert.bindBlob(5, blob);
    // A null QString is expected to be stored as SQL NULL, which isNull(5) confirms below.
    insert.bindText(6, QString());
    insert.execute();
    QCOMPARE(db.lastInsertRowId(), qint64(1));

    // Parameters count from 1 but columns from 0, so the value bound at 4 is read at 3.
    SqliteStatement select(db, QStringLiteral("SELECT i, big, d, s, b, n FROM t"));
    QVERIFY(select.fetchRow());
    QCOMPARE(select.columnCount(), 6);
    QCOMPARE(select.columnInt(0), -42);
    QCOMPARE(select.columnInt64(1), Q_INT64_C(4294967295) * 3);
    QCOMPARE(select.columnDouble(2), 47.123456789);
    QCOMPARE(select.columnText(3), text);
    QCOMPARE(select.columnBlob(4), blob);
    QVERIFY(select.isNull(5));
    // QString treats null and empty as equal here, so only the isNull() check above tells NULL
    // from an empty text.
    QCOMPARE(select.columnText(5), QString());
    QVERIFY(select.columnBlob(5).isEmpty());
    QVERIFY(!select.fetchRow());
}

void TestSqliteLayer::boundTextIsNeverSql()
{
    SqliteDatabase db;
    db.open(path(QStringLiteral("injection.sqlite")));
    db.execute(QStringLiteral("CREATE TABLE t (s TEXT)"));
    // Pasted between quotes, this would close the literal and the VALUES list after x, drop the
    // table and comment out the rest.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    SqliteStatement insert(db, QStringLiteral("INSERT INTO t (s) VALUES (?)"));
    insert.bindText(1, hostile);
    insert.execute();

    // Finding the row proves two things: the table still exists, and the text was stored
    // unchanged, since the bound comparison matches it in full.
    SqliteStatement select(db, QStringLiteral("SELECT s FROM t WHERE s = ?"));
    select.bindText(1, hostile);
    QVERIFY(select.fetchRow());
    QCOMPARE(select.columnText(0), hostile);
}

void TestSqliteLayer::preparedStatementRunsAgainAfterReset()
{
    SqliteDatabase db;
    db.open(path(QStringLiteral("reset.sqlite")));
    db.execute(QStringLiteral("CREATE TABLE t (k INTEGER, v TEXT)"));
    SqliteStatement insert(db, QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)"));
    for (int k = 0; k < 5; ++k) {
        insert.bindInt(1, k);
        insert.bindText(2, QString::number(k * k));
        insert.execute();
        // SQLite rejects binding to a statement that has been stepped and not reset, so this has
        // to come before the binds of the next round.
        insert.reset();
    }
    // reset() also clears the bindings: a run without new ones inserts NULLs.
    insert.execute();

    // Sorting by rowid gives the order of insertion, with the NULL row sixth. Sorting by k would
    // put it first, as SQLite orders NULL before numbers.
    SqliteStatement select(db, QStringLiteral("SELECT k, v FROM t ORDER BY rowid"));
    for (int k = 0; k < 5; ++k) {
        QVERIFY(select.fetchRow());
        QCOMPARE(select.columnInt(0), k);
        QCOMPARE(select.columnText(1), QString::number(k * k));
    }
    QVERIFY(select.fetchRow());
    QVERIFY(select.isNull(0));
    QVERIFY(!select.fetchRow());
}

void TestSqliteLayer::transactions()
{
    SqliteDatabase db;
    db.open(path(QStringLiteral("tx.sqlite")));
    db.execute(QStringLiteral("CREATE TABLE t (k INTEGER)"));
    QVERIFY(!db.inTransaction());

    db.beginTransaction();
    QVERIFY(db.inTransaction());
    db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    db.rollbackTransaction();
    QVERIFY(!db.inTransaction());
    // The insert was undone but the table stays, because it was created before the transaction
    // began.
    QCOMPARE(count(db, QStringLiteral("t")), 0);

    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    db.commitTransaction();
    QCOMPARE(count(db, QStringLiteral("t")), 1);

    // A committed row survives closing and reopening.
    db.close();
    QVERIFY(!db.isOpen());
    db.open(path(QStringLiteral("tx.sqlite")));
    QCOMPARE(count(db, QStringLiteral("t")), 1);
}

// Each row holds an action that must throw and the exact code expected. The actions receive a
// connection that is already open on a file of its own.
void TestSqliteLayer::failuresCarryExtendedResultCode_data()
{
    QTest::addColumn<std::function<void(SqliteDatabase &)>>("action");
    QTest::addColumn<int>("resultCode");

    using Action = std::function<void(SqliteDatabase &)>;
    // The lambda is wrapped in Action because the column accepts exactly the type it was declared
    // with, and a lambda has a type of its own.
    QTest::newRow("syntax error") << Action([](SqliteDatabase &db) {
        db.execute(QStringLiteral("CREATE TABLE"));
    }) << SQLITE_ERROR;
    QTest::newRow("missing table") << Action([](SqliteDatabase &db) {
        SqliteStatement(db, QStringLiteral("SELECT * FROM nowhere"));
    }) << SQLITE_ERROR;
    // Expects the extended code 2067, which is 19 (SQLITE_CONSTRAINT) plus 8 * 256. A connection
    // reporting only primary codes would give 19 and fail the row.
    QTest::newRow("unique constraint") << Action([](SqliteDatabase &db) {
        db.execute(QStringLiteral("CREATE TABLE u (k TEXT UNIQUE)"));
        db.execute(QStringLiteral("INSERT INTO u VALUES ('a')"));
        SqliteStatement insert(db, QStringLiteral("INSERT INTO u VALUES (?)"));
        insert.bindText(1, QStringLiteral("a"));
        insert.execute();
    }) << SQLITE_CONSTRAINT_UNIQUE;
    // SQLite itself compiles the first statement and hands back the rest as a tail without an
    // error, so the misuse has to be raised by the wrapper. Scripts of several statements go
    // through execute() instead.
    QTest::newRow("two statements") << Action([](SqliteDatabase &db) {
        SqliteStatement(db, QStringLiteral("SELECT 1; SELECT 2"));
    }) << SQLITE_MISUSE;
    // For text without a statement SQLite reports success and returns no statement, so here too
    // the error is the wrapper's.
    QTest::newRow("no statement") << Action([](SqliteDatabase &db) {
        SqliteStatement(db, QStringLiteral("  -- nothing"));
    }) << SQLITE_MISUSE;
    QTest::newRow("bind out of range") << Action([](SqliteDatabase &db) {
        SqliteStatement select(db, QStringLiteral("SELECT ?"));
        select.bindInt(2, 1);
    }) << SQLITE_RANGE;
    QTest::newRow("commit without transaction") << Action([](SqliteDatabase &db) {
        db.commitTransaction();
    }) << SQLITE_ERROR;
    QTest::newRow("closed connection") << Action([](SqliteDatabase &db) {
        db.close();
        SqliteStatement(db, QStringLiteral("SELECT 1"));
    }) << SQLITE_MISUSE;
    // The file needs content, since SQLite takes an empty one for a new database. SQLite may read
    // the header only on first access, hence the query after open(). A QVERIFY failing in here
    // leaves just the lambda.
    QTest::newRow("not a database") << Action([this](SqliteDatabase &db) {
        QFile file(path(QStringLiteral("text.sqlite")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        db.open(file.fileName());
        db.execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    }) << SQLITE_NOTADB;
}

void TestSqliteLayer::failuresCarryExtendedResultCode()
{
    QFETCH(std::function<void(SqliteDatabase &)>, action);
    QFETCH(int, resultCode);

    SqliteDatabase db;
    db.open(path(QStringLiteral("failures.sqlite")));
    try {
        action(db);
        QFAIL("no exception");
    } catch (const SqliteException &e) {
        QCOMPARE(e.resultCode(), resultCode);
        QVERIFY(!e.message().isEmpty());
    }
}

void TestSqliteLayer::failedOpenLeavesConnectionClosed()
{
    SqliteDatabase db;
    try {
        db.open(path(QStringLiteral("no/such/folder/db.sqlite")));
        QFAIL("no exception");
    } catch (const SqliteException &e) {
        // The low byte of an extended code is the primary one: 526 (SQLITE_CANTOPEN_ISDIR) & 0xff
        // gives 14, SQLITE_CANTOPEN. This accepts whichever variant the platform reports.
        QCOMPARE(e.resultCode() & 0xff, SQLITE_CANTOPEN);
    }
    QVERIFY(!db.isOpen());
    QVERIFY_EXCEPTION_THROWN(db.execute(QStringLiteral("SELECT 1")), SqliteException);
}

void TestSqliteLayer::untrustedOpenNeverCreatesNorWrites()
{
    const QString missing = path(QStringLiteral("missing.mbtiles"));
    SqliteDatabase db;
    try {
        db.openUntrusted(missing);
        QFAIL("no exception");
    } catch (const SqliteException &e) {
        QCOMPARE(e.resultCode() & 0xff, SQLITE_CANTOPEN);
    }
    QVERIFY(!db.isOpen());
    QVERIFY(!QFile::exists(missing));

    const QString file = path(QStringLiteral("user.mbtiles"));
    {
        // The inner scope closes the writer before the file is opened again as untrusted.
        SqliteDatabase writer;
        writer.open(file);
        writer.execute(QStringLiteral("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);"));
    }
    db.openUntrusted(file);
    QCOMPARE(count(db, QStringLiteral("t")), 1);
    // Reads the settings back from the connection: query_only must be 1 and trusted_schema 0.
    for (const QString &pragma : {QStringLiteral("query_only"), QStringLiteral("trusted_schema")}) {
        SqliteStatement value(db, QStringLiteral("PRAGMA %1;").arg(pragma));
        QVERIFY(value.fetchRow());
        QCOMPARE(value.columnInt(0), pragma == QLatin1String("query_only") ? 1 : 0);
    }
    int defensive = -1;
    // The argument -1 changes nothing and only reports the current setting. Starting the variable
    // at -1 makes the comparison fail if nothing is written to it.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    QCOMPARE(defensive, 1);
    for (const QString &write : {QStringLiteral("INSERT INTO t VALUES (2)"), QStringLiteral("DROP TABLE t"),
                                 QStringLiteral("CREATE TABLE u (k INTEGER)")}) {
        QVERIFY_EXCEPTION_THROWN(db.execute(write), SqliteException);
    }
    // A fresh ordinary connection looks at the file itself: one row in t means that neither the
    // INSERT nor the DROP got through.
    db.close();
    db.open(file);
    QCOMPARE(count(db, QStringLiteral("t")), 1);
}

void TestSqliteLayer::untrustedSchemaCallsNoUnsafeFunction()
{
    // A view of the file calls an application function that has side effects
    // (not marked innocuous): a trusted connection runs it, an untrusted one
    // refuses; our own statements may still call it.
    const QString file = path(QStringLiteral("hostile.mbtiles"));
    {
        SqliteDatabase writer;
        writer.open(file);
        writer.execute(QStringLiteral("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);"
                                      "CREATE VIEW tiles AS SELECT note(k) AS k FROM t;"));
    }
    // SQLite keeps a pointer to this counter as user data of note(), so it is declared before both
    // connections and outlives them.
    int calls = 0;
    // Functions belong to a single connection, so each one registers note() for itself; both add
    // to the same counter.
    const auto registerNote = [&calls](SqliteDatabase &db) {
        sqlite3_create_function_v2(
            db.handle(), "note", 1, SQLITE_UTF8, &calls,
            [](sqlite3_context *context, int, sqlite3_value **) {
                ++*static_cast<int *>(sqlite3_user_data(context));
                sqlite3_result_int(context, 1);
            },
            nullptr, nullptr, nullptr);
    };

    SqliteDatabase trusted;
    trusted.open(file);
    registerNote(trusted);
    // Counting the rows does not evaluate the view's column k, so only the SELECT that follows
    // raises the counter, from 0 to 1.
    QCOMPARE(count(trusted, QStringLiteral("tiles")), 1);
    SqliteStatement(trusted, QStringLiteral("SELECT k FROM tiles")).fetchRow();
    QCOMPARE(calls, 1);

    SqliteDatabase untrusted;
    untrusted.openUntrusted(file);
    registerNote(untrusted);
    // Covers both preparing and fetching, so it does not matter in which of them the refusal
    // comes.
    try {
        SqliteStatement select(untrusted, QStringLiteral("SELECT k FROM tiles"));
        select.fetchRow();
        QFAIL("no exception");
    } catch (const SqliteException &e) {
        QVERIFY2(e.message().contains(QLatin1String("unsafe use of note")), qPrintable(e.message()));
    }
    // Still 1: the function was refused before it ran, not after.
    QCOMPARE(calls, 1);
    SqliteStatement ours(untrusted, QStringLiteral("SELECT note(1)"));
    QVERIFY(ours.fetchRow());
    QCOMPARE(calls, 2);
}

// Written through an ordinary connection, which closes on return. The one-row table t is there for
// a normal query after an endless one was interrupted.
QString TestSqliteLayer::endlessFile(const QString &name)
{
    const QString file = path(name);
    SqliteDatabase writer;
    writer.open(file);
    writer.execute(DatabaseTestSupport::endlessViewSql(
        QStringLiteral("tiles"),
        {QStringLiteral("zoom_level"), QStringLiteral("tile_column"), QStringLiteral("tile_row"),
         QStringLiteral("tile_data")}));
    writer.execute(QStringLiteral("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);"));
    return file;
}

// Reports the outcome as text instead of asserting, so it can run on a reader thread while the
// test's own thread compares. An interruption gives the bare message; other endings give texts
// that cannot equal an expected "interrupted: ..." and so fail the caller's comparison.
QString TestSqliteLayer::endingOf(SqliteDatabase &db, const QString &select)
{
    try {
        SqliteStatement statement(db, select);
        while (statement.fetchRow()) {
        }
    } catch (const SqliteException &e) {
        if (e.resultCode() == SQLITE_INTERRUPT)
            return e.message();
        return QStringLiteral("result code %1: %2").arg(e.resultCode()).arg(e.message());
    }
    return QStringLiteral("ended without an exception");
}

void TestSqliteLayer::onlyRegularFilesOpen_data()
{
    QTest::addColumn<bool>("untrusted");
    QTest::addColumn<QString>("kind");
    // Two ways of opening times three kinds make six rows, named for example "FIFO" and "untrusted
    // FIFO".
    for (const bool untrusted : {false, true}) {
        const char *how = untrusted ? "untrusted " : "";
        for (const char *kind : {"FIFO", "folder", "device"})
            QTest::addRow("%s%s", how, kind) << untrusted << QString::fromLatin1(kind);
    }
}

void TestSqliteLayer::onlyRegularFilesOpen()
{
    QFETCH(bool, untrusted);
    QFETCH(QString, kind);
    // Declared outside the branch so that the FIFO object lives through the open attempt and the
    // timing check.
    std::unique_ptr<FifoFile> fifo;
    QString file;
    if (kind == QLatin1String("FIFO")) {
        fifo = std::make_unique<FifoFile>(path(QStringLiteral("fifo.mbtiles")));
        QVERIFY(fifo->isValid());
        file = fifo->path();
    } else if (kind == QLatin1String("folder")) {
        file = path(QStringLiteral("folder.mbtiles"));
        QVERIFY(QDir().mkpath(file));
    } else {
        file = QStringLiteral("/dev/zero");
    }

    SqliteDatabase db;
    QElapsedTimer timer;
    timer.start();
    try {
        if (untrusted)
            db.openUntrusted(file);
        else
            db.open(file, SQLITE_OPEN_READONLY);
        // Without the check SQLite opens some of them and fails (or waits) on the first read.
        SqliteStatement(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).fetchRow();
        QFAIL("no exception");
    } catch (const SqliteException &e) {
        // Compared without a mask, unlike in the tests of missing files: the refusal must carry
        // the plain code and its own message.
        QCOMPARE(e.resultCode(), SQLITE_CANTOPEN);
        QVERIFY2(e.message().endsWith(QLatin1String("not a regular file")), qPrintable(e.message()));
    }
    // Opening a FIFO for reading normally blocks until a writer appears. Being done before
    // releaseAfter() shows that the refusal did not wait for one.
    if (fifo)
        QVERIFY2(timer.elapsed() < fifo->releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!db.isOpen());
}

// min() has to see every row, so the first query never yields one. In the second, row k counts to
// 100000 + k, from 100001 up to 100100; the dependence on k makes SQLite count anew for each row.
// At ten milliseconds each, a hundred rows take about a second, well over the 300 ms limit, though
// no single row reaches it.
void TestSqliteLayer::endlessStatementsEndAtTheirTimeLimit_data()
{
    QTest::addColumn<QString>("select");
    QTest::newRow("endless view") << QStringLiteral("SELECT min(zoom_level) FROM tiles");
    // A hundred rows of some ten milliseconds each: the limit covers the
    // whole statement, not each of its steps.
    QTest::newRow("many slow rows") << QStringLiteral(
        "SELECT k, (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 100000 + k) "
        "SELECT count(*) FROM r) FROM (WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n "
        "WHERE k < 100) SELECT k FROM n)");
}

void TestSqliteLayer::endlessStatementsEndAtTheirTimeLimit()
{
    QFETCH(QString, select);
    const QString file = endlessFile(QStringLiteral("endless.mbtiles"));
    SqliteDatabase db;
    // The empty second member means no stop callback, so the time limit alone can end the
    // statement.
    db.openUntrusted(file, {std::chrono::milliseconds(300), {}});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(endingOf(db, select), QStringLiteral("interrupted: the statement took longer than 300 ms"));
    // The timer starts before the statement does, so a shorter time would mean that the limit
    // struck too early.
    QVERIFY(timer.elapsed() >= 300);
    QVERIFY2(timer.elapsed() < BusyMachine::TimeoutMs, qPrintable(QString::number(timer.elapsed())));
    // The connection serves the next statement, with a limit of its own.
    SqliteStatement next(db, QStringLiteral("SELECT k FROM t"));
    QVERIFY(next.fetchRow());
    QCOMPARE(next.columnInt(0), 1);
}

void TestSqliteLayer::stopRequestEndsAStatementAtOnce()
{
    const QString file = endlessFile(QStringLiteral("stopped.mbtiles"));
    // Written here and polled from the reader thread, hence atomic. It is declared before db
    // because the callback refers to it for as long as the connection may call it.
    std::atomic<bool> stop{false};
    SqliteDatabase db;
    // The limit of a minute lies far off, so that an early end can come only from the callback.
    db.openUntrusted(file, {std::chrono::minutes(1), [&stop] { return stop.load(); }});
    QString ending;
    QElapsedTimer timer;
    timer.start();
    JoiningThread reader([&] { ending = endingOf(db, QStringLiteral("SELECT min(zoom_level) FROM tiles")); });
    // Nothing waits for the statement to start, so the request may come before or during it; the
    // outcome must be the same.
    stop.store(true);
    // The reader writes ending, so it may be read only after this join.
    reader.join();
    QCOMPARE(ending, QStringLiteral("interrupted: its reader was stopped"));
    QVERIFY2(timer.elapsed() < BusyMachine::TimeoutMs, qPrintable(QString::number(timer.elapsed())));
}

void TestSqliteLayer::processEndStopsEveryUntrustedStatement()
{
    const QString file = endlessFile(QStringLiteral("ending.mbtiles"));
    QString ending;
    QElapsedTimer timer;
    timer.start();
    // The connection is opened and used entirely on the reader thread; only the text and the file
    // name are shared.
    JoiningThread reader([&] {
        SqliteDatabase db;
        db.openUntrusted(file, {std::chrono::minutes(1), {}});
        ending = endingOf(db, QStringLiteral("SELECT min(zoom_level) FROM tiles"));
    });
    // Takes no connection, as it acts on the whole process. It may run before the reader has
    // opened its file, which works because statements started later are ended too.
    SqliteDatabase::stopUntrustedStatements();
    reader.join();
    QCOMPARE(ending, QStringLiteral("interrupted: the program is ending"));
    QVERIFY2(timer.elapsed() < BusyMachine::TimeoutMs, qPrintable(QString::number(timer.elapsed())));

    // Also those that start later; our own database goes on.
    SqliteDatabase later;
    later.openUntrusted(file, {std::chrono::minutes(1), {}});
    QCOMPARE(endingOf(later, QStringLiteral("SELECT min(zoom_level) FROM tiles")),
             QStringLiteral("interrupted: the program is ending"));
    // open() instead of openUntrusted(): the stop in force must not touch this connection, so both
    // the writes and the count succeed.
    SqliteDatabase own;
    own.open(path(QStringLiteral("own.sqlite")));
    own.execute(QStringLiteral("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1), (2);"));
    QCOMPARE(count(own, QStringLiteral("t")), 2);
}

// Provides a main() with a QCoreApplication, so no display is needed, and runs the slots in the
// order of their declaration. The moc file is included below because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestSqliteLayer)
#include "tst_sqlitelayer.moc"
