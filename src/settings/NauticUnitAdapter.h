/*
 * Declares the adapter that MapUnitsHandler creates for the nautic setting and replaces as a whole
 * when the unit setting changes.
 */
#pragma once

#include "DistanceUnitAdapter.h"

/// Metres and nautical miles (1852 m).
class NauticUnitAdapter : public DistanceUnitAdapter
{
public:
    NauticUnitAdapter();

    double getMetersPerShortUnit() const override;
    double getLongUnitsPerKilometer() const override;
    const QVector<int> &getScaleSteps() const override;
    QString getDistanceString(int value, const Notation &notation) const override;
    QString getUnitName(int kind) const override;

private:
    // Metres to the mile; texts leave metres at half of it, 926.
    const int shortUnitsPerLongUnit = 1852;
    const QVector<int> scaleSteps;
};
