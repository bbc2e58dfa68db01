#include "SerialPositionSource.h"

#include <QSerialPortInfo>
#include <QtDebug>

#include <algorithm>
#include <iterator>

namespace {

/// USB vendor ids of receivers found without a configured port: Prolific and MediaTek.
const quint16 knownReceiverVendors[] = {0x067B, 0x0E8D};

bool isKnownReceiver(const std::optional<quint16> &vendorId)
{
    return vendorId && std::find(std::begin(knownReceiverVendors), std::end(knownReceiverVendors), *vendorId)
        != std::end(knownReceiverVendors);
}

} // namespace

SerialPositionSource::SerialPositionSource(int baudRate, const QString &portName, QObject *parent)
    : QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, parent)
    , m_merger([this](const char *data, int size, QGeoPositionInfo *info, bool *hasFix) {
        return QNmeaPositionInfoSource::parsePosInfoFromNmeaData(data, size, info, hasFix);
    })
{
    const QString name = portName.isEmpty() ? choosePort(systemPorts()) : portName;
    if (name.isEmpty())
        return;

    m_port = new QSerialPort(name);
    m_port->setBaudRate(baudRate);
    if (!m_port->open(QIODevice::ReadOnly)) {
        qWarning("serialnmea: Failed to open %s", name.toLocal8Bit().constData());
        delete m_port;
        m_port = nullptr;
        return;
    }
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPositionSource::portErrorOccurred);
    setDevice(m_port);
}

SerialPositionSource::~SerialPositionSource()
{
    if (!m_port)
        return;
    // Qt's NMEA reader watches the device's signals, its destruction too,
    // when the port is no longer a device: it must hear nothing more.
    m_port->disconnect();
    delete m_port;
}

bool SerialPositionSource::isValid() const
{
    return m_port;
}

QString SerialPositionSource::choosePort(const QList<PortCandidate> &ports)
{
    if (ports.isEmpty()) {
        qWarning("serialnmea: No serial ports found");
        return QString();
    }
    for (const PortCandidate &port : ports) {
        qDebug().noquote() << QStringLiteral("Found device %1, port: %2").arg(port.vendorId.value_or(0)).arg(port.portName);
        if (isKnownReceiver(port.vendorId))
            return port.portName;
    }
    return QString();
}

QList<SerialPositionSource::PortCandidate> SerialPositionSource::systemPorts()
{
    QList<PortCandidate> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        std::optional<quint16> vendorId;
        if (info.hasVendorIdentifier())
            vendorId = info.vendorIdentifier();
        ports.append({info.portName(), vendorId});
    }
    return ports;
}

void SerialPositionSource::closePort()
{
    if (m_port)
        m_port->close();
}

QGeoPositionInfoSource::Error SerialPositionSource::error() const
{
    return m_error.value_or(QNmeaPositionInfoSource::error());
}

void SerialPositionSource::startUpdates()
{
    if (m_error) {
        // The port closed after its error: a new start would hear nothing, so it hears why.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT QGeoPositionInfoSource::error(ClosedError); }, Qt::QueuedConnection);
        return;
    }
    m_merger.reset();
    m_toldTimeWentBack = false;
    QNmeaPositionInfoSource::startUpdates();
}

bool SerialPositionSource::parsePosInfoFromNmeaData(const char *data, int size, QGeoPositionInfo *posInfo,
                                                    bool *hasFix)
{
    if (!m_merger.takeLine(data, size, posInfo, hasFix))
        return false;
    followTime(posInfo->timestamp());
    return true;
}

void SerialPositionSource::followTime(const QDateTime &time)
{
    if (!time.time().isValid())
        return;
    // Qt's real-time reader takes a position whose time of day or date is
    // later than those of the one it holds, joins one of the same time into
    // it, and drops any other.
    const bool later = !m_latestTime.time().isValid() || m_latestTime.time() < time.time()
        || (m_latestTime.date().isValid() && time.date().isValid() && m_latestTime.date() < time.date());
    if (later) {
        m_latestTime = time;
        return;
    }
    if (time.time() == m_latestTime.time() || m_toldTimeWentBack)
        return;
    m_toldTimeWentBack = true;
    qWarning().noquote() << QStringLiteral("serialnmea: The receiver's time went back from %1 to %2: Qt's NMEA "
                                           "reader drops its positions until their time is later than %1")
                                .arg(m_latestTime.toString(Qt::ISODate), time.toString(Qt::ISODate));
}

void SerialPositionSource::portErrorOccurred(QSerialPort::SerialPortError portError)
{
    // A timeout only ends a wait; NoError announces a cleared error.
    if (m_failed || portError == QSerialPort::NoError || portError == QSerialPort::TimeoutError)
        return;
    m_failed = true;
    qWarning().noquote() << "serialnmea: The receiver's port failed:" << m_port->errorString();
    // The port is in the middle of its own read: it is closed from the event loop.
    QMetaObject::invokeMethod(this, &SerialPositionSource::closeAfterError, Qt::QueuedConnection);
}

void SerialPositionSource::closeAfterError()
{
    if (m_port)
        m_port->close();
    m_error = ClosedError;
    Q_EMIT QGeoPositionInfoSource::error(ClosedError);
}
