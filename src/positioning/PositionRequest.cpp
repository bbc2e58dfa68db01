/*
 * Turns a GET line into a position or a failure, and builds the HTTP text that answers it.
 * fromRequestLine() checks the method, then the presence of the required keys, then their values,
 * and returns at the first check that does not hold; optional values come last and cannot fail a
 * request. The outcome set there decides in reply() which headers and body go out. hasHeaders()
 * and isFromWebPage() look at one line and keep no state, so it is the caller that puts refusal()
 * in place of a request already read.
 */
#include "PositionRequest.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtNumeric>

#include <optional>

namespace {

/// 9999-12-31T23:59:59Z, the last second a date of four digits can name.
const qint64 latestTimestamp = Q_INT64_C(253402300799);

using Query = QHash<QString, QString>;

/// The pairs of the query after the first '?' of @p target; later keys replace earlier ones.
Query readQuery(const QString &target)
{
    Query query;
    // Without a '?' indexOf() gives -1 and the whole text would be read as a query;
    // fromRequestLine() rules that out first.
    const QString text = target.mid(target.indexOf(QLatin1Char('?')) + 1);
    for (const QString &part : text.split(QLatin1Char('&'))) {
        const QStringList pieces = part.split(QLatin1Char('='));
        // "alt" gives one piece and "alt=1=2" three, so both are dropped. "lat=" gives two: the
        // key counts as present and its empty value fails later as a number.
        if (pieces.size() == 2)
            query.insert(pieces.at(0).toLower(), pieces.at(1));
    }
    return query;
}

/// The value of @p key as a finite number, if it reads as one.
std::optional<double> finiteNumber(const Query &query, const QString &key)
{
    bool ok = false;
    // A missing key reads as an empty string, which does not convert. "nan" and "inf" do convert,
    // and NaN would pass both comparisons in numberWithin(), hence the check for a finite value.
    const double value = query.value(key).toDouble(&ok);
    if (!ok || !qIsFinite(value))
        return std::nullopt;
    return value;
}

/// The value of @p key when it is a finite number from @p low to @p high.
std::optional<double> numberWithin(const Query &query, const QString &key, double low, double high)
{
    const std::optional<double> value = finiteNumber(query, key);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// The reply states no length: its body ends where the server closes the connection.
QByteArray replyWithBody(const QJsonObject &body, bool readableByPages = true)
{
    return QByteArrayLiteral("HTTP/1.0 200 Ok\r\n"
                             "Content-Type: application/json; charset=\"utf-8\"\r\n")
        + (readableByPages ? QByteArrayLiteral("Access-Control-Allow-Origin: *\r\n") : QByteArray())
        + QByteArrayLiteral("\r\n") + QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QJsonObject failureBody(const QString &message)
{
    return {{QStringLiteral("error"), -1},
            {QStringLiteral("error_message"), message},
            {QStringLiteral("result"), QStringLiteral("error")}};
}

} // namespace

PositionRequest PositionRequest::fromRequestLine(const QByteArray &line)
{
    // The text before a NUL is still read, because the method decides whether the line gets an
    // answer at all.
    const int nul = line.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? line : line.left(nul));
    // Line ends separate too; otherwise the "\r\n" of a line without an HTTP version would stick
    // to the last value of the query.
    static const QRegularExpression separators(QStringLiteral("[ \r\n]+"));
    const QStringList parts = text.split(separators);
    if (parts.first() != QLatin1String("GET"))
        return PositionRequest();

    const QString missing = tr("One or multiple of the required fields 'lat', 'lon', or 'ts' are missing.");
    const QString target = parts.value(1);
    // A line cut short by a NUL byte says less than its sender meant.
    if (nul >= 0 || !target.contains(QLatin1Char('?')))
        return failure(missing);
    const Query query = readQuery(target);
    // Presence is checked for all three keys before any value, so a later message can name the one
    // field that is wrong.
    for (const char *key : {"lat", "lon", "ts"}) {
        if (!query.contains(QLatin1String(key)))
            return failure(missing);
    }

    const std::optional<double> latitude = numberWithin(query, QStringLiteral("lat"), -90, 90);
    if (!latitude)
        return failure(tr("The field 'lat' is not a latitude from -90 to 90."));
    const std::optional<double> longitude = numberWithin(query, QStringLiteral("lon"), -180, 180);
    if (!longitude)
        return failure(tr("The field 'lon' is not a longitude from -180 to 180."));
    bool ok = false;
    // Base 10 takes whole numbers only: "1.5", "1e9" and "0x10" all fail.
    const qint64 seconds = query.value(QStringLiteral("ts")).toLongLong(&ok, 10);
    if (!ok || seconds < 0 || seconds > latestTimestamp)
        return failure(tr("The field 'ts' is not a whole number of seconds from 0 to 253402300799."));

    QGeoCoordinate coordinate(*latitude, *longitude);
    // Without a finite altitude the coordinate stays two-dimensional; it does not get altitude 0.
    if (const std::optional<double> altitude = finiteNumber(query, QStringLiteral("alt")))
        coordinate.setAltitude(*altitude);
    PositionRequest request;
    request.m_outcome = Accepted;
    // The upper limit on seconds keeps the product near 2.5e14, far inside 64 bits.
    request.m_position = QGeoPositionInfo(coordinate, QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC));
    const std::pair<const char *, QGeoPositionInfo::Attribute> attributes[] = {
        {"hacc", QGeoPositionInfo::HorizontalAccuracy},
        {"vacc", QGeoPositionInfo::VerticalAccuracy},
        {"dir", QGeoPositionInfo::Direction},
        {"speed", QGeoPositionInfo::GroundSpeed},
    };
    // An attribute is set only from a finite value, so hasAttribute() still tells "not sent" from
    // a sent 0.
    for (const auto &[key, attribute] : attributes) {
        if (const std::optional<double> value = finiteNumber(query, QLatin1String(key)))
            request.m_position.setAttribute(attribute, *value);
    }
    return request;
}

PositionRequest PositionRequest::refusal()
{
    PositionRequest request = failure(tr("Positions are not taken from web pages."));
    // failure() sets Failed, whose reply any page may read; the outcome has to be replaced
    // afterwards.
    request.m_outcome = Refused;
    return request;
}

bool PositionRequest::hasHeaders(const QByteArray &line)
{
    // The version must follow white space and end the line: "GET /pos?lat=1 HTTP/1.1" matches,
    // "GET /pos?a=HTTP/1.1" does not. The trailing "\s*" takes in the line end.
    static const QRegularExpression version(QStringLiteral("\\sHTTP/\\d+(\\.\\d+)?\\s*$"));
    return version.match(QString::fromLatin1(line)).hasMatch();
}

bool PositionRequest::isFromWebPage(const QByteArray &line)
{
    // The value can hold colons itself, as the address in an Origin header does, so the line is
    // cut at the first one.
    const int colon = line.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed().toLower();
    // Any Origin counts, even "null" or an empty one. Of Sec-Fetch-Site, "cross-site" and
    // "same-site" count.
    return name == "origin" || (name == "sec-fetch-site" && value != "none" && value != "same-origin");
}

PositionRequest PositionRequest::failure(const QString &message)
{
    PositionRequest request;
    request.m_outcome = Failed;
    request.m_errorMessage = message;
    return request;
}

QByteArray PositionRequest::reply() const
{
    // With no default branch, compilers can warn when a new outcome is not handled here.
    switch (m_outcome) {
    case Accepted:
        return replyWithBody({{QStringLiteral("result"), QStringLiteral("ok")}});
    case Failed:
        return replyWithBody(failureBody(m_errorMessage));
    case Refused:
        return replyWithBody(failureBody(m_errorMessage), false);
    case NotAGetRequest:
        break;
    }
    return QByteArray();
}
