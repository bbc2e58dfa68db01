// The shared loopback HTTP server: routes, redirects, delays, the request log,
// files with and without byte ranges, validators and If-Range, throttled, cut,
// stalled and length-less answers, stopping and restarting, and the standalone
// program.

#include "BusyMachine.h"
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

// Drives the loopback HTTP server over real sockets and checks what clients receive against what
// the server logged. A typical test starts its own server, registers routes, sends requests one
// after the other and then reads the request log, so the logged order is the order of the calls.
// Requests go out in two ways: fetch() uses a network manager and follows redirects, while
// rawExchange() returns the bare bytes that such a manager would interpret or reject. numbered()
// supplies bodies whose bytes tell their position. One test does the same with the standalone
// program, through its output and its log file.
struct Fetched
{
    // Stays NoError for a reply still running when fetch() gives up, so the status or the body has
    // to show that an answer came.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // 0 when no HTTP answer arrived, as after a refused connection.
    int status = 0;
    QByteArray body;
    // Differs from the requested address once a redirect was followed.
    QUrl finalUrl;
};

// Sends a GET and runs an event loop in the spy's wait until the reply finishes or the timeout
// passes. A timeout is not reported as such: the result then holds whatever the reply had by that
// moment.
Fetched fetch(QNetworkAccessManager &manager, QNetworkRequest request, int timeoutMs = BusyMachine::TimeoutMs)
{
    // Set here for all callers, so that a redirect is followed whatever the Qt default is. The
    // request is a copy, which leaves the caller's own unchanged.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // use up the whole timeout.
    if (!reply->isFinished())
        finished.wait(timeoutMs);
    // The values must stand in the order of the fields of Fetched.
    Fetched result{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->url()};
    // The manager would otherwise keep the reply as its child until it is destroyed itself.
    reply->deleteLater();
    return result;
}

/// The raw answer to @p request, read until the server closes the connection.
QByteArray rawExchange(quint16 port, const QByteArray &request)
{
    // Uses the blocking socket calls and no event loop, which works because the server answers
    // while this thread blocks. A failed connection gives an empty array.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(BusyMachine::TimeoutMs))
        return QByteArray();
    client.write(request);
    QByteArray answer;
    // Ends when the server closes the connection or when nothing comes for one timeout. A
    // connection left open therefore costs that full wait, but the bytes read so far are still
    // returned.
    while (client.state() == QAbstractSocket::ConnectedState && client.waitForReadyRead(BusyMachine::TimeoutMs))
        answer += client.readAll();
    // Picks up bytes that arrived together with the disconnection, after the last pass of the
    // loop.
    return answer + client.readAll();
}

// Makes a body in which a slice taken from the wrong place compares unequal. Neighbouring bytes
// differ by 7, or by 8 across a block border, and each block of 256 is shifted by one against the
// block before: byte 0 is 0, byte 1 is 7, byte 256 is 1792 + 1, which wraps to 1. The pattern
// repeats after 65536 bytes, the largest size used here. Equal sizes give equal contents, so tests
// may call it again for the expected value.
QByteArray numbered(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 256);
    return bytes;
}

} // namespace

class TestLoopbackHttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Covers a fixed answer, a handler for a whole subtree and an unknown path, then checks that
    // the log holds all three requests in order.
    void answersRoutesAndLogsRequests()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        QVERIFY(server.port() > 0);
        server.route(QStringLiteral("/text"), LoopbackHttpServer::Response::withBody("text/plain", "hello"));
        // The handler gets the same prefix as the route, as it has to find the tile numbers in the
        // rest of the path.
        server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/"), 64));

        QNetworkAccessManager manager;
        // The query must not take part in the route's match, and the log has to give it apart from
        // the path.
        QNetworkRequest request(server.url(QStringLiteral("/text?a=1&b=two")));
        request.setRawHeader("X-Probe", "42");
        const Fetched text = fetch(manager, request);
        QCOMPARE(text.status, 200);
        QCOMPARE(text.body, QByteArray("hello"));

        const Fetched tile = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/tiles/3/2/1.png"))));
        QImage image;
        QVERIFY(image.loadFromData(tile.body));
        QCOMPARE(image.size(), QSize(64, 64));
        // The colour depends on the tile's three numbers, so a handler that mixed up their order
        // would show here.
        QCOMPARE(image.pixelColor(10, 10), TestTiles::colour(3, 2, 1));

        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/nothing")))).status, 404);

        const QList<LoopbackHttpServer::Request> log = server.requests();
        // The request answered with 404 is logged as well.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0).method, QByteArray("GET"));
        QCOMPARE(log.at(0).path, QStringLiteral("/text"));
        QCOMPARE(log.at(0).query.queryItemValue(QStringLiteral("b")), QStringLiteral("two"));
        // Set as X-Probe and looked up in lower case: the lookup must ignore case, as header names
        // do in HTTP.
        QCOMPARE(log.at(0).header("x-probe"), QByteArray("42"));
        // With a prefix given, the log returns just the requests below it, here one of three.
        QCOMPARE(server.requests(QStringLiteral("/tiles/")).size(), 1);
    }

    // The redirect is checked by the body and by the final address, the delay by a lower bound on
    // the time taken.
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
        // The bound lies 50 ms under the delay to allow for a timer that fires a little early.
        // There is no upper bound, since a loaded machine may take much longer.
        QVERIFY(timer.elapsed() >= 250);
    }

    // Proves that the server does not depend on the event loop of the test's thread. rawExchange()
    // and any test that blocks in a socket call rely on this.
    void keepsServingWhileTheTestThreadBlocks()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        // The request below asks for /blocked, so this route also has to answer for paths under
        // it.
        server.route(QStringLiteral("/"), LoopbackHttpServer::Response::withBody("text/plain", "any"));
        // A client that blocks this thread, with no event loop running here.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(client.waitForConnected(BusyMachine::TimeoutMs));
        // Connection: close makes the server end the connection after the answer. Without it the
        // read loop below would end by running into its timeout.
        client.write("GET /blocked?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QVERIFY(client.waitForBytesWritten(BusyMachine::TimeoutMs));
        // The request must be logged while this thread is blocked, before any byte of the answer
        // is read.
        QVERIFY(server.waitForRequests(1, BusyMachine::TimeoutMs));
        QByteArray answer;
        while (client.waitForReadyRead(BusyMachine::TimeoutMs))
            answer += client.readAll();
        answer += client.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        // The blank line directly before the body shows that nothing was added between the headers
        // and the three bytes.
        QVERIFY(answer.endsWith("\r\n\r\nany"));
        QCOMPARE(server.requests().constFirst().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
    }

    // Each row describes the file route, the two request headers and the expected answer. The
    // expected body is given as a first byte and a length within a file of 1000 bytes.
    void servesFilesWithAndWithoutRanges_data()
    {
        QTest::addColumn<QByteArray>("acceptRanges");
        QTest::addColumn<bool>("answerRanges");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("ifRange"); // null: none sent
        QTest::addColumn<bool>("honoursIfRange");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("length");

        // Takes the values in an order that lets rows without validators leave out the last four,
        // and streams them in the order of the columns. The two orders differ, so a new column has
        // to be added at the matching place in both.
        const auto row = [](const char *name, const QByteArray &acceptRanges, bool answerRanges,
                            const QByteArray &range, int status, const QByteArray &contentRange, int first,
                            int length, const QByteArray &etag = QByteArray(),
                            const QByteArray &lastModified = QByteArray(), const QByteArray &ifRange = QByteArray(),
                            bool honoursIfRange = true) {
            QTest::newRow(name) << acceptRanges << answerRanges << etag << lastModified << range << ifRange
                                << honoursIfRange << status << contentRange << first << length;
        };
        row("whole file", "bytes", true, QByteArray(), 200, QByteArray(), 0, 1000);
        row("part", "bytes", true, "bytes=100-199", 206, "bytes 100-199/1000", 100, 100);
        // The last byte is number 999, so an end of 1000 is clipped: 400 to 999 makes 600 bytes.
        row("end past the last byte", "bytes", true, "bytes=400-1000", 206, "bytes 400-999/1000", 400, 600);
        row("open end", "bytes", true, "bytes=990-", 206, "bytes 990-999/1000", 990, 10);
        // The first byte asked for equals the size, so nothing can be sent. The answer is 416 with
        // an empty body, and its Content-Range gives just the size.
        row("start past the end", "bytes", true, "bytes=1000-1000", 416, "bytes */1000", 0, 0);
        // The header promises ranges but the route does not keep the promise, so a client has to
        // cope with a 200 and the whole file.
        row("announced but ignored", "bytes", false, "bytes=100-199", 200, QByteArray(), 0, 1000);
        row("ranges none", "none", false, "bytes=100-199", 200, QByteArray(), 0, 1000);
        row("no header", QByteArray(), false, "bytes=100-199", 200, QByteArray(), 0, 1000);

        // A part only of the file that If-Range names; else the whole file.
        const QByteArray etag("\"v1\"");
        const QByteArray date("Tue, 02 Apr 2024 10:00:00 GMT");
        const QByteArray part("bytes 100-199/1000");
        // The validators alone change nothing; they matter once the request carries If-Range.
        row("validators, no If-Range", "bytes", true, "bytes=100-199", 206, part, 100, 100, etag, date);
        row("same ETag", "bytes", true, "bytes=100-199", 206, part, 100, 100, etag, date, etag);
        row("other ETag", "bytes", true, "bytes=100-199", 200, QByteArray(), 0, 1000, "\"v2\"", date, etag);
        // Both sides hold the same weak tag and the whole file is still sent, because If-Range
        // calls for a strong comparison.
        row("weak ETag never matches", "bytes", true, "bytes=100-199", 200, QByteArray(), 0, 1000, "W/" + etag, date,
            "W/" + etag);
        row("same date", "bytes", true, "bytes=100-199", 206, part, 100, 100, QByteArray(), date, date);
        row("other date", "bytes", true, "bytes=100-199", 200, QByteArray(), 0, 1000, QByteArray(), date,
            "Mon, 01 Apr 2024 10:00:00 GMT");
        // A date is compared with Last-Modified alone. The file has none, so the condition fails
        // and all 1000 bytes are sent.
        row("date but the file has an ETag only", "bytes", true, "bytes=100-199", 200, QByteArray(), 0, 1000, etag,
            QByteArray(), date);
        row("If-Range without validators", "bytes", true, "bytes=100-199", 200, QByteArray(), 0, 1000, QByteArray(),
            QByteArray(), etag);
        // The tags differ as in "other ETag", but this route does not look at If-Range and sends
        // the part, which here belongs to another state of the file than the client named.
        row("If-Range ignored", "bytes", true, "bytes=100-199", 206, part, 100, 100, "\"v2\"", date, etag, false);
    }

    // Asks for the headers with HEAD first, then fetches the file with the row's range, and last
    // checks that both requests were logged as sent.
    void servesFilesWithAndWithoutRanges()
    {
        QFETCH(QByteArray, acceptRanges);
        QFETCH(bool, answerRanges);
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, ifRange);
        QFETCH(bool, honoursIfRange);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(int, first);
        QFETCH(int, length);

        const QByteArray content = numbered(1000);
        LoopbackHttpServer server;
        QVERIFY(server.start());
        LoopbackHttpServer::FileRoute file;
        file.content = content;
        file.acceptRanges = acceptRanges;
        file.answerRanges = answerRanges;
        file.etag = etag;
        file.lastModified = lastModified;
        file.honoursIfRange = honoursIfRange;
        server.route(QStringLiteral("/file.bin"), LoopbackHttpServer::fileHandler(file));

        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/file.bin")));
        // Sent before Range and If-Range are set on the request, so it describes the whole file in
        // each row.
        QNetworkReply *head = manager.head(request);
        QSignalSpy headDone(head, &QNetworkReply::finished);
        QVERIFY(head->isFinished() || headDone.wait(BusyMachine::TimeoutMs));
        QCOMPARE(head->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(1000));
        // A missing header reads as an empty array, which equals the null value of the rows that
        // set none. The same holds for the two validators.
        QCOMPARE(head->rawHeader("Accept-Ranges"), acceptRanges);
        QCOMPARE(head->rawHeader("ETag"), etag);
        QCOMPARE(head->rawHeader("Last-Modified"), lastModified);
        QVERIFY(head->readAll().isEmpty());
        head->deleteLater();

        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        // Tests for null and not for empty, since null is what marks a row without If-Range.
        if (!ifRange.isNull())
            request.setRawHeader("If-Range", ifRange);
        QNetworkReply *get = manager.get(request);
        QSignalSpy getDone(get, &QNetworkReply::finished);
        QVERIFY(get->isFinished() || getDone.wait(BusyMachine::TimeoutMs));
        QCOMPARE(get->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(get->rawHeader("Content-Range"), contentRange);
        // For the 416 row this is mid(0, 0), so the body has to be empty.
        QCOMPARE(get->readAll(), content.mid(first, length));
        get->deleteLater();

        const QList<LoopbackHttpServer::Request> log = server.requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0).method, QByteArray("HEAD"));
        QCOMPARE(log.at(1).header("Range"), range.isEmpty() ? QByteArray() : range);
        QCOMPARE(log.at(1).header("If-Range"), ifRange);
    }

    // Each response is a copy of the one before with some fields changed, so a field set on an
    // earlier one carries over unless it is reset.
    void throttlesCutsAndOmitsTheLength()
    {
        const QByteArray content = numbered(64 * 1024);
        LoopbackHttpServer server;
        QVERIFY(server.start());
        LoopbackHttpServer::Response throttled = LoopbackHttpServer::Response::withBody("application/octet-stream", content);
        throttled.chunkSize = 16 * 1024;
        throttled.chunkDelayMs = 100;
        server.route(QStringLiteral("/throttled"), throttled);
        LoopbackHttpServer::Response cut = throttled;
        // Resets the chunks taken over from the copy, so that the cut is tested apart from the
        // throttling.
        cut.chunkSize = 0;
        cut.cutAfter = 1000;
        server.route(QStringLiteral("/cut"), cut);
        LoopbackHttpServer::Response lengthless = cut;
        // Lifts the cut taken over from the copy; this answer has to arrive whole.
        lengthless.cutAfter = -1;
        lengthless.sendContentLength = false;
        server.route(QStringLiteral("/lengthless"), lengthless);

        QNetworkAccessManager manager;
        QElapsedTimer timer;
        timer.start();
        const Fetched slow = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/throttled"))));
        QCOMPARE(slow.body, content);
        // 65536 bytes in chunks of 16384 are four chunks with three pauses of 100 ms. The bound
        // leaves 20 ms of the 300 for timers that fire early.
        QVERIFY2(timer.elapsed() >= 280, "three pauses between four chunks");

        // The answer announces the whole body and ends after its first 1000 bytes.
        const QByteArray cutAnswer = rawExchange(server.port(), "GET /cut HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(cutAnswer.contains("Content-Length: 65536\r\n"));
        QVERIFY(cutAnswer.endsWith("\r\n\r\n" + content.left(1000)));
        // The manager sees the connection end before the announced length and has to report an
        // error, where the raw exchange just shows the short body.
        QVERIFY(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/cut")))).error != QNetworkReply::NoError);

        // Without Content-Length the closed connection ends the body, so a client takes it whole.
        const QByteArray lengthlessAnswer = rawExchange(server.port(), "GET /lengthless HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(!lengthlessAnswer.contains("Content-Length"));
        QVERIFY(lengthlessAnswer.contains("Connection: close\r\n"));
        QVERIFY(lengthlessAnswer.endsWith("\r\n\r\n" + content));
        const Fetched whole = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/lengthless"))));
        QCOMPARE(whole.error, QNetworkReply::NoError);
        QCOMPARE(whole.body, content);
    }

    // Runs a stall in an unthrottled and in a throttled body through the same checks, with a raw
    // socket because the answer never completes.
    void stallsInTheMiddleOfABody()
    {
        const QByteArray content = numbered(64 * 1024);
        LoopbackHttpServer server;
        QVERIFY(server.start());
        LoopbackHttpServer::Response stalled = LoopbackHttpServer::Response::withBody("application/octet-stream", content);
        stalled.stallAfter = 1000;
        server.route(QStringLiteral("/stalled"), stalled);
        LoopbackHttpServer::Response throttledStall = stalled;
        // 1000 is not a multiple of 300: after three chunks 900 bytes are out, and the fourth must
        // be shortened to 100 for the stall to come at the right byte.
        throttledStall.chunkSize = 300;
        throttledStall.chunkDelayMs = 10;
        server.route(QStringLiteral("/throttled-stall"), throttledStall);

        for (const char *path : {"/stalled", "/throttled-stall"}) {
            // The headers announce the whole body, 1000 bytes come, then nothing while the connection stays open.
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(client.waitForConnected(BusyMachine::TimeoutMs));
            client.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
            QByteArray answer;
            // Collects the answer in short waits until it ends exactly with the first 1000 bytes.
            // Had more arrived, the end would no longer match and the wait would time out.
            QVERIFY2(QTest::qWaitFor([&] {
                         client.waitForReadyRead(50);
                         answer += client.readAll();
                         return answer.endsWith("\r\n\r\n" + content.left(1000));
                     }, BusyMachine::TimeoutMs),
                     path);
            QVERIFY(answer.contains("Content-Length: 65536\r\n"));
            // At 10 ms between chunks, a body that went on would send something well within these
            // 300 ms.
            QVERIFY(!client.waitForReadyRead(300));
            QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
            // Stopping the server ends the held connection.
            server.stop();
            // The state is checked first, as the disconnection may already have been noticed, and
            // there is then nothing left to wait for.
            QTRY_VERIFY(client.state() != QAbstractSocket::ConnectedState || client.waitForDisconnected(100));
            // The next path needs a listening server, and the routes set before the loop must
            // still be there.
            QVERIFY(server.restart());
        }
    }

    // Checks a compressed body both on the wire and inflated, then the counting of requests to a
    // beacon.
    void gzipBodiesAndBeacons()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        // Eight megabytes of blanks after the body take a few kilobytes on the wire.
        const qint64 padding = 8 * 1024 * 1024;
        server.route(QStringLiteral("/gzip"),
                     LoopbackHttpServer::Response::gzipped("application/json", "[1]", padding));
        // The raw socket does not inflate, so this is the size that was really transferred.
        const QByteArray raw = rawExchange(server.port(), "GET /gzip HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(raw.contains("Content-Encoding: gzip\r\n"));
        QVERIFY2(raw.size() < 64 * 1024, qPrintable(QString::number(raw.size())));
        QNetworkAccessManager manager;
        const Fetched inflated = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/gzip"))));
        QCOMPARE(inflated.error, QNetworkReply::NoError);
        // Three bytes of "[1]" and 8388608 blanks. The manager inflates by itself, because the
        // request sets no Accept-Encoding of its own.
        QCOMPARE(inflated.body.size(), 3 + padding);
        QVERIFY(inflated.body.startsWith("[1]   "));

        const QUrl beacon = server.beacon(QStringLiteral("/beacon"));
        QCOMPARE(beacon, server.url(QStringLiteral("/beacon")));
        // Making the beacon and asking for its address must not count as a hit.
        QCOMPARE(server.beaconHits(), 0);
        // No route was set for this path: the beacon also answers below its own path, with a PNG
        // image.
        const Fetched pixel = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/beacon/x.png"))));
        QCOMPARE(pixel.status, 200);
        QVERIFY(pixel.body.startsWith("\x89PNG"));
        fetch(manager, QNetworkRequest(beacon));
        // One hit below the beacon's path and one on the path itself.
        QCOMPARE(server.beaconHits(), 2);
    }

    // A client holding an address from before the stop must find the server there again, with its
    // routes and its log kept.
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
        // The same manager is used again, so a connection it kept from the first fetch must not
        // hide that the server is down.
        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/ping")))).error,
                 QNetworkReply::ConnectionRefusedError);
        QVERIFY(server.restart());
        QCOMPARE(server.port(), port);
        QCOMPARE(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/ping")))).body, QByteArray("pong"));
        // The refused request never reached the server, and the log of the first one outlived the
        // restart.
        QCOMPARE(server.requests().size(), 2);
    }

    // Sets up a routes file and a file to serve, reads the program's address from its output,
    // sends requests and compares its log once it has ended.
    void runsAsAProgram()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile routes(folder.filePath(QStringLiteral("routes.json")));
        QVERIFY(routes.open(QIODevice::WriteOnly));
        QFile served(folder.filePath(QStringLiteral("served.bin")));
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(numbered(5000));
        // Closing writes out the buffered bytes before the program can read the file.
        served.close();
        routes.write(R"({"/hello": {"body": "world", "headers": {"Content-Type": "text/plain"}},
                         "/gone": {"redirect": "/hello", "status": 302},
                         "/served.bin": {"file": ")" + QFile::encodeName(served.fileName()) + R"(", "chunkSize": 1000,
                                         "chunkDelayMs": 1, "etag": "\u0022s1\u0022"}})");
        routes.close();
        const QString logPath = folder.filePath(QStringLiteral("requests.log"));

        QProcess program;
        program.start(QStringLiteral(TEST_HTTP_SERVER_PROGRAM),
                      {QStringLiteral("--routes"), routes.fileName(), QStringLiteral("--tiles"),
                       QStringLiteral("/tiles/"), QStringLiteral("--log"), logPath});
        QVERIFY(program.waitForReadyRead(BusyMachine::TimeoutMs));
        // The first line of output is the base address. It carries the port, which the test cannot
        // know beforehand.
        const QUrl base(QString::fromUtf8(program.readLine().trimmed()));
        // A line that is no address with a port gives -1 here.
        QVERIFY(base.port() > 0);

        QNetworkAccessManager manager;
        QCOMPARE(fetch(manager, QNetworkRequest(base.resolved(QUrl(QStringLiteral("/gone"))))).body, QByteArray("world"));
        QImage tile;
        QVERIFY(tile.loadFromData(fetch(manager, QNetworkRequest(base.resolved(QUrl(QStringLiteral("/tiles/1/0/1.png"))))).body));
        QCOMPARE(tile.pixelColor(0, 0), TestTiles::colour(1, 0, 1));
        QNetworkRequest ranged(base.resolved(QUrl(QStringLiteral("/served.bin"))));
        // The file ends at byte 4999, so the range is clipped and the last 1000 bytes come.
        ranged.setRawHeader("Range", "bytes=4000-5000");
        QCOMPARE(fetch(manager, ranged).body, numbered(5000).mid(4000));
        // The part only of the file its ETag names.
        ranged.setRawHeader("If-Range", "\"s1\"");
        QCOMPARE(fetch(manager, ranged).body, numbered(5000).mid(4000));
        // Replaces the earlier If-Range while Range stays set; the tag no longer matches, so all
        // 5000 bytes come.
        ranged.setRawHeader("If-Range", "\"s0\"");
        QCOMPARE(fetch(manager, ranged).body, numbered(5000));
        program.terminate();
        // The log is read after the program has ended, so that no line is still to be written.
        QVERIFY(program.waitForFinished(BusyMachine::TimeoutMs));

        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList paths;
        // The log holds one JSON object per line. Trimming drops the final line break, which would
        // otherwise give an empty last entry.
        for (const QByteArray &line : log.readAll().trimmed().split('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
            paths << request.value(QStringLiteral("path")).toString();
        }
        // Under load Qt may send a request that gets redirected twice over its connection.
        paths.removeDuplicates();
        // The first occurrence of each path is kept, so the order still is that of the requests,
        // and the three fetches of /served.bin count as one.
        QCOMPARE(paths, (QStringList{"/gone", "/hello", "/tiles/1/0/1.png", "/served.bin"}));
    }
};

QTEST_MAIN(TestLoopbackHttpServer)
#include "tst_loopbackhttpserver.moc"
