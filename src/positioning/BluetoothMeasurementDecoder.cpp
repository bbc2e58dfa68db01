#include "BluetoothMeasurementDecoder.h"

#include <QtEndian>

namespace {

constexpr quint8 HeartRate16Bit = 0x01;
constexpr quint8 WheelDataPresent = 0x01;
constexpr quint8 CrankDataPresent = 0x02;
/// Wheel data: 32-bit cumulative revolutions and 16-bit last event time.
constexpr int WheelDataSize = 6;
/// Crank data: 16-bit cumulative revolutions and 16-bit last event time.
constexpr int CrankDataSize = 4;

quint16 readUInt16(const QByteArray &value, int offset)
{
    return qFromLittleEndian<quint16>(value.constData() + offset);
}

} // namespace

BluetoothMeasurementDecoder::Measurement
BluetoothMeasurementDecoder::decode(const QString &deviceKey, const QBluetoothUuid &characteristic,
                                    const QByteArray &value, qint64 nowMs)
{
    if (characteristic == QBluetoothUuid(QBluetoothUuid::HeartRateMeasurement))
        return decodeHeartRate(value);
    if (characteristic == QBluetoothUuid(QBluetoothUuid::CSCMeasurement))
        return decodeCadence(deviceKey, value, nowMs);
    return {};
}

BluetoothMeasurementDecoder::Measurement
BluetoothMeasurementDecoder::decodeHeartRate(const QByteArray &value)
{
    // The heart rate follows the flags at once; energy expended and RR
    // intervals, when present, come after it and are not needed here.
    if (value.isEmpty())
        return {};
    const bool wide = quint8(value.at(0)) & HeartRate16Bit;
    if (value.size() < (wide ? 3 : 2))
        return {};
    const int rate = wide ? readUInt16(value, 1) : quint8(value.at(1));
    if (rate > 32767)
        return {};
    return {Measurement::HeartRate, qint16(rate)};
}

BluetoothMeasurementDecoder::Measurement
BluetoothMeasurementDecoder::decodeCadence(const QString &deviceKey, const QByteArray &value,
                                           qint64 nowMs)
{
    if (value.isEmpty())
        return {};
    const quint8 flags = quint8(value.at(0));
    if (!(flags & CrankDataPresent))
        return {};
    const int offset = 1 + ((flags & WheelDataPresent) ? WheelDataSize : 0);
    if (value.size() < offset + CrankDataSize)
        return {};
    const quint16 revolutions = readUInt16(value, offset);
    const quint16 eventTime = readUInt16(value, offset + 2);

    Measurement result;
    auto found = m_crankRecords.find(deviceKey);
    const bool known = found != m_crankRecords.end();
    CrankRecord &record = known ? *found : m_crankRecords[deviceKey];
    const bool changed = !known || revolutions != record.lastRevolutions
        || eventTime != record.lastTime;

    if (known && nowMs - record.lastSystemTime >= PauseMs) {
        result.kind = Measurement::CadenceRestart;
    } else if (known) {
        // Both counters wrap at 16 bits.
        const quint16 revolutionDelta = quint16(revolutions - record.lastRevolutions);
        const quint16 tickDelta = quint16(eventTime - record.lastTime);
        // Exact: ticks * 125 / 128 needs at most 23 bits.
        const int ms = tickDelta * 1000 / 1024;
        if (!changed && nowMs - record.lastChangeTime > StandingMs) {
            record.lastRPM = 0;
            result = {Measurement::Cadence, 0};
        } else if (revolutionDelta != 0 && ms != 0) {
            // At most 65535 * 60000: no overflow in float, whose result is
            // checked before it is narrowed.
            const float rpm = float(revolutionDelta) * (60000.0f / float(ms));
            if (rpm <= MaxCadence) {
                record.lastRPM = qint16(rpm);
                result = {Measurement::Cadence, record.lastRPM};
            }
        } else {
            result = {Measurement::Cadence, record.lastRPM};
        }
    }

    record.lastTime = eventTime;
    record.lastRevolutions = revolutions;
    record.lastSystemTime = nowMs;
    if (changed)
        record.lastChangeTime = nowMs;
    return result;
}
