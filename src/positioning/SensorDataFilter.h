#pragma once

#include <QVector>

/**
 * A moving average over the last values of a sensor, to calm the heart rate
 * and cadence a Bluetooth sensor reports.
 *
 * The buffer holds up to size values in a ring. Only values written since the
 * filter was made or last reset take part, so the first results are the mean
 * of what was measured, not pulled towards zero by empty slots, and a reset
 * forgets the old values at once.
 */
class SensorDataFilter
{
public:
    /// A filter over the last @p size values; @p size below 1 counts as 1.
    explicit SensorDataFilter(const int &size);

    /// Stores @p value and returns the mean of the values in the buffer.
    double FilterSensorData(double value);
    /**
     * Stores @p value and returns the mean absolute difference of neighbouring
     * values around the ring of the values in the buffer; 0 for one value.
     */
    double FilterSensorDataDifference(double value);
    /// Forgets every stored value; the next value starts anew.
    void ResetBuffer();

private:
    void store(double value);

    QVector<double> m_buffer;
    int m_position = 0;
    /// Values written since creation or the last reset, at most the buffer's size.
    int m_count = 0;
};
