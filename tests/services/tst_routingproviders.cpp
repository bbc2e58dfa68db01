// The OSRM and MapQuest routing providers against the loopback server: the
// requests they send, the routes they write into the target track, and one
// answer for every failure without showing the key.

#include "BusyMachine.h"
#include "OnlineServiceTestSupport.h"
#include "PeakMemory.h"
#include "PolylineWriter.h"
#include "SettingsTestSupport.h"
#include "WarningRecorder.h"

#include <MapQuestRoutingProvider.h>
#include <OSRMRoutingProvider.h>
#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace {

// Drives the providers against a server in the test and compares fixed expectations with the bytes
// of the request, the answer signal and the points left in the track. A network case registers a
// reply under a path, puts a spy on routeCalculationFinished, calls calculateRoute() and then
// waits; the spy has to exist before the call, or an immediate answer would be lost. The _data
// slots feed the slot of the same name row by row. Server and GlobalSettings are shared by all
// rows, so init() brings both back to a known state before each one.
const QString Key = QStringLiteral("s3cret+Key/=");

/// A track as the map handler prepares it: one empty segment.
std::unique_ptr<GpsTrack> targetTrack()
{
    auto track = std::make_unique<GpsTrack>();
    // The cases read segments.first() without a check, so the segment has to be there before a
    // provider gets the track.
    track->segments.append(new TrackSegment());
    return track;
}

using Answer = QPair<GpsTrack *, QString>;

/// Waits for the one answer of @p provider; the second member of the pair is empty on a cancel.
Answer answerOf(AbstractRoutingProvider *provider, QSignalSpy &finished)
{
    // A provider may answer from inside calculateRoute(). QSignalSpy::wait() counts only signals
    // that arrive after it starts, so without the isEmpty() check such an answer would end in a
    // timeout.
    if (finished.isEmpty() && !finished.wait(BusyMachine::TimeoutMs))
        return {nullptr, QStringLiteral("no answer")};
    // Reads the first answer only; cases that must rule out a second one check the size of the spy
    // themselves.
    return {finished.at(0).at(0).value<GpsTrack *>(), finished.at(0).at(1).toString()};
    Q_UNUSED(provider)
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase() once and init()
// before each test row. Folder and server live as long as the object, so a case that stops the
// server has to start it again for the cases after it.
class TestRoutingProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void identity();
    void osrmRequest();
    void osrmReply_data();
    void osrmReply();
    void mapQuestRequest_data();
    void mapQuestRequest();
    void mapQuestChecksBeforeSending_data();
    void mapQuestChecksBeforeSending();
    void mapQuestReply_data();
    void mapQuestReply();
    void mapQuestOptions();
    void failuresAnswerOnce_data();
    void failuresAnswerOnce();
    void oversizedRepliesEndWithAnError_data();
    void oversizedRepliesEndWithAnError();
    void routesHaveABound();
    void cancelAndDestruction();

private:
    QTemporaryDir m_home;
    OnlineServiceServer m_server;
};

void TestRoutingProviders::initTestCase()
{
    // Has to come before init(), which is the first to open GlobalSettings here.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    // QSignalSpy keeps signal arguments as QVariants, so the pointer type must be known to the
    // meta-type system before answerOf() can read it back with value<GpsTrack *>().
    qRegisterMetaType<GpsTrack *>();
}

void TestRoutingProviders::init()
{
    // A reply or a recorded request left from the row before would distort the next one: several
    // cases expect an exact number of requests, some of them zero.
    m_server.server.clearRoutes();
    m_server.server.clearRequests();
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_osrmServerAddress(m_server.base());
    settings->set_mapQuestServerAddress(m_server.base());
    // The settings object outlives a row, so a key set by one row would reach the next. With the
    // empty value a MapQuest case has a key only if it sets one itself.
    settings->set_mapQuestApiKey(QString());
}

void TestRoutingProviders::identity()
{
    OSRMRoutingProvider osrm;
    MapQuestRoutingProvider mapQuest;
    // Both hashes are pinned as literal numbers, so any change to how they are computed, or to
    // what goes into them, fails here.
    QCOMPARE(osrm.hash(), 1521476499u);
    QCOMPARE(mapQuest.hash(), 2127233513u);
    QVERIFY(!osrm.hasOptions());
    QVERIFY(mapQuest.hasOptions());
    QCOMPARE(osrm.getRoutingOptionsQmlComponentUrl(), QStringLiteral("qrc:/qml/OSRMRoutingComponent.qml"));
    QCOMPARE(mapQuest.getRoutingOptionsQmlComponentUrl(), QStringLiteral("qrc:/qml/MapQuestRoutingComponent.qml"));
    QCOMPARE(mapQuest.getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/MapQuestRoutingProviderOptions.qml"));
    // The detour through QObject drops the static type, so the cast has to succeed from the
    // meta-object at run time, as it must for a caller that holds only a QObject.
    QVERIFY(qobject_cast<CancelableProcess *>(static_cast<QObject *>(&osrm)));
    QVERIFY(AbstractRoutingProvider::compare_name_asc(&mapQuest, &osrm));
}

void TestRoutingProviders::osrmRequest()
{
    // An empty JSON object has no geometry, so the answer is "No route found."; the case is about
    // the request, which is recorded whatever the reply says.
    m_server.server.route(QStringLiteral("/viaroute"), LoopbackHttpServer::Response::withBody("application/json", "{}"));
    OSRMRoutingProvider provider;
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    // The third point checks the number format: a value so small that a general format would write
    // it as 1e-05, and a negative longitude with seven decimals.
    provider.calculateRoute({QGeoCoordinate(48.137154, 11.575382), QGeoCoordinate(48.2, 11.6),
                             QGeoCoordinate(0.00001, -151.2131089)},
                            track.get());
    QCOMPARE(answerOf(&provider, finished).second, QStringLiteral("No route found."));

    const auto requests = m_server.server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    // Coordinates carry at most six decimals and no trailing zeros: -151.2131089 is rounded to
    // -151.213109, 48.2 stays 48.2, and 0.00001 is written out in full. The target is compared
    // byte for byte, so the order of the parameters counts too.
    QCOMPARE(requests.at(0).target, QByteArray("/viaroute?instructions=false&alt=false&loc=48.137154,11.575382"
                                               "&loc=48.2,11.6&loc=0.00001,-151.213109"));
    QCOMPARE(requests.at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

// An empty message marks a row that must succeed. The column "warnings" is an exact count, so a
// row with 0 also demands that nothing is logged.
void TestRoutingProviders::osrmReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("warnings");

    QList<QGeoCoordinate> line;
    // The latitude rises from 48.1 to 48.219 while the longitude falls from 11.5 to 11.3215, so
    // the encoded line holds positive and negative differences.
    for (int i = 0; i < 120; ++i)
        line.append(QGeoCoordinate(48.1 + i * 0.001, 11.5 - i * 0.0015));
    const auto geometry = [](const QByteArray &polyline) { return R"({"status":0,"route_geometry":")" + polyline + "\"}"; };
    QTest::newRow("120 points") << geometry(writePolyline(line)) << 120 << QString() << 0;
    // A reply without a route, whether the geometry is empty or absent, is a normal outcome: it
    // has its own message and logs nothing.
    QTest::newRow("empty geometry") << QByteArray(R"({"route_geometry":""})") << 0 << QStringLiteral("No route found.")
                                    << 0;
    QTest::newRow("no geometry") << QByteArray(R"({"status":207})") << 0 << QStringLiteral("No route found.") << 0;
    // Status and content type both claim success here; only parsing the body can show that it is
    // no route.
    QTest::newRow("HTML with 200") << QByteArray("<html>maintenance</html>") << 0
                                   << QStringLiteral("Error while fetching routing data from the OSRM server.") << 0;
    // A long line that wanders off the map after its start: one warning for all of it.
    QList<QGeoCoordinate> wandering;
    // The latitude reaches 90 at i = 1000, which leaves 18,999 of the 20,000 positions beyond the
    // pole.
    for (int i = 0; i < 20000; ++i)
        wandering.append(QGeoCoordinate(80 + i * 0.01, 11.5));
    const QString invalid = QStringLiteral("The route of the OSRM server is not valid.");
    // The 1,001 valid points at the start are not kept either: a route that turns invalid leaves
    // the track empty.
    QTest::newRow("points off the map") << geometry(writePolyline(wandering)) << 0 << invalid << 1;
    // Without its last byte the final longitude lacks the piece that ends it, so decoding runs out
    // in the middle of a number. The 119 complete points before it are given up as well.
    QTest::newRow("cut off inside a value") << geometry(writePolyline(line).chopped(1)) << 0 << invalid << 1;
}

void TestRoutingProviders::osrmReply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, points);
    QFETCH(QString, message);
    QFETCH(int, warnings);
    // Installed before the provider exists, so that warnings from its whole life in this row are
    // counted.
    WarningRecorder recorder;

    m_server.server.route(QStringLiteral("/viaroute"), LoopbackHttpServer::Response::withBody("application/json", body));
    OSRMRoutingProvider provider;
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    // Taken before the call, because the first point's time must not lie before it.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    provider.calculateRoute({QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.2, 11.3)}, track.get());
    const Answer answer = answerOf(&provider, finished);
    QCOMPARE(answer.second, message);
    // On success the signal hands back the very track that was passed in, on failure a null
    // pointer.
    QCOMPARE(answer.first, message.isEmpty() ? track.get() : nullptr);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(recorder.warnings().size(), warnings);
    const QList<TrackPoint *> &route = track->segments.first()->points;
    QCOMPARE(route.size(), points);
    if (points > 0) {
        QVERIFY(route.first()->time >= before);
        // The points get times one second apart: 120 points have 119 gaps, which makes 119,000 ms
        // between first and last.
        QCOMPARE(route.last()->time - route.first()->time, qint64(points - 1) * 1000);
        // Point 7 is 48.1 + 7 * 0.001 = 48.107 and 11.5 - 7 * 0.0015 = 11.4895. An index inside
        // the line shows that the differences add up, which the first point could not.
        QCOMPARE(route.at(7)->latitude, 48.107);
        QCOMPARE(route.at(7)->longitude, 11.4895);
        QCOMPARE(route.at(7)->id, qint64(-1));
    }
}

void TestRoutingProviders::mapQuestRequest_data()
{
    // The keys are property names of the provider, which mapQuestRequest() sets one by one.
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QList<QGeoCoordinate>>("anchors");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");

    // The percent-encoded form of Key: the plus becomes %2B, the slash %2F and the equals sign
    // %3D. A bare plus in a query may be read as a space, and the key would no longer match.
    const QByteArray key = "s3cret%2BKey%2F%3D";
    const QList<QGeoCoordinate> two{QGeoCoordinate(48.137154, 11.575382), QGeoCoordinate(48.2, 11.6)};
    // Without options there is no "avoids" parameter at all, while cycling factor, road grade and
    // route type are still sent with their defaults.
    QTest::newRow("defaults") << QVariantMap() << two
                              << "/directions/v2/route?&ambiguities=ignore&inFormat=kvp&outFormat=json&key=" + key
                                     + "&doReverseGeocode=false&narrativeType=none&manMaps=false&fullShape=true"
                                       "&cyclingRoadFactor=1&roadGradeStrategy=DEFAULT_STRATEGY&routeType=fastest"
                              << QByteArray("from=48.137154,11.575382&to=48.2,11.6");
    // Road grade 9 and route type 7 lie past the ends of their lists (7 and 5 entries, see
    // mapQuestOptions()) and fall back to the default strategy and "fastest". The third anchor
    // equals the first and does not appear in the expected body.
    QTest::newRow("ferry, toll roads, optimised, out-of-range indexes")
        << QVariantMap{{"avoidFerry", true}, {"avoidTollRoads", true}, {"optimizedRoute", true},
                       {"cyclingFactor", 0.5}, {"roadGrade", 9}, {"routeType", 7}}
        << QList<QGeoCoordinate>{QGeoCoordinate(-33.8567844, 151.2131089), QGeoCoordinate(1, 2),
                                 QGeoCoordinate(-33.8567844, 151.2131089)}
        << "/directions/v2/optimizedroute?&ambiguities=ignore&inFormat=kvp&outFormat=json&key=" + key
               + "&doReverseGeocode=false&narrativeType=none&manMaps=false&fullShape=true&avoids=Toll+Road"
                 "&avoids=Ferry&cyclingRoadFactor=0.5&roadGradeStrategy=DEFAULT_STRATEGY&routeType=fastest"
        << QByteArray("from=-33.856784,151.213109&to=1,2");
    // A QVariantMap is walked in key order, so avoidCountryCrossing is set first, yet "Country
    // Crossing" is expected last: the order of the "avoids" parameters must not depend on the
    // order in which the options were set. Spaces become plus signs.
    QTest::newRow("every avoidance, bicycle")
        << QVariantMap{{"avoidLimitedAccess", true}, {"avoidTollRoads", true}, {"avoidFerry", true},
                       {"avoidUnpaved", true}, {"avoidSeasonalClosure", true}, {"avoidCountryCrossing", true},
                       {"roadGrade", 3}, {"routeType", 2}}
        << two
        << "/directions/v2/route?&ambiguities=ignore&inFormat=kvp&outFormat=json&key=" + key
               + "&doReverseGeocode=false&narrativeType=none&manMaps=false&fullShape=true&avoids=Limited+Access"
                 "&avoids=Toll+Road&avoids=Ferry&avoids=Unpaved&avoids=Seasonal+Closure&avoids=Country+Crossing"
                 "&cyclingRoadFactor=1&roadGradeStrategy=AVOID_ALL_HILLS&routeType=bicycle"
        << QByteArray("from=48.137154,11.575382&to=48.2,11.6");
}

void TestRoutingProviders::mapQuestRequest()
{
    QFETCH(QVariantMap, options);
    QFETCH(QList<QGeoCoordinate>, anchors);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);

    // The path works as a prefix, so one reply serves both "route" and "optimizedroute".
    m_server.server.route(QStringLiteral("/directions/v2/"), LoopbackHttpServer::Response::withBody("application/json", "{}"));
    MapQuestRoutingProvider provider;
    provider.set_apiKey(Key);
    // setProperty() returns false for a name that is no declared property and merely adds a
    // dynamic one, so the check catches a mistyped option that would otherwise have no effect.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        QVERIFY(provider.setProperty(qPrintable(it.key()), it.value()));
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    provider.calculateRoute(anchors, track.get());
    // Unlike OSRM, this provider gives no message for an empty object. The comparison still proves
    // that an answer came, because answerOf() reports "no answer" on a timeout.
    QCOMPARE(answerOf(&provider, finished).second, QString());

    const auto requests = m_server.server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).target, target);
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestRoutingProviders::mapQuestChecksBeforeSending_data()
{
    QTest::addColumn<QString>("userKey");
    QTest::addColumn<QString>("settingKey");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");

    const QString noKey = QStringLiteral("No API key found. Please go to the MapQuest routing settings and enter a "
                                         "valid API key.");
    const QString range = QStringLiteral("Only between two and 50 anchor points are allowed (current number of points: %1).");
    // The number of points is valid here, so the key is the only reason to refuse; the next two
    // rows have a key and fail on the count alone.
    QTest::newRow("no key") << QString() << QString() << 2 << noKey;
    QTest::newRow("one point") << Key << QString() << 1 << range.arg(1);
    // The key comes from the settings, so this row gets past the key check without one on the
    // provider.
    QTest::newRow("51 points") << QString() << Key << 51 << range.arg(51);
    // The upper limit itself is still allowed, and the key from the settings is enough when the
    // provider's own is empty.
    QTest::newRow("50 points with the setting's key") << QString() << Key << 50 << QString();
}

void TestRoutingProviders::mapQuestChecksBeforeSending()
{
    QFETCH(QString, userKey);
    QFETCH(QString, settingKey);
    QFETCH(int, count);
    QFETCH(QString, message);

    m_server.server.route(QStringLiteral("/directions/v2/"), LoopbackHttpServer::Response::withBody("application/json", "{}"));
    GlobalSettings::getInstance()->set_mapQuestApiKey(settingKey);
    MapQuestRoutingProvider provider;
    provider.set_apiKey(userKey);
    QList<QGeoCoordinate> anchors;
    // The latitudes run from 10.00 in steps of 0.01, so no anchor repeats the first one and gets
    // left out of the body, which would spoil the count at the end.
    for (int i = 0; i < count; ++i)
        anchors.append(QGeoCoordinate(10 + i * 0.01, 20));
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    provider.calculateRoute(anchors, track.get());
    // An expected message means a refusal before the network is used, so the answer must be in the
    // spy without any waiting.
    if (!message.isEmpty()) {
        // Refused from inside the call, and nothing is sent.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(1).toString(), message);
        // Time for a request that must not be sent.
        QTest::qWait(100);
        QCOMPARE(m_server.server.requests().size(), 0);
        return;
    }
    QCOMPARE(answerOf(&provider, finished).second, QString());
    QCOMPARE(m_server.server.requests().size(), 1);
    // The first of the 50 anchors is sent as "from" and each other one as "to".
    QCOMPARE(m_server.server.requests().at(0).body.count("&to="), 49);
}

void TestRoutingProviders::mapQuestReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("points");
    // Needed beside the message, because the row "no shape" fails with an empty message and could
    // not be told from a success otherwise.
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("warnings");

    // The shape is a flat list of latitude and longitude in turn: six numbers make three points.
    QTest::newRow("three points")
        << QByteArray(R"({"info":{"statuscode":0,"messages":[]},"route":{"shape":{"shapePoints":[48.1,11.5,48.2,11.6,48.3,11.7]}}})")
        << 3 << true << QString() << 0;
    // The service's messages are joined without a separator and passed on with their markup as it
    // came. The shape in the same reply is ignored.
    QTest::newRow("service error")
        << QByteArray(R"({"info":{"statuscode":402,"messages":["Invalid key. ","<b>Sorry</b>"]},"route":{"shape":{"shapePoints":[1,2]}}})")
        << 0 << false << QStringLiteral("Invalid key. <b>Sorry</b>") << 0;
    // A status other than 0 counts as a failure only with messages; here the shape is used and
    // [1,2] gives one point.
    QTest::newRow("status without messages")
        << QByteArray(R"({"info":{"statuscode":500},"route":{"shape":{"shapePoints":[1,2]}}})") << 1 << true << QString() << 0;
    // An empty list is a success with no points, while in the next row the list is absent and the
    // track is not handed back.
    QTest::newRow("empty shape") << QByteArray(R"({"route":{"shape":{"shapePoints":[]}}})") << 0 << true << QString() << 0;
    QTest::newRow("no shape") << QByteArray(R"({"route":{}})") << 0 << false << QString() << 0;
    QTest::newRow("not JSON") << QByteArray("<html>") << 0 << false
                              << QStringLiteral("Error while fetching routing data from the MapQuest server.") << 0;
    const QString invalid = QStringLiteral("The route of the MapQuest server is not valid.");
    // The six entries would pass a check for an even length, so each one has to be a real number:
    // the text "11.5" is not converted.
    QTest::newRow("shape points as texts")
        << QByteArray(R"({"route":{"shape":{"shapePoints":[48.1,"11.5",48.2,11.6,"x",null]}}})") << 0 << false << invalid
        << 1;
    // Three numbers leave a latitude over. The complete pair before it is not kept.
    QTest::newRow("a latitude without longitude")
        << QByteArray(R"({"route":{"shape":{"shapePoints":[48.1,11.5,48.2]}}})") << 0 << false << invalid << 1;
    QByteArray offTheMap = R"({"route":{"shape":{"shapePoints":[48.1,11.5)";
    // Adds 20,000 pairs with latitude 95 behind one valid pair; they too must cause a single
    // warning.
    for (int i = 0; i < 20000; ++i)
        offTheMap += ",95,11.5";
    QTest::newRow("points off the map") << offTheMap + "]}}}" << 0 << false << invalid << 1;
}

void TestRoutingProviders::mapQuestReply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, points);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(int, warnings);
    WarningRecorder recorder;

    m_server.server.route(QStringLiteral("/directions/v2/"), LoopbackHttpServer::Response::withBody("application/json", body));
    MapQuestRoutingProvider provider;
    provider.set_apiKey(Key);
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    provider.calculateRoute({QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.3, 11.7)}, track.get());
    const Answer answer = answerOf(&provider, finished);
    QCOMPARE(answer.second, message);
    QCOMPARE(answer.first, success ? track.get() : nullptr);
    QCOMPARE(recorder.warnings().size(), warnings);
    const QList<TrackPoint *> &route = track->segments.first()->points;
    QCOMPARE(route.size(), points);
    // Only the row with three points has values to compare. Two gaps of one second make 2,000 ms.
    if (points == 3) {
        QCOMPARE(route.at(2)->latitude, 48.3);
        QCOMPARE(route.at(2)->time - route.at(0)->time, qint64(2000));
    }
}

void TestRoutingProviders::mapQuestOptions()
{
    MapQuestRoutingProvider provider;
    // Options travel as text in both directions, so numbers and switches are compared as strings
    // here.
    QHash<QString, QString> options = provider.getOptions();
    QCOMPARE(options.size(), 11);
    QCOMPARE(options.value(QStringLiteral("cyclingFactor")), QStringLiteral("1"));
    QCOMPARE(options.value(QStringLiteral("avoidFerry")), QStringLiteral("false"));

    QSignalSpy ferry(&provider, &MapQuestRoutingProvider::avoidFerryChanged);
    // Each entry tests one rule of reading the texts: the case of "TRUE", a word in place of a
    // number, a plain index, and the name "APIKey", which is not spelled like the property apiKey.
    provider.setOptions({{QStringLiteral("avoidFerry"), QStringLiteral("TRUE")},
                         {QStringLiteral("cyclingFactor"), QStringLiteral("fast")},
                         {QStringLiteral("routeType"), QStringLiteral("3")},
                         {QStringLiteral("APIKey"), QStringLiteral("k")}});
    // "TRUE" in capitals is read as false. That is the value already held, so no change is
    // signalled.
    QCOMPARE(ferry.size(), 0);
    // A text that is no number gives 0, not the default of 1.
    QCOMPARE(provider.cyclingFactor(), 0.0f);
    QCOMPARE(provider.routeType(), 3);
    QCOMPARE(provider.apiKey(), QStringLiteral("k"));
    provider.setOptions({{QStringLiteral("avoidFerry"), QStringLiteral("true")}});
    QCOMPARE(ferry.size(), 1);
    // These sizes bound the indexes in roadGrade and routeType: 0 to 6 and 0 to 4.
    QCOMPARE(provider.getRoadGrades().size(), 7);
    QCOMPARE(provider.getRouteTypes().size(), 5);
}

void TestRoutingProviders::failuresAnswerOnce_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("osrm");
    // A row stores only an index, and failuresAnswerOnce() calls serverFailures() again to look it
    // up. Both calls therefore have to return the same list in the same order.
    const QList<ServerFailure> failures = serverFailures();
    for (int i = 0; i < failures.size(); ++i) {
        QTest::addRow("OSRM, %s", failures.at(i).name) << i << true;
        QTest::addRow("MapQuest, %s", failures.at(i).name) << i << false;
    }
}

void TestRoutingProviders::failuresAnswerOnce()
{
    QFETCH(int, failure);
    QFETCH(bool, osrm);
    const ServerFailure serverFailure = serverFailures().at(failure);
    // The root path covers the addresses of both providers.
    m_server.server.route(QStringLiteral("/"), serverFailure.response);
    if (serverFailure.refuse)
        m_server.server.stop();

    WarningRecorder warnings(WarningRecorder::Swallow);
    std::unique_ptr<AbstractRoutingProvider> provider;
    if (osrm) {
        provider = std::make_unique<OSRMRoutingProvider>();
    } else {
        auto mapQuest = std::make_unique<MapQuestRoutingProvider>();
        // Without a key the provider would refuse before sending, and the server's failure would
        // never be reached. The key is set through the concrete type, before the pointer moves
        // into the one of the base class.
        mapQuest->set_apiKey(Key);
        provider = std::move(mapQuest);
    }
    QSignalSpy finished(provider.get(), &AbstractRoutingProvider::routeCalculationFinished);
    QSignalSpy canceled(provider.get(), &AbstractRoutingProvider::processingCanceled);
    auto track = targetTrack();
    provider->calculateRoute({QGeoCoordinate(1, 2), QGeoCoordinate(3, 4)}, track.get());
    // Waits without looking at the spy first, so an answer given inside calculateRoute() would
    // fail here: a failure of the server has to arrive through the event loop.
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // Time for a second answer or a cancel that must not come.
    QTest::qWait(200);
    // Comes before the comparisons, because a failed one returns at once and would leave the
    // server stopped for the rows that follow.
    if (serverFailure.refuse)
        QVERIFY(m_server.server.restart());

    QCOMPARE(finished.size(), 1);
    QCOMPARE(canceled.size(), 0);
    QVERIFY(!finished.at(0).at(0).value<GpsTrack *>());
    const QString message = finished.at(0).at(1).toString();
    QVERIFY(!message.isEmpty());
    QVERIFY(track->segments.first()->points.isEmpty());
    const QStringList texts = warnings.warnings() << message;
    for (const QString &text : texts) {
        // Searches for the first part of the key only. It holds no character that needs escaping,
        // so it is found in plain text and in an encoded address alike.
        QVERIFY2(!text.contains(QLatin1String("s3cret")), qPrintable(text));
    }
}

void TestRoutingProviders::oversizedRepliesEndWithAnError_data()
{
    QTest::addColumn<LoopbackHttpServer::Response>("response");
    QTest::addColumn<bool>("gzipped");
    // The payload is a valid route of two points, so accepting it despite its size would show up
    // as a success.
    const QByteArray route = R"({"route_geometry":")"
        + writePolyline({QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.2, 11.6)}) + "\"}";
    // The row is recognised by its name: if the name in oversizedReplies() changes, the flag turns
    // false and the row has to meet the text check as well.
    for (const OversizedReply &reply : oversizedReplies(AbstractOnlineRoutingProvider::maxReplyBytes, route))
        QTest::newRow(reply.name) << reply.response << (qstrcmp(reply.name, "gzip bomb") == 0);
}

void TestRoutingProviders::oversizedRepliesEndWithAnError()
{
    QFETCH(LoopbackHttpServer::Response, response);
    QFETCH(bool, gzipped);
    m_server.server.route(QStringLiteral("/viaroute"), response);
    QVERIFY(PeakMemory::reset());
    // Taken once the response is built and registered, so that memory already in use does not
    // count as a rise.
    const qint64 before = PeakMemory::current();
    OSRMRoutingProvider provider;
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    provider.calculateRoute({QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.2, 11.6)}, track.get());
    const Answer answer = answerOf(&provider, finished);
    QVERIFY(!answer.first);
    QCOMPARE(finished.size(), 1);
    // For the gzip row only the failure itself is required, not a particular text.
    if (!gzipped) {
        QVERIFY2(answer.second.startsWith(QLatin1String("Error while sending routing query."))
                     && answer.second.contains(QLatin1String("is larger than")),
                 qPrintable(answer.second));
    }
    QVERIFY(track->segments.first()->points.isEmpty());
    const qint64 rise = PeakMemory::peak() - before;
    // The bound is 48 MiB, or 50,331,648 bytes. An answer with the right error is not enough if
    // the large body was held in memory first.
    QVERIFY2(rise < 48 * 1024 * 1024, qPrintable(QStringLiteral("peak memory rose by %1 bytes").arg(rise)));
}

void TestRoutingProviders::routesHaveABound()
{
    QList<QGeoCoordinate> line;
    // The "<=" makes one point more than allowed, 100,001. They form a grid with latitudes from 48
    // to 48.0999 and longitudes from 11 to 11.01, all valid, so the number of points is the only
    // reason to fail.
    for (int i = 0; i <= AbstractRoutingProvider::maxRoutePoints; ++i)
        line.append(QGeoCoordinate(48 + (i % 1000) * 0.0001, 11 + (i / 1000) * 0.0001));
    m_server.server.route(QStringLiteral("/viaroute"),
                          LoopbackHttpServer::Response::withBody(
                              "application/json", R"({"route_geometry":")" + writePolyline(line) + "\"}"));
    OSRMRoutingProvider provider;
    QSignalSpy finished(&provider, &AbstractRoutingProvider::routeCalculationFinished);
    auto track = targetTrack();
    WarningRecorder recorder;
    provider.calculateRoute({QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.2, 11.6)}, track.get());
    const Answer answer = answerOf(&provider, finished);
    QCOMPARE(answer.second, QStringLiteral("The route of OSRM project has more than 100,000 points."));
    QVERIFY(!answer.first);
    QCOMPARE(recorder.warnings().size(), 1);
    // The route is rejected as a whole, not cut down to the allowed number.
    QVERIFY(track->segments.first()->points.isEmpty());
}

void TestRoutingProviders::cancelAndDestruction()
{
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", "{}");
    // Keeps the request open long enough for the cancel to meet it before the reply.
    slow.delayMs = 800;
    m_server.server.route(QStringLiteral("/viaroute"), slow);
    auto provider = std::make_unique<OSRMRoutingProvider>();
    QSignalSpy finished(provider.get(), &AbstractRoutingProvider::routeCalculationFinished);
    QSignalSpy canceled(provider.get(), &AbstractRoutingProvider::processingCanceled);
    // With no request running, a cancel has to stay silent.
    provider->cancelRequest();
    QCOMPARE(canceled.size(), 0);

    auto track = targetTrack();
    provider->calculateRoute({QGeoCoordinate(1, 2), QGeoCoordinate(3, 4)}, track.get());
    // Cancelling earlier could stop the request before it reached the server, which would be a
    // different case.
    QVERIFY(m_server.server.waitForRequests(1));
    provider->cancelRequest();
    // The signal may come through the event loop, so it is waited for instead of compared at once.
    QTRY_COMPARE(canceled.size(), 1);

    // Destroyed with a request in flight: nothing more is said.
    provider->calculateRoute({QGeoCoordinate(1, 2), QGeoCoordinate(3, 4)}, track.get());
    // Track and spies outlive the provider: the spies keep their records after the sender is gone.
    provider.reset();
    // Longer than the slow reply, for an answer that must not come.
    QTest::qWait(1200);
    // Covers both requests: neither the cancelled one nor the one whose provider was destroyed may
    // report a result.
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(TestRoutingProviders)
#include "tst_routingproviders.moc"
