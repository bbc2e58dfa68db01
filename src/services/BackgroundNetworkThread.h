#pragma once

#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSharedPointer>
#include <QThread>

class BackgroundNetworkRequest;
class BackgroundNetworkThreadImpl;
class GlobalSettings;

/**
 * The thread of the background request queue, which sends the live-tracking
 * uploads nobody waits for (BackgroundNetworkThreadImpl).
 *
 * The thread starts in the constructor, which returns once the worker
 * exists, so that nothing scheduled or signalled right after construction is
 * lost however slowly the thread starts; the worker exists while run() runs.
 * startTimer() and stopTimer() reach the worker queued, scheduleRequest()
 * directly from the calling thread.
 */
class BackgroundNetworkThread : public QThread
{
    Q_OBJECT

public:
    /// Starts the thread and waits for its worker; @p settings gives the retry delay.
    explicit BackgroundNetworkThread(GlobalSettings *settings, QObject *parent = nullptr);
    /// Ends the thread's event loop and waits for it; requests still stored are dropped.
    ~BackgroundNetworkThread() override;

    /**
     * Takes ownership of @p request and queues it. Before the worker exists
     * and after it has gone the request is deleted with the warning
     * "BackgroundNetworkThread impl NULL". Any thread.
     */
    void scheduleRequest(BackgroundNetworkRequest *request);

Q_SIGNALS:
    void stopTimer();
    void startTimer(int intervalMS);

protected:
    void run() override;

private:
    QPointer<GlobalSettings> m_settings;
    /// Set and cleared by run(), read by scheduleRequest() on other threads.
    QMutex m_workerMutex;
    QSharedPointer<BackgroundNetworkThreadImpl> m_worker;
    /// Released by run() once the worker is made and connected.
    QSemaphore m_workerMade;
};
