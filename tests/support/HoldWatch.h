#pragma once

#include "ThreadCpuTime.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>

#include <functional>

/**
 * Watches the thread it is made on (the GUI thread) for holds: stretches in
 * which the thread did not come back to its event loop, so that a window drew
 * no frame of its own and took no input. A timer turns the loop every
 * TurnInterval ms; between two turns the thread either worked on a processor
 * or was off it by its own choice (asleep, or waiting for a lock, a worker or
 * the disk), and both hold it: a window frozen in a wait is as frozen as one
 * that computes.
 *
 * A machine busy with other work is forgiven: not a hold is the time the
 * thread was ready but waited in a run queue for a processor, nor, while it
 * waits for helpers (the threads that draw its window's frames, between
 * helpersAtWork() and helpersDone()), the time they waited so. Nor is the
 * loop's own wait for the next turn.
 */
class HoldWatch
{
public:
    /// How far apart the turns are when nothing holds the thread, in milliseconds.
    static constexpr int TurnInterval = 50;

    /**
     * Watches the calling thread from now on; @p eachTurn runs at each turn as
     * well (a window asked for a frame). @p helpers: the beginnings of the
     * names of the threads it waits for between helpersAtWork() and helpersDone().
     */
    explicit HoldWatch(std::function<void()> eachTurn = {}, QList<QByteArray> helpers = {})
        : m_helperNames(std::move(helpers))
    {
        // Each turn waits a whole interval anew: a late turn does not bring the next one closer.
        m_turns.setSingleShot(true);
        m_turns.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_turns, &QTimer::timeout, [this, eachTurn] {
            turned();
            if (eachTurn)
                eachTurn();
            m_turns.start(TurnInterval);
        });
        m_wall.start();
        m_last = currentThreadSchedule();
        m_helpers = threadsNamedLike(m_helperNames);
        m_turns.start(TurnInterval);
    }

    /// The watched thread waits for its helpers from now on. Called on any thread.
    void helpersAtWork()
    {
        const QMutexLocker locker(&m_helping);
        m_helpersWaitedBefore = helpersWaited();
    }

    /// The watched thread's wait for its helpers has ended. Called on any thread.
    void helpersDone()
    {
        const QMutexLocker locker(&m_helping);
        if (m_helpersWaitedBefore >= 0)
            m_forgiven += qMax<qint64>(0, helpersWaited() - m_helpersWaitedBefore);
        m_helpersWaitedBefore = -1;
    }

    /// The longest hold so far in milliseconds, the time since the last turn included.
    qint64 longestHold()
    {
        turned();
        return m_longestHold / 1000000;
    }

    /**
     * How many times as long as its time on a processor the watched thread
     * took for its work while watched, for the processor it waited for: about
     * 1 with a core to spare, more the busier the machine. Helpers are as
     * slow then, and so is the display server they draw through.
     */
    qreal slowdown()
    {
        turned();
        return m_ranFor > 0 ? qMax(1.0, qreal(m_ranFor + m_queuedFor) / qreal(m_ranFor)) : 1.0;
    }

private:
    /// The time the helpers have waited for a processor, in nanoseconds.
    qint64 helpersWaited() const
    {
        qint64 waited = 0;
        for (const QString &helper : m_helpers)
            waited += threadSchedule(helper).waitingForCpu;
        return waited;
    }

    /// Takes the stretch since the last turn: the watched thread's time on the
    /// processor, and its time off it less what its helpers waited for one
    /// while it waited for them, less the interval the loop waits for this turn.
    void turned()
    {
        const qint64 wall = m_wall.nsecsElapsed();
        const ThreadSchedule now = currentThreadSchedule();
        const qint64 onCpu = now.onCpu - m_last.onCpu;
        const qint64 offByChoice = (wall - m_lastWall) - onCpu - (now.waitingForCpu - m_last.waitingForCpu);
        qint64 forgiven = 0;
        {
            const QMutexLocker locker(&m_helping);
            forgiven = m_forgiven;
            m_forgiven = 0;
            // The watched thread runs this turn, so it waits for nobody: a wait that never ended is dropped.
            m_helpersWaitedBefore = -1;
            // Helpers come and go (a window's render thread with its exposure).
            m_helpers = threadsNamedLike(m_helperNames);
        }
        const qint64 held = onCpu + qMax<qint64>(0, offByChoice - forgiven);
        m_ranFor += onCpu;
        m_queuedFor += now.waitingForCpu - m_last.waitingForCpu;
        m_longestHold = qMax(m_longestHold, held - qint64(TurnInterval) * 1000000);
        m_lastWall = wall;
        m_last = now;
    }

    const QList<QByteArray> m_helperNames;
    QTimer m_turns;
    QElapsedTimer m_wall;
    qint64 m_lastWall = 0;
    ThreadSchedule m_last;
    qint64 m_longestHold = 0;
    // The watched thread's time on a processor and in a run queue while watched, in nanoseconds.
    qint64 m_ranFor = 0;
    qint64 m_queuedFor = 0;

    QMutex m_helping;
    // The /proc folders of the helpers.
    QStringList m_helpers;
    // What the helpers had waited when the watched thread began to wait for them; -1 while it does not.
    qint64 m_helpersWaitedBefore = -1;
    // What the helpers waited while the watched thread waited for them, since the last turn.
    qint64 m_forgiven = 0;
};
