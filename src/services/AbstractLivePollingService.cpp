/*
 * Runs a poll cycle steered by two members: the timer and m_currentReply. A tick goes through
 * poll() to the subclass's sendPollRequest(), which hands its reply to handleNetworkReply();
 * m_currentReply then blocks further polls until networkReplyFinished() clears it and passes a
 * successful body to pollRequestFinished(). There the subclass can fetch or create users with
 * userForId() and announce new ones. An active timer is the condition both for decoding a body and
 * for applying a changed interval at once.
 */
#include "AbstractLivePollingService.h"

#include "InteractiveRequests.h"
#include "LivePollingReply.h"
#include "LivePollingServiceUser.h"
#include "MainThreadNetworkManager.h"

#include <PropertyAssign.h>

#include <QtDebug>

#include <algorithm>

AbstractLivePollingService::AbstractLivePollingService(const QString &serviceId, QObject *parent)
    : AbstractLiveService(serviceId, parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
    , m_pollTimer(this)
{
    m_pollTimer.setObjectName(QStringLiteral("pollTimer"));
    connect(&m_pollTimer, &QTimer::timeout, this, &AbstractLivePollingService::pollTimeout);
    connect(this, &AbstractLivePollingService::minIntervalChanged, this,
            &AbstractLivePollingService::updatePollInterval);
    connect(this, &AbstractLivePollingService::drawTrackChanged, this, &AbstractLivePollingService::updateDrawTrack);
}

AbstractLivePollingService::~AbstractLivePollingService()
{
    // Disconnected before the abort, so that signals it raises no longer reach the slots of an
    // object being destroyed. networkReplyFinished() therefore cannot schedule the deletion, and
    // it is done here.
    if (m_currentReply) {
        m_currentReply->disconnect(this);
        InteractiveRequests::abort(m_currentReply);
        m_currentReply->deleteLater();
    }
}

bool AbstractLivePollingService::set_drawTrack(bool drawTrack)
{
    return PropertyAssign::assign(this, m_drawTrack, drawTrack, &AbstractLivePollingService::drawTrackChanged);
}

void AbstractLivePollingService::setOptions(const QHash<QString, QString> &options)
{
    setServiceOptions(options);
    applyNameAndInterval(options);
    if (options.contains(QStringLiteral("drawTrack")))
        set_drawTrack(convertToBool(options.value(QStringLiteral("drawTrack"))));
    // Last, so that a service enabled by its options has everything else when it starts.
    applyEnabled(options);
}

QHash<QString, QString> AbstractLivePollingService::getOptions()
{
    QHash<QString, QString> options = sharedOptions();
    options.insert(QStringLiteral("drawTrack"), convertToString(m_drawTrack));
    // Added last: a subclass that inserts a key of the base replaces the base's value.
    addServiceOptions(options);
    return options;
}

void AbstractLivePollingService::startService()
{
    // On a service already running, no signal is repeated and the timer keeps its phase, but an
    // extra poll goes out if none is in flight.
    if (!m_serviceRunning) {
        m_serviceRunning = true;
        Q_EMIT serviceRunningChanged(true);
    }
    // A QTimer first fires after a full interval, so without this call the map would stay empty
    // that long.
    poll();
    if (!m_pollTimer.isActive())
        m_pollTimer.start(timerInterval(minInterval()));
}

void AbstractLivePollingService::stopService()
{
    // Stopped before the abort, so that a finished signal from the aborted reply finds the timer
    // inactive and decodes nothing. m_currentReply is left to networkReplyFinished() to clear.
    m_pollTimer.stop();
    InteractiveRequests::abort(m_currentReply);
    if (m_serviceRunning) {
        m_serviceRunning = false;
        Q_EMIT serviceRunningChanged(false);
    }
    // The map is being iterated here: code that reacts to unload() must not add or remove users.
    for (const QSharedPointer<LivePollingServiceUser> &user : qAsConst(m_users))
        user->unload();
    m_users.clear();
}

bool AbstractLivePollingService::isRunning() const
{
    // False while serviceRunningChanged(true) is being emitted, because startService() starts the
    // timer after that signal.
    return m_pollTimer.isActive();
}

void AbstractLivePollingService::handleNetworkReply(QNetworkReply *reply)
{
    // An older reply is not ended here; poll() keeps to one at a time by asking for a new one only
    // while this pointer is null.
    m_currentReply = reply;
    // The server is the user's choice: a reply is not held in memory beyond the limit.
    InteractiveRequests::limitBody(reply, LivePollingReply::maxBodySize);
    connect(reply, &QNetworkReply::finished, this, &AbstractLivePollingService::networkReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &AbstractLivePollingService::networkReplyError);
}

LivePollingServiceUser *AbstractLivePollingService::userForId(int uid, bool *isNew)
{
    *isNew = false;
    if (const auto it = m_users.constFind(uid); it != m_users.constEnd())
        return it->data();
    // Deleted on a later turn of the event loop: the map element that
    // removes itself on the user's unload() may still read it until then.
    QSharedPointer<LivePollingServiceUser> user(new LivePollingServiceUser(), &QObject::deleteLater);
    // The returned pointer is borrowed, since the map holds the owning one. It must not be kept
    // beyond stopService().
    user->set_userId(uid);
    user->set_drawTrack(m_drawTrack);
    m_users.insert(uid, user);
    *isNew = true;
    return user.data();
}

void AbstractLivePollingService::announceNewUser(LivePollingServiceUser *user)
{
    Q_EMIT addNewUser(user);
}

void AbstractLivePollingService::pollTimeout()
{
    poll();
}

void AbstractLivePollingService::poll()
{
    // A skipped tick is not made up for. With a 10 s interval and a reply that takes 25 s, the
    // ticks at 10 s and 20 s send nothing and the one at 30 s polls again.
    if (m_currentReply) {
        qDebug() << "Live polling: the previous poll is still running; this tick is skipped.";
        return;
    }
    sendPollRequest();
}

void AbstractLivePollingService::networkReplyFinished()
{
    QNetworkReply *reply = m_currentReply;
    if (!reply || sender() != reply)
        return;
    // Cleared before decoding, so that a new poll is possible from then on. The reply itself lives
    // until control returns to the event loop, which keeps readAll() below valid.
    m_currentReply.clear();
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError && m_pollTimer.isActive())
        pollRequestFinished(reply->readAll());
}

void AbstractLivePollingService::networkReplyError(QNetworkReply::NetworkError error)
{
    // Errors are only logged here. Qt emits finished after an error, and networkReplyFinished()
    // then releases the reply.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || InteractiveRequests::isAbortedByUs(reply, error))
        return;
    if (InteractiveRequests::isOversized(reply)) {
        qWarning().noquote() << "Error decoding data " + QStringLiteral("(a reply larger than %1 bytes)")
                                                              .arg(LivePollingReply::maxBodySize);
        return;
    }
    qWarning().nospace() << "AbstractLivePollingService error: " << error;
}

void AbstractLivePollingService::updatePollInterval(int intervalSec)
{
    // Setting the interval of an active timer restarts its count from now. A stopped timer needs
    // nothing, as startService() reads minInterval() itself.
    if (m_pollTimer.isActive())
        m_pollTimer.setInterval(timerInterval(intervalSec));
}

void AbstractLivePollingService::updateDrawTrack(bool drawTrack)
{
    for (const QSharedPointer<LivePollingServiceUser> &user : qAsConst(m_users))
        user->set_drawTrack(drawTrack);
}

int AbstractLivePollingService::timerInterval(int seconds)
{
    // Up to a day: beyond that the milliseconds would leave the int range.
    return std::clamp(seconds, shortestInterval, 24 * 3600) * 1000;
}
