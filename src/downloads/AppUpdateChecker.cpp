/*
 * Sends one HTTP request and turns the JSON answer into one closing signal. checkForUpdates()
 * keeps the reply in m_currentReply, and the finish, cancel and destructor paths start from that
 * pointer: null means that no check is in flight. When a transfer fails, networkReplyError() only
 * logs, and networkReplyFinished() sets m_failure and reports the end.
 */
#include "AppUpdateChecker.h"

#include <DefaultMapServers.h>
#include <InteractiveRequests.h>
#include <MainThreadNetworkManager.h>
#include <WebAddress.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QtDebug>

#ifndef OMBRELIN_RELEASE_NUMBER
#error "The build defines the release number."
#endif

AppUpdateChecker::AppUpdateChecker(QObject *parent)
    : QObject(parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
{
    // A queued connection can carry the error enum only once its type is registered.
    qRegisterMetaType<QNetworkReply::NetworkError>();
}

AppUpdateChecker::~AppUpdateChecker()
{
    if (m_currentReply) {
        // Disconnected first, so that no late signal of the reply reaches a half-destroyed object.
        m_currentReply->disconnect(this);
        m_currentReply->deleteLater();
    }
}

int AppUpdateChecker::runningRelease()
{
    return OMBRELIN_RELEASE_NUMBER;
}

bool AppUpdateChecker::isNewerRelease(const QJsonValue &announced, int running)
{
    // With 110 running, 111 is newer and 110 is not. The string "111" reads as 0, so a malformed
    // version never counts as newer.
    return announced.toInt(0) > running;
}

void AppUpdateChecker::checkForUpdates()
{
    const QString address =
        DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost)
        + QStringLiteral("/checkupdates.php?sys=%1&email=%2").arg(QStringLiteral("linux"), QString());
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    // Follows redirects, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that stops sending ends the check after the transfer timeout.
    InteractiveRequests::prepare(request);
    // Keeps the reason of an earlier check from showing for this one.
    m_failure.clear();
    m_currentReply = m_networkManager->get(request);
    InteractiveRequests::limitBody(m_currentReply, maxReplyBytes);
    connect(m_currentReply, &QNetworkReply::finished, this, &AppUpdateChecker::networkReplyFinished);
    connect(m_currentReply, &QNetworkReply::errorOccurred, this,
            &AppUpdateChecker::networkReplyError);
}

void AppUpdateChecker::cancelRequest()
{
    QNetworkReply *reply = m_currentReply;
    if (!reply)
        return;
    // abort() emits errorOccurred and finished at once. Clearing the pointer and disconnecting
    // first keep both slots out, so checkCanceled() is the only signal of the end.
    m_currentReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Q_EMIT checkCanceled();
}

void AppUpdateChecker::networkReplyFinished()
{
    QNetworkReply *reply = m_currentReply;
    if (!reply)
        return;
    QString newVersionUrl;
    bool error = reply->error() != QNetworkReply::NoError;
    if (error)
        m_failure = InteractiveRequests::errorText(reply);
    if (!error) {
        const QByteArray body = reply->readAll();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        // Harmless before the parse check: a failed parse or a JSON array gives an empty object,
        // and the array then fails the test for the two keys.
        const QJsonObject answer = document.object();
        if (parseError.error != QJsonParseError::NoError) {
            qWarning().noquote() << "Error decoding data " + QString::fromUtf8(body);
            error = true;
        } else if (!answer.contains(QLatin1String("version")) || !answer.contains(QLatin1String("url"))) {
            error = true;
        } else if (isNewerRelease(answer.value(QLatin1String("version")), runningRelease())) {
            newVersionUrl = answer.value(QLatin1String("url")).toString();
            // The address goes to the web browser: nothing else may come from the answer.
            if (!WebAddress::isWeb(QUrl(newVersionUrl, QUrl::StrictMode))) {
                qWarning().noquote() << "AppUpdateChecker: the release page is no web address:"
                                     << newVersionUrl;
                newVersionUrl.clear();
                error = true;
            }
        }
    }
    // Cleared before the signal, so that a receiver calling cancelRequest() finds nothing to end.
    // The reply is still emitting finished, hence deleteLater() rather than delete.
    m_currentReply = nullptr;
    reply->deleteLater();
    Q_EMIT checkFinished(newVersionUrl, error);
}

void AppUpdateChecker::networkReplyError(QNetworkReply::NetworkError error)
{
    // An oversized answer is logged by its own text, since the bare network error would not tell
    // its cause.
    if (m_currentReply && InteractiveRequests::isOversized(m_currentReply)) {
        qWarning().noquote() << "AppUpdateChecker error: " + InteractiveRequests::errorText(m_currentReply);
        return;
    }
    // The user's cancel disconnects the reply first: a cancel error here is the transfer timeout.
    qWarning().noquote().nospace() << "AppUpdateChecker error: "
                                   << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
}
