/*
 * Answers HTTP requests on the loopback address from a thread of its own. Calls that touch sockets
 * hop to that thread through onServerThread(), while routes and the request log are shared between
 * threads under m_mutex. Received bytes collect per connection until takeRequest() finds a
 * complete request; it is then logged, matched to a handler, and its answer is sent by sendBody(),
 * which is re-entered from socket signals and timers until the body is out. Sockets are looked up
 * again in m_connections at each of these steps, because a connection can vanish between them.
 */
#include "LoopbackHttpServer.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

namespace {

// Codes without an entry get the placeholder phrase "Status", so a route may use an arbitrary
// number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 206: return QByteArrayLiteral("Partial Content");
    case 204: return QByteArrayLiteral("No Content");
    case 301: return QByteArrayLiteral("Moved Permanently");
    case 302: return QByteArrayLiteral("Found");
    case 304: return QByteArrayLiteral("Not Modified");
    case 400: return QByteArrayLiteral("Bad Request");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 416: return QByteArrayLiteral("Range Not Satisfiable");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 503: return QByteArrayLiteral("Service Unavailable");
    default: return QByteArrayLiteral("Status");
    }
}

// The status line and headers of @p response, whose body is @p bodySize bytes long.
QByteArray head(const LoopbackHttpServer::Response &response, qint64 bodySize, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const LoopbackHttpServer::Header &header : response.headers)
        out += header.first + ": " + header.second + "\r\n";
    if (response.sendContentLength)
        out += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    return out + "\r\n";
}

// Bytes handed to a socket at once, and how many may wait in its buffer before it is fed again.
constexpr qint64 WriteSlice = 1024 * 1024;
// Checked before a write, not after it, so the buffer can exceed this mark by up to one slice or
// chunk.
constexpr qint64 WriteHighWater = 4 * 1024 * 1024;

// Takes one complete request off the front of @p buffer; false while it is incomplete.
bool takeRequest(QByteArray &buffer, LoopbackHttpServer::Request &request)
{
    // Nothing is removed from the buffer until headers and body are both there, so a false return
    // lets the caller append more bytes and parse again from the start.
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // value() yields an empty array for a missing part, so a malformed request line gives an empty
    // method or target instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request = LoopbackHttpServer::Request();
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const QUrl target = QUrl::fromEncoded(requestLine.value(1));
    request.path = target.path();
    request.query = QUrlQuery(target);
    // Stays 0 when the header is missing or not a number; the request then ends at its blank line.
    int contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const int colon = line.indexOf(':');
        // Skips lines without a colon and lines with nothing before it.
        if (colon <= 0)
            continue;
        const LoopbackHttpServer::Header header(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        request.headers.append(header);
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = header.second.toInt();
    }
    // The separator is four bytes: for "GET / HTTP/1.1" followed by the blank line, headerEnd is
    // 14 and the body starts at 18.
    const int bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < contentLength)
        return false;
    request.body = buffer.mid(bodyStart, contentLength);
    // Bytes after this request stay in the buffer: they belong to the next one on the same
    // connection.
    buffer.remove(0, bodyStart + contentLength);
    return true;
}

} // namespace

// Lives on the server thread: the listening socket and the open connections.
class LoopbackHttpServer::Worker : public QObject
{
public:
    // Has no QObject parent, since moveToThread() refuses an object that has one.
    explicit Worker(LoopbackHttpServer *owner)
        : m_owner(owner)
    {
    }

    bool listen(quint16 port)
    {
        // Created on the first call rather than in the constructor, because listen() runs on the
        // server thread and the socket objects have to belong to it.
        if (!m_server) {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, &Worker::acceptConnections);
        }
        // When already listening this succeeds without looking at the port, so a second start()
        // with another port keeps the current one.
        return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, port);
    }

    quint16 port() const { return m_server ? m_server->serverPort() : 0; }
    bool isListening() const { return m_server && m_server->isListening(); }

    void close()
    {
        if (m_server)
            m_server->close();
        // The sockets are copied out and the hash emptied first: abort() can emit disconnected()
        // at once, and that handler removes entries from the same hash. Delay and pause timers
        // that still fire find no entry and return.
        const QList<QTcpSocket *> sockets = m_connections.keys();
        m_connections.clear();
        for (QTcpSocket *socket : sockets) {
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    // The answer a connection is sending.
    struct Answer
    {
        Response response;
        qint64 sent = 0;
        // Where sending ends, as an offset into the body; smaller than the body for a HEAD request
        // or a cut-off.
        qint64 end = 0;
        bool close = false;
        // Set while a chunk timer runs, so that a bytesWritten signal in between does not send the
        // next chunk early.
        bool pausing = false;
    };

    struct Connection
    {
        // Received bytes not yet parsed; may hold part of a request or several of them.
        QByteArray buffer;
        // True from taking a request until its answer ends, the delay included; later requests
        // wait in the buffer meanwhile.
        bool answering = false;
        Answer answer;
    };

    void acceptConnections()
    {
        // One newConnection signal may stand for several waiting clients, hence the loop.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_connections.insert(socket, Connection());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { sendBody(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_connections.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void readFrom(QTcpSocket *socket)
    {
        auto connection = m_connections.find(socket);
        if (connection == m_connections.end())
            return;
        // Bytes that arrive during an answer are just stored; sendBody() calls answerNext() once
        // that answer is finished.
        connection->buffer += socket->readAll();
        answerNext(socket);
    }

    // Answers the next complete request of the connection, unless an answer is still being sent.
    void answerNext(QTcpSocket *socket)
    {
        auto connection = m_connections.find(socket);
        if (connection == m_connections.end() || connection->answering)
            return;
        Request request;
        if (!takeRequest(connection->buffer, request))
            return;
        request.clientPort = socket->peerPort();
        // Logged before the handler runs, so waitForRequests() can return before the answer has
        // been built or sent.
        m_owner->logRequest(request);
        // A copy, called after handlerFor() has released the mutex; a handler may therefore add or
        // clear routes itself without deadlocking.
        const Handler handler = m_owner->handlerFor(request.path);
        Answer answer;
        answer.response = handler ? handler(request)
                                  : Response::withBody("text/plain", "no route for " + request.path.toUtf8(), 404);
        const Response &response = answer.response;
        const qint64 bodySize = response.body.size();
        // With a body of 1000 bytes, cutAfter 300 gives 300, cutAfter 5000 gives 1000, and HEAD
        // gives 0.
        answer.end = request.method == "HEAD" ? 0 : response.cutAfter < 0 ? bodySize : qMin(response.cutAfter, bodySize);
        // Closing is the sole way to mark the end when no length is sent or when fewer bytes
        // follow than announced. A HEAD answer whose body is not empty closes too, since its end
        // is 0.
        answer.close = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0
            || !response.sendContentLength || answer.end < bodySize;
        connection->answering = true;
        connection->answer = answer;
        // The socket is the timer's context, so the timer dies with it. The entry is looked up
        // anew inside, because other connections may have changed the hash meanwhile, which
        // invalidates iterators.
        QTimer::singleShot(qMax(0, response.delayMs), socket, [this, socket] {
            auto connection = m_connections.find(socket);
            if (connection == m_connections.end())
                return;
            const Answer &answer = connection->answer;
            // A cut-off answer still announces the whole body.
            socket->write(head(answer.response, answer.response.body.size(), answer.close));
            // Called directly so that an answer without body bytes is also brought to its end.
            sendBody(socket);
        });
    }

    // Feeds the body of the connection's answer to its socket, throttled when asked; ends the answer after it.
    void sendBody(QTcpSocket *socket)
    {
        // Reached from the delay timer, from bytesWritten and from the chunk timer; it resumes at
        // answer.sent, so an extra call sends nothing twice.
        auto connection = m_connections.find(socket);
        if (connection == m_connections.end() || !connection->answering || connection->answer.pausing)
            return;
        Answer &answer = connection->answer;
        const Response &response = answer.response;
        const bool throttled = response.chunkSize > 0;
        // A stalled answer sends up to its stall and then nothing more.
        const qint64 sendable = response.stallAfter < 0 ? answer.end : qMin(response.stallAfter, answer.end);
        // At the stall the answer stays marked as being sent, which keeps the connection open and
        // its later requests unanswered. If cutAfter comes at or before stallAfter, sendable
        // equals end and the cut wins.
        if (answer.sent >= sendable && sendable < answer.end)
            return;
        while (answer.sent < sendable && socket->bytesToWrite() < WriteHighWater) {
            // The last piece is shorter: 2500 bytes in chunks of 1000 go out as 1000, 1000 and
            // 500, with two pauses and none after the end.
            const qint64 size = qMin(throttled ? qint64(response.chunkSize) : WriteSlice, sendable - answer.sent);
            socket->write(response.body.constData() + answer.sent, size);
            answer.sent += size;
            if (throttled && answer.sent < sendable) {
                answer.pausing = true;
                QTimer::singleShot(response.chunkDelayMs, socket, [this, socket] {
                    auto connection = m_connections.find(socket);
                    if (connection == m_connections.end())
                        return;
                    connection->answer.pausing = false;
                    sendBody(socket);
                });
                return;
            }
        }
        if (answer.sent < answer.end)
            return; // bytesWritten brings the rest, or the answer has stalled
        if (answer.close) {
            // Bytes still waiting in the socket's buffer are written before the connection closes,
            // unlike with abort().
            socket->disconnectFromHost();
            return;
        }
        // Resetting the answer drops its body. answerNext() sends through a timer, so a row of
        // requests waiting in the buffer does not nest calls.
        connection->answering = false;
        connection->answer = Answer();
        answerNext(socket);
    }

    // Used from the server thread for logRequest() and handlerFor(), which both lock the owner's
    // mutex.
    LoopbackHttpServer *const m_owner;
    // Kept after close(), so that a later listen() reuses it with its signal still connected.
    QTcpServer *m_server = nullptr;
    // A missing entry means the connection is gone; callbacks check for it before touching the
    // socket.
    QHash<QTcpSocket *, Connection> m_connections;
};

LoopbackHttpServer::Response LoopbackHttpServer::Response::withBody(const QByteArray &contentType,
                                                                    const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    response.body = body;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::gzipped(const QByteArray &contentType,
                                                                   const QByteArray &body, qint64 padding,
                                                                   char padByte)
{
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream stream{};
    // 16 + 15 window bits: a gzip header and trailer around the deflate data.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
    QByteArray coded;
    QByteArray out(64 * 1024, Qt::Uninitialized);
    // Pushes one block of input through the stream. A completely filled output buffer means
    // deflate may hold more, so it runs again until some room is left over.
    const auto feed = [&](const QByteArray &input, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            coded.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(body, Z_NO_FLUSH);
    const QByteArray pad(1024 * 1024, padByte);
    // Reuses one block of 1 MiB: a padding of 2.5 MiB feeds it twice whole and once cut to half.
    // Memory grows with the coded output, not with the padding.
    for (qint64 left = padding; left > 0; left -= pad.size())
        feed(left >= pad.size() ? pad : pad.left(int(left)), Z_NO_FLUSH);
    // Flushes what deflate still holds and writes the gzip trailer; without it the stream would be
    // truncated.
    feed(QByteArray(), Z_FINISH);
    deflateEnd(&stream);

    // The body is the coded data, so Content-Length, cutAfter, stallAfter and chunkSize count
    // coded bytes.
    Response response = withBody(contentType, coded);
    response.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect(const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Location"), location});
    return response;
}

namespace {

// The first and last byte of a "bytes=FIRST-[LAST]" or "bytes=-SUFFIX" range
// of a @p size byte file; false for any other form (several ranges included).
bool parseRange(const QByteArray &value, qint64 size, qint64 &first, qint64 &last)
{
    if (!value.startsWith("bytes=") || value.contains(','))
        return false;
    const QByteArray spec = value.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return false;
    bool ok = true;
    const QByteArray from = spec.left(dash).trimmed();
    const QByteArray to = spec.mid(dash + 1).trimmed();
    // "bytes=-500" of 10000 bytes gives 9500 to 9999; a suffix longer than the file gives the
    // whole file. On an empty file first is 0 and last is -1, which fileHandler() answers with
    // 416.
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&ok);
        first = qMax<qint64>(0, size - suffix);
        last = size - 1;
        return ok && suffix > 0;
    }
    first = from.toLongLong(&ok);
    if (!ok)
        return false;
    // Clamped to the file: "bytes=900-5000" of 1000 bytes ends at 999.
    last = to.isEmpty() ? size - 1 : qMin(to.toLongLong(&ok), size - 1);
    // Compares the LAST as sent, not the clamped one. For 1000 bytes, "bytes=2000-3000" is thus
    // still a valid form and reaches the caller's 416, while the reversed "bytes=500-200" is
    // rejected and gets the whole file.
    return ok && first >= 0 && (to.isEmpty() || to.toLongLong() >= first);
}

// Whether the "If-Range" value @p ifRange (null when the request had none)
// still names @p file: an entity tag by strong comparison, else a date by
// exact match.
bool stillNames(const QByteArray &ifRange, const LoopbackHttpServer::FileRoute &file)
{
    if (ifRange.isNull())
        return true;
    const QByteArray value = ifRange.trimmed();
    // A weak tag on either side fails, even if both are identical, since strong comparison does
    // not accept weak tags.
    if (value.startsWith('"') || value.startsWith("W/"))
        return !file.etag.isEmpty() && !file.etag.startsWith("W/") && value == file.etag;
    return !file.lastModified.isEmpty() && value == file.lastModified;
}

} // namespace

LoopbackHttpServer::Handler LoopbackHttpServer::fileHandler(const FileRoute &file)
{
    // Captures the route by value, because the handler outlives the argument and runs on the
    // server thread.
    return [file](const Request &request) {
        // Only the shape's headers and sending options take effect; its status and body are
        // replaced below.
        Response response = file.shape;
        if (!file.acceptRanges.isEmpty())
            response.headers.append({QByteArrayLiteral("Accept-Ranges"), file.acceptRanges});
        if (!file.etag.isEmpty())
            response.headers.append({QByteArrayLiteral("ETag"), file.etag});
        if (!file.lastModified.isEmpty())
            response.headers.append({QByteArrayLiteral("Last-Modified"), file.lastModified});
        const qint64 size = file.content.size();
        const QByteArray range = request.header("Range");
        qint64 first = 0;
        qint64 last = 0;
        // A range that fails one of these tests is ignored, not refused: the request falls through
        // to 200 with the whole file.
        if (file.answerRanges && !range.isNull()
            && (!file.honoursIfRange || stillNames(request.header("If-Range"), file))
            && parseRange(range, size, first, last)) {
            if (first >= size) {
                response.status = 416;
                response.headers.append({QByteArrayLiteral("Content-Range"), "bytes */" + QByteArray::number(size)});
                response.body.clear();
                return response;
            }
            response.status = 206;
            response.headers.append({QByteArrayLiteral("Content-Range"),
                                     "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                         + QByteArray::number(size)});
            // Both ends are inclusive, hence the + 1: "bytes=200-299" of 1000 bytes sends 100
            // bytes and "bytes 200-299/1000".
            response.body = file.content.mid(int(first), int(last - first + 1));
            return response;
        }
        response.status = 200;
        response.body = file.content;
        return response;
    };
}

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    // Null rather than merely empty, which lets fileHandler() and stillNames() tell an absent
    // header from a present one.
    return QByteArray();
}

// Splits the raw target before decoding, so an encoded "&" or "=" stays inside its item.
// "/a?x=1%2B2&y&z=a=b" gives x "1+2", y with an empty value, and z "a=b", as just the first "="
// separates.
QList<QPair<QString, QString>> LoopbackHttpServer::Request::queryItems() const
{
    QList<QPair<QString, QString>> items;
    const int start = target.indexOf('?');
    if (start < 0)
        return items;
    const int fragment = target.indexOf('#', start);
    const QByteArray query = target.mid(start + 1, fragment < 0 ? -1 : fragment - start - 1);
    for (const QByteArray &item : query.split('&')) {
        const int equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        items.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_thread.setObjectName(QStringLiteral("LoopbackHttpServer"));
    m_worker = new Worker(this);
    // From here on the worker is reached through onServerThread(), apart from its deletion when
    // the thread finishes.
    m_worker->moveToThread(&m_thread);
    // Connected before the thread runs: the thread emits its own signals.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: stop() needs the thread's event loop still running, and wait() keeps the
    // mutex, routes and log alive until the worker can no longer use them.
    stop();
    m_thread.quit();
    m_thread.wait();
}

// Blocks until the call has run, so callers may capture locals by reference. Calling it on the
// server thread itself, as from a handler, would deadlock; that includes start(), stop() and
// isListening().
void LoopbackHttpServer::onServerThread(const std::function<void()> &call) const
{
    QMetaObject::invokeMethod(m_worker, call, Qt::BlockingQueuedConnection);
}

bool LoopbackHttpServer::start(quint16 port)
{
    bool listening = false;
    onServerThread([&] { listening = m_worker->listen(port); });
    // Reads back the real port, which differs from the argument when that is 0. A failed start
    // leaves the earlier port in place.
    if (listening)
        onServerThread([&] { m_port = m_worker->port(); });
    return listening;
}

void LoopbackHttpServer::stop()
{
    onServerThread([this] { m_worker->close(); });
}

bool LoopbackHttpServer::restart()
{
    // Before a first successful start m_port is 0, so this then picks a free port.
    return start(m_port);
}

bool LoopbackHttpServer::isListening() const
{
    bool listening = false;
    onServerThread([&] { listening = m_worker->isListening(); });
    return listening;
}

quint16 LoopbackHttpServer::port() const
{
    // Keeps its value after stop(), so url() still gives the address of a server that is down.
    return m_port;
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    // The path needs its leading "/". It is filled in last, so a "%20" in it is not mistaken for a
    // place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QList<QNetworkReply *> LoopbackHttpServer::runningReplies(const QNetworkAccessManager *manager,
                                                         const QString &path) const
{
    QList<QNetworkReply *> running;
    for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>()) {
        // The query is stripped from the reply's address but not from the argument, so a path
        // given with a query matches nothing.
        if (reply->isRunning() && reply->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == url(path))
            running.append(reply);
    }
    return running;
}

void LoopbackHttpServer::route(const QString &path, const Response &response)
{
    route(path, [response](const Request &) { return response; });
}

void LoopbackHttpServer::route(const QString &path, Handler handler)
{
    QMutexLocker locker(&m_mutex);
    // Replaces an earlier handler for the same path; a request already being answered keeps the
    // copy it got.
    m_routes.insert(path, std::move(handler));
}

void LoopbackHttpServer::routeFile(const QString &path, const QByteArray &content)
{
    FileRoute file;
    file.content = content;
    route(path, fileHandler(file));
}

void LoopbackHttpServer::clearRoutes()
{
    QMutexLocker locker(&m_mutex);
    m_routes.clear();
}

QUrl LoopbackHttpServer::beacon(const QString &path)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    const Response answer = Response::withBody("image/png", png);
    // Two routes are needed: the exact path, and the one ending in "/" that matches as a prefix.
    route(path, answer);
    route(path + QLatin1Char('/'), answer);
    return url(path);
}

int LoopbackHttpServer::beaconHits(const QString &path) const
{
    // Counts from the log, so clearRequests() resets it and the route itself need not exist any
    // more.
    return requests(path).size();
}

// An exact match wins over prefixes. With "/a/" and "/a/b/" routed, "/a/b/c" goes to "/a/b/",
// whatever the hash order, while plain "/a" matches neither. An empty handler tells answerNext()
// to send 404.
LoopbackHttpServer::Handler LoopbackHttpServer::handlerFor(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    if (const auto exact = m_routes.constFind(path); exact != m_routes.constEnd())
        return exact.value();
    QString bestPrefix;
    for (auto it = m_routes.constBegin(); it != m_routes.constEnd(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')) && path.startsWith(it.key()) && it.key().size() > bestPrefix.size())
            bestPrefix = it.key();
    }
    return bestPrefix.isEmpty() ? Handler() : m_routes.value(bestPrefix);
}

void LoopbackHttpServer::logRequest(const Request &request)
{
    QMutexLocker locker(&m_mutex);
    m_requests.append(request);
    // Wakes all waiters, since they may be waiting for different counts.
    m_requestLogged.wakeAll();
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests(const QString &pathPrefix) const
{
    QList<Request> matching;
    for (const Request &request : requests()) {
        // Plain text comparison without regard to path segments: "/a" also matches "/ab".
        if (request.path.startsWith(pathPrefix))
            matching.append(request);
    }
    return matching;
}

void LoopbackHttpServer::clearRequests()
{
    QMutexLocker locker(&m_mutex);
    m_requests.clear();
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const
{
    // One deadline spans all the waits below, so a stream of requests that stays under the count
    // cannot extend the time-out.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&m_mutex);
    // Counts the whole log, not just new arrivals; call clearRequests() beforehand to wait for
    // fresh ones. wait() releases the mutex while sleeping, which lets logRequest() append.
    while (m_requests.size() < count) {
        if (!m_requestLogged.wait(&m_mutex, deadline))
            return m_requests.size() >= count;
    }
    return true;
}
