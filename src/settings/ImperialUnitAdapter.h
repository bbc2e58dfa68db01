#pragma once

#include "DistanceUnitAdapter.h"

/// Feet and miles.
///
/// Distances counted in feet use 5280 × 0.3048 = 1609.344 m to the mile,
/// while conversions between kilometres and miles use 1.60934 km.
class ImperialUnitAdapter : public DistanceUnitAdapter
{
public:
    ImperialUnitAdapter();

    double getMetersPerShortUnit() const override;
    double getLongUnitsPerKilometer() const override;
    const QVector<int> &getScaleSteps() const override;
    QString getDistanceString(int value, const Notation &notation) const override;
    QString getUnitName(int kind) const override;

private:
    const int shortUnitsPerLongUnit = 5280;
    const double metersPerFoot = 0.3048;
    const QVector<int> scaleSteps;
};
