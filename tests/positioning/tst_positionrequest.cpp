// Reading one request line of the HTTP position protocol: bytes in, a
// position or a failure out, and the exact reply bytes.

#include <PositionRequest.h>

#include <QTest>

namespace {

// These texts are compared in full with errorMessage(), and two of them appear again inside the
// JSON of replyBytes(), so a change of wording must be made in both places.
const QString missing = QStringLiteral("One or multiple of the required fields 'lat', 'lon', or 'ts' are missing.");
const QString badLatitude = QStringLiteral("The field 'lat' is not a latitude from -90 to 90.");
const QString badLongitude = QStringLiteral("The field 'lon' is not a longitude from -180 to 180.");
// The upper limit is 9999-12-31T23:59:59 UTC, the last second with a four-digit year.
const QString badTime = QStringLiteral("The field 'ts' is not a whole number of seconds from 0 to 253402300799.");

// Asking hasAttribute() first keeps an absent value apart from any number that attribute() might
// return for it.
QString attribute(const QGeoPositionInfo &position, QGeoPositionInfo::Attribute attribute)
{
    return position.hasAttribute(attribute) ? QString::number(position.attribute(attribute)) : QStringLiteral("-");
}

/// What a request comes to: nothing, the failure's message, or the position's values.
QString describe(const PositionRequest &request)
{
    // Only an accepted request leaves the switch, so position() is not read for the other
    // outcomes. Failed and Refused both give their message, so the rows do not tell these two
    // apart.
    switch (request.outcome()) {
    case PositionRequest::NotAGetRequest:
        return QStringLiteral("no answer");
    case PositionRequest::Failed:
    case PositionRequest::Refused:
        return request.errorMessage();
    case PositionRequest::Accepted:
        break;
    }
    const QGeoPositionInfo &position = request.position();
    const QGeoCoordinate coordinate = position.coordinate();
    // Numbers of type double come out with six significant digits, enough for 48.2081. The time is
    // a 64-bit integer and is printed in full.
    return QStringLiteral("%1 %2 %3 ms alt %4 hacc %5 vacc %6 dir %7 speed %8")
        .arg(coordinate.latitude())
        .arg(coordinate.longitude())
        .arg(position.timestamp().toMSecsSinceEpoch())
        .arg(qIsNaN(coordinate.altitude()) ? QStringLiteral("-") : QString::number(coordinate.altitude()))
        .arg(attribute(position, QGeoPositionInfo::HorizontalAccuracy))
        .arg(attribute(position, QGeoPositionInfo::VerticalAccuracy))
        .arg(attribute(position, QGeoPositionInfo::Direction))
        .arg(attribute(position, QGeoPositionInfo::GroundSpeed));
}

} // namespace

// PositionRequest is tested as a pure function of one line: no socket or server is involved.
class TestPositionRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestLines_data();
    void requestLines();
    void replyBytes();
};

// The result column holds what describe() returns: the position's values, an error message or "no
// answer".
void TestPositionRequest::requestLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("result");

    // Seconds in the request become milliseconds in the position, so ts=3 is shown as 3000.
    const QString plain = QStringLiteral("1 2 3000 ms alt - hacc - vacc - dir - speed -");
    QTest::newRow("the basic request") << QByteArray("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\n") << plain;
    QTest::newRow("keys in any case") << QByteArray("GET /?LAT=1&Lon=2&TS=3 HTTP/1.1\r\n") << plain;
    QTest::newRow("no line end, no version") << QByteArray("GET /?lat=1&lon=2&ts=3") << plain;
    QTest::newRow("any path, every optional value")
        << QByteArray("GET /any/path?lat=48.2081&lon=16.3738&ts=86400&alt=171&hacc=5&vacc=7.5&dir=359.9&speed=1.4 "
                      "HTTP/1.1\r\n")
        << "48.2081 16.3738 86400000 ms alt 171 hacc 5 vacc 7.5 dir 359.9 speed 1.4";
    // With lat=1 followed by lat=5, the result has latitude 5.
    QTest::newRow("a later key replaces an earlier one") << QByteArray("GET /?lat=1&lat=5&lon=2&ts=3 HTTP/1.1")
                                                         << "5 2 3000 ms alt - hacc - vacc - dir - speed -";
    // Here "x" has no '=', "y=1=2" has two, and "&&" yields empty parts. None of them may spoil
    // the three good pairs.
    QTest::newRow("parts that are no pair are skipped") << QByteArray("GET /?lat=1&lon=2&ts=3&x&y=1=2&& HTTP/1.1")
                                                        << plain;
    // A bad optional value does not fail the request, unlike a bad required one. Qt can read "nan"
    // and "inf" as doubles, so a successful conversion alone is not enough to accept a value.
    QTest::newRow("bad optional values are left out")
        << QByteArray("GET /?lat=1&lon=2&ts=3&alt=abc&hacc=nan&vacc=1e999&dir=&speed=inf HTTP/1.1") << plain;
    // The limits themselves are valid. In milliseconds the last second needs more than 32 bits.
    QTest::newRow("range ends") << QByteArray("GET /?lat=-90&lon=180&ts=253402300799 HTTP/1.1")
                                << "-90 180 253402300799000 ms alt - hacc - vacc - dir - speed -";
    // Zero is a real time and must not be mistaken for a missing one.
    QTest::newRow("the epoch") << QByteArray("GET /?lat=90&lon=-180&ts=0")
                               << "90 -180 0 ms alt - hacc - vacc - dir - speed -";

    QTest::newRow("no query") << QByteArray("GET /pos HTTP/1.1\r\n") << missing;
    // The method alone makes this a GET request, so it gets an error reply and not silence.
    QTest::newRow("no target") << QByteArray("GET\r\n") << missing;
    QTest::newRow("ts missing") << QByteArray("GET /?lat=1&lon=2 HTTP/1.1") << missing;
    // Without '=' the key counts as absent. With '=' and nothing after it, as in "latitude empty"
    // below, the key is present and its value is bad.
    QTest::newRow("a key without value is no pair") << QByteArray("GET /?lat=1&lon=2&ts HTTP/1.1") << missing;
    // Percent-decoding would turn "48%2E2" into the valid 48.2. The raw text is no number, so the
    // latitude is refused.
    QTest::newRow("values are not decoded") << QByteArray("GET /?lat=48%2E2&lon=2&ts=3 HTTP/1.1") << badLatitude;
    QTest::newRow("latitude not a number") << QByteArray("GET /?lat=abc&lon=2&ts=3") << badLatitude;
    QTest::newRow("latitude empty") << QByteArray("GET /?lat=&lon=2&ts=3") << badLatitude;
    QTest::newRow("latitude beyond the pole") << QByteArray("GET /?lat=90.0001&lon=2&ts=3") << badLatitude;
    // NaN compares false with both limits, so a test for "below -90 or above 90" alone would let
    // it through.
    QTest::newRow("latitude NaN") << QByteArray("GET /?lat=nan&lon=2&ts=3") << badLatitude;
    // The byte 0xff cannot occur in UTF-8. The value must be refused, not shortened to 4.
    QTest::newRow("latitude not UTF-8") << QByteArray("GET /?lat=4\xff&lon=2&ts=3") << badLatitude;
    QTest::newRow("longitude beyond the antimeridian") << QByteArray("GET /?lat=1&lon=-180.5&ts=3") << badLongitude;
    QTest::newRow("longitude infinite") << QByteArray("GET /?lat=1&lon=inf&ts=3") << badLongitude;
    // The time is read as a whole number: neither a fraction nor the exponent form "1e3" below is
    // accepted, although both would convert as a double.
    QTest::newRow("time with a fraction") << QByteArray("GET /?lat=1&lon=2&ts=86400.5") << badTime;
    QTest::newRow("time before 1970") << QByteArray("GET /?lat=1&lon=2&ts=-1") << badTime;
    QTest::newRow("time after the year 9999") << QByteArray("GET /?lat=1&lon=2&ts=253402300800") << badTime;
    // This value exceeds even the unsigned 64-bit maximum of about 1.8e19. It must fail in the
    // conversion and not wrap round into the valid range.
    QTest::newRow("time beyond 64 bits") << QByteArray("GET /?lat=1&lon=2&ts=99999999999999999999") << badTime;
    QTest::newRow("time in exponent form") << QByteArray("GET /?lat=1&lon=2&ts=1e3") << badTime;
    // Both lon and ts are bad here, and the message names lon, so the order of the checks is part
    // of the result.
    QTest::newRow("the first bad value is named") << QByteArray("GET /?lat=1&lon=999&ts=x") << badLongitude;

    // The length is given because a QByteArray made from a plain C string would stop at the NUL.
    // It counts the NUL and the line end, and must be adjusted when the text changes.
    QTest::newRow("a NUL byte cuts the line") << QByteArray("GET /?lat=1&lon=2&ts=3\0 HTTP/1.1\r\n", 34) << missing;
    // The NUL ends the method, which is still a complete GET, so the request is answered but has
    // no fields.
    QTest::newRow("a NUL byte after the method") << QByteArray("GET\0 /?lat=1&lon=2&ts=3\r\n", 25) << missing;
    // What stands before the NUL is only "GE", so this is not a GET request at all.
    QTest::newRow("a NUL byte inside the method") << QByteArray("GE\0T /?lat=1&lon=2&ts=3\r\n", 25)
                                                  << "no answer";
    QTest::newRow("POST") << QByteArray("POST /?lat=1&lon=2&ts=3 HTTP/1.1\r\n") << "no answer";
    QTest::newRow("methods are case-sensitive") << QByteArray("get /?lat=1&lon=2&ts=3 HTTP/1.1") << "no answer";
    QTest::newRow("a space before the method") << QByteArray(" GET /?lat=1&lon=2&ts=3 HTTP/1.1") << "no answer";
    // A client sends lines like this after the request line. Read on its own, it must not produce
    // an answer.
    QTest::newRow("a header line") << QByteArray("Host: localhost\r\n") << "no answer";
    QTest::newRow("an empty line") << QByteArray("\r\n") << "no answer";
}

void TestPositionRequest::requestLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, result);
    const PositionRequest request = PositionRequest::fromRequestLine(line);
    QCOMPARE(describe(request), result);
    // Only an accepted request has a position to check. For the others the text compared above is
    // the whole result.
    if (request.outcome() == PositionRequest::Accepted) {
        QVERIFY(request.position().isValid());
        // Milliseconds since the epoch are the same in any time zone, so describe() cannot show a
        // timestamp kept in local time.
        QCOMPARE(request.position().timestamp().timeSpec(), Qt::UTC);
    }
}

// The replies are compared byte by byte, so header order, line ends and the order of the JSON keys
// matter. The keys are in alphabetical order, as QJsonObject writes them.
void TestPositionRequest::replyBytes()
{
    QCOMPARE(PositionRequest::fromRequestLine("GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\n").reply(),
             QByteArray("HTTP/1.0 200 Ok\r\n"
                        "Content-Type: application/json; charset=\"utf-8\"\r\n"
                        "Access-Control-Allow-Origin: *\r\n"
                        "\r\n"
                        "{\"result\":\"ok\"}"));
    // A failure also has status 200. A client must look at "result" in the body to learn that its
    // position was not taken.
    QCOMPARE(PositionRequest::fromRequestLine("GET /?lat=1 HTTP/1.1\r\n").reply(),
             QByteArray("HTTP/1.0 200 Ok\r\n"
                        "Content-Type: application/json; charset=\"utf-8\"\r\n"
                        "Access-Control-Allow-Origin: *\r\n"
                        "\r\n"
                        "{\"error\":-1,\"error_message\":\"One or multiple of the required fields 'lat', 'lon', "
                        "or 'ts' are missing.\",\"result\":\"error\"}"));
    QCOMPARE(PositionRequest::fromRequestLine("GET /?lat=1&lon=2&ts=x").reply(),
             QByteArray("HTTP/1.0 200 Ok\r\n"
                        "Content-Type: application/json; charset=\"utf-8\"\r\n"
                        "Access-Control-Allow-Origin: *\r\n"
                        "\r\n"
                        "{\"error\":-1,\"error_message\":\"The field 'ts' is not a whole number of seconds from 0 "
                        "to 253402300799.\",\"result\":\"error\"}"));
    // An empty reply is how "no answer" looks to the caller: there are no bytes to send, not even
    // a status line.
    QVERIFY(PositionRequest::fromRequestLine("POST / HTTP/1.1\r\n").reply().isEmpty());
}

QTEST_GUILESS_MAIN(TestPositionRequest)
#include "tst_positionrequest.moc"
