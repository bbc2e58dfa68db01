// The plugin "genericonlinemap" and its engines: registration and metadata,
// the announcement to the application core, the process-wide tile versions,
// the copyright rule and the resets that arrive from pool jobs.

#include "DatabaseTestSupport.h"
#include "MapInitializedEvent.h"
#include "PluginTestSupport.h"
#include "QGeoCustomTileCache.h"
#include "QGeoTileFetcherGenericOnlineMap.h"
#include "QGeoTiledMapGenericOnlineMap.h"
#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"
#include "TestTiles.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"
#include "MapStyleObject.h"

#include <QGeoServiceProvider>
#include <QGeoServiceProviderFactory>
#include <QPluginLoader>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtLocation/private/qgeocameracapabilities_p.h>
#include <QtLocation/private/qgeomaptype_p.h>
#include <QtLocation/private/qgeotilespec_p.h>
#include <QtPlugin>
#include <QtTest>

#include <memory>

// A statically linked plugin is listed by QPluginLoader only if it is imported by its class name.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace PluginTestSupport;

namespace {

using Engine = QGeoTiledMappingManagerEngineGenericOnlineMap;

// Returns the first static plugin instance that is a service provider factory, skipping plugins of
// other kinds, or null if there is none. initTestCase checks for null once, so the other callers
// use the result directly.
QGeoServiceProviderFactory *pluginFactory()
{
    for (QObject *instance : QPluginLoader::staticInstances()) {
        if (auto *factory = qobject_cast<QGeoServiceProviderFactory *>(instance))
            return factory;
    }
    return nullptr;
}

std::unique_ptr<Engine> createEngine()
{
    // Both outputs start with values that mean failure. The factory has to overwrite them with
    // NoError and an empty string, or the helper returns null and the engine is destroyed.
    QGeoServiceProvider::Error error = QGeoServiceProvider::ConnectionError;
    QString errorString = QStringLiteral("untouched");
    std::unique_ptr<Engine> engine(
        static_cast<Engine *>(pluginFactory()->createMappingManagerEngine({}, &error, &errorString)));
    if (error != QGeoServiceProvider::NoError || !errorString.isEmpty())
        return nullptr;
    return engine;
}

// Gives null if the engine uses a cache of another class; theEngineDescribesItsTiles checks that
// it does not.
QGeoCustomTileCache *cacheOf(Engine &engine)
{
    return qobject_cast<QGeoCustomTileCache *>(engine.tileCache());
}

QGeoTileFetcherGenericOnlineMap *fetcherOf(Engine &engine)
{
    return qobject_cast<QGeoTileFetcherGenericOnlineMap *>(engine.tileFetcher());
}

// Opens the copyright evaluation to the test.
class CopyrightProbe : public QGeoTiledMapGenericOnlineMap
{
public:
    using QGeoTiledMapGenericOnlineMap::QGeoTiledMapGenericOnlineMap;
    using QGeoTiledMapGenericOnlineMap::evaluateCopyrights;
};

} // namespace

// The slots run in the order of their declaration and share one process, and with it the tile
// version counter. Only versionsAreSharedByAllEngines compares absolute numbers; the later slots
// compare with versions they have read themselves, so they don't depend on how many switches came
// before.
class TestMapEngine : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before any engine is created; cleanupTestCase makes the matching check after the
        // last one.
        QVERIFY(plantQtLocationSentinel());
        QVERIFY(pluginFactory());
        QVERIFY(m_server.start());
        m_server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/"), 32));
    }

    void cleanupTestCase()
    {
        // Tile inserts and resets use the global pool, so its jobs have to end before the final
        // check.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(qtLocationSentinelSurvived());
    }

    // Runs first: the tile version counter starts at 0 with the process.
    void versionsAreSharedByAllEngines()
    {
        EngineCatcher registry;
        // Installed before the engines are created, so that no announcement is missed. The catcher
        // lives on the stack and is removed again before the slot goes on.
        qApp->installEventFilter(&registry);
        std::unique_ptr<Engine> main = createEngine();
        std::unique_ptr<Engine> overlay = createEngine();
        QVERIFY(main && overlay);
        // Delivers announcements that are still queued; the list must then hold both engines in
        // the order of their creation.
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&registry);
        QCOMPARE(registry.engines, (QList<Engine *>{main.get(), overlay.get()}));
        QVERIFY(MapInitializedEvent::type() >= QEvent::User);

        std::unique_ptr<MapFileObject> map(onlineMap(1, tileTemplate(m_server.url()), QString()));
        // An engine has no version of its own until its first switch; -1 stands for that.
        QCOMPARE(main->tileVersion(), -1);
        main->switchMap(map.get(), nullptr, {});
        QCOMPARE(main->tileVersion(), 1);
        overlay->switchMap(map.get(), nullptr, {});
        // This is the overlay's first switch, yet it gets 2: the main engine took 1 from the same
        // counter.
        QCOMPARE(overlay->tileVersion(), 2);
        QCOMPARE(fetcherOf(*overlay)->tileVersion(), 2);

        QtConcurrent::run([&] { overlay->resetStyle(); }).waitForFinished();
        // The end of the job is not enough: the new version is set by a step queued for this
        // thread. QTRY_COMPARE runs the event loop until that step has been carried out.
        QTRY_COMPARE(overlay->tileVersion(), 3);
        QCOMPARE(fetcherOf(*overlay)->tileVersion(), 3);
        // A reset gives a new number to its own engine only. Turning the map off takes one as
        // well, so the main engine jumps from 1 to 4, past the overlay's 2 and 3.
        QCOMPARE(main->tileVersion(), 1);
        main->disableMap();
        QCOMPARE(main->tileVersion(), 4);
    }

    void thePluginOffersMappingOnly()
    {
        QJsonObject metaData;
        // Picks the plugin by class name, since other static plugins may be linked in. Without a
        // match the object stays empty and the IID comparison fails.
        for (const QStaticPlugin &plugin : QPluginLoader::staticPlugins()) {
            if (plugin.metaData().value(QStringLiteral("className")).toString()
                == QLatin1String("QGeoServiceProviderFactoryGenericOnlineMap"))
                metaData = plugin.metaData();
        }
        QCOMPARE(metaData.value(QStringLiteral("IID")).toString(),
                 QStringLiteral("org.qt-project.qt.geoservice.serviceproviderfactory/5.0"));
        const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
        QCOMPARE(own.value(QStringLiteral("Keys")).toArray(), QJsonArray{QStringLiteral("genericonlinemap")});
        QCOMPARE(own.value(QStringLiteral("Provider")).toString(), QStringLiteral("genericonlinemap"));
        QCOMPARE(own.value(QStringLiteral("Version")).toDouble(), 100.0);
        QCOMPARE(own.value(QStringLiteral("Experimental")), QJsonValue(false));
        QCOMPARE(own.value(QStringLiteral("Features")).toArray(), QJsonArray{QStringLiteral("OnlineMappingFeature")});

        QVERIFY(QGeoServiceProvider::availableServiceProviders().contains(QStringLiteral("genericonlinemap")));
        // Goes through Qt's own lookup by name, as an application would, instead of calling the
        // factory directly.
        QGeoServiceProvider provider(QStringLiteral("genericonlinemap"));
        QCOMPARE(provider.error(), QGeoServiceProvider::NoError);
        QCOMPARE(provider.mappingFeatures(), QGeoServiceProvider::OnlineMappingFeature);
        QCOMPARE(provider.geocodingFeatures(), QGeoServiceProvider::NoGeocodingFeatures);

        QGeoServiceProviderFactory *factory = pluginFactory();
        // The reverse of createEngine: for the kinds of engine the plugin doesn't offer, the
        // factory returns null and must leave both outputs exactly as they were.
        QGeoServiceProvider::Error error = QGeoServiceProvider::LoaderError;
        QString errorString = QStringLiteral("untouched");
        QCOMPARE(factory->createGeocodingManagerEngine({}, &error, &errorString), nullptr);
        QCOMPARE(factory->createRoutingManagerEngine({}, &error, &errorString), nullptr);
        QCOMPARE(factory->createPlaceManagerEngine({}, &error, &errorString), nullptr);
        QCOMPARE(error, QGeoServiceProvider::LoaderError);
        QCOMPARE(errorString, QStringLiteral("untouched"));
    }

    void theEngineDescribesItsTiles()
    {
        std::unique_ptr<Engine> engine = createEngine();
        // Read from the settings, so the expected size follows the configured one.
        const int tileSize = GlobalSettings::getInstance()->tileSize();
        QCOMPARE(engine->tileSize(), QSize(tileSize, tileSize));
        QCOMPARE(engine->supportedMapTypes().size(), 1);
        const QGeoMapType type = engine->supportedMapTypes().constFirst();
        QCOMPARE(type.mapId(), 1);
        QCOMPARE(type.style(), QGeoMapType::NoMap);
        QVERIFY(type.name().isEmpty());
        // The engine and its map type each carry their own capabilities; both have to state the
        // same zoom range and tile size.
        for (const QGeoCameraCapabilities &capabilities : {engine->cameraCapabilities(), type.cameraCapabilities()}) {
            QCOMPARE(capabilities.minimumZoomLevel(), 0.0);
            QCOMPARE(capabilities.maximumZoomLevel(), 22.0);
            QCOMPARE(capabilities.tileSize(), tileSize);
        }
        QVERIFY(engine->customCopyright().isEmpty());
        QVERIFY(cacheOf(*engine));
        QVERIFY(fetcherOf(*engine));
    }

    void theCopyrightIsAnnouncedOnce()
    {
        // Declared before the map, so it is destroyed after the map that was built on it.
        std::unique_ptr<Engine> engine = createEngine();
        CopyrightProbe map(engine.get());
        QSignalSpy copyrights(&map, SIGNAL(copyrightsChanged(QString)));
        map.evaluateCopyrights({});
        // As long as no tile is visible, nothing is announced.
        QCOMPARE(copyrights.count(), 0);
        const QGeoTileSpec tile = tileSpec(2, 1, 1, 5);
        map.evaluateCopyrights({tile});
        QCOMPARE(copyrights.count(), 1);
        QCOMPARE(copyrights.at(0).at(0).toString(), QString());
        std::unique_ptr<MapFileObject> other(onlineMap(2, tileTemplate(m_server.url()), QString()));
        engine->switchMap(other.get(), nullptr, {});
        map.evaluateCopyrights({tileSpec(3, 1, 1, engine->tileVersion())});
        // Neither another map nor a new version nor a different visible tile leads to a second
        // announcement.
        QCOMPARE(copyrights.count(), 1);
    }

    void switchingToTheSameMapTakesANewVersionAndEmptiesMemory()
    {
        std::unique_ptr<Engine> engine = createEngine();
        std::unique_ptr<MapFileObject> map(onlineMap(1, tileTemplate(m_server.url()), QString()));
        engine->switchMap(map.get(), nullptr, {});
        const int first = engine->tileVersion();
        const QGeoTileSpec tile = tileSpec(2, 1, 1, first);
        cacheOf(*engine)->insert(tile, TestTiles::png(2, 1, 1, 16), QString());
        // Shows that the tile really is in memory, without which the zero usage further down would
        // prove nothing.
        QVERIFY(engine->getTileTexture(tile));

        // The very same map object again: the engine must not skip the switch because nothing
        // seems to have changed.
        engine->switchMap(map.get(), nullptr, {});
        QVERIFY(engine->tileVersion() > first);
        // Encoded images and textures are counted separately, so both have to drop to zero.
        QCOMPARE(cacheOf(*engine)->memoryUsage(), 0);
        QCOMPARE(cacheOf(*engine)->textureUsage(), 0);
        // The version is part of a tile spec, so a tile inserted under the first version must not
        // be found under the new one.
        QVERIFY(!engine->getTileTexture(tileSpec(2, 1, 1,
                                                     engine->tileVersion())));
    }

    void aResetFromAPoolJobDeletesOnTheJobAndVersionsOnTheGuiThread()
    {
        const QString file = QStringLiteral("engine-reset.sqlite");
        // A file left by an earlier run would distort the row counts.
        removeCacheFile(file);
        std::unique_ptr<Engine> engine = createEngine();
        std::unique_ptr<MapFileObject> map(onlineMap(7, tileTemplate(m_server.url()), file));
        engine->switchMap(map.get(), nullptr, {});
        const int before = engine->tileVersion();
        // Five tiles, x 0 to 4, in one row of zoom 3: the five database rows expected below.
        for (int x = 0; x < 5; ++x)
            cacheOf(*engine)->insert(tileSpec(3, x, 0, before),
                                     TestTiles::png(3, x, 0, 16), QString());
        // The rows are written by pool jobs; counting before they end could find fewer than five.
        QThreadPool::globalInstance()->waitForDone();
        const QString path = cacheFilePath(file);
        QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM TILES")), QStringList{"5"});

        // waitForFinished blocks this thread without running its event loop. The reset therefore
        // must not wait for the GUI thread, and whatever it queues there is still pending
        // afterwards.
        QtConcurrent::run([&] { engine->resetMap(); }).waitForFinished();
        // The rows went on the job; the GUI thread learns the version when its queued step runs.
        QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM TILES")), QStringList{"0"});
        // Still the old number, as no event has been processed since the job ended.
        QCOMPARE(engine->tileVersion(), before);
        QTRY_VERIFY(engine->tileVersion() > before);
        // The fetcher has to follow the engine, so that both work with the same version.
        QCOMPARE(fetcherOf(*engine)->tileVersion(), engine->tileVersion());
    }

    void aResetOvertakenByASwitchKeepsTheNewerVersion()
    {
        const QString file = QStringLiteral("engine-overtaken.sqlite");
        removeCacheFile(file);
        std::unique_ptr<Engine> engine = createEngine();
        std::unique_ptr<MapFileObject> map(onlineMap(8, tileTemplate(m_server.url()), file));
        engine->switchMap(map.get(), nullptr, {});

        // The job has run, its GUI-thread steps are still queued when the switch comes.
        QtConcurrent::run([&] { engine->resetMap(); }).waitForFinished();
        // Takes a newer version while the reset's queued steps are still waiting for the event
        // loop.
        engine->switchMap(map.get(), nullptr, {});
        const int newest = engine->tileVersion();
        // Now the late steps run. They belong to the state before the switch and must change
        // neither the engine's version nor the fetcher's.
        QCoreApplication::processEvents();
        QCOMPARE(engine->tileVersion(), newest);
        QCOMPARE(fetcherOf(*engine)->tileVersion(), newest);

        // The cache has to stay usable after the late steps: a tile of the newest version is found
        // in memory and, once the pool is idle, as the single row in the file.
        const QGeoTileSpec tile = tileSpec(4, 2, 2, newest);
        cacheOf(*engine)->insert(tile, TestTiles::png(4, 2, 2, 16), QString());
        QVERIFY(engine->getTileTexture(tile));
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(DatabaseTestSupport::rows(cacheFilePath(file), QStringLiteral("SELECT COUNT(*) FROM TILES")),
                 QStringList{"1"});
    }
};

// Not the guiless variant: the engines are asked for tile textures and a map object is built,
// which belong to a GUI application.
QTEST_MAIN(TestMapEngine)
#include "tst_mapengine.moc"
