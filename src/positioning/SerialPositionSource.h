#pragma once

#include "NmeaEpochMerger.h"

#include <QDateTime>
#include <QList>
#include <QNmeaPositionInfoSource>
#include <QSerialPort>
#include <QString>

#include <optional>

/**
 * Positions from a GPS receiver that sends NMEA 0183 sentences over a serial
 * port, typically a USB receiver that shows up as a serial device.
 *
 * Qt's NMEA source reads the sentences in real-time mode from a QSerialPort
 * that the source opens itself, read-only, at the given baud rate. Each
 * position joins all sentences of its epoch (NmeaEpochMerger), so it carries
 * the GGA altitude whichever of RMC and GGA the receiver sends first.
 *
 * Without a configured port name the first port of a known receiver is
 * taken (choosePort()). The port's first real error (the receiver unplugged,
 * the line gone) closes it, and error(ClosedError) follows once from the
 * event loop. The source reads nothing more until it is replaced: each later
 * startUpdates() reports error(ClosedError) again, from the event loop.
 *
 * Qt's reader passes on a position only when it is later than the one before,
 * for the source's whole life: when the receiver's time goes back (a
 * recording replayed once more, a receiver's clock reset) nothing follows
 * until its time has passed the last one. That is logged once per start.
 */
class SerialPositionSource : public QNmeaPositionInfoSource
{
    Q_OBJECT

public:
    /// A serial port as the system lists it: its name and its USB vendor id, if any.
    struct PortCandidate
    {
        QString portName;
        std::optional<quint16> vendorId;
    };

    /**
     * Opens @p portName, or the port choosePort() finds among the system's
     * ports when it is empty, read-only at @p baudRate. Success shows in
     * isValid(); failures are logged.
     */
    SerialPositionSource(int baudRate, const QString &portName, QObject *parent = nullptr);
    ~SerialPositionSource() override;

    /// Whether the port was found and opened.
    bool isValid() const;

    /**
     * The name of the first of @p ports, in the given order, whose vendor id
     * is that of a known receiver (0x067B or 0x0E8D); empty when there is
     * none. Each port looked at is logged, up to the one taken.
     */
    static QString choosePort(const QList<PortCandidate> &ports);

    /// Closes the port at once, so that another source can open it; nothing more is read.
    void closePort();

    Error error() const override;

public Q_SLOTS:
    /// Starts reading; an epoch joined before the updates stopped is dropped.
    /// After the port's error, reports error(ClosedError) instead.
    void startUpdates() override;

protected:
    bool parsePosInfoFromNmeaData(const char *data, int size, QGeoPositionInfo *posInfo, bool *hasFix) override;

private Q_SLOTS:
    void portErrorOccurred(QSerialPort::SerialPortError portError);

private:
    static QList<PortCandidate> systemPorts();
    /// Closes the port after its first real error and reports error(ClosedError).
    void closeAfterError();
    /// Follows the time of each position handed to Qt's reader, telling when it drops one.
    void followTime(const QDateTime &time);

    QSerialPort *m_port = nullptr;
    NmeaEpochMerger m_merger;
    std::optional<Error> m_error;
    bool m_failed = false;
    /// The time of the position that Qt's reader holds as the latest.
    QDateTime m_latestTime;
    bool m_toldTimeWentBack = false;
};
