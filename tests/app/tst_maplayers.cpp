// The two map layers without a window: engines registered as layers in the
// order they announce themselves, loading and unloading maps, the style each
// map kind gets, resets from background jobs, the remembered view (stored
// without a wait while another program holds the database, once it lets go),
// refreshed map headers and the engines' messages.

#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "HoldWatch.h"
#include "MapLayersTestSupport.h"
#include "MapManagerObject.h"
#include "MapStyleManagerObject.h"
#include "TileFileFixtures.h"
#include "WarningRecorder.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <MHMapsforge.h>

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

// Drives the map handler through a fixture that supplies it with tile engines and map objects,
// then reads the result back from signal spies, the engines' tile versions, the settings and the
// database. A load or reset that reaches an engine shows as a higher tile version; one that is
// refused leaves the version alone. Settings are shared by the whole run, so the remembered ids
// are put back to -1 before each test. Work that goes through jobs or queued signals needs the
// event loop, which is why several tests process events or use the QTRY macros before comparing.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

Q_DECLARE_METATYPE(MapFileObject::MapType)

class TestMapLayers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Fetched in initTestCase() and not at construction, because the user folders have to be
    // redirected first.
    GlobalSettings *m_settings = nullptr;
    // Path of the small Mapsforge file written once and then only read by the tests; it lives in
    // m_home and goes away with it.
    QString m_city;

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the first getInstance() here, so that the settings are opened in the
        // temporary folder and not in the real user's.
        QVERIFY(isolateUserFolders(m_home));
        m_settings = GlobalSettings::getInstance();
        m_city = m_home.filePath(QStringLiteral("city.map"));
        QVERIFY(TileFileFixtures::writeCity(m_city));
    }

    void init()
    {
        // No remembered maps: each test loads its own.
        m_settings->set_lastMapId(-1);
        m_settings->set_lastOverlayMapId(-1);
        m_settings->set_lastMapStyleId(-1);
        m_settings->set_lastOverlayStyleId(-1);
    }

    // Goes through two fixtures: the first only stores the maps, the second stands for the next
    // start, where nothing but the row ids in the settings says which maps to load.
    void enginesBecomeLayersAndLoadTheRememberedMaps()
    {
        qlonglong normalId = 0;
        qlonglong overlayId = 0;
        {
            // The inner scope destroys this fixture before the second one is built, so the maps
            // loaded later cannot be these same objects.
            MapLayersFixture setup(0);
            MapFileObject *normal = setup.addMap(MapFileObject::MapType_Mapsforge, m_city);
            normal->set_lastLatitude(45.21);
            normal->set_lastLongitude(6.13);
            normal->set_lastZoom(15.7f);
            // The view was set after addMap() on the fixture, so the map is handed to the database
            // again to get latitude, longitude and zoom stored; the row id is read after that.
            setup.handler().getDatabaseManager()->addMap(normal);
            normalId = normal->dbRowId();
            overlayId = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"))
                            ->dbRowId();
        }
        // Set after the first fixture is gone and before the second exists, so the second handler
        // finds both ids when its engines turn up.
        m_settings->set_lastMapId(normalId);
        m_settings->set_lastOverlayMapId(overlayId);

        MapLayersFixture setup(0);
        // The spy has to exist before the engines do, or the loads that their registration sets
        // off would be missed.
        QSignalSpy loaded(&setup.handler(), &GlobalMapHandler::mapLoaded);
        for (int layer = 0; layer < 3; ++layer)
            setup.engines.emplace_back(new MapLayersFixture::Engine({}, nullptr, nullptr));
        // The engines' registration, and the loading that follows it, are complete only after the
        // event loop has run.
        QCoreApplication::processEvents();

        // The third engine gets no map.
        QCOMPARE(loaded.count(), 2);
        // Emission order follows layer order: entry 0 is the normal map on layer 0, entry 1 the
        // overlay on layer 1.
        auto *first = loaded.at(0).at(0).value<MapFileObject *>();
        QCOMPARE(first->dbRowId(), normalId);
        const auto position = loaded.at(0).at(1).value<QGeoCoordinate>();
        QCOMPARE(position.latitude(), 45.21);
        QCOMPARE(position.longitude(), 6.13);
        // The stored zoom 15.7 reaches the signal cut down to 15; rounding would give 16.
        QCOMPARE(loaded.at(0).at(2).toInt(), 15);
        // A remembered map is shown at its stored position, so no area to fit is passed along.
        QVERIFY(!loaded.at(0).at(3).value<QGeoRectangle>().isValid());
        QCOMPARE(loaded.at(1).at(0).value<MapFileObject *>()->dbRowId(), overlayId);
        QCOMPARE(setup.handler().mapNormal(), first);
        QCOMPARE(setup.handler().mapOverlay()->dbRowId(), overlayId);
        // Layer 0 loaded a Mapsforge map: its style is remembered now.
        QVERIFY(m_settings->lastMapStyleId() > 0);
        // Layer 1 got an online map, which takes no style, so the overlay's setting keeps the -1
        // from init().
        QCOMPARE(m_settings->lastOverlayStyleId(), qlonglong(-1));
    }

    void invalidLayersAreRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("warning");
        // Layer ids count from 0: with a single engine, 1 is the first id past the end, and -1
        // tests the lower bound.
        QTest::newRow("loadMap 1 of 1") << "loadMap" << 1 << "loadMap: invalid layer id 1. Available layers: 1";
        QTest::newRow("loadMap -1") << "loadMap" << -1 << "loadMap: invalid layer id -1. Available layers: 1";
        QTest::newRow("unloadMap") << "unloadMap" << 2 << "unloadMap: invalid layer id 2. Available layers: 1";
        QTest::newRow("openMapStyle") << "openMapStyle" << 1 << "openMapStyle: invalid layer id 1. Available layers: 1";
        QTest::newRow("resetStyle") << "resetStyle" << 7 << "resetStyle: invalid layer id 7. Available layers: 1";
        QTest::newRow("resetMap") << "resetMap" << 1 << "resetMap: invalid layer id 1. Available layers: 1";
    }

    // Runs one operation per row on a single engine, then checks that the bad id gave exactly one
    // warning and changed neither the engine, the signals nor the settings.
    void invalidLayersAreRefused()
    {
        QFETCH(QString, operation);
        QFETCH(int, layer);
        QFETCH(QString, warning);
        MapLayersFixture setup(1);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Mapsforge, m_city);
        MapStyleObject *style = handler.getStyleManager()->at(0);
        const int version = setup.engines.at(0)->tileVersion();
        QSignalSpy loaded(&handler, &GlobalMapHandler::mapLoaded);
        QSignalSpy styled(&handler, &GlobalMapHandler::mapStyleLoaded);

        WarningRecorder warnings;
        if (operation == QLatin1String("loadMap"))
            handler.loadMap(map, layer);
        else if (operation == QLatin1String("unloadMap"))
            handler.unloadMap(layer);
        else if (operation == QLatin1String("openMapStyle"))
            handler.openMapStyle(style, layer);
        else if (operation == QLatin1String("resetStyle"))
            handler.resetStyle(layer);
        else
            handler.resetMap(layer);
        // The resets run as jobs, so a wrongly accepted one could touch the engine late. Waiting
        // for the jobs and then delivering their events makes the comparisons below see it.
        handler.longOperations().waitForJobs();
        QCoreApplication::processEvents();

        QCOMPARE(warnings.warnings(), QStringList{warning});
        QCOMPARE(setup.engines.at(0)->tileVersion(), version);
        QCOMPARE(loaded.count() + styled.count(), 0);
        QCOMPARE(handler.mapNormal(), nullptr);
        QCOMPARE(m_settings->lastMapId(), qlonglong(-1));
        QCOMPARE(m_settings->lastOverlayStyleId(), qlonglong(-1));
    }

    // Layer ids do not move up when an engine is destroyed: layer 0 is refused while the survivor
    // still answers to 1. The warning still says 2 layers, because the empty place is counted.
    void anEngineThatIsGoneIsNoLayer()
    {
        MapLayersFixture setup(2);
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/{z}"));
        setup.engines.erase(setup.engines.begin());
        WarningRecorder warnings;
        setup.handler().loadMap(map, 0);
        QCOMPARE(warnings.warnings(), QStringList{"loadMap: invalid layer id 0. Available layers: 2"});
        setup.handler().loadMap(map, 1);
        QCOMPARE(setup.handler().mapOverlay(), map);
    }

    void nullMapsAreRefused()
    {
        MapLayersFixture setup(1);
        const int version = setup.engines.at(0)->tileVersion();
        WarningRecorder warnings;
        setup.handler().loadMap(nullptr, 0);
        setup.handler().refreshMap(nullptr);
        setup.handler().openMapStyle(nullptr, 0);
        QCOMPARE(warnings.warnings(),
                 (QStringList{"loadMap: no map given", "refreshMap: no map given", "openMapStyle: no style given"}));
        QCOMPARE(setup.engines.at(0)->tileVersion(), version);
        // A refused refresh must not leave the progress indicator switched on, since no job would
        // follow to switch it off.
        QVERIFY(!setup.handler().showProgressIndicator());
    }

    // Only the two Mapsforge kinds expect a style, and the two plain Mapsforge rows check that the
    // layer decides which setting receives it.
    void styleOfEachMapKind_data()
    {
        QTest::addColumn<MapFileObject::MapType>("type");
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("styled");
        QTest::newRow("online, layer 0") << MapFileObject::MapType_Online << 0 << false;
        QTest::newRow("WMS, layer 1") << MapFileObject::MapType_WMS << 1 << false;
        QTest::newRow("MBTiles") << MapFileObject::MapType_Sqlite_MBTiles << 0 << false;
        QTest::newRow("Locus") << MapFileObject::MapType_Sqlite_Locus << 1 << false;
        QTest::newRow("hillshade") << MapFileObject::MapType_Hillshader << 0 << false;
        QTest::newRow("Mapsforge, layer 0") << MapFileObject::MapType_Mapsforge << 0 << true;
        QTest::newRow("Mapsforge, layer 1") << MapFileObject::MapType_Mapsforge << 1 << true;
        QTest::newRow("multi-map") << MapFileObject::MapType_MapsforgeMultimap << 0 << true;
    }

    void styleOfEachMapKind()
    {
        QFETCH(MapFileObject::MapType, type);
        QFETCH(int, layer);
        QFETCH(bool, styled);
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        MapStyleManagerObject *styles = handler.getStyleManager();
        // A style of another kind first: the first Mapsforge style is the one taken.
        auto *other = new MapStyleObject(-1, QStringLiteral("other.xml"), 0, MapFileObject::MapType_Online,
                                         QStringLiteral("other"));
        handler.getDatabaseManager()->addMapStyle(other);
        styles->prepend(other);
        // Taken after the prepend and compared again after the load, to show that loading neither
        // adds nor reorders styles when a Mapsforge style is already there.
        const QList<MapStyleObject *> before = styles->toList();
        MapStyleObject *firstMapsforge = nullptr;
        for (MapStyleObject *style : before) {
            if (!firstMapsforge && style->mapType() == MapFileObject::MapType_Mapsforge)
                firstMapsforge = style;
        }
        QVERIFY(firstMapsforge);
        // Two different ids that match no style. They force the fallback to the first Mapsforge
        // style, and for kinds without a style they show that the settings are left as they were.
        m_settings->set_lastMapStyleId(987654); // names no style
        m_settings->set_lastOverlayStyleId(987655);

        // The city file serves for the other kinds too, as the choice of style is meant to depend
        // on the map type and not on the file's content.
        MapFileObject *map = setup.addMap(type, type == MapFileObject::MapType_MapsforgeMultimap ? QString() : m_city);
        const int version = setup.engines.at(layer)->tileVersion();
        QSignalSpy loaded(&handler, &GlobalMapHandler::mapLoaded);
        handler.loadMap(map, layer, QGeoCoordinate(1, 2), 7, QGeoRectangle(QGeoCoordinate(3, 1), QGeoCoordinate(1, 3)));

        // Only growth is checked here, not the step, because a load may raise the version more
        // than once.
        QVERIFY(setup.engines.at(layer)->tileVersion() > version);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().at(0).value<MapFileObject *>(), map);
        QCOMPARE(loaded.first().at(1).value<QGeoCoordinate>(), QGeoCoordinate(1, 2));
        QCOMPARE(loaded.first().at(2).toInt(), 7);
        QCOMPARE(loaded.first().at(3).value<QGeoRectangle>(), QGeoRectangle(QGeoCoordinate(3, 1), QGeoCoordinate(1, 3)));
        QCOMPARE(styles->toList(), before);
        const qlonglong normalStyle = m_settings->lastMapStyleId();
        const qlonglong overlayStyle = m_settings->lastOverlayStyleId();
        if (!styled) {
            QCOMPARE(normalStyle, qlonglong(987654));
            QCOMPARE(overlayStyle, qlonglong(987655));
        } else {
            // For a Mapsforge map on layer 0 the normal setting changes from 987654 to the style's
            // row id while the overlay keeps 987655; on layer 1 the roles swap.
            QCOMPARE(layer == 0 ? normalStyle : overlayStyle, firstMapsforge->dbRowId());
            QCOMPARE(layer == 0 ? overlayStyle : normalStyle, qlonglong(layer == 0 ? 987655 : 987654));
        }
        QCOMPARE(layer == 0 ? handler.mapNormal() : handler.mapOverlay(), map);
        QCOMPARE(layer == 0 ? m_settings->lastMapId() : m_settings->lastOverlayMapId(), map->dbRowId());
        // The extra style was put into both the database and the list, so it is taken out of both.
        handler.getDatabaseManager()->deleteMapStyle(other);
        styles->remove(other);
    }

    void theBuiltInStyleIsCreatedOnce()
    {
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        // With an empty list the fallback finds no Mapsforge style, which is the case where the
        // handler has to create one itself.
        handler.getStyleManager()->clear();
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Mapsforge, m_city);
        handler.loadMap(map, 0);
        QCOMPARE(handler.getStyleManager()->count(), 1);
        MapStyleObject *created = handler.getStyleManager()->at(0);
        QCOMPARE(created->filename(), QStringLiteral(":/osmarender/osmarender.xml"));
        // A positive row id shows that the new style was stored in the database and not just added
        // to the list; the settings can only remember a stored one.
        QVERIFY(created->dbRowId() > 0);
        QCOMPARE(m_settings->lastMapStyleId(), created->dbRowId());
        // One load on the other layer and one repeat on the first: both must reuse the style
        // created above, so the count stays at 1.
        handler.loadMap(map, 1);
        handler.loadMap(map, 0);
        QCOMPARE(handler.getStyleManager()->count(), 1);
        QCOMPARE(m_settings->lastOverlayStyleId(), created->dbRowId());
    }

    void loadingAgainUnloadingAndStyles()
    {
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Mapsforge, m_city);
        handler.loadMap(map, 0);
        handler.loadMap(map, 1);
        // Loading on layer 1 has just filled this setting. Clearing it lets the later check prove
        // that openMapStyle() wrote the value.
        m_settings->set_lastOverlayStyleId(-1);

        // Created after the first loads, so these spies count only what the steps below cause.
        QSignalSpy normalChanged(&handler, &GlobalMapHandler::mapNormalChanged);
        QSignalSpy overlayChanged(&handler, &GlobalMapHandler::mapOverlayChanged);
        QSignalSpy loaded(&handler, &GlobalMapHandler::mapLoaded);
        const int version = setup.engines.at(0)->tileVersion();
        // Loading the map already shown still announces the load and renews the tiles, but the
        // layer's map is the same object, so no change signal is sent.
        handler.loadMap(map, 0);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(normalChanged.count(), 0);
        QVERIFY(setup.engines.at(0)->tileVersion() > version);

        // A style for layer 1 goes into the overlay's setting only.
        MapStyleObject *style = handler.getStyleManager()->at(0);
        const qlonglong normalStyle = m_settings->lastMapStyleId();
        QSignalSpy styled(&handler, &GlobalMapHandler::mapStyleLoaded);
        handler.openMapStyle(style, 1);
        QCOMPARE(m_settings->lastOverlayStyleId(), style->dbRowId());
        QCOMPARE(m_settings->lastMapStyleId(), normalStyle);
        QCOMPARE(styled.count(), 1);

        handler.unloadMap(1);
        QCOMPARE(handler.mapOverlay(), nullptr);
        QCOMPARE(overlayChanged.count(), 1);
        QCOMPARE(overlayChanged.first().first().value<MapFileObject *>(), nullptr);
        QCOMPARE(m_settings->lastOverlayMapId(), qlonglong(-1));
        // Unloading forgets the layer's map but keeps its style setting.
        QCOMPARE(m_settings->lastOverlayStyleId(), style->dbRowId());
        handler.unloadMap(0);
        QCOMPARE(handler.mapNormal(), nullptr);
        QCOMPARE(m_settings->lastMapId(), qlonglong(-1));
    }

    void resetsRunAsJobs()
    {
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Mapsforge, m_city);
        handler.loadMap(map, 1);
        const int version = setup.engines.at(1)->tileVersion();
        handler.resetStyle(1);
        handler.resetMap(1);
        handler.longOperations().waitForJobs();
        // Each of the two resets raises the version by one, hence plus 2. The value is polled
        // because the jobs' results may still have to be delivered through the event loop.
        QTRY_COMPARE(setup.engines.at(1)->tileVersion(), version + 2);
        QVERIFY(!handler.showProgressIndicator());
    }

    void theViewIsRememberedInTheShownMaps()
    {
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *shown = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/a"));
        MapFileObject *other = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/b"));
        handler.loadMap(shown, 0);
        QCOMPARE(m_settings->lastOverlayMapId(), qlonglong(-1));
        handler.saveLastMapPositionForLoadedMap(QGeoCoordinate(48.5, 9.25), 12.5f);
        QCOMPARE(shown->lastLatitude(), 48.5);
        QCOMPARE(shown->lastLongitude(), 9.25);
        QCOMPARE(shown->lastZoom(), 12.5f);
        // The map that is not loaded keeps the latitude it had from the start, so the view went to
        // the shown map alone.
        QCOMPARE(other->lastLatitude(), 51.47);

        // Reads the row back into new objects, which proves the view reached the database and not
        // just the map in memory. The list's objects belong to the caller, hence qDeleteAll()
        // below.
        QList<MapFileObject *> stored;
        handler.getDatabaseManager()->getMaps(stored, shown->dbRowId());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->lastLatitude(), 48.5);
        QCOMPARE(stored.first()->lastZoom(), 12.5f);
        qDeleteAll(stored);
    }

    void aViewTheDatabaseRefusesIsStoredOnceItIsFree()
    {
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *shown = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/a"));
        handler.loadMap(shown, 0);
        const QString database = handler.getDatabaseManager()->databaseFilePath();
        const QString view = QStringLiteral("SELECT map_last_latitude, map_last_zoom FROM MAPS WHERE map_id = %1")
                                 .arg(shown->dbRowId());
        // The row as it was before the view is saved, used below to show that nothing was written
        // during the hold.
        const QStringList before = DatabaseTestSupport::sqlite3Rows(database, view);

        // Kept in a unique_ptr so that the hold can be ended in the middle of the test with
        // reset().
        auto held = std::make_unique<HeldDatabase>(database);
        QVERIFY(held->isHeld());
        {
            // Far longer than a store that does not wait takes: a store that waited as the window's writes may would show.
            const DatabaseManager::LockWaits waits = DatabaseManager::lockWaits();
            // Changes only the third wait, to 3 seconds, and keeps the other two. A store that
            // waited would hold the thread for about 3000 ms, far above the limit of 1000 ms, so a
            // slow machine and a real wait can be told apart.
            const LockWaitsForTest longWindowWait(waits.running, waits.ending, std::chrono::seconds(3));
            HoldWatch holds;
            handler.saveLastMapPositionForLoadedMap(QGeoCoordinate(47.25, 11.5), 9.5f);
            const qint64 longest = holds.longestHold();
            QVERIFY2(longest < 1000, qPrintable(QStringLiteral("the thread was held %1 ms").arg(longest)));
        }
        // The map object takes the new view at once; only the write to the database is put off.
        QCOMPARE(shown->lastLatitude(), 47.25);
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(database, view), before);

        // The other program lets go: the view is stored with nothing else asking for it.
        held.reset();
        // The row comes back as text with its columns joined by a bar. 47.25 and 9.5 have exact
        // binary forms, so the text shows just these digits even though the zoom is a float.
        QTRY_COMPARE_WITH_TIMEOUT(DatabaseTestSupport::sqlite3Rows(database, view),
                                  QStringList{QStringLiteral("47.25|9.5")}, BusyMachine::TimeoutMs);
    }

    void refreshReadsTheHeaderInTheBackground()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Mapsforge, m_city);
        // Deliberately wrong zoom limit and area: without them the map could already match the
        // file, and a refresh that did nothing would pass.
        map->set_maxZoom(3);
        map->set_boundingBox(QGeoRectangle(QGeoCoordinate(1, 1), QGeoCoordinate(0, 2)));
        // Reads the same file directly, so the expected values come from its header and are not
        // written down here a second time.
        std::unique_ptr<MapFileObject> expected(MHMapsforge::createMapFileObject(m_city, m_settings->dataFolders()));
        QVERIFY(expected);

        QSignalSpy indicator(&handler, &GlobalMapHandler::showProgressIndicatorChanged);
        handler.refreshMap(map);
        // The indicator is on as soon as refreshMap() returns, and it stays on until the event
        // loop runs and the result is taken over.
        QVERIFY(handler.showProgressIndicator());
        QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Refreshing map metadata..."));
        QVERIFY(!handler.progressIndicatorCancelable());
        QTRY_VERIFY(!handler.showProgressIndicator());
        QCOMPARE(map->boundingBox(), expected->boundingBox());
        QCOMPARE(map->maxZoom(), expected->maxZoom());

        // Other kinds only switch the indicator on and off.
        MapFileObject *online = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/c"));
        handler.refreshMap(online);
        QTRY_VERIFY(!handler.showProgressIndicator());
        // Two refreshes, each switching the indicator on once and off once, make 4 changes.
        QCOMPARE(indicator.count(), 4);
    }

    void engineMessagesGoToTheUser()
    {
        MapLayersFixture setup(1);
        QSignalSpy messages(&setup.handler(), &GlobalMapHandler::showGlobalMessageBox);
        // The engine's signal is emitted by hand, so no broken map is needed. The count is checked
        // without running the event loop, so the message has to be passed on at once.
        Q_EMIT setup.engines.at(0)->mapError(QStringLiteral("Error opening file 'x'."));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Error opening file 'x'."));
        QCOMPARE(messages.first().at(1).toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    }

    void loadingIsLoggedOnRequest()
    {
        MapLayersFixture setup(1);
        MapFileObject *map = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/log"));
        QLoggingCategory::setFilterRules(QStringLiteral("ombrelin.app.layers.debug=true"));
        // Has to be set up before the load. The test fails if the expected message never arrives,
        // so this line is the actual check.
        QTest::ignoreMessage(QtDebugMsg, "Loading map: http://127.0.0.1:1/log");
        setup.handler().loadMap(map, 0);
        // Filter rules apply to the whole process, so the extra debug output is switched off again
        // here.
        QLoggingCategory::setFilterRules(QString());
    }
};

// Supplies the application object and event loop that the queued signals, background jobs and QTRY
// waits above depend on.
QTEST_MAIN(TestMapLayers)
#include "tst_maplayers.moc"
