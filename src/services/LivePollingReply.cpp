/*
 * Reads the JSON body of a polling reply into User and Point values. decode() walks the top-level
 * array and hands elements with a "uid" to readUser(), which passes point objects with both
 * coordinates to readPoint(). The integer fields go through range-checked helpers first, because
 * converting a double outside the target's range is undefined behaviour in C++. No state is kept
 * between calls.
 */
#include "LivePollingReply.h"

#include "ShownText.h"
#include "WebAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

/// How much of an undecodable body a warning shows.
constexpr int loggedPrefixLength = 200;

/// @p value when it is a whole number that @p T holds, else nothing.
template <typename T>
std::optional<T> wholeNumber(double value)
{
    // For an unsigned type the lowest value is 0, and the range test would then refuse every
    // number.
    static_assert(std::numeric_limits<T>::is_signed, "the range below is that of a signed type");
    // -2^(n-1) and 2^(n-1) are exact doubles up to 64 bits; the upper bound is excluded.
    constexpr double lowest = double(std::numeric_limits<T>::lowest());
    // For qint16 the range is -32768 to 32767: 32768 fails the last test and 72.5 fails the
    // truncation test.
    if (!std::isfinite(value) || std::trunc(value) != value || value < lowest || value >= -lowest)
        return std::nullopt;
    return T(value);
}

template <typename T>
T wholeNumberOrZero(const QJsonValue &value)
{
    // A heart rate of 40000 does not fit qint16 and gives 0, just as a text or a missing key does.
    return value.isDouble() ? wholeNumber<T>(value.toDouble()).value_or(T(0)) : T(0);
}

/// A time given in seconds, as a number or a decimal text, in milliseconds; 0 when it does not fit.
qint64 timeInMilliseconds(const QJsonValue &value)
{
    std::optional<qint64> seconds;
    if (value.isDouble()) {
        // Rounded first, as wholeNumber() refuses fractions: 12.6 becomes 13 seconds. A text gets
        // no rounding, so "12.6" fails to parse and gives 0.
        seconds = wholeNumber<qint64>(std::round(value.toDouble()));
    } else if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        if (ok)
            seconds = parsed;
    }
    // Beyond this bound the multiplication by 1000 would overflow, which is undefined for a signed
    // type.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    if (!seconds || *seconds > limit || *seconds < -limit)
        return 0;
    return *seconds * 1000;
}

float altitude(const QJsonValue &value)
{
    const double metres = value.toDouble();
    // A finite double can exceed the float range, and converting it would be undefined: 1e39 gives
    // 0.
    return std::fabs(metres) <= double(std::numeric_limits<float>::max()) ? float(metres) : 0.0f;
}

std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    // Absent and unusable differ: without the key the result is empty and nothing changes, while a
    // number under the key gives an engaged empty text.
    if (it == object.constEnd())
        return std::nullopt;
    return it->toString();
}

LivePollingReply::Point readPoint(const QJsonObject &object)
{
    LivePollingReply::Point point;
    point.latitude = object.value(QLatin1String("lat")).toDouble();
    point.longitude = object.value(QLatin1String("lon")).toDouble();
    point.time = timeInMilliseconds(object.value(QLatin1String("time")));
    point.altitude = altitude(object.value(QLatin1String("alt")));
    point.heartRate = wholeNumberOrZero<qint16>(object.value(QLatin1String("hf")));
    point.cadence = wholeNumberOrZero<qint16>(object.value(QLatin1String("cad")));
    return point;
}

LivePollingReply::User readUser(const QJsonObject &object)
{
    LivePollingReply::User user;
    user.uid = wholeNumberOrZero<int>(object.value(QLatin1String("uid")));
    user.name = text(object, QStringLiteral("name"));
    if (user.name)
        user.name = ShownText::cut(*user.name, ShownText::NameLength);
    user.color = text(object, QStringLiteral("color"));
    user.imageUrl = text(object, QStringLiteral("image"));
    // A local address would have the interface read any file of the user's.
    if (user.imageUrl && !WebAddress::isWeb(QUrl(*user.imageUrl, QUrl::StrictMode)))
        user.imageUrl = QString();
    // A missing key, a value of another type or any other text leaves the shape at Unchanged.
    const QJsonValue type = object.value(QLatin1String("type"));
    if (type == QJsonValue(QLatin1String("image")))
        user.shape = LivePollingReply::Shape::Image;
    else if (type == QJsonValue(QLatin1String("circle")))
        user.shape = LivePollingReply::Shape::Circle;

    // A missing "pois" reads as an empty array, so a user may come with a new look and no points.
    const QJsonArray points = object.value(QLatin1String("pois")).toArray();
    for (const QJsonValue &element : points) {
        const QJsonObject point = element.toObject();
        if (point.contains(QLatin1String("lat")) && point.contains(QLatin1String("lon")))
            user.points.append(readPoint(point));
    }
    return user;
}

} // namespace

std::optional<QVector<LivePollingReply::User>> LivePollingReply::decode(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // An empty body ends here too. A top-level object passes and gives an empty list, not a
    // failure.
    if (document.isNull())
        return std::nullopt;
    QVector<User> users;
    int points = 0;
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        const QJsonObject object = element.toObject();
        if (!object.contains(QLatin1String("uid")))
            continue;
        users.append(readUser(object));
        // Counted over all users, and tested as soon as a user is read: exactly maxUsers and
        // maxPoints still pass, one more discards the whole reply.
        points += users.constLast().points.size();
        // Every user is a marker and every point a vertex of a line on the map.
        if (users.size() > maxUsers || points > maxPoints)
            return std::nullopt;
    }
    return users;
}

QString LivePollingReply::loggedPrefix(const QByteArray &body)
{
    if (body.size() <= loggedPrefixLength)
        return QString::fromUtf8(body);
    // The body is cut in bytes before it is decoded, while the size named is that of the whole:
    // 5000 bytes give the first 200 and "… (5000 bytes)".
    return QString::fromUtf8(body.left(loggedPrefixLength)) + QStringLiteral("… (%1 bytes)").arg(body.size());
}
