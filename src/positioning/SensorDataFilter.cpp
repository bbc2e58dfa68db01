#include "SensorDataFilter.h"

#include <QtGlobal>

#include <cmath>

SensorDataFilter::SensorDataFilter(const int &size)
    : m_buffer(qMax(1, size), 0.0)
{
}

void SensorDataFilter::store(double value)
{
    m_buffer[m_position] = value;
    m_position = (m_position + 1) % m_buffer.size();
    m_count = qMin(m_count + 1, m_buffer.size());
}

double SensorDataFilter::FilterSensorData(double value)
{
    store(value);
    // Writing starts at slot 0 after creation and after a reset, so the
    // values that count are the first m_count slots.
    double sum = 0;
    for (int i = 0; i < m_count; ++i)
        sum += m_buffer[i];
    return sum / m_count;
}

double SensorDataFilter::FilterSensorDataDifference(double value)
{
    store(value);
    double sum = 0;
    for (int i = 0; i + 1 < m_count; ++i)
        sum += std::abs(m_buffer[i] - m_buffer[i + 1]);
    sum += std::abs(m_buffer[0] - m_buffer[m_count - 1]);
    return sum / m_count;
}

void SensorDataFilter::ResetBuffer()
{
    m_position = 0;
    m_count = 0;
}
