// The live polling service against the loopback server: the {tf} of each
// poll, the users and points a reply makes, values of the wrong type or out
// of range, stop and restart, replies after a stop, skipped ticks, failures
// (network errors, undecodable and oversized replies, local addresses).

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"
#include "WarningRecorder.h"

#include <InteractiveRequests.h>
#include <LivePollingReply.h>
#include <LivePollingServiceUser.h>
#include <OnlineLivePollingService.h>
#include <TrackPoint.h>

#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The reply that init() serves on "/poll": one user, uid 7, with one point. The time is in seconds
// and the service keeps milliseconds, so 1480000000 is read back as 1480000000000. Tests look the
// user up with value(7) and count its points, so another uid or a second point here changes what
// they find.
const QByteArray anna = R"([{"uid":7,"name":"Anna","pois":[{"lat":48.2,"lon":16.37,"time":1480000000}]}])";

} // namespace

// Each test makes its own service, while the server is shared and reset by init(). Tests of
// requests and timing start the service and let it poll the server. Tests of decoding hand a body
// straight to pollRequestFinished() and can check the result on the next line, with no network and
// no waiting.
class TestLivePolling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void firstPollSendsZeroThenTheDecodingSecond();
    void failuresKeepTheTime_data();
    void failuresKeepTheTime();
    void oneUserWithOnePoint();
    void usersByUid();
    void values_data();
    void values();
    void drawTrack();
    void interval();
    void stopAndRestart();
    void replyAfterStopIsNotDecoded();
    void tickWhileInFlightIsSkipped();
    void localAddressesAreNotPolled_data();
    void localAddressesAreNotPolled();
    void options();

private:
    /// A service polling "/poll?tf={tf}" on the server.
    std::unique_ptr<OnlineLivePollingService> service();
    /// Runs one poll of @p polling (its tick) and waits for the server to see it.
    void poll(OnlineLivePollingService &polling);
    /// The tf of the newest poll request.
    qint64 lastTf() const;

    // Declared before the server, so it is destroyed after it, and the folder stays in place as
    // long as the server exists.
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

void TestLivePolling::initTestCase()
{
    // Comes first, so that nothing below runs before the user folders point into m_home. If a
    // check in this function fails, Qt Test runs none of the tests.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    // Has to stay above the longest reply delay used here, the 800 ms of
    // tickWhileInFlightIsSkipped(), or that reply would be given up before it arrives.
    InteractiveRequests::setTransferTimeout(1500);
    // QSignalSpy keeps the argument of addNewUser as a QVariant, which needs the pointer type to
    // be registered; oneUserWithOnePoint() casts it back.
    qRegisterMetaType<LivePollingServiceUser *>();
}

void TestLivePolling::init()
{
    if (!m_server.isListening())
        QVERIFY(m_server.restart());
    m_server.clearRoutes();
    // The tests count requests from zero, as in waitForRequests(1), so requests of the test before
    // must not be left in the list.
    m_server.clearRequests();
    m_server.route(QStringLiteral("/poll"), LoopbackHttpServer::Response::withBody("application/json", anna));
}

// Returns the service not yet started and owned by the caller, so a test can attach its spies or
// change the interval before the first request goes out.
std::unique_ptr<OnlineLivePollingService> TestLivePolling::service()
{
    auto polling = std::make_unique<OnlineLivePollingService>();
    // The {tf} stays in the address as text; the service puts a number in its place for each poll,
    // and lastTf() reads that number back from the server's side.
    polling->set_url(m_server.url().toString() + QStringLiteral("/poll?tf={tf}"));
    return polling;
}

// A failed check in here returns from this function alone, which is why the callers wrap the call
// in CHECKED. It returns as soon as the server has the request, so the reply may still be on its
// way and what it changes has to be waited for.
void TestLivePolling::poll(OnlineLivePollingService &polling)
{
    // A tick is skipped while the last poll's reply is still on its way
    // (and decoded once it is in), so the timer's tick comes again until
    // the server sees the poll.
    const int before = m_server.requests().size();
    // The count is looked at before each tick, so no further tick is sent once the poll has
    // arrived.
    QVERIFY2(QTest::qWaitFor([&] {
        if (m_server.requests().size() > before)
            return true;
        // The slot is found by its name at run time. The result is not looked at here, so a
        // renamed slot would show up as the message that no poll reached the server.
        QMetaObject::invokeMethod(&polling, "pollTimeout");
        return false;
    }, BusyMachine::TimeoutMs), "no poll reached the server");
}

qint64 TestLivePolling::lastTf() const
{
    // The list must not be empty, so callers wait for a request first. A tf that is missing or no
    // number reads as 0 too.
    return m_server.requests().constLast().query.queryItemValue(QStringLiteral("tf")).toLongLong();
}

void TestLivePolling::firstPollSendsZeroThenTheDecodingSecond()
{
    auto polling = service();
    // No tick is invoked for the first request; starting the service is enough to bring it about.
    polling->startService();
    QVERIFY(m_server.waitForRequests(1));
    QCOMPARE(lastTf(), qint64(0));
    QTRY_COMPARE(polling->users().size(), 1);
    // Taken just after the user shows up, so it can be one second later than the service's own
    // time: decoded at 100.999 s and read here at 101.001 s gives 100 and 101. Hence the tolerance
    // of 1 below.
    const qint64 decoded = QDateTime::currentMSecsSinceEpoch() / 1000;
    CHECKED(poll(*polling));
    QVERIFY(qAbs(lastTf() - decoded) <= 1);
    polling->stopService();
}

// Each row is a reply that must be refused as a whole: it logs one warning with the given text and
// changes neither the users nor the time. The warning may be just a part of the message, as "xxxx"
// is for a body of 100000 characters.
void TestLivePolling::failuresKeepTheTime_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<qint64>("gzipPadding"); // gzip-coded, with that many blanks after the body
    QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << "Error decoding data <html>busy</html>"
                              << qint64(0);
    QTest::newRow("empty") << 200 << QByteArray() << "Error decoding data " << qint64(0);
    QTest::newRow("server error") << 500 << QByteArray("[]")
                                  << "AbstractLivePollingService error: QNetworkReply::InternalServerError"
                                  << qint64(0);
    // Ten bytes over the limit of 8388608. The expected text spells that limit out, so it has to
    // change along with maxBodySize.
    QTest::newRow("oversized") << 200 << QByteArray(int(LivePollingReply::maxBodySize) + 10, ' ')
                               << "Error decoding data (a reply larger than 8388608 bytes)" << qint64(0);
    // Well below the size limit, so this body does reach the decoder. The row is there for the
    // length of the message, which failuresKeepTheTime() holds under 400 characters.
    QTest::newRow("long garbage, bounded log") << 200 << QByteArray(100000, 'x') << "Error decoding data xxxx"
                                               << qint64(0);
    // Unpacked by nobody, a gzip body is no JSON, however much it would inflate to.
    QTest::newRow("gzip bomb") << 200 << QByteArray("[]") << "Error decoding data " << qint64(256 * 1024 * 1024);
    QByteArray users = "[";
    // The loop runs up to and including maxUsers, and as it starts at 0 it makes maxUsers + 1
    // users, one more than is taken.
    for (int uid = 0; uid <= LivePollingReply::maxUsers; ++uid)
        users += "{\"uid\":" + QByteArray::number(uid) + "},";
    // Removes the last comma. With it the body would be refused as broken JSON and the number of
    // users would not be tested.
    users.chop(1);
    QTest::newRow("more users than a map takes") << 200 << users + "]" << "Error decoding data [{\"uid\":0}"
                                                 << qint64(0);
}

// Three polls tell the story: a good one that sets the time, the failing one of the row, and a
// good one whose tf shows which time the service still holds.
void TestLivePolling::failuresKeepTheTime()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);
    QFETCH(qint64, gzipPadding);
    auto polling = service();
    polling->startService();
    QTRY_COMPARE(polling->users().size(), 1);
    const qint64 tf = QDateTime::currentMSecsSinceEpoch() / 1000;
    // The clock moves on to the next second, which a new decoding time would show.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() / 1000 > tf);

    m_server.route(QStringLiteral("/poll"),
                   gzipPadding > 0 ? LoopbackHttpServer::Response::gzipped("application/json", body, gzipPadding)
                                   : LoopbackHttpServer::Response::withBody("application/json", body, status));
    // Made after the first poll, so it counts just the warnings of the failing one.
    WarningRecorder warnings;
    CHECKED(poll(*polling));
    // A large reply takes a while to arrive.
    QTRY_COMPARE(warnings.count(warning), 1);
    for (const QString &message : warnings.warnings())
        QVERIFY(message.size() < 400);
    // User 7 and its one point come from the first poll; the failed reply neither removes nor adds
    // anything.
    QCOMPARE(polling->users().size(), 1);
    QCOMPARE(polling->users().value(7)->trackPoints().size(), 1);

    // An empty array decodes without a warning. The tf of this poll is sent before its reply is
    // decoded, so it still carries the time of the first poll.
    m_server.route(QStringLiteral("/poll"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
    CHECKED(poll(*polling));
    QVERIFY(qAbs(lastTf() - tf) <= 1);
    polling->stopService();
}

void TestLivePolling::oneUserWithOnePoint()
{
    OnlineLivePollingService polling;
    QSignalSpy added(&polling, &AbstractLivePollingService::addNewUser);
    QList<QGeoCoordinate> positions;
    // Starts at -1, so that a slot that never ran cannot be mistaken for a user announced with 0
    // points.
    int pointsWhenAnnounced = -1;
    // The user's own signal is connected from inside the announcement. This catches the first
    // point because the slot runs directly within pollRequestFinished(), before the points are
    // added.
    connect(&polling, &AbstractLivePollingService::addNewUser, this, [&](LivePollingServiceUser *user) {
        pointsWhenAnnounced = user->trackPoints().size();
        connect(user, &LivePollingServiceUser::trackPointAdded, this,
                [&](const QGeoCoordinate &position) { positions.append(position); });
    });
    polling.pollRequestFinished(anna);
    QCOMPARE(added.count(), 1);
    // A user is announced while still empty and gets its points afterwards. If points were added
    // first, a listener that connects on addNewUser would miss them.
    QCOMPARE(pointsWhenAnnounced, 0);
    auto *user = qvariant_cast<LivePollingServiceUser *>(added.first().first());
    QCOMPARE(user->userId(), 7);
    QCOMPARE(user->name(), QStringLiteral("Anna"));
    // The reply gives no colour, type or track setting, so these are the values a new user starts
    // with.
    QCOMPARE(user->color(), QStringLiteral("#ff0000"));
    QCOMPARE(user->shapeType(), LivePollingServiceUser::ShapeType_Circle);
    QCOMPARE(user->drawTrack(), true);
    QCOMPARE(positions, QList<QGeoCoordinate>{QGeoCoordinate(48.2, 16.37)});
    QCOMPARE(user->trackPoints().first()->time, qint64(1480000000000));
    QCOMPARE(user->lastPosition(), QGeoCoordinate(48.2, 16.37));

    // The same body again updates user 7 and announces nobody. Points are not compared with
    // earlier ones, so the same point is added a second time.
    polling.pollRequestFinished(anna);
    QCOMPARE(added.count(), 1);
    QCOMPARE(positions.size(), 2);
    QCOMPARE(user->trackPoints().size(), 2);
}

void TestLivePolling::usersByUid()
{
    OnlineLivePollingService polling;
    QSignalSpy added(&polling, &AbstractLivePollingService::addNewUser);
    // Seven elements make two users. The object without a uid and the bare 3 are passed over; had
    // the former been taken as user 0, that user's name would end up as "no uid" and not "S".
    polling.pollRequestFinished(R"([{"uid":1,"name":"A"},{"uid":"7","name":"S"},{"uid":2.5},{"uid":4294967296},
                                    {"name":"no uid"},3,{"uid":1,"color":"blue","type":"image"}])");
    // "7" as a text, 2.5 and 2^32 are taken as user 0, which the later elements update.
    QCOMPARE(added.count(), 2);
    QCOMPARE(polling.users().keys().size(), 2);
    // The last element for user 1 has no name, so the name from the first one stays while colour
    // and type are updated.
    QCOMPARE(polling.users().value(1)->name(), QStringLiteral("A"));
    QCOMPARE(polling.users().value(1)->color(), QStringLiteral("blue"));
    QCOMPARE(polling.users().value(1)->shapeType(), LivePollingServiceUser::ShapeType_Image);
    QCOMPARE(polling.users().value(0)->name(), QStringLiteral("S"));
    // A top-level object is an empty array.
    polling.pollRequestFinished(R"({"uid":9})");
    QCOMPARE(added.count(), 2);
}

// The user column is the inside of a JSON object without its braces; values() puts it behind
// "uid":1. The sensors column holds two numbers for each point, heart rate first and cadence
// second.
void TestLivePolling::values_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("imageUrl");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<QGeoCoordinate>>("points");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("sensors");

    const auto circle = int(LivePollingServiceUser::ShapeType_Circle);
    const auto image = int(LivePollingServiceUser::ShapeType_Image);
    // This text closes the object and opens another, so the reply updates user 1 twice. Neither
    // "IMAGE" nor "square" is a known type, and the shape stays a circle.
    QTest::newRow("type in capitals or unknown")
        << QByteArray(R"("type":"IMAGE"},{"uid":1,"type":"square")") << "" << "" << circle
        << QList<QGeoCoordinate>{} << QList<qint64>{} << QList<int>{};
    QTest::newRow("name of another type") << QByteArray(R"("name":5,"type":"image","image":"https://h/i.png")")
                                          << "" << "https://h/i.png" << image << QList<QGeoCoordinate>{}
                                          << QList<qint64>{} << QList<int>{};
    // An image at a file address is not taken over, and imageUrl stays empty; the https address in
    // the row above is kept.
    QTest::newRow("local image") << QByteArray(R"("image":"file:///etc/passwd")") << "" << "" << circle
                                 << QList<QGeoCoordinate>{} << QList<qint64>{} << QList<int>{};
    QTest::newRow("markup name stays text") << QByteArray(R"("name":"<b>x</b>")") << "<b>x</b>" << "" << circle
                                            << QList<QGeoCoordinate>{} << QList<qint64>{} << QList<int>{};
    // Of six elements three become points. Those lacking lat or lon and the bare 7 are dropped. A
    // lat of "x" counts as 0. The time may be a number or a text: 1480000000.6 is rounded to
    // 1480000001 s, while the text "12.5" is no whole number and gives 0.
    QTest::newRow("points")
        << QByteArray(R"("pois":[{"lat":1,"lon":2,"time":"1480000000","hf":120,"cad":80,"alt":5.5},{"lat":3},)"
                      R"({"lon":4},{"lat":"x","lon":5,"time":1480000000.6},7,{"lat":6,"lon":7,"time":"12.5"}])")
        << "" << "" << circle << QList<QGeoCoordinate>{{1, 2}, {0, 5}, {6, 7}}
        << QList<qint64>{1480000000000, 1480000001000, 0} << QList<int>{120, 80, 0, 0, 0, 0};
    // Heart rate and cadence are 16-bit values: 40000, -32769 and the fraction 72.5 become 0,
    // while -32768, the lowest, is kept. The text 9223372036854775807 still fits 64 bits as
    // seconds but not after multiplying by 1000, so the time is 0, as it is for 1e300.
    QTest::newRow("out of range")
        << QByteArray(R"("pois":[{"lat":1,"lon":2,"time":1e300,"hf":40000,"cad":-32769,"alt":1e39},)"
                      R"({"lat":1,"lon":2,"time":"9223372036854775807","hf":72.5,"cad":-32768}])")
        << "" << "" << circle << QList<QGeoCoordinate>{{1, 2}, {1, 2}} << QList<qint64>{0, 0}
        << QList<int>{0, 0, 0, -32768};
    QTest::newRow("pois of another type") << QByteArray(R"("pois":{"lat":1,"lon":2})") << "" << "" << circle
                                          << QList<QGeoCoordinate>{} << QList<qint64>{} << QList<int>{};
}

void TestLivePolling::values()
{
    QFETCH(QByteArray, user);
    QFETCH(QString, name);
    QFETCH(QString, imageUrl);
    QFETCH(int, shape);
    QFETCH(QList<QGeoCoordinate>, points);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, sensors);
    OnlineLivePollingService polling;
    polling.pollRequestFinished("[{\"uid\":1," + user + "}]");
    // For a uid that is not there value() gives a null pointer, so the check below has to come
    // before the first use.
    LivePollingServiceUser *received = polling.users().value(1).data();
    QVERIFY(received);
    QCOMPARE(received->name(), name);
    QCOMPARE(received->imageUrl(), imageUrl);
    QCOMPARE(int(received->shapeType()), shape);
    QList<QGeoCoordinate> coordinates;
    QList<qint64> pointTimes;
    QList<int> pointSensors;
    for (const auto &point : received->trackPoints()) {
        coordinates.append(point->getAsGeoCoordinate());
        pointTimes.append(point->time);
        pointSensors << point->bpm << point->cadence;
        QCOMPARE(point->id, qint64(-1));
        // For the altitude of 1e39 in the "out of range" row, which is more than a float can hold
        // and must not arrive as infinity.
        QVERIFY(qIsFinite(point->altitude));
    }
    QCOMPARE(coordinates, points);
    QCOMPARE(pointTimes, times);
    QCOMPARE(pointSensors, sensors);
}

void TestLivePolling::drawTrack()
{
    OnlineLivePollingService polling;
    polling.pollRequestFinished(R"([{"uid":1},{"uid":2}])");
    QSignalSpy hidden(polling.users().value(1).data(), &LivePollingServiceUser::drawTrackChanged);
    // The service passes the setting on to the users it already has, each of which signals its own
    // change.
    QVERIFY(polling.set_drawTrack(false));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(polling.users().value(2)->drawTrack(), false);
    // A user made later starts with the service's setting, not with the true that a new user has
    // otherwise.
    polling.pollRequestFinished(R"([{"uid":3}])");
    QCOMPARE(polling.users().value(3)->drawTrack(), false);
}

void TestLivePolling::interval()
{
    auto polling = service();
    // Found by its object name, since the service hands out no timer; the name is therefore part
    // of what this test relies on.
    auto *timer = polling->findChild<QTimer *>(QStringLiteral("pollTimer"));
    QVERIFY(timer);
    polling->set_minInterval(30);
    QVERIFY(!polling->isRunning());
    polling->startService();
    QVERIFY(polling->isRunning());
    QCOMPARE(timer->interval(), 30000);
    // While the service runs, a new interval reaches the timer at once: 20 s become 20000 ms.
    polling->set_minInterval(20);
    QCOMPARE(timer->interval(), 20000);
    // Below the page's minimum, from edited stored options.
    polling->setOptions({{"minInterval", "0"}});
    // The 0 is raised to the lowest interval, 10 s, so the timer never runs without a pause.
    QCOMPARE(timer->interval(), 10000);
    polling->stopService();
    // On a stopped service the new value is just remembered. The timer keeps its 10000 ms until
    // the next start applies the 40 s.
    polling->set_minInterval(40);
    QCOMPARE(timer->interval(), 10000);
    polling->startService();
    QCOMPARE(timer->interval(), 40000);
    polling->stopService();
}

void TestLivePolling::stopAndRestart()
{
    auto polling = service();
    QSignalSpy running(polling.get(), &AbstractLivePollingService::serviceRunningChanged);
    QSignalSpy added(polling.get(), &AbstractLivePollingService::addNewUser);
    polling->startService();
    QTRY_COMPARE(added.count(), 1);
    const qint64 decoded = QDateTime::currentMSecsSinceEpoch() / 1000;
    // A QPointer turns null when the user is deleted, which lets the test wait for the deletion
    // without touching freed memory.
    QPointer<LivePollingServiceUser> user = polling->users().value(7).data();
    QSignalSpy unloaded(user.data(), &LivePollingServiceUser::loadedChanged);
    // The clock moves on to the next second, which a new decoding time would show.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() / 1000 > decoded);

    polling->stopService();
    QCOMPARE(unloaded.count(), 1);
    // The user can still be read right after the stop, because it is deleted later, from the event
    // loop. Nothing between the stop and this line may run that loop.
    QCOMPARE(user->loaded(), false);
    QVERIFY(polling->users().isEmpty());
    QVERIFY(!polling->isRunning());
    // One signal for the start and one for the stop.
    QCOMPARE(running.count(), 2);
    QTRY_VERIFY(!user);

    polling->startService();
    // The stop emptied the list of users, so user 7 is new again and announced a second time.
    QTRY_COMPARE(added.count(), 2);
    // The time outlives the stop: the restarted service asks from the last decoding on and does
    // not begin at 0 again.
    QVERIFY(qAbs(lastTf() - decoded) <= 1);
    polling->stopService();
}

void TestLivePolling::replyAfterStopIsNotDecoded()
{
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", anna);
    // Leaves the stop below enough time to come while the reply is still outstanding.
    slow.delayMs = 500;
    m_server.route(QStringLiteral("/poll"), slow);
    auto polling = service();
    QSignalSpy added(polling.get(), &AbstractLivePollingService::addNewUser);
    WarningRecorder warnings;
    polling->startService();
    QVERIFY(m_server.waitForRequests(1));
    polling->stopService();
    // Longer than the reply's delay, for a user that must not come.
    QTest::qWait(800);
    QCOMPARE(added.count(), 0);
    QVERIFY(polling->users().isEmpty());
    // The abort is not an error.
    QCOMPARE(warnings.warnings(), QStringList());
}

void TestLivePolling::tickWhileInFlightIsSkipped()
{
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", anna);
    // Long enough for both ticks to fall into the wait for the first reply, and still below the
    // transfer timeout of 1500.
    slow.delayMs = 800;
    m_server.route(QStringLiteral("/poll"), slow);
    auto polling = service();
    polling->startService();
    QVERIFY(m_server.waitForRequests(1));
    // The result says that the slot exists and was called, not that a poll was made.
    QVERIFY(QMetaObject::invokeMethod(polling.get(), "pollTimeout"));
    QVERIFY(QMetaObject::invokeMethod(polling.get(), "pollTimeout"));
    QTRY_COMPARE(polling->users().size(), 1);
    // The start and two ticks made one request: the skipped ticks are not made up for once the
    // reply is in.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(polling->users().value(7)->trackPoints().size(), 1);
    // Once the reply is in, the next tick polls again.
    QVERIFY(QMetaObject::invokeMethod(polling.get(), "pollTimeout"));
    QVERIFY(m_server.waitForRequests(2));
    polling->stopService();
}

void TestLivePolling::localAddressesAreNotPolled_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd?tf={tf}&key=secretquery";
    QTest::newRow("qrc") << "qrc:/qml/main.qml?key=secretquery";
    QTest::newRow("data") << "data:application/json,[]";
    QTest::newRow("ftp") << "ftp://127.0.0.1/?key=secretquery";
    QTest::newRow("empty") << "";
}

void TestLivePolling::localAddressesAreNotPolled()
{
    QFETCH(QString, url);
    OnlineLivePollingService polling;
    polling.set_url(url);
    WarningRecorder warnings;
    polling.startService();
    // The count must be exactly one, and it is checked again after the stop, which adds no second
    // warning.
    QTRY_COMPARE(warnings.count(QStringLiteral("Live polling: the address is no http or https address")), 1);
    polling.stopService();
    QCOMPARE(warnings.count(QStringLiteral("Live polling: the address is no http or https address")), 1);
    // The log says what is wrong with the address but does not quote it, since a query can carry a
    // key.
    for (const QString &warning : warnings.warnings())
        QVERIFY(!warning.contains(QLatin1String("secretquery")));
}

void TestLivePolling::options()
{
    OnlineLivePollingService polling;
    QCOMPARE(polling.hash(), 4178245564u);
    QCOMPARE(polling.name(), QStringLiteral("Custom polling service."));
    QCOMPARE(polling.getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/LivePollingService.qml"));
    QCOMPARE(polling.url(), QStringLiteral("https://example.com/trackquery.php?tf={tf}"));
    QCOMPARE(polling.minInterval(), 60);
    QCOMPARE(polling.drawTrack(), true);
    QCOMPARE(polling.serviceRunning(), false);
    QStringList keys = polling.getOptions().keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"drawTrack", "enabled", "minInterval", "name", "url"}));

    // "enabled" comes last: whoever starts the service on it finds the rest set.
    QStringList order;
    // The four slots write down the order in which setOptions() applies the values. Each value set
    // below differs from the current one, so each signal comes once.
    connect(&polling, &OnlineLivePollingService::urlChanged, this, [&] { order << "url"; });
    connect(&polling, &AbstractLiveService::minIntervalChanged, this, [&] { order << "minInterval"; });
    connect(&polling, &AbstractLivePollingService::drawTrackChanged, this, [&] { order << "drawTrack"; });
    connect(&polling, &AbstractLiveService::isEnabledChanged, this, [&] { order << "enabled"; });
    polling.setOptions({{"enabled", "true"}, {"drawTrack", "false"}, {"minInterval", "15"}, {"url", "http://h"}});
    QCOMPARE(order, (QStringList{"url", "minInterval", "drawTrack", "enabled"}));
    // The comparison minds capitals: "True" switches off the service that "true" has just switched
    // on.
    polling.setOptions({{"enabled", "True"}});
    QCOMPARE(polling.isEnabled(), false);
}

// Gives the program its own main() with a QCoreApplication, so timers and network work without a
// display. The moc file is included because the class with Q_OBJECT is declared in this source
// file.
QTEST_GUILESS_MAIN(TestLivePolling)
#include "tst_livepolling.moc"
