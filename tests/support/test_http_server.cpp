// test-http-server: the loopback test server as a program, for tests that
// start the real application and point it at local tile and service addresses.
//
//   test-http-server [--port N] [--routes FILE.json] [--tiles PREFIX] [--log FILE]
//
// It prints its base address ("http://127.0.0.1:PORT") as the first line of
// standard output and serves until it is terminated. FILE.json maps paths to
// answers: {"/path": {"status": 200, "headers": {"Content-Type": "text/plain"},
// "body": "text", "redirect": "/other", "delayMs": 0, "chunkSize": 0,
// "chunkDelayMs": 0, "cutAfter": -1, "stallAfter": -1, "contentLength": true,
// "padding": 0, "padByte": " ", "gzip": false}}: "padding" bytes of "padByte"
// follow the body, "gzip" codes the whole (LoopbackHttpServer::Response::gzipped). An answer with
// "file": "/local/path" serves that file with byte ranges ("acceptRanges":
// "bytes", "answerRanges": true, "etag" and "lastModified" for its validators
// and If-Range; see LoopbackHttpServer::FileRoute). --tiles serves the
// tests' coloured tiles under PREFIX ("/tiles/" gives /tiles/{z}/{x}/{y}.png).
// --log appends every request as one JSON object per line (method, path,
// query, headers).

#include "LoopbackHttpServer.h"
#include "TestTiles.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

LoopbackHttpServer::Response responseFrom(const QJsonObject &object)
{
    LoopbackHttpServer::Response response;
    if (object.contains(QLatin1String("redirect")))
        response = LoopbackHttpServer::Response::redirect(object.value(QLatin1String("redirect")).toString().toUtf8());
    response.status = object.value(QLatin1String("status")).toInt(response.status);
    const QJsonObject headers = object.value(QLatin1String("headers")).toObject();
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        response.headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
    response.body = object.value(QLatin1String("body")).toString().toUtf8();
    const qint64 padding = qint64(object.value(QLatin1String("padding")).toDouble());
    const QByteArray pad = object.value(QLatin1String("padByte")).toString(QStringLiteral(" ")).toLatin1();
    const char padByte = pad.isEmpty() ? ' ' : pad.at(0);
    if (object.value(QLatin1String("gzip")).toBool()) {
        response.body = LoopbackHttpServer::Response::gzipped(QByteArray(), response.body, padding, padByte).body;
        response.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
    } else if (padding > 0) {
        response.body += QByteArray(int(padding), padByte);
    }
    response.delayMs = object.value(QLatin1String("delayMs")).toInt();
    response.chunkSize = object.value(QLatin1String("chunkSize")).toInt();
    response.chunkDelayMs = object.value(QLatin1String("chunkDelayMs")).toInt();
    response.cutAfter = qint64(object.value(QLatin1String("cutAfter")).toDouble(-1));
    response.stallAfter = qint64(object.value(QLatin1String("stallAfter")).toDouble(-1));
    response.sendContentLength = object.value(QLatin1String("contentLength")).toBool(true);
    return response;
}

// The handler of one route of the routes file; false when its file cannot be read.
bool handlerFrom(const QJsonObject &object, LoopbackHttpServer::Handler &handler)
{
    const LoopbackHttpServer::Response response = responseFrom(object);
    if (!object.contains(QLatin1String("file"))) {
        handler = [response](const LoopbackHttpServer::Request &) { return response; };
        return true;
    }
    QFile file(object.value(QLatin1String("file")).toString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    LoopbackHttpServer::FileRoute route;
    route.content = file.readAll();
    route.acceptRanges = object.value(QLatin1String("acceptRanges")).toString(QStringLiteral("bytes")).toUtf8();
    route.answerRanges = object.value(QLatin1String("answerRanges")).toBool(true);
    route.etag = object.value(QLatin1String("etag")).toString().toLatin1();
    route.lastModified = object.value(QLatin1String("lastModified")).toString().toLatin1();
    route.shape = response;
    handler = LoopbackHttpServer::fileHandler(route);
    return true;
}

QByteArray logLine(const LoopbackHttpServer::Request &request)
{
    QJsonObject headers;
    for (const LoopbackHttpServer::Header &header : request.headers)
        headers.insert(QString::fromUtf8(header.first), QString::fromUtf8(header.second));
    const QJsonObject line{{QStringLiteral("method"), QString::fromUtf8(request.method)},
                           {QStringLiteral("path"), request.path},
                           {QStringLiteral("query"), request.query.toString(QUrl::FullyDecoded)},
                           {QStringLiteral("headers"), headers}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// Wraps @p handler so that each request is appended to @p logPath first.
LoopbackHttpServer::Handler logged(const QString &logPath, LoopbackHttpServer::Handler handler)
{
    if (logPath.isEmpty())
        return handler;
    return [logPath, handler](const LoopbackHttpServer::Request &request) {
        QFile log(logPath);
        if (log.open(QIODevice::Append))
            log.write(logLine(request));
        return handler(request);
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback HTTP server for tests"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption routesOption(QStringLiteral("routes"), QStringLiteral("JSON file of routes."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption tilesOption(QStringLiteral("tiles"), QStringLiteral("Serve test tiles below PREFIX."),
                                         QStringLiteral("PREFIX"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Append requests to FILE as JSON lines."),
                                       QStringLiteral("FILE"));
    parser.addOptions({portOption, routesOption, tilesOption, logOption});
    parser.process(app);

    const QString logPath = parser.value(logOption);
    LoopbackHttpServer server;
    server.route(QStringLiteral("/"), logged(logPath, [](const LoopbackHttpServer::Request &request) {
        return LoopbackHttpServer::Response::withBody("text/plain", "no route for " + request.path.toUtf8(), 404);
    }));
    if (parser.isSet(tilesOption))
        server.route(parser.value(tilesOption), logged(logPath, TestTiles::handler(parser.value(tilesOption))));
    if (parser.isSet(routesOption)) {
        QFile file(parser.value(routesOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        const QJsonObject routes = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = routes.constBegin(); it != routes.constEnd(); ++it) {
            LoopbackHttpServer::Handler handler;
            if (!handlerFrom(it.value().toObject(), handler)) {
                std::fprintf(stderr, "Cannot read the file of route %s\n", qPrintable(it.key()));
                return 2;
            }
            server.route(it.key(), logged(logPath, handler));
        }
    }

    if (!server.start(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "Cannot listen on port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
