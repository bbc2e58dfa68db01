// Runs the QML tests in qml/ against the Bluetooth devices page: the real
// manager with scripted devices, a stored belt among them, on a database in
// isolated user folders.

#include "QmlWarningGuard.h"
#include "QuickTestWaits.h"
#include "ScriptedBluetoothPlatform.h"
#include "SettingsTestSupport.h"

#include <BluetoothManager.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <LocationManager.h>
#include <OmbrelinQmlResources.h>

#include <QDir>
#include <QQmlError>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>
#include <utility>

/// What the QML tests ask of the scripted side.
class ScriptedScene : public QObject
{
    Q_OBJECT

public:
    ScriptedScene(std::shared_ptr<ScriptedBluetoothPlatform> platform, DatabaseManager *database)
        : m_platform(std::move(platform))
        , m_database(database)
    {
    }

    Q_INVOKABLE void keepDiscoveryRunning(bool keepsRunning)
    {
        m_platform->setDiscoveryKeepsRunning(keepsRunning);
    }

    /// Rows of the table BLUETOOTH.
    Q_INVOKABLE int storedDevices() const
    {
        // The items filled in are left to the caller, so they are counted first and then deleted
        // here.
        QList<BluetoothDeviceItem *> devices;
        m_database->getBluetoothDevices(devices);
        const int count = devices.size();
        qDeleteAll(devices);
        return count;
    }

    /// The engine's warnings about the page since the last call, which the tests expect to be none.
    Q_INVOKABLE QStringList pageWarnings() { return std::exchange(m_pageWarnings, {}); }

    // Must run before the page is loaded, or its first warnings are missed. Warnings are kept by
    // file name, so that those of other QML files don't fail a test about this page. With the
    // scene as context object, the connection ends when the scene goes.
    void watchPageWarnings(QQmlEngine *engine)
    {
        connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings) {
                if (warning.url().fileName() == QLatin1String("BluetoothDevicesPage.qml"))
                    m_pageWarnings.append(warning.toString());
            }
        });
    }

private:
    // Grows with each warning and is emptied by pageWarnings(), so a test sees only what came
    // since the last call.
    QStringList m_pageWarnings;
    std::shared_ptr<ScriptedBluetoothPlatform> m_platform;
    // Not owned; Setup has to delete the scene before the database.
    DatabaseManager *m_database;
};

// Qt Quick Test calls these slots by name: first with the application, then with the engine before
// the QML tests load, and at last after the tests. The objects published to QML stay owned by this
// class, not by the engine.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // The offscreen platform has no OpenGL; the software renderer suffices.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        // Comes before the first GlobalSettings::getInstance(), so that the settings are not those
        // of the user running the test.
        if (!isolateUserFolders(m_home))
            qFatal("cannot set up the test");
        initOmbrelinQmlResources();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlWarningGuard::watch(engine);
        QuickTestWaits::publish(engine);
        GlobalSettings *settings = GlobalSettings::getInstance();
        // Built in the order of use: the location manager takes the database, and the Bluetooth
        // manager takes both.
        m_database.reset(new DatabaseManager(m_databaseFolder.path()));
        m_locationManager.reset(new LocationManager(nullptr, settings, m_database.data()));

        auto platform = std::make_shared<ScriptedBluetoothPlatform>();
        const ScriptedBluetoothPlatform::Device belt = ScriptedBluetoothPlatform::heartRateBelt();
        platform->setDevicesInRange({belt, ScriptedBluetoothPlatform::cadenceSensor(),
                                     ScriptedBluetoothPlatform::environmentalSensor()});
        // The belt goes into the table before the manager is made, because the manager lists the
        // stored devices when it is constructed. The page thus starts with one paired device,
        // while the other two turn up by discovery alone.
        BluetoothDeviceItem stored;
        stored.update_name(belt.name);
        stored.update_address(belt.address);
        stored.update_deviceType(BluetoothDeviceItem::DeviceType_HeartRate);
        m_database->addBluetoothDevice(&stored);

        // The manager and the scene share one platform, so what a QML test changes through
        // "scripted" is what the manager's discoveries meet.
        m_manager.reset(new BluetoothManager(settings, m_locationManager.data(), m_database.data(),
                                             nullptr, nullptr, platform));
        // Without this connection, switching Bluetooth on the page would change the setting but
        // not reach the manager.
        connect(settings, &GlobalSettings::enableBluetoothChanged, m_manager.data(),
                &BluetoothManager::changeBluetoothState);
        m_scene.reset(new ScriptedScene(platform, m_database.data()));
        m_scene->watchPageWarnings(engine);

        // The names have to be set before the page is loaded, since its bindings look them up in
        // the root context.
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("GlobalSettings"), settings);
        context->setContextProperty(QStringLiteral("LocationManager"), m_locationManager.data());
        context->setContextProperty(QStringLiteral("BluetoothManager"), m_manager.data());
        context->setContextProperty(QStringLiteral("bluetoothDevices"), m_manager->devices());
        context->setContextProperty(QStringLiteral("scripted"), m_scene.data());
        // The folder may not exist yet in a fresh build tree.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        context->setContextProperty(QStringLiteral("outputDir"), QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    }

    void cleanupTestCase()
    {
        // The manager goes first, because it holds plain pointers to the location manager and the
        // database. The database goes last, as the scene and the location manager were given it
        // too.
        m_manager.reset();
        m_scene.reset();
        m_locationManager.reset();
        m_database.reset();
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_databaseFolder;
    QScopedPointer<DatabaseManager> m_database;
    QScopedPointer<LocationManager> m_locationManager;
    QScopedPointer<BluetoothManager> m_manager;
    QScopedPointer<ScriptedScene> m_scene;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_bluetoothdevicespage, Setup)

#include "tst_bluetoothdevicespage.moc"
