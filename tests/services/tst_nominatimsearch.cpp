// The Nominatim provider against the loopback server: the requests it sends,
// the places it reads from the replies, and one answer for every failure.

#include "BusyMachine.h"
#include "OnlineServiceTestSupport.h"
#include "PeakMemory.h"
#include "SettingsTestSupport.h"
#include "WarningRecorder.h"

#include <InteractiveRequests.h>
#include <NominatimSearchProvider.h>
#include <SearchResult.h>
#include <ShownText.h>
#include <WhatIsHereResult.h>

#include <QJsonArray>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// Drives a search provider over real HTTP on the loopback interface and checks both directions:
// the exact request bytes it sends, and the results or messages it makes of canned replies. A test
// sets routes on the shared server, calls search() or whatIsHere(), waits on a QSignalSpy for the
// finishing signal and then looks at its arguments and at the requests the server recorded.
// Server, settings and provider are shared state, so init() resets them before each test and each
// data row. Results arrive as raw pointers without a parent, and the receiving test deletes them.
Q_DECLARE_METATYPE(QList<SearchResult *>)

class TestNominatimSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these private slots through the meta-object and runs them in the order
    // declared here; initTestCase() runs once before them, init() before each test and each data
    // row.
    void initTestCase();
    void init();
    // A slot ending in _data is not a test of its own: it fills the table from which the test of
    // the same name fetches one row per run.
    void searchRequest_data();
    void searchRequest();
    void reverseRequest();
    void searchReply_data();
    void searchReply();
    void reverseReply_data();
    void reverseReply();
    void failuresAnswerOnce_data();
    void failuresAnswerOnce();
    void bodiesComeWithoutContentCoding();
    void oversizedRepliesEndWithAnError_data();
    void oversizedRepliesEndWithAnError();
    void errorsShowTheirNumbersInTheInterfaceLanguage();
    void moreResultsThanAskedForAreRefused();
    void longTextsAreCut();
    void redirectIsFollowed();
    void cancelIsSilent();
    void newerRequestReplacesOlder();
    void options();
    void searchResultLifetime();

private:
    /// Runs a search for @p text and waits for its answer.
    QPair<QList<SearchResult *>, QString> searchFor(const QString &text, const QGeoRectangle &box = QGeoRectangle(),
                                                    bool bounded = false);

    // Declared first and therefore destroyed last, so the folder is removed only after the
    // provider and the server are gone.
    QTemporaryDir m_home;
    OnlineServiceServer m_server;
    // Replaced in init(), so options set by one test, such as the user agent, do not reach the
    // next.
    std::unique_ptr<NominatimSearchProvider> m_provider;
};

// The folders are isolated before init() first asks for the GlobalSettings instance, so the
// addresses and languages set here do not end up in the settings of whoever runs the tests. The
// two types are registered because QSignalSpy keeps signal arguments as QVariants and needs to
// know them.
void TestNominatimSearch::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    qRegisterMetaType<QList<SearchResult *>>();
    qRegisterMetaType<WhatIsHereResult *>();
}

void TestNominatimSearch::init()
{
    // Routes of an earlier test would answer requests meant to go elsewhere, and old requests
    // would upset the exact counts that tests compare.
    m_server.server.clearRoutes();
    m_server.server.clearRequests();
    // Set again for each row because failuresAnswerOnce() leaves an address with a user name and
    // password behind.
    GlobalSettings::getInstance()->set_nominatimServerAddress(m_server.base());
    m_provider = std::make_unique<NominatimSearchProvider>();
}

// The language "de" and the limit of 20 are fixed here, and searchRequest_data() and
// moreResultsThanAskedForAreRefused() rely on them. The pair holds the places and the error
// message, which is empty on success. The caller owns the places and has to delete them.
QPair<QList<SearchResult *>, QString> TestNominatimSearch::searchFor(const QString &text, const QGeoRectangle &box,
                                                                     bool bounded)
{
    // The spy must exist before the search starts, since it records only what is emitted after its
    // construction.
    QSignalSpy finished(m_provider.get(), &AbstractSearchProvider::searchFinished);
    m_provider->search(text, QStringLiteral("de"), 20, QGeoCoordinate(), box, bounded);
    if (!finished.wait(BusyMachine::TimeoutMs))
        return {};
    // The first index picks the emission, the second the argument: 0 is the list of results, 1 the
    // message.
    return {finished.at(0).at(0).value<QList<SearchResult *>>(), finished.at(0).at(1).toString()};
}

// Each row gives the search input and the whole request target expected for it, byte for byte, so
// the order of the parameters counts as well as their encoding.
void TestNominatimSearch::searchRequest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QGeoRectangle>("box");
    QTest::addColumn<bool>("bounded");
    QTest::addColumn<QByteArray>("target");

    // Must agree with the limit and language that searchFor() passes.
    const QByteArray tail = "&format=json&addressdetails=1&limit=20&accept-language=de";
    // The plus binds tighter than the stream operator, so each row streams one finished
    // QByteArray, the type the "target" column needs. The comma and the space are both
    // percent-encoded, the space as %20 and not as a plus.
    QTest::newRow("comma and space") << "Berlin, Germany" << QGeoRectangle() << false
                                     << "/search?q=Berlin%2C%20Germany" + tail;
    // A bare plus in a query is commonly read as a space, which would turn this search into "C"
    // and two blanks.
    QTest::newRow("plus") << "C++" << QGeoRectangle() << false << "/search?q=C%2B%2B" + tail;
    // Left as they are, the ampersand would end the q parameter and the hash would begin a
    // fragment, which is not sent to a server at all.
    QTest::newRow("ampersand, equals, hash") << "a&b=c#d" << QGeoRectangle() << false
                                             << "/search?q=a%26b%3Dc%23d" + tail;
    // A lone percent sign would look like the start of an escape, so it becomes %25.
    QTest::newRow("percent") << "100%" << QGeoRectangle() << false << "/search?q=100%25" + tail;
    // The ü travels as its two UTF-8 bytes, C3 and BC.
    QTest::newRow("UTF-8") << QStringLiteral("Zürich") << QGeoRectangle() << false << "/search?q=Z%C3%BCrich" + tail;
    // QGeoCoordinate takes latitude first, the viewbox longitude first: the corners (52.6755,
    // 13.0884) and (52.3383, 13.7611) come out as left, top, right, bottom.
    QTest::newRow("view box")
        << "Berlin" << QGeoRectangle(QGeoCoordinate(52.6755, 13.0884), QGeoCoordinate(52.3383, 13.7611)) << false
        << "/search?q=Berlin" + tail + "&viewbox=13.0884,52.6755,13.7611,52.3383";
    // The corner has more digits than the request shows: 52.675521 becomes 52.6755 and 13.088412
    // becomes 13.0884, six significant digits each. The reverse request keeps six decimals
    // instead.
    QTest::newRow("bounded view box")
        << "Berlin" << QGeoRectangle(QGeoCoordinate(52.675521, 13.088412), QGeoCoordinate(52.3383, 13.7611)) << true
        << "/search?q=Berlin" + tail + "&viewbox=13.0884,52.6755,13.7611,52.3383&bounded=1";
    // The service takes the box's longitudes in either order: one across the antimeridian widens to every longitude.
    QTest::newRow("box across the antimeridian")
        << "Suva" << QGeoRectangle(QGeoCoordinate(-16.5, 177.5), QGeoCoordinate(-18.5, -178.25)) << true
        << "/search?q=Suva" + tail + "&viewbox=-180,-16.5,180,-18.5&bounded=1";
    // The same longitudes as in the widened box above, but given by the caller; both edges must
    // survive as -180 and 180 and not fall together.
    QTest::newRow("box of every longitude")
        << "Suva" << QGeoRectangle(QGeoCoordinate(80.7336, -180), QGeoCoordinate(-62.6704, 180)) << true
        << "/search?q=Suva" + tail + "&viewbox=-180,80.7336,180,-62.6704&bounded=1";
    // The default rectangle is invalid, so no viewbox is sent, yet the bounded flag still is.
    QTest::newRow("bounded without box") << "Berlin" << QGeoRectangle() << true
                                         << "/search?q=Berlin" + tail + "&bounded=1";
}

// Sends one search per row and compares what reached the server. The empty array in the reply
// keeps the answer free of places, so there is nothing to delete.
void TestNominatimSearch::searchRequest()
{
    QFETCH(QString, text);
    QFETCH(QGeoRectangle, box);
    QFETCH(bool, bounded);
    QFETCH(QByteArray, target);

    m_server.server.route(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
    m_provider->set_userAgent(QStringLiteral("Test agent"));
    const auto answer = searchFor(text, box, bounded);
    QVERIFY(answer.first.isEmpty());
    QCOMPARE(answer.second, QString());

    const auto requests = m_server.server.requests();
    // Exactly one, so a repeated or additional request fails the row even if the first was right.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QCOMPARE(requests.at(0).target, target);
    QCOMPARE(requests.at(0).header("User-Agent"), QByteArray("Test agent"));
}

// Checks the target and the user agent of a reverse lookup. The reply needs a display_name only so
// that the lookup ends normally; its content is tested in reverseReply().
void TestNominatimSearch::reverseRequest()
{
    m_server.server.route(QStringLiteral("/reverse"),
                          LoopbackHttpServer::Response::withBody("application/json", R"({"display_name":"x"})"));
    // A changed user agent applies to searches only.
    m_provider->set_userAgent(QStringLiteral("Test agent"));
    QSignalSpy finished(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    // Six decimals also beyond ±100° longitude, where six digits would move the point by metres.
    m_provider->whatIsHere(QGeoCoordinate(-33.8567844, 151.213108), 17, QStringLiteral("en-GB,fr"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // The result belongs to the receiver of the signal; deleting a null pointer would do no harm
    // either.
    delete finished.at(0).at(0).value<WhatIsHereResult *>();

    const auto requests = m_server.server.requests();
    QCOMPARE(requests.size(), 1);
    // The latitude -33.8567844 is rounded to -33.856784, and the comma in the language list is
    // encoded as %2C so that it stays part of the value.
    QCOMPARE(requests.at(0).target, QByteArray("/reverse?format=json&lat=-33.856784&lon=151.213108&zoom=17"
                                               "&addressdetails=1&accept-language=en-GB%2Cfr"));
    // The default name, although "Test agent" was set above.
    QCOMPARE(requests.at(0).header("User-Agent"), QByteArray("Ombrelin App"));
}

// The lists for names, positions and boxes run in parallel, one element per place expected, in the
// order of the reply. The icon is compared for the first place only.
void TestNominatimSearch::searchReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QGeoCoordinate>>("positions");
    QTest::addColumn<QList<QGeoRectangle>>("boxes");
    QTest::addColumn<QString>("icon");

    // No places is a valid answer: the list is empty and so is the message.
    QTest::newRow("empty") << QByteArray("[]") << QStringList() << QList<QGeoCoordinate>() << QList<QGeoRectangle>()
                           << QString();
    // An error object where an array is expected also counts as nothing found, without a message.
    QTest::newRow("object at the top") << QByteArray(R"({"error":"Unable to geocode"})") << QStringList()
                                       << QList<QGeoCoordinate>() << QList<QGeoRectangle>() << QString();
    // The service sends numbers as strings and its box as south, north, west, east, while
    // QGeoRectangle takes the top left and bottom right corners; hence 52.6755087 with 13.0883450
    // comes first here. The second place has no box, which gives an invalid rectangle, and its
    // markup stays in the name as plain characters.
    QTest::newRow("two places")
        << QByteArray(R"([{"display_name":"Berlin, Deutschland","lat":"52.5170365","lon":"13.3888599",)"
                      R"("icon":"https://x/icon.png","boundingbox":["52.3382448","52.6755087","13.0883450","13.7611609"]},)"
                      R"({"display_name":"<b>Berlin</b>, NH","lat":"44.4686","lon":"-71.1851"}])")
        << QStringList{QStringLiteral("Berlin, Deutschland"), QStringLiteral("<b>Berlin</b>, NH")}
        << QList<QGeoCoordinate>{QGeoCoordinate(52.5170365, 13.3888599), QGeoCoordinate(44.4686, -71.1851)}
        << QList<QGeoRectangle>{QGeoRectangle(QGeoCoordinate(52.6755087, 13.0883450),
                                              QGeoCoordinate(52.3382448, 13.7611609)),
                                QGeoRectangle()}
        << QStringLiteral("https://x/icon.png");
    // Of seven entries one remains. Dropped are those without a longitude or a name, one with a
    // latitude that is a number instead of a string, one that does not parse, one beyond 90
    // degrees, and a bare 7. A box with three values costs the last entry only its box, not its
    // place.
    QTest::newRow("entries that are skipped")
        << QByteArray(R"([{"display_name":"no lon","lat":"1"},{"lat":"1","lon":"2"},)"
                      R"({"display_name":"number","lat":52.5,"lon":"13"},{"display_name":"text","lat":"north","lon":"13"},)"
                      R"({"display_name":"off the map","lat":"95","lon":"13"},7,)"
                      R"({"display_name":"three box values","lat":"1","lon":"2","boundingbox":["0","2","1"]}])")
        << QStringList{QStringLiteral("three box values")} << QList<QGeoCoordinate>{QGeoCoordinate(1, 2)}
        << QList<QGeoRectangle>{QGeoRectangle()} << QString();
}

void TestNominatimSearch::searchReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    QFETCH(QList<QGeoCoordinate>, positions);
    QFETCH(QList<QGeoRectangle>, boxes);
    QFETCH(QString, icon);

    m_server.server.route(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", body));
    const auto answer = searchFor(QStringLiteral("Berlin"));
    QCOMPARE(answer.second, QString());
    // Comes before the loop because at(i) needs as many results as names.
    QCOMPARE(answer.first.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const SearchResult *result = answer.first.at(i);
        QCOMPARE(result->name(), names.at(i));
        QCOMPARE(result->position(), positions.at(i));
        QCOMPARE(result->boundingBox(), boxes.at(i));
        // Without a parent nothing else deletes the result, which is why the test does so at the
        // end.
        QVERIFY(!result->parent());
    }
    // The rows without places have no first element to ask.
    if (!names.isEmpty())
        QCOMPARE(answer.first.at(0)->iconUrl(), icon);
    qDeleteAll(answer.first);
}

// An empty description stands for "no result object", so a row can expect a place, silence, or a
// message.
void TestNominatimSearch::reverseReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");

    // Compared as a whole with the text the provider emits, so a change of wording there has to be
    // made here too.
    const QString parseError = QStringLiteral("Error parsing result from webserver. Please try again in a few minutes "
                                              "and contact us if the problem persists.");
    QTest::newRow("place") << QByteArray(R"({"display_name":"Pariser Platz, Berlin"})")
                           << QStringLiteral("Pariser Platz, Berlin") << QString();
    // Nothing at this spot is not a failure: neither a result nor a message.
    QTest::newRow("error object") << QByteArray(R"({"error":"Unable to geocode"})") << QString() << QString();
    // Unlike an error object, a body that cannot be parsed must be reported.
    QTest::newRow("not JSON") << QByteArray("<html>") << QString() << parseError;
}

// Handles a null result as well as a real one, since two of the three rows expect none.
void TestNominatimSearch::reverseReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, description);
    QFETCH(QString, message);

    m_server.server.route(QStringLiteral("/reverse"), LoopbackHttpServer::Response::withBody("application/json", body));
    QSignalSpy finished(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    m_provider->whatIsHere(QGeoCoordinate(52.5163, 13.3777), 18, QStringLiteral("de"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // Takes over the object from the signal, so it is freed even if a comparison below ends the
    // test early.
    std::unique_ptr<WhatIsHereResult> result(finished.at(0).at(0).value<WhatIsHereResult *>());
    QCOMPARE(result ? result->description() : QString(), description);
    // The comparison above cannot tell a missing result from one with an empty description; this
    // one can.
    QCOMPARE(bool(result), !description.isEmpty());
    QCOMPARE(finished.at(0).at(1).toString(), message);
}

// Crosses each server failure with both kinds of request. A row stores only the index into
// serverFailures(), so the list must come in the same order when the test asks for it again.
void TestNominatimSearch::failuresAnswerOnce_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("search");
    const QList<ServerFailure> failures = serverFailures();
    for (int i = 0; i < failures.size(); ++i) {
        QTest::addRow("search, %s", failures.at(i).name) << i << true;
        QTest::addRow("reverse, %s", failures.at(i).name) << i << false;
    }
}

// Whatever goes wrong, the caller gets one finishing signal with a message and no result, and no
// cancel signal. The word "s3cret" is both the password and part of the search text, so one check
// on the message covers the two.
void TestNominatimSearch::failuresAnswerOnce()
{
    QFETCH(int, failure);
    QFETCH(bool, search);
    const ServerFailure serverFailure = serverFailures().at(failure);
    // Serves /search and /reverse alike, so one route does for both kinds of rows.
    m_server.server.route(QStringLiteral("/"), serverFailure.response);
    // With a user name and password in the address, which no message may show.
    QUrl address = m_server.server.url();
    address.setUserInfo(QStringLiteral("user:s3cret"));
    GlobalSettings::getInstance()->set_nominatimServerAddress(address.toString());
    // For a refused connection the server has to stop listening; it is restarted below for the
    // rows that follow.
    if (serverFailure.refuse)
        m_server.server.stop();

    QSignalSpy searched(m_provider.get(), &AbstractSearchProvider::searchFinished);
    QSignalSpy looked(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    QSignalSpy canceled(m_provider.get(), &AbstractSearchProvider::processingCanceled);
    if (search)
        m_provider->search(QStringLiteral("s3cret place"), QStringLiteral("de"), 5, QGeoCoordinate(), QGeoRectangle(), false);
    else
        m_provider->whatIsHere(QGeoCoordinate(1, 2), 3, QStringLiteral("de"));
    // The reference names the signal that should come; the other spy stays in place to show that
    // it did not.
    QSignalSpy &answered = search ? searched : looked;
    QVERIFY(answered.wait(10000));
    // Time for a second answer or a cancel that must not come.
    QTest::qWait(200);
    if (serverFailure.refuse)
        QVERIFY(m_server.server.restart());

    // The awaited signal has come at least once by now, so a sum of 1 rules out both a second
    // answer and one through the wrong signal.
    QCOMPARE(searched.size() + looked.size(), 1);
    QCOMPARE(canceled.size(), 0);
    const QString message = answered.at(0).at(1).toString();
    QVERIFY2(!message.isEmpty(), serverFailure.name);
    QVERIFY2(!message.contains(QLatin1String("s3cret")), qPrintable(message));
    if (search)
        QVERIFY(searched.at(0).at(0).value<QList<SearchResult *>>().isEmpty());
    else
        QVERIFY(!looked.at(0).at(0).value<WhatIsHereResult *>());
}

// Asking for "identity" tells the server not to compress. Setting this header by hand also turns
// off Qt's own decompression, so a server that compresses anyway cannot make a small download
// swell in memory; oversizedRepliesEndWithAnError() depends on that.
void TestNominatimSearch::bodiesComeWithoutContentCoding()
{
    m_server.server.route(QStringLiteral("/"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
    searchFor(QStringLiteral("Berlin"));
    QSignalSpy looked(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    m_provider->whatIsHere(QGeoCoordinate(1, 2), 3, QStringLiteral("de"));
    QVERIFY(looked.wait(BusyMachine::TimeoutMs));
    delete looked.at(0).at(0).value<WhatIsHereResult *>();
    // One request from each kind of call, so the loop below looks at both.
    QCOMPARE(m_server.server.requests().size(), 2);
    for (const LoopbackHttpServer::Request &request : m_server.server.requests())
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
}

// The replies are built around a place that would be valid, as an array for a search and as an
// object for a reverse lookup, so that the form of the content is no reason to refuse them.
void TestNominatimSearch::oversizedRepliesEndWithAnError_data()
{
    QTest::addColumn<LoopbackHttpServer::Response>("response");
    QTest::addColumn<bool>("search");
    QTest::addColumn<bool>("gzipped");
    const QByteArray place = R"({"display_name":"Berlin","lat":"52.5","lon":"13.4"})";
    for (const bool search : {true, false}) {
        for (const OversizedReply &reply :
             oversizedReplies(AbstractOnlineSearchProvider::maxReplyBytes, search ? "[" + place + "]" : place))
            QTest::addRow("%s, %s", search ? "search" : "reverse", reply.name)
                << reply.response << search << (qstrcmp(reply.name, "gzip bomb") == 0);
    }
}

// Checks the message and also the memory used: an error that came only after the whole body had
// been stored would pass the first check but not the second.
void TestNominatimSearch::oversizedRepliesEndWithAnError()
{
    QFETCH(LoopbackHttpServer::Response, response);
    QFETCH(bool, search);
    QFETCH(bool, gzipped);
    m_server.server.route(QStringLiteral("/"), response);
    // The peak is reset first, so that the rise measured below belongs to this row and not to an
    // earlier one.
    QVERIFY(PeakMemory::reset());
    const qint64 before = PeakMemory::current();

    QSignalSpy searched(m_provider.get(), &AbstractSearchProvider::searchFinished);
    QSignalSpy looked(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    if (search)
        m_provider->search(QStringLiteral("Berlin"), QStringLiteral("de"), 5, QGeoCoordinate(), QGeoRectangle(), false);
    else
        m_provider->whatIsHere(QGeoCoordinate(1, 2), 3, QStringLiteral("de"));
    QSignalSpy &answered = search ? searched : looked;
    QVERIFY(answered.wait(10000));
    // Leaves time for a second answer, which the count below would show.
    QTest::qWait(100);
    QCOMPARE(searched.size() + looked.size(), 1);
    const QString message = answered.at(0).at(1).toString();
    QVERIFY2(message.startsWith(QLatin1String("Error")), qPrintable(message));
    // Unpacked by nobody, a gzip body is no JSON; any other is refused for its size, naming the server.
    if (!gzipped)
        QVERIFY2(message.contains(QLatin1String("is larger than")) && message.contains(m_server.server.url().host()),
                 qPrintable(message));
    // The limit and what Qt holds beyond it, never the whole body, let alone its inflated form.
    const qint64 rise = PeakMemory::peak() - before;
    QVERIFY2(rise < 48 * 1024 * 1024, qPrintable(QStringLiteral("peak memory rose by %1 bytes").arg(rise)));
    if (search)
        QVERIFY(searched.at(0).at(0).value<QList<SearchResult *>>().isEmpty());
    else
        QVERIFY(!looked.at(0).at(0).value<WhatIsHereResult *>());
}

// Numbers in messages must follow the language chosen in the program. It is tested with German,
// whose decimal comma differs from the point in English, once for a size and once for a time.
void TestNominatimSearch::errorsShowTheirNumbersInTheInterfaceLanguage()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString language = settings->userSelectedLanguage();
    settings->selectLanguage(QStringLiteral("de"));
    const int timeout = InteractiveRequests::transferTimeout();
    InteractiveRequests::setTransferTimeout(500);
    // Language and timeout are global, so they are put back even when a check ends the test early.
    // The guard is declared after the values it captures by reference and therefore runs while
    // they still exist.
    auto restore = qScopeGuard([&] {
        InteractiveRequests::setTransferTimeout(timeout);
        settings->selectLanguage(language);
    });

    LoopbackHttpServer::Response oversized;
    // One byte over the limit is the smallest body that must be refused.
    oversized.body = QByteArray(AbstractOnlineSearchProvider::maxReplyBytes + 1, ' ');
    m_server.server.route(QStringLiteral("/"), oversized);
    QString message = searchFor(QStringLiteral("Berlin")).second;
    QVERIFY2(message.contains(QStringLiteral("größer als 2,00MB")), qPrintable(message));

    LoopbackHttpServer::Response silent;
    // Ten times the timeout of 500 ms set above, so the timeout surely comes first and is shown as
    // 0,5 seconds.
    silent.delayMs = 5000;
    m_server.server.route(QStringLiteral("/"), silent);
    message = searchFor(QStringLiteral("Berlin")).second;
    QVERIFY2(message.contains(QLatin1String("innerhalb von 0,5 Sekunden")), qPrintable(message));
}

// Tries the limit itself, 20 places, which is accepted, and then far more, which is refused as a
// whole instead of being cut to the first 20.
void TestNominatimSearch::moreResultsThanAskedForAreRefused()
{
    // The places differ only in name and each is valid by itself, so their number alone decides.
    const auto places = [](int count) {
        QJsonArray array;
        for (int i = 0; i < count; ++i) {
            array.append(QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Place %1").arg(i)},
                                     {QStringLiteral("lat"), QStringLiteral("1")},
                                     {QStringLiteral("lon"), QStringLiteral("2")}});
        }
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    };
    m_server.server.route(QStringLiteral("/search"),
                          LoopbackHttpServer::Response::withBody("application/json", places(20)));
    auto answer = searchFor(QStringLiteral("Place"));
    QCOMPARE(answer.second, QString());
    QCOMPARE(answer.first.size(), 20);
    qDeleteAll(answer.first);

    // At about 51 bytes per place the body is roughly 1 MB, below the reply limit that the German
    // message above gives as 2,00MB, so the refusal is for the count and not for the size.
    m_server.server.route(QStringLiteral("/search"),
                          LoopbackHttpServer::Response::withBody("application/json", places(20000)));
    answer = searchFor(QStringLiteral("Place"));
    QCOMPARE(answer.second, QStringLiteral("The Nominatim server sent more than the 20 results asked for."));
    QVERIFY(answer.first.isEmpty());
}

// A name far too long to show is shortened, not refused, and by the same rule for a search and a
// reverse lookup.
void TestNominatimSearch::longTextsAreCut()
{
    // 17 characters 60000 times make 1,020,000 bytes, long but still within the size limit for
    // replies.
    const QString longName = QStringLiteral("Unter den Linden ").repeated(60000);
    // Answers the reverse lookup, which expects an object; /search has its own route below because
    // it needs an array.
    m_server.server.route(QStringLiteral("/"),
                          LoopbackHttpServer::Response::withBody(
                              "application/json", R"({"display_name":")" + longName.toUtf8()
                                  + R"(","lat":"52.5","lon":"13.4"})"));
    m_server.server.route(QStringLiteral("/search"),
                          LoopbackHttpServer::Response::withBody(
                              "application/json", R"([{"display_name":")" + longName.toUtf8()
                                  + R"(","lat":"52.5","lon":"13.4"}])"));
    // One character is given up for the ellipsis, so the shown text has exactly DescriptionLength
    // characters.
    const QString shown = longName.left(ShownText::DescriptionLength - 1) + QChar(0x2026);
    const auto answer = searchFor(QStringLiteral("Linden"));
    QCOMPARE(answer.first.size(), 1);
    QCOMPARE(answer.first.at(0)->name(), shown);
    qDeleteAll(answer.first);

    QSignalSpy looked(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    m_provider->whatIsHere(QGeoCoordinate(52.5, 13.4), 18, QStringLiteral("de"));
    QVERIFY(looked.wait(BusyMachine::TimeoutMs));
    std::unique_ptr<WhatIsHereResult> result(looked.at(0).at(0).value<WhatIsHereResult *>());
    QVERIFY(result);
    QCOMPARE(result->description(), shown);
}

// Only /moved holds a place, so the single result proves that the provider went on to the new
// address.
void TestNominatimSearch::redirectIsFollowed()
{
    m_server.server.route(QStringLiteral("/search"), LoopbackHttpServer::Response::redirect(
                                                         m_server.server.url(QStringLiteral("/moved")).toEncoded()));
    m_server.server.route(QStringLiteral("/moved"), LoopbackHttpServer::Response::withBody(
                                                        "application/json", R"([{"display_name":"here","lat":"1","lon":"2"}])"));
    const auto answer = searchFor(QStringLiteral("x"));
    QCOMPARE(answer.second, QString());
    QCOMPARE(answer.first.size(), 1);
    qDeleteAll(answer.first);
}

// A cancelled search ends with processingCanceled alone and never with searchFinished; cancelling
// without a running request emits nothing.
void TestNominatimSearch::cancelIsSilent()
{
    // Idle: nothing happens.
    QSignalSpy canceled(m_provider.get(), &AbstractSearchProvider::processingCanceled);
    m_provider->cancelRequest();
    QCOMPARE(canceled.size(), 0);

    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", "[]");
    slow.delayMs = 1000;
    m_server.server.route(QStringLiteral("/search"), slow);
    QSignalSpy finished(m_provider.get(), &AbstractSearchProvider::searchFinished);
    m_provider->search(QStringLiteral("x"), QString(), 1, QGeoCoordinate(), QGeoRectangle(), false);
    // Makes sure the request is really under way, so that the cancel meets a running reply.
    QVERIFY(m_server.server.waitForRequests(1));
    m_provider->cancelRequest();
    // Polls, so it does not matter whether the signal comes during the call or later from the
    // event loop.
    QTRY_COMPARE(canceled.size(), 1);
    // Longer than the slow reply, for an answer that must not come.
    QTest::qWait(1300);
    QCOMPARE(finished.size(), 0);
}

// One provider serves one request at a time: a new one, even of the other kind, silently displaces
// the old. The caller hears nothing about the first, neither an answer nor a cancel.
void TestNominatimSearch::newerRequestReplacesOlder()
{
    LoopbackHttpServer::Response slow =
        LoopbackHttpServer::Response::withBody("application/json", R"([{"display_name":"old","lat":"1","lon":"2"}])");
    // Long enough for the lookup to overtake the search, and shorter than the wait of 800 ms
    // below, so a late answer would still be seen.
    slow.delayMs = 500;
    m_server.server.route(QStringLiteral("/search"), slow);
    m_server.server.route(QStringLiteral("/reverse"), LoopbackHttpServer::Response::withBody(
                                                          "application/json", R"({"display_name":"new"})"));
    QSignalSpy searched(m_provider.get(), &AbstractSearchProvider::searchFinished);
    QSignalSpy looked(m_provider.get(), &AbstractSearchProvider::whatIsHereFinished);
    QSignalSpy canceled(m_provider.get(), &AbstractSearchProvider::processingCanceled);
    m_provider->search(QStringLiteral("x"), QString(), 1, QGeoCoordinate(), QGeoRectangle(), false);
    // Without this wait the second call could come before the first request had left.
    QVERIFY(m_server.server.waitForRequests(1));
    m_provider->whatIsHere(QGeoCoordinate(1, 2), 3, QString());
    QVERIFY(looked.wait(BusyMachine::TimeoutMs));
    // Time for an answer of the first request, which must not come.
    QTest::qWait(800);
    QCOMPARE(searched.size(), 0);
    QCOMPARE(canceled.size(), 0);
    QCOMPARE(looked.size(), 1);
    std::unique_ptr<WhatIsHereResult> result(looked.at(0).at(0).value<WhatIsHereResult *>());
    QCOMPARE(result->description(), QStringLiteral("new"));
}

// Checks how the provider describes itself and how options change it: userAgentChanged is emitted
// for a new value only.
void TestNominatimSearch::options()
{
    QCOMPARE(m_provider->hash(), DatabaseParameterInterface::identifierHash(QStringLiteral("osm_nominatim")));
    QVERIFY(m_provider->requiresOnlineAccess());
    QVERIFY(m_provider->hasOptions());
    QCOMPARE(m_provider->getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/OSMNominatimSearchProviderOptions.qml"));
    QCOMPARE(m_provider->getOptions(), (QHash<QString, QString>{{QStringLiteral("UserAgent"), QStringLiteral("Ombrelin App")}}));

    QSignalSpy changed(m_provider.get(), &NominatimSearchProvider::userAgentChanged);
    // Setting the present value returns false and, as the count below shows, emits nothing.
    QVERIFY(!m_provider->set_userAgent(QStringLiteral("Ombrelin App")));
    // An unknown key is ignored, and leaving out UserAgent keeps its value instead of clearing it.
    m_provider->setOptions({{QStringLiteral("Other"), QStringLiteral("x")}});
    QCOMPARE(changed.size(), 0);
    m_provider->setOptions({{QStringLiteral("UserAgent"), QStringLiteral("Mine")}});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_provider->userAgent(), QStringLiteral("Mine"));
    // The provider and its bases answer for their interfaces.
    QVERIFY(qobject_cast<DatabaseParameterInterface *>(static_cast<QObject *>(m_provider.get())));
    // Going through QObject leaves the cast to the meta-object at run time, as for code that holds
    // the provider only as a QObject.
    QVERIFY(qobject_cast<CancelableProcess *>(static_cast<QObject *>(m_provider.get())));
}

// Checks the defaults of a result and that its deletion is announced. It is held by a raw pointer
// because the test itself picks the moment of deletion.
void TestNominatimSearch::searchResultLifetime()
{
    auto *result = new SearchResult();
    QCOMPARE(result->name(), QString());
    QVERIFY(!result->position().isValid());
    QVERIFY(!result->boundingBox().isValid());
    QVERIFY(result->loaded());
    QSignalSpy icon(result, &SearchResult::iconUrlChanged);
    // The return value tells whether anything changed: true for the new text, false for the same
    // text again, with one signal in total.
    QVERIFY(result->update_iconUrl(QStringLiteral("a")));
    QVERIFY(!result->update_iconUrl(QStringLiteral("a")));
    QCOMPARE(icon.size(), 1);
    QSignalSpy loaded(result, &SearchResult::loadedChanged);
    // The destructor emits loadedChanged(false). The spy keeps its own copies of the arguments, so
    // they can be read after the object is gone.
    delete result;
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).at(0).toBool(), false);
}

// Runs the tests with a QCoreApplication, which supplies the event loop that network and spies
// need, without a display. The moc file is included below because a class with Q_OBJECT is defined
// in this source file.
QTEST_GUILESS_MAIN(TestNominatimSearch)
#include "tst_nominatimsearch.moc"
