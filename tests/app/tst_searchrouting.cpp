// The map handler's search and route workflow against the loopback server:
// results into "addressSearchResults", the ten last search terms, route
// tracks that are reused and stored, a second search, look-up or route
// refused while the first one runs, and the silent cancel.

#include "BusyMachine.h"
#include "LoopbackHttpServer.h"
#include "PolylineWriter.h"
#include "TrackManagerTestSupport.h"

#include <InteractiveRequests.h>
#include <MapQuestRoutingProvider.h>
#include <NominatimSearchProvider.h>
#include <QQmlObjectListModel.h>
#include <SearchResult.h>

#include <QGeoCircle>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

// Drives the map handler's search, look-up and route requests against an HTTP server that lives in
// the test object, and checks signals, settings, result objects and the database file. The server
// and the settings are shared by the whole run, while each test gets its own handler from init()
// and loses it in cleanup(). A test first registers the answer for a path, then creates its signal
// spies, then calls the handler, and only then waits, because the answers arrive through the event
// loop. The requests that the server recorded show what was really sent. This declaration lets an
// answer be a column of a test data table.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

/// The number the sqlite3 program prints for @p sql on the file at @p path.
int countWithSqlite3(const QString &path, const QString &sql)
{
    // Counting with a separate program shows what has reached the database file, not what the
    // application still holds in memory.
    QProcess sqlite3;
    // QStringLiteral accepts only a string literal, so the build has to define SQLITE3_PROGRAM as
    // a quoted path.
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {path, sql});
    sqlite3.waitForFinished();
    // Output that is not a number, including no output at all, counts as 0.
    return sqlite3.readAllStandardOutput().trimmed().toInt();
}

} // namespace

class TestSearchRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void providersAndTheirFallback();
    void providerOptionsAreStored();
    void searchFillsResults();
    // Qt Test calls the function of the same name once for each row of its _data function, with
    // init() and cleanup() around each row.
    void searchMessages_data();
    void searchMessages();
    void elevenSearchesKeepTen();
    void whatIsHereShowsTheName();
    void oneAnchorPointIsRefused();
    void routeIsShownReusedAndSaved();
    void aSecondRequestWhileTheFirstRunsIsRefused_data();
    void aSecondRequestWhileTheFirstRunsIsRefused();
    void cancelHidesTheIndicatorSilently();

private:
    // Looks the handler up anew on each call, so it follows when a test replaces m_fixture. It
    // must not be called while m_fixture is empty.
    GlobalMapHandler &handler() { return m_fixture->handler; }
    /// A drawn anchor track through @p count points.
    std::unique_ptr<GpsTrack> anchors(int count) const;

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    // Declared last and therefore destroyed first, while the server and the temporary folder still
    // exist.
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestSearchRouting::initTestCase()
{
    // Comes before the first access to the settings below. If a check fails here, Qt Test runs
    // none of the test functions.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    // In milliseconds, and longer than the 1000 ms by which the slow answers are delayed; a
    // shorter limit would end those requests before their answer.
    InteractiveRequests::setTransferTimeout(3000);
    GlobalSettings *settings = GlobalSettings::getInstance();
    // The server is asked for its address only after start(). init() leaves these three addresses
    // alone, so they hold for every test.
    settings->set_nominatimServerAddress(m_server.url().toString());
    settings->set_osrmServerAddress(m_server.url().toString());
    settings->set_mapQuestServerAddress(m_server.url().toString());
}

void TestSearchRouting::init()
{
    // The server outlives the single test. Old requests would spoil the tests that count them or
    // read them by index from 0.
    m_server.clearRoutes();
    m_server.clearRequests();
    // The settings keep their values between tests, and the tests on search terms compare the
    // whole list.
    GlobalSettings::getInstance()->set_lastSearchTerms({});
    // providersAndTheirFallback() leaves the second provider selected. The route tests register
    // their answer under /viaroute and rely on the default provider again.
    GlobalSettings::getInstance()->set_lastRoutingProviderId(0);
    m_fixture = freshFixture();
}

void TestSearchRouting::cleanup()
{
    // Also runs after a failed test, so a handler with a request under way does not reach into the
    // next test.
    m_fixture.reset();
}

std::unique_ptr<GpsTrack> TestSearchRouting::anchors(int count) const
{
    auto track = std::make_unique<GpsTrack>();
    auto *segment = new TrackSegment();
    // The points go north in steps of 0.01 degrees, roughly 1.1 km: a count of 3 gives the
    // latitudes 48.10, 48.11 and 48.12.
    for (int i = 0; i < count; ++i)
        segment->points.append(new TrackPoint(48.1 + i * 0.01, 11.5, 0, i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
    track->segments.append(segment);
    return track;
}

void TestSearchRouting::providersAndTheirFallback()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    QCOMPARE(handler().getSearchProviders()->count(), 1);
    QCOMPARE(handler().getRoutingProviders()->count(), 2);
    // An id that belongs to neither provider makes the handler fall back to the first one.
    settings->set_lastRoutingProviderId(12345);
    QCOMPARE(handler().getCurrentRoutingProvider(), handler().getRoutingProviders()->at(0));
    handler().setCurrentRoutingProvider(handler().getRoutingProviders()->at(1));
    // The suffix makes the literal unsigned like the setting, since QCOMPARE wants the same type
    // on both sides.
    QCOMPARE(settings->lastRoutingProviderId(), 2127233513u);
    QCOMPARE(handler().getCurrentRoutingProvider()->getProviderName(), QStringLiteral("MapQuest routing"));
    settings->set_lastSearchProviderId(0);
    QCOMPARE(handler().getCurrentSearchProvider(), handler().getSearchProviders()->at(0));
}

void TestSearchRouting::providerOptionsAreStored()
{
    auto *mapQuest = qobject_cast<MapQuestRoutingProvider *>(handler().getRoutingProviders()->at(1));
    QVERIFY(mapQuest);
    mapQuest->set_routeType(3);
    // The quote would end a string in SQL put together by hand, and the percent sign is special in
    // format strings, so the key only survives if it is stored as plain data.
    mapQuest->set_apiKey(QStringLiteral("it's 100% mine"));
    DatabaseManager *database = handler().getDatabaseManager();
    QVERIFY(database->addRoutingProviderParameters(mapQuest));
    // The track manager is an object but no search provider, so storing it has to be refused.
    QVERIFY(!database->addSearchProviderParameters(handler().getTrackManager()));
    auto *nominatim = qobject_cast<NominatimSearchProvider *>(handler().getSearchProviders()->at(0));
    nominatim->set_userAgent(QStringLiteral("Agent"));
    QVERIFY(database->addSearchProviderParameters(nominatim));

    // The next interface lifetime reads them back.
    m_fixture.reset();
    // The old fixture is destroyed first, as a plain assignment would build the new handler while
    // the old one still exists.
    m_fixture = std::make_unique<MapHandlerFixture>();
    // The providers went with the old handler, so both pointers have to be fetched again before
    // use.
    mapQuest = qobject_cast<MapQuestRoutingProvider *>(handler().getRoutingProviders()->at(1));
    QCOMPARE(mapQuest->routeType(), 3);
    QCOMPARE(mapQuest->apiKey(), QStringLiteral("it's 100% mine"));
    nominatim = qobject_cast<NominatimSearchProvider *>(handler().getSearchProviders()->at(0));
    QCOMPARE(nominatim->userAgent(), QStringLiteral("Agent"));
}

void TestSearchRouting::searchFillsResults()
{
    m_server.route(QStringLiteral("/search"),
                   LoopbackHttpServer::Response::withBody(
                       "application/json", R"([{"display_name":"A","lat":"1","lon":"2"},{"display_name":"B","lat":"3","lon":"4"}])"));
    QSignalSpy finished(&handler(), &GlobalMapHandler::addressSearchFinished);
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    // From the top left corner (latitude 2, longitude 1) to the bottom right one (latitude 1,
    // longitude 2).
    const QGeoRectangle view(QGeoCoordinate(2, 1), QGeoCoordinate(1, 2));
    handler().searchAddress(QStringLiteral("Place"), QGeoCoordinate(1.5, 1.5), view, true);
    // Checked before the event loop runs again, so the indicator must be set within the call
    // itself.
    QVERIFY(handler().showProgressIndicator());
    QCOMPARE(handler().progressIndicatorText(), QStringLiteral("Searching..."));
    QVERIFY(handler().progressIndicatorCancelable());
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(messages.size(), 0);
    QVERIFY(!handler().showProgressIndicator());
    QCOMPARE(handler().getAddressSearchResults()->count(), 2);
    QCOMPARE(handler().getAddressSearchResults()->at(1)->name(), QStringLiteral("B"));
    // The parent ties the life of each result to the list.
    QCOMPARE(handler().getAddressSearchResults()->at(1)->parent(), handler().getAddressSearchResults());
    // The order is left, top, right, bottom, with longitude before latitude: the view above
    // becomes 1,2,2,1. The last argument, true, becomes bounded=1.
    QVERIFY(m_server.requests().at(0).target.endsWith("&viewbox=1,2,2,1&bounded=1"));

    // A circle is no view box; the next search starts with an empty list.
    handler().searchAddress(QStringLiteral("Place"), QGeoCoordinate(), QGeoCircle(QGeoCoordinate(1, 1), 100), false);
    // No answer can have been handled yet, so the two earlier results were removed when the search
    // started.
    QCOMPARE(handler().getAddressSearchResults()->count(), 0);
    // wait() needs a new signal; the one from the first search does not satisfy it.
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QVERIFY(!m_server.requests().at(1).target.contains("viewbox"));
}

void TestSearchRouting::searchMessages_data()
{
    QTest::addColumn<LoopbackHttpServer::Response>("response");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing found") << LoopbackHttpServer::Response::withBody("application/json", "[]")
                                   << QStringLiteral("Nothing found.");
    // Only the beginning of the message is compared, because the error text that follows it
    // varies.
    QTest::newRow("server error") << LoopbackHttpServer::Response::withBody("text/plain", "no", 500)
                                  << QStringLiteral("Error while sending search query. Error: '");
}

void TestSearchRouting::searchMessages()
{
    QFETCH(LoopbackHttpServer::Response, response);
    QFETCH(QString, message);
    m_server.route(QStringLiteral("/search"), response);
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().searchAddress(QStringLiteral("x"), QGeoCoordinate(), QGeoRectangle(), false);
    QVERIFY(handler().showProgressIndicator());
    QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    QVERIFY2(messages.at(0).at(0).toString().startsWith(message), qPrintable(messages.at(0).at(0).toString()));
    QVERIFY(!handler().showProgressIndicator());
    QCOMPARE(handler().getAddressSearchResults()->count(), 0);
}

void TestSearchRouting::elevenSearchesKeepTen()
{
    m_server.route(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    // Eleven terms with "6" twice and no "7", so only ten are different. Merging the repeated term
    // would leave "1" in the list, and the comparison below would fail.
    const QStringList terms{"1", "2", "3", "4", "5", "6", "6", "8", "9", "10", "11"};
    for (const QString &term : terms) {
        handler().searchAddress(term, QGeoCoordinate(), QGeoRectangle(), false);
        // Each search has to end before the next, since one started meanwhile is refused and would
        // not be recorded. The empty answer ends each search with a message.
        QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    }
    // Newest first: the eleventh term pushes out "1", the oldest.
    QCOMPARE(GlobalSettings::getInstance()->lastSearchTerms(),
             (QStringList{"11", "10", "9", "8", "6", "6", "5", "4", "3", "2"}));
    QCOMPARE(handler().getLastSearchQuery(), QStringLiteral("11"));
}

void TestSearchRouting::whatIsHereShowsTheName()
{
    // The umlaut also checks that the answer is decoded as UTF-8.
    m_server.route(QStringLiteral("/reverse"), LoopbackHttpServer::Response::withBody(
                                                   "application/json", R"({"display_name":"Marienplatz, München"})"));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().whatIsHere(QGeoCoordinate(48.137154, 11.575382), 18);
    QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Marienplatz, München"));
    QCOMPARE(messages.at(0).at(1).toString(), QStringLiteral("Result"));
}

void TestSearchRouting::oneAnchorPointIsRefused()
{
    QSignalSpy finished(&handler(), &GlobalMapHandler::routeSearchFinished);
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    auto anchor = anchors(1);
    handler().startRouteCalculation(anchor.get());
    // No waiting here: the refusal is reported before the call returns, and no request reaches the
    // server.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(),
             QStringLiteral("At least two anchor points are required to calculate a route."));
    QVERIFY(!handler().showProgressIndicator());
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSearchRouting::routeIsShownReusedAndSaved()
{
    // The middle point lies 0.005 degrees to the east, which makes two legs of about 670 m, some
    // 1340 m in all. That is the reason for the limit of 1000 below.
    const QList<QGeoCoordinate> line{QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.105, 11.505),
                                     QGeoCoordinate(48.11, 11.5)};
    m_server.route(QStringLiteral("/viaroute"), LoopbackHttpServer::Response::withBody(
                                                    "application/json", R"({"route_geometry":")" + writePolyline(line) + "\"}"));
    QSignalSpy finished(&handler(), &GlobalMapHandler::routeSearchFinished);
    QSignalSpy loaded(handler().getTrackManager(), &TrackManagerObject::trackLoaded);
    auto anchor = anchors(2);
    handler().startRouteCalculation(anchor.get());
    QVERIFY(handler().showProgressIndicator());
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!handler().showProgressIndicator());
    QCOMPARE(loaded.size(), 1);
    auto *route = loaded.at(0).at(0).value<GpsTrack *>();
    QVERIFY(route->isTransient());
    QVERIFY(route->name().startsWith(QLatin1String("Route ")));
    QCOMPARE(route->segments.size(), 1);
    QCOMPARE(route->segments.first()->points.size(), 3);
    QVERIFY(route->distance() > 1000);
    // The answer carries no times; 2000 fits three points that are 1000 apart, which makes two
    // gaps.
    QCOMPARE(route->duration(), qint64(2000));

    // Back to the anchors, and again: the same track, refilled.
    handler().unloadCalculatedRouteAndShowRouteAnchorPoints(nullptr);
    // The track is emptied but not deleted, so the pointer stays valid for the comparison after
    // the next calculation.
    QCOMPARE(route->segments.size(), 0);
    handler().startRouteCalculation(anchor.get());
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(loaded.last().at(0).value<GpsTrack *>(), route);
    QCOMPARE(route->segments.size(), 1);
    QCOMPARE(route->segments.first()->points.size(), 3);

    const QString database = databasePath(*m_fixture);
    // Compared as a difference, so the test does not depend on how many tracks the database
    // already holds.
    const int tracksBefore = countWithSqlite3(database, QStringLiteral("SELECT count(*) FROM TRACKS"));
    handler().saveCalculatedRoute();
    // Saving changes the same object from a transient track into a stored one, which the track
    // manager then contains.
    QVERIFY(!route->isTransient());
    QVERIFY(route->isRoute());
    QVERIFY(route->dbRowId() > 0);
    QVERIFY(handler().getTrackManager()->contains(route));
    QCOMPARE(countWithSqlite3(database, QStringLiteral("SELECT count(*) FROM TRACKS")), tracksBefore + 1);
    QCOMPARE(countWithSqlite3(database, QStringLiteral("SELECT count(*) FROM TRACK_POINT")), 3);

    // The next route is a new track.
    handler().startRouteCalculation(anchor.get());
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // Refilling the saved track would overwrite a route that the user has stored.
    QVERIFY(loaded.last().at(0).value<GpsTrack *>() != route);
}

void TestSearchRouting::aSecondRequestWhileTheFirstRunsIsRefused_data()
{
    // The path also tells the test which kind of request to start.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    const QList<QGeoCoordinate> line{QGeoCoordinate(48.1, 11.5), QGeoCoordinate(48.105, 11.505),
                                     QGeoCoordinate(48.11, 11.5)};
    QTest::newRow("search") << QStringLiteral("/search")
                            << QByteArray(R"([{"display_name":"First","lat":"1","lon":"2"}])");
    QTest::newRow("what is here") << QStringLiteral("/reverse") << QByteArray(R"({"display_name":"First"})");
    QTest::newRow("route") << QStringLiteral("/viaroute")
                           << QByteArray(R"({"route_geometry":")" + writePolyline(line) + "\"}");
}

// The second press of a search, a look-up or a route, while the provider still
// answers the first: the provider's one answer is the first one's, so the second
// one sends nothing and changes nothing (terms, results, the route track).
void TestSearchRouting::aSecondRequestWhileTheFirstRunsIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", body);
    // Time enough for a second request, had one been sent, to reach the server before the first is answered.
    slow.delayMs = 1000;
    m_server.route(path, slow);
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy searched(&handler(), &GlobalMapHandler::addressSearchFinished);
    QSignalSpy routed(&handler(), &GlobalMapHandler::routeSearchFinished);
    QSignalSpy loaded(handler().getTrackManager(), &TrackManagerObject::trackLoaded);
    // The first request (1) or the second (2), which asks for something else.
    const auto start = [&](int which) {
        if (path == QLatin1String("/search")) {
            handler().searchAddress(which == 1 ? QStringLiteral("first") : QStringLiteral("second"),
                                    QGeoCoordinate(), QGeoRectangle(), false);
        } else if (path == QLatin1String("/reverse")) {
            // Latitude 48 for the first request and 49 for the second.
            handler().whatIsHere(QGeoCoordinate(47 + which, 11.5), 18);
        } else {
            // Two anchors for the first request and three for the second, so the number of "loc"
            // values tells which one was sent. The anchors are gone when this branch ends, well
            // before the delayed answer.
            auto anchor = anchors(1 + which);
            handler().startRouteCalculation(anchor.get());
        }
    };
    start(1);
    // Makes sure that the first request is really under way before the second is tried.
    QVERIFY(m_server.waitForRequests(1));
    QVERIFY(handler().showProgressIndicator());
    start(2);

    // The first one's answer, and only that.
    QTRY_VERIFY(!handler().showProgressIndicator());
    QCOMPARE(m_server.requests(path).size(), 1);
    // Each kind ends in exactly one signal: a finished search, a finished route or a message with
    // the name. A refusal that showed a message would make it two.
    QCOMPARE(searched.size() + routed.size() + messages.size(), 1);
    if (path == QLatin1String("/search")) {
        QCOMPARE(GlobalSettings::getInstance()->lastSearchTerms(), QStringList{QStringLiteral("first")});
        QCOMPARE(handler().getAddressSearchResults()->count(), 1);
    } else if (path == QLatin1String("/reverse")) {
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("First"));
    } else {
        QCOMPARE(m_server.requests(path).at(0).query.allQueryItemValues(QStringLiteral("loc")).size(), 2);
        QCOMPARE(routed.at(0).at(0).toBool(), true);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).at(0).value<GpsTrack *>()->segments.first()->points.size(), 3);
    }
}

void TestSearchRouting::cancelHidesTheIndicatorSilently()
{
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", "{}");
    slow.delayMs = 1000;
    m_server.route(QStringLiteral("/viaroute"), slow);
    QSignalSpy finished(&handler(), &GlobalMapHandler::routeSearchFinished);
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    auto anchor = anchors(3);
    handler().startRouteCalculation(anchor.get());
    // The cancel has to meet a request that the server already holds, not one still waiting to be
    // sent.
    QVERIFY(m_server.waitForRequests(1));
    // A second calculation waits for the first to end: none starts meanwhile.
    handler().startRouteCalculation(anchor.get());
    QCOMPARE(handler().progressIndicatorText(), QStringLiteral("Searching route..."));
    handler().requestToCancelCurrentOperation();
    QTRY_VERIFY(!handler().showProgressIndicator());
    // Longer than the slow reply, for an answer that must not come.
    QTest::qWait(1300);
    // Not even a finished signal with false, unlike the refusal of a single anchor point.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(messages.size(), 0);
    // The one request is the first calculation's; the second call sent nothing.
    QCOMPARE(m_server.requests().size(), 1);
}

// Creates the application object before the test object, which the network requests and their
// event loop need.
QTEST_MAIN(TestSearchRouting)
#include "tst_searchrouting.moc"
