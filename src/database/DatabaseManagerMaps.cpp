// Storage of the map and style library (tables MAPS and MAPSTYLES) and the
// maps and style that new tables start with.

#include "DatabaseManager.h"
#include "RowDeletion.h"
#include "RowWriter.h"
#include "StoredReal.h"

#include "sqlite/SqliteStatement.h"

#include <DefaultMapServers.h>
#include <MapFileObject.h>
#include <MapStyleObject.h>
#include <QQmlObjectListModel.h>

#include <QDateTime>
#include <QScopedPointer>
#include <QVector>
#include <QtDebug>

namespace {

// The MAPS columns after map_id, in table order; bound as parameters 1 to 29.
const QString mapColumns = QStringLiteral(
    "map_type, map_identifier, map_name, map_comment, map_cachefile, map_supportscaching, "
    "map_last_zoom, map_last_latitude, map_last_longitude, map_default_zoom, "
    "map_default_latitude, map_default_longitude, map_minzoom, map_maxzoom, map_filename, "
    "map_useragent, map_filesize, map_timeadded, map_attribution, map_cachesize, "
    "map_bb_tl_latitude, map_bb_tl_longitude, map_bb_br_latitude, map_bb_br_longitude, "
    "map_flags, map_languages, map_prefered_language, map_sandboxing, map_projection");

// These five columns follow style_id and take parameters 1 to 5, so the key of an UPDATE is
// parameter 6. bindStyle(), readStyle() and the literal 6 in the writers depend on this count and
// order.
const QString styleColumns =
    QStringLiteral("style_filename, style_timemodified, style_maptype, style_name, style_flags");

// "col1 = ?, col2 = ?, ..." for an UPDATE of @p columns.
QString assignments(const QString &columns)
{
    // The split needs exactly a comma and one space between names: "style_name, style_flags"
    // becomes "style_name = ?, style_flags = ?". Names parted in any other way would stay one part
    // and get a single "= ?".
    QStringList parts = columns.split(QStringLiteral(", "));
    for (QString &part : parts)
        part += QStringLiteral(" = ?");
    return parts.join(QStringLiteral(", "));
}

// "?, ?, ..." for an INSERT of @p columns.
QString placeholders(const QString &columns)
{
    // One marker per comma plus a last one: styleColumns has four commas and so yields five
    // markers. A trailing comma in the column list would add a marker without a column.
    return QStringLiteral("?, ").repeated(columns.count(QLatin1Char(','))) + QLatin1Char('?');
}

// Binds the 29 values shared by the INSERT and the UPDATE of a map. Parameter 30, the map_id of an
// UPDATE, is left to the caller.
void bindMap(sqlite::SqliteStatement &statement, const MapFileObject &map)
{
    const QGeoRectangle box = map.boundingBox();
    // An empty bookmark is stored as an empty text, not as NULL.
    QString sandboxing = QString::fromLatin1(map.sandBoxingdata().toBase64());
    if (sandboxing.isNull())
        sandboxing = QLatin1String("");

    // SQLite counts parameters from 1, hence the increment before each use. The order of the calls
    // is the only link to mapColumns: a column added there needs its call at the same place here,
    // a new index in readMap() and a higher key parameter than 30.
    int i = 0;
    statement.bindInt(++i, map.mapType());
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.mapIdentifier()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.name()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.comments()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.cacheDatabaseFile()));
    statement.bindInt(++i, map.supportsCaching() ? 1 : 0);
    // Reals pass through StoredReal::significant() on the way in, whereas readMap() takes them
    // from the row as they are.
    statement.bindDouble(++i, StoredReal::significant(map.lastZoom()));
    statement.bindDouble(++i, StoredReal::significant(map.lastLatitude()));
    statement.bindDouble(++i, StoredReal::significant(map.lastLongitude()));
    statement.bindInt(++i, map.defaultZoom());
    statement.bindDouble(++i, StoredReal::significant(map.defaultLatitude()));
    statement.bindDouble(++i, StoredReal::significant(map.defaultLongitude()));
    statement.bindInt(++i, map.minZoom());
    statement.bindInt(++i, map.maxZoom());
    // For an online map this column, map_filename, holds the address pattern of its tiles rather
    // than a path: addDefaultOnlineMaps() passes the address in this position.
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.mapFilePath()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.userAgent()));
    statement.bindInt64(++i, map.filesize());
    // The column is called map_timeadded, but it is filled from the modification time and read
    // back into the same constructor argument.
    statement.bindInt64(++i, map.timeModified());
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.attribution()));
    statement.bindInt(++i, map.cacheSize());
    // Corners go in as top left, then bottom right, latitude before longitude. readMap() rebuilds
    // the rectangle in that order; swapping a pair would give another area or an invalid box.
    statement.bindDouble(++i, StoredReal::significant(box.topLeft().latitude()));
    statement.bindDouble(++i, StoredReal::significant(box.topLeft().longitude()));
    statement.bindDouble(++i, StoredReal::significant(box.bottomRight().latitude()));
    statement.bindDouble(++i, StoredReal::significant(box.bottomRight().longitude()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.flags()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.languages()));
    statement.bindText(++i, DatabaseManager::quoteQuotes(map.preferedLanguage()));
    // Base64 text contains no quotes, so this value skips quoteQuotes(), and readMap() decodes
    // column 28 without unquoteQuotes().
    statement.bindText(++i, sandboxing);
    statement.bindInt(++i, map.mapProjection());
}

// A new map without parent from the current row of a SELECT of map_id and mapColumns.
MapFileObject *readMap(const sqlite::SqliteStatement &row)
{
    // Undoes the quoteQuotes() of bindMap(). A text column bound through one has to be read
    // through the other, or its quotes come back altered.
    const auto text = [&row](int column) {
        return DatabaseManager::unquoteQuotes(row.columnText(column));
    };
    // Result columns count from 0, but map_id occupies column 0, so column n here is parameter n
    // of bindMap(): map_name is 3 in both. The type and projection are cast from the stored
    // numbers, which makes the enum values part of the file format; renumbering them would change
    // the meaning of existing rows.
    return new MapFileObject(
        row.columnInt64(0), MapFileObject::MapType(row.columnInt(1)), text(2), text(3), text(4),
        text(5), row.columnInt(6) == 1, float(row.columnDouble(7)), row.columnDouble(8),
        row.columnDouble(9), row.columnInt(10), row.columnDouble(11), row.columnDouble(12),
        row.columnInt(13), row.columnInt(14), text(15), text(16), row.columnInt64(17),
        row.columnInt64(18), text(19), row.columnInt(20),
        QGeoRectangle(QGeoCoordinate(row.columnDouble(21), row.columnDouble(22)),
                      QGeoCoordinate(row.columnDouble(23), row.columnDouble(24))),
        text(25), text(26), text(27), QByteArray::fromBase64(row.columnText(28).toLatin1()),
        MapFileObject::MapProjection(row.columnInt(29)));
}

// Fills parameters 1 to 5 in the order of styleColumns, for INSERT and UPDATE alike; an UPDATE
// still needs its style_id as parameter 6.
void bindStyle(sqlite::SqliteStatement &statement, const MapStyleObject &style)
{
    statement.bindText(1, DatabaseManager::quoteQuotes(style.filename()));
    statement.bindInt64(2, style.timeModified());
    statement.bindInt(3, style.mapType());
    statement.bindText(4, DatabaseManager::quoteQuotes(style.name()));
    statement.bindText(5, DatabaseManager::quoteQuotes(style.flags()));
}

// Expects a row with style_id first and styleColumns after it. The caller receives a new object,
// and the style type is cast from its stored number as in readMap().
MapStyleObject *readStyle(const sqlite::SqliteStatement &row)
{
    return new MapStyleObject(row.columnInt64(0), DatabaseManager::unquoteQuotes(row.columnText(1)),
                              row.columnInt64(2), MapFileObject::MapType(row.columnInt(3)),
                              DatabaseManager::unquoteQuotes(row.columnText(4)),
                              DatabaseManager::unquoteQuotes(row.columnText(5)));
}

// The SELECT of @p key and @p columns of @p table: every row by name when
// @p id is below 1, else the row whose key is bound as parameter 1.
QString selectRows(const QString &table, const QString &key, const QString &columns,
                   const QString &nameColumn, qlonglong id)
{
    // Table and column names cannot be bound in SQL and are pasted into the text, so the arguments
    // have to be constants of the program, not input. For the styles this gives "SELECT style_id,
    // style_filename, ... FROM MAPSTYLES".
    const QString select = QStringLiteral("SELECT %1, %2 FROM %3").arg(key, columns, table);
    if (id < 1)
        return select + QStringLiteral(" ORDER BY %1 COLLATE NOCASE ASC").arg(nameColumn);
    // This branch alone has a parameter. Callers must bind it under the matching test, id >= 1,
    // because SQLite rejects a binding to a parameter the statement does not have.
    return select + QStringLiteral(" WHERE %1 = ?").arg(key);
}

// The maps a new MAPS table starts with. Names and attributions are
// translated when stored; server addresses are settings of their own.
struct DefaultMap
{
    // Source text for tr(), which looks up the translation just before the map is stored.
    const char *name;
    MapFileObject::MapType type;
    const char *cacheFile;
    // It is looked up through DefaultMapServers::address() and the path is appended, so server and
    // path are either both set or both null.
    const char *server; // key of DefaultMapServers; null for a map without server
    const char *path;
    // Source text of the credit, or null for a map that shows none.
    const char *attribution;
    // Server whose licence page ("/copyright") is linked below the credit, or null.
    const char *licenceServer;
    MapFileObject::MapProjection projection;
};

// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the literal
// unchanged. Its context has to be the class whose tr() is called later, here DatabaseManager.
const char *const osmData =
    QT_TRANSLATE_NOOP("DatabaseManager", "Data © OpenStreetMap contributors");

// The {z}, {x}, {minlon} and similar markers are stored as they stand. In the WMS entries the SRS
// of the path has to agree with the projection at the end: EPSG:4326 goes with EPSG_4326,
// EPSG:900913 with EPSG_900913. Change them together.
const DefaultMap defaultMaps[] = {
    {QT_TRANSLATE_NOOP("DatabaseManager", "OpenStreetMap"), MapFileObject::MapType_Online,
     "osm.online.cache", "openstreetmap-tiles", "/{z}/{x}/{y}.png",
     QT_TRANSLATE_NOOP("DatabaseManager", "© OpenStreetMap contributors"), "openstreetmap-website",
     MapFileObject::EPSG_4326},
    {QT_TRANSLATE_NOOP("DatabaseManager", "OpenCycleMap"), MapFileObject::MapType_Online,
     "opencyclemap.online.cache", "thunderforest-tiles", "/cycle/{z}/{x}/{y}.png",
     QT_TRANSLATE_NOOP("DatabaseManager", "Maps © Thunderforest\nData © OpenStreetMap contributors"),
     nullptr, MapFileObject::EPSG_4326},
    {QT_TRANSLATE_NOOP("DatabaseManager", "OpenSeaMap"), MapFileObject::MapType_Online_Overlay,
     "openseamap.online.cache", "openseamap-tiles", "/seamark/{z}/{x}/{y}.png", osmData, nullptr,
     MapFileObject::EPSG_4326},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Wikimedia Labs Hillshade"),
     MapFileObject::MapType_Online_Overlay, "wmflabs-hillshade.online.cache", "wmflabs-tiles",
     "/hillshading/{z}/{x}/{y}.png", osmData, nullptr, MapFileObject::EPSG_4326},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Wikimedia Labs Hike&Bike 2"),
     MapFileObject::MapType_Online, "wmflabs-hikebike.online.cache", "wmflabs-tiles",
     "/hikebike/{z}/{x}/{y}.png", osmData, nullptr, MapFileObject::EPSG_4326},
    {QT_TRANSLATE_NOOP("DatabaseManager", "OSM-WMS Hillshade (Europe)"), MapFileObject::MapType_WMS,
     "osmwms-hillshade.online.cache", "osm-wms",
     "/cached/hillshade?LAYERS=europe_wms%3Ahs_srtm_europa&STYLES=&SRS=EPSG:4326"
     "&FORMAT=image%2Fpng&TRANSPARENT=true&SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap"
     "&BBOX={minlon},{minlat},{maxlon},{maxlat}&WIDTH={ts}&HEIGHT={ts}",
     osmData, nullptr, MapFileObject::EPSG_4326},
    {QT_TRANSLATE_NOOP("DatabaseManager", "OSM-WMS"), MapFileObject::MapType_WMS,
     "osmwms.online.cache", "osm-wms",
     "/cached/osm?LAYERS=osm_auto:all&STYLES=&SRS=EPSG:900913&FORMAT=image%2Fpng&SERVICE=WMS"
     "&VERSION=1.1.1&REQUEST=GetMap&BBOX={minlon},{minlat},{maxlon},{maxlat}"
     "&WIDTH={ts}&HEIGHT={ts}",
     osmData, nullptr, MapFileObject::EPSG_900913},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Offline hillshader"), MapFileObject::MapType_Hillshader,
     "hillshader.offline.cache", nullptr, nullptr, nullptr, nullptr, MapFileObject::EPSG_4326},
};

} // namespace

// Stores a map by its row id: above 0 the existing row is rewritten in full, otherwise a row is
// inserted and the map receives the new id.
bool DatabaseManager::addMap(MapFileObject *map)
{
    if (!map) {
        qWarning("DatabaseManager: no map given");
        return false;
    }
    // The replacement covers all longitudes between 80 degrees north and south. It is set on the
    // caller's object, not just in the row, and stays there even if storing fails.
    if (!map->boundingBox().isValid()) {
        qWarning("DatabaseManager: map's bounding box is invalid.");
        map->set_boundingBox(QGeoRectangle(QGeoCoordinate(80.0, -180.0),
                                           QGeoCoordinate(-80.0, 180.0)));
    }
    const qlonglong id = map->dbRowId();
    qlonglong insertedId = 0;
    const bool stored = runLocked([&] {
        if (id > 0) {
            sqlite::SqliteStatement update(
                m_database, QStringLiteral("UPDATE MAPS SET %1 WHERE map_id = ?")
                                .arg(assignments(mapColumns)));
            bindMap(update, *map);
            // The key marker stands after the 29 assignments, which makes it parameter 30.
            update.bindInt64(30, id);
            update.execute();
        } else {
            sqlite::SqliteStatement insert(
                m_database, QStringLiteral("INSERT INTO MAPS (%1) VALUES (%2)")
                                .arg(mapColumns, placeholders(mapColumns)));
            bindMap(insert, *map);
            insert.execute();
            // Has to be read in the same locked section as the INSERT: another insert on this
            // connection would replace the value.
            insertedId = m_database.lastInsertRowId();
        }
    });
    // Outside the mutex, so that receivers of the change may use the manager.
    if (stored && id <= 0)
        map->set_dbRowId(insertedId);
    return stored;
}

bool DatabaseManager::deleteMap(MapFileObject *map)
{
    return deleteMap(map, {});
}

// Deletes a map and rewrites the maps that changed because of it, in one transaction, so the file
// does not end up with the map gone and the others still in their old state.
bool DatabaseManager::deleteMap(MapFileObject *map, const QList<MapFileObject *> &changedMaps)
{
    if (!map) {
        qWarning("DatabaseManager: no map given");
        return false;
    }
    // The list is only ever updated, never inserted, so each entry needs a row already. Checking
    // before the transaction means a bad entry leaves the database untouched.
    for (const MapFileObject *changed : changedMaps) {
        if (!changed || changed->dbRowId() < 1) {
            qWarning("DatabaseManager: a map changed with a deleted one is not stored");
            return false;
        }
    }
    const qlonglong id = map->dbRowId();
    const bool deleted = runLocked([&] {
        m_database.beginTransaction();
        if (!changedMaps.isEmpty()) {
            // Prepared once and run for each changed map.
            sqlite::SqliteStatement update(
                m_database, QStringLiteral("UPDATE MAPS SET %1 WHERE map_id = ?").arg(assignments(mapColumns)));
            for (const MapFileObject *changed : changedMaps) {
                bindMap(update, *changed);
                update.bindInt64(30, changed->dbRowId());
                update.execute();
                // SQLite takes no new bindings on a statement that has run until it is reset, so
                // the next map could not be bound without this.
                update.reset();
            }
        }
        sqlite::SqliteStatement remove(m_database,
                                       QStringLiteral("DELETE FROM MAPS WHERE map_id = ?"));
        remove.bindInt64(1, id);
        remove.execute();
        m_database.commitTransaction();
    });
    // The record is unstored now: a later addMap() inserts it again.
    if (deleted)
        map->set_dbRowId(-1);
    return deleted;
}

// An id below 1 reads the whole library sorted by name; any other id reads that one row, and an id
// without a row simply adds no map. The maps are new objects handed to the caller.
bool DatabaseManager::getMaps(QList<MapFileObject *> &maps, qlonglong id)
{
    return runRead(maps, [&](QList<MapFileObject *> &read) {
        sqlite::SqliteStatement select(
            m_database, selectRows(QStringLiteral("MAPS"), QStringLiteral("map_id"), mapColumns,
                                   QStringLiteral("map_name"), id));
        if (id >= 1)
            select.bindInt64(1, id);
        while (select.fetchRow())
            read.append(readMap(select));
    });
}

// Reads into a plain list first and then puts the maps in front of what the model already holds;
// nothing is removed from the model.
bool DatabaseManager::getMaps(QQmlObjectListModel<MapFileObject> &model, qlonglong id)
{
    QList<MapFileObject *> maps;
    const bool read = getMaps(maps, id);
    model.prepend(maps);
    return read;
}

// Works like addMap(): an id above 0 updates that row, any other inserts one. The new id is set on
// the style after the locked section.
bool DatabaseManager::addMapStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("DatabaseManager: no map style given");
        return false;
    }
    const qlonglong id = style->dbRowId();
    qlonglong insertedId = 0;
    const bool stored = runLocked([&] {
        if (id > 0) {
            sqlite::SqliteStatement update(
                m_database, QStringLiteral("UPDATE MAPSTYLES SET %1 WHERE style_id = ?")
                                .arg(assignments(styleColumns)));
            bindStyle(update, *style);
            // Follows the five column values, as the marker of style_id is the last in the text.
            update.bindInt64(6, id);
            update.execute();
        } else {
            sqlite::SqliteStatement insert(
                m_database, QStringLiteral("INSERT INTO MAPSTYLES (%1) VALUES (%2)")
                                .arg(styleColumns, placeholders(styleColumns)));
            bindStyle(insert, *style);
            insert.execute();
            insertedId = m_database.lastInsertRowId();
        }
    });
    if (stored && id <= 0)
        style->set_dbRowId(insertedId);
    return stored;
}

// Stores a list of styles in one transaction, mixing new and stored ones. The null check runs over
// the whole list first, so one missing style means that none is written.
bool DatabaseManager::addMapStyles(const QList<MapStyleObject *> &styles)
{
    for (const MapStyleObject *style : styles) {
        if (!style) {
            qWarning("DatabaseManager: no map style given");
            return false;
        }
    }
    QVector<qlonglong> ids;
    const bool stored = runLocked([&] {
        // Starts the list empty on each run of this block, so that ids.at(i) keeps belonging to
        // styles.at(i).
        ids.clear();
        m_database.beginTransaction();
        // The 6 is the position of the style_id parameter in the UPDATE, after the five columns.
        RowWriter writer(m_database,
                         QStringLiteral("INSERT INTO MAPSTYLES (%1) VALUES (%2)").arg(styleColumns, placeholders(styleColumns)),
                         QStringLiteral("UPDATE MAPSTYLES SET %1 WHERE style_id = ?").arg(assignments(styleColumns)), 6);
        for (const MapStyleObject *style : styles) {
            // The id picks the INSERT or the UPDATE of the writer. Both take the same five values,
            // so bindStyle() need not know which one it got.
            sqlite::SqliteStatement &statement = writer.statementFor(style->dbRowId());
            bindStyle(statement, *style);
            ids.append(writer.run(statement, style->dbRowId()));
        }
        m_database.commitTransaction();
    });
    // Only once all are written: after a failure no style holds an id that names no row.
    if (stored) {
        for (int i = 0; i < styles.size(); ++i)
            styles.at(i)->set_dbRowId(ids.at(i));
    }
    return stored;
}

bool DatabaseManager::deleteMapStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("DatabaseManager: no map style given");
        return false;
    }
    return deleteMapStyles({style});
}

// Removes all the given styles in one transaction; a null entry refuses the whole list before
// anything is deleted.
bool DatabaseManager::deleteMapStyles(const QList<MapStyleObject *> &styles)
{
    if (styles.contains(nullptr)) {
        qWarning("DatabaseManager: no map style given");
        return false;
    }
    QVector<qint64> ids;
    for (const MapStyleObject *style : styles)
        ids << style->dbRowId();
    const bool deleted = runLocked([&] {
        m_database.beginTransaction();
        deleteRowsById(m_database, QStringLiteral("DELETE FROM MAPSTYLES WHERE style_id = ?"), ids);
        m_database.commitTransaction();
    });
    // With -1 a later addMapStyle() inserts the style again instead of updating a row that no
    // longer exists. After a failed delete the ids stay, as the rows do.
    if (deleted) {
        for (MapStyleObject *style : styles)
            style->set_dbRowId(-1);
    }
    return deleted;
}

bool DatabaseManager::getMapStyles(QList<MapStyleObject *> &styles, qlonglong id)
{
    return runRead(styles, [&](QList<MapStyleObject *> &read) {
        sqlite::SqliteStatement select(
            m_database, selectRows(QStringLiteral("MAPSTYLES"), QStringLiteral("style_id"),
                                   styleColumns, QStringLiteral("style_name"), id));
        // Same test as in selectRows(): the statement for all styles has no parameter to bind.
        if (id >= 1)
            select.bindInt64(1, id);
        while (select.fetchRow())
            read.append(readStyle(select));
    });
}

bool DatabaseManager::getMapStyles(QQmlObjectListModel<MapStyleObject> &model, qlonglong id)
{
    QList<MapStyleObject *> styles;
    const bool read = getMapStyles(styles, id);
    model.prepend(styles);
    return read;
}

// Every entry is inserted as a new row, and nothing here looks for rows from an earlier call, so
// this is meant for a table just created.
void DatabaseManager::addDefaultOnlineMaps()
{
    for (const DefaultMap &entry : defaultMaps) {
        // A map without server (the hillshader) has no address, agent or credit.
        QString address;
        QString userAgent;
        if (entry.server) {
            // Joined with + rather than arg(), since the WMS paths contain sequences such as %2F,
            // whose %2 arg() would take for a place marker.
            address = DefaultMapServers::address(QLatin1String(entry.server))
                + QLatin1String(entry.path);
            userAgent = QStringLiteral("Ombrelin Map Viewer");
        }
        QString attribution;
        if (entry.attribution)
            attribution = tr(entry.attribution);
        if (entry.licenceServer)
            attribution += QLatin1Char('\n')
                + DefaultMapServers::address(QLatin1String(entry.licenceServer))
                + QLatin1String("/copyright");
        // The arguments follow mapColumns with the row id in front; -1 makes addMap() insert. The
        // last position equals the default one, zoom 1 at latitude 51.47 and longitude 0, so a map
        // never opened starts at its default view. Zoom levels run from 0 to 20.
        MapFileObject map(-1, entry.type, QString(), tr(entry.name), QString(),
                          QLatin1String(entry.cacheFile), true, 1.0f, 51.47, 0.0, 1, 51.47, 0.0, 0,
                          20, address, userAgent, 0, QDateTime::currentMSecsSinceEpoch(),
                          attribution, 100,
                          MapFileObject::defaultBoundingBox(), QString(), QString(), QString(),
                          QByteArray(), entry.projection);
        // The map lives on the stack and only its row remains. The result is not used, so an entry
        // that could not be stored does not keep the following ones out.
        addMap(&map);
    }
}

void DatabaseManager::addDefaultMapStyle()
{
    // The scoped pointer owns the style and deletes it on return; addMapStyle() only borrows it,
    // and it refuses a null one.
    const QScopedPointer<MapStyleObject> style(MapStyleObject::getDefaultMapsforgeStyle());
    addMapStyle(style.data());
}
