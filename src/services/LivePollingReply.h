#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

/**
 * The reply of a live polling endpoint, read into plain values.
 *
 * The body is a JSON array of user objects ("uid", "name", "color", "image",
 * "type", "pois"), each point object holding "lat", "lon" and optionally
 * "time", "alt", "hf" and "cad". A top-level object counts as an empty
 * array. The reply comes from a server of the user's choice: every value is
 * checked against its target, and a value that does not fit counts as one of
 * another type.
 */
namespace LivePollingReply {

/// The largest body that is read; a larger reply is not decoded.
constexpr qint64 maxBodySize = 8 * 1024 * 1024;
/// The most users and points one reply may bring; a reply with more is not decoded.
constexpr int maxUsers = 1000;
constexpr int maxPoints = 100000;

/// How a reply sets the look of a user's marker.
enum class Shape { Unchanged, Circle, Image };

/// One position of a user.
struct Point
{
    double latitude = 0;
    double longitude = 0;
    /// Milliseconds since the epoch, from whole seconds.
    qint64 time = 0;
    float altitude = 0;
    qint16 heartRate = 0;
    qint16 cadence = 0;
};

/// One element of the reply that names a user.
struct User
{
    int uid = 0;
    /// The values the reply gives; an absent key leaves the user's value unchanged.
    std::optional<QString> name;
    std::optional<QString> color;
    /// Only http and https addresses: anything else reads as empty.
    std::optional<QString> imageUrl;
    Shape shape = Shape::Unchanged;
    QVector<Point> points;
};

/**
 * The users of @p body in reply order (a uid may come twice); nothing when
 * the body is no JSON document or holds more than maxUsers users or
 * maxPoints points. Elements without "uid" and points without "lat" or "lon"
 * are left out; names are cut to ShownText::NameLength.
 */
std::optional<QVector<User>> decode(const QByteArray &body);

/// The start of @p body for the warning about a reply that cannot be decoded.
QString loggedPrefix(const QByteArray &body);

} // namespace LivePollingReply
