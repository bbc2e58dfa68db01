#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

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
 */
class LastWrites : public QObject
{
    Q_OBJECT

public:
    /// How long a write waits before the notice shows.
    static constexpr std::chrono::milliseconds noticeDelay{1000};

    /**
     * For the end of @p lifetime and what lies below it, the notice in the
     * colours of @p style (when there is a screen to show it on). Neither
     * is owned.
     */
    LastWrites(QObject *lifetime, GlobalAppStyle *style);
    ~LastWrites() override;

    /**
     * The end has begun and may wait for the database until @p deadline:
     * from now on every write runs apart. A later call keeps the first
     * deadline.
     */
    void begin(std::chrono::steady_clock::time_point deadline);
    bool hasBegun() const { return m_deadline.has_value(); }
    /// What the writes that follow store, one line each, for the notice.
    void setStored(const QStringList &stored);

    /// Runs @p write, a write of the database; its result.
    bool write(const std::function<bool()> &write);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Turns this thread's events until @p done; shows the notice once the write has waited long enough.
    void turnEventsUntil(const std::atomic<bool> &done, std::chrono::milliseconds waited);
    void showNotice();
    /// Whether @p object is the lifetime's root or lies below it.
    bool belongsToLifetime(const QObject *object) const;

    QObject *m_lifetime;
    QPointer<GlobalAppStyle> m_style;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    QStringList m_stored;
    QTimer m_noticeDelay;
    std::unique_ptr<EndingNotice> m_notice;
    /// The lifetime's socket notifiers that fired while a write waited.
    QList<QPointer<QSocketNotifier>> m_pausedNotifiers;
};
