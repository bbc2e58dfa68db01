// The MapQuest elevation provider against the loopback server: the request
// it sends, its reading of the documented replies, the failures, the key
// that is never shown, cancelling and overlapping requests.

#include "AltitudeAnswers.h"
#include "BusyMachine.h"
#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"
#include "ThreadSafeMessages.h"

#include <GlobalSettings.h>
#include <InteractiveRequests.h>
#include <MapQuestAltitudeProvider.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets a Response be stored in a QVariant, which the data table of failures() needs for its column
// and for QFETCH. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

using Response = LoopbackHttpServer::Response;
// The characters +, / and = have a meaning of their own in a query, so a request carries this key
// correctly only if they are percent-encoded as %2B, %2F and %3D.
const QString Key = QStringLiteral("s3cret+Key/=");
const QString NoKeyError =
    QStringLiteral("No API key found. Please go to the MapQuest elevation settings and enter a valid API key.");

} // namespace

// Each test makes its own provider, points it at the shared loopback server through the global
// settings, asks for heights and compares what comes back with what the server received. The
// server and the settings outlive a single test, so init() resets their routes, recorded requests
// and default key, while the server address and the timeout are set once in initTestCase().
class TestMapQuestAltitudeProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void identity();
    void options();
    void request_data();
    void request();
    void keyChoice_data();
    void keyChoice();
    void reply_data();
    void reply();
    void failures_data();
    void failures();
    void cancel();
    void newerRequestAbandonsTheOlder();

private:
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

void TestMapQuestAltitudeProvider::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    // Must lie between the delays used below: shorter than the 4000 ms of the "hang" row, which is
    // to end as a failure, and longer than the 1000 ms in cancel() and the 500 ms in
    // newerRequestAbandonsTheOlder(), which must not time out.
    InteractiveRequests::setTransferTimeout(1500);
    GlobalSettings::getInstance()->set_mapQuestServerAddress(m_server.url().toString());
}

// Qt Test calls this before every test function and again before every data row. The checks on the
// number of requests and on the first request rely on it, as does the "no key" row, which follows
// rows that set a default key.
void TestMapQuestAltitudeProvider::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    GlobalSettings::getInstance()->set_mapQuestApiKey(QString());
}

void TestMapQuestAltitudeProvider::identity()
{
    MapQuestAltitudeProvider provider;
    QCOMPARE(provider.hash(), 1406589275u);
    QCOMPARE(provider.getProviderName(), QStringLiteral("MapQuest elevation service"));
    QVERIFY(provider.requiresOnlineAccess());
    QVERIFY(provider.hasOptions());
    QCOMPARE(provider.getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/MapQuestElevationProviderOptions.qml"));
    // Cancelling while idle does nothing.
    AltitudeAnswers answers(&provider);
    // AltitudeAnswers connects through the event queue, so a signal emitted inside this call would
    // show in its events only after the event loop has run. Without the wait the check could not
    // fail.
    provider.cancelRequest();
    // Time for an event that must not come.
    QTest::qWait(50);
    QVERIFY(answers.events.isEmpty());
}

void TestMapQuestAltitudeProvider::options()
{
    MapQuestAltitudeProvider provider;
    QSignalSpy changed(&provider, &MapQuestAltitudeProvider::apiKeyChanged);
    const QString key32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    QVERIFY(provider.set_apiKey(key32));
    QCOMPARE(provider.getOptions(), (QHash<QString, QString>{{"APIKey", key32}}));
    // Options without an APIKey entry leave the present key alone instead of emptying it.
    provider.setOptions({{"other", "x"}});
    QCOMPARE(provider.apiKey(), key32);
    // Setting the same key again emits nothing: the count stays at the 1 from set_apiKey() above.
    // The different key after it raises it to 2.
    provider.setOptions({{"APIKey", key32}});
    QCOMPARE(changed.count(), 1);
    provider.setOptions({{"APIKey", "new"}});
    QCOMPARE(provider.apiKey(), QStringLiteral("new"));
    QCOMPARE(changed.count(), 2);
}

// Points go out as latitude, longitude, latitude and so on, with six significant digits rather
// than six decimals: 48.137154 becomes 48.1372, but -122.12345678 keeps only three decimals as
// -122.123. Whole numbers lose their decimal point.
void TestMapQuestAltitudeProvider::request_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("points");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("two points") << QList<QGeoCoordinate>{{48.137154, 11.575382}, {47, -122.12345678}}
                                << QByteArray("latLngCollection=48.1372,11.5754,47,-122.123");
    QTest::newRow("one point") << QList<QGeoCoordinate>{{47.5, 11.0}} << QByteArray("latLngCollection=47.5,11");
    // Very small values are sent in exponent form, so 0.00001 becomes 1e-05.
    QTest::newRow("tiny numbers") << QList<QGeoCoordinate>{{0.00001, -0.5}}
                                  << QByteArray("latLngCollection=1e-05,-0.5");
}

void TestMapQuestAltitudeProvider::request()
{
    QFETCH(QList<QGeoCoordinate>, points);
    QFETCH(QByteArray, body);
    // An empty JSON object is read as an answer with neither heights nor an error, which is enough
    // to end the wait below.
    m_server.route(QStringLiteral("/elevation/v1/profile"), Response::withBody("application/json", "{}"));
    MapQuestAltitudeProvider provider;
    provider.set_apiKey(Key);
    AltitudeAnswers answers(&provider);
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(m_server.requests().size(), 1);
    const LoopbackHttpServer::Request request = m_server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    // The raw target fixes the order of the parameters and the encoding of the key; the decoded
    // query item after it shows that the server gets the original key back.
    QCOMPARE(request.target, "/elevation/v1/profile?inFormat=kvp&shapeFormat=raw&outShapeFormat=none&key="
                                 + QUrl::toPercentEncoding(Key));
    QCOMPARE(request.query.queryItemValue("key", QUrl::FullyDecoded), Key);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, body);
}

// The provider's own key wins over the one in the settings, which is used only when the own key is
// empty.
void TestMapQuestAltitudeProvider::keyChoice_data()
{
    QTest::addColumn<QString>("ownKey");
    QTest::addColumn<QString>("defaultKey");
    QTest::addColumn<QString>("sentKey");
    QTest::newRow("own key") << "mine" << "default" << "mine";
    QTest::newRow("default key") << "" << "default" << "default";
    QTest::newRow("no key") << "" << "" << "";
}

void TestMapQuestAltitudeProvider::keyChoice()
{
    QFETCH(QString, ownKey);
    QFETCH(QString, defaultKey);
    QFETCH(QString, sentKey);
    m_server.route(QStringLiteral("/elevation/v1/profile"), Response::withBody("application/json", "{}"));
    GlobalSettings::getInstance()->set_mapQuestApiKey(defaultKey);
    MapQuestAltitudeProvider provider;
    provider.set_apiKey(ownKey);
    // A spy records a signal during the emission itself, so it can show that the missing key is
    // reported before getAltitude() returns. AltitudeAnswers would still be empty at that point.
    QSignalSpy ready(&provider, &AbstractAltitudeDataProvider::altitudeReady);
    provider.getAltitude(QGeoCoordinate(47, 11));
    if (sentKey.isEmpty()) {
        // Answered at once, from inside the call, and nothing is sent.
        QCOMPARE(ready.size(), 1);
        // The arguments of altitudeReady are the heights, the coordinates and the error, hence
        // index 2.
        QCOMPARE(ready.at(0).at(2).toString(), NoKeyError);
        QVERIFY(ready.at(0).at(0).value<QVector<float>>().isEmpty());
        // Time for a request that must not be sent.
        QTest::qWait(100);
        QCOMPARE(m_server.requests().size(), 0);
        return;
    }
    QVERIFY(ready.wait(BusyMachine::TimeoutMs));
    QCOMPARE(m_server.requests().first().query.queryItemValue("key"), sentKey);
}

// A reply that counts as a success returns the request's points with its heights. A failed or
// empty one returns neither, even if it holds a profile.
void TestMapQuestAltitudeProvider::reply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVector<float>>("heights");
    QTest::addColumn<bool>("withPoints");
    QTest::addColumn<QString>("error");
    // An entry without a height becomes -1 instead of being dropped, so that later heights keep
    // the index of their point.
    QTest::newRow("heights, one missing")
        << QByteArray(R"({"info": {"statuscode": 0, "messages": []},
                          "elevationProfile": [{"height": 520}, {"distance": 1.2}]})")
        << QVector<float>{520, -1} << true << QString();
    // Without an info object the profile is taken as a success. Two heights for the four points
    // asked for are accepted too, and all four points are still returned.
    QTest::newRow("no info") << QByteArray(R"({"elevationProfile": [{"height": 1.5}, {"height": -3}]})")
                             << QVector<float>{1.5f, -3} << true << QString();
    // Text is not converted, so "12" gives -1 like null and the bare 7. The number 1e300 is a
    // valid double but does not fit into a float, and gives -1 as well.
    QTest::newRow("height that is no number")
        << QByteArray(R"({"elevationProfile": [{"height": null}, {"height": "12"}, 7, {"height": 1e300}]})")
        << QVector<float>{-1, -1, -1, -1} << true << QString();
    // The messages are joined without a separator; the space between the two sentences comes from
    // the end of the first message.
    QTest::newRow("failure with messages")
        << QByteArray(R"({"info": {"statuscode": 403, "messages": ["Key rejected. ", "Try again."]},
                          "elevationProfile": [{"height": 1}]})")
        << QVector<float>{} << false << QStringLiteral("Key rejected. Try again.");
    QTest::newRow("failure without messages")
        << QByteArray(R"({"info": {"statuscode": 602, "messages": []}, "elevationProfile": [{"height": 1}]})")
        << QVector<float>{} << false << QStringLiteral("The MapQuest server answered with the status code 602.");
    QTest::newRow("failure without messages key")
        << QByteArray(R"({"info": {"statuscode": 500}})") << QVector<float>{} << false
        << QStringLiteral("The MapQuest server answered with the status code 500.");
    QTest::newRow("empty object") << QByteArray("{}") << QVector<float>{} << false << QString();
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QVector<float>{} << false
                              << QStringLiteral("Error while fetching elevation data from the MapQuest server.");
    // 100001 heights for four points are refused as a whole, not cut down to the first four.
    QTest::newRow("more heights than points")
        << "{\"elevationProfile\": [" + QByteArray("{\"height\": 1},").repeated(100000) + "{\"height\": 2}]}"
        << QVector<float>{} << false << QStringLiteral("The MapQuest server sent more heights than the 4 points asked for.");
}

void TestMapQuestAltitudeProvider::reply()
{
    QFETCH(QByteArray, body);
    QFETCH(QVector<float>, heights);
    QFETCH(bool, withPoints);
    QFETCH(QString, error);
    m_server.route(QStringLiteral("/elevation/v1/profile"), Response::withBody("application/json", body));
    MapQuestAltitudeProvider provider;
    provider.set_apiKey(Key);
    AltitudeAnswers answers(&provider);
    // As many points as the longest profile below has heights.
    const QList<QGeoCoordinate> points{{47, 11}, {48, 12}, {49, 13}, {50, 14}};
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().heights, heights);
    QCOMPARE(answers.answers.first().coordinates, withPoints ? points : QList<QGeoCoordinate>());
    QCOMPARE(answers.answers.first().error, error);
}

// Every row must end in the same kind of error, whatever the body says: the 403 row carries
// readable JSON, yet the failed transfer is what gets reported.
void TestMapQuestAltitudeProvider::failures_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("refuse");
    Response hang = Response::withBody("application/json", "{}");
    hang.delayMs = 4000;
    Response cut = Response::withBody("application/json", QByteArray(2000, ' ') + "{}");
    // The whole body would be 2002 bytes and valid JSON, so only the early end of the transfer can
    // make this row fail.
    cut.cutAfter = 100;
    QTest::newRow("refused") << Response() << true;
    QTest::newRow("403") << Response::withBody("application/json", R"({"info":{"statuscode":403}})", 403) << false;
    QTest::newRow("500") << Response::withBody("text/plain", "no", 500) << false;
    QTest::newRow("hang") << hang << false;
    QTest::newRow("cut body") << cut << false;
    // Heights after 9 MiB of blanks: beyond what is read.
    Response oversized = Response::withBody(
        "application/json", QByteArray(int(AbstractOnlineAltitudeProvider::maxReplyBytes) + 1024 * 1024, ' ')
                                + R"({"elevationProfile": [{"height": 1}]})");
    QTest::newRow("oversized") << oversized << false;
    // Without a Content-Length header the size is not announced beforehand, so the limit has to
    // take effect while the data arrives.
    oversized.sendContentLength = false;
    QTest::newRow("oversized without length") << oversized << false;
}

void TestMapQuestAltitudeProvider::failures()
{
    QFETCH(Response, response);
    QFETCH(bool, refuse);
    m_server.route(QStringLiteral("/elevation/v1/profile"), response);
    if (refuse)
        m_server.stop();
    ThreadSafeMessages messages;
    MapQuestAltitudeProvider provider;
    provider.set_apiKey(Key);
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47, 11));
    QVERIFY(answers.waitForEnd());
    // Time for a second answer or a cancel that must not come.
    QTest::qWait(200);
    // Comes before the comparisons below because a failing one leaves the function at once, and
    // later tests need the server. It has to return at the address stored in initTestCase().
    if (refuse)
        QVERIFY(m_server.restart());
    // A transfer that times out, as in the "hang" row, counts as an error and must not be reported
    // as a cancel.
    QCOMPARE(answers.cancels(), 0);
    QCOMPARE(answers.answers.size(), 1);
    const QString error = answers.answers.first().error;
    // Only the beginning is compared, since the text inside the quotes differs with the kind of
    // failure.
    QVERIFY2(error.startsWith(QStringLiteral("Error while sending elevation request query. Error: '")),
             qPrintable(error));
    QVERIFY(answers.answers.first().heights.isEmpty());
    // The key is in the query, which neither the message nor the log shows.
    const QByteArray encodedKey = QUrl::toPercentEncoding(Key);
    // Both spellings are looked for because they differ for this key: a message quoting the URL
    // would hold the encoded one, which a search for the plain key misses.
    for (const QString &text : messages.everyLevel() + QStringList{error}) {
        QVERIFY2(!text.contains(Key) && !text.contains(QString::fromLatin1(encodedKey)), qPrintable(text));
    }
}

void TestMapQuestAltitudeProvider::cancel()
{
    Response slow = Response::withBody("application/json", R"({"elevationProfile":[{"height":1}]})");
    // Leaves time to cancel while the reply is pending. The waits after the cancel add up to at
    // least 1300 ms, so a reply that was still processed would show up.
    slow.delayMs = 1000;
    m_server.route(QStringLiteral("/elevation/v1/profile"), slow);
    MapQuestAltitudeProvider provider;
    provider.set_apiKey(Key);
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47, 11));
    // The request leaves once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), BusyMachine::TimeoutMs);
    provider.cancelRequest();
    QVERIFY(answers.waitForEnd());
    // Time for an answer after the cancel, which must not come.
    QTest::qWait(1200);
    QCOMPARE(answers.cancels(), 1);
    QCOMPARE(answers.answers.size(), 0);
}

void TestMapQuestAltitudeProvider::newerRequestAbandonsTheOlder()
{
    // The first request's answer comes late and would carry other heights.
    m_server.route(QStringLiteral("/elevation/v1/profile"), [](const LoopbackHttpServer::Request &request) {
        // The body tells the two requests apart: the first contains 47, while the second is
        // "10,1,20,2". Only the first is delayed, so its reply would come after the second's.
        Response response = Response::withBody("application/json", request.body.contains("47")
                                                                       ? R"({"elevationProfile":[{"height":47}]})"
                                                                       : R"({"elevationProfile":[{"height":10},{"height":20}]})");
        if (request.body.contains("47"))
            response.delayMs = 500;
        return response;
    });
    MapQuestAltitudeProvider provider;
    provider.set_apiKey(Key);
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47, 11));
    // The request leaves once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), BusyMachine::TimeoutMs);
    const QList<QGeoCoordinate> second{{10, 1}, {20, 2}};
    provider.getAltitude(second);
    QVERIFY(answers.waitForEnd());
    // Time for an answer of the first request, which must not come.
    QTest::qWait(800);
    // Replacing a request is silent: the older one yields neither a cancel nor an answer, and the
    // only answer carries the second request's points and heights.
    QCOMPARE(answers.cancels(), 0);
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().coordinates, second);
    QCOMPARE(answers.answers.first().heights, (QVector<float>{10, 20}));
}

// Runs with a QCoreApplication, which gives the network code and the queued signals their event
// loop without needing a display.
QTEST_GUILESS_MAIN(TestMapQuestAltitudeProvider)
#include "tst_mapquestaltitudeprovider.moc"
