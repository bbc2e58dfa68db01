// The Bluetooth sensor thread under load: scripted devices notifying as fast
// as they can while the GUI thread records positions, switches Bluetooth,
// stops the recording and destroys the manager. Built from the position
// manager and the database alone, so that it also runs in the thread
// sanitizer run (scripts/tsan.sh).

#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "ScriptedBluetoothPlatform.h"
#include "SettingsTestSupport.h"

#include <BluetoothManager.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <LocationManager.h>

#include <QGeoPositionInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtPlugin>

#include <atomic>
#include <functional>
#include <memory>

Q_IMPORT_PLUGIN(ScriptedPositionSourceFactory)

namespace {

using Device = ScriptedBluetoothPlatform::Device;

QByteArray heartRate(int bpm)
{
    return QByteArray::fromHex("00") + char(bpm);
}

QByteArray crank(quint16 revolutions, quint16 eventTime)
{
    QByteArray value = QByteArray::fromHex("02");
    for (quint16 field : {revolutions, eventTime}) {
        value += char(field & 0xFF);
        value += char(field >> 8);
    }
    return value;
}

/// A thread that sends heart rate and crank data from both devices until it is destroyed.
class Feeder
{
public:
    Feeder(ScriptedBluetoothPlatform &platform, const Device &belt, const Device &cadence)
        : m_thread(QThread::create([this, &platform, belt, cadence] {
            quint16 revolutions = 0;
            while (m_running) {
                platform.notify(belt.address, QBluetoothUuid(QBluetoothUuid::HeartRateMeasurement),
                                heartRate(100));
                ++revolutions;
                platform.notify(cadence.address, QBluetoothUuid(QBluetoothUuid::CSCMeasurement),
                                crank(revolutions, quint16(revolutions * 1024)));
                // A thousand readings a second from each device, some hundred times what sensors send.
                QThread::msleep(1);
            }
        }))
    {
        m_thread->start();
    }
    ~Feeder()
    {
        m_running = false;
        m_thread->wait();
    }

private:
    std::atomic<bool> m_running{true};
    std::unique_ptr<QThread> m_thread;
};

} // namespace

class TestBluetoothSensorThread : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_databaseFolder;
    GlobalSettings *m_settings = nullptr;
    std::unique_ptr<DatabaseManager> m_database;
    std::unique_ptr<LocationManager> m_location;
    std::unique_ptr<GpsTrack> m_track;
    std::shared_ptr<ScriptedBluetoothPlatform> m_platform;
    std::unique_ptr<BluetoothManager> m_manager;
    const Device m_belt = ScriptedBluetoothPlatform::heartRateBelt();
    const Device m_cadence = ScriptedBluetoothPlatform::cadenceSensor();
    qint64 m_lastFix = 1700000000000;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        m_settings = GlobalSettings::getInstance();
        m_settings->set_minGpsDistance(0);
        m_settings->set_minGpsInterval(0);
        m_settings->set_filterSensorData(true);
        m_database = std::make_unique<DatabaseManager>(m_databaseFolder.path());
        m_location = std::make_unique<LocationManager>(nullptr, m_settings, m_database.get());
        // Recording needs a source; the positions come from the test.
        QVERIFY(m_location->setGeoSource(QStringLiteral("ombrelin-scripted")));
        for (const Device &device : {m_belt, m_cadence}) {
            BluetoothDeviceItem item;
            item.update_name(device.name);
            item.update_address(device.address);
            QVERIFY(m_database->addBluetoothDevice(&item));
        }
    }

    void init()
    {
        m_settings->set_enableBluetooth(false);
        m_track = std::make_unique<GpsTrack>();
        m_track->appendNewSegment();
        QVERIFY(m_database->fullAddTrack(m_track.get()));
        m_platform = std::make_shared<ScriptedBluetoothPlatform>();
        m_platform->setDevicesInRange({m_belt, m_cadence});
        m_manager = std::make_unique<BluetoothManager>(m_settings, m_location.get(), m_database.get(), nullptr,
                                                       nullptr, m_platform);
        connect(m_settings, &GlobalSettings::enableBluetoothChanged, m_manager.get(),
                &BluetoothManager::changeBluetoothState);
        m_settings->set_enableBluetooth(true);
        m_location->startRecording(m_track.get());
        QTRY_VERIFY(m_platform->isNotifying(m_belt.address) && m_platform->isNotifying(m_cadence.address));
    }

    void cleanup()
    {
        m_manager.reset();
        if (m_location->isRecording())
            m_location->stopRecording();
        m_platform.reset();
    }

    void cleanupTestCase()
    {
        m_location.reset();
        m_database.reset();
    }

    // Every recorded point carries the readings, and the manager goes while they still arrive.
    void destroyedWhileNotifying()
    {
        {
            Feeder feeder(*m_platform, m_belt, m_cadence);
            QTRY_COMPARE(recordPoint().section(QLatin1Char('|'), 0, 0), QStringLiteral("100"));
            recordWhile(150, [] {});
            m_manager.reset();
            recordWhile(20, [] {});
        }
        QCOMPARE(recordPoint().section(QLatin1Char('|'), 0, 0), QStringLiteral("100"));
    }

    // The commands of the GUI thread meet the notifications on the sensor thread.
    void switchedAndStoppedWhileNotifying()
    {
        Feeder feeder(*m_platform, m_belt, m_cadence);
        QTRY_COMPARE(recordPoint().section(QLatin1Char('|'), 0, 0), QStringLiteral("100"));
        int step = 0;
        recordWhile(200, [this, &step] {
            switch (++step % 50) {
            case 10: m_settings->set_filterSensorData(false); break;
            case 20: m_settings->set_filterSensorData(true); break;
            case 30: m_settings->set_enableBluetooth(false); break;
            case 40: m_settings->set_enableBluetooth(true); break;
            case 0: Q_EMIT m_manager->startDeviceDiscovery(false); break;
            }
        });
        m_location->stopRecording();
        // The stop queues behind the notifications already sent, as many as a slow machine let pile up.
        QTRY_VERIFY_WITH_TIMEOUT(!m_platform->isNotifying(m_belt.address) && !m_platform->isNotifying(m_cadence.address),
                                 BusyMachine::TimeoutMs);
        QTRY_COMPARE(m_manager->devices()->count(), 2);
    }

    // A recording stopped while a device is still being connected leaves it
    // silent: the report of a service discovery already queued behind the
    // stop comes from a link the stop dropped, and must not connect it again.
    void stoppedWhileConnecting()
    {
        m_location->stopRecording();
        QTRY_VERIFY(!m_platform->isNotifying(m_belt.address) && !m_platform->isNotifying(m_cadence.address));
        m_platform->holdServiceDiscoveries(true);
        m_location->startRecording(m_track.get());
        QTRY_COMPARE(m_platform->heldServiceDiscoveries(), 2);
        m_platform->pauseLinkThread();
        m_location->stopRecording();
        m_platform->releaseServiceDiscoveries();
        m_platform->resumeLinkThread();
        // Time for the queued calls and the few more they would queue.
        QTest::qWait(500);
        QVERIFY(!m_platform->isNotifying(m_belt.address));
        QVERIFY(!m_platform->isNotifying(m_cadence.address));
        m_platform->holdServiceDiscoveries(false);
    }

private:
    /// Records @p points positions, one per event-loop turn, calling @p between after each.
    void recordWhile(int points, const std::function<void()> &between)
    {
        for (int i = 0; i < points; ++i) {
            recordPoint();
            between();
            // Lets the sensor thread run between the points; the result does not depend on it.
            QTest::qWait(1);
        }
    }

    /// Records one position and returns the heart rate and cadence stored with it.
    QString recordPoint()
    {
        m_lastFix += 1000;
        m_location->positionUpdated(QGeoPositionInfo(QGeoCoordinate(48.0 + m_lastFix % 100000 * 1e-7, 7.0),
                                                     QDateTime::fromMSecsSinceEpoch(m_lastFix, Qt::UTC)));
        return DatabaseTestSupport::rows(
                   m_database->databaseFilePath(),
                   QStringLiteral("SELECT tp_bpm, tp_cadence FROM TRACK_POINT ORDER BY tp_id DESC LIMIT 1"))
            .value(0);
    }
};

QTEST_MAIN(TestBluetoothSensorThread)
#include "tst_bluetoothsensorthread.moc"
