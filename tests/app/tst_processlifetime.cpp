// The end of the program and the lock that keeps to one running program,
// driven through a helper process: background work stuck in a read of an
// outside file ends with the program or is left behind, and a later start
// names the process that holds the lock without answering, or takes the lock
// over from one that ended while it was asked or let the lock go unanswered.

#include "BusyMachine.h"
#include "FifoFile.h"
#include "JoiningThread.h"
#include "RunningInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

/// The outcome's name in a failed comparison (found by QCOMPARE through the enum's class).
static char *toString(RunningInstance::HandOver outcome)
{
    static const char *const names[] = {"NotRunning", "HandedOver", "NoAnswer", "Ending"};
    return qstrdup(names[outcome]);
}

Q_DECLARE_METATYPE(RunningInstance::HandOver)

namespace {

/// The helper started with @p arguments; stdout and stderr apart.
std::unique_ptr<QProcess> startHelper(const QStringList &arguments)
{
    auto helper = std::make_unique<QProcess>();
    helper->start(QStringLiteral(PROCESS_LIFETIME_HELPER), arguments);
    return helper;
}

/**
 * @p step of a later start on a thread of its own, while this thread's event
 * loop reaps the helper when it ends and answers as a running program would;
 * its outcome.
 */
RunningInstance::HandOver fromLaterStart(const std::function<RunningInstance::HandOver()> &step, int timeoutMs)
{
    RunningInstance::HandOver outcome = RunningInstance::HandedOver;
    std::atomic<bool> done{false};
    JoiningThread start([&] {
        outcome = step();
        done = true;
    });
    (void)QTest::qWaitFor([&done] { return done.load(); }, timeoutMs + BusyMachine::TimeoutMs);
    start.join();
    return outcome;
}

/// handOver() of the later start @p later, as fromLaterStart() runs it.
RunningInstance::HandOver handOverFromLaterStart(RunningInstance &later, int timeoutMs)
{
    return fromLaterStart([&] { return later.handOver({QStringLiteral("x.gpx")}, timeoutMs); }, timeoutMs);
}

/// Waits for the helper holding its lock; false after 30 s.
bool waitUntilHolding(QProcess &helper)
{
    return QTest::qWaitFor([&helper] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; },
                           BusyMachine::TimeoutMs)
        && helper.readLine().trimmed() == "holding";
}

} // namespace

class TestProcessLifetime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_folder.isValid()); }

    void endlessQueryEndsWithTheProgram()
    {
        const auto helper = startHelper({QStringLiteral("end"), QStringLiteral("endless-query"), m_folder.path()});
        QElapsedTimer timer;
        timer.start();
        QVERIFY(helper->waitForFinished(2 * BusyMachine::TimeoutMs));
        QCOMPARE(helper->exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(helper->readAllStandardOutput());
        QCOMPARE(helper->exitCode(), 0);
        QCOMPARE(output, QStringLiteral("query ended: interrupted: the program is ending\nreturned\n"));
    }

    void blockedWorkIsLeftBehind()
    {
        const auto helper = startHelper({QStringLiteral("end"), QStringLiteral("blocked-job")});
        const bool finished = helper->waitForFinished(BusyMachine::TimeoutMs);
        if (!finished)
            helper->kill();
        QVERIFY2(finished, "the process waited for its blocked job");
        QCOMPARE(helper->exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper->exitCode(), 7);
        QCOMPARE(helper->readAllStandardOutput(), QByteArray());
        QCOMPARE(QString::fromUtf8(helper->readAllStandardError()).trimmed(),
                 QStringLiteral("Background work did not end within 1500 ms: the program ends without it."));
    }

    void silentHolderIsNamed()
    {
        const QString path = m_folder.filePath(QStringLiteral("silent"));
        const auto holder = startHelper({QStringLiteral("hold"), path, QStringLiteral("silent")});
        QVERIFY(waitUntilHolding(*holder));

        RunningInstance later(path);
        QCOMPARE(handOverFromLaterStart(later, 500), RunningInstance::NoAnswer);
        QCOMPARE(later.blockingProcessId(), holder->processId());
        holder->kill();
        holder->waitForFinished();
    }

    void aMarkThatIsNoFileOfOursHoldsNoStart()
    {
        // A FIFO of the user's under the name of an ending program's mark: reading it the plain way waits for a
        // writer that never comes.
        const QString path = m_folder.filePath(QStringLiteral("fifo"));
        const auto holder = startHelper({QStringLiteral("hold"), path, QStringLiteral("silent")});
        QVERIFY(waitUntilHolding(*holder));
        const FifoFile mark(path + QStringLiteral(".ending"), std::chrono::milliseconds(BusyMachine::TimeoutMs));
        QVERIFY(mark.isValid());

        RunningInstance later(path);
        QElapsedTimer asked;
        asked.start();
        QCOMPARE(handOverFromLaterStart(later, 500), RunningInstance::NoAnswer);
        QVERIFY2(asked.elapsed() < mark.releaseAfter().count(),
                 qPrintable(QStringLiteral("the start waited %1 ms on the FIFO").arg(asked.elapsed())));
        QCOMPARE(later.blockingProcessId(), holder->processId());
        QVERIFY(QFileInfo(mark.path()).exists());
        holder->kill();
        holder->waitForFinished();
    }

    void holderThatLetsGoIsTakenOver_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("holderEnds");
        // How long the later start takes, at least and at most.
        QTest::addColumn<int>("leastMs");
        QTest::addColumn<int>("mostMs");

        QTest::newRow("ends while asked") << "die-when-asked" << 5000 << true << 0 << 60000;
        // It ends half a second after it took the lock, never listening: taken
        // over as soon as it has gone, not when the wait for an answer is over.
        QTest::newRow("ends before listening") << "briefly" << 10000 << true << 0 << 8000;
        // It lets go of the lock when asked but keeps running, the connection
        // open and silent: taken over when the wait for an answer is over.
        QTest::newRow("lets go of the lock unanswered") << "unlock-when-asked" << 3000 << false << 2500 << 60000;
    }

    void holderThatLetsGoIsTakenOver()
    {
        QFETCH(QString, mode);
        QFETCH(int, timeoutMs);
        QFETCH(bool, holderEnds);
        QFETCH(int, leastMs);
        QFETCH(int, mostMs);
        const QString path = m_folder.filePath(mode);
        const auto holder = startHelper({QStringLiteral("hold"), path, mode});
        QVERIFY(waitUntilHolding(*holder));

        RunningInstance later(path);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(handOverFromLaterStart(later, timeoutMs), RunningInstance::NotRunning);
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(elapsed >= leastMs && elapsed < mostMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(later.blockingProcessId(), 0);
        if (holderEnds)
            QTRY_COMPARE(holder->state(), QProcess::NotRunning);
        else
            QCOMPARE(holder->state(), QProcess::Running);
        // Its socket is taken over too.
        QVERIFY(later.listen());
        QCOMPARE(RunningInstance(path).handOver({}, 500), RunningInstance::NoAnswer);
        holder->kill();
        holder->waitForFinished();
    }

    void laterStartTellsAnEndingProgramFromAHungOne_data()
    {
        QTest::addColumn<QString>("mode");
        // The outcome of the hand-over, and of the wait for an end that follows it.
        QTest::addColumn<RunningInstance::HandOver>("handOver");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<RunningInstance::HandOver>("afterWait");

        // It announced its end and ends two seconds later: taken over once it has gone.
        QTest::newRow("ending, gone within the wait")
            << "ending" << RunningInstance::Ending << 2 * BusyMachine::TimeoutMs << RunningInstance::NotRunning;
        QTest::newRow("ending, still there after the wait")
            << "ending-for-good" << RunningInstance::Ending << 500 << RunningInstance::Ending;
        // It listens but takes nothing, and said nothing of an end: it hangs.
        QTest::newRow("hung") << "silent" << RunningInstance::NoAnswer << 0 << RunningInstance::NoAnswer;
        QTest::newRow("gone") << "briefly" << RunningInstance::NotRunning << 0 << RunningInstance::NotRunning;
    }

    void laterStartTellsAnEndingProgramFromAHungOne()
    {
        QFETCH(QString, mode);
        QFETCH(RunningInstance::HandOver, handOver);
        QFETCH(int, waitMs);
        QFETCH(RunningInstance::HandOver, afterWait);
        const QString path = m_folder.filePath(mode);
        const auto holder = startHelper({QStringLiteral("hold"), path, mode});
        QVERIFY(waitUntilHolding(*holder));

        RunningInstance later(path);
        // An ending program is known at once: the wait for an answer would end in NoAnswer.
        const int answerMs = handOver == RunningInstance::NoAnswer ? 500 : 2 * BusyMachine::TimeoutMs;
        QCOMPARE(handOverFromLaterStart(later, answerMs), handOver);
        if (handOver != RunningInstance::NotRunning)
            QCOMPARE(later.blockingProcessId(), holder->processId());
        if (handOver == RunningInstance::Ending) {
            QCOMPARE(fromLaterStart([&] { return later.waitForEnd({}, std::chrono::milliseconds(waitMs)); }, waitMs),
                     afterWait);
            if (afterWait == RunningInstance::Ending) {
                QCOMPARE(later.blockingProcessId(), holder->processId());
            } else {
                QTRY_COMPARE(holder->state(), QProcess::NotRunning);
                QCOMPARE(later.blockingProcessId(), 0);
                // The start that waited is the running program now, and later starts hand over to it.
                QVERIFY(later.listen());
                QSignalSpy received(&later, &RunningInstance::requestsReceived);
                QCOMPARE(handOverFromLaterStart(*std::make_unique<RunningInstance>(path), BusyMachine::TimeoutMs),
                         RunningInstance::HandedOver);
                QCOMPARE(received.count(), 1);
            }
        }
        holder->kill();
        holder->waitForFinished();
    }

    void startsWaitingForOneEndHandOverToTheFirstOfThem()
    {
        const QString path = m_folder.filePath(QStringLiteral("ending"));
        const auto holder = startHelper({QStringLiteral("hold"), path, QStringLiteral("ending")});
        QVERIFY(waitUntilHolding(*holder));
        RunningInstance first(path);
        RunningInstance second(path);
        QCOMPARE(first.handOver({}), RunningInstance::Ending);
        QCOMPARE(second.handOver({}), RunningInstance::Ending);

        QCOMPARE(first.waitForEnd({}, std::chrono::milliseconds(2 * BusyMachine::TimeoutMs)), RunningInstance::NotRunning);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &RunningInstance::requestsReceived);
        QCOMPARE(fromLaterStart(
                     [&] {
                         return second.waitForEnd({QStringLiteral("y.gpx")},
                                                  std::chrono::milliseconds(BusyMachine::TimeoutMs));
                     },
                     BusyMachine::TimeoutMs),
                 RunningInstance::HandedOver);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toStringList(), QStringList{QStringLiteral("y.gpx")});
        holder->waitForFinished();
    }

    void anEndingProgramLeavesNoMarkBehind()
    {
        const QString path = m_folder.filePath(QStringLiteral("own"));
        {
            RunningInstance program(path);
            QCOMPARE(program.handOver({}), RunningInstance::NotRunning);
            QVERIFY(program.listen());
            program.announceEnd();
            QVERIFY(QFile::exists(path + QStringLiteral(".ending")));
            QCOMPARE(RunningInstance(path).handOver({}), RunningInstance::Ending);
        }
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral("own*")}, QDir::Files | QDir::System), QStringList());
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestProcessLifetime)
#include "tst_processlifetime.moc"
