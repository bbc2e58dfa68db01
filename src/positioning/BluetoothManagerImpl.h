#pragma once

#include "AbstractBluetoothPlatform.h"
#include "BluetoothMeasurementDecoder.h"
#include "SensorDataFilter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <memory>

class AbstractLocationManager;
class BluetoothDeviceItem;
class BluetoothManager;

/**
 * The worker of the BluetoothManager, living on the Bluetooth sensor thread:
 * it runs discoveries, connects the paired devices while a track records,
 * switches on the notifications of their measurement characteristics and
 * hands the decoded heart rate and cadence to the location manager.
 *
 * It owns the platform's objects and never touches the GUI thread's objects
 * other than through the manager: it reads the keys of the listed items under
 * the manager's list mutex and asks the manager for every change of an item.
 * It keeps its own copies of the recording state and of the settings
 * `enableBluetooth` and `filterSensorData`, which reach it as queued calls.
 */
class BluetoothManagerImpl : public QObject
{
    Q_OBJECT

public:
    /// Neither @p manager, @p locationManager nor @p platform is owned; all outlive the worker.
    BluetoothManagerImpl(BluetoothManager *manager, AbstractLocationManager *locationManager,
                         AbstractBluetoothPlatform *platform);
    ~BluetoothManagerImpl() override;

    /**
     * Makes the platform's discovery; before any slot runs. Apart from the
     * constructor, as the platform may take its time, while the manager
     * waits only for the worker to exist.
     */
    void createDiscovery();
    /// Takes the device list as the manager loaded it; before any slot runs.
    void takeList();
    /// Takes the state of the GUI thread's objects at once, as the manager read it.
    void takeState(bool recording, bool enableBluetooth, bool filterSensorData);

public Q_SLOTS:
    void slot_startDeviceDiscovery(bool showErrors);
    void slot_stopDeviceDiscovery();
    /// @name The device of @p key, as the manager read it from the item on the GUI thread.
    ///@{
    void slot_pairDevice(const QString &key);
    void slot_unpairDevice(const QString &key);
    ///@}
    void slot_changeBluetoothState(bool enabled);
    void slot_recordingStateChanged(bool recording);
    void slot_filterSensorDataChanged(bool filterSensorData);

    void addDevice(const QBluetoothDeviceInfo &info);
    void scanFinished();
    void deviceScanError(QBluetoothDeviceDiscoveryAgent::Error error);

Q_SIGNALS:
    void signal_isSearching(bool isSearching);
    void showMessageBox(const QString &message, const QString &title);
    void signal_addDevice(const QString &name, const QString &address, int deviceType);

private:
    using LinkPointer = QSharedPointer<AbstractBluetoothLeLink>;
    using ServicePointer = QSharedPointer<AbstractBluetoothLeService>;

    void update_isSearching(bool isSearching);
    /// A track records and Bluetooth is on: found paired devices connect and report.
    bool doStartMeasurements() const;
    static QString getKeyForBluetoothDeviceInfo(const QBluetoothDeviceInfo &info);
    void stopBluetoothFull();

    /// Connects the discovered device of @p key anew.
    void pairDeviceWithKey(const QString &key);
    /// Whether the list holds, or is about to hold, an item of @p key.
    bool isListed(const QString &key) const;
    /// Forgets the devices that are not paired.
    void dropUnpaired();

    void controllerConnected(const QString &key, const QPointer<AbstractBluetoothLeLink> &link);
    /// Whether @p link is the one connecting the device of @p key now.
    bool isCurrentLink(const QString &key, const QPointer<AbstractBluetoothLeLink> &link) const;
    /// Whether @p service belongs to the link connecting the device of @p key now.
    bool isCurrentService(const QString &key, const QPointer<AbstractBluetoothLeService> &service) const;
    void controllerDisconnected(const QString &key, const QPointer<AbstractBluetoothLeLink> &link);
    /// The link of @p key failed: it is dropped like a lost one.
    void contollerError(const QString &key, const QPointer<AbstractBluetoothLeLink> &link,
                        QLowEnergyController::Error error);
    /**
     * Forgets @p link and its services when it is the current link of @p key:
     * the device shows out of reach, an unpaired one leaves the list, and
     * the next discovery that finds it pairs it anew.
     */
    void dropLink(const QString &key, const QPointer<AbstractBluetoothLeLink> &link);
    void serviceDiscovered(const QString &key, const QPointer<AbstractBluetoothLeLink> &link,
                           const QBluetoothUuid &service);
    void serviceStateChanged(const QString &key, const QPointer<AbstractBluetoothLeService> &service,
                             QLowEnergyService::ServiceState state);
    void characteristicChanged(const QString &key, const QBluetoothUuid &characteristic,
                               const QByteArray &value);
    /// Passes @p value through @p filter when filtering is on, making the filter on first use.
    short filtered(std::unique_ptr<SensorDataFilter> &filter, short value);

    BluetoothManager *m_manager;
    AbstractLocationManager *m_locationManager;
    AbstractBluetoothPlatform *m_platform;
    QSharedPointer<AbstractBluetoothDiscovery> m_discovery;

    bool m_showErrors = true;
    bool m_recording = false;
    bool m_enableBluetooth = false;
    bool m_filterSensorData = false;

    /// The list as the worker's own changes leave it, ahead of the manager's
    /// list, which follows them on the GUI thread.
    struct ListedDevice
    {
        bool isPaired;
        bool isConnected;
    };
    QHash<QString, ListedDevice> m_listed;
    QHash<QString, QBluetoothDeviceInfo> m_discoveredDevices;
    QHash<QString, LinkPointer> m_controllers;
    QHash<QString, QList<ServicePointer>> m_services;
    BluetoothMeasurementDecoder m_decoder;
    std::unique_ptr<SensorDataFilter> m_heartRateFilter;
    std::unique_ptr<SensorDataFilter> m_cadenceFilter;
};
