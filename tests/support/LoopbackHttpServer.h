#pragma once

#include "BusyMachine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWaitCondition>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpServer;
class QTcpSocket;

/**
 * A small HTTP/1.1 server on 127.0.0.1 for tests that talk real HTTP.
 *
 * Routes map a path to an answer: a fixed response (status, headers, body,
 * optional delay), a redirect, or a handler function that builds the response
 * from the request; fileHandler() serves a file the way download servers do
 * (HEAD, byte ranges or none, 206 with Content-Range, ETag and Last-Modified
 * with If-Range). A route whose path
 * ends in "/" also serves every path below it, the longest such prefix
 * winning. Unknown paths get 404. Every request is logged (method, path,
 * query, headers, body) before it is answered. A HEAD request gets the
 * headers of the answer, its Content-Length included, without the body.
 *
 * An answer can be throttled (the body in chunks with a pause after each),
 * cut off (the connection closes after some body bytes), stalled (the
 * connection stays open and silent after some body bytes) or sent without
 * Content-Length (the connection closes after the body). Bodies are written
 * as the connection drains, so large files do not pile up in memory.
 *
 * The server runs on a thread of its own, so a test that blocks its thread
 * (a QSignalSpy::wait, a synchronous database call) never stalls it. Handler
 * functions run on that thread: they must not touch the test's objects
 * without care. Keep-alive connections are served one request at a time; a
 * delay holds back that one answer without blocking other connections.
 *
 * A body can be gzip-coded (Response::gzipped(), "Content-Encoding: gzip"),
 * also one that inflates to far more than it takes on the wire. A beacon is a
 * route that a test expects no request at: markup that would make a client
 * fetch it names its address, and beaconHits() counts what reached it.
 *
 * stop() closes the listening socket and every connection; restart() listens
 * again on the same port, so a client sees the server go away and come back.
 * The standalone program test-http-server wraps this class for tests that
 * start the real application.
 */
class LoopbackHttpServer
{
public:
    /// One header line.
    using Header = QPair<QByteArray, QByteArray>;

    /// What the server sends back.
    struct Response
    {
        int status = 200;
        QList<Header> headers;
        QByteArray body;
        /// Milliseconds to wait before answering.
        int delayMs = 0;
        /// Body bytes per write when throttled (with chunkDelayMs); 0: as fast as the connection takes them.
        int chunkSize = 0;
        /// Milliseconds of pause after each chunk of chunkSize bytes.
        int chunkDelayMs = 0;
        /// The connection closes after this many body bytes; -1: the whole body is sent.
        qint64 cutAfter = -1;
        /**
         * The server falls silent after this many body bytes and holds the
         * connection open until the client gives up or the server stops: a
         * server that stalls in the middle of a body. -1: it never stalls.
         * A server that never answers at all is a large delayMs.
         */
        qint64 stallAfter = -1;
        /// Without Content-Length the body ends where the server closes the connection.
        bool sendContentLength = true;

        /// A response with @p contentType and @p body.
        static Response withBody(const QByteArray &contentType, const QByteArray &body, int status = 200);
        /// A redirect to @p location.
        static Response redirect(const QByteArray &location, int status = 301);
        /**
         * A response with @p contentType whose body is @p body followed by
         * @p padding bytes of @p padByte, gzip-coded, with
         * "Content-Encoding: gzip". The inflated body is never held whole, so
         * a small answer can inflate to gigabytes.
         */
        static Response gzipped(const QByteArray &contentType, const QByteArray &body, qint64 padding = 0,
                                char padByte = ' ');
    };

    /// One request as the server received it.
    struct Request
    {
        QByteArray method;
        /// The request target exactly as it came over the wire (path and query, still encoded).
        QByteArray target;
        QString path;
        QUrlQuery query;
        QList<Header> headers;
        QByteArray body;
        /// The client's port: requests with the same port came over the same connection.
        quint16 clientPort = 0;

        /// The value of the first header named @p name (case-insensitive), or a null array.
        QByteArray header(const QByteArray &name) const;
        /**
         * The items of the query in the order they came, keys and values
         * percent-decoded whole ("%2B" is "+", "%23" is "#"), a "+" taken as
         * itself, not as a space.
         */
        QList<QPair<QString, QString>> queryItems() const;
    };

    using Handler = std::function<Response(const Request &)>;

    /// A file served like a download server serves it.
    struct FileRoute
    {
        QByteArray content;
        /// The value of the Accept-Ranges header; empty: no such header.
        QByteArray acceptRanges = "bytes";
        /**
         * Whether a GET with a "Range: bytes=FIRST-[LAST]" header gets 206 with
         * that part and a Content-Range (a LAST past the end means the last
         * byte; a FIRST past the end gets 416); else it gets 200 and the whole
         * file.
         */
        bool answerRanges = true;
        /**
         * Whether a range that comes with "If-Range" is served only while the
         * value still names the file (see fileHandler()); false: a server that
         * ignores If-Range and serves the part of the file it has now.
         */
        bool honoursIfRange = true;
        /// The value of the ETag header (quotes included, "W/" for a weak one); empty: no such header.
        QByteArray etag;
        /// The value of the Last-Modified header; empty: no such header.
        QByteArray lastModified;
        /// Headers, delay, throttling, cut-off and Content-Length of every answer.
        Response shape;
    };
    /**
     * Answers GET and HEAD requests with @p file. A range that comes with
     * "If-Range" is served only while the value still names the file: its
     * strong ETag, or exactly its Last-Modified date when the value is no
     * entity tag; otherwise the answer is 200 with the whole file (unless
     * the route does not honour If-Range).
     */
    static Handler fileHandler(const FileRoute &file);

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    /// Starts listening on @p port (0: a free port the system picks). False when the port is taken.
    bool start(quint16 port = 0);
    /// Closes the listening socket and every open connection; the routes and the log stay.
    void stop();
    /// Listens again on the port of the last start().
    bool restart();
    bool isListening() const;

    /// The port; 0 before the first start().
    quint16 port() const;
    /// "http://127.0.0.1:PORT" followed by @p path.
    QUrl url(const QString &path = QString()) const;

    /// Answers @p path with @p response.
    void route(const QString &path, const Response &response);
    /// Answers @p path (a prefix when it ends in "/") by calling @p handler on the server thread.
    void route(const QString &path, Handler handler);
    /// Answers @p path with @p content as a download server does (a FileRoute with its defaults).
    void routeFile(const QString &path, const QByteArray &content);
    /// Forgets every route.
    void clearRoutes();

    /// Adds the beacon @p path, answered (as every path below it) with a one-pixel PNG; its full address.
    QUrl beacon(const QString &path = QStringLiteral("/beacon"));
    /// How many requests reached the beacon @p path (or anything below it).
    int beaconHits(const QString &path = QStringLiteral("/beacon")) const;

    /// Every request received so far, oldest first.
    QList<Request> requests() const;
    /// The requests whose path starts with @p pathPrefix.
    QList<Request> requests(const QString &pathPrefix) const;
    /// Empties the request log.
    void clearRequests();
    /// Waits up to @p timeoutMs for the log to hold at least @p count requests; processes no events.
    bool waitForRequests(int count, int timeoutMs = BusyMachine::TimeoutMs) const;

    /**
     * The replies of @p manager still running against @p path of this
     * server (whatever their query): the client's side of a request, with
     * the request as sent.
     * Call it on the thread of @p manager.
     */
    QList<QNetworkReply *> runningReplies(const QNetworkAccessManager *manager, const QString &path) const;

private:
    class Worker;
    friend class Worker;

    /// Runs @p call on the server thread and waits for it.
    void onServerThread(const std::function<void()> &call) const;
    Handler handlerFor(const QString &path) const;
    void logRequest(const Request &request);

    QThread m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_requestLogged;
    QHash<QString, Handler> m_routes;
    QList<Request> m_requests;
};
