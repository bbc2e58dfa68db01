/*
 * Sends stored GET requests one after another and puts failed ones back for a later try. A timer
 * tick takes the earliest due request; m_currentReply marks it as in flight until
 * networkReplyFinished() clears it and plans the next check 10 ms later. On a failure
 * networkReplyError() runs first and stores the request again under a new due time. Stopping and
 * clearing share clearLocked(), whose abort reaches the same two slots.
 */
#include "BackgroundNetworkThreadImpl.h"

#include "InteractiveRequests.h"

#include <GlobalSettings.h>

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>
#include <QtDebug>

BackgroundNetworkThreadImpl *BackgroundNetworkThreadImpl::s_instance = nullptr;

BackgroundNetworkThreadImpl::BackgroundNetworkThreadImpl(GlobalSettings *settings, QObject *parent)
    : QObject(parent)
    , m_networkManager(new QNetworkAccessManager())
    , m_timer(new QTimer())
{
    s_instance = this;
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
    connect(m_timer.data(), &QTimer::timeout, this, &BackgroundNetworkThreadImpl::pendingRequestsTimerTimeout);
    if (settings) {
        m_retryDelay = settings->backgroundRequestRetryDelay();
        // Queued into this worker's thread, so the copy is only touched here.
        connect(settings, &GlobalSettings::backgroundRequestRetryDelayChanged, this,
                [this](int seconds) { m_retryDelay = seconds; });
    }
}

BackgroundNetworkThreadImpl::~BackgroundNetworkThreadImpl()
{
    if (s_instance == this)
        s_instance = nullptr;
    // The replies belong to the manager, which goes with this worker.
    if (m_currentReply)
        m_currentReply->disconnect(this);
}

void BackgroundNetworkThreadImpl::scheduleRequest(const QSharedPointer<BackgroundNetworkRequest> &request)
{
    // With a maximum of 3, the first two failures are stored again and the third is dropped, which
    // makes three sends in all.
    if (request->failCount >= request->maxFailCount) {
        qWarning() << "Request has reached maximum fail count.";
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_requests.emplace(request->dueTime, request);
}

void BackgroundNetworkThreadImpl::slot_startTimer(int intervalMS)
{
    // Restarting a running timer would push its next tick a whole interval away, so repeated calls
    // could hold it off.
    if (m_timer->isActive() && m_timer->interval() == intervalMS)
        return;
    m_timer->stop();
    m_timer->start(intervalMS);
}

void BackgroundNetworkThreadImpl::slot_stopTimer()
{
    m_timer->stop();
    QMutexLocker locker(&m_mutex);
    clearLocked();
}

void BackgroundNetworkThreadImpl::clearScheduledRequests()
{
    QMutexLocker locker(&m_mutex);
    clearLocked();
}

// Needs m_mutex held, which is not recursive: the mark set by the abort makes networkReplyError()
// return before scheduleRequest() would lock it again.
void BackgroundNetworkThreadImpl::clearLocked()
{
    // The abort emits the reply's signals at once; their slots take no lock.
    InteractiveRequests::abort(m_currentReply);
    m_requests.clear();
}

void BackgroundNetworkThreadImpl::takeScheduledRequest(int maxCount,
                                                       QList<QSharedPointer<BackgroundNetworkRequest>> &requests)
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The store is sorted, so the first entry not yet due ends the loop: with keys 1000, 2000 and
    // 9000 at time 2500, a maxCount of 5 takes two.
    for (int i = 0; i < maxCount && !m_requests.empty() && m_requests.begin()->first <= now; ++i) {
        requests.append(m_requests.begin()->second);
        m_requests.erase(m_requests.begin());
    }
}

int BackgroundNetworkThreadImpl::numberOfScheduledRequests()
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    int count = 0;
    for (auto it = m_requests.cbegin(); it != m_requests.cend() && it->first <= now; ++it)
        ++count;
    return count;
}

void BackgroundNetworkThreadImpl::pendingRequestsTimerTimeout()
{
    if (m_currentReply) {
        qWarning() << "Pending request. Returning.";
        return;
    }
    qDebug() << "CHECK " << thread() << ", " << m_timer->thread() << " count: " << [this] {
        QMutexLocker locker(&m_mutex);
        return int(m_requests.size());
    }();

    QList<QSharedPointer<BackgroundNetworkRequest>> taken;
    takeScheduledRequest(1, taken);
    if (taken.isEmpty())
        return;
    m_currentRequest = taken.first();
    // Only a copy is prepared, so a retry starts again from the request as it was scheduled.
    QNetworkRequest request = m_currentRequest->request;
    InteractiveRequests::prepare(request);
    QNetworkReply *reply = m_networkManager->get(request);
    m_currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, &BackgroundNetworkThreadImpl::networkReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &BackgroundNetworkThreadImpl::networkReplyError);
    // A reply that finished before the connections were made would otherwise leave m_currentReply
    // set and block the later ticks.
    if (reply->isFinished())
        networkReplyFinished();
}

void BackgroundNetworkThreadImpl::networkReplyFinished()
{
    if (!m_currentReply)
        return;
    if (m_currentReply->error() == QNetworkReply::NoError && m_currentRequest)
        processRequestResult(m_currentRequest, m_currentReply->readAll());
    m_currentRequest.reset();
    m_currentReply->deleteLater();
    m_currentReply.clear();
    QTimer::singleShot(10, this, &BackgroundNetworkThreadImpl::pendingRequestsTimerTimeout);
}

void BackgroundNetworkThreadImpl::networkReplyError(QNetworkReply::NetworkError error)
{
    // A transfer timeout gives the same error code as our own abort but lacks the mark, so it is
    // counted.
    if (!m_currentReply || !m_currentRequest || InteractiveRequests::isAbortedByUs(m_currentReply, error))
        return;
    qWarning().noquote() << "Error: " + InteractiveRequests::errorText(m_currentReply);
    m_currentRequest->failCount += 1;
    // With the default of 300 s the next try is due 300,000 ms from now; widening to qint64 first
    // keeps a long delay from overflowing int.
    m_currentRequest->dueTime = QDateTime::currentMSecsSinceEpoch() + qint64(m_retryDelay) * 1000;
    scheduleRequest(m_currentRequest);
}

void BackgroundNetworkThreadImpl::processRequestResult(const QSharedPointer<BackgroundNetworkRequest> &,
                                                       const QByteArray &)
{
}
