/*
 * Supplies metre and kilometre factors, scale steps and labels to MapUnitsHandler; the short unit
 * is the metre itself, so the handler's division leaves distances unchanged.
 */
#include "MetricUnitAdapter.h"

#include <QObject>

// The steps must ascend, because updateScaleBar stops at the first midpoint above the measured
// value: 700 lies below 750, the midpoint of 500 and 1000, so 500 is chosen.
MetricUnitAdapter::MetricUnitAdapter()
    : scaleSteps{1,      2,      5,      10,      20,      50,      100,     200,
                 500,    1000,   2000,   5000,    10000,   20000,   50000,   100000,
                 200000, 500000, 1000000, 2000000, 5000000, 10000000}
{
}

double MetricUnitAdapter::getMetersPerShortUnit() const
{
    return 1;
}

double MetricUnitAdapter::getLongUnitsPerKilometer() const
{
    return 1;
}

const QVector<int> &MetricUnitAdapter::getScaleSteps() const
{
    return scaleSteps;
}

QString MetricUnitAdapter::getDistanceString(int value, const Notation &notation) const
{
    if (value < shortUnitsPerLongUnit)
        return QObject::tr("%1 m").arg(value);
    return longDistanceString(value, shortUnitsPerLongUnit, QObject::tr("km"), notation);
}

QString MetricUnitAdapter::getUnitName(int kind) const
{
    switch (kind) {
    case 0:
        return QObject::tr("m", "meters");
    case 1:
        return QObject::tr("km", "kilometers");
    case 2:
        return QObject::tr("meter");
    case 3:
        return QObject::tr("kilometer");
    default:
        return QString();
    }
}
