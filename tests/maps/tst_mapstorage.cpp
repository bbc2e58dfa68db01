/*
 * Checks how map and map style records travel between objects and the SQLite file through
 * DatabaseManager. One new database is created first, and each test then works on its own copy
 * with a fresh manager. Objects are stored with addMap and addMapStyle and read back with getMaps
 * and getMapStyles into lists or models, while direct SQL shows or changes what the file really
 * holds. A row id of -1 marks an object without a row: storing sets the id, deleting puts -1 back,
 * and a failed operation leaves it as it was.
 */
#include "DatabaseManager.h"
#include "DatabaseTestSupport.h"
#include "DefaultMapServers.h"
#include "MapFileObject.h"
#include "MapStyleObject.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace DatabaseTestSupport;

namespace {

// A failed operation writes these three warnings.
void expectFailureWarnings()
{
    // Each ignoreMessage() covers one message, and a message that does not come fails the test.
    // The function must therefore be called again right before each operation that is expected to
    // fail.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Exception Occured: "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SQLite result code: "));
    // Matches the end of the warning, a source file name and a line number. The digits are left
    // open so that edits to that source do not break the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DatabaseManagerMaps\\.cpp,\\d+$"));
}

// The caller owns the map. Its values avoid the defaults where possible, so a column that is not
// written or read shows up, and the texts contain quotes and percent signs to exercise the
// escaping.
MapFileObject *filledMap()
{
    // The bookmark starts with a zero byte, so its length is given explicitly: three raw bytes
    // plus the nine characters of " bookmark" make 12. Without the length it would end at once.
    return new MapFileObject(
        -1, MapFileObject::MapType_Mapsforge, "id'1", "It's 50% a map", "comment % '",
        "map.cache", false, 12.345678f, 48.137154, 13.404954, 9, -33.8688197, 151.2092955, 3, 18,
        "Offline maps/bavaria.map", "agent", 123456789012LL, 1700000000123LL, "© 'someone' 100%",
        250, QGeoRectangle(QGeoCoordinate(50.5, 8.25), QGeoCoordinate(47.25, 13.75)), "f,g",
        "de,en", "de", QByteArray("\x00\xff\x10 bookmark", 12), MapFileObject::EPSG_900913);
}

// The result of getMaps() is dropped, so a failed read looks like an empty list; callers check the
// size. The maps have no parent and belong to the caller.
QList<MapFileObject *> readMaps(DatabaseManager &db, qlonglong id)
{
    QList<MapFileObject *> maps;
    db.getMaps(maps, id);
    return maps;
}

// The same contract as readMaps(): the caller deletes the styles, and an id of -1 reads all of
// them.
QList<MapStyleObject *> readStyles(DatabaseManager &db, qlonglong id)
{
    QList<MapStyleObject *> styles;
    db.getMapStyles(styles, id);
    return styles;
}

// Keeps the order of the list, as the tests use it to check sorting.
QStringList names(const QList<MapFileObject *> &maps)
{
    QStringList result;
    for (const MapFileObject *map : maps)
        result << map->name();
    return result;
}

} // namespace

class TestMapStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once, but init() and cleanup() around each test function and
    // each of its data rows, so changes to the file do not leak from one row to the next.
    void initTestCase();
    void init();
    void cleanup();

    void newDatabaseHasTheDefaultMaps_data();
    void newDatabaseHasTheDefaultMaps();
    void defaultMapsAreDistinctAndFresh();
    void newDatabaseHasTheDefaultStyle();
    void defaultsComeBackOnlyWithTheirTable();

    void mapRoundTrip();
    void invalidBoundingBoxIsReplaced_data();
    void invalidBoundingBoxIsReplaced();
    void storedIntegersAreReadAsStored();
    void mapsAreReadByNameOrId();
    void mapsLoadInFrontOfTheModel();
    void deletedMapIsStoredAnew();

    void styleRoundTrip();
    void stylesAreReadByNameOrId();
    void deletedStyleIsStoredAnew();

    void failuresLeaveRecordsAlone();
    void operationsReachQml();

private:
    // Holds the template database. It is filled once and afterwards only copied from.
    QTemporaryDir m_newDatabaseDir;
    QScopedPointer<QTemporaryDir> m_dir;
    // Declared after m_dir so that it is destroyed first, which closes the database before its
    // directory is removed.
    QScopedPointer<DatabaseManager> m_db;
    // Path of the copy in use, for the SQL helpers that go to the file directly and not through
    // the manager.
    QString m_file;
};

// Creating a database writes each default row on its own; every test starts
// from a copy of one new database instead.
void TestMapStorage::initTestCase()
{
    QVERIFY(m_newDatabaseDir.isValid());
    // The manager is a local, so it is gone when this function returns and the file is complete
    // before init() copies it.
    DatabaseManager newDatabase(m_newDatabaseDir.path());
}

void TestMapStorage::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The copy must be in place before the manager is made. The manager then finds an existing
    // database under the name it expects and does not have to create the default rows.
    QVERIFY(QFile::copy(m_newDatabaseDir.filePath("maindb.sqlite"),
                        m_dir->filePath("maindb.sqlite")));
    m_db.reset(new DatabaseManager(m_dir->path()));
    m_file = m_db->databaseFilePath();
}

void TestMapStorage::cleanup()
{
    // The manager goes first, as it may still hold the file that is deleted with the directory.
    m_db.reset();
    m_dir.reset();
}

void TestMapStorage::newDatabaseHasTheDefaultMaps_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("cacheFile");
    // Server and path are separate columns because the expected address is put together from
    // DefaultMapServers::address(server) and the path.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("attribution");
    QTest::addColumn<int>("projection");

    const QString osmData = QStringLiteral("Data © OpenStreetMap contributors");
    QTest::newRow("1") << 1 << "OpenStreetMap" << 0 << "osm.online.cache" << "openstreetmap-tiles"
                       << "/{z}/{x}/{y}.png"
                       << "© OpenStreetMap contributors\n"
                              + DefaultMapServers::address("openstreetmap-website") + "/copyright"
                       << 0;
    QTest::newRow("2") << 2 << "OpenCycleMap" << 0 << "opencyclemap.online.cache"
                       << "thunderforest-tiles" << "/cycle/{z}/{x}/{y}.png"
                       << "Maps © Thunderforest\nData © OpenStreetMap contributors" << 0;
    QTest::newRow("3") << 3 << "OpenSeaMap" << 3 << "openseamap.online.cache" << "openseamap-tiles"
                       << "/seamark/{z}/{x}/{y}.png" << osmData << 0;
    QTest::newRow("4") << 4 << "Wikimedia Labs Hillshade" << 3 << "wmflabs-hillshade.online.cache"
                       << "wmflabs-tiles" << "/hillshading/{z}/{x}/{y}.png" << osmData << 0;
    QTest::newRow("5") << 5 << "Wikimedia Labs Hike&Bike 2" << 0 << "wmflabs-hikebike.online.cache"
                       << "wmflabs-tiles" << "/hikebike/{z}/{x}/{y}.png" << osmData << 0;
    // The path is compared literally, so its percent escapes and the placeholders in braces must
    // be stored untouched.
    QTest::newRow("6") << 6 << "OSM-WMS Hillshade (Europe)" << 5 << "osmwms-hillshade.online.cache"
                       << "osm-wms"
                       << "/cached/hillshade?LAYERS=europe_wms%3Ahs_srtm_europa&STYLES=&SRS=EPSG:4326"
                          "&FORMAT=image%2Fpng&TRANSPARENT=true&SERVICE=WMS&VERSION=1.1.1"
                          "&REQUEST=GetMap&BBOX={minlon},{minlat},{maxlon},{maxlat}"
                          "&WIDTH={ts}&HEIGHT={ts}"
                       << osmData << 0;
    // The projection is 1 here, in step with SRS=EPSG:900913 in the request; row 6 asks for
    // EPSG:4326 and has projection 0.
    QTest::newRow("7") << 7 << "OSM-WMS" << 5 << "osmwms.online.cache" << "osm-wms"
                       << "/cached/osm?LAYERS=osm_auto:all&STYLES=&SRS=EPSG:900913"
                          "&FORMAT=image%2Fpng&SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap"
                          "&BBOX={minlon},{minlat},{maxlon},{maxlat}&WIDTH={ts}&HEIGHT={ts}"
                       << osmData << 1;
    // This map has no server, so its address, user agent and attribution are expected to be empty.
    QTest::newRow("8") << 8 << "Offline hillshader" << 7 << "hillshader.offline.cache" << QString()
                       << QString() << QString() << 0;
}

void TestMapStorage::newDatabaseHasTheDefaultMaps()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, cacheFile);
    QFETCH(QString, server);
    QFETCH(QString, path);
    QFETCH(QString, attribution);
    QFETCH(int, projection);

    const QList<MapFileObject *> maps = readMaps(*m_db, id);
    QCOMPARE(maps.size(), 1);
    // A failing QCOMPARE returns from the function at once; the scoped pointer frees the map on
    // that path too.
    QScopedPointer<MapFileObject> map(maps.first());
    QCOMPARE(map->name(), name);
    // Compared as a number, which pins the integer kept in the file and not just the name of the
    // enum value.
    QCOMPARE(int(map->mapType()), type);
    QCOMPARE(map->cacheDatabaseFile(), cacheFile);
    // The lookup is skipped for an empty server name, so the offline map compares against an empty
    // address.
    const QString address = server.isEmpty() ? QString() : DefaultMapServers::address(server) + path;
    QCOMPARE(map->mapFilePath(), address);
    QCOMPARE(map->userAgent(),
             server.isEmpty() ? QString() : QStringLiteral("Ombrelin Map Viewer"));
    QCOMPARE(map->attribution(), attribution);
    QCOMPARE(int(map->mapProjection()), projection);

    // From here on the values are the same for all eight maps, so they need no data columns.
    QVERIFY(map->mapIdentifier().isEmpty());
    QVERIFY(map->comments().isEmpty());
    QVERIFY(map->supportsCaching());
    QCOMPARE(map->lastZoom(), 1.0f);
    QCOMPARE(map->lastLatitude(), 51.47);
    QCOMPARE(map->lastLongitude(), 0.0);
    QCOMPARE(map->defaultZoom(), 1);
    QCOMPARE(map->defaultLatitude(), 51.47);
    QCOMPARE(map->minZoom(), 0);
    QCOMPARE(map->maxZoom(), 20);
    QCOMPARE(map->filesize(), 0);
    QCOMPARE(map->cacheSize(), 100);
    QCOMPARE(map->boundingBox(), MapFileObject::defaultBoundingBox());
    QVERIFY(map->flags().isEmpty());
    QVERIFY(map->languages().isEmpty());
    QVERIFY(map->preferedLanguage().isEmpty());
    QVERIFY(map->sandBoxingdata().isEmpty());
}

void TestMapStorage::defaultMapsAreDistinctAndFresh()
{
    // The rows were written in initTestCase(), earlier in this run. The times are in milliseconds,
    // so the limit of 60000 below allows one minute between the two moments.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList cacheFiles = rows(m_file, "SELECT DISTINCT map_cachefile FROM MAPS");
    // Eight distinct names for eight maps mean that no two maps share a cache file.
    QCOMPARE(cacheFiles.size(), 8);
    const QStringList times = rows(m_file, "SELECT map_timeadded FROM MAPS");
    QCOMPARE(times.size(), 8);
    for (const QString &time : times)
        QVERIFY(qAbs(time.toLongLong() - now) < 60000);
}

void TestMapStorage::newDatabaseHasTheDefaultStyle()
{
    // ifnull() makes absent flags and empty flags look alike, so the test accepts both. Columns
    // are joined by a bar, which is why the expected row ends in one.
    QCOMPARE(rows(m_file, "SELECT style_id, style_filename, style_maptype, style_name, ifnull(style_flags, '') "
                          "FROM MAPSTYLES"),
             QStringList({"1|:/osmarender/osmarender.xml|1|Default mapsforge style|"}));

    // Its style menu reads through the style's own settings.
    const QList<MapStyleObject *> styles = readStyles(*m_db, -1);
    QCOMPARE(styles.size(), 1);
    QScopedPointer<MapStyleObject> style(styles.first());
    style->mapsforgeSettings()->initFromFile(style->filename());
    // Three layers, the same number that the built-in theme's menu offers.
    QCOMPARE(style->mapsforgeSettings()->getLayers("en").size(), 3);
}

void TestMapStorage::defaultsComeBackOnlyWithTheirTable()
{
    // One map is deleted but the styles table is emptied completely, to show that even an empty
    // table is not filled again.
    execute(m_file, "DELETE FROM MAPS WHERE map_id = 3; DELETE FROM MAPSTYLES;");
    // Opening again repeats the setup on the same file. Eight maps less the deleted one leaves 7:
    // what a user removes must stay removed.
    m_db->openDatabase();
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPS"), QStringList({"7"}));
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPSTYLES"), QStringList({"0"}));

    // With the tables gone, the setup creates them anew and this time writes the defaults, so all
    // 8 maps and the style return.
    execute(m_file, "DROP TABLE MAPS; DROP TABLE MAPSTYLES;");
    m_db->openDatabase();
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPS"), QStringList({"8"}));
    QCOMPARE(rows(m_file, "SELECT style_filename FROM MAPSTYLES"),
             QStringList({":/osmarender/osmarender.xml"}));
}

void TestMapStorage::mapRoundTrip()
{
    QScopedPointer<MapFileObject> map(filledMap());
    QSignalSpy idSpy(map.data(), &MapFileObject::dbRowIdChanged);
    QVERIFY(m_db->addMap(map.data()));
    QCOMPARE(idSpy.count(), 1);
    // The eight default maps hold the ids 1 to 8, so the first added map gets 9.
    QCOMPARE(map->dbRowId(), 9);

    QList<MapFileObject *> maps = readMaps(*m_db, map->dbRowId());
    QCOMPARE(maps.size(), 1);
    QScopedPointer<MapFileObject> read(maps.first());
    QVERIFY(!read->parent());
    QCOMPARE(read->dbRowId(), 9);
    QCOMPARE(read->mapType(), MapFileObject::MapType_Mapsforge);
    QVERIFY(read->supportsStyling());
    QCOMPARE(read->mapIdentifier(), map->mapIdentifier());
    QCOMPARE(read->name(), map->name());
    QCOMPARE(read->comments(), map->comments());
    QCOMPARE(read->cacheDatabaseFile(), map->cacheDatabaseFile());
    QCOMPARE(read->supportsCaching(), false);
    // Zoom and positions come back with six significant digits: 12.345678 reads as 12.3457,
    // 48.137154 as 48.1372 and 151.2092955 as 151.209. Comparing with the original object would
    // fail here.
    QCOMPARE(read->lastZoom(), 12.3457f);
    QCOMPARE(read->lastLatitude(), 48.1372);
    QCOMPARE(read->lastLongitude(), 13.405);
    QCOMPARE(read->defaultZoom(), 9);
    QCOMPARE(read->defaultLatitude(), -33.8688);
    QCOMPARE(read->defaultLongitude(), 151.209);
    QCOMPARE(read->minZoom(), 3);
    QCOMPARE(read->maxZoom(), 18);
    QCOMPARE(read->mapFilePath(), map->mapFilePath());
    QCOMPARE(read->userAgent(), map->userAgent());
    // Larger than 32 bits can hold, as is the time below, so neither may pass through an int on
    // the way.
    QCOMPARE(read->filesize(), 123456789012LL);
    QCOMPARE(read->timeModified(), 1700000000123LL);
    QCOMPARE(read->attribution(), map->attribution());
    QCOMPARE(read->cacheSize(), 250);
    // The corners are short fractions such as 50.5 and 13.75, so rounding to six digits would not
    // change them and the boxes can be compared directly.
    QCOMPARE(read->boundingBox(), map->boundingBox());
    QCOMPARE(read->flags(), map->flags());
    QCOMPARE(read->languages(), map->languages());
    QCOMPARE(read->preferedLanguage(), map->preferedLanguage());
    QCOMPARE(read->sandBoxingdata(), map->sandBoxingdata());
    QCOMPARE(read->mapProjection(), MapFileObject::EPSG_900913);

    // The file holds the escaped texts and the Base64 bookmark.
    QCOMPARE(rows(m_file, "SELECT map_name, map_sandboxing FROM MAPS WHERE map_id = 9"),
             QStringList({"It\\''s 50\\%\\ a map|" + map->sandBoxingdata().toBase64()}));

    // Saving again rewrites the same row and leaves the id alone.
    map->set_name("Renamed");
    map->set_sandBoxingdata(QByteArray());
    QVERIFY(m_db->addMap(map.data()));
    QCOMPARE(idSpy.count(), 1);
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPS"), QStringList({"9"}));
    // typeof() tells an empty text from NULL: a cleared bookmark is stored as text of length zero.
    QCOMPARE(rows(m_file, "SELECT map_name, typeof(map_sandboxing), map_sandboxing FROM MAPS "
                          "WHERE map_id = 9"),
             QStringList({"Renamed|text|"}));
    maps = readMaps(*m_db, 9);
    QCOMPARE(maps.size(), 1);
    QVERIFY(maps.first()->sandBoxingdata().isEmpty());
    // Frees only the map of the second read; the first one belongs to the scoped pointer above.
    qDeleteAll(maps);
}

void TestMapStorage::invalidBoundingBoxIsReplaced_data()
{
    QTest::addColumn<QGeoRectangle>("box");
    QTest::addColumn<qlonglong>("id");

    // The top left corner lies at latitude 10, below the bottom right one at 20, which makes the
    // rectangle invalid.
    const QGeoRectangle inverted(QGeoCoordinate(10, 0), QGeoCoordinate(20, 5));
    QTest::newRow("empty, new") << QGeoRectangle() << qlonglong(-1);
    QTest::newRow("inverted, new") << inverted << qlonglong(-1);
    // An id of 2 names a default map, so this row takes the update path while the other two
    // insert.
    QTest::newRow("inverted, stored") << inverted << qlonglong(2);
}

void TestMapStorage::invalidBoundingBoxIsReplaced()
{
    QFETCH(QGeoRectangle, box);
    QFETCH(qlonglong, id);

    MapFileObject map(id);
    map.set_name("boxed");
    map.set_boundingBox(box);
    // Made after set_boundingBox(), so the one signal counted below comes from addMap() replacing
    // the box.
    QSignalSpy boxSpy(&map, &MapFileObject::boundingBoxChanged);
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager: map's bounding box is invalid.");
    QVERIFY(m_db->addMap(&map));

    const QGeoRectangle fallback(QGeoCoordinate(80, -180), QGeoCoordinate(-80, 180));
    // The object itself is corrected along with the row, so memory and file agree after saving.
    QCOMPARE(map.boundingBox(), fallback);
    QCOMPARE(boxSpy.count(), 1);
    const QList<MapFileObject *> maps = readMaps(*m_db, map.dbRowId());
    QCOMPARE(maps.size(), 1);
    QCOMPARE(maps.first()->name(), QStringLiteral("boxed"));
    QCOMPARE(maps.first()->boundingBox(), fallback);
    qDeleteAll(maps);
}

void TestMapStorage::storedIntegersAreReadAsStored()
{
    // Puts values into the file that the object would not normally write. A 2 reads as no caching,
    // since being nonzero is not enough, and the type 42 is passed on without being mapped to a
    // known one.
    execute(m_file, "UPDATE MAPS SET map_supportscaching = 2, map_type = 42 WHERE map_id = 1");
    const QList<MapFileObject *> maps = readMaps(*m_db, 1);
    QCOMPARE(maps.size(), 1);
    QVERIFY(!maps.first()->supportsCaching());
    QCOMPARE(int(maps.first()->mapType()), 42);
    qDeleteAll(maps);
}

void TestMapStorage::mapsAreReadByNameOrId()
{
    execute(m_file, "DELETE FROM MAPS");
    // The list starts with an unnamed map, to show that reading adds behind what is there and
    // removes nothing.
    QList<MapFileObject *> maps{new MapFileObject};
    QVERIFY(m_db->getMaps(maps, -1));
    QCOMPARE(maps.size(), 1);

    for (const char *name : {"beta", "Alpha", "alpha2"}) {
        MapFileObject map;
        map.set_name(name);
        QVERIFY(m_db->addMap(&map));
    }
    QVERIFY(m_db->getMaps(maps, -1));
    // The names were stored as beta, Alpha, alpha2, so this order comes from sorting. The empty
    // name in front is the map that was already in the list.
    QCOMPARE(names(maps), QStringList({"", "Alpha", "alpha2", "beta"}));
    // Id 7 was deleted above and is not given out again. Finding no row still counts as success,
    // and the list keeps its 1 + 3 maps.
    QVERIFY(m_db->getMaps(maps, 7));
    QCOMPARE(maps.size(), 4);
    qDeleteAll(maps);
}

void TestMapStorage::mapsLoadInFrontOfTheModel()
{
    QQmlObjectListModel<MapFileObject> model;
    auto *held = new MapFileObject;
    held->set_name("held");
    model.append(held);

    QVERIFY(m_db->getMaps(model, -1));
    // Eight default maps and the held one.
    QCOMPARE(model.count(), 9);
    // Sorting ignores case. By character code "OSM-WMS" would come first, as a capital S sorts
    // before a small f.
    QCOMPARE(model.at(0)->name(), QStringLiteral("Offline hillshader"));
    // The model becomes the parent of the maps it loads, unlike the list version, whose maps have
    // no parent. They must not be deleted separately.
    QCOMPARE(model.at(0)->parent(), &model);
    // The held map moved from row 0 to row 8, so rows kept from before a load no longer fit.
    QCOMPARE(model.at(8), held);
}

void TestMapStorage::deletedMapIsStoredAnew()
{
    QScopedPointer<MapFileObject> map(filledMap());
    QVERIFY(m_db->addMap(map.data()));
    const qlonglong id = map->dbRowId();

    // Made after addMap(), so it counts only the change back to -1.
    QSignalSpy idSpy(map.data(), &MapFileObject::dbRowIdChanged);
    QVERIFY(m_db->deleteMap(map.data()));
    QCOMPARE(map->dbRowId(), -1);
    QCOMPARE(idSpy.count(), 1);
    QVERIFY(readMaps(*m_db, id).isEmpty());

    // A never-stored map deletes nothing.
    QVERIFY(m_db->deleteMap(map.data()));
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPS"), QStringList({"8"}));

    // Stored again, it gets a row of its own.
    QVERIFY(m_db->addMap(map.data()));
    // The id of the deleted row is not used again, so an old id kept elsewhere cannot come to mean
    // another map.
    QVERIFY(map->dbRowId() > id);
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPS"), QStringList({"9"}));
}

void TestMapStorage::styleRoundTrip()
{
    MapStyleObject style(-1, "themes/it's 100%.xml", 1700000000999LL,
                         MapFileObject::MapType_MapsforgeMultimap, "Style 'x' 5%", "lay'er,o%1");
    QSignalSpy idSpy(&style, &MapStyleObject::dbRowIdChanged);
    QVERIFY(m_db->addMapStyle(&style));
    // The default style holds id 1.
    QCOMPARE(style.dbRowId(), 2);
    QCOMPARE(idSpy.count(), 1);

    QList<MapStyleObject *> styles = readStyles(*m_db, 2);
    QCOMPARE(styles.size(), 1);
    MapStyleObject *read = styles.first();
    QVERIFY(!read->parent());
    QCOMPARE(read->filename(), style.filename());
    QCOMPARE(read->timeModified(), style.timeModified());
    QCOMPARE(read->mapType(), MapFileObject::MapType_MapsforgeMultimap);
    QCOMPARE(read->name(), style.name());
    QCOMPARE(read->flags(), style.flags());
    // Reading a style also fills its settings from the flags. With a single overlay the order
    // cannot vary, so the texts can be compared directly.
    QCOMPARE(read->mapsforgeSettings()->getSettingsAsFlags(), style.flags());
    qDeleteAll(styles);

    // The second save must update row 2 alone; the query below also shows that the default style
    // kept its empty flags.
    style.set_flags("other");
    QVERIFY(m_db->addMapStyle(&style));
    QCOMPARE(idSpy.count(), 1);
    QCOMPARE(rows(m_file, "SELECT style_id, ifnull(style_flags, '') FROM MAPSTYLES ORDER BY style_id"),
             QStringList({"1|", "2|other"}));
}

void TestMapStorage::stylesAreReadByNameOrId()
{
    execute(m_file, "DELETE FROM MAPSTYLES");
    QVERIFY(readStyles(*m_db, -1).isEmpty());
    for (const char *name : {"beta", "Alpha", "alpha2"}) {
        MapStyleObject style(-1, "t.xml", 0, MapFileObject::MapType_Mapsforge, name);
        QVERIFY(m_db->addMapStyle(&style));
    }
    // The default style had id 1. Three styles were added since, and none of them took the freed
    // id.
    QVERIFY(readStyles(*m_db, 1).isEmpty());

    QQmlObjectListModel<MapStyleObject> model;
    auto *held = new MapStyleObject;
    model.append(held);
    QVERIFY(m_db->getMapStyles(model, -1));
    QStringList order;
    for (const MapStyleObject *style : model.toList())
        order << style->name();
    // Loaded styles stand sorted in front of the unnamed held one. A model thus differs from a
    // list, where reading adds at the end.
    QCOMPARE(order, QStringList({"Alpha", "alpha2", "beta", ""}));
    QCOMPARE(model.at(0)->parent(), &model);
}

void TestMapStorage::deletedStyleIsStoredAnew()
{
    QList<MapStyleObject *> styles = readStyles(*m_db, 1);
    QCOMPARE(styles.size(), 1);
    QScopedPointer<MapStyleObject> style(styles.first());

    QVERIFY(m_db->deleteMapStyle(style.data()));
    QCOMPARE(style->dbRowId(), -1);
    QCOMPARE(rows(m_file, "SELECT COUNT(*) FROM MAPSTYLES"), QStringList({"0"}));

    QVERIFY(m_db->addMapStyle(style.data()));
    // The table is empty at this point, yet the new row gets id 2 and not 1 again.
    QCOMPARE(style->dbRowId(), 2);
    QCOMPARE(rows(m_file, "SELECT style_id, style_filename FROM MAPSTYLES"),
             QStringList({"2|:/osmarender/osmarender.xml"}));
}

void TestMapStorage::failuresLeaveRecordsAlone()
{
    QScopedPointer<MapFileObject> stored(filledMap());
    QVERIFY(m_db->addMap(stored.data()));
    // Carries the id of the default style without being read from the file, which is enough for a
    // delete.
    MapStyleObject style(1);
    // With the database closed the operations below fail, which shows what they leave behind in
    // the objects.
    m_db->closeDatabase();

    QScopedPointer<MapFileObject> fresh(filledMap());
    QSignalSpy idSpy(fresh.data(), &MapFileObject::dbRowIdChanged);
    expectFailureWarnings();
    QVERIFY(!m_db->addMap(fresh.data()));
    // The id is set only after a successful insert. If it changed on failure, a later save would
    // update a row that does not exist.
    QCOMPARE(fresh->dbRowId(), -1);
    QCOMPARE(idSpy.count(), 0);

    expectFailureWarnings();
    QVERIFY(!m_db->deleteMap(stored.data()));
    // The row is still in the file, so the object has to keep its id for a later attempt.
    QCOMPARE(stored->dbRowId(), 9);

    expectFailureWarnings();
    QVERIFY(!m_db->deleteMapStyle(&style));
    QCOMPARE(style.dbRowId(), 1);

    QList<MapFileObject *> maps;
    expectFailureWarnings();
    QVERIFY(!m_db->getMaps(maps, -1));
    QVERIFY(maps.isEmpty());

    // A null argument is turned down with one warning of its own, without the three database
    // warnings.
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager: no map given");
    QVERIFY(!m_db->addMap(nullptr));
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager: no map style given");
    QVERIFY(!m_db->deleteMapStyle(nullptr));
}

void TestMapStorage::operationsReachQml()
{
    MapFileObject map;
    map.set_name("from QML");
    bool stored = false;
    // QML finds methods by name at run time, and this call does the same. It returns false if
    // addMap is not invokable or the argument type does not match, while the result of addMap
    // itself goes to stored.
    QVERIFY(QMetaObject::invokeMethod(m_db.data(), "addMap", Q_RETURN_ARG(bool, stored),
                                      Q_ARG(MapFileObject *, &map)));
    QVERIFY(stored);
    QVERIFY(map.dbRowId() > 0);
    QVERIFY(QMetaObject::invokeMethod(m_db.data(), "deleteMap", Q_RETURN_ARG(bool, stored),
                                      Q_ARG(MapFileObject *, &map)));
    QCOMPARE(map.dbRowId(), -1);

    MapStyleObject style;
    QVERIFY(QMetaObject::invokeMethod(m_db.data(), "addMapStyle", Q_RETURN_ARG(bool, stored),
                                      Q_ARG(MapStyleObject *, &style)));
    // Even a style with nothing filled in can be stored; it takes the id after the default style.
    QCOMPARE(style.dbRowId(), 2);
    QVERIFY(QMetaObject::invokeMethod(m_db.data(), "deleteMapStyle", Q_RETURN_ARG(bool, stored),
                                      Q_ARG(MapStyleObject *, &style)));
    QCOMPARE(style.dbRowId(), -1);
}

QTEST_MAIN(TestMapStorage)
#include "tst_mapstorage.moc"
