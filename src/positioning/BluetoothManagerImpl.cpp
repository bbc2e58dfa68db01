/*
 * Finds Bluetooth LE sensors, connects to them and turns their notifications into heart-rate and
 * cadence readings for the location manager. A reported device is listed, then linked; each known
 * service on the link is examined and, once its notifications are switched on, the device counts
 * as paired and is stored. Decisions rest on m_listed, the worker's own view of the device list,
 * and each change to it is followed by a request that makes the manager repeat it on the GUI
 * thread. Links and services are held by device key, and signals from a link that is no longer the
 * held one are ignored.
 */
#include "BluetoothManagerImpl.h"

#include "AbstractLocationManager.h"
#include "BluetoothDeviceItem.h"
#include "BluetoothManager.h"

#include <DatabaseManager.h>

#include <QDateTime>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QtDebug>

namespace {

/// A standard service the worker accepts: its measurement characteristic and the device kind.
struct SensorService
{
    QBluetoothUuid::ServiceClassUuid service;
    QBluetoothUuid::CharacteristicType measurement; ///< 0: none
    BluetoothDeviceItem::DeviceType type;
};

// A service missing from this table is ignored in serviceDiscovered(). EnvironmentalSensing has no
// measurement: it still sets the device's type, but it subscribes to nothing and does not lead to
// pairing.
const SensorService SensorServices[] = {
    {QBluetoothUuid::HeartRate, QBluetoothUuid::HeartRateMeasurement,
     BluetoothDeviceItem::DeviceType_HeartRate},
    {QBluetoothUuid::RunningSpeedAndCadence, QBluetoothUuid::RSCMeasurement,
     BluetoothDeviceItem::DeviceType_RunningSpeedAndCadence},
    {QBluetoothUuid::CyclingSpeedAndCadence, QBluetoothUuid::CSCMeasurement,
     BluetoothDeviceItem::DeviceType_CyclingSpeedAndCadence},
    {QBluetoothUuid::CyclingPower, QBluetoothUuid::CyclingPowerMeasurement,
     BluetoothDeviceItem::DeviceType_CyclingPower},
    {QBluetoothUuid::LocationAndNavigation, QBluetoothUuid::LocationAndSpeed,
     BluetoothDeviceItem::DeviceType_LocationAndNavigation},
    {QBluetoothUuid::EnvironmentalSensing, QBluetoothUuid::CharacteristicType(0),
     BluetoothDeviceItem::DeviceType_EnvironmentalSensing},
};

// The result points into the constant table, so it stays valid; null means that the service is not
// supported.
const SensorService *sensorService(const QBluetoothUuid &uuid)
{
    for (const SensorService &known : SensorServices) {
        if (uuid == QBluetoothUuid(known.service))
            return &known;
    }
    return nullptr;
}

template <typename Enum>
const char *enumName(Enum value)
{
    // valueToKey() gives null for a value the enum does not name.
    return QMetaEnum::fromType<Enum>().valueToKey(value);
}

/// Drops the platform objects from the event loop, never inside one of their own signals.
template <typename T>
QSharedPointer<T> owned(T *object)
{
    return QSharedPointer<T>(object, &QObject::deleteLater);
}

} // namespace

BluetoothManagerImpl::BluetoothManagerImpl(BluetoothManager *manager,
                                           AbstractLocationManager *locationManager,
                                           AbstractBluetoothPlatform *platform)
    : m_manager(manager)
    , m_locationManager(locationManager)
    , m_platform(platform)
{
    // Qt can pass these types through queued signals only when they are registered.
    qRegisterMetaType<QBluetoothDeviceInfo>();
    qRegisterMetaType<QLowEnergyController::Error>();
    qRegisterMetaType<QBluetoothDeviceDiscoveryAgent::Error>();
}

// Must run on the sensor thread and before its event loop, because the start and stop slots use
// m_discovery without testing it.
void BluetoothManagerImpl::createDiscovery()
{
    m_discovery = owned(m_platform->createDiscovery());
    connect(m_discovery.data(), &AbstractBluetoothDiscovery::deviceDiscovered, this,
            &BluetoothManagerImpl::addDevice);
    connect(m_discovery.data(), &AbstractBluetoothDiscovery::error, this,
            &BluetoothManagerImpl::deviceScanError);
    connect(m_discovery.data(), &AbstractBluetoothDiscovery::finished, this,
            &BluetoothManagerImpl::scanFinished);
}

BluetoothManagerImpl::~BluetoothManagerImpl()
{
    // The services go before the links they came from.
    m_services.clear();
    m_controllers.clear();
}

// Only records the state; it starts no discovery and opens no link. Later changes arrive through
// the slots for each value.
void BluetoothManagerImpl::takeState(bool recording, bool enableBluetooth, bool filterSensorData)
{
    m_recording = recording;
    m_enableBluetooth = enableBluetooth;
    m_filterSensorData = filterSensorData;
}

void BluetoothManagerImpl::update_isSearching(bool isSearching)
{
    Q_EMIT signal_isSearching(isSearching);
}

// Decides both whether a reported device is connected without the user asking and whether a
// reading is passed on. A missing location manager gives false, so callers may use the pointer
// after a true result.
bool BluetoothManagerImpl::doStartMeasurements() const
{
    return m_locationManager && m_recording && m_enableBluetooth;
}

// Must build the same text as BluetoothDeviceItem::getKey(), address first and no separator, or
// reported devices would not match the stored ones. A sensor that advertises another name gets
// another key.
QString BluetoothManagerImpl::getKeyForBluetoothDeviceInfo(const QBluetoothDeviceInfo &info)
{
    return info.address().toString() + info.name();
}

void BluetoothManagerImpl::takeList()
{
    QMutexLocker locker(&m_manager->m_listMutex);
    for (const BluetoothDeviceItem *item : m_manager->m_devices->toList())
        m_listed.insert(item->getKey(), {item->isPaired(), item->isConnected()});
}

bool BluetoothManagerImpl::isListed(const QString &key) const
{
    return m_listed.contains(key);
}

// Does to the worker's view what restartList() and dropUnpairedItems() do to the GUI list; it has
// to run together with one of them, or the two views drift apart.
void BluetoothManagerImpl::dropUnpaired()
{
    for (auto it = m_listed.begin(); it != m_listed.end();) {
        if (it->isPaired)
            ++it;
        else
            it = m_listed.erase(it);
    }
}

void BluetoothManagerImpl::slot_startDeviceDiscovery(bool showErrors)
{
    m_showErrors = showErrors;
    // Forgets the earlier reports, so a device can be paired only after this discovery has
    // reported it again.
    m_discoveredDevices.clear();
    dropUnpaired();
    // Links in m_controllers are left alone, so a running sensor goes on reporting. It shows as
    // connected again once the discovery reports it or one of its services is subscribed.
    for (ListedDevice &device : m_listed)
        device.isConnected = false;
    m_manager->restartList();
    update_isSearching(true);
    m_discovery->start();
}

// Ends the search only; existing links and the listed devices stay.
void BluetoothManagerImpl::slot_stopDeviceDiscovery()
{
    update_isSearching(false);
    m_discovery->stop();
}

void BluetoothManagerImpl::stopBluetoothFull()
{
    update_isSearching(false);
    m_discovery->stop();
    for (const LinkPointer &link : qAsConst(m_controllers))
        link->disconnectFromDevice();
    // Emptying both maps also makes isCurrentLink() and isCurrentService() reject signals these
    // objects have already queued. The services go first, as in the destructor.
    m_services.clear();
    m_controllers.clear();
    m_discoveredDevices.clear();
    // The next recording starts without decoder state or smoothing left over from this one;
    // filtered() creates its filters again on demand.
    m_decoder.clear();
    m_heartRateFilter.reset();
    m_cadenceFilter.reset();
    dropUnpaired();
    m_manager->dropUnpairedItems();
}

// Switching Bluetooth on starts a search even when nothing records, so that devices can be listed
// and paired. Errors go to the log, as the user did not ask for this search.
void BluetoothManagerImpl::slot_changeBluetoothState(bool enabled)
{
    m_enableBluetooth = enabled;
    if (enabled)
        slot_startDeviceDiscovery(false);
    else
        stopBluetoothFull();
}

void BluetoothManagerImpl::slot_recordingStateChanged(bool recording)
{
    // Set before the discovery starts, because addDevice() checks it to decide whether to connect.
    m_recording = recording;
    if (!recording)
        stopBluetoothFull();
    else if (m_enableBluetooth)
        slot_startDeviceDiscovery(false);
}

void BluetoothManagerImpl::slot_filterSensorDataChanged(bool filterSensorData)
{
    m_filterSensorData = filterSensorData;
}

void BluetoothManagerImpl::addDevice(const QBluetoothDeviceInfo &info)
{
    qDebug() << "Got: " << info.name() << info.address().toString();
    // Devices without Low Energy support are left out entirely, since the links used here are LE
    // links.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString key = getKeyForBluetoothDeviceInfo(info);
    // Keeps the latest report for each key; pairDeviceWithKey() needs it to create the link.
    m_discoveredDevices.insert(key, info);

    if (!isListed(key)) {
        // A device seen for the first time is only listed, as not paired but connected. The code
        // below is for devices that were listed already, such as a stored sensor coming into
        // reach.
        m_listed.insert(key, {false, true});
        Q_EMIT signal_addDevice(info.name(), info.address().toString(),
                                BluetoothDeviceItem::DeviceType_Unkown);
        return;
    }
    m_listed[key].isConnected = true;
    m_manager->changeItem(key, [](BluetoothDeviceItem *item) { item->update_isConnected(true); });
    // A device that a discovery reports again while its link connects or runs keeps that link:
    // a new one would drop the connection and start its service discovery over.
    if (doStartMeasurements() && !m_controllers.contains(key))
        pairDeviceWithKey(key);
}

// Needs no running recording, unlike the automatic connection in addDevice(). The key may have
// left the list while the call was queued, hence the test.
void BluetoothManagerImpl::slot_pairDevice(const QString &key)
{
    if (isListed(key))
        pairDeviceWithKey(key);
}

// Opens a link; it does not yet mark the device as paired. That happens in serviceStateChanged(),
// once a measurement has been subscribed.
void BluetoothManagerImpl::pairDeviceWithKey(const QString &key)
{
    const auto discovered = m_discoveredDevices.constFind(key);
    if (discovered == m_discoveredDevices.constEnd()) {
        qWarning() << key + QStringLiteral(" is not online");
        return;
    }
    // take() removes the old link from the map before it is disconnected, so its disconnected
    // signal is not mistaken for the loss of the new link.
    if (const LinkPointer old = m_controllers.take(key)) {
        old->disconnectFromDevice();
        m_services.remove(key);
    }

    const LinkPointer link = owned(m_platform->createCentral(*discovered));
    // The lambdas hold the link weakly: a shared pointer stored in the link's own connections
    // would keep the link alive for good.
    const QPointer<AbstractBluetoothLeLink> weakLink = link.data();
    connect(link.data(), &AbstractBluetoothLeLink::serviceDiscovered, this,
            [this, key, weakLink](const QBluetoothUuid &service) {
                serviceDiscovered(key, weakLink, service);
            });
    connect(link.data(), &AbstractBluetoothLeLink::discoveryFinished, this,
            [key] { qDebug() << key << " service discovery finished"; });
    connect(link.data(), &AbstractBluetoothLeLink::connected, this,
            [this, key, weakLink] { controllerConnected(key, weakLink); });
    connect(link.data(), &AbstractBluetoothLeLink::disconnected, this,
            [this, key, weakLink] { controllerDisconnected(key, weakLink); });
    connect(link.data(), &AbstractBluetoothLeLink::error, this,
            [this, key, weakLink](QLowEnergyController::Error error) { contollerError(key, weakLink, error); });
    // The link must be in the map before it connects, because controllerConnected() and the other
    // handlers act only on the link held there.
    m_controllers.insert(key, link);
    link->connectToDevice();
}

void BluetoothManagerImpl::controllerConnected(const QString &key, const QPointer<AbstractBluetoothLeLink> &link)
{
    if (isCurrentLink(key, link))
        link->discoverServices();
}

bool BluetoothManagerImpl::isCurrentLink(const QString &key, const QPointer<AbstractBluetoothLeLink> &link) const
{
    // A link that a stop or a new pairing dropped lives until its deferred
    // deletion, and its signals already queued still arrive.
    return link && m_controllers.value(key).data() == link.data();
}

// Compares object identity, so a service that was replaced by a newer object with the same UUID no
// longer counts.
bool BluetoothManagerImpl::isCurrentService(const QString &key,
                                            const QPointer<AbstractBluetoothLeService> &service) const
{
    for (const ServicePointer &held : m_services.value(key)) {
        if (held.data() == service.data())
            return true;
    }
    return false;
}

void BluetoothManagerImpl::serviceDiscovered(const QString &key,
                                             const QPointer<AbstractBluetoothLeLink> &link,
                                             const QBluetoothUuid &uuid)
{
    if (!link || !isListed(key)) {
        qWarning() << "devicePointer or control is NULL in serviceDiscovered()";
        return;
    }
    // Else a recording stopped while connecting would leave the device reporting.
    if (!isCurrentLink(key, link) || !sensorService(uuid))
        return;

    QList<ServicePointer> &services = m_services[key];
    // A link may report the same service again; the old object is dropped, so that one object per
    // UUID remains and readings are not delivered twice.
    for (int i = 0; i < services.size(); ++i) {
        if (services.at(i)->serviceUuid() == uuid) {
            services.removeAt(i);
            break;
        }
    }
    const ServicePointer service = owned(link->createServiceObject(uuid));
    if (!service)
        return;
    const QPointer<AbstractBluetoothLeService> weakService = service.data();
    connect(service.data(), &AbstractBluetoothLeService::stateChanged, this,
            [this, key, weakService](QLowEnergyService::ServiceState state) {
                serviceStateChanged(key, weakService, state);
            });
    connect(service.data(), &AbstractBluetoothLeService::characteristicChanged, this,
            [this, key](const QBluetoothUuid &characteristic, const QByteArray &value) {
                characteristicChanged(key, characteristic, value);
            });
    // Appended before the details are requested, since serviceStateChanged() ignores a service it
    // does not find in this list.
    services.append(service);
    service->discoverDetails();
}

void BluetoothManagerImpl::serviceStateChanged(const QString &key,
                                               const QPointer<AbstractBluetoothLeService> &service,
                                               QLowEnergyService::ServiceState state)
{
    if (!service || !isListed(key)) {
        qWarning() << "The service or devicePointer is NULL";
        return;
    }
    if (state != QLowEnergyService::ServiceDiscovered || !isCurrentService(key, service))
        return;
    const SensorService *known = sensorService(service->serviceUuid());
    if (!known)
        return;

    const BluetoothDeviceItem::DeviceType type = known->type;
    // The type is shown even if the subscription below fails. With several known services on one
    // device, the one whose details arrive last sets the type.
    m_manager->changeItem(key, [type](BluetoothDeviceItem *item) { item->update_deviceType(type); });
    const QBluetoothUuid measurement(known->measurement);
    if (known->measurement == 0 || !service->hasCharacteristic(measurement)) {
        qWarning() << "No valid sensor data found (serviceChar)";
        return;
    }
    // The bytes 01 00 are the value 1 in little-endian order, which switches notifications on in
    // the standard client configuration descriptor. If the request is refused, the device is not
    // marked as paired.
    if (!service->writeClientConfiguration(measurement, QByteArray::fromHex("0100")))
        return;
    qDebug() << key << enumName(type);
    // A new device goes from {false, true} to {true, true} here. A stored sensor passes through
    // here as well each time it reconnects, so addBluetoothDevice() must cope with a device it
    // already holds.
    m_listed[key] = {true, true};
    m_manager->changeItem(
        key,
        [](BluetoothDeviceItem *item) {
            item->update_isPaired(true);
            item->update_isConnected(true);
        },
        BluetoothManager::StoreItem);
}

void BluetoothManagerImpl::controllerDisconnected(const QString &key,
                                                  const QPointer<AbstractBluetoothLeLink> &link)
{
    qWarning() << "Bluetooth device disconnected";
    dropLink(key, link);
}

void BluetoothManagerImpl::contollerError(const QString &key, const QPointer<AbstractBluetoothLeLink> &link,
                                          QLowEnergyController::Error error)
{
    qDebug() << "contollerError: " << enumName(error);
    // Qt reports a connection that failed with the error alone, never with
    // disconnected(): kept, the dead link would stop every later discovery
    // from pairing the device again.
    dropLink(key, link);
}

// Shared end of a lost and of a failed connection. A paired device stays listed as not connected,
// and a later report can link it again; a device that is not paired leaves both lists.
void BluetoothManagerImpl::dropLink(const QString &key, const QPointer<AbstractBluetoothLeLink> &link)
{
    // A link replaced by a new pairing says nothing about the new one.
    if (!isCurrentLink(key, link))
        return;
    // Deleted later: the link is emitting the signal that brought us here.
    m_controllers.remove(key);
    m_services.remove(key);
    const auto listed = m_listed.find(key);
    if (listed == m_listed.end())
        return;
    listed->isConnected = false;
    m_manager->changeItem(key, [](BluetoothDeviceItem *item) { item->update_isConnected(false); });
    // The iterator is still valid, because changeItem() only posts its work and does not touch
    // m_listed.
    if (!listed->isPaired) {
        m_listed.erase(listed);
        m_manager->removeItem(key);
    }
}

void BluetoothManagerImpl::slot_unpairDevice(const QString &key)
{
    const auto listed = m_listed.find(key);
    if (listed == m_listed.end())
        return;
    // Read before any change; it also is true for a device that was merely seen by the discovery
    // and has no link.
    const bool isConnected = listed->isConnected;
    listed->isPaired = false;
    // The row goes in both cases: a device left stored would come back as
    // paired at the next start and connect during recordings.
    m_manager->changeItem(key, [](BluetoothDeviceItem *item) { item->update_isPaired(false); },
                          BluetoothManager::DeleteItem);
    if (!isConnected) {
        m_listed.erase(listed);
        // Posted after the deletion of the row: in the other order the item would be gone when
        // changeItem() looks it up, and the row would stay.
        m_manager->removeItem(key);
        return;
    }
    // The new discovery clears the unpaired device from both lists and can then find it afresh as
    // an unknown one. It keeps the error display chosen for the last search. A connected device
    // without a link simply stays listed as not paired.
    if (const LinkPointer link = m_controllers.value(key)) {
        link->disconnectFromDevice();
        slot_startDeviceDiscovery(m_showErrors);
    }
}

void BluetoothManagerImpl::characteristicChanged(const QString &key,
                                                 const QBluetoothUuid &characteristic,
                                                 const QByteArray &value)
{
    // A device paired outside a recording may already send values; they are dropped before they
    // reach the decoder.
    if (!doStartMeasurements() || !isListed(key))
        return;
    const BluetoothMeasurementDecoder::Measurement measurement =
        m_decoder.decode(key, characteristic, value, QDateTime::currentMSecsSinceEpoch());
    switch (measurement.kind) {
    case BluetoothMeasurementDecoder::Measurement::HeartRate:
        // Called directly on the sensor thread, not queued to the GUI thread.
        m_locationManager->heartRateUpdated(filtered(m_heartRateFilter, measurement.value));
        break;
    case BluetoothMeasurementDecoder::Measurement::Cadence:
        m_locationManager->cadenceUpdated(filtered(m_cadenceFilter, measurement.value));
        break;
    case BluetoothMeasurementDecoder::Measurement::CadenceRestart:
        // Empties the smoothing buffer, so that cadences from before the restart do not weigh on
        // the next ones.
        if (m_cadenceFilter)
            m_cadenceFilter->ResetBuffer();
        break;
    case BluetoothMeasurementDecoder::Measurement::Nothing:
        break;
    }
}

// With filtering off the value passes unchanged and the filter is not fed. The filter is created
// at the first value that needs it, so it starts empty after a full stop.
short BluetoothManagerImpl::filtered(std::unique_ptr<SensorDataFilter> &filter, short value)
{
    if (!m_filterSensorData)
        return value;
    if (!filter)
        filter = std::make_unique<SensorDataFilter>(16);
    // The mean of 16-bit values fits 16 bits.
    return short(filter->FilterSensorData(value));
}

void BluetoothManagerImpl::scanFinished()
{
    update_isSearching(false);
    qDebug() << "scanFinished()";
}

// An error also ends the search, whether it is shown or logged. m_showErrors comes from the latest
// start, so searches started by a recording or by the settings report to the log.
void BluetoothManagerImpl::deviceScanError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    QString message;
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::InputOutputError:
        message = tr("Writing or reading from the device resulted in an error.");
        break;
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        message = tr("The Bluetooth adapter is powered off. Please power it on.");
        break;
    default:
        message = tr("An unknown error has occurred.");
        break;
    }
    if (m_showErrors)
        Q_EMIT showMessageBox(message, tr("Error"));
    else
        qWarning().noquote() << QStringLiteral("deviceScanError: %1, %2")
                                    .arg(QLatin1String(enumName(error)), message);
    update_isSearching(false);
}
