/*
 * Supplies foot and mile factors, scale steps and labels to MapUnitsHandler, which divides metres
 * by the foot length before it picks a step or asks for a text.
 */
#include "ImperialUnitAdapter.h"

#include <QObject>

// The steps count feet and ascend: round feet up to 2000, then whole miles, so 26400 is 5 × 5280
// and stands for 5 miles.
ImperialUnitAdapter::ImperialUnitAdapter()
    : scaleSteps{1,       2,       5,       10,      20,      50,       100,      200,
                 500,     1000,    2000,    5280,    10560,   26400,    52800,    105600,
                 264000,  528000,  1056000, 2640000, 5280000, 10560000, 26400000}
{
}

double ImperialUnitAdapter::getMetersPerShortUnit() const
{
    return metersPerFoot;
}

double ImperialUnitAdapter::getLongUnitsPerKilometer() const
{
    return 0.6213727366498067; // 1 / 1.60934
}

const QVector<int> &ImperialUnitAdapter::getScaleSteps() const
{
    return scaleSteps;
}

QString ImperialUnitAdapter::getDistanceString(int value, const Notation &notation) const
{
    // 5279 is still written in feet; 5280 is the first value in miles.
    if (value < shortUnitsPerLongUnit)
        return QObject::tr("%1 ft").arg(value);
    return longDistanceString(value, shortUnitsPerLongUnit, QObject::tr("mi"), notation);
}

QString ImperialUnitAdapter::getUnitName(int kind) const
{
    switch (kind) {
    case 0:
        return QObject::tr("ft", "foot");
    case 1:
        return QObject::tr("mi", "miles");
    case 2:
        return QObject::tr("foot");
    case 3:
        return QObject::tr("miles");
    default:
        return QString();
    }
}
