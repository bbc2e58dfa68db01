/*
 * Keeps the device list on the GUI thread and runs a worker on the sensor thread, with queued
 * events as the link between the two. Commands leave as signals or as a device key, and the
 * worker's requests come back as events posted to the manager, carried out in the order they were
 * posted. Devices are matched by key rather than by pointer, because an item may be deleted
 * between a request and its execution. The constructor returns only once the worker is connected,
 * and the destructor joins the thread before the members it uses are destroyed.
 */
#include "BluetoothManager.h"

#include "AbstractLocationManager.h"
#include "BluetoothManagerImpl.h"
#include "QtBluetoothPlatform.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQmlContext>

BluetoothManager::BluetoothManager(GlobalSettings *settings, AbstractLocationManager *locationManager,
                                   DatabaseManager *database, QQmlApplicationEngine *engine,
                                   QObject *parent,
                                   std::shared_ptr<AbstractBluetoothPlatform> platform)
    : QThread(parent)
    , m_settings(settings)
    , m_locationManager(locationManager)
    , m_database(database)
    , m_engine(engine)
    , m_platform(platform ? std::move(platform) : std::make_shared<QtBluetoothPlatform>())
    , m_devices(new QQmlObjectListModel<BluetoothDeviceItem>(this))
{
    // The stored devices must be in the list before the thread starts, because run() copies the
    // list into the worker's own view.
    if (m_database)
        m_database->getBluetoothDevices(*m_devices);
    if (m_engine) {
        m_engine->rootContext()->setContextProperty(QStringLiteral("bluetoothDevices"), m_devices);
        m_engine->rootContext()->setContextProperty(QStringLiteral("BluetoothManager"), this);
    }
    start(QThread::LowPriority);
    // Blocks until run() has made its connections. Without this a signal emitted right after
    // construction would have no receiver, and sendKeyToWorker() counts on m_worker being set.
    m_workerListens.acquire();
}

BluetoothManager::~BluetoothManager()
{
    // quit() only asks the event loop in run() to return; wait() then blocks until the worker is
    // deleted, which holds the manager and the platform as plain pointers.
    quit();
    wait();
}

void BluetoothManager::run()
{
    // Created here and not in the constructor, so that the worker belongs to the sensor thread and
    // its queued slots run there.
    auto *worker = new BluetoothManagerImpl(this, m_locationManager.data(), m_platform.get());
    m_worker.reset(worker);
    // The GUI thread still waits on the semaphore, so the list cannot change between this copy and
    // the first queued command.
    worker->takeList();

    // The manager object lives on the GUI thread although run() does not, so these signals are
    // queued there. signal_addDevice shares that queue with the events changeItem() posts: a
    // change requested after a device was added finds its item.
    connect(worker, &BluetoothManagerImpl::signal_isSearching, this, &BluetoothManager::slot_isSearching);
    connect(worker, &BluetoothManagerImpl::showMessageBox, this, &BluetoothManager::showMessageBox);
    connect(worker, &BluetoothManagerImpl::signal_addDevice, this, &BluetoothManager::slot_addDevice);

    connect(this, &BluetoothManager::startDeviceDiscovery, worker,
            &BluetoothManagerImpl::slot_startDeviceDiscovery);
    connect(this, &BluetoothManager::stopDeviceDiscovery, worker,
            &BluetoothManagerImpl::slot_stopDeviceDiscovery);
    // With the manager as context the lambda runs on the GUI thread, where the item pointer can
    // still be checked. The worker is given the key alone.
    connect(this, &BluetoothManager::pairDevice, this, [this](BluetoothDeviceItem *device) {
        sendKeyToWorker(device, &BluetoothManagerImpl::slot_pairDevice);
    });
    connect(this, &BluetoothManager::unpairDevice, this, [this](BluetoothDeviceItem *device) {
        sendKeyToWorker(device, &BluetoothManagerImpl::slot_unpairDevice);
    });
    connect(this, &BluetoothManager::changeBluetoothState, worker,
            &BluetoothManagerImpl::slot_changeBluetoothState);
    if (m_locationManager)
        connect(m_locationManager.data(), &AbstractLocationManager::isRecordingChanged, worker,
                &BluetoothManagerImpl::slot_recordingStateChanged);
    if (m_settings)
        connect(m_settings.data(), &GlobalSettings::filterSensorDataChanged, worker,
                &BluetoothManagerImpl::slot_filterSensorDataChanged);
    // Read on the GUI thread after the connections exist, so that every
    // later change reaches the worker after this state.
    QMetaObject::invokeMethod(this, &BluetoothManager::sendStateToWorker, Qt::QueuedConnection);
    m_workerListens.release();
    // Comes after the release, so that the constructor does not wait for the platform. Commands
    // queued meanwhile are delivered only by exec(), so the discovery object exists before the
    // first of them runs.
    worker->createDiscovery();

    exec();

    // Deletes the worker, and with it the platform's objects, on this thread.
    m_worker.reset();
}

void BluetoothManager::sendStateToWorker()
{
    const bool recording = m_locationManager && m_locationManager->isRecording();
    const bool enabled = m_settings && m_settings->enableBluetooth();
    const bool filter = m_settings && m_settings->filterSensorData();
    // m_worker is empty once run() has ended; the state is then dropped.
    if (BluetoothManagerImpl *worker = m_worker.data()) {
        QMetaObject::invokeMethod(worker, [worker, recording, enabled, filter] {
            worker->takeState(recording, enabled, filter);
        }, Qt::QueuedConnection);
    }
}

void BluetoothManager::sendKeyToWorker(BluetoothDeviceItem *device,
                                       void (BluetoothManagerImpl::*slot)(const QString &))
{
    // The list changes on this thread only: an item found in it is alive here,
    // while by the time the worker runs it may be gone.
    if (!device || !m_devices->toList().contains(device))
        return;
    BluetoothManagerImpl *worker = m_worker.data();
    // The key is read now and copied into the call, so the worker never touches the item.
    QMetaObject::invokeMethod(worker, [worker, slot, key = device->getKey()] { (worker->*slot)(key); },
                              Qt::QueuedConnection);
}

void BluetoothManager::slot_isSearching(bool isSearching)
{
    // The worker reports its state at every start, stop, finish and error without comparing. A
    // stop followed by a finish sends false twice, and QML sees one change.
    if (m_isSearching == isSearching)
        return;
    m_isSearching = isSearching;
    Q_EMIT isSearchingChanged(isSearching);
}

void BluetoothManager::slot_addDevice(const QString &name, const QString &address, int deviceType)
{
    QMutexLocker locker(&m_listMutex);
    // A platform may report a device again before the first report is listed.
    if (findItem(address + name))
        return;
    auto *item = new BluetoothDeviceItem;
    item->update_name(name);
    item->update_address(address);
    if (deviceType != BluetoothDeviceItem::DeviceType_Unkown)
        item->update_deviceType(BluetoothDeviceItem::DeviceType(deviceType));
    // Matches the worker's view, which notes a newly reported device as not paired but connected.
    item->update_isConnected(true);
    m_devices->append(item);
}

BluetoothDeviceItem *BluetoothManager::findItem(const QString &key) const
{
    for (BluetoothDeviceItem *item : m_devices->toList()) {
        if (item->getKey() == key)
            return item;
    }
    return nullptr;
}

void BluetoothManager::changeItem(const QString &key,
                                  std::function<void(BluetoothDeviceItem *)> change,
                                  Storage storage)
{
    // Only posts the work, so the caller's own view of the list is untouched when this returns. If
    // the item has left the list by then, neither the change nor the storage step happens.
    QMetaObject::invokeMethod(this, [this, key, change, storage] {
        BluetoothDeviceItem *item = nullptr;
        {
            // The mutex covers the lookup and the change only, so that a database write does not
            // hold up a thread waiting for the list.
            QMutexLocker locker(&m_listMutex);
            item = findItem(key);
            if (item)
                change(item);
        }
        // Items are deleted on this thread only, so the item is still alive.
        if (!item || !m_database)
            return;
        // The sensor works on as paired or not for this run; the user
        // learns that the next start will see it otherwise.
        GlobalLanguageHandler *language = GlobalLanguageHandler::getInstance();
        if (storage == StoreItem && !m_database->addBluetoothDevice(item))
            Q_EMIT showMessageBox(language->refusedWriteMessage(
                                      tr("The pairing of the sensor \"%1\" was not saved.").arg(item->name())),
                                  language->errorTitle());
        else if (storage == DeleteItem && !m_database->deleteBluetoothDevice(item))
            Q_EMIT showMessageBox(language->refusedWriteMessage(
                                      tr("The pairing of the sensor \"%1\" was not removed.").arg(item->name())),
                                  language->errorTitle());
    }, Qt::QueuedConnection);
}

void BluetoothManager::restartList()
{
    QMetaObject::invokeMethod(this, [this] {
        QMutexLocker locker(&m_listMutex);
        // The loop walks its own copy, because remove() changes the model's list underneath it.
        const QList<BluetoothDeviceItem *> items = m_devices->toList();
        for (BluetoothDeviceItem *item : items) {
            item->update_isConnected(false);
            if (!item->isPaired())
                m_devices->remove(item);
        }
    }, Qt::QueuedConnection);
}

void BluetoothManager::dropUnpairedItems()
{
    QMetaObject::invokeMethod(this, [this] {
        QMutexLocker locker(&m_listMutex);
        const QList<BluetoothDeviceItem *> items = m_devices->toList();
        for (BluetoothDeviceItem *item : items) {
            if (!item->isPaired())
                m_devices->remove(item);
        }
    }, Qt::QueuedConnection);
}

void BluetoothManager::removeItem(const QString &key)
{
    QMetaObject::invokeMethod(this, [this, key] {
        QMutexLocker locker(&m_listMutex);
        // A key that is no longer listed is ignored, so a second request for the same device does
        // no harm.
        if (BluetoothDeviceItem *item = findItem(key))
            m_devices->remove(item);
    }, Qt::QueuedConnection);
}
