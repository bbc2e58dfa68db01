// The sandbox bookmark store: opaque bytes under the path as given.

#include "DatabaseManager.h"
#include "DatabaseTestSupport.h"
#include "WarningRecorder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace DatabaseTestSupport;

// Each test starts with a new database file and checks the SANDBOXING rows by SQL, besides what
// the manager returns.
class TestDatabaseSandbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt Test pairs this with keysRoundTripAsGiven() by its name and runs that test once per row,
    // with init() before each run.
    void keysRoundTripAsGiven_data();
    void keysRoundTripAsGiven();
    void storingAgainReplacesTheBytes();
    void missingKeysReadEmptyAndDeleteNothing();
    void closedDatabaseFailsWithoutEffect();

private:
    QString path() const { return m_manager->databaseFilePath(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;
};

void TestDatabaseSandbox::init()
{
    // Closes the previous database before its temporary directory is deleted by the assignment
    // below.
    m_manager.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_manager = std::make_unique<DatabaseManager>(m_dir->path());
}

void TestDatabaseSandbox::keysRoundTripAsGiven_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("plain") << "/home/user/maps/alps.map" << QByteArray("bookmark");
    // The explicit length of 4 is needed: without it the array would end at the first zero byte
    // and be empty.
    QTest::newRow("apostrophe") << "/home/user/it's mine.gpx" << QByteArray("\x00\x01'\x00", 4);
    // Bytes of 0xff are not valid UTF-8, so any detour through text would change them. The key
    // would upset code that treats it as a format string or a LIKE pattern.
    QTest::newRow("percent") << "/home/user/100% done/%s" << QByteArray(300, '\xff');
    // A key that already looks escaped and carries SQL; it must be stored unchanged and not be
    // run.
    QTest::newRow("escape-like") << "\\''\\%\\ x'; DROP TABLE MAPS; --" << QByteArray("\\''");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/jürgen/Straße/山.map") << QByteArray("x");
}

void TestDatabaseSandbox::keysRoundTripAsGiven()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, data);
    // A neighbour whose key begins with the tested key, so that matching by prefix instead of
    // equality would show up in the delete below.
    const QString other = key + QStringLiteral(" other");
    QVERIFY(m_manager->addSandboxDataForKey(other, QByteArray("other")));

    QVERIFY(m_manager->addSandboxDataForKey(key, data));
    QCOMPARE(m_manager->getSandboxDataForKey(key), data);
    // Stored as given, neither escaped nor turned into text.
    QCOMPARE(rows(path(), QStringLiteral("SELECT sandbox_key, typeof(sandbox_value), length(sandbox_value) "
                                         "FROM SANDBOXING ORDER BY row_id")),
             (QStringList{other + QStringLiteral("|blob|5"), key + QStringLiteral("|blob|") + QString::number(data.size())}));

    QVERIFY(m_manager->deleteSandboxDataForKey(key));
    QVERIFY(m_manager->getSandboxDataForKey(key).isEmpty());
    QCOMPARE(m_manager->getSandboxDataForKey(other), QByteArray("other"));
    QVERIFY(m_manager->existsTable(QStringLiteral("MAPS")));
}

void TestDatabaseSandbox::storingAgainReplacesTheBytes()
{
    const QString key = QStringLiteral("/data/track.gpx");
    // Longer than its replacement, so left-over bytes would be noticed.
    QVERIFY(m_manager->addSandboxDataForKey(key, QByteArray("first, longer bytes")));
    QVERIFY(m_manager->addSandboxDataForKey(key, QByteArray("second")));
    QCOMPARE(rows(path(), QStringLiteral("SELECT sandbox_key, sandbox_value FROM SANDBOXING")),
             QStringList{QStringLiteral("/data/track.gpx|second")});
    QCOMPARE(m_manager->getSandboxDataForKey(key), QByteArray("second"));
}

void TestDatabaseSandbox::missingKeysReadEmptyAndDeleteNothing()
{
    WarningRecorder warnings;
    QVERIFY(m_manager->addSandboxDataForKey(QStringLiteral("/kept"), QByteArray("kept")));
    QVERIFY(m_manager->getSandboxDataForKey(QStringLiteral("/never")).isEmpty());
    // Deleting a key that has no row counts as success, also when the key was deleted just before.
    QVERIFY(m_manager->deleteSandboxDataForKey(QStringLiteral("/never")));
    QVERIFY(m_manager->deleteSandboxDataForKey(QStringLiteral("/kept")));
    QVERIFY(m_manager->deleteSandboxDataForKey(QStringLiteral("/kept")));
    QCOMPARE(rows(path(), QStringLiteral("SELECT COUNT(*) FROM SANDBOXING")), QStringList{QStringLiteral("0")});
    // None of the calls above may warn: a missing key is a normal case.
    QCOMPARE(warnings.warnings(), QStringList());
}

void TestDatabaseSandbox::closedDatabaseFailsWithoutEffect()
{
    const QString key = QStringLiteral("/data/map.map");
    QVERIFY(m_manager->addSandboxDataForKey(key, QByteArray("stored")));
    m_manager->closeDatabase();

    // Created after the close, so that only the three calls below are counted.
    WarningRecorder warnings;
    // A failed read returns empty data just as a missing key does; only the warning tells the two
    // apart.
    QVERIFY(m_manager->getSandboxDataForKey(key).isEmpty());
    QVERIFY(!m_manager->addSandboxDataForKey(key, QByteArray("new")));
    QVERIFY(!m_manager->deleteSandboxDataForKey(key));
    QCOMPARE(warnings.count(QStringLiteral("Exception Occured: ")), 3);
    // The file path stays known after closing, and the query does not depend on the manager's
    // connection.
    QCOMPARE(rows(path(), QStringLiteral("SELECT sandbox_value FROM SANDBOXING")), QStringList{QStringLiteral("stored")});
}

QTEST_GUILESS_MAIN(TestDatabaseSandbox)
#include "tst_databasesandbox.moc"
