#pragma once

#include <QMetaType>

/**
 * Ambient sensor readings that travel with a position: air pressure, light
 * intensity, humidity and temperature. The position sources of this program
 * read no such sensors, so they deliver zeros; the values are still copied
 * into every recorded point.
 */
class SensorInfo
{
public:
    explicit SensorInfo(float airpressure = 0, float lightintensity = 0, float humidity = 0,
                        float temperature = 0)
        : airpressure(airpressure)
        , lightintensity(lightintensity)
        , humidity(humidity)
        , temperature(temperature)
    {
    }
    virtual ~SensorInfo() = default;
    SensorInfo(const SensorInfo &) = default;
    SensorInfo &operator=(const SensorInfo &) = default;

    float airpressure;
    float lightintensity;
    float humidity;
    float temperature;
};

Q_DECLARE_METATYPE(SensorInfo)
