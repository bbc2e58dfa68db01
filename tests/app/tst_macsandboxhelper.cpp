// Sandbox bookmarks on a real database: made, stored, resolved by a later
// helper, and refused when the stored bytes are spoiled from outside.

#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "MacSandboxHelper.h"
#include "WarningRecorder.h"

#include <DatabaseManager.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace DatabaseTestSupport;

namespace {

/// Runs @p sql with the sqlite3 program on the file at @p path; its error output, empty on success.
QString runSqlite3(const QString &path, const QString &sql)
{
    // The path and the statement travel as separate arguments with no shell between them, so
    // apostrophes, spaces and percent signs in either need no shell quoting.
    QProcess program;
    program.start(QStringLiteral(SQLITE3_PROGRAM), {path, sql});
    // This is also false when the program could not be started, so that case returns the same text
    // as a timeout.
    if (!program.waitForFinished(BusyMachine::TimeoutMs))
        return QStringLiteral("sqlite3 did not finish");
    return program.exitCode() == 0 ? QString() : QString::fromUtf8(program.readAllStandardError());
}

// Turns @p text into an SQL string literal by doubling each apostrophe and adding the outer
// quotes: it's 100%.map becomes 'it''s 100%.map'.
QString sqlText(const QString &text)
{
    // The text is copied first because replace() changes the string it is called on.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

class TestMacSandboxHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with a folder and a database of its own.
    void init();
    void cleanup();

    void laterHelperResolvesStoredPaths_data();
    void laterHelperResolvesStoredPaths();
    void unknownPathsChangeNothing();
    void openUsesTheCacheOnceResolved();
    void addingAgainReplacesTheBookmark();
    void missingPathIsNotAdded();
    void removedFileDoesNotResolve();
    void spoiledBytesAreRefused_data();
    void spoiledBytesAreRefused();

private:
    QString databasePath() const { return m_database->databaseFilePath(); }
    /// A new file @p name in the test folder, as an absolute path.
    QString makeFile(const QString &name);

    // Declared before the database, so it is destroyed after it: the folder must outlive the
    // connection to the file inside.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_database;
    std::unique_ptr<WarningRecorder> m_warnings;
};

void TestMacSandboxHelper::init()
{
    // The old database goes first, since replacing m_dir below deletes the folder that holds its
    // file.
    m_database.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_database = std::make_unique<DatabaseManager>(m_dir->path());
    // Made last, so that the tests compare only the warnings that come after the database was
    // opened.
    m_warnings = std::make_unique<WarningRecorder>();
}

void TestMacSandboxHelper::cleanup()
{
    m_warnings.reset();
}

QString TestMacSandboxHelper::makeFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    // Opening a file for writing does not create missing parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("content");
    return path;
}

void TestMacSandboxHelper::laterHelperResolvesStoredPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("file") << "alps.map";
    // The trailing slash marks a folder for the test function and stays part of the stored key.
    QTest::newRow("folder") << "maps/";
    QTest::newRow("apostrophe") << "it's mine.gpx";
    QTest::newRow("percent") << "100% done %s.kml";
    QTest::newRow("non-ASCII") << QStringLiteral("Straße 山.map");
}

void TestMacSandboxHelper::laterHelperResolvesStoredPaths()
{
    QFETCH(QString, name);
    // For "maps/" only the path is built here; the folder itself is made by the next line, and
    // must exist before the bookmark is taken.
    const QString path = name.endsWith(QLatin1Char('/')) ? m_dir->filePath(name) : makeFile(name);
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("maps"))));

    // The helper is a temporary and ends with this statement, so its cache cannot answer for the
    // later helper.
    MacSandboxHelper(m_database.get()).addFileOrPath(path);
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT sandbox_key FROM SANDBOXING")), QStringList{path});

    // As after a restart: a new database connection and a new helper.
    m_database = std::make_unique<DatabaseManager>(m_dir->path());
    MacSandboxHelper later(m_database.get());
    QVERIFY(later.openFileOrPath(path));
    later.closeFileOrPath(path);
    // A second open after a close must succeed too: closing ends the access, not the knowledge of
    // the bookmark.
    QVERIFY(later.openFileOrPath(path));
    QCOMPARE(m_warnings->warnings(), QStringList());
}

void TestMacSandboxHelper::unknownPathsChangeNothing()
{
    const QString path = makeFile(QStringLiteral("never added.gpx"));
    MacSandboxHelper helper(m_database.get());
    // Closing is tried both before any open and after a refused one; neither may warn or add a
    // row.
    helper.closeFileOrPath(path);
    QVERIFY(!helper.openFileOrPath(path));
    helper.closeFileOrPath(path);
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT COUNT(*) FROM SANDBOXING")), QStringList{QStringLiteral("0")});
    QCOMPARE(m_warnings->warnings(), QStringList());
}

void TestMacSandboxHelper::openUsesTheCacheOnceResolved()
{
    const QString added = makeFile(QStringLiteral("added.map"));
    const QString opened = makeFile(QStringLiteral("opened.map"));
    // Stored through another helper, so the one under test has to fetch this path from the
    // database, while it caches "added" by adding it.
    MacSandboxHelper(m_database.get()).addFileOrPath(opened);

    MacSandboxHelper helper(m_database.get());
    helper.addFileOrPath(added);
    // Must come before the rows are deleted, as this call fills the cache for "opened".
    QVERIFY(helper.openFileOrPath(opened));
    // Whatever the database holds now, the helper answers from its cache.
    QCOMPARE(runSqlite3(databasePath(), QStringLiteral("DELETE FROM SANDBOXING;")), QString());
    QVERIFY(helper.openFileOrPath(added));
    QVERIFY(helper.openFileOrPath(opened));
    QCOMPARE(m_warnings->warnings(), QStringList());
}

void TestMacSandboxHelper::addingAgainReplacesTheBookmark()
{
    const QString path = makeFile(QStringLiteral("track.gpx"));
    MacSandboxHelper helper(m_database.get());
    helper.addFileOrPath(path);
    // Kept as the reference: the file does not change, so adding it again has to yield the same
    // bytes.
    const QByteArray bookmark = m_database->getSandboxDataForKey(path);
    QVERIFY(!bookmark.isEmpty());

    QCOMPARE(runSqlite3(databasePath(), QStringLiteral("UPDATE SANDBOXING SET sandbox_value = X'00';")), QString());
    // The same helper already has this path cached, yet it must write the row again instead of
    // skipping the work.
    helper.addFileOrPath(path);
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT COUNT(*) FROM SANDBOXING")), QStringList{QStringLiteral("1")});
    QCOMPARE(m_database->getSandboxDataForKey(path), bookmark);
    // A fresh helper has no cache, so this proves that the rewritten row itself resolves.
    QVERIFY(MacSandboxHelper(m_database.get()).openFileOrPath(path));
}

void TestMacSandboxHelper::missingPathIsNotAdded()
{
    // Only the name is built; no file is created.
    const QString path = m_dir->filePath(QStringLiteral("gone.map"));
    MacSandboxHelper helper(m_database.get());
    helper.addFileOrPath(path);
    QCOMPARE(m_warnings->warnings(), QStringList{QStringLiteral("Error adding sandboxed file ") + path});
    QCOMPARE(rows(databasePath(), QStringLiteral("SELECT COUNT(*) FROM SANDBOXING")), QStringList{QStringLiteral("0")});
    // Nothing was cached either.
    QVERIFY(!helper.openFileOrPath(path));
}

void TestMacSandboxHelper::removedFileDoesNotResolve()
{
    const QString path = makeFile(QStringLiteral("removed.gpx"));
    MacSandboxHelper(m_database.get()).addFileOrPath(path);
    QVERIFY(QFile::remove(path));
    // A new helper is needed, since the one that added the path could answer from its cache. The
    // row is still stored, so the failure comes from resolving it, hence the warning.
    QVERIFY(!MacSandboxHelper(m_database.get()).openFileOrPath(path));
    QCOMPARE(m_warnings->warnings(), QStringList{QStringLiteral("Error resolving sandbox data for ") + path});
}

void TestMacSandboxHelper::spoiledBytesAreRefused_data()
{
    QTest::addColumn<QString>("spoil");
    // Tells stored bytes that fail to resolve, which warn, from a row without any bytes, which is
    // refused silently like an unknown path.
    QTest::addColumn<bool>("warns");
    // Each statement runs on the stored row, with the sqlite3 program.
    QTest::newRow("cut short") << "SET sandbox_value = substr(sandbox_value, 1, length(sandbox_value) - 3)" << true;
    QTest::newRow("trailing bytes") << "SET sandbox_value = sandbox_value || X'00'" << true;
    QTest::newRow("not ours") << "SET sandbox_value = X'626F6F6B30303030'" << true;
    // Overwrites the first six bytes and keeps the rest: substr counts from 1, so 7 is the first
    // byte kept.
    QTest::newRow("later format") << "SET sandbox_value = X'4F4D42460002' || substr(sandbox_value, 7)" << true;
    // A quoted literal is stored as text, not as a blob.
    QTest::newRow("made as text") << "SET sandbox_value = 'bookmark'" << true;
    QTest::newRow("empty") << "SET sandbox_value = X''" << false;
    QTest::newRow("NULL") << "SET sandbox_value = NULL" << false;
}

void TestMacSandboxHelper::spoiledBytesAreRefused()
{
    QFETCH(QString, spoil);
    QFETCH(bool, warns);
    const QString path = makeFile(QStringLiteral("it's 100%.map"));
    MacSandboxHelper(m_database.get()).addFileOrPath(path);
    // Both values are filled in by one arg() call, so a percent sign in the first is never taken
    // for a placeholder. The row "NULL" gives UPDATE SANDBOXING SET sandbox_value = NULL WHERE
    // sandbox_key = '...';
    QCOMPARE(runSqlite3(databasePath(), QStringLiteral("UPDATE SANDBOXING %1 WHERE sandbox_key = %2;")
                                         .arg(spoil, sqlText(path))),
             QString());

    // Made after the update, so it has to read the spoiled row.
    MacSandboxHelper helper(m_database.get());
    QVERIFY(!helper.openFileOrPath(path));
    const QStringList expected =
        warns ? QStringList{QStringLiteral("Error resolving sandbox data for ") + path} : QStringList();
    QCOMPARE(m_warnings->warnings(), expected);
}

// Runs with a QCoreApplication only, as no test here needs a window.
QTEST_GUILESS_MAIN(TestMacSandboxHelper)
#include "tst_macsandboxhelper.moc"
