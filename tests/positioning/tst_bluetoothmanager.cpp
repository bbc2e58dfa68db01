// The Bluetooth sensor manager with scripted devices on its own thread, inside
// a map handler that records: discovery, pairing, storage, and the readings
// that reach the recorded points. And Qt's own Bluetooth without an adapter.

#include "PositioningTestSupport.h"
#include "ThreadSafeMessages.h"
#include "ScriptedBluetoothPlatform.h"

#include <BluetoothManager.h>
#include <GlobalSettings.h>

#include <QSignalSpy>
#include <QTest>
#include <QtPlugin>

#include <memory>

// The plugin is linked into the program statically; without the import, Qt would not find the
// source "ombrelin-scripted" that init() selects.
Q_IMPORT_PLUGIN(ScriptedPositionSourceFactory)

namespace {

using Device = ScriptedBluetoothPlatform::Device;

const QBluetoothUuid HeartRateMeasurement(QBluetoothUuid::HeartRateMeasurement);
const QBluetoothUuid CSCMeasurement(QBluetoothUuid::CSCMeasurement);

// A flags byte of zero announces the rate as a single byte, so heartRate(72) gives 00 48. Rates
// above 255 don't fit.
QByteArray heartRate(int bpm)
{
    return QByteArray::fromHex("00") + char(bpm);
}

// The flags byte 02 announces crank data without wheel data. Both numbers follow with the low byte
// first: crank(11, 2024) gives 02 0B 00 E8 07. The event time counts in 1/1024 of a second.
QByteArray crank(quint16 revolutions, quint16 eventTime)
{
    QByteArray value = QByteArray::fromHex("02");
    value += char(revolutions & 0xFF);
    value += char(revolutions >> 8);
    value += char(eventTime & 0xFF);
    value += char(eventTime >> 8);
    return value;
}

/// Stores @p device as paired, the way an earlier run left it.
void storePaired(DatabaseManager *database, const Device &device, BluetoothDeviceItem::DeviceType type)
{
    BluetoothDeviceItem item;
    item.update_name(device.name);
    item.update_address(device.address);
    item.update_deviceType(type);
    database->addBluetoothDevice(&item);
}

} // namespace

// Each test gets a fresh recording and platform from init(), stores the devices it needs and only
// then calls startManager(). Commands go to the manager as emitted signals and are carried out on
// the sensor thread, so their results are awaited with the QTRY macros; a plain QCOMPARE is for
// what must already hold.
class TestBluetoothManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The settings outlive a test, so the switches are put into a known state before the fixture
    // is built. Clearing sqlite_sequence along with the table makes the row ids start at 1 again,
    // which the tests rely on when they compare whole rows.
    void init()
    {
        GlobalSettings::getInstance()->set_enableBluetooth(false);
        GlobalSettings::getInstance()->set_filterSensorData(false);
        m_recording = std::make_unique<RecordingFixture>();
        // Recording needs a source; the positions come from the test.
        QVERIFY(m_recording->manager()->setGeoSource(QStringLiteral("ombrelin-scripted")));
        // The user folders, and so the database, stay for the whole program.
        DatabaseTestSupport::execute(m_recording->databasePath(),
                                     QStringLiteral("DELETE FROM BLUETOOTH; "
                                                    "DELETE FROM sqlite_sequence WHERE name = 'BLUETOOTH'"));
        m_platform = std::make_shared<ScriptedBluetoothPlatform>();
        m_platform->setDevicesInRange({ScriptedBluetoothPlatform::heartRateBelt(),
                                       ScriptedBluetoothPlatform::cadenceSensor(),
                                       ScriptedBluetoothPlatform::environmentalSensor(),
                                       ScriptedBluetoothPlatform::beltWithoutClientConfiguration(),
                                       ScriptedBluetoothPlatform::classicDevice()});
    }

    // The manager goes before the recording, whose location manager and database it points to.
    // Bluetooth is switched off last, when the change can no longer reach that manager.
    void cleanup()
    {
        m_manager.reset();
        m_platform.reset();
        m_recording.reset();
        GlobalSettings::getInstance()->set_enableBluetooth(false);
    }

    void recordingConnectsStoredDevicesAndRecordsTheirReadings()
    {
        const Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        const Device cadence = ScriptedBluetoothPlatform::cadenceSensor();
        storePaired(database(), belt, BluetoothDeviceItem::DeviceType_HeartRate);
        // Stored without a known type on purpose: the row must have type 3 once the link has shown
        // the sensor's services.
        storePaired(database(), cadence, BluetoothDeviceItem::DeviceType_Unkown);
        startManager();
        // Paired devices are sorted by name regardless of case, hence "crank" before "Pulse"
        // although the belt was stored first.
        QCOMPARE(names(), (QStringList{"crank", "Pulse 'belt' 100%"}));

        QSignalSpy messages(m_manager.get(), &BluetoothManager::showMessageBox);
        startRecordingWithBluetooth();

        QTRY_VERIFY(m_platform->isNotifying(belt.address) && m_platform->isNotifying(cadence.address));
        // One write of 0x0001, low byte first, switches notifications on; a second one would show
        // up in the list as well.
        QCOMPARE(m_platform->clientConfigurationWrites(belt.address), QList<QByteArray>{QByteArray::fromHex("0100")});
        // The new LE devices are listed unpaired; the classic one not at all.
        QTRY_COMPARE(names(), (QStringList{"crank", "Pulse 'belt' 100%", "Weather", "Mute belt"}));
        QTRY_COMPARE(item("Weather")->deviceType(), BluetoothDeviceItem::DeviceType_Unkown);
        QVERIFY(!item("Weather")->isPaired() && item("Weather")->isConnected());
        // The table holds the name in escaped form, while names() above gives it back plain.
        QTRY_COMPARE(stored(), (QStringList{"1|Pulse \\''belt\\'' 100\\%\\|00:11:22:33:44:55|1|",
                                            "2|crank|00:11:22:33:44:66|3|"}));
        QVERIFY(item("crank")->isPaired() && item("crank")->isConnected());
        QCOMPARE(item("crank")->deviceTypeString(), QStringLiteral("Cycling speed/cadence"));
        // isConnected() is true for this device without a link: for an unpaired device it means
        // found in range.
        QCOMPARE(m_platform->linksMade(ScriptedBluetoothPlatform::environmentalSensor().address), 0);

        m_platform->notify(belt.address, HeartRateMeasurement, heartRate(72));
        // A cadence needs two readings: one more revolution within 2024 - 1000 = 1024 ticks, which
        // is one second, makes 60 per minute. The first reading alone has nothing to be compared
        // with.
        m_platform->notify(cadence.address, CSCMeasurement, crank(10, 1000));
        m_platform->notify(cadence.address, CSCMeasurement, crank(11, 2024));
        // Each try of the macro calls recordPoint() again and so records a further point, until
        // the queued readings have arrived.
        QTRY_COMPARE(recordPoint(), QStringLiteral("72|60"));
        QCOMPARE(messages.count(), 0);
        QVERIFY(!m_manager->isSearching());
    }

    void pairingStoresOnlyDevicesWithMeasurements()
    {
        startManager();
        startRecordingWithBluetooth();
        // The discovery has ended with the four listed.
        QTRY_VERIFY(names().size() == 4 && !m_manager->isSearching());

        Q_EMIT m_manager->pairDevice(item("Weather"));
        Q_EMIT m_manager->pairDevice(item("Mute belt"));
        Q_EMIT m_manager->pairDevice(item("crank"));
        // Each pairing ends on its own: a type learnt from the services, and paired only with measurements.
        QTRY_VERIFY(item("crank")->isPaired());
        // The pairings were asked for together, so each result is awaited separately and not in an
        // assumed order.
        QTRY_COMPARE(item("Weather")->deviceType(), BluetoothDeviceItem::DeviceType_EnvironmentalSensing);
        QCOMPARE(item("Weather")->deviceTypeString(), QStringLiteral("Environmental sensor"));
        QTRY_COMPARE(item("Mute belt")->deviceType(), BluetoothDeviceItem::DeviceType_HeartRate);
        QVERIFY(!item("Weather")->isPaired() && !item("Mute belt")->isPaired());
        // Row id 1 shows that the two refused devices were not stored even for a while.
        QTRY_COMPARE(stored(), QStringList{"1|crank|00:11:22:33:44:66|3|"});
        // This belt has the heart rate service but no 0x2902 descriptor, so there is nothing to
        // switch notifications on with.
        QVERIFY(m_platform->clientConfigurationWrites(ScriptedBluetoothPlatform::beltWithoutClientConfiguration().address).isEmpty());
    }

    void unpairingDeletesTheRowInRangeAndOutOfRange()
    {
        const Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        const Device cadence = ScriptedBluetoothPlatform::cadenceSensor();
        storePaired(database(), belt, BluetoothDeviceItem::DeviceType_HeartRate);
        storePaired(database(), cadence, BluetoothDeviceItem::DeviceType_CyclingSpeedAndCadence);
        // The cadence sensor stays in the database but can't be found, which gives one device for
        // each of the two ways to unpair.
        m_platform->setDevicesInRange({belt});
        startManager();
        startRecordingWithBluetooth();
        QTRY_VERIFY(m_platform->isNotifying(belt.address));
        QTRY_VERIFY(item(belt.name)->isConnected());

        // The cadence sensor is out of range: it goes from the list and the database.
        Q_EMIT m_manager->unpairDevice(item("crank"));
        // item() returns null once the device has left the list.
        QTRY_VERIFY(!item("crank"));
        QTRY_COMPARE(stored().size(), 1);

        // The belt is connected: unpaired, disconnected, and found again as a new device.
        BluetoothDeviceItem *connected = item(belt.name);
        QSignalSpy idChanged(connected, &BluetoothDeviceItem::dbRowIdChanged);
        Q_EMIT m_manager->unpairDevice(connected);
        QTRY_VERIFY(stored().isEmpty());
        // The lookup is repeated by name for every check, because the device may be taken from the
        // list and added again in between.
        QTRY_VERIFY(item(belt.name) && !item(belt.name)->isPaired() && item(belt.name)->isConnected());
        QVERIFY(idChanged.count() >= 1 || !item(belt.name));
        QTRY_VERIFY(!m_platform->isNotifying(belt.address));

        // Paired again, the device is stored anew.
        Q_EMIT m_manager->pairDevice(item(belt.name));
        // The id is 3 although the table was empty: ids 1 and 2 belonged to the deleted rows, and
        // sqlite_sequence keeps them from being given out again.
        QTRY_COMPARE(stored(), QStringList{"3|Pulse \\''belt\\'' 100\\%\\|00:11:22:33:44:55|1|"});
    }

    void rediscoveredDeviceKeepsItsLink()
    {
        const Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        storePaired(database(), belt, BluetoothDeviceItem::DeviceType_HeartRate);
        m_platform->setDevicesInRange({belt});
        startManager();
        startRecordingWithBluetooth();
        QTRY_VERIFY(m_platform->isNotifying(belt.address));
        // The first search must be over before the spy below is set up, or its end would be
        // counted with the second search.
        QTRY_VERIFY(!m_manager->isSearching());
        QCOMPARE(m_platform->linksMade(belt.address), 1);

        // A search while the belt reports: it is found again and goes on with the link it has.
        QSignalSpy searching(m_manager.get(), &BluetoothManager::isSearchingChanged);
        Q_EMIT m_manager->startDeviceDiscovery(false);
        // Two changes, on and off, mean that the whole search has passed.
        QTRY_COMPARE(searching.count(), 2);
        // Time for a second link that must not be made.
        QTest::qWait(200);
        QCOMPARE(m_platform->linksMade(belt.address), 1);
        QVERIFY(m_platform->isNotifying(belt.address));
        QVERIFY(item(belt.name)->isConnected());
    }

    void failedLinkIsPairedAgainByTheNextDiscovery()
    {
        const Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        storePaired(database(), belt, BluetoothDeviceItem::DeviceType_HeartRate);
        m_platform->setDevicesInRange({belt});
        // Set before the manager starts, so that already the first link fails.
        m_platform->setConnectionError(belt.address, QLowEnergyController::ConnectionError);
        startManager();
        // The item exists before any discovery, because stored devices are listed from the start.
        // The spy must be in place before Bluetooth goes on, or the short time in reach could be
        // missed.
        QSignalSpy reachability(item(belt.name), &BluetoothDeviceItem::isConnectedChanged);
        // Recording first, so that switching Bluetooth on makes the one discovery.
        m_recording->manager()->startRecording(&m_recording->track);
        GlobalSettings::getInstance()->set_enableBluetooth(true);

        // Found, then out of reach again once its link has failed.
        QTRY_COMPARE(reachability.count(), 2);
        // The spy keeps the signal's argument: true when the discovery finds the belt, false when
        // its link fails.
        QCOMPARE(reachability.first().first().toBool(), true);
        QCOMPARE(reachability.last().first().toBool(), false);
        QVERIFY(!item(belt.name)->isConnected());
        QVERIFY(item(belt.name)->isPaired());
        // Still one link: after a failure the manager doesn't try again by itself but waits for
        // the next discovery.
        QCOMPARE(m_platform->linksMade(belt.address), 1);
        QTRY_VERIFY(!m_manager->isSearching());

        // In reach again: the next discovery pairs it anew, and it reports.
        m_platform->setConnectionError(belt.address, QLowEnergyController::NoError);
        Q_EMIT m_manager->startDeviceDiscovery(false);
        QTRY_VERIFY(m_platform->isNotifying(belt.address));
        QCOMPARE(m_platform->linksMade(belt.address), 2);
        QTRY_VERIFY(item(belt.name)->isConnected());
        m_platform->notify(belt.address, HeartRateMeasurement, heartRate(64));
        // The cadence is 0 because the belt is the only device in range.
        QTRY_COMPARE(recordPoint(), QStringLiteral("64|0"));
    }

    void disconnectAndStopOfRecording()
    {
        const Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        storePaired(database(), belt, BluetoothDeviceItem::DeviceType_HeartRate);
        startManager();
        startRecordingWithBluetooth();
        QTRY_VERIFY(m_platform->isNotifying(belt.address));
        // All four have to be listed first, or the shorter list after the stop would prove
        // nothing.
        QTRY_COMPARE(names().size(), 4);

        m_platform->dropLinks(belt.address);
        QTRY_VERIFY(!item(belt.name)->isConnected());
        // A lost link ends the connection but not the pairing, which is why the belt outlasts the
        // stop below.
        QVERIFY(item(belt.name)->isPaired());
        QTRY_VERIFY(!m_platform->isNotifying(belt.address));

        m_recording->manager()->stopRecording();
        // The end of the recording drops the unpaired devices from the list; the paired belt
        // stays, though it is not connected.
        QTRY_COMPARE(names(), QStringList{belt.name});
        QCOMPARE(stored().size(), 1);
    }

    void restartListsStoredDevicesSortedAndNotConnected()
    {
        const Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        storePaired(database(), belt, BluetoothDeviceItem::DeviceType_HeartRate);
        storePaired(database(), ScriptedBluetoothPlatform::cadenceSensor(),
                    BluetoothDeviceItem::DeviceType_CyclingSpeedAndCadence);
        startManager();
        startRecordingWithBluetooth();
        QTRY_VERIFY(m_platform->isNotifying(belt.address));
        // Ends the manager while a link is still reporting, as closing the program would.
        m_manager.reset();

        startManager();
        // Compared without waiting: the constructor has to list the stored devices before it
        // returns.
        QCOMPARE(names(), (QStringList{"crank", belt.name}));
        for (BluetoothDeviceItem *device : m_manager->devices()->toList()) {
            QVERIFY(device->isPaired());
            QVERIFY(!device->isConnected());
        }
        QCOMPARE(item(belt.name)->address(), belt.address);
    }

    void discoveryErrorsReachTheUserOnlyFromThePage()
    {
        m_platform->setDiscoveryError(QBluetoothDeviceDiscoveryAgent::PoweredOffError);
        startManager();
        QSignalSpy messages(m_manager.get(), &BluetoothManager::showMessageBox);
        QSignalSpy searching(m_manager.get(), &BluetoothManager::isSearchingChanged);

        // The argument decides where a failure goes: with true to a message box, with false only
        // to the log.
        Q_EMIT m_manager->startDeviceDiscovery(true);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first(), (QVariantList{"The Bluetooth adapter is powered off. Please power it on.", "Error"}));
        QTRY_VERIFY(!m_manager->isSearching());
        // Even a search that fails at once is announced as begun and ended, so a busy indicator
        // can't get stuck.
        QCOMPARE(searching.count(), 2);

        ThreadSafeMessages log;
        Q_EMIT m_manager->startDeviceDiscovery(false);
        // Once the failure is in the log, the message count below shows that no second box came
        // with it.
        QTRY_VERIFY(log.everyLevel().filter(QStringLiteral("deviceScanError: PoweredOffError")).size() == 1);
        QCOMPARE(messages.count(), 1);
    }

    void qtBluetoothWithoutAdapter()
    {
        RecordingFixture &recording = *m_recording;
        // No platform is passed, so the manager uses Qt's Bluetooth. Being local, it is gone
        // before cleanup() deletes the recording it points to.
        BluetoothManager manager(GlobalSettings::getInstance(), recording.manager(), database(), nullptr);
        QSignalSpy messages(&manager, &BluetoothManager::showMessageBox);

        Q_EMIT manager.startDeviceDiscovery(true);
        QTRY_COMPARE(messages.count(), 1);
        // Only the title is compared, because the text depends on what Qt reports on the machine
        // at hand.
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("Error"));
        QTRY_VERIFY(!manager.isSearching());

        ThreadSafeMessages log;
        connect(GlobalSettings::getInstance(), &GlobalSettings::enableBluetoothChanged, &manager,
                &BluetoothManager::changeBluetoothState);
        GlobalSettings::getInstance()->set_enableBluetooth(true);
        recording.manager()->startRecording(&recording.track);
        QTRY_VERIFY(!log.everyLevel().filter(QStringLiteral("deviceScanError: ")).isEmpty());
        QTRY_VERIFY(!manager.isSearching());
        // The searches started by the setting and the recording fail without a message box, so the
        // count is still that of the first one.
        QCOMPARE(messages.count(), 1);
        QVERIFY(recording.manager()->isRecording());
        // Recording goes on without sensors, and the point is stored with zeros.
        QCOMPARE(recordPoint(), QStringLiteral("0|0"));
    }

    void handlerEndsTheSensorThreadBeforeWhatItCalls()
    {
        // This test looks at the Bluetooth manager that the map handler makes for itself, not at
        // one from startManager().
        GlobalMapHandler &handler = m_recording->app->handler;
        QVERIFY(handler.getBluetoothManager());
        QVERIFY(handler.getBluetoothManager()->isRunning());
        QStringList destroyed;
        // The lambda holds the local list by reference, so the objects must be destroyed within
        // this function, as the reset below does.
        auto note = [&destroyed](QObject *object, const QString &name) {
            connect(object, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
        };
        note(handler.getBluetoothManager(), QStringLiteral("bluetooth"));
        note(handler.getLocationManager(), QStringLiteral("location"));
        note(handler.getDatabaseManager(), QStringLiteral("database"));

        // cleanup() resets the pointer again, which does nothing on an empty one.
        m_recording.reset();
        QCOMPARE(destroyed.size(), 3);
        // Only the first place is checked: the sensor thread may still call the other two while it
        // runs, whereas their own order is left open.
        QCOMPARE(destroyed.first(), QStringLiteral("bluetooth"));
    }

private:
    DatabaseManager *database() const { return m_recording->app->handler.getDatabaseManager(); }

    // Call it after the devices have been stored, since the manager reads them when it is made. A
    // test may call it again after resetting m_manager, to play a restart.
    void startManager()
    {
        m_manager = std::make_unique<BluetoothManager>(GlobalSettings::getInstance(), m_recording->manager(),
                                                       database(), nullptr, nullptr, m_platform);
        connect(GlobalSettings::getInstance(), &GlobalSettings::enableBluetoothChanged, m_manager.get(),
                &BluetoothManager::changeBluetoothState);
    }

    /**
     * Starts recording, then switches Bluetooth on: one discovery. The other
     * way round the start of the recording makes a second discovery, which
     * may come after the first has listed the devices and drops the unpaired
     * ones again while the test works with them.
     */
    void startRecordingWithBluetooth()
    {
        m_recording->manager()->startRecording(&m_recording->track);
        GlobalSettings::getInstance()->set_enableBluetooth(true);
    }

    // Keeps the order of the list, so that the tests check the sorting too.
    QStringList names() const
    {
        QStringList result;
        for (BluetoothDeviceItem *device : m_manager->devices()->toList())
            result << device->name();
        return result;
    }

    // Returns the first device of that name, or null. The list owns the item and may drop it
    // during a search or an unpairing, so look it up again after waiting.
    BluetoothDeviceItem *item(const QString &name) const
    {
        for (BluetoothDeviceItem *device : m_manager->devices()->toList()) {
            if (device->name() == name)
                return device;
        }
        return nullptr;
    }

    QStringList stored() const
    {
        return DatabaseTestSupport::sqlite3Rows(database()->databaseFilePath(),
                                                QStringLiteral("SELECT * FROM BLUETOOTH ORDER BY bt_id"));
    }

    /// Records one position and returns the heart rate and cadence stored with it.
    QString recordPoint()
    {
        // Each position is a second later and about 11 metres further north than the last, so that
        // none repeats the one before.
        m_lastFix += 1000;
        m_latitude += 0.0001;
        m_recording->manager()->positionUpdated(
            QGeoPositionInfo(QGeoCoordinate(m_latitude, 7.0), QDateTime::fromMSecsSinceEpoch(m_lastFix, Qt::UTC)));
        // The highest id is the point just recorded; its columns come joined, as in "72|60".
        const QStringList rows = DatabaseTestSupport::rows(
            m_recording->databasePath(),
            QStringLiteral("SELECT tp_bpm, tp_cadence FROM TRACK_POINT ORDER BY tp_id DESC LIMIT 1"));
        // Gives an empty string if no point was stored, so that the comparison fails instead of
        // the access.
        return rows.value(0);
    }

    std::unique_ptr<RecordingFixture> m_recording;
    std::shared_ptr<ScriptedBluetoothPlatform> m_platform;
    std::unique_ptr<BluetoothManager> m_manager;
    // One test object serves all tests, so time and latitude go on rising from test to test.
    qint64 m_lastFix = 1700000000000;
    double m_latitude = 48.0;
};

QTEST_MAIN(TestBluetoothManager)
#include "tst_bluetoothmanager.moc"
