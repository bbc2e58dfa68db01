#pragma once

#include <QBluetoothUuid>
#include <QByteArray>
#include <QHash>
#include <QString>

/**
 * Turns the notifications of Bluetooth LE sensors into heart rate and
 * cadence: the Heart Rate Measurement (0x2A37) and the crank data of the
 * Cycling Speed and Cadence Measurement (0x2A5B), laid out as the Bluetooth
 * GATT specifications describe them.
 *
 * The cadence comes from two successive crank events of one device, so the
 * decoder keeps one record per device key. A notification shorter than the
 * fields its flags announce, one of another characteristic, and a cadence no
 * rider makes (a sensor reset, a counter jump) give nothing. Not thread-safe:
 * one thread owns a decoder.
 */
class BluetoothMeasurementDecoder
{
public:
    /// What one notification gives.
    struct Measurement
    {
        enum Kind {
            Nothing,        ///< dropped, or only remembered for the next one
            HeartRate,      ///< `value` beats per minute
            Cadence,        ///< `value` revolutions per minute
            CadenceRestart, ///< the device paused long enough that smoothing starts anew
        };
        Kind kind = Nothing;
        qint16 value = 0;
    };

    /// Pause between two crank notifications after which the cadence starts anew.
    static constexpr qint64 PauseMs = 60000;
    /// Time without a crank event after which the rider counts as standing.
    static constexpr qint64 StandingMs = 3000;
    /// The highest cadence a rider makes; more is a counter reset or a jump.
    static constexpr int MaxCadence = 300;

    /**
     * Decodes @p value, notified by the characteristic @p characteristic of
     * the device @p deviceKey at the wall-clock time @p nowMs (milliseconds
     * since the epoch).
     */
    Measurement decode(const QString &deviceKey, const QBluetoothUuid &characteristic,
                       const QByteArray &value, qint64 nowMs);
    /// Forgets the crank records of every device.
    void clear() { m_crankRecords.clear(); }

private:
    /// The crank data of a device's last CSC notification.
    struct CrankRecord
    {
        qint64 lastSystemTime = 0;  ///< when the notification came, ms since the epoch
        qint64 lastChangeTime = 0;  ///< when the crank data last changed
        quint16 lastTime = 0;       ///< Last Crank Event Time, 1/1024 s
        quint16 lastRevolutions = 0; ///< Cumulative Crank Revolutions
        qint16 lastRPM = 0;
    };

    static Measurement decodeHeartRate(const QByteArray &value);
    Measurement decodeCadence(const QString &deviceKey, const QByteArray &value, qint64 nowMs);

    QHash<QString, CrankRecord> m_crankRecords;
};
