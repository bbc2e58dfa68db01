/*
 * Plays Bluetooth discovery, low-energy links and their services from state that a test sets,
 * without a radio. createDiscovery() and createCentral() hand out objects that read this state
 * under m_mutex and, apart from a discovery error, emit their signals from calls queued on their
 * own thread. Links and subscribed services register with the platform and leave it in their
 * destructors, so calls from another thread can reach them while they live. Values flow once a
 * service made by a link has had its client configuration written: notify() then reaches it.
 */
#include "ScriptedBluetoothPlatform.h"

#include <QMutexLocker>

namespace {

QBluetoothDeviceInfo infoOf(const ScriptedBluetoothPlatform::Device &device)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(device.address), device.name, 0);
    info.setCoreConfigurations(device.lowEnergy ? QBluetoothDeviceInfo::LowEnergyCoreConfiguration
                                                : QBluetoothDeviceInfo::BaseRateCoreConfiguration);
    return info;
}

// Queues the function on the object's thread. Qt drops the call if the object is destroyed first,
// so functions may capture that object as a bare pointer. Calls queued on one object from one
// thread run in order.
template <typename Function>
void later(QObject *object, Function function)
{
    QMetaObject::invokeMethod(object, function, Qt::QueuedConnection);
}

} // namespace

class ScriptedDiscovery : public AbstractBluetoothDiscovery
{
public:
    explicit ScriptedDiscovery(ScriptedBluetoothPlatform *platform)
        : m_platform(platform)
    {
    }

    void start() override
    {
        QMutexLocker locker(&m_platform->m_mutex);
        if (m_platform->m_discoveryError != QBluetoothDeviceDiscoveryAgent::NoError) {
            // As Qt's agent does without bluetoothd: before start() returns.
            const auto error = m_platform->m_discoveryError;
            // Unlocked before emitting, since a slot runs inside this call and may use platform
            // methods that take the mutex themselves.
            locker.unlock();
            Q_EMIT this->error(error);
            return;
        }
        const QList<ScriptedBluetoothPlatform::Device> devices = m_platform->m_inRange;
        const bool keepsRunning = m_platform->m_discoveryKeepsRunning;
        locker.unlock();
        // Makes any pass still queued stale. For example, start() sets 1 and queues a call
        // carrying 1; stop() sets 2, so that call finds 1 != 2 and reports nothing.
        ++m_generation;
        const int generation = m_generation;
        later(this, [this, devices, generation, keepsRunning] {
            if (generation != m_generation)
                return;
            for (const auto &device : devices)
                Q_EMIT deviceDiscovered(infoOf(device));
            if (!keepsRunning)
                Q_EMIT finished();
        });
    }

    void stop() override { ++m_generation; }

private:
    ScriptedBluetoothPlatform *m_platform;
    int m_generation = 0;
};

class ScriptedLeService : public AbstractBluetoothLeService
{
public:
    ScriptedLeService(ScriptedBluetoothPlatform *platform, const QString &address,
                      const ScriptedBluetoothPlatform::Service &service)
        : m_platform(platform)
        , m_address(address)
        , m_service(service)
    {
    }

    // Leaving m_notifying under the mutex keeps notify() and isNotifying() from meeting a
    // destroyed service.
    ~ScriptedLeService() override
    {
        QMutexLocker locker(&m_platform->m_mutex);
        m_platform->m_notifying.remove(this);
    }

    QString address() const { return m_address; }
    QBluetoothUuid serviceUuid() const override { return m_service.uuid; }

    void discoverDetails() override
    {
        later(this, [this] {
            Q_EMIT stateChanged(QLowEnergyService::DiscoveringServices);
            Q_EMIT stateChanged(QLowEnergyService::ServiceDiscovered);
        });
    }

    bool hasCharacteristic(const QBluetoothUuid &characteristic) const override
    {
        // A service scripted with a null characteristic has none, so even a null UUID does not
        // match.
        return !m_service.characteristic.isNull() && characteristic == m_service.characteristic;
    }

    bool writeClientConfiguration(const QBluetoothUuid &characteristic, const QByteArray &value) override
    {
        if (!hasCharacteristic(characteristic) || !m_service.hasClientConfiguration)
            return false;
        // Called before the block below because recordWrite() takes the mutex itself.
        m_platform->recordWrite(m_address, value);
        {
            QMutexLocker locker(&m_platform->m_mutex);
            // The bytes are the little-endian value 1, which enables notifications. Other values
            // are recorded but do not subscribe. The service is entered before descriptorWritten()
            // is queued, so a slot of that signal can already count on notify() reaching it.
            if (value == QByteArray::fromHex("0100"))
                m_platform->m_notifying.insert(this);
        }
        later(this, [this] { Q_EMIT descriptorWritten(); });
        return true;
    }

    // Needs no null check: a service gets into m_notifying only after hasCharacteristic() accepted
    // its characteristic.
    bool sends(const QBluetoothUuid &characteristic) const
    {
        return characteristic == m_service.characteristic;
    }

private:
    ScriptedBluetoothPlatform *m_platform;
    QString m_address;
    ScriptedBluetoothPlatform::Service m_service;
};

class ScriptedLeLink : public AbstractBluetoothLeLink
{
public:
    ScriptedLeLink(ScriptedBluetoothPlatform *platform, const ScriptedBluetoothPlatform::Device &device)
        : m_platform(platform)
        , m_device(device)
    {
        QMutexLocker locker(&m_platform->m_mutex);
        m_platform->m_links.insert(this);
    }

    ~ScriptedLeLink() override
    {
        QMutexLocker locker(&m_platform->m_mutex);
        m_platform->m_links.remove(this);
        // A link may go while its discovery is held; releaseServiceDiscoveries() would otherwise
        // call a destroyed object. removeAll() also covers a link that asked more than once.
        m_platform->m_heldServiceDiscoveries.removeAll(this);
    }

    QString address() const { return m_device.address; }

    void connectToDevice() override
    {
        QMutexLocker locker(&m_platform->m_mutex);
        // The error is taken when the connection is requested, so setting another afterwards does
        // not change an attempt already queued. An address without an entry connects.
        const QLowEnergyController::Error error =
            m_platform->m_connectionErrors.value(m_device.address, QLowEnergyController::NoError);
        locker.unlock();
        later(this, [this, error] {
            if (error != QLowEnergyController::NoError) {
                Q_EMIT this->error(error);
                return;
            }
            m_connected = true;
            Q_EMIT connected();
        });
    }

    void disconnectFromDevice() override
    {
        // Takes no lock, because dropLinks() calls this with the mutex held. The connected state
        // is tested when the queued call runs, on the same thread that sets it, so two requests in
        // a row give one disconnected().
        later(this, [this] {
            if (!m_connected)
                return;
            m_connected = false;
            Q_EMIT disconnected();
        });
    }

    void discoverServices() override
    {
        {
            QMutexLocker locker(&m_platform->m_mutex);
            if (m_platform->m_holdServiceDiscoveries) {
                // Nothing is emitted until releaseServiceDiscoveries() calls reportServices() for
                // this entry.
                m_platform->m_heldServiceDiscoveries.append(this);
                return;
            }
        }
        reportServices();
    }

    // Must not take the mutex: releaseServiceDiscoveries() holds it during this call. Queuing also
    // brings the signals to the link's thread when a test releases from another.
    void reportServices()
    {
        later(this, [this] {
            for (const auto &service : m_device.services)
                Q_EMIT serviceDiscovered(service.uuid);
            Q_EMIT discoveryFinished();
        });
    }

    // The service is created without a parent and gets a copy of its script. A UUID the device
    // does not list gives null.
    AbstractBluetoothLeService *createServiceObject(const QBluetoothUuid &uuid) override
    {
        for (const auto &service : m_device.services) {
            if (service.uuid == uuid)
                return new ScriptedLeService(m_platform, m_device.address, service);
        }
        return nullptr;
    }

private:
    ScriptedBluetoothPlatform *m_platform;
    ScriptedBluetoothPlatform::Device m_device;
    bool m_connected = false;
};

ScriptedBluetoothPlatform::Device ScriptedBluetoothPlatform::heartRateBelt()
{
    return {QStringLiteral("Pulse 'belt' 100%"), QStringLiteral("00:11:22:33:44:55"), true,
            {{QBluetoothUuid(QBluetoothUuid::HeartRate),
              QBluetoothUuid(QBluetoothUuid::HeartRateMeasurement), true}}};
}

ScriptedBluetoothPlatform::Device ScriptedBluetoothPlatform::cadenceSensor()
{
    return {QStringLiteral("crank"), QStringLiteral("00:11:22:33:44:66"), true,
            {{QBluetoothUuid(QBluetoothUuid::CyclingSpeedAndCadence),
              QBluetoothUuid(QBluetoothUuid::CSCMeasurement), true}}};
}

// With a null characteristic, hasCharacteristic() is false for every UUID, so a configuration
// write is refused although the flag is true.
ScriptedBluetoothPlatform::Device ScriptedBluetoothPlatform::environmentalSensor()
{
    return {QStringLiteral("Weather"), QStringLiteral("00:11:22:33:44:77"), true,
            {{QBluetoothUuid(QBluetoothUuid::EnvironmentalSensing), QBluetoothUuid(), true}}};
}

// The service and characteristic are found as on the ordinary belt, but writeClientConfiguration()
// returns false and records nothing. The address differs because devices are looked up by it.
ScriptedBluetoothPlatform::Device ScriptedBluetoothPlatform::beltWithoutClientConfiguration()
{
    Device device = heartRateBelt();
    device.name = QStringLiteral("Mute belt");
    device.address = QStringLiteral("00:11:22:33:44:88");
    device.services.first().hasClientConfiguration = false;
    return device;
}

ScriptedBluetoothPlatform::Device ScriptedBluetoothPlatform::classicDevice()
{
    return {QStringLiteral("Headset"), QStringLiteral("00:11:22:33:44:99"), false, {}};
}

// Affects later discoveries and links; passes already queued and existing links keep their own
// copies.
void ScriptedBluetoothPlatform::setDevicesInRange(const QList<Device> &devices)
{
    QMutexLocker locker(&m_mutex);
    m_inRange = devices;
}

void ScriptedBluetoothPlatform::setDiscoveryError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    QMutexLocker locker(&m_mutex);
    m_discoveryError = error;
}

void ScriptedBluetoothPlatform::setDiscoveryKeepsRunning(bool keepsRunning)
{
    QMutexLocker locker(&m_mutex);
    m_discoveryKeepsRunning = keepsRunning;
}

void ScriptedBluetoothPlatform::notify(const QString &address, const QBluetoothUuid &characteristic,
                                       const QByteArray &value)
{
    // Under the mutex no service can be destroyed, so the queued call finds
    // it alive or is dropped with it.
    QMutexLocker locker(&m_mutex);
    for (ScriptedLeService *service : qAsConst(m_notifying)) {
        if (service->address() == address && service->sends(characteristic))
            later(service, [service, characteristic, value] {
                Q_EMIT service->characteristicChanged(characteristic, value);
            });
    }
}

// Safe to call under the mutex since disconnecting is merely queued. Links that are not connected
// by then emit nothing.
void ScriptedBluetoothPlatform::dropLinks(const QString &address)
{
    QMutexLocker locker(&m_mutex);
    for (ScriptedLeLink *link : qAsConst(m_links)) {
        if (link->address() == address)
            link->disconnectFromDevice();
    }
}

void ScriptedBluetoothPlatform::setConnectionError(const QString &address, QLowEnergyController::Error error)
{
    QMutexLocker locker(&m_mutex);
    m_connectionErrors.insert(address, error);
}

// Ending the hold lets new requests through but leaves those already held waiting for
// releaseServiceDiscoveries(), which in turn does not end the hold.
void ScriptedBluetoothPlatform::holdServiceDiscoveries(bool hold)
{
    QMutexLocker locker(&m_mutex);
    m_holdServiceDiscoveries = hold;
}

int ScriptedBluetoothPlatform::heldServiceDiscoveries() const
{
    QMutexLocker locker(&m_mutex);
    return m_heldServiceDiscoveries.size();
}

void ScriptedBluetoothPlatform::releaseServiceDiscoveries()
{
    // Under the mutex no link can be destroyed, so each is alive here.
    QMutexLocker locker(&m_mutex);
    for (ScriptedLeLink *link : qAsConst(m_heldServiceDiscoveries))
        link->reportServices();
    m_heldServiceDiscoveries.clear();
}

// Returns once the link's thread is blocked in the queued call. Needs an existing link and a
// caller on another thread, which would otherwise wait for itself.
void ScriptedBluetoothPlatform::pauseLinkThread()
{
    {
        QMutexLocker locker(&m_mutex);
        Q_ASSERT(!m_links.isEmpty());
        later(*m_links.cbegin(), [this] {
            m_linkThreadPaused.release();
            m_linkThreadResumed.acquire();
        });
    }
    // Waits outside the mutex, as the link's thread may need it to finish earlier work before
    // reaching the queued call.
    m_linkThreadPaused.acquire();
}

// Call once per pauseLinkThread(); a surplus release would let the next pause end at once.
void ScriptedBluetoothPlatform::resumeLinkThread()
{
    m_linkThreadResumed.release();
}

QList<QByteArray> ScriptedBluetoothPlatform::clientConfigurationWrites(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    return m_writes.value(address);
}

// Counts links created, including those destroyed since; 0 for an address never used.
int ScriptedBluetoothPlatform::linksMade(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    return m_linksMade.value(address);
}

bool ScriptedBluetoothPlatform::isNotifying(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    for (ScriptedLeService *service : m_notifying) {
        if (service->address() == address)
            return true;
    }
    return false;
}

AbstractBluetoothDiscovery *ScriptedBluetoothPlatform::createDiscovery()
{
    return new ScriptedDiscovery(this);
}

AbstractBluetoothLeLink *ScriptedBluetoothPlatform::createCentral(const QBluetoothDeviceInfo &info)
{
    // deviceAt() locks the mutex itself, so it comes before the lock here. Addresses are compared
    // as text, so scripted ones must be written as QBluetoothAddress::toString() gives them, in
    // upper case with colons.
    const Device device = deviceAt(info.address().toString());
    QMutexLocker locker(&m_mutex);
    ++m_linksMade[device.address];
    locker.unlock();
    return new ScriptedLeLink(this, device);
}

ScriptedBluetoothPlatform::Device ScriptedBluetoothPlatform::deviceAt(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    for (const Device &device : m_inRange) {
        if (device.address == address)
            return device;
    }
    // An address out of range still yields a low-energy device, nameless and without services, so
    // its link can connect but discovers nothing.
    return {QString(), address, true, {}};
}

void ScriptedBluetoothPlatform::recordWrite(const QString &address, const QByteArray &value)
{
    QMutexLocker locker(&m_mutex);
    m_writes[address].append(value);
}
