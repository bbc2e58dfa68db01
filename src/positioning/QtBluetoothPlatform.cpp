/*
 * Puts Qt's device search, Low Energy controller and Low Energy services behind the abstract
 * Bluetooth interfaces. Calls go straight down to the wrapped Qt object, and its signals come back
 * up as the signals of the interface. The usual path is a search, a link to a device found,
 * discovery of its services, then a service object whose details must be discovered before its
 * characteristics can be used. Each wrapper is the parent of the Qt object it wraps, so deleting
 * the wrapper ends both.
 */
#include "QtBluetoothPlatform.h"

#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>
#include <QScopedPointer>

namespace {

class QtBluetoothDiscovery : public AbstractBluetoothDiscovery
{
public:
    void start() override { agent()->start(); }
    void stop() override
    {
        // Stopping before the first search must not create the agent, so this does not go through
        // agent().
        if (m_agent)
            m_agent->stop();
    }

private:
    // Qt looks for the Bluetooth daemon when the agent is made and warns where
    // there is none, so the agent is made at the first search: with Bluetooth
    // switched off the program never asks.
    QBluetoothDeviceDiscoveryAgent *agent()
    {
        if (!m_agent) {
            m_agent = new QBluetoothDeviceDiscoveryAgent(this);
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                    &AbstractBluetoothDiscovery::deviceDiscovered);
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this,
                    &AbstractBluetoothDiscovery::finished);
            // In this class error() is also the name of a getter, so the signal has to be picked
            // by its parameter type.
            connect(m_agent, QOverload<QBluetoothDeviceDiscoveryAgent::Error>::of(
                                 &QBluetoothDeviceDiscoveryAgent::error),
                    this, &AbstractBluetoothDiscovery::error);
        }
        return m_agent;
    }

    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
};

class QtBluetoothLeService : public AbstractBluetoothLeService
{
public:
    explicit QtBluetoothLeService(QLowEnergyService *service)
        : m_service(service)
    {
        // Takes over the service, which the controller hands out without a parent.
        m_service->setParent(this);
        connect(m_service, &QLowEnergyService::stateChanged, this,
                &AbstractBluetoothLeService::stateChanged);
        // Listeners get the UUID in place of Qt's characteristic object, so they need no Qt Low
        // Energy types to tell values apart.
        connect(m_service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic &characteristic, const QByteArray &value) {
                    Q_EMIT characteristicChanged(characteristic.uuid(), value);
                });
        connect(m_service, &QLowEnergyService::descriptorWritten, this,
                &AbstractBluetoothLeService::descriptorWritten);
    }

    QBluetoothUuid serviceUuid() const override { return m_service->serviceUuid(); }
    void discoverDetails() override { m_service->discoverDetails(); }

    bool hasCharacteristic(const QBluetoothUuid &characteristic) const override
    {
        // Qt returns an invalid characteristic for an unknown UUID, and also for a known one until
        // discoverDetails() has done its work.
        return m_service->characteristic(characteristic).isValid();
    }

    bool writeClientConfiguration(const QBluetoothUuid &characteristic,
                                  const QByteArray &value) override
    {
        // An invalid characteristic gives an invalid descriptor, so the one check below covers
        // both a missing characteristic and one that has no client configuration.
        const QLowEnergyDescriptor descriptor =
            m_service->characteristic(characteristic)
                .descriptor(QBluetoothUuid::ClientCharacteristicConfiguration);
        if (!descriptor.isValid())
            return false;
        // The write is only started here: true means it was requested, and descriptorWritten()
        // reports its success later. In the Bluetooth standard the bytes 01 00 turn notifications
        // on.
        m_service->writeDescriptor(descriptor, value);
        return true;
    }

private:
    QLowEnergyService *m_service;
};

class QtBluetoothLeLink : public AbstractBluetoothLeLink
{
public:
    explicit QtBluetoothLeLink(const QBluetoothDeviceInfo &device)
        : m_controller(QLowEnergyController::createCentral(device, this))
    {
        // All signals are connected in the constructor, before a caller can start connecting, so
        // no early one is missed.
        connect(m_controller, &QLowEnergyController::connected, this,
                &AbstractBluetoothLeLink::connected);
        connect(m_controller, &QLowEnergyController::disconnected, this,
                &AbstractBluetoothLeLink::disconnected);
        connect(m_controller, &QLowEnergyController::serviceDiscovered, this,
                &AbstractBluetoothLeLink::serviceDiscovered);
        connect(m_controller, &QLowEnergyController::discoveryFinished, this,
                &AbstractBluetoothLeLink::discoveryFinished);
        connect(m_controller,
                QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error), this,
                &AbstractBluetoothLeLink::error);
    }

    void connectToDevice() override { m_controller->connectToDevice(); }
    void disconnectFromDevice() override { m_controller->disconnectFromDevice(); }
    void discoverServices() override { m_controller->discoverServices(); }

    AbstractBluetoothLeService *createServiceObject(const QBluetoothUuid &service) override
    {
        // Qt gives null for a service that was not discovered on the device. That null is passed
        // on, because the wrapper's constructor uses its service at once.
        QLowEnergyService *object = m_controller->createServiceObject(service);
        return object ? new QtBluetoothLeService(object) : nullptr;
    }

private:
    QLowEnergyController *m_controller;
};

} // namespace

AbstractBluetoothDiscovery *QtBluetoothPlatform::createDiscovery()
{
    // Made without a parent, so the caller has to own it. No search runs until start().
    return new QtBluetoothDiscovery;
}

AbstractBluetoothLeLink *QtBluetoothPlatform::createCentral(const QBluetoothDeviceInfo &device)
{
    // Creates the controller but opens no connection; that waits for connectToDevice(). The caller
    // owns this object as well.
    return new QtBluetoothLeLink(device);
}
