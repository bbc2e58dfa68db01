#pragma once

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>

/**
 * What the Bluetooth sensor worker needs of the platform: a discovery of
 * nearby devices, and per device one LE link with its service objects.
 *
 * The program uses Qt Bluetooth (QtBluetoothPlatform); tests play scripted
 * devices through the same faces. Every object is made without parent on the
 * thread that asks for it, the Bluetooth sensor thread, and used only there.
 */

/// A search for nearby devices.
class AbstractBluetoothDiscovery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Starts a search; a failure may be reported before this returns.
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void deviceDiscovered(const QBluetoothDeviceInfo &info);
    void finished();
    void error(QBluetoothDeviceDiscoveryAgent::Error error);
};

/// One standard service of a connected device.
class AbstractBluetoothLeService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QBluetoothUuid serviceUuid() const = 0;
    /// Learns the characteristics and descriptors; stateChanged() tells when they are known.
    virtual void discoverDetails() = 0;
    /// Whether the service offers @p characteristic.
    virtual bool hasCharacteristic(const QBluetoothUuid &characteristic) const = 0;
    /**
     * Writes @p value to the Client Characteristic Configuration descriptor
     * (0x2902) of @p characteristic; false, writing nothing, when the
     * characteristic has no such descriptor.
     */
    virtual bool writeClientConfiguration(const QBluetoothUuid &characteristic,
                                          const QByteArray &value) = 0;

Q_SIGNALS:
    void stateChanged(QLowEnergyService::ServiceState state);
    /// A notification: the characteristic's new value.
    void characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value);
    void descriptorWritten();
};

/// The LE link to one device, as a central.
class AbstractBluetoothLeLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    virtual void discoverServices() = 0;
    /// A new service object for @p service, owned by the caller; null when the device has none.
    virtual AbstractBluetoothLeService *createServiceObject(const QBluetoothUuid &service) = 0;

Q_SIGNALS:
    void connected();
    void disconnected();
    void serviceDiscovered(const QBluetoothUuid &service);
    void discoveryFinished();
    void error(QLowEnergyController::Error error);
};

/// Makes the platform objects; shared between the GUI thread and the sensor thread.
class AbstractBluetoothPlatform
{
public:
    virtual ~AbstractBluetoothPlatform() = default;

    /// A new discovery, owned by the caller.
    virtual AbstractBluetoothDiscovery *createDiscovery() = 0;
    /// A new, unconnected link to @p device, owned by the caller.
    virtual AbstractBluetoothLeLink *createCentral(const QBluetoothDeviceInfo &device) = 0;
};
