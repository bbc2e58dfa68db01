#include "MHSQLiteMaps.h"

#include "MHRecordDefaults.h"

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/StoredText.h"

#include <DataFolders.h>
#include <MFTile.h>

#include <QDateTime>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

/// Zoom levels beyond this overflow the tile arithmetic and name no real tiles.
constexpr qint64 maxZoomLevel = 30;
/// Locus files keep zoom levels as this number minus the zoom.
constexpr qint64 locusZoomBase = 17;
/// The tile size at which tile corners are computed.
constexpr int boxTileSize = 256;

/// The box of a file without a usable one: the world between 80° N and 80° S.
QGeoRectangle fallbackBox()
{
    return QGeoRectangle(QGeoCoordinate(80, -180), QGeoCoordinate(-80, 180));
}

bool hasColumns(sqlite::SqliteDatabase &database, const QString &table, const QStringList &required)
{
    sqlite::SqliteStatement columns(database, QStringLiteral("SELECT name FROM pragma_table_info(?);"));
    columns.bindText(1, table);
    QSet<QString> names;
    while (columns.fetchRow())
        names.insert(columns.columnText(0));
    return std::all_of(required.cbegin(), required.cend(), [&names](const QString &name) { return names.contains(name); });
}

/// The value of @p column when it is an integer; none for text, reals, blobs and NULL.
std::optional<qint64> integerAt(const sqlite::SqliteStatement &statement, int column)
{
    if (!statement.isInteger(column))
        return std::nullopt;
    return statement.columnInt64(column);
}

/// The tile range of one zoom level as a file stores it.
struct TileRange
{
    std::optional<qint64> zoom;
    std::optional<qint64> minColumn;
    std::optional<qint64> maxColumn;
    std::optional<qint64> minRow;
    std::optional<qint64> maxRow;
    /// MBTiles rows count from the south, Locus rows from the north as the map view does.
    bool rowsFromSouth = false;

    /// Whether the zoom level is usable, whatever the tile numbers.
    bool hasZoom() const { return zoom && *zoom >= 0 && *zoom <= maxZoomLevel; }

    /**
     * From the north-west corner of the north-western tile to the south-east
     * corner of the south-eastern one; invalid when a number is missing or
     * lies outside its zoom level.
     */
    QGeoRectangle box() const
    {
        if (!hasZoom() || !minColumn || !maxColumn || !minRow || !maxRow)
            return QGeoRectangle();
        const qint64 maxTile = (qint64(1) << *zoom) - 1;
        for (const qint64 number : {*minColumn, *maxColumn, *minRow, *maxRow}) {
            if (number < 0 || number > maxTile)
                return QGeoRectangle();
        }
        const qint64 northRow = rowsFromSouth ? maxTile - *maxRow : *minRow;
        const qint64 southRow = rowsFromSouth ? maxTile - *minRow : *maxRow;
        const MFBoundingBox north = MFTile(int(*minColumn), int(northRow), int(*zoom), boxTileSize).getBoundingBox();
        const MFBoundingBox south = MFTile(int(*maxColumn), int(southRow), int(*zoom), boxTileSize).getBoundingBox();
        return QGeoRectangle(QGeoCoordinate(north.maxLatitude, north.minLongitude),
                             QGeoCoordinate(south.minLatitude, south.maxLongitude));
    }
};

/// "west,south,east,north" in degrees; invalid unless it has exactly four parts and they make a box.
QGeoRectangle boundsBox(const QString &bounds)
{
    const QStringList parts = bounds.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QGeoRectangle();
    // A part that is no number counts as 0.
    return QGeoRectangle(QGeoCoordinate(parts.at(3).toDouble(), parts.at(0).toDouble()),
                         QGeoCoordinate(parts.at(1).toDouble(), parts.at(2).toDouble()));
}

void setBoxAndCentre(MapFileObject &map, const QGeoRectangle &box)
{
    map.set_boundingBox(box);
    map.set_defaultLatitude(box.center().latitude());
    map.set_defaultLongitude(box.center().longitude());
}

/// The file's creation time, else its last change (Linux often reports no creation time); none when neither is known.
std::optional<qint64> fileTime(const QFileInfo &info)
{
    for (const QDateTime &time : {info.birthTime(), info.lastModified()}) {
        if (time.isValid())
            return time.toMSecsSinceEpoch();
    }
    return std::nullopt;
}

} // namespace

MapFileObject *MHSQLiteMaps::createMapFileObject(const QString &path, const DataFolders &folders)
{
    const bool isMBTiles = path.endsWith(QLatin1String(".mbtiles"), Qt::CaseInsensitive);
    const bool isLocus = path.endsWith(QLatin1String(".sqlitedb"), Qt::CaseInsensitive);
    if (!isMBTiles && !isLocus)
        return nullptr;

    std::unique_ptr<MapFileObject> map;
    try {
        sqlite::SqliteDatabase database;
        database.openUntrusted(path);
        map.reset(isMBTiles ? checkForMBTilesFormat(database, folders) : checkForLocusSQLiteFormat(database, folders));
    } catch (const sqlite::SqliteException &exception) {
        exception.warn("Exception Occured in MHSQLiteMaps:", __FILE__, __LINE__);
        return nullptr;
    }
    if (!map)
        return nullptr;

    const QFileInfo info(path);
    map->set_mapFilePath(folders.toStoredPath(DataFolders::OfflineMaps, path));
    map->set_filesize(info.size());
    if (const std::optional<qint64> time = fileTime(info))
        map->set_timeModified(*time);
    if (map->name().isEmpty())
        map->set_name(info.baseName());
    return map.release();
}

MapFileObject *MHSQLiteMaps::createNewEmptyMapsFileObject(qint64 dbRowId, const DataFolders &folders,
                                                          MapFileObject::MapType mapType)
{
    return MHRecordDefaults::createBlankRecord(dbRowId, mapType, 0, false, folders);
}

MapFileObject *MHSQLiteMaps::checkForMBTilesFormat(sqlite::SqliteDatabase &database, const DataFolders &folders)
{
    if (!existsTable(QStringLiteral("tiles"), database)
        || !hasColumns(database, QStringLiteral("tiles"),
                       {QStringLiteral("zoom_level"), QStringLiteral("tile_column"), QStringLiteral("tile_row"),
                        QStringLiteral("tile_data")}))
        return nullptr;

    QHash<QString, QString> metadata;
    if (existsTable(QStringLiteral("metadata"), database)
        && hasColumns(database, QStringLiteral("metadata"), {QStringLiteral("name"), QStringLiteral("value")})) {
        // Values are cut while they are read: a name of megabytes must not
        // even pass through memory whole.
        sqlite::SqliteStatement rows(database, QStringLiteral("SELECT name, substr(value, 1, ?) FROM metadata;"));
        rows.bindInt(1, sqlite::maxTextLength);
        while (rows.fetchRow())
            metadata.insert(rows.columnText(0), rows.columnText(1));
    }

    QGeoRectangle box;
    const auto bounds = metadata.constFind(QStringLiteral("bounds"));
    if (bounds != metadata.cend())
        box = boundsBox(*bounds);

    // The lowest zoom level and its tiles; MBTiles rows count from the south.
    sqlite::SqliteStatement lowest(database, QStringLiteral(
        "SELECT max(tile_row), min(tile_row), min(tile_column), max(tile_column), min(zoom_level) FROM tiles "
        "WHERE zoom_level=(SELECT min(zoom_level) FROM tiles) ORDER BY zoom_level LIMIT 1;"));
    TileRange range;
    range.rowsFromSouth = true;
    if (lowest.fetchRow()) {
        range.maxRow = integerAt(lowest, 0);
        range.minRow = integerAt(lowest, 1);
        range.minColumn = integerAt(lowest, 2);
        range.maxColumn = integerAt(lowest, 3);
        range.zoom = integerAt(lowest, 4);
    }
    if (!box.isValid())
        box = range.box();
    if (!box.isValid()) {
        qWarning("MBTiles: map's bounding box is invalid.");
        box = fallbackBox();
    }

    MapFileObject *map = createNewEmptyMapsFileObject(-1, folders, MapFileObject::MapType_Sqlite_MBTiles);
    if (metadata.contains(QStringLiteral("name")))
        map->set_name(sqlite::cutText(metadata.value(QStringLiteral("name")), sqlite::maxNameLength));
    if (metadata.contains(QStringLiteral("description")))
        map->set_comments(sqlite::cutText(metadata.value(QStringLiteral("description")), sqlite::maxTextLength));
    setBoxAndCentre(*map, box);
    map->set_defaultZoom(range.hasZoom() ? int(std::max<qint64>(*range.zoom, 3)) : 3);
    return map;
}

MapFileObject *MHSQLiteMaps::checkForLocusSQLiteFormat(sqlite::SqliteDatabase &database, const DataFolders &folders)
{
    if (!existsTable(QStringLiteral("tiles"), database)
        || !hasColumns(database, QStringLiteral("tiles"),
                       {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("s"),
                        QStringLiteral("image")}))
        return nullptr;

    // The coarsest level, stored as the highest z; Locus rows count from the north.
    sqlite::SqliteStatement coarsest(database, QStringLiteral(
        "SELECT max(y), min(y), min(x), max(x), max(z) FROM tiles WHERE z=(SELECT max(z) FROM tiles);"));
    TileRange range;
    if (coarsest.fetchRow()) {
        range.maxRow = integerAt(coarsest, 0);
        range.minRow = integerAt(coarsest, 1);
        range.minColumn = integerAt(coarsest, 2);
        range.maxColumn = integerAt(coarsest, 3);
        // Only levels that give a zoom of 0 to 30, so that nothing overflows.
        const std::optional<qint64> level = integerAt(coarsest, 4);
        if (level && *level <= locusZoomBase && *level >= locusZoomBase - maxZoomLevel)
            range.zoom = locusZoomBase - *level;
    }
    QGeoRectangle box = range.box();
    if (!box.isValid()) {
        qWarning("Locus SQLite: map's bounding box is invalid.");
        box = fallbackBox();
    }

    MapFileObject *map = createNewEmptyMapsFileObject(-1, folders, MapFileObject::MapType_Sqlite_Locus);
    setBoxAndCentre(*map, box);
    map->set_defaultZoom(range.hasZoom() ? int(std::max<qint64>(*range.zoom, 1)) : 1);
    return map;
}

bool MHSQLiteMaps::existsTable(const QString &tableName, sqlite::SqliteDatabase &database)
{
    // The published MBTiles format allows "tiles" and "metadata" to be views.
    sqlite::SqliteStatement table(database,
                                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name=?;"));
    table.bindText(1, tableName);
    return table.fetchRow();
}
