#include "HttpFileDownloader.h"

#include <InteractiveRequests.h>
#include <MainThreadNetworkManager.h>
#include <WebAddress.h>

#include <QBuffer>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtDebug>

namespace {

/**
 * The most body bytes a reply holds before the downloader takes them. Without
 * a bound Qt keeps reading into memory while the disk lags behind, which for
 * a file of several gigabytes can take all of it; small steady chunks also
 * reach the disk faster than a few huge ones.
 */
constexpr qint64 ReadBufferSize = 256 * 1024;

bool isSuccess(const QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

/// The bytes and the total of a "bytes FIRST-LAST/TOTAL" Content-Range; total -1 for "*".
bool parseContentRange(const QByteArray &value, qint64 &first, qint64 &last, qint64 &total)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    first = match.captured(1).toLongLong(&ok);
    last = match.captured(2).toLongLong();
    total = match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong();
    return ok && last >= first && (total < 0 || last < total);
}

/// The validator of the file an answer carries: its strong ETag, else its Last-Modified; empty for none.
QString validatorOf(const QNetworkReply *reply)
{
    if (reply->hasRawHeader("ETag")) {
        const QByteArray etag = reply->rawHeader("ETag").trimmed();
        return etag.startsWith("W/") ? QString() : QString::fromLatin1(etag);
    }
    return QString::fromLatin1(reply->rawHeader("Last-Modified").trimmed());
}

} // namespace

QString HttpFileDownloader::downloadError(const QString &reason)
{
    return tr("Error while downloading file: '%1'").arg(reason);
}

QString HttpFileDownloader::openError()
{
    return tr("Error while opening device for writing.");
}

HttpFileDownloader::HttpFileDownloader(bool reportCancelAsError, QObject *parent)
    : QObject(parent)
    , m_networkManager(MainThreadNetworkManager::getInstance())
    , m_reportCancelAsError(reportCancelAsError)
{
    connect(this, &HttpFileDownloader::signal_resumeDownloadInternal, this,
            &HttpFileDownloader::resumeDownloadInternal);
    connect(this, &HttpFileDownloader::signal_startDownloadInternal, this,
            &HttpFileDownloader::startDownloadInternal);
}

HttpFileDownloader::~HttpFileDownloader()
{
    dropReply();
}

bool HttpFileDownloader::startDownload(const QUrl &url)
{
    if (refusedWhileBusy())
        return false;
    m_buffer.clear();
    return startDownload(url, new QBuffer(&m_buffer, this));
}

bool HttpFileDownloader::startDownload(const QUrl &url, QIODevice *device)
{
    if (!prepare(url, device))
        return false;
    m_buffer.clear();
    Q_EMIT signal_startDownloadInternal();
    return true;
}

bool HttpFileDownloader::resumeDownload(const QUrl &url, QIODevice *device, const QString &validator)
{
    if (!prepare(url, device))
        return false;
    m_validator = validator;
    Q_EMIT signal_resumeDownloadInternal();
    return true;
}

bool HttpFileDownloader::refusedWhileBusy() const
{
    // One download at a time: a second start would take over the first one's
    // reply and leave its device without an end signal.
    if (m_busy)
        qWarning() << "HttpFileDownloader: a download is in flight; refusing to start another one.";
    return m_busy;
}

bool HttpFileDownloader::prepare(const QUrl &url, QIODevice *device)
{
    if (refusedWhileBusy() || !device)
        return false;
    m_busy = true;
    m_device = device;
    m_url = url;
    m_contentLength = 0;
    m_requestedFrom = -1;
    m_bodyStarted = false;
    m_totalSize = -1;
    m_keptBytes = 0;
    m_validator.clear();
    m_headValidator.clear();
    return true;
}

void HttpFileDownloader::cancelDownload()
{
    InteractiveRequests::abort(m_reply);
}

void HttpFileDownloader::clearBuffer()
{
    m_buffer.clear();
}

QNetworkRequest HttpFileDownloader::request() const
{
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    // Follows redirects, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt would unpack gzip and deflate bodies on its own: the bytes on disk
    // would no longer be the file's, nor match byte ranges and lengths.
    request.setRawHeader("Accept-Encoding", "identity");
    // A server that stops sending ends the download after the transfer timeout.
    InteractiveRequests::prepare(request);
    return request;
}

bool HttpFileDownloader::abandonedWithoutDevice()
{
    if (m_device)
        return false;
    dropReply();
    m_busy = false;
    return true;
}

bool HttpFileDownloader::openDevice()
{
    if (abandonedWithoutDevice())
        return false;
    QIODevice *device = m_device;
    if (!WebAddress::isWeb(m_url)) {
        finish(downloadError(tr("only http and https addresses are downloaded")));
        return false;
    }
    if (!(device->isOpen() ? device->isWritable() : device->open(QIODevice::ReadWrite))) {
        finish(openError());
        return false;
    }
    return true;
}

void HttpFileDownloader::startDownloadInternal()
{
    if (openDevice())
        get(-1, -1);
}

void HttpFileDownloader::resumeDownloadInternal()
{
    if (!openDevice())
        return;
    // The HEAD follows redirects like the GET, so that both ask the same server.
    m_reply = m_networkManager->head(request());
    connect(m_reply, &QNetworkReply::finished, this, &HttpFileDownloader::networkReplyFinishedHead);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &HttpFileDownloader::networkReplyError);
}

void HttpFileDownloader::networkReplyFinishedHead()
{
    QNetworkReply *reply = m_reply;
    if (!reply || abandonedWithoutDevice() || reply->error() != QNetworkReply::NoError)
        return;
    QIODevice *device = m_device;
    const bool ranges = reply->rawHeader("Accept-Ranges").compare("bytes", Qt::CaseInsensitive) == 0;
    m_contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    m_headValidator = validatorOf(reply);
    // The bytes on the device belong to this file only while the server names it as before.
    const bool sameFile = !m_validator.isEmpty() && m_headValidator == m_validator;
    dropReply();

    const qint64 size = device->size();
    if (m_contentLength > 0) {
        m_totalSize = m_contentLength;
        if (sameFile && size == m_contentLength) {
            // Nothing is missing; asking for the bytes after the last one would only fail.
            m_keptBytes = size;
            finish(QString());
            return;
        }
    }
    // A file longer than the server's is no beginning of it: it is rewritten.
    const bool continuable = sameFile && ranges && (m_contentLength <= 0 || size < m_contentLength);
    get(continuable ? size : -1, m_contentLength);
}

void HttpFileDownloader::get(qint64 firstByte, qint64 lastByte)
{
    QNetworkRequest request = this->request();
    m_requestedFrom = firstByte;
    m_bodyStarted = false;
    if (firstByte >= 0) {
        QByteArray range = "bytes=" + QByteArray::number(firstByte) + '-';
        if (lastByte > 0)
            range += QByteArray::number(lastByte);
        request.setRawHeader("Range", range);
        // Should the file change after the HEAD, the server sends all of the new one instead.
        request.setRawHeader("If-Range", m_validator.toLatin1());
    }
    handleNetworkReply(m_networkManager->get(request));
}

void HttpFileDownloader::handleNetworkReply(QNetworkReply *reply)
{
    m_reply = reply;
    reply->setReadBufferSize(ReadBufferSize);
    connect(reply, &QNetworkReply::finished, this, &HttpFileDownloader::networkReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpFileDownloader::networkReplyError);
    connect(reply, &QNetworkReply::readyRead, this, &HttpFileDownloader::readyRead);
    connect(reply, &QNetworkReply::downloadProgress, this,
            &HttpFileDownloader::downloadProgressHandler);
    if (reply->isFinished())
        networkReplyFinished();
}

bool HttpFileDownloader::beginBody(QNetworkReply *reply)
{
    m_bodyStarted = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 206)
        return beginWholeBody(reply); // also when a part was asked for
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1;
    const qint64 expected = qMax<qint64>(0, m_requestedFrom);
    if (m_requestedFrom >= 0 && validatorOf(reply) != m_validator) {
        // A server that ignores If-Range sends the part of whatever file it
        // has now; behind bytes of another file it would make a file of two.
        // The whole file is asked for instead, once: that request has no range.
        dropReply();
        get(-1, -1);
        return false;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Appending is right only where the part begins at the bytes on disk, and
    // only for a part of the file whose length the HEAD told.
    if (!parseContentRange(reply->rawHeader("Content-Range"), first, last, total) || first != expected
        || (first > 0 && first != m_device->size())
        || (length.isValid() && length.toLongLong() != last - first + 1)
        || (total >= 0 && m_contentLength > 0 && total != m_contentLength)) {
        finish(downloadError(tr("the server's partial answer does not continue the file")));
        return false;
    }
    if (total >= 0)
        m_totalSize = total;
    else if (length.isValid())
        m_totalSize = first + length.toLongLong();
    if (!refuseBeyondLimit())
        return false;
    if (first == 0)
        return rewriteDeviceFor(reply);
    m_keptBytes = first;
    if (!m_device->seek(first)) {
        finish(openError());
        return false;
    }
    Q_EMIT answerArrived();
    return true;
}

bool HttpFileDownloader::beginWholeBody(QNetworkReply *reply)
{
    if (validatorOf(reply) != m_headValidator) {
        // The file changed after the HEAD, or a cache answered the HEAD:
        // what it told of the length is about another file.
        m_contentLength = 0;
        m_totalSize = -1;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        m_totalSize = length.toLongLong();
    return refuseBeyondLimit() && rewriteDeviceFor(reply);
}

bool HttpFileDownloader::rewriteDeviceFor(QNetworkReply *reply)
{
    m_keptBytes = 0;
    if (!rewriteDevice())
        return false;
    // Only now: until the old bytes are gone, they are still of the file the old validator names.
    m_validator = validatorOf(reply);
    Q_EMIT answerArrived();
    return true;
}

bool HttpFileDownloader::refuseBeyondLimit()
{
    // A stated length beyond the limit ends the download before its first byte.
    const QString tooLong = beyondLimit(m_totalSize);
    if (tooLong.isEmpty())
        return true;
    finish(tooLong);
    return false;
}

bool HttpFileDownloader::rewriteDevice()
{
    QIODevice *device = m_device;
    bool emptied = false;
    if (auto *file = qobject_cast<QFileDevice *>(device))
        emptied = file->size() == 0 || file->resize(0);
    else if (auto *buffer = qobject_cast<QBuffer *>(device))
        emptied = (buffer->buffer().clear(), true);
    else
        emptied = device->size() == 0;
    if (!emptied || (!device->isSequential() && !device->seek(0))) {
        finish(openError());
        return false;
    }
    return true;
}

QString HttpFileDownloader::beyondLimit(qint64 size) const
{
    if (m_sizeLimit <= 0 || size <= m_sizeLimit)
        return QString();
    const QString server = m_url.adjusted(QUrl::RemoveUserInfo).authority();
    return downloadError(tr("the answer of %1 is longer than %2 bytes").arg(server).arg(m_sizeLimit));
}

bool HttpFileDownloader::write(const QByteArray &bytes)
{
    const QString tooLong = beyondLimit(m_device->size() + bytes.size());
    if (!tooLong.isEmpty()) {
        finish(tooLong);
        return false;
    }
    if (bytes.isEmpty() || m_device->write(bytes) == bytes.size())
        return true;
    finish(downloadError(m_device->errorString()));
    return false;
}

void HttpFileDownloader::readyRead()
{
    QNetworkReply *reply = m_reply;
    if (!reply || abandonedWithoutDevice())
        return;
    // The page of an error answer never reaches the device.
    if (!isSuccess(reply)) {
        reply->readAll();
        return;
    }
    if (!m_bodyStarted && !beginBody(reply))
        return;
    write(reply->readAll());
}

void HttpFileDownloader::networkReplyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || abandonedWithoutDevice() || reply->error() != QNetworkReply::NoError)
        return;
    QIODevice *device = m_device;
    if (!isSuccess(reply)) {
        finish(downloadError(tr("HTTP status %1")
                            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())));
        return;
    }
    if (!m_bodyStarted && !beginBody(reply))
        return;
    if (!write(reply->readAll()))
        return;
    auto *file = qobject_cast<QFileDevice *>(device);
    if (file && !file->flush()) {
        finish(downloadError(file->errorString()));
        return;
    }
    const QVariant bodyLength = reply->header(QNetworkRequest::ContentLengthHeader);
    finish(sizeMismatch(bodyLength.isValid() ? m_keptBytes + bodyLength.toLongLong() : -1));
}

QString HttpFileDownloader::sizeMismatch(qint64 statedByBody) const
{
    const qint64 size = m_device->size();
    for (const qint64 stated : {m_totalSize, m_contentLength > 0 ? m_contentLength : -1, statedByBody}) {
        if (stated >= 0 && stated != size) {
            return downloadError(tr("%1 bytes arrived of the %2 the server announced").arg(size).arg(stated));
        }
    }
    return QString();
}

void HttpFileDownloader::networkReplyError(QNetworkReply::NetworkError error)
{
    QNetworkReply *reply = m_reply;
    if (!reply || abandonedWithoutDevice())
        return;
    if (!InteractiveRequests::isAbortedByUs(reply, error)) {
        // A stall too: the transfer timeout ends a request like an abort, but it is a failure.
        finish(downloadError(InteractiveRequests::errorText(reply)));
        return;
    }
    if (m_reportCancelAsError) {
        finish(downloadError(WebAddress::withoutQueries(reply->errorString())));
        return;
    }
    endDownload();
    Q_EMIT downloadCanceled(m_device);
}

void HttpFileDownloader::downloadProgressHandler(qint64 bytesReceived, qint64 bytesTotal)
{
    Q_EMIT downloadProgress(bytesReceived, bytesTotal);
}

void HttpFileDownloader::dropReply()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    // A reply that failed ends by itself; aborting it again only makes Qt complain.
    if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}

QString HttpFileDownloader::endDownload()
{
    dropReply();
    m_busy = false;
    QIODevice *device = m_device;
    if (!device->isOpen())
        return QString();
    device->close();
    // A file reports a failed final write only on closing.
    const auto *file = qobject_cast<QFileDevice *>(device);
    return file && file->error() != QFileDevice::NoError ? downloadError(file->errorString()) : QString();
}

void HttpFileDownloader::finish(const QString &message)
{
    const QString closing = endDownload();
    Q_EMIT downloadFinished(m_device, message.isEmpty() ? closing : message);
}
