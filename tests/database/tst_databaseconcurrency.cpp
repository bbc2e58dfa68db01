#include "BusyMachine.h"
#include "DatabaseManager.h"
#include "DatabaseParameterInterface.h"
#include "DatabaseTestSupport.h"
#include "JoiningThread.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace DatabaseTestSupport;

namespace {

QAtomicInt warnings;
QtMessageHandler previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type >= QtWarningMsg)
        warnings.ref();
    previousHandler(type, context, message);
}

constexpr int threadCount = 8;
constexpr int iterations = 40;

QString optionName(int i)
{
    return QStringLiteral("option_%1").arg(i);
}

QString optionValue(int thread, int i)
{
    return QStringLiteral("it's %1% of %2").arg(i).arg(thread);
}

} // namespace

class TestDatabaseConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manyThreadsLoseNothing();
    void aReadOfAnotherProgramDelaysAWriteWithoutFailingIt();
};

void TestDatabaseConcurrency::manyThreadsLoseNothing()
{
    // Every store commits, and a commit waits for the disk: a memory-backed
    // folder keeps the test quick where the system has one.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/ombrelin-XXXXXX")
                                                  : QDir::tempPath() + QStringLiteral("/ombrelin-XXXXXX"));
    QVERIFY(dir.isValid());
    DatabaseManager manager(dir.path());
    previousHandler = qInstallMessageHandler(countWarnings);

    // Each thread grows the options of its own owner one name at a time, reads
    // them back now and then, stores and deletes a scratch owner, and mixes in
    // the other operations; one thread also rebuilds the file.
    QAtomicInt mismatches;
    std::vector<JoiningThread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&manager, &mismatches, t] {
            OptionOwner owner(QStringLiteral("owner_%1").arg(t));
            OptionOwner scratch(QStringLiteral("scratch_%1").arg(t));
            scratch.options.insert(QStringLiteral("temporary"), QStringLiteral("gone soon"));
            for (int i = 0; i < iterations; ++i) {
                owner.options.insert(optionName(i), optionValue(t, i));
                manager.addDatabaseParameterItem(&owner);
                manager.addDatabaseParameterItem(&scratch);
                if (i % 5 == 0) {
                    OptionOwner reader(QStringLiteral("owner_%1").arg(t));
                    manager.fillDatabaseParameterItem(&reader);
                    if (reader.options != owner.options)
                        mismatches.ref();
                }
                if (!manager.existsTable(QStringLiteral("APP_PARAMETERS")))
                    mismatches.ref();
                manager.deleteDatabaseParameterItem(&scratch);
                if (t == 0 && i % 10 == 0)
                    manager.vacuumDatabase();
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    qInstallMessageHandler(previousHandler);

    QCOMPARE(warnings.loadRelaxed(), 0);
    QCOMPARE(mismatches.loadRelaxed(), 0);
    for (int t = 0; t < threadCount; ++t) {
        OptionOwner reader(QStringLiteral("owner_%1").arg(t));
        QVERIFY(manager.fillDatabaseParameterItem(&reader));
        QCOMPARE(reader.options.size(), iterations);
        for (int i = 0; i < iterations; ++i)
            QCOMPARE(reader.options.value(optionName(i)), optionValue(t, i));
    }
    QCOMPARE(rows(manager.databaseFilePath(), QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS")),
             QStringList{QString::number(threadCount * iterations)});
}

void TestDatabaseConcurrency::aReadOfAnotherProgramDelaysAWriteWithoutFailingIt()
{
    // A database browser or a backup reading the file holds a shared lock
    // for as long as its transaction lasts; a write that must wait for it
    // waits, and stores what it was given once the reader is done.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QVERIFY2(!sqlite3.isEmpty(), "the sqlite3 program is needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DatabaseManager manager(dir.path());
    OptionOwner owner(QStringLiteral("owner"));
    owner.options.insert(QStringLiteral("first"), QStringLiteral("before the reader"));
    QVERIFY(manager.addDatabaseParameterItem(&owner));

    QProcess reader;
    reader.start(sqlite3, {manager.databaseFilePath()});
    QVERIFY(reader.waitForStarted());
    reader.write("BEGIN;\nSELECT COUNT(*) FROM APP_PARAMETERS;\n");
    // The count is out once the reader holds its lock.
    QVERIFY(QTest::qWaitFor([&] { return reader.canReadLine(); }, BusyMachine::TimeoutMs));
    QCOMPARE(reader.readLine().trimmed(), QByteArray("1"));

    owner.options.insert(QStringLiteral("second"), QStringLiteral("while the reader reads"));
    bool stored = false;
    JoiningThread writer([&] { stored = manager.addDatabaseParameterItem(&owner); });
    // The writer meets the lock; the reader ends its transaction a little later.
    QTest::qWait(300);
    reader.write("COMMIT;\n.quit\n");
    QVERIFY(reader.waitForBytesWritten(BusyMachine::TimeoutMs));
    writer.join();
    QVERIFY(reader.waitForFinished(BusyMachine::TimeoutMs));
    QVERIFY(stored);
    QCOMPARE(rows(manager.databaseFilePath(), QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS")),
             QStringList{QStringLiteral("2")});
}

QTEST_GUILESS_MAIN(TestDatabaseConcurrency)
#include "tst_databaseconcurrency.moc"
