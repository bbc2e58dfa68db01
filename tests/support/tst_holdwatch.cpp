// The watch of the GUI thread's holds: a hold of 800 ms in a slot is seen
// whether the thread sleeps, waits for a lock held by another thread or
// computes; work that takes longer on the wall clock because busy loops
// share the processor holds only for the work, on the thread or on a helper
// it waits for, and the watch tells how much slower the machine makes it.

#include "HoldWatch.h"
#include "JoiningThread.h"
#include "ThreadCpuTime.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace {

constexpr int HoldMs = 800;
/// A hold of HoldMs that starts just after a turn is seen as up to one turn shorter.
constexpr qint64 SeenAtLeast = HoldMs - HoldWatch::TurnInterval - 10;
/// Work that stays well below a hold.
constexpr qint64 PieceMs = 100;

/// The calling thread's processor time in milliseconds.
qint64 cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

/// Keeps the calling thread on the processor until it has worked @p ms there.
void work(qint64 ms)
{
    const qint64 end = cpuMilliseconds() + ms;
    while (cpuMilliseconds() < end) {
    }
}

/**
 * A machine of one core busy with other work: the calling thread and two
 * busy loops share the processor the thread runs on, until it goes.
 */
class BusyCore
{
public:
    BusyCore()
    {
        CPU_ZERO(&m_before);
        pthread_getaffinity_np(pthread_self(), sizeof m_before, &m_before);
        cpu_set_t core;
        CPU_ZERO(&core);
        CPU_SET(sched_getcpu(), &core);
        pthread_setaffinity_np(pthread_self(), sizeof core, &core);
        for (int i = 0; i < 2; ++i) {
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
            pthread_setaffinity_np(m_loops.back().nativeHandle(), sizeof core, &core);
        }
    }
    ~BusyCore()
    {
        m_stop = true;
        for (JoiningThread &loop : m_loops)
            loop.join();
        pthread_setaffinity_np(pthread_self(), sizeof m_before, &m_before);
    }

private:
    cpu_set_t m_before;
    std::atomic<bool> m_stop{false};
    std::vector<JoiningThread> m_loops;
};

/// What holds the thread, run in a slot of its event loop.
using Hold = std::function<void()>;

/// The longest hold the watch saw while @p hold ran in a slot of this thread's event loop.
qint64 longestHoldAround(const std::function<void()> &hold)
{
    HoldWatch watch;
    QTest::qWait(200);
    QTimer::singleShot(0, hold);
    QTest::qWait(300);
    return watch.longestHold();
}

} // namespace

Q_DECLARE_METATYPE(Hold)

class TestHoldWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(currentThreadSchedule().onCpu > 0, "the system keeps no schedule of threads"); }

    void aHoldIsSeen_data()
    {
        QTest::addColumn<Hold>("hold");
        QTest::newRow("a sleep") << Hold([] { QThread::msleep(HoldMs); });
        QTest::newRow("work") << Hold([] { work(HoldMs); });
        QTest::newRow("a wait for a lock held by another thread") << Hold([] {
            QMutex lock;
            QSemaphore taken;
            JoiningThread holder([&] {
                QMutexLocker locker(&lock);
                taken.release();
                QThread::msleep(HoldMs);
            });
            taken.acquire();
            {
                QMutexLocker locker(&lock);
            }
            holder.join();
        });
    }

    void aHoldIsSeen()
    {
        QFETCH(Hold, hold);
        const qint64 held = longestHoldAround(hold);
        QVERIFY2(held >= SeenAtLeast, qPrintable(QString::number(held)));
    }

    void aBusyMachineIsForgiven()
    {
        // Work of 100 ms at a time, which takes three times as long on the wall clock beside the busy loops.
        qint64 held = 0;
        qint64 longestPiece = 0;
        {
            BusyCore busy;
            QTimer pieces;
            QObject::connect(&pieces, &QTimer::timeout, [&longestPiece] {
                QElapsedTimer wall;
                wall.start();
                work(PieceMs);
                longestPiece = qMax(longestPiece, wall.elapsed());
            });
            pieces.start(250);
            HoldWatch watch;
            QTest::qWait(1500);
            held = watch.longestHold();
        }
        qInfo("longest hold %lld ms; the longest piece took %lld ms on the wall clock", held, longestPiece);
        QVERIFY2(longestPiece >= 2 * PieceMs, "the busy loops did not slow the thread down");
        QVERIFY2(held >= PieceMs - HoldWatch::TurnInterval - 10 && held < 2 * PieceMs, qPrintable(QString::number(held)));
    }

    void aHelperWaitingForTheBusyMachineIsForgiven_data()
    {
        QTest::addColumn<QByteArray>("helperName");
        QTest::addColumn<bool>("waitedFor");
        QTest::addColumn<bool>("forgiven");
        QTest::newRow("a helper waited for") << QByteArray("Drawing helper") << true << true;
        QTest::newRow("another thread") << QByteArray("Other thread") << true << false;
        QTest::newRow("a helper while the thread waits for something else")
            << QByteArray("Drawing helper") << false << false;
    }

    void aHelperWaitingForTheBusyMachineIsForgiven()
    {
        // The thread waits for a helper's 100 ms of work, three times as long on the wall clock.
        QFETCH(QByteArray, helperName);
        QFETCH(bool, waitedFor);
        QFETCH(bool, forgiven);
        qint64 held = 0;
        {
            BusyCore busy;
            QSemaphore asked, done, released;
            JoiningThread helper([&] {
                pthread_setname_np(pthread_self(), helperName.constData());
                asked.acquire();
                work(PieceMs);
                done.release();
                released.acquire();
            });
            HoldWatch watch({}, {"Drawing"});
            QTest::qWait(200);
            QTimer::singleShot(0, [&] {
                if (waitedFor)
                    watch.helpersAtWork();
                asked.release();
                done.acquire();
                if (waitedFor)
                    watch.helpersDone();
            });
            QTest::qWait(300);
            held = watch.longestHold();
            released.release();
            helper.join();
        }
        qInfo("longest hold %lld ms", held);
        if (forgiven)
            QVERIFY2(held < 2 * PieceMs, qPrintable(QString::number(held)));
        else
            QVERIFY2(held >= 2 * PieceMs, qPrintable(QString::number(held)));
    }

    void theSlowdownIsTheShareOfAProcessorTheThreadGets()
    {
        // Work beside two busy loops on its core gets about a third of it.
        qreal slowdown = 0;
        {
            BusyCore busy;
            QTimer pieces;
            QObject::connect(&pieces, &QTimer::timeout, [] { work(PieceMs); });
            pieces.start(250);
            HoldWatch watch;
            QTest::qWait(1000);
            slowdown = watch.slowdown();
        }
        qInfo("slowdown %.2f", slowdown);
        QVERIFY2(slowdown >= 2, qPrintable(QString::number(slowdown)));
    }
};

QTEST_GUILESS_MAIN(TestHoldWatch)
#include "tst_holdwatch.moc"
