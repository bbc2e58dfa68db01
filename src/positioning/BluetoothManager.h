#pragma once

#include "BluetoothDeviceItem.h"

#include <QQmlObjectListModel.h>

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSharedPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class AbstractBluetoothPlatform;
class AbstractLocationManager;
class BluetoothManagerImpl;
class DatabaseManager;
class GlobalSettings;
class QQmlApplicationEngine;

/**
 * The Bluetooth LE sensors of the program: heart-rate belts and cadence
 * sensors found nearby, the ones the user paired (remembered in the table
 * BLUETOOTH), connected while a track records and `enableBluetooth` is on, and
 * their readings handed to the location manager for the recorded points.
 *
 * The manager lives on the GUI thread: it owns the device list
 * ("bluetoothDevices") and forwards every command to its worker, which runs
 * on the manager's own thread, the Bluetooth sensor thread, and owns the
 * platform's objects. Every change of the list or of an item, and every
 * storage call that changes an item, runs on the GUI thread under the list
 * mutex, in the order the worker asks for them; the worker decides on its own
 * view of the list, which these changes follow.
 *
 * The settings, the location manager and the database must outlive the
 * manager: the worker calls them until the manager's destructor has joined
 * the thread.
 */
class BluetoothManager : public QThread
{
    Q_OBJECT
    /// A discovery is running.
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)

public:
    /**
     * Loads the stored devices into the list, publishes the list as
     * "bluetoothDevices" and the manager as "BluetoothManager" on the root
     * context of @p engine (when given) and starts the sensor thread. Without
     * @p platform the system's Bluetooth through Qt is used.
     */
    BluetoothManager(GlobalSettings *settings, AbstractLocationManager *locationManager,
                     DatabaseManager *database, QQmlApplicationEngine *engine,
                     QObject *parent = nullptr,
                     std::shared_ptr<AbstractBluetoothPlatform> platform = nullptr);
    /// Ends the sensor thread and waits for it, so that its worker is gone first.
    ~BluetoothManager() override;

    bool isSearching() const { return m_isSearching; }
    QQmlObjectListModel<BluetoothDeviceItem> *devices() const { return m_devices; }

Q_SIGNALS:
    void isSearchingChanged(bool isSearching);
    /// Starts a discovery; with @p showErrors its errors reach showMessageBox(), else the log.
    void startDeviceDiscovery(bool showErrors);
    void stopDeviceDiscovery();
    /// Bluetooth was switched on or off in the settings.
    void changeBluetoothState(bool enabled);
    void pairDevice(BluetoothDeviceItem *device);
    void unpairDevice(BluetoothDeviceItem *device);
    /// A message for the user, titled @p title.
    void showMessageBox(const QString &message, const QString &title);

protected:
    void run() override;

private Q_SLOTS:
    void slot_isSearching(bool isSearching);
    void slot_addDevice(const QString &name, const QString &address, int deviceType);

private:
    friend class BluetoothManagerImpl;

    /// What follows the change of an item in the database.
    enum Storage { NoStorage, StoreItem, DeleteItem };

    /// @name Called from the worker; the changes run later on the GUI thread under the list mutex.
    ///@{
    /// Calls @p change with the item of @p key, if it is still listed, then
    /// stores or deletes its row as @p storage says, after the mutex is released.
    void changeItem(const QString &key, std::function<void(BluetoothDeviceItem *)> change,
                    Storage storage = NoStorage);
    /// Marks every item as not connected and drops the ones not paired (start of a discovery).
    void restartList();
    /// Drops the items that are not paired (full stop).
    void dropUnpairedItems();
    /// Drops the item of @p key from the list.
    void removeItem(const QString &key);
    /// The listed item of @p key, or null; the caller holds the list mutex.
    BluetoothDeviceItem *findItem(const QString &key) const;
    ///@}

    /// Hands the settings and recording state to the worker, read now on the GUI thread.
    void sendStateToWorker();
    /// Calls @p slot of the worker with the key of @p device, when @p device is listed.
    void sendKeyToWorker(BluetoothDeviceItem *device, void (BluetoothManagerImpl::*slot)(const QString &));

    bool m_isSearching = false;
    QPointer<GlobalSettings> m_settings;
    QPointer<AbstractLocationManager> m_locationManager;
    QPointer<DatabaseManager> m_database;
    QPointer<QQmlApplicationEngine> m_engine;
    std::shared_ptr<AbstractBluetoothPlatform> m_platform;
    QMutex m_listMutex;
    QQmlObjectListModel<BluetoothDeviceItem> *m_devices;
    QSharedPointer<BluetoothManagerImpl> m_worker;
    /// Released by the thread once the worker listens, so that no command is lost.
    QSemaphore m_workerListens;
};
