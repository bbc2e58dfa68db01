/*
 * Supplies factors, scale steps and labels to MapUnitsHandler for a system that measures short
 * distances in metres and long ones in nautical miles.
 */
#include "NauticUnitAdapter.h"

#include <QObject>

// The steps count metres: round values up to 500, then half a mile (926) and whole miles, such as
// 9260 for 5 × 1852.
NauticUnitAdapter::NauticUnitAdapter()
    : scaleSteps{1,      2,      5,      10,     20,      50,      100,     200,
                 500,    926,    1852,   3704,   9260,    18520,   37040,   92600,
                 185200, 370400, 926000, 1852000, 3704000, 9260000}
{
}

double NauticUnitAdapter::getMetersPerShortUnit() const
{
    return 1;
}

double NauticUnitAdapter::getLongUnitsPerKilometer() const
{
    // The floating-point 1000.0 keeps the fraction, about 0.54; an integer division would give 0.
    return 1000.0 / shortUnitsPerLongUnit;
}

const QVector<int> &NauticUnitAdapter::getScaleSteps() const
{
    return scaleSteps;
}

QString NauticUnitAdapter::getDistanceString(int value, const Notation &notation) const
{
    // Half a nautical mile is the one step written as a fraction.
    const int halfMile = shortUnitsPerLongUnit / 2;
    if (value < halfMile)
        return QObject::tr("%1 m").arg(value);
    if (value == halfMile)
        return notation.number(0.5, 1) + QLatin1Char(' ') + QObject::tr("nmi");
    // Values from 927 up arrive here, including those short of a full mile.
    return longDistanceString(value, shortUnitsPerLongUnit, QObject::tr("nmi"), notation);
}

QString NauticUnitAdapter::getUnitName(int kind) const
{
    switch (kind) {
    case 0:
        return QObject::tr("m", "meters");
    case 1:
        return QObject::tr("nmi", "nautic miles");
    case 2:
        return QObject::tr("meter");
    case 3:
        return QObject::tr("nautic miles");
    default:
        return QString();
    }
}
