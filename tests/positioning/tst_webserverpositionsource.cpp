// The HTTP position server as a real QTcpServer on loopback, talked to by raw
// TCP clients: exact replies, request lines in pieces and packets, requests
// that web pages make browsers send, clients cut off, slow clients, the
// connection limit, a taken port, and random bytes.

#include "BusyMachine.h"
#include "PositioningTestSupport.h"

#include <PositionRequest.h>
#include <PositionTcpServer.h>
#include <WebserverPositionSource.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Lets a QVariant carry the error code, which takenPortIsReported() reads back from its signal
// spy. It has to stand outside the namespace and before the first use of value() with this type.
Q_DECLARE_METATYPE(QGeoPositionInfoSource::Error)

namespace {

// Expected replies are produced by the same class the server answers with, so the tests compare
// whole replies byte by byte. The one for an accepted position does not depend on its coordinates,
// and so serves for any of them.
const QByteArray okReply = PositionRequest::fromRequestLine("GET /?lat=0&lon=0&ts=0").reply();
const QByteArray missingReply = PositionRequest::fromRequestLine("GET /").reply();
const QByteArray refusalReply = PositionRequest::refusal().reply();

/// A port nobody listens on at the moment.
quint16 freePort()
{
    // No port is given, so the system picks an unused one; the probe closes when it goes out of
    // scope and leaves the port to the caller.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

/// A raw client of the position server on the loopback address.
class Client
{
public:
    explicit Client(quint16 port)
    {
        // Client and server share one thread, and waiting here does not run the event loop. A
        // connection therefore counts as made once the system has queued it, before the server has
        // accepted it. Tests that need it accepted wait for the server's child sockets instead.
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(BusyMachine::TimeoutMs);
    }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        // Returns when the bytes are with the system. The server reads them only when the test
        // next runs the event loop, for example in receiveUntilClosed().
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(BusyMachine::TimeoutMs);
    }
    /// Everything the server sends until it closes the connection, or what came within @p msec.
    QByteArray receiveUntilClosed(int msec = BusyMachine::TimeoutMs)
    {
        (void)QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, msec);
        // Collected in a member, so a second call returns the earlier bytes again and nothing read
        // by isClosedByServer() is lost.
        m_received += m_socket.readAll();
        return m_received;
    }
    bool isClosedByServer(int msec)
    {
        receiveUntilClosed(msec);
        // A socket that never connected is in this state too, so the answer means something only
        // after a successful connection.
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

/// A listening source on a free loopback port.
struct ServerFixture
{
    ServerFixture()
        : port(freePort())
        , source(port)
        , positions(&source, &QGeoPositionInfoSource::positionUpdated)
    {
        // The spy is already connected at this point, so no position can slip by before it
        // listens.
        source.startUpdates();
    }
    // The source keeps its server to itself; as a QObject child it can be found by type, which is
    // how the tests reach its timeouts and its sockets.
    PositionTcpServer *server() { return source.findChild<PositionTcpServer *>(); }

    // Members are initialised in this order: the source needs the port, and the spy needs the
    // source. Destruction runs the other way, so the spy goes first.
    quint16 port;
    WebserverPositionSource source;
    QSignalSpy positions;
};

} // namespace

class TestWebserverPositionSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void answersExactly_data();
    void answersExactly();
    void lineInTwoPackets();
    void everyLineOfAPacketIsHandled();
    void webPagesCannotPostPositions_data();
    void webPagesCannotPostPositions();
    void requestHeadIsBounded();
    void slowClientsMeetTheDeadline();
    void clientsAreCutOff_data();
    void clientsAreCutOff();
    void longestLineIsTaken();
    void connectionLimit();
    void sourceInterface();
    void listensOnLoopbackUnlessAllowed();
    void takenPortIsReported_data();
    void takenPortIsReported();
    void managerUsesTheServer();
    void serverChosenWhileTrackingAnswersAtOnce_data();
    void serverChosenWhileTrackingAnswersAtOnce();
    void randomBytesLeaveTheServerAnswering();

private:
    QTemporaryDir m_home;
};

void TestWebserverPositionSource::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    // Signal spies store arguments as QVariants and need these types known at run time before the
    // first spy is made.
    qRegisterMetaType<QGeoPositionInfo>();
    qRegisterMetaType<QGeoPositionInfoSource::Error>();
}

void TestWebserverPositionSource::answersExactly_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("positions");
    QTest::newRow("position") << QByteArray("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\nHost: x\r\n\r\n") << okReply << 1;
    QTest::newRow("missing value") << QByteArray("GET /pos HTTP/1.1\r\n\r\n") << missingReply << 0;
    QTest::newRow("value out of range")
        << QByteArray("GET /?lat=91&lon=2&ts=3 HTTP/1.1\r\n\r\n")
        << PositionRequest::fromRequestLine("GET /?lat=91&lon=2&ts=3").reply() << 0;
    // Without an HTTP version no headers can follow, so the line is answered as soon as it ends,
    // and a bare line feed is enough to end it.
    QTest::newRow("no version, no headers") << QByteArray("GET /?lat=1&lon=2&ts=3\n") << okReply << 1;
}

void TestWebserverPositionSource::answersExactly()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, positions);
    ServerFixture fixture;
    Client client(fixture.port);
    QVERIFY(client.isConnected());
    client.send(request);
    // The server closes the connection after its reply, so this returns as soon as the whole reply
    // is in, without waiting for the timeout.
    QCOMPARE(client.receiveUntilClosed(), reply);
    QCOMPARE(fixture.positions.count(), positions);
    if (positions) {
        const auto position = fixture.positions.first().first().value<QGeoPositionInfo>();
        QCOMPARE(position.coordinate(), QGeoCoordinate(1, 2));
        // The ts value counts seconds: 3 becomes 3000 ms.
        QCOMPARE(position.timestamp().toMSecsSinceEpoch(), 3000);
        QCOMPARE(fixture.source.lastKnownPosition(), position);
    }
}

void TestWebserverPositionSource::lineInTwoPackets()
{
    ServerFixture fixture;
    Client client(fixture.port);
    client.send("GET /?lat=1&lo");
    // Time for a position that must not come from half a line.
    QTest::qWait(50);
    QCOMPARE(fixture.positions.count(), 0);
    // The request line is now complete, yet the position must still wait: a header to come could
    // show that a web page sent the request. Only the blank line sent afterwards ends the head.
    client.send("n=2&ts=3 HTTP/1.1\r\nHost: x\r\n");
    QTest::qWait(50);
    QCOMPARE(fixture.positions.count(), 0);
    client.send("\r\n");
    QCOMPARE(client.receiveUntilClosed(), okReply);
    QCOMPARE(fixture.positions.count(), 1);
}

void TestWebserverPositionSource::everyLineOfAPacketIsHandled()
{
    ServerFixture fixture;
    Client client(fixture.port);
    // Three requests in one packet: OPTIONS gets no reply and does not end the connection, the
    // first GET is answered, and the second is dropped with the closing connection.
    client.send("OPTIONS / HTTP/1.1\r\nHost: x\r\n\r\nGET /?lat=1&lon=2&ts=3 HTTP/1.1\r\n\r\n"
                "GET /?lat=5&lon=6&ts=7 HTTP/1.1\r\n\r\n");
    // One answered request per connection: the first GET.
    QCOMPARE(client.receiveUntilClosed(), okReply);
    QCOMPARE(fixture.positions.count(), 1);
    QCOMPARE(fixture.positions.first().first().value<QGeoPositionInfo>().coordinate(), QGeoCoordinate(1, 2));
}

void TestWebserverPositionSource::webPagesCannotPostPositions_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("fromWebPage");
    QTest::newRow("a program") << QByteArray("Host: 127.0.0.1\r\nUser-Agent: logger/1.0\r\n") << false;
    QTest::newRow("an address typed into the browser") << QByteArray("Sec-Fetch-Site: none\r\n") << false;
    QTest::newRow("a page of the server itself") << QByteArray("Sec-Fetch-Site: same-origin\r\n") << false;
    QTest::newRow("fetch() of another site")
        << QByteArray("Host: 127.0.0.1\r\nOrigin: https://any.site\r\nSec-Fetch-Site: cross-site\r\n") << true;
    // An Origin header is enough for a refusal, even with the value null and without
    // Sec-Fetch-Site.
    QTest::newRow("an opaque origin") << QByteArray("origin: null\r\n") << true;
    QTest::newRow("an image of another site") << QByteArray("Sec-Fetch-Site: cross-site\r\n") << true;
    // Lower case in the name, capitals in the value and spaces around it must not hide the header.
    QTest::newRow("a site next door") << QByteArray("sec-fetch-site:  Same-Site \r\n") << true;
}

void TestWebserverPositionSource::webPagesCannotPostPositions()
{
    QFETCH(QByteArray, headers);
    QFETCH(bool, fromWebPage);
    ServerFixture fixture;
    Client client(fixture.port);
    // The headers of each row end with their own line breaks, so the final one makes the blank
    // line that completes the head.
    client.send("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\n" + headers + "\r\n");
    const QByteArray reply = client.receiveUntilClosed();
    QCOMPARE(reply, fromWebPage ? refusalReply : okReply);
    QCOMPARE(fixture.positions.count(), fromWebPage ? 0 : 1);
    // Only a program's answer may be read by pages.
    QCOMPARE(reply.contains("Access-Control-Allow-Origin: *\r\n"), !fromWebPage);
    if (fromWebPage)
        QVERIFY(reply.endsWith(R"({"error":-1,"error_message":"Positions are not taken from web pages.","result":"error"})"));
}

void TestWebserverPositionSource::requestHeadIsBounded()
{
    ServerFixture fixture;
    Client client(fixture.port);
    client.send("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\n");
    const QByteArray header = "X-Padding: " + QByteArray(1000, 'x') + "\r\n";
    // The loop runs while the count is at or below the limit, so the headers sent add up to more
    // than it before the loop ends by itself. Each one is 1013 bytes, short enough to pass as a
    // line; it is the sum that must cut the client off.
    for (int sent = 0; sent <= PositionTcpServer::maxRequestHeadLength && client.isConnected(); sent += header.size())
        client.send(header);
    QVERIFY(client.isClosedByServer(BusyMachine::TimeoutMs));
    // The request line was valid, but with the head never finished there is neither a reply nor a
    // position.
    QCOMPARE(client.receiveUntilClosed(), QByteArray());
    QCOMPARE(fixture.positions.count(), 0);
}

void TestWebserverPositionSource::slowClientsMeetTheDeadline()
{
    ServerFixture fixture;
    const int deadline = 4000;
    fixture.server()->setRequestDeadline(deadline);
    // Every connection trickles a byte at a time, far more often than the idle timeout.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < PositionTcpServer::maxConnections; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(QHostAddress::LocalHost, fixture.port);
        QVERIFY(slow.back()->waitForConnected(BusyMachine::TimeoutMs));
    }
    // The head never ends, even when the text is sent again from its start, because no blank line
    // arises. At a byte every 100 ms its 41 characters take 4.1 s, a little more than the deadline
    // of 4 s.
    const QByteArray request = "GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\nX-Slow: ";
    int sent = 0;
    QTimer trickle;
    // The function refers to the locals around it. The timer is declared after the sockets and so
    // is destroyed before them, which ends the trickle before they go.
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (const auto &socket : slow) {
            // The server closes these sockets one by one during the test, and a closed one can no
            // longer be written to.
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(request.mid(sent % request.size(), 1));
        }
        ++sent;
    });
    trickle.start(100);
    // This wait runs the event loop, in which the server accepts the queued connections. All
    // places must be taken before the sender arrives, or it would simply get a free one.
    QTRY_COMPARE(fixture.server()->findChildren<QTcpSocket *>().size(), PositionTcpServer::maxConnections);
    const auto open = [&] {
        // Counted on the clients' side, so it shows what they notice of being cut off, not what
        // the server has noted.
        return int(std::count_if(slow.cbegin(), slow.cend(), [](const std::unique_ptr<QTcpSocket> &socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    };

    // While every place is held, a sender still gets its answer: the slow client open longest makes room.
    Client sender(fixture.port);
    sender.send("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\nHost: x\r\n\r\n");
    QCOMPARE(sender.receiveUntilClosed(), okReply);
    QCOMPARE(fixture.positions.count(), 1);
    // Exactly one slow client had to go; the answered sender has given its place back.
    QCOMPARE(open(), PositionTcpServer::maxConnections - 1);

    // The others are cut off at their deadline, however steadily they send.
    QTRY_COMPARE_WITH_TIMEOUT(open(), 0, deadline + BusyMachine::TimeoutMs);
    // Without a single byte sent, the cut-offs would show the idle timeout at work and not the
    // deadline.
    QVERIFY(sent > 0);
    QTRY_COMPARE(fixture.server()->findChildren<QTcpSocket *>().size(), 0);
    QCOMPARE(fixture.positions.count(), 1);
}

void TestWebserverPositionSource::clientsAreCutOff_data()
{
    QTest::addColumn<QByteArray>("sent");
    // An empty value means that nothing is sent at all; the client only connects.
    QTest::newRow("silent client") << QByteArray();
    // Only GET is answered. The POST gets no reply and its connection stays open until the idle
    // timeout, with the position in its address left unused.
    QTest::newRow("POST") << QByteArray("POST /?lat=1&lon=2&ts=3 HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("unfinished line") << QByteArray("GET /?lat=1&lon=2");
    QTest::newRow("line over 8 KiB") << "GET /?lat=1&lon=2&ts=3&pad=" + QByteArray(8192, 'x') + "\r\n";
    QTest::newRow("8 KiB without a line end") << QByteArray(9000, 'x');
}

void TestWebserverPositionSource::clientsAreCutOff()
{
    QFETCH(QByteArray, sent);
    ServerFixture fixture;
    // An overlong line is cut off at once, long before the idle timeout,
    // however slowly a busy machine runs; an idle client at the timeout.
    const bool overlong = sent.size() > PositionTcpServer::maxRequestLineLength;
    // For an overlong line the idle timeout is four times as long as the wait below. If the server
    // only closed at the idle timeout, the wait would run out first and the test would fail.
    fixture.server()->setIdleTimeout(overlong ? 4 * BusyMachine::TimeoutMs : 300);
    Client client(fixture.port);
    if (!sent.isEmpty())
        client.send(sent);
    QVERIFY2(client.isClosedByServer(BusyMachine::TimeoutMs),
             overlong ? "an overlong line waits for the idle timeout" : "an idle client is not cut off");
    QCOMPARE(client.receiveUntilClosed(), QByteArray());
    QCOMPARE(fixture.positions.count(), 0);
    // Nothing of the client is left on the server.
    QTRY_COMPARE(fixture.server()->findChildren<QTcpSocket *>().size(), 0);
}

void TestWebserverPositionSource::longestLineIsTaken()
{
    ServerFixture fixture;
    QByteArray line = "GET /?lat=1&lon=2&ts=3&pad=";
    // The limit includes the line end, hence the 2 taken off for it. The line is filled up to
    // exactly the limit, the greatest length that must still be answered; having no HTTP version,
    // it needs no headers after it.
    line += QByteArray(PositionTcpServer::maxRequestLineLength - line.size() - 2, 'x') + "\r\n";
    QCOMPARE(line.size(), PositionTcpServer::maxRequestLineLength);
    Client client(fixture.port);
    client.send(line);
    QCOMPARE(client.receiveUntilClosed(), okReply);
}

void TestWebserverPositionSource::connectionLimit()
{
    ServerFixture fixture;
    std::vector<std::unique_ptr<Client>> idle;
    // Connected one after the other, so the front is the oldest and the one to be displaced.
    for (int i = 0; i < PositionTcpServer::maxConnections; ++i)
        idle.push_back(std::make_unique<Client>(fixture.port));
    // The server must have accepted them all before one more comes, so that this one finds every
    // place taken.
    QTRY_COMPARE(fixture.server()->findChildren<QTcpSocket *>().size(), PositionTcpServer::maxConnections);

    // One more takes the place of the connection open longest without a request.
    Client oneTooMany(fixture.port);
    QVERIFY(idle.front()->isClosedByServer(BusyMachine::TimeoutMs));
    QTRY_COMPARE(fixture.server()->findChildren<QTcpSocket *>().size(), PositionTcpServer::maxConnections);
    // Starts at 1 because the front has just been closed; none of the others may have lost its
    // place.
    for (std::size_t i = 1; i < idle.size(); ++i)
        QVERIFY(idle.at(i)->isConnected());
    oneTooMany.send("GET /?lat=1&lon=2&ts=3\r\n");
    QCOMPARE(oneTooMany.receiveUntilClosed(), okReply);

    // A freed place takes a new client again, without displacing anyone.
    idle.pop_back();
    // Two places are free now: the one of the client just answered and the one of the client just
    // destroyed.
    QTRY_COMPARE(fixture.server()->findChildren<QTcpSocket *>().size(), PositionTcpServer::maxConnections - 2);
    Client next(fixture.port);
    next.send("GET /?lat=1&lon=2&ts=3\r\n");
    QCOMPARE(next.receiveUntilClosed(), okReply);
    // The last new client had a free place, so the remaining idle ones must still be there after
    // its answer.
    for (std::size_t i = 1; i < idle.size(); ++i)
        QVERIFY(idle.at(i)->isConnected());
}

void TestWebserverPositionSource::sourceInterface()
{
    WebserverPositionSource source(freePort());
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    QSignalSpy timeouts(&source, &QGeoPositionInfoSource::updateTimeout);
    const int interval = source.updateInterval();
    // Qt Test fails a test whose announced message does not come, so this also checks that the
    // warning is given.
    QTest::ignoreMessage(QtWarningMsg, "WebserverPositionSource::setUpdateInterval not supported 5000");
    source.setUpdateInterval(5000);
    QCOMPARE(source.updateInterval(), interval);
    // Positions come when a client sends them, so asking for one does nothing: neither an update
    // nor a timeout follows, even with 100 ms given.
    source.requestUpdate();
    source.requestUpdate(100);
    // Longer than the requested timeout, for an update or a timeout that must not come.
    QTest::qWait(150);
    QCOMPARE(positions.count(), 0);
    QCOMPARE(timeouts.count(), 0);
    QCOMPARE(source.minimumUpdateInterval(), 1000);
    QCOMPARE(source.supportedPositioningMethods(), QGeoPositionInfoSource::AllPositioningMethods);
    QCOMPARE(source.error(), QGeoPositionInfoSource::NoError);
    QVERIFY(!source.lastKnownPosition().isValid());

    PositionTcpServer *server = source.findChild<PositionTcpServer *>();
    // Creating the source opens no port; it listens only between startUpdates() and stopUpdates().
    QVERIFY(!server->isListening());
    source.startUpdates();
    QVERIFY(server->isListening());
    // A second start must leave the running server as it is, not try to take its own port again.
    source.startUpdates();
    QVERIFY(server->isListening());
    source.stopUpdates();
    QVERIFY(!server->isListening());
}

void TestWebserverPositionSource::listensOnLoopbackUnlessAllowed()
{
    RecordingFixture fixture;
    GlobalSettings *settings = GlobalSettings::getInstance();
    // The serial port setting also holds the port number of the web server source, as text.
    settings->set_gpsCOMPort(QString::number(freePort()));
    for (const bool allowRemote : {false, true}) {
        settings->set_gpsWebserverAllowRemote(allowRemote);
        // The source is chosen again in each pass, after the setting has changed, so that the new
        // one is built with it.
        QVERIFY(fixture.manager()->setGeoSource(QStringLiteral("webserver_source")));
        // The source replaced last is still a child until the event loop deletes it.
        auto *source = fixture.manager()->findChildren<WebserverPositionSource *>().last();
        fixture.manager()->startTracking();
        PositionTcpServer *server = source->findChild<PositionTcpServer *>();
        QVERIFY(server->isListening());
        QCOMPARE(server->serverAddress(),
                 QHostAddress(allowRemote ? QHostAddress::Any : QHostAddress::LocalHost));
        fixture.manager()->stopTracking();
        QVERIFY(!server->isListening());
    }
    // The settings are shared by the tests that follow, which expect loopback only.
    settings->set_gpsWebserverAllowRemote(false);
}

void TestWebserverPositionSource::takenPortIsReported_data()
{
    QTest::addColumn<bool>("otherProgram");
    QTest::newRow("another program holds the port") << true;
    QTest::newRow("this program holds the port") << false;
}

void TestWebserverPositionSource::takenPortIsReported()
{
    QFETCH(bool, otherProgram);
    QTcpServer holder;
    QProcess socat;
    quint16 port = 0;
    if (otherProgram) {
        port = freePort();
        // With fork socat goes on listening after a connection. The check below connects at least
        // once, and without it that would free the port again.
        socat.start(QStringLiteral("socat"), {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,fork").arg(port),
                                              QStringLiteral("EXEC:true")});
        QVERIFY(socat.waitForStarted(BusyMachine::TimeoutMs));
        // Listening once a connection gets through.
        QTRY_VERIFY_WITH_TIMEOUT(Client(port).isConnected(), BusyMachine::TimeoutMs);
    } else {
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        port = holder.serverPort();
    }
    RecordingFixture fixture;
    GlobalSettings::getInstance()->set_gpsCOMPort(QString::number(port));
    LocationManager *manager = fixture.manager();
    QVERIFY(manager->setGeoSource(QStringLiteral("webserver_source")));
    auto *source = manager->findChild<WebserverPositionSource *>();
    // In this class error is both a getter and a signal, so the overload with the parameter has to
    // be picked out.
    QSignalSpy sourceErrors(source, QOverload<QGeoPositionInfoSource::Error>::of(&QGeoPositionInfoSource::error));
    QSignalSpy messages(manager, &AbstractLocationManager::locationError);

    // A pattern on the start of the warning, as the rest of its text is left open here.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WebserverPositionSource: cannot listen")));
    manager->startRecording(&fixture.track);
    // The source knows its error as soon as the start returns, while the manager's message comes
    // later through the event loop, hence the wait after it.
    QCOMPARE(source->error(), QGeoPositionInfoSource::AccessError);
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(sourceErrors.count(), 1);
    QCOMPARE(sourceErrors.first().first().value<QGeoPositionInfoSource::Error>(),
             QGeoPositionInfoSource::AccessError);
    // The 0 is the numeric value of AccessError.
    QCOMPARE(messages.first().first().toString(),
             QStringLiteral("GPS error: 0. Make sure that GPS and Location Services are enabled and setup correctly."));
    // Reported once the start had finished: nothing claims to run.
    QVERIFY(!manager->isRecording());
    QVERIFY(!manager->isTracking());
    if (otherProgram) {
        // The process would otherwise go on holding the port after the test.
        socat.kill();
        socat.waitForFinished(BusyMachine::TimeoutMs);
    }
}

void TestWebserverPositionSource::managerUsesTheServer()
{
    RecordingFixture fixture;
    const quint16 port = freePort();
    GlobalSettings::getInstance()->set_gpsCOMPort(QString::number(port));
    LocationManager *manager = fixture.manager();
    // The manager hands its update interval to each source it chooses, and this one accepts none.
    QTest::ignoreMessage(QtWarningMsg, "WebserverPositionSource::setUpdateInterval not supported 0");
    QVERIFY(manager->setGeoSource(QStringLiteral("webserver_source")));
    manager->startRecording(&fixture.track);
    for (int i = 0; i < 3; ++i) {
        Client client(port);
        // A new connection for each position, as the server closes it after one answer. The rounds
        // send the latitudes 48.20, 48.21 and 48.22 at 1000, 1001 and 1002 s.
        client.send(QStringLiteral("GET /?lat=48.2%1&lon=16.3&ts=%2&alt=171 HTTP/1.1\r\n\r\n").arg(i).arg(1000 + i).toLatin1());
        QCOMPARE(client.receiveUntilClosed(), okReply);
        // Stored by the time the answer is out.
        QCOMPARE(fixture.storedPoints().size(), i + 1);
    }
    // Stored as latitude, longitude, altitude and time, the time in milliseconds: 1002 s becomes
    // 1002000.
    QCOMPARE(fixture.storedPoints().last(), QStringLiteral("48.22|16.3|171|1002000"));
    QCOMPARE(manager->getLastPosition(), QGeoCoordinate(48.22, 16.3, 171));
}

void TestWebserverPositionSource::serverChosenWhileTrackingAnswersAtOnce_data()
{
    QTest::addColumn<bool>("samePort");
    QTest::newRow("another port") << false;
    QTest::newRow("the same port, chosen again") << true;
}

void TestWebserverPositionSource::serverChosenWhileTrackingAnswersAtOnce()
{
    QFETCH(bool, samePort);
    RecordingFixture fixture;
    LocationManager *manager = fixture.manager();
    GlobalSettings *settings = GlobalSettings::getInstance();
    const quint16 first = freePort();
    settings->set_gpsCOMPort(QString::number(first));
    QVERIFY(manager->setGeoSource(QStringLiteral("webserver_source")));
    manager->startTracking();
    QVERIFY(Client(first).isConnected());

    // Chosen anew while the position is followed, as the settings page does.
    const quint16 port = samePort ? first : freePort();
    // The port has to be in the settings before the source is chosen, since the new source takes
    // it from there.
    settings->set_gpsCOMPort(QString::number(port));
    QSignalSpy messages(manager, &AbstractLocationManager::locationError);
    // With the same port, the old source must have let go of it before the new one listens;
    // otherwise the new one would report an error, which the count of messages at the end would
    // show.
    QVERIFY(manager->setGeoSource(QStringLiteral("webserver_source")));
    Client client(port);
    QVERIFY(client.isConnected());
    client.send("GET /?lat=47.1&lon=15.4&ts=1700000000 HTTP/1.1\r\n\r\n");
    QCOMPARE(client.receiveUntilClosed(), okReply);
    // The new source's server answered: its position is the manager's.
    QTRY_COMPARE(manager->lastPosition(), QGeoCoordinate(47.1, 15.4));
    QVERIFY(manager->isTracking());
    // After a change of port nobody may be left listening on the first one.
    if (!samePort)
        QVERIFY(!Client(first).isConnected());
    QCOMPARE(messages.count(), 0);
    manager->stopTracking();
    QVERIFY(!Client(port).isConnected());
}

void TestWebserverPositionSource::randomBytesLeaveTheServerAnswering()
{
    ServerFixture fixture;
    // Short, so that clients which stay without finishing a request soon give their places back.
    fixture.server()->setIdleTimeout(200);
    // A new seed for each run, printed below with the totals; putting that number in here repeats
    // the same sequence of bytes.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // Pieces of requests, line ends, NULs, and now and then any byte.
    static const char *const tokens[] = {"GET ", "POST ", "/?", "/pos", "lat=", "LON=", "lon=", "ts=", "alt=",
                                         "hacc=", "dir=", "speed=", "&", "=", "1", "-", ".", "5", "90", "180",
                                         "nan", "e9", "%2E", " HTTP/1.1", "\r\n", "\n", " "};
    // Appends whole tokens until the length is reached, so the result may be a few bytes longer
    // than asked for.
    const auto chunkOf = [&random](int length) {
        QByteArray chunk;
        while (chunk.size() < length) {
            // Out of 100 picks 90 give a token, 3 a NUL and 7 any byte. The NUL is added as a
            // character, because a token is a C string and would end at it.
            const quint32 pick = random.bounded(100);
            if (pick < 90)
                chunk += tokens[random.bounded(int(std::size(tokens)))];
            else if (pick < 93)
                chunk += '\0';
            else
                chunk += char(random.bounded(256));
        }
        return chunk;
    };

    const int connections = 1000;
    qint64 bytesSent = 0;
    int chunks = 0;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int c = 0; c < connections; ++c) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, fixture.port);
        // A client that cannot connect is skipped; the test is about the state of the server at
        // the end, not about serving each of them.
        if (!socket->waitForConnected(BusyMachine::TimeoutMs))
            continue;
        const int pieces = random.bounded(1, 8);
        // One to seven pieces, fewer if the server has closed the connection in the meantime.
        for (int p = 0; p < pieces && socket->state() == QAbstractSocket::ConnectedState; ++p) {
            // A quarter of the clients begin with a position, optional values maybe broken.
            const QByteArray chunk = p == 0 && random.bounded(4) == 0
                ? QStringLiteral("GET /?lat=%1&lon=%2&ts=%3&alt=%4 HTTP/1.1\r\n")
                      .arg(random.bounded(180.0) - 90)
                      .arg(random.bounded(360.0) - 180)
                      .arg(qint64(random.bounded(253402300800.0)))
                      .arg(QString::fromLatin1(chunkOf(3).toPercentEncoding()))
                      .toLatin1()
                : chunkOf(random.bounded(1, 3000));
            socket->write(chunk);
            socket->waitForBytesWritten(BusyMachine::TimeoutMs);
            bytesSent += chunk.size();
            ++chunks;
            // Lets the source read between the chunks; the result does not depend on it.
            QTest::qWait(0);
        }
        // Some clients stay a while, the others go at once.
        if (random.bounded(3) == 0)
            open.push_back(std::move(socket));
        // Keeps at most 20 connections lying open; the one kept longest is closed from the
        // client's side.
        if (open.size() > 20)
            open.erase(open.begin());
    }
    // Closes the remaining clients, so that only the server's own clean-up decides whether sockets
    // are left over.
    open.clear();
    qInfo("seed %u: %d connections, %d chunks, %lld bytes, %lld ms, %d positions", seed, connections, chunks,
          bytesSent, timer.elapsed(), int(fixture.positions.count()));
    // How many positions got through depends on the random bytes, so only their validity is
    // checked: whatever was taken must be a real place on the globe.
    for (const QList<QVariant> &arguments : qAsConst(fixture.positions)) {
        const auto position = arguments.first().value<QGeoPositionInfo>();
        QVERIFY(position.isValid());
        QVERIFY(qAbs(position.coordinate().latitude()) <= 90 && qAbs(position.coordinate().longitude()) <= 180);
    }

    // After all this an ordinary request must get the ordinary answer, and the server must end up
    // without a single socket.
    Client client(fixture.port);
    client.send("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\n\r\n");
    QCOMPARE(client.receiveUntilClosed(), okReply);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server()->findChildren<QTcpSocket *>().size(), 0, BusyMachine::TimeoutMs);
}

QTEST_MAIN(TestWebserverPositionSource)
#include "tst_webserverpositionsource.moc"
