// The map handler's elevation bridge on a real database, with the SRTM
// provider over height files written by the test and the MapQuest provider
// and the SRTM downloads against the loopback server: the current provider,
// the altitude of a point, track fixes, stray answers, cancelling, region
// downloads and the height files on disk.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "HeightFiles.h"
#include "LoopbackHttpServer.h"
#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <AbstractAltitudeDataProvider.h>
#include <GlobalLanguageHandler.h>
#include <InteractiveRequests.h>
#include <MapQuestAltitudeProvider.h>
#include <QQmlObjectListModel.h>
#include <SRTMAltitudeProvider.h>

#include <QDir>
#include <QGeoCircle>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace TrackManagerTestSupport;
using Response = LoopbackHttpServer::Response;

namespace {

/// Samples 100 m plus the column number, so that a point's height is 100 + its column from the west.
qint16 eastwardSlope(int, int column)
{
    // The row is ignored, so latitude has no influence on a height and a test needs to work out
    // only the longitude.
    return qint16(100 + column);
}

/// The height eastwardSlope() gives at @p longitude in its tile.
float slopeHeight(double longitude)
{
    // Subtracting the floor gives the way east inside the tile, also for negative longitudes.
    // There are 1200 steps to a degree: 8.004 lies 4.8 columns in, which gives 104.8.
    return float(100 + (longitude - std::floor(longitude)) * 1200);
}

/// The stored altitudes of the points of the track with row id @p trackId, in order.
QStringList storedAltitudes(MapHandlerFixture &fixture, qlonglong trackId)
{
    // Sorting by segment and then by point id gives one flat list across segments, so entry 4 of a
    // track with 2 + 3 points is the last point of its second segment. The altitudes come as text,
    // as the database returns them.
    return DatabaseTestSupport::rows(
        databasePath(fixture),
        QStringLiteral("SELECT p.tp_alt FROM TRACK_POINT p JOIN TRACK_SEGMENT s ON p.segment_id = s.segment_id "
                       "WHERE s.track_id = %1 ORDER BY s.segment_id, p.tp_id")
            .arg(trackId));
}

} // namespace

// Each test gets a new handler from init() and starts a request on it, then lets the event loop
// run until the message box signal comes or the progress indicator goes. Results are checked in up
// to three places: the message shown, the points in memory and the altitudes stored in the
// database. The loopback server, the settings and the home folder are shared by all tests, so
// init() has to put back whatever a test may have changed there.
class TestElevationBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void providersAndTheirFallback();
    void providerOptionsAreStored();
    void altitudeOfAPoint_data();
    void altitudeOfAPoint();
    void failuresAreShown_data();
    void failuresAreShown();
    void noHeightDataIsAnError_data();
    void noHeightDataIsAnError();
    void fixUnloadedTrack();
    void fixDisplayedTrackKeepsItDisplayed();
    void invalidAltitudesAndShortAnswers();
    void strayAnswerWritesNothing();
    void cancelUnloadsTrackLoadedForTheFix();
    void regionDownloadGoesToTheSRTMProvider();
    void regionMustBeARectangle();
    void heightFilesOnDisk();

private:
    GlobalMapHandler &handler() { return m_fixture->handler; }
    // The casts rely on the order of the provider list, SRTM first and MapQuest second. With
    // another order they give null, which providersAndTheirFallback() checks.
    SRTMAltitudeProvider *srtm() { return qobject_cast<SRTMAltitudeProvider *>(handler().getElevationProviders()->at(0)); }
    MapQuestAltitudeProvider *mapQuest()
    {
        return qobject_cast<MapQuestAltitudeProvider *>(handler().getElevationProviders()->at(1));
    }
    QString heightFolder() const { return GlobalSettings::getInstance()->elevationDataCachePath(); }
    void writeSlopeTile(const QString &name)
    {
        // A failed QVERIFY leaves only this helper and not the test that called it, which is why
        // the tests make the call through CHECKED.
        QVERIFY(HeightFiles::writeFile(heightFolder() + QLatin1Char('/') + name + ".hgt",
                                       HeightFiles::grid(&eastwardSlope)));
    }
    /// A stored, unloaded track of 2 + 3 points in the tile N47E008, listed in the track manager.
    GpsTrack *storedTrack() { return storeAndList(*m_fixture, makeTrack(QStringLiteral("Hike"), 1000, {2, 3})); }

    // Members are destroyed in reverse order, so a handler still alive goes before the server it
    // talks to and the folder its files lie in.
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestElevationBridge::initTestCase()
{
    // The user folders are redirected before the settings are first used here, so that the tests
    // work on the temporary home.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
    // The delayed answers below take 800 ms and 1000 ms. A timeout shorter than that would end
    // those requests before their answers come.
    InteractiveRequests::setTransferTimeout(3000);
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_mapQuestServerAddress(m_server.url().toString());
    // failuresAreShown() puts this same value back after its run, so both places have to change
    // together.
    settings->set_mapQuestApiKey(QStringLiteral("configured"));
}

void TestElevationBridge::init()
{
    // Clearing the recorded requests lets a test compare their number with an exact value, such as
    // the single request after a cancel.
    m_server.clearRoutes();
    m_server.clearRequests();
    GlobalSettings *settings = GlobalSettings::getInstance();
    // No provider has the id 0, so the handler falls back to the SRTM provider. A test that wants
    // MapQuest selects it itself.
    settings->set_lastElevationDataProviderId(0);
    settings->set_mapUnit(MapUnitTypes::Metric);
    // Height files left by an earlier test would answer requests that are meant to find none. The
    // folder is made again because the tests write into it.
    QDir(heightFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(heightFolder()));
    // The handler is made last, so that it starts with the settings and the empty height folder
    // prepared above.
    m_fixture = freshFixture();
}

void TestElevationBridge::cleanup()
{
    m_fixture.reset();
}

void TestElevationBridge::providersAndTheirFallback()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    QCOMPARE(handler().getElevationProviders()->count(), 2);
    QVERIFY(srtm());
    QVERIFY(mapQuest());
    QCOMPARE(srtm()->getSRTMFilesPath(), heightFolder());
    QCOMPARE(handler().getCurrentElevationDataProvider(), srtm());
    // An id that belongs to no provider must still give a usable one: the first of the list.
    settings->set_lastElevationDataProviderId(12345);
    QCOMPARE(handler().getCurrentElevationDataProvider(), srtm());
    QSignalSpy changed(settings, &GlobalSettings::lastElevationDataProviderIdChanged);
    handler().setCurrentElevationDataProvider(mapQuest());
    // The id is written out because it is what the settings keep. If it changed, a stored choice
    // of MapQuest would match nothing and fall back to SRTM.
    QCOMPARE(settings->lastElevationDataProviderId(), 1406589275u);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(handler().getCurrentElevationDataProvider(), mapQuest());
    // Null leaves the choice as it is, rather than clearing it or going back to the fallback.
    handler().setCurrentElevationDataProvider(nullptr);
    QCOMPARE(handler().getCurrentElevationDataProvider(), mapQuest());
}

void TestElevationBridge::providerOptionsAreStored()
{
    DatabaseManager *database = handler().getDatabaseManager();
    srtm()->set_ignoreMissingData(true);
    srtm()->set_automaticDownloadData(false);
    // This differs from the key in the settings, which is "configured". Reading "mine" back below
    // therefore shows that the value came from the database.
    mapQuest()->set_apiKey(QStringLiteral("mine"));
    QVERIFY(database->addElevationDataProviderParameters(srtm()));
    QVERIFY(database->addElevationDataProviderParameters(mapQuest()));
    // An object that is no elevation provider is refused with false, and so is null.
    QVERIFY(!database->addElevationDataProviderParameters(handler().getTrackManager()));
    QVERIFY(!database->addElevationDataProviderParameters(nullptr));

    // The old handler has to go first. Assigning the new fixture alone would construct it while
    // the old one still existed, and two handlers would have the same database open.
    m_fixture.reset();
    m_fixture = std::make_unique<MapHandlerFixture>();
    QVERIFY(srtm()->ignoreMissingData());
    QVERIFY(!srtm()->automaticDownloadData());
    QCOMPARE(mapQuest()->apiKey(), QStringLiteral("mine"));
}

void TestElevationBridge::altitudeOfAPoint_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("message");
    QTest::newRow("metric") << int(MapUnitTypes::Metric) << QStringLiteral("Altitude: 123.4m");
    // The same height in feet: 123.4 m / 0.3048 is 404.8556, shown with three decimals, while the
    // metric row shows one.
    QTest::newRow("imperial") << int(MapUnitTypes::Imperial) << QStringLiteral("Altitude: 404.856ft");
}

void TestElevationBridge::altitudeOfAPoint()
{
    QFETCH(int, unit);
    QFETCH(QString, message);
    GlobalSettings::getInstance()->set_mapUnit(MapUnitTypes::Type(unit));
    CHECKED(writeSlopeTile(QStringLiteral("N47E011")));
    // The spy is connected before the request, so that no message can be missed.
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    // Columns 23 and 24 (123 m and 124 m), four tenths of the way.
    handler().getAltitude(QGeoCoordinate(47.5, 11.0 + 23.4 / 1200));
    // The indicator is already up when getAltitude() returns, while the answer comes later through
    // the event loop. That is also why the wait() below can still catch the message.
    QVERIFY(handler().showProgressIndicator());
    QVERIFY(handler().progressIndicatorCancelable());
    QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    QCOMPARE(messages.at(0).at(0).toString(), message);
    QCOMPARE(messages.at(0).at(1).toString(), GlobalLanguageHandler::getInstance()->successTitle());
    QVERIFY(!handler().showProgressIndicator());
}

void TestElevationBridge::failuresAreShown_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<QString>("message");
    // A well-formed answer without a profile counts as a failure, with a text of its own. In the
    // next row the service's own message is shown word for word.
    QTest::newRow("nothing found") << QByteArray("{}") << "mine" << QStringLiteral("Nothing found.");
    QTest::newRow("service failure")
        << QByteArray(R"({"info":{"statuscode":403,"messages":["Bad key."]}})") << "mine" << QStringLiteral("Bad key.");
    QTest::newRow("no key") << QByteArray("{}") << ""
                            << QStringLiteral("No API key found. Please go to the MapQuest elevation settings and "
                                              "enter a valid API key.");
}

void TestElevationBridge::failuresAreShown()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, apiKey);
    QFETCH(QString, message);
    m_server.route(QStringLiteral("/elevation/v1/profile"), Response::withBody("application/json", reply));
    // The key is set both in the settings and on the provider, so that the row without a key finds
    // none in either place.
    GlobalSettings::getInstance()->set_mapQuestApiKey(apiKey);
    mapQuest()->set_apiKey(apiKey);
    handler().setCurrentElevationDataProvider(mapQuest());
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().getAltitude(QGeoCoordinate(47, 11));
    // This also accepts a message sent before the line is reached, which wait() would miss because
    // it needs a new signal.
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, BusyMachine::TimeoutMs);
    // Put back before the comparisons, because a failed one leaves the function at once and later
    // tests would run with this row's key.
    GlobalSettings::getInstance()->set_mapQuestApiKey(QStringLiteral("configured"));
    QCOMPARE(messages.at(0).at(0).toString(), message);
    QCOMPARE(messages.at(0).at(1).toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    QVERIFY(!handler().showProgressIndicator());
}

void TestElevationBridge::noHeightDataIsAnError_data()
{
    QTest::addColumn<QString>("request"); // "point", "track" or "region"
    QTest::addColumn<QString>("failure"); // "ignored" (missing files ignored), "not found", "refused" or "cut off"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason"); // in the line after the message that tells why the download failed

    // The point, the track and the region used by the test all lie in one tile, so the same file
    // name is missing in all rows.
    const QString missing = QStringLiteral("\nMissing height files: \"N47E008\".");
    const QString point = QStringLiteral("No altitude is known for this point.") + missing;
    const QString track = QStringLiteral("No altitude is known for the points of this track.") + missing;
    QTest::newRow("point, missing files ignored") << "point" << "ignored" << point << QString();
    QTest::newRow("track, missing files ignored") << "track" << "ignored" << track << QString();
    QTest::newRow("point, not found") << "point" << "not found" << point << "Not Found";
    QTest::newRow("point, connection refused") << "point" << "refused" << point << "Connection refused";
    QTest::newRow("point, answer cut off") << "point" << "cut off" << point << QString();
    QTest::newRow("track, not found") << "track" << "not found" << track << "Not Found";
    QTest::newRow("region, not found") << "region" << "not found"
                                       << "Not all height data could be downloaded." + missing << "Not Found";
}

void TestElevationBridge::noHeightDataIsAnError()
{
    QFETCH(QString, request);
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    srtm()->set_ignoreMissingData(failure == QLatin1String("ignored"));
    if (failure == QLatin1String("refused")) {
        // Nothing listens on the server's port for a while.
        m_server.stop();
    } else if (failure == QLatin1String("cut off")) {
        // The answer promises 100000 bytes and ends after 1000, so the download breaks off in the
        // middle of the body.
        Response response = Response::withBody("application/zip", QByteArray(100000, 'z'));
        response.cutAfter = 1000;
        m_server.route(QStringLiteral("/hgt/"), response);
    } else {
        m_server.route(QStringLiteral("/hgt/"), Response::withBody("text/plain", "not here", 404));
    }
    // A failed check returns from the test early. The guard still brings the server back then,
    // which the tests that follow need.
    const auto listening = qScopeGuard([this] {
        if (!m_server.isListening())
            m_server.restart();
    });
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    GpsTrack *track = request == QLatin1String("track") ? storedTrack() : nullptr;
    if (request == QLatin1String("point"))
        handler().getAltitude(QGeoCoordinate(47.5, 8.5));
    else if (track)
        handler().getAltitudeDataForTrack(track);
    else
        handler().downloadSRTMDataForRegion(QGeoRectangle(QGeoCoordinate(47.9, 8.1), QGeoCoordinate(47.1, 8.9)));
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, BusyMachine::TimeoutMs);
    const QString shown = messages.at(0).at(0).toString();
    if (failure == QLatin1String("ignored")) {
        // With missing files ignored the message has to match in full, so no line about a failed
        // download may follow it.
        QCOMPARE(shown, message);
    } else {
        // The user learns that the download failed, and why, as the other downloads tell it.
        QVERIFY2(shown.startsWith(message + QStringLiteral("\nError while downloading file: '")), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
    }
    QCOMPARE(messages.at(0).at(1).toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    QVERIFY(!handler().showProgressIndicator());
    // Nothing that came was taken for an archive, nor left behind.
    QCOMPARE(QDir(heightFolder()).entryList(QDir::Files), QStringList());
    // The track's first point was stored with 400 m. A failed request must leave that value rather
    // than write a zero or a marker for missing data.
    if (track)
        QCOMPARE(storedAltitudes(*m_fixture, track->dbRowId()).first(), QStringLiteral("400"));
}

void TestElevationBridge::fixUnloadedTrack()
{
    CHECKED(writeSlopeTile(QStringLiteral("N47E008")));
    GpsTrack *track = storedTrack();
    // The track starts without its points in memory, so the handler has to load them for the fix
    // and drop them afterwards.
    QVERIFY(!track->loaded());
    QSignalSpy unloaded(track, &GpsTrack::requiresUnloadChanged);
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().getAltitudeDataForTrack(track);
    QVERIFY(handler().showProgressIndicator());
    QCOMPARE(handler().progressIndicatorText(), QStringLiteral("Getting altitude data..."));
    // The flag marks a track that was loaded only for the fix. It is what makes the handler unload
    // the points when the request ends.
    QVERIFY(track->requiresUnload());
    QTRY_VERIFY_WITH_TIMEOUT(!handler().showProgressIndicator(), BusyMachine::TimeoutMs);
    // Written, stored and unloaded again.
    QVERIFY(!track->requiresUnload());
    QCOMPARE(track->segments.size(), 0);
    const QStringList altitudes = storedAltitudes(*m_fixture, track->dbRowId());
    QCOMPARE(altitudes.size(), 5);
    // The points lie 0.001 degrees apart, which is 1.2 columns: the heights run 100, 101.2, 102.4,
    // 103.6 and 104.8. The tolerance allows for rounding in float and in the stored text.
    for (int n = 0; n < 5; ++n)
        QVERIFY2(std::abs(altitudes[n].toDouble() - slopeHeight(8.0 + n * 0.001)) < 0.01, qPrintable(altitudes[n]));
    // The user learns that it worked.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0), (QVariantList{QStringLiteral("The altitudes of 5 of 5 points were updated."),
                                           GlobalLanguageHandler::getInstance()->successTitle()}));
}

void TestElevationBridge::fixDisplayedTrackKeepsItDisplayed()
{
    CHECKED(writeSlopeTile(QStringLiteral("N47E008")));
    GpsTrack *track = storedTrack();
    // These steps bring the track into the state of one shown on the map: points read from the
    // database, finished and marked as loaded.
    QVERIFY(handler().getDatabaseManager()->fillTrack(track, true));
    track->finializeTrack();
    track->set_loaded(true);
    // Set on purpose, so that the check after the request shows the handler clearing the flag for
    // a loaded track. Were it to stay set, the points would be dropped from the display after the
    // fix.
    track->update_requiresUnload(true);
    handler().getAltitudeDataForTrack(track);
    QVERIFY(!track->requiresUnload());
    QTRY_VERIFY_WITH_TIMEOUT(!handler().showProgressIndicator(), BusyMachine::TimeoutMs);
    QVERIFY(track->loaded());
    QCOMPARE(track->segments.size(), 2);
    // Point 2 of segment 1 is the fifth of the track, at longitude 8.004. The height has to arrive
    // in memory here and in the database below.
    QVERIFY(std::abs(track->segments.at(1)->points.at(2)->altitude - slopeHeight(8.004)) < 0.01);
    QCOMPARE(storedAltitudes(*m_fixture, track->dbRowId()).size(), 5);
    QVERIFY(std::abs(storedAltitudes(*m_fixture, track->dbRowId()).at(4).toDouble() - slopeHeight(8.004)) < 0.01);
}

void TestElevationBridge::invalidAltitudesAndShortAnswers()
{
    // Two heights for five points, the first of them no height at all.
    m_server.route(QStringLiteral("/elevation/v1/profile"),
                   Response::withBody("application/json", R"({"elevationProfile":[{"height":-20000},{"height":777}]})"));
    handler().setCurrentElevationDataProvider(mapQuest());
    // Each of the last two segments is reached without a height left.
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Hike"), 1000, {1, 1, 2, 1}));
    WarningRecorder warnings;
    handler().getAltitudeDataForTrack(track);
    QTRY_VERIFY_WITH_TIMEOUT(!handler().showProgressIndicator(), BusyMachine::TimeoutMs);
    // The segments hold 1, 1, 2 and 1 points. The first two use up both heights, so the third and
    // the fourth each find none and warn once.
    QCOMPARE(warnings.count(QStringLiteral("fixTrackAltitudesInternal(): altitude and number of points do not match!")),
             2);
    // The invalid -20000 leaves the first point at 400, the second takes 777, and the three points
    // without an answer keep 402, 403 and 404.
    QCOMPARE(storedAltitudes(*m_fixture, track->dbRowId()), (QStringList{"400", "777", "402", "403", "404"}));
}

void TestElevationBridge::strayAnswerWritesNothing()
{
    Response slow = Response::withBody("application/json",
                                       R"({"elevationProfile":[{"height":1},{"height":2},{"height":3},{"height":4},{"height":5}]})");
    // The delay leaves time to slip in the other answer while the track's own request is still
    // under way.
    slow.delayMs = 800;
    m_server.route(QStringLiteral("/elevation/v1/profile"), slow);
    handler().setCurrentElevationDataProvider(mapQuest());
    GpsTrack *track = storedTrack();
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    WarningRecorder warnings;
    handler().getAltitudeDataForTrack(track);
    // Once the server has seen the request it is certain to be running, so the answer sent next
    // arrives in the middle of it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), BusyMachine::TimeoutMs);
    // The late answer of an earlier one-point request of the other provider.
    Q_EMIT srtm()->altitudeReady({999}, {QGeoCoordinate(47.5, 11.5)}, QString());
    // Nothing waits between the signal and these checks: the stray answer has to be dropped at
    // once, with the indicator still up for the request that goes on.
    QCOMPARE(track->segments.first()->points.first()->altitude, 400.0f);
    QVERIFY(handler().showProgressIndicator());
    QCOMPARE(warnings.count(QStringLiteral("Dropping an elevation answer")), 1);
    QCOMPARE(storedAltitudes(*m_fixture, track->dbRowId()).first(), QStringLiteral("400"));
    // The track's own answer is written.
    QTRY_VERIFY_WITH_TIMEOUT(!handler().showProgressIndicator(), BusyMachine::TimeoutMs);
    QCOMPARE(storedAltitudes(*m_fixture, track->dbRowId()), (QStringList{"1", "2", "3", "4", "5"}));
    // Only the track's own answer is told.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("The altitudes of 5 of 5 points were updated."));
}

void TestElevationBridge::cancelUnloadsTrackLoadedForTheFix()
{
    Response slow = Response::withBody("application/json", R"({"elevationProfile":[]})");
    slow.delayMs = 1000;
    m_server.route(QStringLiteral("/elevation/v1/profile"), slow);
    handler().setCurrentElevationDataProvider(mapQuest());
    GpsTrack *track = storedTrack();
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().getAltitudeDataForTrack(track);
    // The points are in memory by now because of the fix, so the cancel has something to unload.
    QVERIFY(track->requiresUnload());
    QCOMPARE(track->segments.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), BusyMachine::TimeoutMs);
    // A second request waits for the first to end: none starts meanwhile.
    handler().getAltitude(QGeoCoordinate(47.5, 8.5));
    handler().requestToCancelCurrentOperation();
    QTRY_VERIFY(!handler().showProgressIndicator());
    // The cancel ends the request without an answer, yet it has to clean up like a finished fix:
    // the points go and the flag is cleared.
    QCOMPARE(track->segments.size(), 0);
    QVERIFY(!track->requiresUnload());
    // Time for a message that must not come.
    QTest::qWait(1200);
    QCOMPARE(messages.size(), 0);
    // The one request is the track's. The altitude asked for meanwhile was not sent, neither at
    // the time nor after the cancel.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(storedAltitudes(*m_fixture, track->dbRowId()).first(), QStringLiteral("400"));
}

void TestElevationBridge::regionDownloadGoesToTheSRTMProvider()
{
    const QByteArray archive = HeightFiles::zipped(QStringLiteral("N47E008.hgt"), HeightFiles::grid(&eastwardSlope));
    m_server.route(QStringLiteral("/hgt/N47E008.hgt.zip"), Response::withBody("application/zip", archive));
    // MapQuest is selected although the download needs SRTM files, so the test shows that a region
    // does not depend on the current provider. The check for requests under /elevation confirms
    // it.
    handler().setCurrentElevationDataProvider(mapQuest());
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy texts(&handler(), &GlobalMapHandler::progressIndicatorTextChanged);
    // Both corners lie in the tile N47E008, so a single file is fetched. The progress text
    // therefore speaks of 0 remaining files.
    handler().downloadSRTMDataForRegion(QGeoRectangle(QGeoCoordinate(47.9, 8.1), QGeoCoordinate(47.1, 8.9)));
    QCOMPARE(handler().progressIndicatorText(), QStringLiteral("Downloading SRTM data..."));
    QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Downloaded data."));
    QCOMPARE(messages.at(0).at(1).toString(), GlobalLanguageHandler::getInstance()->successTitle());
    // The archive has been unpacked, and the height file lies under the name that the provider
    // looks for.
    QVERIFY(QFile::exists(heightFolder() + "/N47E008.hgt"));
    QCOMPARE(m_server.requests(QStringLiteral("/elevation")).size(), 0);
    QStringList shown;
    // The progress text is replaced as the download goes on, so it is searched for among all the
    // texts sent rather than in the last one.
    for (const QList<QVariant> &text : texts)
        shown.append(text.at(0).toString());
    QVERIFY(shown.contains(QStringLiteral("Downloading altitude file (remaining files: 0)")));
    QVERIFY(!handler().showProgressIndicator());
}

void TestElevationBridge::regionMustBeARectangle()
{
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    WarningRecorder warnings;
    // A circle has no corners from which to choose tiles. The user gets an error, the indicator
    // does not stay up, and no download is started.
    handler().downloadSRTMDataForRegion(QGeoCircle(QGeoCoordinate(47, 8), 1000));
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, BusyMachine::TimeoutMs);
    QCOMPARE(messages.at(0).at(1).toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    QVERIFY(!handler().showProgressIndicator());
    QCOMPARE(m_server.requests().size(), 0);
}

void TestElevationBridge::heightFilesOnDisk()
{
    QCOMPARE(handler().getSpaceConsumedByOfflineElevationDataAsString(), QStringLiteral("0.00MB"));
    CHECKED(writeSlopeTile(QStringLiteral("N47E008")));
    CHECKED(writeSlopeTile(QStringLiteral("N47E009")));
    QVERIFY(HeightFiles::writeFile(heightFolder() + "/N47E010.hgt.zip", QByteArray(1048576, 'z')));
    // A tile has 1201 x 1201 samples of two bytes, so two tiles take 5769604 bytes, or 5.50 MB of
    // 1048576 bytes each. The archive of exactly one such MB is not counted, or the text would say
    // 6.50MB.
    QCOMPARE(handler().getSpaceConsumedByOfflineElevationDataAsString(), QStringLiteral("5.50MB"));
    handler().deleteDownloadedSRTMData();
    QCOMPARE(handler().getSpaceConsumedByOfflineElevationDataAsString(), QStringLiteral("0.00MB"));
    // Deleting follows the same rule as counting: the .hgt files go, and the archive beside them
    // stays.
    QVERIFY(QFile::exists(heightFolder() + "/N47E010.hgt.zip"));
    // A folder that is not there holds nothing.
    QVERIFY(QDir(heightFolder()).removeRecursively());
    QCOMPARE(handler().getSpaceConsumedByOfflineElevationDataAsString(), QStringLiteral("0.00MB"));
}

QTEST_MAIN(TestElevationBridge)
#include "tst_elevationbridge.moc"
