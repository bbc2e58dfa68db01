/*
 * Stores a position in degrees, reads it from text and passes conversion and distance work to
 * MFLatLongUtils. Reading failures do not throw; they leave or return the default position, which
 * isValid() rejects.
 */
#include "MFLatLong.h"

#include "MFLatLongUtils.h"
#include "MFUtils.h"

#include <QDebug>

#include <cmath>

// Both numbers may be negative: west and south coordinates are as common as any.
const QRegularExpression MFLatLong::WKT_POINT_PATTERN(
    QStringLiteral(".*POINT\\s?\\((-?[\\d\\.]+)\\s(-?[\\d\\.]+)\\).*"));

// Outside both coordinate ranges, so it cannot be mistaken for a real position.
static constexpr double INVALID_DEGREES = -1000.0;

MFLatLong::MFLatLong()
    : latitude(INVALID_DEGREES)
    , longitude(INVALID_DEGREES)
{
}

MFLatLong::MFLatLong(double latitude, double longitude)
    : latitude(latitude)
    , longitude(longitude)
{
}

MFLatLong::MFLatLong(const QString &wellKnownText)
    : MFLatLong()
{
    const QRegularExpressionMatch match = WKT_POINT_PATTERN.match(wellKnownText);
    if (match.hasMatch()) {
        longitude = match.captured(1).toDouble();
        latitude = match.captured(2).toDouble();
    }
}

bool MFLatLong::isValid() const
{
    return MFLatLongUtils::validateLatitude(latitude) && MFLatLongUtils::validateLongitude(longitude);
}

int MFLatLong::getLatitudeE6() const
{
    return MFLatLongUtils::degreesToMicrodegrees(latitude);
}

int MFLatLong::getLongitudeE6() const
{
    return MFLatLongUtils::degreesToMicrodegrees(longitude);
}

MFLatLong MFLatLong::fromMicroDegrees(int latitudeE6, int longitudeE6)
{
    return MFLatLong(MFLatLongUtils::microdegreesToDegrees(latitudeE6),
                     MFLatLongUtils::microdegreesToDegrees(longitudeE6));
}

MFLatLong MFLatLong::fromString(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("[,;:\\s]"));
    // Empty parts are kept, so a comma followed by a blank counts as two separators: "52.5,13.4"
    // is read, while "52.5, 13.4" makes three parts and is refused. A part that is no number reads
    // as 0.
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        qWarning().nospace().noquote() << "cannot read coordinate, not a valid format: " << text;
        return MFLatLong();
    }
    return MFLatLong(parts.at(0).toDouble(), parts.at(1).toDouble());
}

double MFLatLong::distance(const MFLatLong &other) const
{
    return MFLatLongUtils::distance(*this, other);
}

double MFLatLong::sphericalDistance(const MFLatLong &other) const
{
    return MFLatLongUtils::sphericalDistance(*this, other);
}

double MFLatLong::vincentyDistance(const MFLatLong &other) const
{
    return MFLatLongUtils::vincentyDistance(*this, other);
}

int MFLatLong::compareTo(const MFLatLong &other) const
{
    // Greater is tested first on both coordinates, so (1, 5) against (2, 3) gives 1 because 5 > 3,
    // and the reverse gives 1 because 2 > 1.
    if (latitude > other.latitude || longitude > other.longitude)
        return 1;
    if (latitude < other.latitude || longitude < other.longitude)
        return -1;
    return 0;
}

bool MFLatLong::operator<(const MFLatLong &other) const
{
    return compareTo(other) < 0;
}

bool MFLatLong::equals(const MFLatLong &other) const
{
    // The address test lets a position holding NaN equal itself, though not its copy.
    return this == &other || (latitude == other.latitude && longitude == other.longitude);
}

int MFLatLong::hashCode() const
{
    int result = 1;
    result = MFUtils::hashStep(result, MFUtils::hashDouble(latitude));
    result = MFUtils::hashStep(result, MFUtils::hashDouble(longitude));
    return result;
}

QString MFLatLong::toString() const
{
    return QStringLiteral("(%1,%2)").arg(latitude).arg(longitude);
}

uint qHash(const MFLatLong &latLong)
{
    return uint(latLong.hashCode());
}

uint qHash(const MFLatLong *latLong)
{
    return uint(latLong->hashCode());
}
