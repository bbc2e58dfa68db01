// The map library's records against the files on disk: new, cloned and
// stored records, deleted maps with their offline and cache files, cleared
// caches, records that point outside their folders, and multi-map members.

#include "CheckedCalls.h"
#include "MapLayersTestSupport.h"
#include "MapManagerObject.h"
#include "WarningRecorder.h"

#include <DataFolders.h>
#include <GlobalSettings.h>
#include <PendingFiles.h>
#include <QGeoCustomTileCache.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

#include <algorithm>

// A statically linked plugin is not found by scanning plugin folders; this line registers its
// factory with Qt's plugin loader, so the provider can be looked up at run time.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

namespace {

// Makes a one-byte file, with its parent folders, and returns false if it can't be opened or the
// byte isn't written. An existing file is truncated first, so don't point it at a file whose
// content matters.
bool touch(const QString &path)
{
    // The result needs no check: if the folder is still missing, open() below fails and touch()
    // returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Anchored at both ends, so a name with a folder part fails. The hand-written names in the tests,
// such as db_source.sqlite, don't match either: a match means that the code under test made the
// name.
const QRegularExpression cacheName(QStringLiteral("^db_[0-9a-f]{40}\\.sqlite$"));

} // namespace

// Test functions build their own MapLayersFixture, but the folders are set up once and shared by
// the whole run. Stored rows outlive a fixture, as goneMembersLeaveTheirMultiMapsAtStart shows, so
// tests measure the list against a count they took themselves, and use file names of their own.
class TestMapLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // The shared instance, fetched in initTestCase() and not deleted here.
    GlobalSettings *m_settings = nullptr;
    // This and m_caches are filled in initTestCase(), once the user folders are isolated. A '/'
    // has to be added before a file name.
    QString m_maps;
    QString m_caches;

    // A plain join that checks nothing: a stored name with "../" gives a path outside the cache
    // folder. It reads the record's current name, so take the path before deleting the map, as the
    // record may be freed by then.
    QString cachePath(const MapFileObject *map) const { return m_caches + QLatin1Char('/') + map->cacheDatabaseFile(); }

    /// The three files of @p map's tile cache, made.
    bool makeCacheFiles(const MapFileObject *map)
    {
        // The suffixes are those of SQLite's shared-memory and write-ahead log files, which lie
        // beside a database in WAL mode. The chain stops at the first file that can't be made.
        return touch(cachePath(map)) && touch(cachePath(map) + QStringLiteral("-shm"))
            && touch(cachePath(map) + QStringLiteral("-wal"));
    }
    // One leftover is enough for true, so a negated call proves that the database and both side
    // files are gone.
    bool anyCacheFile(const MapFileObject *map) const
    {
        return QFile::exists(cachePath(map)) || QFile::exists(cachePath(map) + QStringLiteral("-shm"))
            || QFile::exists(cachePath(map) + QStringLiteral("-wal"));
    }

    /// Clears as the library page does, and waits for the job.
    void clear(GlobalMapHandler &handler, MapFileObject *map, bool deleteMap)
    {
        // The spy has to exist before the call, because the indicator is already on when
        // clearMapCache() returns. A failed check in here leaves this helper only, which is why
        // the callers wrap it in CHECKED.
        QSignalSpy indicator(&handler, &GlobalMapHandler::showProgressIndicatorChanged);
        handler.clearMapCache(map, deleteMap);
        QVERIFY(handler.showProgressIndicator());
        QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Deleting map caches..."));
        // Runs the event loop while waiting, so the end of the job can be delivered.
        QTRY_VERIFY(!handler.showProgressIndicator());
        // Once on and once off; a higher count would mean that the indicator flickered during one
        // job.
        QCOMPARE(indicator.count(), 2);
        // Carries out pending deleteLater() calls now, so that no object vanishes in the middle of
        // the caller's next checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the settings are fetched: the folders read from them below must
        // already lie under the temporary home, as the tests create and delete files there.
        QVERIFY(isolateUserFolders(m_home));
        m_settings = GlobalSettings::getInstance();
        const DataFolders folders = m_settings->dataFolders();
        m_maps = folders.folder(DataFolders::OfflineMaps);
        m_caches = folders.folder(DataFolders::DatabaseCache);
        QVERIFY(QDir().mkpath(m_maps));
        QVERIFY(QDir().mkpath(m_caches));
    }

    // Qt Test calls this before each test function. Both ids go back to -1, the id a record has
    // before it is stored, so a map remembered from one test doesn't reach the next fixture.
    void init()
    {
        m_settings->set_lastMapId(-1);
        m_settings->set_lastOverlayMapId(-1);
    }

    void pickers()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        QCOMPARE(handler.getSupportedMapTypes(true), (QStringList{"Online map", "Online overlay map", "WMS map"}));
        const QStringList offline = handler.getSupportedMapTypes();
        // The whole offline list is held against MapFileObject's own; the literal names below pin
        // just its first four entries, so types added after them don't break the test.
        QCOMPARE(offline, MapFileObject::getSupportedMapTypes(false));
        QCOMPARE(offline.mid(0, 4),
                 (QStringList{"Mapsforge map", "MBTiles SQLite map", "Mapsforge multi-map", "Locus SQLite map"}));
        // The index is a position in the list for the same flag: "WMS map" is third of the online
        // types, so 2, and the multi-map is third of the offline ones, also 2. A type that is not
        // in the chosen list gives -1.
        QCOMPARE(handler.getIndexForMapType(MapFileObject::MapType_WMS, true), 2);
        QCOMPARE(handler.getIndexForMapType(MapFileObject::MapType_MapsforgeMultimap), 2);
        QCOMPARE(handler.getIndexForMapType(MapFileObject::MapType_WMS), -1);
        QCOMPARE(handler.getSupportedMapProjections(), (QStringList{"EPSG:4326", "EPSG:900913"}));
    }

    void newRecordsHaveCacheFilesOfTheirOwn()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        // Taken before the records are made and compared at the end: creating a record must not
        // list it, that is left to saveMapObject().
        const int listed = handler.getMapManager()->count();
        // A lower bound for timeModified(), which is in milliseconds; an exact time can't be known
        // here.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // The new records have no parent and are in no list, so the caller has to delete them. The
        // optional argument becomes the row id, and without it the id is -1.
        std::unique_ptr<MapFileObject> online(handler.createNewEmptyOnlineMapFileObject());
        std::unique_ptr<MapFileObject> second(handler.createNewEmptyOnlineMapFileObject(5));
        std::unique_ptr<MapFileObject> multi(handler.createNewEmptyMapsforgeMultiFileObject());

        QCOMPARE(online->dbRowId(), qlonglong(-1));
        QCOMPARE(second->dbRowId(), qlonglong(5));
        QCOMPARE(online->mapType(), MapFileObject::MapType_Online);
        QVERIFY(online->supportsCaching());
        QCOMPARE(online->userAgent(), QStringLiteral("Ombrelin Map Application"));
        QCOMPARE(online->cacheSize(), 200);
        QCOMPARE(online->maxZoom(), 22);
        QCOMPARE(online->minZoom(), 1);
        QCOMPARE(online->defaultZoom(), 1);
        QCOMPARE(online->lastLatitude(), 51.47);
        QCOMPARE(online->defaultLongitude(), 0.0);
        QCOMPARE(online->mapProjection(), MapFileObject::EPSG_4326);
        QCOMPARE(online->boundingBox(), QGeoRectangle(QGeoCoordinate(85, -180), QGeoCoordinate(-85, 180)));
        QVERIFY(online->timeModified() >= before);
        QVERIFY(online->parent() == nullptr);
        QCOMPARE(multi->mapType(), MapFileObject::MapType_MapsforgeMultimap);
        QCOMPARE(multi->name(), QStringLiteral("Mapsforge multi map"));
        // Made back to back, in the same second: three names.
        for (const MapFileObject *map : {online.get(), second.get(), multi.get()})
            QVERIFY2(cacheName.match(map->cacheDatabaseFile()).hasMatch(), qPrintable(map->cacheDatabaseFile()));
        // A set drops duplicates, so a size of 3 means that no two records share a cache name.
        QCOMPARE(QSet<QString>({online->cacheDatabaseFile(), second->cacheDatabaseFile(), multi->cacheDatabaseFile()})
                     .size(),
                 3);
        QCOMPARE(handler.getMapManager()->count(), listed);
    }

    void cloneAndSave()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        MapManagerObject *maps = handler.getMapManager();
        MapFileObject *cached = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/a"), true);
        // Set by hand to a name that cacheName rejects, so the match on the copy further down
        // proves that the clone got a new name instead of this one.
        cached->set_cacheDatabaseFile(QStringLiteral("db_source.sqlite"));
        MapFileObject *uncached = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/b"));
        uncached->set_cacheDatabaseFile(QStringLiteral("db_kept.sqlite"));

        handler.cloneMap(cached);
        // The clone is put at the front of the list and selected, which moves the existing rows
        // down by one.
        MapFileObject *copy = maps->at(0);
        QCOMPARE(copy->name(), cached->name() + QStringLiteral(" (Clone)"));
        // A positive id shows that the clone was stored at once, in a row of its own.
        QVERIFY(copy->dbRowId() > 0 && copy->dbRowId() != cached->dbRowId());
        QVERIFY(cacheName.match(copy->cacheDatabaseFile()).hasMatch());
        QCOMPARE(copy->mapFilePath(), cached->mapFilePath());
        QCOMPARE(maps->selectedIndex(), 0);

        handler.cloneMap(uncached);
        // Added without caching, so its copy keeps the cache name as it was. Two records can
        // therefore name one cache file, a case that deletingARowKeepsTheFilesAnotherRowUses
        // covers for deletion.
        QCOMPARE(maps->at(0)->cacheDatabaseFile(), QStringLiteral("db_kept.sqlite"));

        // A stored record keeps its place and is selected.
        const int row = maps->indexOf(cached);
        cached->set_name(QStringLiteral("renamed"));
        handler.saveMapObject(cached);
        QCOMPARE(maps->indexOf(cached), row);
        QCOMPARE(maps->selectedIndex(), row);
        QList<MapFileObject *> stored;
        // Reads the row back from the database, so the renamed record in memory can't pass for a
        // stored one. getMaps() appends new objects, which the caller deletes.
        handler.getDatabaseManager()->getMaps(stored, cached->dbRowId());
        // value(0) gives null for an empty list, so a missing row fails the comparison instead of
        // crashing the test.
        QCOMPARE(stored.value(0) ? stored.first()->name() : QString(), QStringLiteral("renamed"));
        qDeleteAll(stored);

        // A new one goes to the front.
        MapFileObject *fresh = handler.createNewEmptyOnlineMapFileObject();
        handler.saveMapObject(fresh);
        QVERIFY(fresh->dbRowId() > 0);
        QCOMPARE(maps->at(0), fresh);
        QCOMPARE(maps->selectedIndex(), 0);

        // Started after the valid calls, so it holds just what the three null calls say. Each must
        // return after one warning, and the exact list also fixes their order.
        WarningRecorder warnings;
        handler.cloneMap(nullptr);
        handler.saveMapObject(nullptr);
        handler.deleteMap(nullptr);
        QCOMPARE(warnings.warnings(),
                 (QStringList{"cloneMap: no map given", "saveMapObject: no map given", "deleteMap: no map given"}));
    }

    void deletingMapsAndTheirFiles()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        MapManagerObject *maps = handler.getMapManager();

        QTemporaryDir outside;
        const QString external = outside.filePath(QStringLiteral("external.map"));
        QVERIFY(touch(external));
        QVERIFY(touch(m_maps + QStringLiteral("/inside.map")));
        // Placed by the program, as a finished download is once its row is stored.
        QVERIFY(PendingFiles::adopt(m_maps + QStringLiteral("/inside.map")));
        PendingFiles::keep(m_maps + QStringLiteral("/inside.map"));
        // The user's own map in the folder, used where it lies.
        QVERIFY(touch(m_maps + QStringLiteral("/mine.map")));
        // A file with the same name as the multi-map's member list "3,7". If the list were taken
        // for a file name, deleting the multi-map would remove this file.
        QVERIFY(touch(m_maps + QStringLiteral("/3,7")));

        MapFileObject *online = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/d"), true);
        online->set_cacheDatabaseFile(QStringLiteral("db_online.sqlite"));
        MapFileObject *inside = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("inside.map"), true);
        inside->set_cacheDatabaseFile(QStringLiteral("db_inside.sqlite"));
        MapFileObject *byReference = setup.addMap(MapFileObject::MapType_Mapsforge, external);
        MapFileObject *mine = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("mine.map"));
        MapFileObject *multi = setup.addMap(MapFileObject::MapType_MapsforgeMultimap, QStringLiteral("3,7"), true);
        multi->set_cacheDatabaseFile(QStringLiteral("db_multi.sqlite"));
        for (MapFileObject *map : {online, inside, multi})
            QVERIFY(makeCacheFiles(map));
        // A valid selection to start from, so that the -1 after the first deletion shows a reset
        // and not the initial state.
        maps->set_selectedIndex(2);
        const int count = maps->count();

        // The record is freed during the test. QPointer turns null at that moment, while the id
        // and cache path have to be copied before the call.
        QPointer<MapFileObject> gone(online);
        const qlonglong onlineId = online->dbRowId();
        const QString onlineCache = cachePath(online);
        handler.deleteMap(online);
        QCOMPARE(maps->selectedIndex(), -1);
        QTRY_VERIFY(!handler.showProgressIndicator());
        // At this point the pointer is either the record still waiting for its deletion or null,
        // and the list may hold neither.
        QVERIFY(!maps->toList().contains(gone.data()));
        // The record can outlive the end of the job for a while, so this waits for its deletion
        // instead of testing at once.
        QTRY_VERIFY(gone.isNull());
        for (const QString &suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")})
            QVERIFY(!QFile::exists(onlineCache + suffix));
        // Deleting one map must leave the cache of another alone.
        QVERIFY(QFile::exists(cachePath(inside)));
        QList<MapFileObject *> stored;
        handler.getDatabaseManager()->getMaps(stored, onlineId);
        QVERIFY(stored.isEmpty());

        handler.deleteMap(inside);
        QTRY_VERIFY(!handler.showProgressIndicator());
        QVERIFY(!QFile::exists(m_maps + QStringLiteral("/inside.map")));
        QVERIFY(!QFile::exists(m_caches + QStringLiteral("/db_inside.sqlite-wal")));

        // Imported by reference: the user's file stays.
        handler.deleteMap(byReference);
        QTRY_VERIFY(!handler.showProgressIndicator());
        QVERIFY(QFile::exists(external));
        // So does the user's file in the offline maps folder.
        handler.deleteMap(mine);
        QTRY_VERIFY(!handler.showProgressIndicator());
        QVERIFY(QFile::exists(m_maps + QStringLiteral("/mine.map")));

        // The member list names no file: only the multi-map's own cache goes.
        handler.deleteMap(multi);
        QTRY_VERIFY(!handler.showProgressIndicator());
        QVERIFY(QFile::exists(m_maps + QStringLiteral("/3,7")));
        QVERIFY(!QFile::exists(m_caches + QStringLiteral("/db_multi.sqlite")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Five records were deleted: online, inside, byReference, mine and multi. The ones whose
        // files stay leave the list too.
        QCOMPARE(maps->count(), count - 5);
    }

    void recordsPointingOutsideDeleteNothing()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        // Beside the offline maps and cache folders, where an imported database might point.
        const QString victim = QFileInfo(m_maps).absolutePath() + QStringLiteral("/victim.map");
        const QString victimCache = QFileInfo(m_caches).absolutePath() + QStringLiteral("/victim.sqlite");
        QVERIFY(touch(victim));
        QVERIFY(touch(victimCache));
        MapFileObject *hostile = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("../victim.map"), true);
        hostile->set_cacheDatabaseFile(QStringLiteral("../victim.sqlite"));

        // A sub-folder linked to somewhere else is outside too.
        QTemporaryDir elsewhere;
        QVERIFY(touch(elsewhere.filePath(QStringLiteral("linked.map"))));
        // The path linked/linked.map contains no "..", so its text alone looks as if it stayed
        // inside; just resolving the link shows that the file lies elsewhere.
        QVERIFY(QFile::link(elsewhere.path(), m_maps + QStringLiteral("/linked")));
        MapFileObject *linked = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("linked/linked.map"));

        WarningRecorder warnings;
        handler.deleteMap(hostile);
        QTRY_VERIFY(!handler.showProgressIndicator());
        handler.deleteMap(linked);
        QTRY_VERIFY(!handler.showProgressIndicator());
        QVERIFY(QFile::exists(victim));
        QVERIFY(QFile::exists(victimCache));
        QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("linked.map"))));
        // The map path and the cache name are refused with messages of their own, and each message
        // appears once over both deletions.
        QCOMPARE(warnings.count(QStringLiteral("Refusing a stored path that leaves its folder:")), 1);
        QCOMPARE(warnings.count(QStringLiteral("Refusing a stored file name that is not a bare name:")), 1);
        // Removes the link and not the folder behind it. The maps folder is shared with later
        // tests, and the target disappears with the temporary folder at the end of this one.
        QFile::remove(m_maps + QStringLiteral("/linked"));
    }

    void mapsInALayerKeepTheirFiles()
    {
        MapLayersFixture setup(2);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *shown = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/s"), true);
        shown->set_cacheDatabaseFile(QStringLiteral("db_shown.sqlite"));
        MapFileObject *unshown = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/u"), true);
        unshown->set_cacheDatabaseFile(QStringLiteral("db_unshown.sqlite"));
        MapFileObject *uncached = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/n"));
        uncached->set_cacheDatabaseFile(QStringLiteral("db_uncached.sqlite"));
        for (MapFileObject *map : {shown, unshown, uncached})
            QVERIFY(makeCacheFiles(map));
        // From here on this map is in layer 0, which is what protects its files and its row below;
        // the other two are in no layer.
        handler.loadMap(shown, 0);

        // Even when the map is named outright, the job runs to its end, with the indicator on and
        // off, and the cache file stays.
        CHECKED(clear(handler, shown, false));
        QVERIFY(QFile::exists(cachePath(shown)));

        // "Clear cache of all unloaded maps": no map file, no record goes.
        const int count = handler.getMapManager()->count();
        // A null map stands for all maps that are not in a layer. Of the three caches just
        // db_unshown goes: db_shown is in use, and db_uncached belongs to a map added without
        // caching.
        CHECKED(clear(handler, nullptr, false));
        QVERIFY(QFile::exists(cachePath(shown)));
        QVERIFY(!anyCacheFile(unshown));
        QVERIFY(QFile::exists(cachePath(uncached)));
        QCOMPARE(handler.getMapManager()->count(), count);

        WarningRecorder warnings;
        handler.deleteMap(shown);
        QCOMPARE(warnings.count(QStringLiteral("deleteMap: the map is shown in a map layer and stays:")), 1);
        // The refusal comes before any job is started, so there is nothing to wait for.
        QVERIFY(!handler.showProgressIndicator());
        QList<MapFileObject *> stored;
        handler.getDatabaseManager()->getMaps(stored, shown->dbRowId());
        QCOMPARE(stored.size(), 1);
        qDeleteAll(stored);
        QVERIFY(handler.getMapManager()->contains(shown));
    }

    /**
     * Rows on one file, as imports left them before a file had one row (by
     * its name in the offline maps folder or by its full path), and two maps
     * on one cache file: deleting a row leaves the files another row uses;
     * the last row takes them.
     */
    void deletingARowKeepsTheFilesAnotherRowUses()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        const QString twin = m_maps + QStringLiteral("/twin.map");
        QVERIFY(touch(twin));
        // Placed by the program, as a finished download is.
        QVERIFY(PendingFiles::adopt(twin));
        PendingFiles::keep(twin);
        // Four rows on one map file, the second by its full path and the others by bare name, so
        // the comparison has to work across both spellings. The size is read after the append,
        // which numbers the caches db_twin_1 to db_twin_4.
        QList<MapFileObject *> rows;
        for (const QString &path : {QStringLiteral("twin.map"), twin, QStringLiteral("twin.map"), QStringLiteral("twin.map")}) {
            rows.append(setup.addMap(MapFileObject::MapType_Mapsforge, path, true));
            rows.last()->set_cacheDatabaseFile(QStringLiteral("db_twin_%1.sqlite").arg(rows.size()));
            QVERIFY(makeCacheFiles(rows.last()));
        }
        MapFileObject *online = setup.addMap(MapFileObject::MapType_Online, QStringLiteral("http://127.0.0.1:1/t"), true);
        // Shares db_twin_4.sqlite with the last row, although the two maps are of different types.
        online->set_cacheDatabaseFile(rows.last()->cacheDatabaseFile());

        // Each row's own cache goes with it, the file stays while another row names it.
        for (int row = 0; row < 3; ++row) {
            // Copied first, because the row may be freed once it is deleted.
            const QString cache = cachePath(rows.at(row));
            handler.deleteMap(rows.at(row));
            QTRY_VERIFY(!handler.showProgressIndicator());
            // Holds up to row 2, after which the fourth row is the only one left that names the
            // file. The message tells which pass failed.
            QVERIFY2(QFile::exists(twin), qPrintable(QString::number(row)));
            QVERIFY(!QFile::exists(cache));
        }
        handler.deleteMap(online);
        QTRY_VERIFY(!handler.showProgressIndicator());
        // The online map is gone, but the last row still names this cache. With that row's
        // deletion below, no user of the map file or the cache remains and both go.
        QVERIFY(QFile::exists(cachePath(rows.last())));

        const QString lastCache = cachePath(rows.last());
        handler.deleteMap(rows.last());
        QTRY_VERIFY(!handler.showProgressIndicator());
        QVERIFY(!QFile::exists(twin));
        QVERIFY(!QFile::exists(lastCache));
    }

    /**
     * A deleted map leaves every multi-map that holds it, in memory and
     * stored, and their cached tiles go; a multi-map shown in a layer and
     * left empty says so and draws nothing. Another multi-map keeps its
     * members and tiles.
     */
    void deletingAMemberTakesItOutOfItsMultiMaps()
    {
        MapLayersFixture setup(1);
        GlobalMapHandler &handler = setup.handler();
        MapFileObject *west = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("west.map"));
        MapFileObject *east = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("east.map"));
        // A multi-map keeps its members as row ids in mapFilePath, joined by commas, so the ids
        // are needed as text.
        const QString westId = QString::number(west->dbRowId());
        const QString eastId = QString::number(east->dbRowId());
        MapFileObject *both =
            setup.addMap(MapFileObject::MapType_MapsforgeMultimap, westId + QLatin1Char(',') + eastId, true);
        both->set_cacheDatabaseFile(QStringLiteral("db_both.sqlite"));
        MapFileObject *westOnly = setup.addMap(MapFileObject::MapType_MapsforgeMultimap, westId, true);
        westOnly->set_cacheDatabaseFile(QStringLiteral("db_west_only.sqlite"));
        westOnly->set_cacheSize(100);
        MapFileObject *eastOnly = setup.addMap(MapFileObject::MapType_MapsforgeMultimap, eastId, true);
        eastOnly->set_cacheDatabaseFile(QStringLiteral("db_east_only.sqlite"));
        // westOnly is left out, as loading it into the layer makes its cache file.
        for (MapFileObject *map : {both, eastOnly})
            QVERIFY(makeCacheFiles(map));
        // Shown: its disk cache is open, with a file of its own.
        handler.loadMap(westOnly, 0);
        // Waits until the file is really there; otherwise the later check that it is gone could
        // pass without anything having been removed.
        QTRY_VERIFY(QFile::exists(cachePath(westOnly)));
        QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);

        handler.deleteMap(west);
        QTRY_VERIFY(!handler.showProgressIndicator());
        // With west as 12 and east as 13, "12,13" becomes "13", "12" becomes empty and "13" is
        // unchanged.
        QCOMPARE(both->mapFilePath(), eastId);
        QCOMPARE(westOnly->mapFilePath(), QString());
        QCOMPARE(eastOnly->mapFilePath(), eastId);
        QList<MapFileObject *> stored;
        // getMaps() appends to the list, so the rows come in the order of this loop: both,
        // westOnly, eastOnly. The size is checked before at() is used on them.
        for (const MapFileObject *multiMap : {both, westOnly, eastOnly})
            handler.getDatabaseManager()->getMaps(stored, multiMap->dbRowId());
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0)->mapFilePath(), eastId);
        QCOMPARE(stored.at(1)->mapFilePath(), QString());
        QCOMPARE(stored.at(2)->mapFilePath(), eastId);
        qDeleteAll(stored);
        // Waited for rather than tested at once, since these caches may go after the indicator is
        // already off.
        QTRY_VERIFY(!anyCacheFile(both));
        QTRY_VERIFY(!anyCacheFile(westOnly));
        QVERIFY(QFile::exists(cachePath(eastOnly)));
        const QString empty = QStringLiteral("The multi-map \"%1\" holds no maps. Choose its maps with \"Edit\" on "
                                             "the maps page.")
                                  .arg(westOnly->name());
        // Said once, with the error title (the missing files of the members may have been told before).
        const auto told = [&messages, &empty] {
            // Other messages may arrive on the same signal, so text and title both have to match.
            // value() gives an empty QVariant for a missing argument, where at() would assert.
            return std::count_if(messages.cbegin(), messages.cend(), [&empty](const QList<QVariant> &message) {
                return message.value(0) == empty && message.value(1) == QLatin1String("Error");
            });
        };
        QTRY_COMPARE(told(), 1);
        // The layer keeps the map, and takes no disk cache for it.
        QCOMPARE(handler.mapNormal(), westOnly);
        // The cast is unchecked and relies on the engine's tile cache being a QGeoCustomTileCache.
        // A null database cache means that nothing is written to disk for the empty multi-map.
        QVERIFY(!static_cast<QGeoCustomTileCache *>(setup.engines.front()->tileCache())->databaseCache());

        // Chosen again: said again.
        handler.loadMap(westOnly, 0);
        // The spy keeps counting from before, so 2 means one more message for this load.
        QTRY_COMPARE(told(), 2);
    }

    /// Multi-maps that still name maps deleted before they let go of them lose those at the next start.
    void goneMembersLeaveTheirMultiMapsAtStart()
    {
        // Declared outside the block, because the first fixture and its records are destroyed at
        // the closing brace and the second half needs these values.
        qlonglong id = -1;
        QString eastId;
        QString cache;
        {
            MapLayersFixture setup(0);
            MapFileObject *east = setup.addMap(MapFileObject::MapType_Mapsforge, QStringLiteral("east.map"));
            eastId = QString::number(east->dbRowId());
            // Three kinds of member in one list: a number with no row behind it, a map that
            // exists, and text that is no number.
            MapFileObject *multiMap = setup.addMap(MapFileObject::MapType_MapsforgeMultimap,
                                                   QStringLiteral("999999,") + eastId + QStringLiteral(",x"), true);
            multiMap->set_cacheDatabaseFile(QStringLiteral("db_gone_member.sqlite"));
            // The cache name was set after the record was added, so it is written again here. The
            // second fixture sees nothing but what is stored.
            setup.handler().getDatabaseManager()->addMap(multiMap);
            QVERIFY(makeCacheFiles(multiMap));
            id = multiMap->dbRowId();
            cache = cachePath(multiMap);
        }
        // Stands for the next start. The checks follow without waiting, so the clean-up has to be
        // complete once the fixture is built.
        MapLayersFixture setup(0);
        QList<MapFileObject *> stored;
        setup.handler().getDatabaseManager()->getMaps(stored, id);
        // With east as 13, "999999,13,x" has become "13,x". Since the list changed, the
        // multi-map's cache files must be gone as well.
        QCOMPARE(stored.size(), 1);
        // What names no number stays as it was: it names no map either.
        QCOMPARE(stored.first()->mapFilePath(), eastId + QStringLiteral(",x"));
        qDeleteAll(stored);
        QVERIFY(!QFile::exists(cache));
        QVERIFY(!QFile::exists(cache + QStringLiteral("-wal")));
    }

    void multiMapMembers()
    {
        MapLayersFixture setup(0);
        GlobalMapHandler &handler = setup.handler();
        MapManagerObject *maps = handler.getMapManager();
        QList<MapFileObject *> records = maps->toList();
        // Indexes 2 and 6 are used below; the check stops the test before at() could run past the
        // end.
        QVERIFY(records.size() >= 8);
        const qlonglong third = records.at(2)->dbRowId();
        const qlonglong seventh = records.at(6)->dbRowId();

        // The ids are given in reverse list order, with an empty entry and a word among them:
        // "7,,3,x" must check the records 7 and 3 and skip the rest.
        handler.updateCheckedStateForMultimapList(QStringLiteral("%1,,%2,x").arg(seventh).arg(third));
        // Goes through the whole list, so a record that was checked without being named fails too.
        for (MapFileObject *map : records)
            QCOMPARE(map->checked(), map->dbRowId() == third || map->dbRowId() == seventh);
        // In list order, whatever order they were checked in.
        QCOMPARE(handler.getMultimapListFromCheckedState(), QStringLiteral("%1,%2").arg(third).arg(seventh));

        // This record is checked at this point, so the empty list has to change it exactly once,
        // from checked to unchecked.
        QSignalSpy changed(records.at(2), &MapFileObject::checkedChanged);
        handler.updateCheckedStateForMultimapList(QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(handler.getMultimapListFromCheckedState(), QString());
    }
};

// Supplies main() and runs the private slots. The moc output is included below because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMapLibrary)
#include "tst_maplibrary.moc"
