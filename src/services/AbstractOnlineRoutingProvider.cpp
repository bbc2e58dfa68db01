#include "AbstractOnlineRoutingProvider.h"

#include "MainThreadNetworkManager.h"

AbstractOnlineRoutingProvider::AbstractOnlineRoutingProvider(const QString &name, const QString &identifier,
                                                             QObject *parent)
    : AbstractRoutingProvider(name, identifier, true, parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
{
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
    QNetworkReply *reply = m_currentReply.take(sender());
    if (!reply)
        return;
    if (InteractiveRequests::isAbortedByUs(reply, error))
        Q_EMIT processingCanceled();
    else
        Q_EMIT routeCalculationFinished(nullptr, tr("Error while sending routing query. Error: '%1'")
                                                     .arg(InteractiveRequests::errorText(reply)));
}
