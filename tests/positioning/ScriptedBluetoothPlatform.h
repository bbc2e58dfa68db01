#pragma once

#include <AbstractBluetoothPlatform.h>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QString>

class ScriptedDiscovery;
class ScriptedLeService;
class ScriptedLeLink;

/**
 * Bluetooth devices played from a script, behind the same faces as Qt
 * Bluetooth: a discovery reports the devices in range, links connect at once
 * and offer the scripted services, and notifications are fed by the test.
 *
 * The test thread sets the scene and feeds notifications; the objects it
 * makes live on the sensor thread and get everything as queued calls. Every
 * member function is thread-safe.
 */
class ScriptedBluetoothPlatform : public AbstractBluetoothPlatform
{
public:
    /// One service of a device: its measurement characteristic (null: none) and its 0x2902.
    struct Service
    {
        QBluetoothUuid uuid;
        QBluetoothUuid characteristic;
        bool hasClientConfiguration = true;
    };

    struct Device
    {
        QString name;
        QString address;
        bool lowEnergy = true;
        QList<Service> services;
    };

    static Device heartRateBelt();
    static Device cadenceSensor();
    static Device environmentalSensor();
    static Device beltWithoutClientConfiguration();
    static Device classicDevice();

    /// The devices a discovery finds from now on.
    void setDevicesInRange(const QList<Device> &devices);
    /// Makes discoveries fail with @p error at once (NoError: they succeed).
    void setDiscoveryError(QBluetoothDeviceDiscoveryAgent::Error error);
    /// Whether discoveries go on after reporting the devices, until stopped (false: they finish).
    void setDiscoveryKeepsRunning(bool keepsRunning);
    /// Sends @p value from @p characteristic of every connected device at @p address with notifications on.
    void notify(const QString &address, const QBluetoothUuid &characteristic, const QByteArray &value);
    /// The device at @p address drops every link.
    void dropLinks(const QString &address);
    /**
     * Links to the device at @p address that connect from now on fail with
     * @p error, as Qt reports it: the error alone, no disconnected()
     * (NoError: they connect).
     */
    void setConnectionError(const QString &address, QLowEnergyController::Error error);

    /**
     * While held, links keep their service discoveries instead of reporting
     * them; releaseServiceDiscoveries() queues the reports then, so that a
     * test can put them behind a command of its own.
     */
    void holdServiceDiscoveries(bool hold);
    /// Service discoveries held back so far.
    int heldServiceDiscoveries() const;
    /// Queues the reports of the held service discoveries on their links' thread.
    void releaseServiceDiscoveries();
    /**
     * Stops the links' thread in its event loop until resumeLinkThread(), so
     * that calls queued meanwhile run in the order they were queued. Needs a
     * live link; returns once the thread waits.
     */
    void pauseLinkThread();
    void resumeLinkThread();

    /// The values written to the 0x2902 descriptors of the device at @p address.
    QList<QByteArray> clientConfigurationWrites(const QString &address) const;
    /// Links made so far to the device at @p address.
    int linksMade(const QString &address) const;
    /// Whether notifications of the device at @p address are on.
    bool isNotifying(const QString &address) const;

    AbstractBluetoothDiscovery *createDiscovery() override;
    AbstractBluetoothLeLink *createCentral(const QBluetoothDeviceInfo &device) override;

private:
    friend class ScriptedDiscovery;
    friend class ScriptedLeService;
    friend class ScriptedLeLink;

    Device deviceAt(const QString &address) const;
    void recordWrite(const QString &address, const QByteArray &value);

    mutable QMutex m_mutex;
    QList<Device> m_inRange;
    QBluetoothDeviceDiscoveryAgent::Error m_discoveryError = QBluetoothDeviceDiscoveryAgent::NoError;
    bool m_discoveryKeepsRunning = false;
    QHash<QString, QList<QByteArray>> m_writes;
    QHash<QString, int> m_linksMade;
    QHash<QString, QLowEnergyController::Error> m_connectionErrors;
    /// Services with notifications on, and live links; members only while their objects live.
    QSet<ScriptedLeService *> m_notifying;
    QSet<ScriptedLeLink *> m_links;
    bool m_holdServiceDiscoveries = false;
    QList<ScriptedLeLink *> m_heldServiceDiscoveries;
    QSemaphore m_linkThreadPaused;
    QSemaphore m_linkThreadResumed;
};
