// The shared loopback HTTP server: routes, redirects, delays, the request log,
// stopping and restarting, and the standalone program.

#include "LoopbackHttpServer.h"
#include "TestTiles.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QUrl finalUrl;
};

Fetched fetch(QNetworkAccessManager &manager, QNetworkRequest request, int timeoutMs = 5000)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(timeoutMs);
    Fetched result{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->url()};
    reply->deleteLater();
    return result;
}

} // namespace

class TestLoopbackHttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersRoutesAndLogsRequests()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        QVERIFY(server.port() > 0);
        server.route(QStringLiteral("/text"), LoopbackHttpServer::Response::withBody("text/plain", "hello"));
        server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/"), 64));

        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/text?a=1&b=two")));
        request.setRawHeader("X-Probe", "42");
        const Fetched text = fetch(manager, request);
        QCOMPARE(text.status, 200);
        QCOMPARE(text.body, QByteArray("hello"));

        const Fetched tile = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/tiles/3/2/1.png"))));
        QImage image;
        QVERIFY(image.loadFromData(tile.body));
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(image.pixelColor(10, 10), TestTiles::colour(3, 2, 1));

        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/nothing")))).status, 404);

        const QList<LoopbackHttpServer::Request> log = server.requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0).method, QByteArray("GET"));
        QCOMPARE(log.at(0).path, QStringLiteral("/text"));
        QCOMPARE(log.at(0).query.queryItemValue(QStringLiteral("b")), QStringLiteral("two"));
        QCOMPARE(log.at(0).header("x-probe"), QByteArray("42"));
        QCOMPARE(server.requests(QStringLiteral("/tiles/")).size(), 1);
    }

    void followsRedirectsAndDelays()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        server.route(QStringLiteral("/old"), LoopbackHttpServer::Response::redirect("/new"));
        server.route(QStringLiteral("/new"), LoopbackHttpServer::Response::withBody("text/plain", "moved"));
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("text/plain", "late");
        slow.delayMs = 300;
        server.route(QStringLiteral("/slow"), slow);

        QNetworkAccessManager manager;
        const Fetched moved = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/old"))));
        QCOMPARE(moved.body, QByteArray("moved"));
        QCOMPARE(moved.finalUrl.path(), QStringLiteral("/new"));

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/slow")))).body, QByteArray("late"));
        QVERIFY(timer.elapsed() >= 250);
    }

    void keepsServingWhileTheTestThreadBlocks()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        server.route(QStringLiteral("/"), LoopbackHttpServer::Response::withBody("text/plain", "any"));
        // A client that blocks this thread, with no event loop running here.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(client.waitForConnected(5000));
        client.write("GET /blocked?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QVERIFY(client.waitForBytesWritten(5000));
        QVERIFY(server.waitForRequests(1, 5000));
        QByteArray answer;
        while (client.waitForReadyRead(5000))
            answer += client.readAll();
        answer += client.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        QVERIFY(answer.endsWith("\r\n\r\nany"));
        QCOMPARE(server.requests().constFirst().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
    }

    void stopsAndRestartsOnTheSamePort()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        const quint16 port = server.port();
        server.route(QStringLiteral("/ping"), LoopbackHttpServer::Response::withBody("text/plain", "pong"));

        QNetworkAccessManager manager;
        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/ping")))).body, QByteArray("pong"));
        server.stop();
        QVERIFY(!server.isListening());
        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/ping")))).error,
                 QNetworkReply::ConnectionRefusedError);
        QVERIFY(server.restart());
        QCOMPARE(server.port(), port);
        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/ping")))).body, QByteArray("pong"));
        QCOMPARE(server.requests().size(), 2);
    }

    void runsAsAProgram()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile routes(folder.filePath(QStringLiteral("routes.json")));
        QVERIFY(routes.open(QIODevice::WriteOnly));
        routes.write(R"({"/hello": {"body": "world", "headers": {"Content-Type": "text/plain"}},
                         "/gone": {"redirect": "/hello", "status": 302}})");
        routes.close();
        const QString logPath = folder.filePath(QStringLiteral("requests.log"));

        QProcess program;
        program.start(QStringLiteral(TEST_HTTP_SERVER_PROGRAM),
                      {QStringLiteral("--routes"), routes.fileName(), QStringLiteral("--tiles"),
                       QStringLiteral("/tiles/"), QStringLiteral("--log"), logPath});
        QVERIFY(program.waitForReadyRead(10000));
        const QUrl base(QString::fromUtf8(program.readLine().trimmed()));
        QVERIFY(base.port() > 0);

        QNetworkAccessManager manager;
        QCOMPARE(fetch(manager, QNetworkRequest(base.resolved(QUrl(QStringLiteral("/gone"))))).body, QByteArray("world"));
        QImage tile;
        QVERIFY(tile.loadFromData(fetch(manager, QNetworkRequest(base.resolved(QUrl(QStringLiteral("/tiles/1/0/1.png"))))).body));
        QCOMPARE(tile.pixelColor(0, 0), TestTiles::colour(1, 0, 1));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));

        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList paths;
        for (const QByteArray &line : log.readAll().trimmed().split('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
            paths << request.value(QStringLiteral("path")).toString();
        }
        // Under load Qt may send a request that gets redirected twice over its connection.
        paths.removeDuplicates();
        QCOMPARE(paths, (QStringList{"/gone", "/hello", "/tiles/1/0/1.png"}));
    }
};

QTEST_MAIN(TestLoopbackHttpServer)
#include "tst_loopbackhttpserver.moc"
