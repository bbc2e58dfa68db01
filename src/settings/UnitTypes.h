#pragma once

#include <QObject>

/**
 * Holder of the distance unit systems. Registered with the meta-type system
 * as "MapUnitTypes::Type" so that properties and signals can carry it, and
 * with QML as the type "MapUnitTypes" so that pages read the values by name.
 */
class MapUnitTypes : public QObject
{
    Q_OBJECT
public:
    /// The unit system of distances, speeds and altitudes.
    enum Type : int {
        Metric = 0,
        Imperial = 1,
        Nautic = 2,
    };
    Q_ENUM(Type)
};

/**
 * Holder of the temperature units, registered as "TemperatureUnitTypes::Type"
 * and as the QML type "TemperatureUnitTypes".
 */
class TemperatureUnitTypes : public QObject
{
    Q_OBJECT
public:
    /// The unit of temperatures.
    enum Type : int {
        Celsius = 0,
        Fahrenheit = 1,
        Kelvin = 2,
    };
    Q_ENUM(Type)
};
