#pragma once

#include "Notation.h"

#include <QString>
#include <QVector>

/**
 * One unit system of distances for MapUnitsHandler.
 *
 * A system has a short unit (metre or foot), in which distances are counted
 * as whole numbers, and a long unit (kilometre, mile or nautical mile) for
 * long distances. An adapter does not change after construction.
 */
class DistanceUnitAdapter
{
public:
    virtual ~DistanceUnitAdapter() = default;

    /// Metres in one short unit.
    virtual double getMetersPerShortUnit() const = 0;
    /// Long units in one kilometre.
    virtual double getLongUnitsPerKilometer() const = 0;
    /// The lengths, in short units and ascending, that the map scale bar may show.
    virtual const QVector<int> &getScaleSteps() const = 0;
    /// Text of @p value short units in @p notation: in short units below the
    /// system's threshold, otherwise in long units with two decimals ("1.23 km").
    virtual QString getDistanceString(int value, const Notation &notation) const = 0;
    /**
     * Translated unit name of @p kind: 0 the short unit abbreviated, 1 the long
     * unit abbreviated, 2 the short unit's full name, 3 the long unit's full
     * name; a null string for any other kind.
     */
    virtual QString getUnitName(int kind) const = 0;

protected:
    /// @p value short units as long units with two decimals in @p notation,
    /// a blank and @p longUnit.
    static QString longDistanceString(int value, int shortUnitsPerLongUnit, const QString &longUnit,
                                      const Notation &notation);
};
