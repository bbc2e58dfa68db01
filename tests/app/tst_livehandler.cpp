// The live services in the map handler: their lists and stored options at
// start, the PIN of older databases moved into the secret store, recorded
// positions handed to the enabled live-tracking services (each at its own
// interval) and sent through the background queue, and the polling
// service's new users relayed to the window.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "LoopbackHttpServer.h"

#include <AbstractLivePollingService.h>
#include <BackgroundNetworkThread.h>
#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <GpsiesLiveTrackingService.h>
#include <LivePollingServiceUser.h>
#include <LocationManager.h>
#include <OnlineLiveTrackingService.h>
#include <QQmlObjectListModel.h>
#include <SecretStore.h>
#include <TrackSegment.h>

#include <QDateTime>
#include <QFile>
#include <QGeoPositionInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QQmlContext>
#include <GlobalSettings.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The tests run in declaration order on one user folder and one loopback server, so what one test
// stores is found by the handlers created later. That is why some tests undo or clear things at
// their start or end.
class TestLiveHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void servicesAtStart();
    void pinOfAnOlderDatabaseMoves();
    void recordedPointsGoToTheEnabledServices();
    void newPollingUsersAreRelayed();

private:
    QString databasePath() const
    {
        return QDir(GlobalSettings::getInstance()->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite"));
    }

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

void TestLiveHandler::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    // The spy in newPollingUsersAreRelayed() can keep this pointer argument only if its type is
    // registered.
    qRegisterMetaType<LivePollingServiceUser *>();
    m_server.route(QStringLiteral("/"), LoopbackHttpServer::Response::withBody("text/plain", "ok"));
}

void TestLiveHandler::servicesAtStart()
{
    MapHandlerFixture app;
    auto *tracking = app.handler.getLiveTrackingServices();
    QCOMPARE(tracking->count(), 2);
    // The order is part of the check: the other tests take the custom service from row 0 and
    // GPSies from row 1.
    QCOMPARE(tracking->toList().at(0)->metaObject()->className(), "OnlineLiveTrackingService");
    QCOMPARE(tracking->toList().at(1)->metaObject()->className(), "GpsiesLiveTrackingService");
    QCOMPARE(app.engine.rootContext()->contextProperty(QStringLiteral("liveTrackingServices")).value<QObject *>(),
             tracking);
    // The polling service comes with the window.
    QCOMPARE(app.handler.getLivePollingServices()->count(), 0);

    // Options stored by the pages are there at the next start.
    tracking->toList().at(0)->setOptions({{"enabled", "true"}, {"minInterval", "30"}});
    QVERIFY(app.handler.getDatabaseManager()->addLiveTrackingServiceParameters(tracking->toList().at(0)));
    // The polling list goes from empty to one entry here, so its options can be changed only after
    // this call.
    app.handler.uiIsInitialized();
    auto *polling = app.handler.getLivePollingServices();
    QCOMPARE(polling->count(), 1);
    polling->toList().at(0)->set_drawTrack(false);
    QVERIFY(app.handler.getDatabaseManager()->addLivePollingServiceParameters(polling->toList().at(0)));

    // A second handler on the same database stands for the next program start. It loads the stored
    // options itself, since nothing is passed over from the first one.
    MapHandlerFixture restarted;
    AbstractLiveTrackingService *custom = restarted.handler.getLiveTrackingServices()->toList().at(0);
    QCOMPARE(custom->isEnabled(), true);
    QCOMPARE(custom->minInterval(), 30);
    restarted.handler.uiIsInitialized();
    QCOMPARE(restarted.handler.getLivePollingServices()->toList().at(0)->drawTrack(), false);
    // Stored as disabled again, because later tests open the same database and would otherwise
    // start with this service enabled.
    custom->set_isEnabled(false);
    QVERIFY(restarted.handler.getDatabaseManager()->addLiveTrackingServiceParameters(custom));
}

// Creates the database with a first handler, plants the old rows by SQL, then starts two more
// handlers: the first has to move the PIN out of the table, the second has to find it without that
// row.
void TestLiveHandler::pinOfAnOlderDatabaseMoves()
{
    { MapHandlerFixture created; }
    // An older version kept the PIN among the options.
    DatabaseTestSupport::execute(databasePath(),
        QStringLiteral("INSERT INTO APP_PARAMETERS (par_hash, par_key, par_value) VALUES "
                       "(1356665678, 'pin', 's3cr3t+#&'), (1356665678, 'username', 'me')"));
    const QString keys = QStringLiteral("SELECT par_key FROM APP_PARAMETERS WHERE par_hash = 1356665678 "
                                        "ORDER BY par_key");
    {
        MapHandlerFixture app;
        auto *gpsies = qobject_cast<GpsiesLiveTrackingService *>(app.handler.getLiveTrackingServices()->toList().at(1));
        QCOMPARE(gpsies->pin(), QStringLiteral("s3cr3t+#&"));
        QCOMPARE(gpsies->username(), QStringLiteral("me"));
        QCOMPARE(DatabaseTestSupport::rows(databasePath(), keys), QStringList{"username"});
        // Saving the options from the page writes no PIN row either.
        QVERIFY(app.handler.getDatabaseManager()->addLiveTrackingServiceParameters(gpsies));
        QVERIFY(!DatabaseTestSupport::rows(databasePath(), keys).contains(QStringLiteral("pin")));
        GlobalSettings::getInstance()->saveSettings();
    }
    QCOMPARE(fileMode(SecretStore::defaultFilePath()), QStringLiteral("600"));
    MapHandlerFixture restarted;
    auto *gpsies = qobject_cast<GpsiesLiveTrackingService *>(restarted.handler.getLiveTrackingServices()->toList().at(1));
    QCOMPARE(gpsies->pin(), QStringLiteral("s3cr3t+#&"));
    QVERIFY(gpsies->set_pin(QString()));
}

void TestLiveHandler::recordedPointsGoToTheEnabledServices()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // With both minimums at zero no position is dropped for being too near or too soon, so all six
    // below become track points.
    settings->set_minGpsDistance(0);
    settings->set_minGpsInterval(0);
    settings->set_gpsiesServerAddress(m_server.url().toString());
    // Positions come in by hand; a source is still needed to record: the position server, on a free port.
    QTcpServer probe;
    // No port is given, so the system picks a free one. The probe is closed again before
    // recording, or the position server could not listen there.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    settings->set_gpsCOMPort(QString::number(probe.serverPort()));
    probe.close();
    settings->set_gpsSource(QStringLiteral("webserver_source"));
    m_server.clearRequests();
    MapHandlerFixture app;
    const QList<AbstractLiveTrackingService *> services = app.handler.getLiveTrackingServices()->toList();
    auto *custom = qobject_cast<OnlineLiveTrackingService *>(services.at(0));
    // The service replaces {pt} with the point's time in whole seconds, which the check at the end
    // reads back from the query.
    custom->set_url(m_server.url().toString() + QStringLiteral("/custom?pt={pt}"));
    custom->set_isEnabled(true);
    custom->set_minInterval(60);
    services.at(1)->set_isEnabled(true);
    services.at(1)->set_minInterval(10);
    // The core runs the upload timer while recording with an enabled service.
    GlobalSettings::getInstance()->set_backgroundBulkUploadInterval(1);

    GpsTrack track;
    track.appendNewSegment();
    app.handler.getDatabaseManager()->fullAddTrack(&track);
    LocationManager *manager = app.handler.getLocationManager();
    manager->startRecording(&track);
    QVERIFY(manager->isRecording());
    // Dividing and multiplying by 1000 cuts the milliseconds, 1700000000123 becoming
    // 1700000000000, so start / 1000 + 60 is exactly the second sent for the point at 60. An hour
    // is taken off so that all points lie in the past.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000 - 3600000;
    // For the 60 second interval, 59 is just too early and 60 just late enough; 61 and 70 follow
    // too closely on 60.
    for (qint64 seconds : {0, 10, 59, 60, 61, 70}) {
        manager->positionUpdated(QGeoPositionInfo(QGeoCoordinate(48.2 + seconds / 1000.0, 16.37),
                                                  QDateTime::fromMSecsSinceEpoch(start + seconds * 1000, Qt::UTC)));
    }
    QVERIFY(app.handler.liveTrackingActive());
    QCOMPARE(track.segments.last()->points.size(), 6);

    // The custom service at 0 and 60 s, GPSies at 0, 10, 60 and 70 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 6, BusyMachine::TimeoutMs);
    // Recording stops only after all six requests have arrived, since the background queue sends
    // them some time after the points come in.
    manager->stopRecording();
    QVERIFY(!app.handler.liveTrackingActive());
    QStringList custom_times;
    for (const auto &request : m_server.requests(QStringLiteral("/custom")))
        custom_times << request.query.queryItemValue(QStringLiteral("pt"));
    QCOMPARE(custom_times, (QStringList{QString::number(start / 1000), QString::number(start / 1000 + 60)}));
    QStringList gpsies_times;
    for (const auto &request : m_server.requests(QStringLiteral("/liveTracking.do")))
        gpsies_times << request.query.queryItemValue(QStringLiteral("locationTimestamp"));
    // Arrival order is not relied on here. The timestamps have equal length, so sorting them as
    // text also sorts them by time.
    gpsies_times.sort();
    QCOMPARE(gpsies_times.size(), 4);
    QCOMPARE(gpsies_times.last(), QString::number(start / 1000 + 70));
    // In milliseconds, unlike the query values: the last point this service took, not the last one
    // recorded at 70 s.
    QCOMPARE(custom->lastTrackPointTime, start + 60000);
}

void TestLiveHandler::newPollingUsersAreRelayed()
{
    MapHandlerFixture app;
    app.handler.uiIsInitialized();
    QSignalSpy relayed(&app.handler, &GlobalMapHandler::addNewLivePollingUser);
    AbstractLivePollingService *polling = app.handler.getLivePollingServices()->toList().at(0);
    // The reply text is handed in directly, so the test needs no request. The second user has no
    // name and must still be relayed.
    polling->pollRequestFinished(R"([{"uid":1,"name":"A"},{"uid":2}])");
    QCOMPARE(relayed.count(), 2);
    QCOMPARE(qvariant_cast<LivePollingServiceUser *>(relayed.first().first())->name(), QStringLiteral("A"));
}

QTEST_MAIN(TestLiveHandler)
#include "tst_livehandler.moc"
