#include "DistanceUnitAdapter.h"

QString DistanceUnitAdapter::longDistanceString(int value, int shortUnitsPerLongUnit,
                                                const QString &longUnit)
{
    // Single precision on purpose: the largest int gives 2147483.75 km.
    const float quotient = float(value) / float(shortUnitsPerLongUnit);
    return QString::asprintf("%0.2f %%1", double(quotient)).arg(longUnit);
}
