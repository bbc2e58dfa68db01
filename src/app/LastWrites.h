#pragma once

#include "ProcessEnd.h"

#include <NamedWork.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EndingNotice;
class GlobalAppStyle;
class QSocketNotifier;

/**
 * The last writes of an interface lifetime: what the end of the map handler
 * stores (a recording, a drawing, the map's view, tracks with changes).
 *
 * At the end a write waits for a lock that another program (a database
 * browser, a backup) holds on the database, as long as the end allows
 * (DatabaseManager::beginFinalWrites()). The window's thread must not sit in
 * that wait: it would draw nothing meanwhile, and the user would see no sign
 * of a program that has not ended. So once begin() has been called, each
 * write runs on a thread of its own. A write that is done at once is simply
 * awaited; while one waits, this thread turns its events, and when it has
 * waited noticeDelay, a small window (EndingNotice) says what is being stored
 * and that another program holds the database, until the write is done.
 *
 * While events turn for a write, the objects of the ending lifetime (the
 * object given to the constructor and everything below it) take no queued
 * call, timer, finished job, socket activity or posted event of the program's
 * own: as when this thread sat in the wait itself, nothing reaches them
 * before their end. So nobody changes what is being written meanwhile, and no
 * new work begins. Socket notifiers that fired meanwhile are paused and
 * resumed afterwards; everything else that came for them is dropped, as it
 * would have been with the lifetime's end. Other objects (windows, the
 * termination signals, the lock of the running program) go on as before.
 *
 * Before begin() a write runs at once on the calling thread. Used on the GUI
 * thread; the writes themselves must not need the GUI thread.
 *
 * What the database refuses is kept in the file of unstored work for the
 * next start, by the keep step a write comes with: at the end as soon as the
 * write waits, so that not even a kill meanwhile loses it; before the end
 * after a refusal. What the end could not store or do is named by the
 * notice, once the writes are over, for the rest of the end's time
 * (showResult()).
 *
 * The end's time counts from the user's request to end (EndClock), and the
 * process is over within it: the writes wait for the first part of it
 * (deadline()), the notice names what they could not store until end(),
 * and the teardown that follows the handler, with the system's release of
 * the process, has the rest, until over(). The
 * notice counts down to over(), the moment the program has gone at the
 * latest.
 */
class LastWrites : public QObject
{
    Q_OBJECT

public:
    /// How long a write waits before the notice shows.
    static constexpr std::chrono::milliseconds noticeDelay{1000};
    /// How long the notice names what the end could not store, at most.
    static constexpr std::chrono::milliseconds longestResult{3000};
    /**
     * How long the teardown after the handler may take at most (see
     * teardownTime()): its own work, and the system's release of the
     * process that follows it (ProcessEnd::exitTime).
     */
    static constexpr std::chrono::milliseconds longestTeardown = std::chrono::milliseconds(1500) + ProcessEnd::exitTime;

    /**
     * How much of the end's time @p ending the notice keeps for naming what
     * could not be stored: the writes wait for what the teardown leaves.
     */
    static std::chrono::milliseconds resultTime(std::chrono::milliseconds ending);
    /// How much of the end's time @p ending the teardown after the handler keeps, last.
    static std::chrono::milliseconds teardownTime(std::chrono::milliseconds ending);

    /**
     * For the end of @p lifetime and what lies below it, the notice in the
     * colours of @p style (when there is a screen to show it on). Neither
     * is owned.
     */
    LastWrites(QObject *lifetime, GlobalAppStyle *style);
    ~LastWrites() override;

    /**
     * The end has begun; its time @p ending counts from @p asked, when the
     * user asked for it (see the class for its parts): from now on every
     * write runs apart. A later call keeps the first times.
     */
    void begin(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds ending);
    bool hasBegun() const { return m_deadline.has_value(); }
    /// When the writes of the end must be done; only once it has begun.
    std::chrono::steady_clock::time_point deadline() const { return *m_deadline; }
    /// When the notice of the end goes; only once it has begun.
    std::chrono::steady_clock::time_point end() const { return m_end; }
    /// When the program has gone at the latest; only once it has begun.
    std::chrono::steady_clock::time_point over() const { return m_over; }
    /// What the writes that follow store, one line each, for the notice.
    void setStored(const QStringList &stored);

    /**
     * Runs @p write, a write of the database; its result. @p keep keeps what
     * it stores for a later attempt (see the class): it runs on this thread,
     * once, at the end when the write waits or is refused, before the end
     * when it is refused. It must not read what the write changes (row ids):
     * at the end the write runs meanwhile.
     */
    bool write(const std::function<bool()> &write, const std::function<void()> &keep = {});

    /**
     * The end could not store @p what: kept for the next start when @p kept,
     * else not done. showResult() names it.
     */
    void notStored(const NamedWork &what, bool kept);
    /// What the end could not do (notStored() without being kept), in the order named.
    QVector<NamedWork> notDone() const { return m_notDone; }
    /// @p what, work the user started, was still running when the end's time was over. showResult() names it.
    void notFinished(const NamedWork &what);
    /// What was still running (notFinished()), in the order named.
    QVector<NamedWork> unfinished() const { return m_unfinished; }
    /**
     * When the end could not store everything and there is a screen: the
     * notice names what, until the end's time is over; with @p whyNotKept,
     * why what it could not do was not kept for the next start either
     * (UnstoredWork::refusal()).
     */
    void showResult(const QString &whyNotKept = QString());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Turns this thread's events until @p done; shows the notice once the write has waited long enough.
    void turnEventsUntil(const std::atomic<bool> &done, std::chrono::milliseconds waited);
    /// Keeps the lifetime's events away while this thread turns its events (see the class).
    void holdLifetimeEvents();
    void releaseLifetimeEvents();
    void showNotice();
    /// The notice, made on first use; null without a screen.
    EndingNotice *notice();
    /// Whether @p object is the lifetime's root or lies below it.
    bool belongsToLifetime(const QObject *object) const;

    QObject *m_lifetime;
    QPointer<GlobalAppStyle> m_style;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::chrono::steady_clock::time_point m_end;
    std::chrono::steady_clock::time_point m_over;
    QStringList m_stored;
    QVector<NamedWork> m_kept;
    QVector<NamedWork> m_notDone;
    QVector<NamedWork> m_unfinished;
    QTimer m_noticeDelay;
    std::unique_ptr<EndingNotice> m_notice;
    /// The lifetime's socket notifiers that fired while a write waited.
    QList<QPointer<QSocketNotifier>> m_pausedNotifiers;
};
