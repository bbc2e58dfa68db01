/*
 * Carries one elevation request over the network. A subclass hands its reply to
 * handleNetworkReply(), m_currentReply watches it, and one of two slots ends it: the body goes to
 * processReceivedData(), or a failure becomes a cancel signal or an error answer.
 */
#include "AbstractOnlineAltitudeProvider.h"

#include <MainThreadNetworkManager.h>

AbstractOnlineAltitudeProvider::AbstractOnlineAltitudeProvider(const QString &name, const QString &identifier,
                                                               QObject *parent)
    : AbstractAltitudeDataProvider(name, identifier, true, parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
    , m_currentReply(maxReplyBytes)
{
    // Qt needs the enum registered under this name to carry it through a queued connection.
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
}

AbstractOnlineAltitudeProvider::~AbstractOnlineAltitudeProvider() = default;

void AbstractOnlineAltitudeProvider::cancelRequest()
{
    m_currentReply.cancel();
}

void AbstractOnlineAltitudeProvider::handleNetworkReply(QNetworkReply *reply, const QList<QGeoCoordinate> &coordinates)
{
    // Stored before the reply is watched, so that requestedPoints() already fits when a slot runs.
    m_requestedPoints = coordinates;
    m_currentReply.start(reply, this, &AbstractOnlineAltitudeProvider::networkReplyFinished,
                         &AbstractOnlineAltitudeProvider::networkReplyError);
}

void AbstractOnlineAltitudeProvider::networkReplyFinished()
{
    // A failed reply has been taken by the error slot already.
    if (QNetworkReply *reply = m_currentReply.take(sender()))
        processReceivedData(reply->readAll());
}

void AbstractOnlineAltitudeProvider::networkReplyError(QNetworkReply::NetworkError error)
{
    m_currentReply.endWithError(
        sender(), error, [this]() { Q_EMIT processingCanceled(); },
        [this](const QString &reason) {
            answerError(tr("Error while sending elevation request query. Error: '%1'").arg(reason));
        });
}
