#pragma once

#include "BackgroundNetworkRequest.h"

#include <QList>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <map>

class GlobalSettings;
class QNetworkAccessManager;
class QTimer;

/**
 * The worker of the background request queue, living in the queue's thread
 * with its own network access manager and bulk-upload timer.
 *
 * Requests wait in a store ordered by due time (equal times in arrival
 * order). At each timer tick the due ones are sent with GET one at a time,
 * each 10 ms after the previous reply; a failed send, a transfer timeout
 * included, is counted and tried again after the retry delay until the
 * request's maximum fail count is reached. An abort by slot_stopTimer() or
 * clearScheduledRequests() is not counted.
 *
 * scheduleRequest() may be called from any thread; everything else runs in
 * the worker's thread. The mutex guards only the store.
 */
class BackgroundNetworkThreadImpl : public QObject
{
    Q_OBJECT

public:
    /// @p settings gives the retry delay (backgroundRequestRetryDelay, seconds); without it 300 s.
    explicit BackgroundNetworkThreadImpl(GlobalSettings *settings, QObject *parent = nullptr);
    ~BackgroundNetworkThreadImpl() override;

    /**
     * Stores @p request under its due time when it has failed fewer times
     * than its maximum; else drops it with the warning "Request has reached
     * maximum fail count.". Any thread.
     */
    void scheduleRequest(const QSharedPointer<BackgroundNetworkRequest> &request);
    /// Aborts the request in flight (uncounted) and empties the store.
    void clearScheduledRequests();
    /// Moves up to @p maxCount due requests, earliest first, from the store to @p requests.
    void takeScheduledRequest(int maxCount, QList<QSharedPointer<BackgroundNetworkRequest>> &requests);
    /// The number of due requests at the front of the store.
    int numberOfScheduledRequests();

public Q_SLOTS:
    /// Starts the bulk-upload timer with @p intervalMS; a timer already running with it runs on.
    void slot_startTimer(int intervalMS);
    /// Stops the timer, aborts the request in flight (uncounted) and empties the store.
    void slot_stopTimer();

private Q_SLOTS:
    void pendingRequestsTimerTimeout();
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);

private:
    /// The hook for the body of a successful reply; the queue needs none.
    void processRequestResult(const QSharedPointer<BackgroundNetworkRequest> &request, const QByteArray &data);
    /// Under the mutex: aborts the reply in flight and empties the store.
    void clearLocked();

    static BackgroundNetworkThreadImpl *s_instance;

    QMutex m_mutex;
    /// Seconds; a copy of the setting, updated in this thread when it changes.
    int m_retryDelay = 300;
    QSharedPointer<QNetworkAccessManager> m_networkManager;
    QPointer<QNetworkReply> m_currentReply;
    QSharedPointer<BackgroundNetworkRequest> m_currentRequest;
    QSharedPointer<QTimer> m_timer;
    /// By due time; equal due times in arrival order (std::multimap inserts after equal keys).
    std::multimap<qint64, QSharedPointer<BackgroundNetworkRequest>> m_requests;
};
