/*
 * Gives network requests shared defaults and tells apart the ways a reply can end early. prepare()
 * fills in redirect policy, timeout and encoding where the caller set none. limitBody() and
 * abort() mark the reply itself before they abort it, and isAbortedByUs() and errorText() read
 * those marks later. RunningReply holds one reply: take() hands it over when it ends, cancel()
 * lets its signals through, and abandon() silences it.
 */
#include "InteractiveRequests.h"

#include "GlobalSettings.h"
#include "WebAddress.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

int s_transferTimeout = 30000;
const char *const AbortedByUs = "ombrelinAbortedByUs";
/// The body limit that a reply went beyond.
const char *const OversizedAt = "ombrelinOversizedAt";

} // namespace

int InteractiveRequests::transferTimeout()
{
    return s_transferTimeout;
}

void InteractiveRequests::setTransferTimeout(int milliseconds)
{
    s_transferTimeout = milliseconds;
}

QNetworkRequest InteractiveRequests::newRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    prepare(request);
    return request;
}

void InteractiveRequests::prepare(QNetworkRequest &request)
{
    // Qt follows no redirect by default: a 301 would arrive as an empty success.
    if (!request.attribute(QNetworkRequest::RedirectPolicyAttribute).isValid())
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(s_transferTimeout);
    // Without it Qt asks for gzip and inflates the body before any limit sees it.
    if (!request.hasRawHeader("Accept-Encoding"))
        request.setRawHeader("Accept-Encoding", "identity");
}

void InteractiveRequests::limitBody(QNetworkReply *reply, qint64 maxBytes)
{
    const auto check = [reply, maxBytes] {
        if (!reply->isRunning() || isOversized(reply))
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // The announced length stops a reply before its body comes, the buffered bytes one without
        // a length. With a limit of 1000, 1000 unread bytes pass and 1001 abort; bytes already
        // read no longer count.
        if (reply->bytesAvailable() > maxBytes || (announced.isValid() && announced.toLongLong() > maxBytes)) {
            reply->setProperty(OversizedAt, maxBytes);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

bool InteractiveRequests::isOversized(const QNetworkReply *reply)
{
    return reply->property(OversizedAt).isValid();
}

void InteractiveRequests::abort(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->setProperty(AbortedByUs, true);
    reply->abort();
}

bool InteractiveRequests::isAbortedByUs(const QNetworkReply *reply, QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::OperationCanceledError && reply->property(AbortedByUs).toBool();
}

QString InteractiveRequests::errorText(const QNetworkReply *reply)
{
    const QUrl url = reply->url();
    const QString shownAddress =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
    const Notation notation = GlobalSettings::getInstance()->interfaceNotation();
    // Tested first, since the abort for size also ends in OperationCanceledError and would read as
    // a timeout below.
    if (isOversized(reply))
        return QObject::tr("The answer of %1 is larger than %2.")
            .arg(shownAddress, notation.fileSize(reply->property(OversizedAt).toLongLong()));
    // A reply stopped by abort() would get this text too, so isAbortedByUs() has to be asked
    // beforehand.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QObject::tr("No answer from %1 within %2 seconds.")
            .arg(shownAddress, notation.significant(reply->request().transferTimeout() / 1000.0, 6));

    // The address in Qt's text may hold decoded spaces, which end the
    // address for WebAddress::withoutSecrets: its known forms go first.
    QString text = reply->errorString();
    for (const QString &form : {url.toString(), url.toDisplayString(), url.toString(QUrl::FullyEncoded)})
        text.replace(form, shownAddress);
    return WebAddress::withoutSecrets(text);
}

QString InteractiveRequests::coordinateText(double value)
{
    QString text = QString::number(value, 'f', 6);
    // 47.500000 becomes 47.5 and 100.000000 becomes 100, as the point stops the loop before the
    // zeros of the whole part. A tiny negative such as -0.0000001 is cut down to -0 and returned
    // as 0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString InteractiveRequests::generalNumber(double value)
{
    // Six significant digits, with an exponent for large values: 1234567 gives 1.23457e+06.
    return QString::number(value, 'g', 6);
}

RunningReply::~RunningReply()
{
    if (m_reply) {
        m_reply->disconnect();
        m_reply->deleteLater();
    }
}

void RunningReply::cancel()
{
    InteractiveRequests::abort(m_reply);
}

QNetworkReply *RunningReply::take(QObject *sender)
{
    QNetworkReply *reply = m_reply;
    // A late signal from a reply since replaced gives null, which the caller must ignore. The
    // reply returned stays readable until control is back in the event loop.
    if (!reply || sender != reply)
        return nullptr;
    m_reply.clear();
    reply->deleteLater();
    return reply;
}

void RunningReply::abandon()
{
    if (QNetworkReply *older = m_reply) {
        m_reply.clear();
        // The abort emits its signals at once, so the connections go first to keep it silent.
        older->disconnect();
        InteractiveRequests::abort(older);
        older->deleteLater();
    }
}
