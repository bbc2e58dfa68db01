/*
 * Sends search and lookup requests through one shared reply slot, m_currentReply, and routes each
 * outcome by requestKind(). A request passes from get() to handleNetworkReply(); the finished slot
 * then picks the matching parser, and the error slot picks the matching finished signal.
 */
#include "AbstractOnlineSearchProvider.h"

#include "MainThreadNetworkManager.h"
#include "SearchResult.h"

#include <QNetworkAccessManager>

AbstractOnlineSearchProvider::AbstractOnlineSearchProvider(const QString &name, const QString &identifier,
                                                           QObject *parent)
    : AbstractSearchProvider(name, identifier, true, parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
    , m_currentReply(maxReplyBytes)
{
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
}

AbstractOnlineSearchProvider::~AbstractOnlineSearchProvider() = default;

void AbstractOnlineSearchProvider::cancelRequest()
{
    m_currentReply.cancel();
}

void AbstractOnlineSearchProvider::get(const QNetworkRequest &request)
{
    // The manager returns the reply before any of its signals are delivered, so connecting it
    // afterwards misses none.
    handleNetworkReply(m_networkManager->get(request));
}

void AbstractOnlineSearchProvider::handleNetworkReply(QNetworkReply *reply)
{
    m_currentReply.start(reply, this, &AbstractOnlineSearchProvider::networkReplyFinished,
                         &AbstractOnlineSearchProvider::networkReplyError);
}

void AbstractOnlineSearchProvider::networkReplyFinished()
{
    // A failed reply has been taken by the error slot already.
    QNetworkReply *reply = m_currentReply.take(sender());
    // Null means that the sender is not the running reply, so there is no body to parse.
    if (!reply)
        return;
    const QByteArray data = reply->readAll();
    // The kind is read when the reply arrives, not when it was sent, so it has to stay that of the
    // running request until then.
    if (requestKind() == SearchRequest)
        processReceivedSearchData(data);
    else
        processReceivedWhatIsHereData(data);
}

void AbstractOnlineSearchProvider::networkReplyError(QNetworkReply::NetworkError error)
{
    // Cancelling is answered the same way for both kinds; a failure must go to the signal its
    // caller waits for, with an empty or null result beside the message.
    m_currentReply.endWithError(
        sender(), error, [this]() { Q_EMIT processingCanceled(); },
        [this](const QString &reason) {
            const QString message = tr("Error while sending search query. Error: '%1'").arg(reason);
            if (requestKind() == SearchRequest)
                Q_EMIT searchFinished({}, message);
            else
                Q_EMIT whatIsHereFinished(nullptr, message);
        });
}
