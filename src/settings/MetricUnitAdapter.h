/*
 * Declares the adapter that MapUnitsHandler also falls back to without settings or with a unit
 * value it has no case for.
 */
#pragma once

#include "DistanceUnitAdapter.h"

/// Metres and kilometres.
class MetricUnitAdapter : public DistanceUnitAdapter
{
public:
    MetricUnitAdapter();

    double getMetersPerShortUnit() const override;
    double getLongUnitsPerKilometer() const override;
    const QVector<int> &getScaleSteps() const override;
    QString getDistanceString(int value, const Notation &notation) const override;
    QString getUnitName(int kind) const override;

private:
    // The first value in metres that is written as kilometres.
    const int shortUnitsPerLongUnit = 1000;
    const QVector<int> scaleSteps;
};
