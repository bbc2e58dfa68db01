// The live-tracking services against the loopback server, through the real
// background queue: the requests of the custom template and of GPSies as
// the server receives them, options, refused addresses, the offline queue
// (retries, drops, recovery, stop, restart) and the PIN, which no log line,
// no option and no database row carries.

#include "BusyMachine.h"
#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"
#include "ThreadSafeMessages.h"

#include <BackgroundNetworkRequest.h>
#include <BackgroundNetworkThread.h>
#include <GlobalSettings.h>
#include <GpsiesLiveTrackingService.h>
#include <InteractiveRequests.h>
#include <OnlineLiveTrackingService.h>
#include <SecretStore.h>
#include <TrackPoint.h>

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using QueryItems = QList<QPair<QString, QString>>;

namespace {

/// The Part's sample point: 48.2081743, 16.3738189, 171.5 m, at 1480000000123 ms.
TrackPoint samplePoint(float altitude = 171.5f, qint16 bpm = 0, qint16 cadence = 0)
{
    // The time has 123 ms beyond the full second, which shows what each use does with them: the
    // requests send 1480000000, while the due time keeps 1480000000123.
    return TrackPoint(48.2081743, 16.3738189, altitude, 1480000000123, 0, 0, 0, 0, bpm, cadence, 0, 0, 0, 0, 0, 0,
                      0, -1);
}

qint64 nowSeconds()
{
    // The division drops the milliseconds, as the sent timestamps do, so that a value sent between
    // two calls lies between their results.
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

} // namespace

// A service turns a track point into a request, the queue sends it when it is due, and the server
// records what arrives. The settings are one shared object and a PIN outlives the service it was
// set on, so tests that change either rely on init() or put them back themselves.
class TestLiveTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void defaultTemplateForTheSamplePoint();
    void templates_data();
    void templates();
    void gpsiesItemOrder_data();
    void gpsiesItemOrder();
    void dueTimeIsThePointsTime();
    void onlyWebAddressesAreSent_data();
    void onlyWebAddressesAreSent();
    void options();
    void defaultNamesFollowTheLanguageUntilNamed();
    void offlineQueue();
    void stopAndRestartDropQueuedRequests();
    void pinStaysSecret();

private:
    /// A started queue whose worker exists and whose upload timer ticks every second.
    std::unique_ptr<BackgroundNetworkThread> startedQueue();
    /// Sends the request of @p service for @p point and returns what the server received.
    LoopbackHttpServer::Request sendThroughQueue(AbstractLiveTrackingService &service, const TrackPoint &point);

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

void TestLiveTracking::initTestCase()
{
    // Has to come before the first getInstance(), so that the settings are not created while the
    // user folders are still the real ones.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Keeps the wait between two tries short, as offlineQueue() and pinStaysSecret() wait until a
    // request has used up its tries.
    settings->set_backgroundRequestRetryDelay(1);
    // GPSies requests go to the loopback server too. The address is set once, so it must still be
    // right after the server was restarted.
    settings->set_gpsiesServerAddress(m_server.url().toString());
    InteractiveRequests::setTransferTimeout(1500);
}

void TestLiveTracking::init()
{
    // offlineQueue() stops the server on purpose. If it ends early, the next test still finds one
    // listening.
    if (!m_server.isListening())
        QVERIFY(m_server.restart());
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.route(QStringLiteral("/"), LoopbackHttpServer::Response::withBody("text/plain", "ok"));
    // dueTimeIsThePointsTime() sets 5 and offlineQueue() sets 3 in the shared settings; this
    // brings the count back to the 2 that pinStaysSecret() expects.
    GlobalSettings::getInstance()->set_maxBackgroundRequestRetryCount(2);
}

std::unique_ptr<BackgroundNetworkThread> TestLiveTracking::startedQueue()
{
    auto queue = std::make_unique<BackgroundNetworkThread>(GlobalSettings::getInstance());
    // The interval is in milliseconds. A request that is due leaves with a tick of this timer and
    // not when it is scheduled, so a test may have to wait about a second for it.
    Q_EMIT queue->startTimer(1000);
    return queue;
}

// Every way this can fail gives an empty request, which then does not match what the caller
// expects; there is no check in here.
LoopbackHttpServer::Request TestLiveTracking::sendThroughQueue(AbstractLiveTrackingService &service,
                                                               const TrackPoint &point)
{
    // The service takes a pointer to a point it may change, and the caller's point is const.
    TrackPoint copy = point;
    BackgroundNetworkRequest *request = service.getRequestForTrackPoint(&copy);
    // Null means that the service refuses its address, and there is nothing to send.
    if (!request)
        return {};
    auto queue = startedQueue();
    // The queue takes over the request, so it is not deleted here. The time of the sample point is
    // long past, so the request is due with the first tick.
    queue->scheduleRequest(request);
    if (!m_server.waitForRequests(1, BusyMachine::TimeoutMs))
        return {};
    // The return value is copied before the queue goes out of scope and ends.
    return m_server.requests().constFirst();
}

void TestLiveTracking::defaultTemplateForTheSamplePoint()
{
    OnlineLiveTrackingService service(GlobalSettings::getInstance());
    QVERIFY(service.url().startsWith(QLatin1String("https://example.com/tracklogger.php?")));
    // Swaps just the scheme and host, so that the rest of the default template is tested as it is.
    // QString::replace() changes the text it is called on, hence the copy.
    QVERIFY(service.set_url(QString(service.url()).replace(QLatin1String("https://example.com"),
                                                            m_server.url().toString())));
    // The st value is the time of sending, which cannot be known beforehand, so it is enclosed
    // between two readings of the clock.
    const qint64 before = nowSeconds();
    const LoopbackHttpServer::Request received = sendThroughQueue(service, samplePoint());
    const qint64 after = nowSeconds();
    QCOMPARE(received.path, QStringLiteral("/tracklogger.php"));
    // Coordinates have ten decimals and the altitude three, and zeros are sent, not left out. The
    // pt is the point's 1480000000123 ms cut to seconds.
    const QByteArray expected = "/tracklogger.php?uid=1&lat=48.2081743000&lon=16.3738189000&alt=171.500&cad=0&hf=0"
                                "&pt=1480000000&st=";
    QVERIFY2(received.target.startsWith(expected), received.target.constData());
    // Whatever follows "st=" must be a number to the end. With anything behind it the conversion
    // gives 0, which fails the comparison below.
    const qint64 sent = received.target.mid(expected.size()).toLongLong();
    QVERIFY(sent >= before && sent <= after);
}

// The expected column is the target just as it stands in the request, so percent-encoding is part
// of the comparison.
void TestLiveTracking::templates_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<float>("altitude");
    QTest::addColumn<QByteArray>("expected");

    // A placeholder is replaced wherever it occurs, and two of them side by side give two numbers
    // with nothing in between.
    QTest::newRow("repeated placeholder") << "/t?a={lat}&b={lat}&c={lon}{lon}" << 171.5f
                                          << QByteArray("/t?a=48.2081743000&b=48.2081743000"
                                                        "&c=16.373818900016.3738189000");
    // Names of placeholders mind capitals. {LAT} is not known and is sent as it is, with its
    // braces encoded as %7B and %7D.
    QTest::newRow("capitals stay") << "/t?lat={LAT}&Lon={Lon}&alt={alt}" << 171.5f
                                   << QByteArray("/t?lat=%7BLAT%7D&Lon=%7BLon%7D&alt=171.500");
    QTest::newRow("no placeholders") << "/fixed/path?x=1" << 171.5f << QByteArray("/fixed/path?x=1");
    // A float holds 171.3 just nearly, which must not show in the three decimals. The 142 and -7
    // are the heart rate and cadence that templates() gives to each point.
    QTest::newRow("altitude nearest 171.3") << "/t?alt={alt}&hf={hf}&cad={cad}&pt={pt}" << 171.3f
                                            << QByteArray("/t?alt=171.300&hf=142&cad=-7&pt=1480000000");
    QTest::newRow("placeholders in the path") << "/t/{lat}/{lon}" << 0.0f << QByteArray("/t/48.2081743000/16.3738189000");
}

void TestLiveTracking::templates()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(float, altitude);
    QFETCH(QByteArray, expected);
    OnlineLiveTrackingService service(GlobalSettings::getInstance());
    // The server's address goes in front here, as the rows hold just the path and query.
    service.set_url(m_server.url().toString() + pathAndQuery);
    const LoopbackHttpServer::Request received = sendThroughQueue(service, samplePoint(altitude, 142, -7));
    QCOMPARE(received.target, expected);
}

void TestLiveTracking::gpsiesItemOrder_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QStringList>("keys");
    // Both rows end with these four keys. The file id stands between the PIN and them, and an
    // empty one leaves out the whole item, not just its value.
    const QStringList tail{"latitude", "longitude", "locationTimestamp", "requestTimestamp"};
    QTest::newRow("without file id") << QString() << QStringList{"username", "pin"} + tail;
    // The blank and the & would break the query if the file id were not encoded.
    QTest::newRow("with file id") << QStringLiteral("f 1&2") << QStringList{"username", "pin", "fileId"} + tail;
}

void TestLiveTracking::gpsiesItemOrder()
{
    QFETCH(QString, fileId);
    QFETCH(QStringList, keys);
    GpsiesLiveTrackingService service(GlobalSettings::getInstance());
    // Name and PIN hold characters that mean something in a query: & separates items, + can stand
    // for a blank, # starts the fragment and % an escape. They must come back unchanged after
    // decoding.
    service.set_username(QStringLiteral("a&b c"));
    service.set_pin(QStringLiteral("1+2#3%"));
    service.set_fileId(fileId);
    const qint64 before = nowSeconds();
    const LoopbackHttpServer::Request received = sendThroughQueue(service, samplePoint());
    QCOMPARE(received.path, QStringLiteral("/liveTracking.do"));
    const QueryItems items = received.queryItems();
    QStringList receivedKeys;
    for (const auto &item : items)
        receivedKeys.append(item.first);
    QCOMPARE(receivedKeys, keys);
    QCOMPARE(items.at(0).second, QStringLiteral("a&b c"));
    QCOMPARE(items.at(1).second, QStringLiteral("1+2#3%"));
    // Position 2 is the file id only if there is one; otherwise latitude is there.
    if (!fileId.isEmpty())
        QCOMPARE(items.at(2).second, fileId);
    // Looked up by key because the position moves: latitude is item 2 without a file id and item 3
    // with one.
    QCOMPARE(items.at(keys.indexOf("latitude")).second, QStringLiteral("48.2081743000"));
    QCOMPARE(items.at(keys.indexOf("longitude")).second, QStringLiteral("16.3738189000"));
    QCOMPARE(items.at(keys.indexOf("locationTimestamp")).second, QStringLiteral("1480000000"));
    // The last item is the time of the request, not of the point, which lies before it.
    QVERIFY(items.last().second.toLongLong() >= before);
}

void TestLiveTracking::dueTimeIsThePointsTime()
{
    // Differs from the 2 set by init(), so a request with 5 must have read the setting.
    GlobalSettings::getInstance()->set_maxBackgroundRequestRetryCount(5);
    OnlineLiveTrackingService custom(GlobalSettings::getInstance());
    GpsiesLiveTrackingService gpsies(GlobalSettings::getInstance());
    // The list needs one common type, and pointers to two different classes do not give one by
    // themselves.
    for (AbstractLiveTrackingService *service : {static_cast<AbstractLiveTrackingService *>(&custom),
                                                 static_cast<AbstractLiveTrackingService *>(&gpsies)}) {
        TrackPoint point = samplePoint();
        // This request is never scheduled, so no queue takes it over and the test has to delete
        // it.
        std::unique_ptr<BackgroundNetworkRequest> request(service->getRequestForTrackPoint(&point));
        QVERIFY(request);
        // Kept in milliseconds, unlike the seconds in the address. A point's request is thus due
        // from the moment it was recorded.
        QCOMPARE(request->dueTime, qint64(1480000000123));
        QCOMPARE(request->maxFailCount, 5);
        QCOMPARE(request->failCount, 0);
        QCOMPARE(request->request.attribute(QNetworkRequest::HttpPipeliningAllowedAttribute).toBool(), true);
    }
    // Empties the stored PIN, which a later GPSies service would otherwise read back.
    QVERIFY(gpsies.set_pin(QString()));
}

void TestLiveTracking::onlyWebAddressesAreSent_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd?lat={lat}&key=secretquery";
    QTest::newRow("qrc") << "qrc:/qml/main.qml?key=secretquery";
    QTest::newRow("data") << "data:text/plain,hello?key=secretquery";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x?key=secretquery";
    QTest::newRow("empty") << "";
    // The right scheme is not enough; an address without a host is refused as well.
    QTest::newRow("no host") << "http:///path?key=secretquery";
}

void TestLiveTracking::onlyWebAddressesAreSent()
{
    QFETCH(QString, url);
    OnlineLiveTrackingService service(GlobalSettings::getInstance());
    service.set_url(url);
    // Records from before the request is asked for, since the message comes while the service
    // builds it.
    ThreadSafeMessages messages;
    TrackPoint point = samplePoint();
    QVERIFY(!service.getRequestForTrackPoint(&point));
    QCOMPARE(messages.count(QStringLiteral("Live tracking: the address of \"Custom tracking service\" is no http")),
             1);
    // The message names the service and not its address, as the query may carry a key. Messages of
    // all levels are searched, not just warnings.
    for (const QString &message : messages.everyLevel())
        QVERIFY2(!message.contains(QLatin1String("secretquery")), qPrintable(message));

    // A GPSies address that is no web address sends nothing either.
    GlobalSettings::getInstance()->set_gpsiesServerAddress(QStringLiteral("file:///tmp"));
    GpsiesLiveTrackingService gpsies(GlobalSettings::getInstance());
    QVERIFY(!gpsies.getRequestForTrackPoint(&point));
    // init() does not set this address again, so it is put back here for the tests that follow.
    GlobalSettings::getInstance()->set_gpsiesServerAddress(m_server.url().toString());
}

void TestLiveTracking::options()
{
    OnlineLiveTrackingService custom(GlobalSettings::getInstance());
    GpsiesLiveTrackingService gpsies(GlobalSettings::getInstance());
    QCOMPARE(custom.hash(), 2063866266u);
    QCOMPARE(gpsies.hash(), 1356665678u);
    QVERIFY(custom.hasOptions());
    QCOMPARE(custom.name(), QStringLiteral("Custom tracking service"));
    QCOMPARE(gpsies.name(), QStringLiteral("GPSies live tracking"));
    QCOMPARE(custom.getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/LiveTrackingGeneralService.qml"));
    QCOMPARE(gpsies.getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/LiveTrackingGPSiesService.qml"));
    QCOMPARE(GpsiesLiveTrackingService::homePageUrl(), QStringLiteral("https://www.gpsies.com"));
    QCOMPARE(custom.isEnabled(), false);
    QCOMPARE(custom.minInterval(), 60);
    QCOMPARE(custom.lastTrackPointTime, qint64(0));

    QStringList keys = custom.getOptions().keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"enabled", "minInterval", "name", "url"}));
    // Set so that the next lines prove something: the PIN has a value and still does not appear
    // among the options. The file id is spelled "fileid" here, but "fileId" in the request.
    gpsies.set_pin(QStringLiteral("9999"));
    keys = gpsies.getOptions().keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"enabled", "fileid", "minInterval", "name", "username"}));

    QSignalSpy enabled(&custom, &AbstractLiveService::isEnabledChanged);
    custom.setOptions({{"enabled", "true"}, {"minInterval", "15"}, {"url", "http://h/x"}, {"name", "Mine"}});
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(custom.isEnabled(), true);
    QCOMPARE(custom.minInterval(), 15);
    QCOMPARE(custom.url(), QStringLiteral("http://h/x"));
    QCOMPARE(custom.name(), QStringLiteral("Mine"));
    // Text that is no number makes the interval 0, and "TRUE" in capitals switches the service
    // off. Both are taken without complaint.
    custom.setOptions({{"enabled", "TRUE"}, {"minInterval", "abc"}});
    QCOMPARE(custom.isEnabled(), false);
    QCOMPARE(custom.minInterval(), 0);
    // Options that are not given leave their values alone, so the address set above is still
    // there.
    custom.setOptions({});
    QCOMPARE(custom.url(), QStringLiteral("http://h/x"));
    QCOMPARE(custom.getOptions().value("enabled"), QStringLiteral("false"));

    // The PIN is still accepted from options, although getOptions() does not give it out, so that
    // options stored with one can be read.
    gpsies.setOptions({{"username", "u"}, {"pin", "from-old-database"}, {"fileid", "f"}, {"enabled", "yes"}});
    QCOMPARE(gpsies.pin(), QStringLiteral("from-old-database"));
    QCOMPARE(gpsies.fileId(), QStringLiteral("f"));
    QCOMPARE(gpsies.isEnabled(), false);
    QCOMPARE(gpsies.secretOptionKeysHeldElsewhere(), QStringList{"pin"});
    QVERIFY(gpsies.set_pin(QString()));
}

void TestLiveTracking::defaultNamesFollowTheLanguageUntilNamed()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // The system's language again for the tests that follow, whatever happens here.
    const auto systemLanguage = qScopeGuard([settings] { settings->selectLanguage(QString()); });
    // Chosen before the services are made, so that their default names start out in English
    // whatever the system's language is.
    settings->selectLanguage(QStringLiteral("en"));
    OnlineLiveTrackingService unnamed(settings);
    GpsiesLiveTrackingService gpsies(settings);
    OnlineLiveTrackingService renamed(settings);
    renamed.set_name(QStringLiteral("Mein Tracker"));
    // Stored under the default name of its day: the user's name from then on.
    OnlineLiveTrackingService stored(settings);
    // The text is the same as the default name, but being set makes it the user's own. It
    // therefore stays English below while the unnamed service turns German.
    stored.setOptions({{"name", "Custom tracking service"}});
    const QList<AbstractLiveService *> services = {&unnamed, &gpsies, &renamed, &stored};
    // Asks each service to renew its default name and then reads it. Changing the language alone
    // is not relied on to do so.
    const auto names = [&services] {
        QStringList names;
        for (AbstractLiveService *service : services) {
            service->retranslateDefaultName();
            names << service->name();
        }
        return names;
    };

    settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(names(), (QStringList{"Eigener Tracking-Dienst", "GPSies Live-Tracking", "Mein Tracker",
                                   "Custom tracking service"}));
    // Going back shows that a default name can be renewed more than once, and that the German one
    // was not taken for a name given by the user.
    settings->selectLanguage(QStringLiteral("en"));
    QCOMPARE(names(), (QStringList{"Custom tracking service", "GPSies live tracking", "Mein Tracker",
                                   "Custom tracking service"}));
}

void TestLiveTracking::offlineQueue()
{
    ThreadSafeMessages messages;
    GlobalSettings::getInstance()->set_maxBackgroundRequestRetryCount(3);
    OnlineLiveTrackingService service(GlobalSettings::getInstance());
    service.set_url(m_server.url().toString() + QStringLiteral("/track?pt={pt}"));
    auto queue = startedQueue();

    // With nothing listening the connection is refused at once, so each try fails quickly.
    m_server.stop();
    TrackPoint offline = samplePoint();
    queue->scheduleRequest(service.getRequestForTrackPoint(&offline));
    // Sent three times (each refused), one retry delay apart, then dropped.
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(QStringLiteral("Request has reached maximum fail count.")), 1,
                              BusyMachine::TimeoutMs);
    // One error for each try, with the count of 3 set above.
    QCOMPARE(messages.count(QStringLiteral("Error: ")), 3);

    QVERIFY(m_server.restart());
    TrackPoint online = samplePoint();
    // The current time makes the request due now and also marks it: its pt differs from the
    // 1480000000 of the dropped one, so the last check shows which of the two arrived.
    online.time = QDateTime::currentMSecsSinceEpoch();
    queue->scheduleRequest(service.getRequestForTrackPoint(&online));
    QVERIFY(m_server.waitForRequests(1, BusyMachine::TimeoutMs));
    // Longer than the timer's interval, for a second send that must not come.
    QTest::qWait(1200);
    const auto received = m_server.requests(QStringLiteral("/track"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().queryItems().value(0).second, QString::number(online.time / 1000));
}

void TestLiveTracking::stopAndRestartDropQueuedRequests()
{
    OnlineLiveTrackingService service(GlobalSettings::getInstance());
    service.set_url(m_server.url().toString() + QStringLiteral("/track?pt={pt}"));
    {
        auto queue = startedQueue();
        // Stopped before anything is scheduled, so that no tick can send the request in the
        // meantime.
        Q_EMIT queue->stopTimer();
        TrackPoint point = samplePoint();
        // Due now, but the timer stopped: it waits in the queue.
        queue->scheduleRequest(service.getRequestForTrackPoint(&point));
        // Gives the request time to reach the worker; the result does not depend on it.
        QTest::qWait(100);
        // Recording stopped: the queue empties unsent.
        Q_EMIT queue->stopTimer();
        // At 200 ms, the wait of 800 ms covers about four ticks. A request that survived the stop
        // would be sent by one of them, as its time is long past.
        Q_EMIT queue->startTimer(200);
        // Several ticks of the timer, for a send that must not come.
        QTest::qWait(800);
        QCOMPARE(m_server.requests().size(), 0);

        // Stops the timer again, so that the second request is still waiting when the queue is
        // destroyed at the end of the block.
        Q_EMIT queue->stopTimer();
        queue->scheduleRequest(service.getRequestForTrackPoint(&point));
        // Gives the request time to reach the worker; the result does not depend on it.
        QTest::qWait(100);
        // The program ends with a request still queued ...
    }
    // ... which the next run knows nothing of.
    auto queue = startedQueue();
    // Longer than the timer's interval, for a send that must not come.
    QTest::qWait(1500);
    // The server has seen nothing since the start of the test, which covers both the stop and the
    // end of the queue.
    QCOMPARE(m_server.requests().size(), 0);
}

void TestLiveTracking::pinStaysSecret()
{
    // The first part reads the same raw and encoded, while the last three characters do not.
    // Encoded the PIN is s3cr3t%2B%23%26, so the log is searched for both spellings and for the
    // plain part alone.
    const QString pin = QStringLiteral("s3cr3t+#&");
    // An error status makes each try fail, so that the queue writes the error messages that could
    // give the PIN away.
    m_server.route(QStringLiteral("/liveTracking.do"), LoopbackHttpServer::Response::withBody("text/plain", "no", 500));
    ThreadSafeMessages messages;
    {
        GpsiesLiveTrackingService service(GlobalSettings::getInstance());
        service.set_username(QStringLiteral("me"));
        service.set_pin(pin);
        QVERIFY(!service.getOptions().contains(QStringLiteral("pin")));
        auto queue = startedQueue();
        TrackPoint point = samplePoint();
        queue->scheduleRequest(service.getRequestForTrackPoint(&point));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(QStringLiteral("Request has reached maximum fail count.")), 1,
                                  BusyMachine::TimeoutMs);
        // init() allows two tries, so the server gets the request twice.
        QCOMPARE(m_server.requests(QStringLiteral("/liveTracking.do")).size(), 2);
        // The server does get the real PIN, as the item after the username. Without this a PIN
        // that was never sent would pass the search of the log.
        QCOMPARE(m_server.requests().first().queryItems().value(1).second, pin);
    }
    const QStringList forms{pin, QString::fromLatin1(QUrl::toPercentEncoding(pin)), QStringLiteral("s3cr3t")};
    // Makes sure that there were error messages to search; an empty log would prove nothing.
    QVERIFY(messages.count(QStringLiteral("Error: ")) == 2);
    for (const QString &message : messages.everyLevel()) {
        for (const QString &form : forms)
            QVERIFY2(!message.contains(form), qPrintable(message));
    }

    // The PIN is in the owner-only file, and comes back after the settings
    // are saved and in a new service (a restart).
    const QString secrets = SecretStore::defaultFilePath();
    // Read and write for the owner, nothing for the group or others.
    QCOMPARE(fileMode(secrets), QStringLiteral("600"));
    // Saving the settings must not drop the PIN, although it is not among the options being saved.
    GlobalSettings::getInstance()->saveSettings();
    GpsiesLiveTrackingService restarted(GlobalSettings::getInstance());
    // The first service is gone by now, so the PIN can only come from what was stored.
    QCOMPARE(restarted.pin(), pin);
    QVERIFY(restarted.set_pin(QString()));
    // Another new service finds no PIN, so emptying it reaches the stored value and not just the
    // object it was called on.
    QCOMPARE(GpsiesLiveTrackingService(GlobalSettings::getInstance()).pin(), QString());
}

// Creates a main() of its own, so this file is built as a program separate from the other tests.
QTEST_GUILESS_MAIN(TestLiveTracking)
#include "tst_livetracking.moc"
