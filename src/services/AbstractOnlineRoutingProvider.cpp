/*
 * Connects a routing calculation to a single running reply held by m_currentReply. A subclass
 * sends its request and passes the reply to handleNetworkReply(); from there either the finished
 * slot hands the body to processReceivedData() or the error slot reports the failure.
 */
#include "AbstractOnlineRoutingProvider.h"

#include "MainThreadNetworkManager.h"

AbstractOnlineRoutingProvider::AbstractOnlineRoutingProvider(const QString &name, const QString &identifier,
                                                             QObject *parent)
    : AbstractRoutingProvider(name, identifier, true, parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
    , m_currentReply(maxReplyBytes)
{
    // Queued connections look up argument types in Qt's meta-type system, so the error code is
    // registered under the name used in the slot's signature.
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
}

AbstractOnlineRoutingProvider::~AbstractOnlineRoutingProvider() = default;

void AbstractOnlineRoutingProvider::cancelRequest()
{
    m_currentReply.cancel();
}

void AbstractOnlineRoutingProvider::handleNetworkReply(QNetworkReply *reply)
{
    m_currentReply.start(reply, this, &AbstractOnlineRoutingProvider::networkReplyFinished,
                         &AbstractOnlineRoutingProvider::networkReplyError);
}

void AbstractOnlineRoutingProvider::networkReplyFinished()
{
    // A failed reply has been taken by the error slot already.
    if (QNetworkReply *reply = m_currentReply.take(sender()))
        processReceivedData(reply->readAll());
}

void AbstractOnlineRoutingProvider::networkReplyError(QNetworkReply::NetworkError error)
{
    // One of two callbacks answers the calculation: the first for a cancelled request, the second
    // with a null route and the reason as text.
    m_currentReply.endWithError(
        sender(), error, [this]() { Q_EMIT processingCanceled(); },
        [this](const QString &reason) {
            Q_EMIT routeCalculationFinished(nullptr, tr("Error while sending routing query. Error: '%1'").arg(reason));
        });
}
