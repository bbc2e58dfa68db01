#include "DistanceUnitAdapter.h"

QString DistanceUnitAdapter::longDistanceString(int value, int shortUnitsPerLongUnit,
                                                const QString &longUnit, const Notation &notation)
{
    // Single precision on purpose: the largest int gives 2147483.75 km.
    const float quotient = float(value) / float(shortUnitsPerLongUnit);
    return notation.number(double(quotient), 2) + QLatin1Char(' ') + longUnit;
}
