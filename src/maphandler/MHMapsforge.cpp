/*
 * Copies the header of a Mapsforge file into a plain struct, then writes that struct into a
 * record. The split lets the file be read on any thread, while the write to an existing record is
 * handed to the GUI thread. Creating and refreshing a record share both steps. They differ in the
 * comment, which a refresh leaves alone, and in the name and path, which only creation sets.
 */
#include "MHMapsforge.h"

#include "MHRecordDefaults.h"

#include <DataFolders.h>
#include <MFMapFile.h>
#include <MFMapFileInfo.h>
#include <sqlite/StoredText.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QMetaObject>

#include <optional>

namespace {

/// The values of a map file's header that a record keeps.
struct MapHeader
{
    qint64 fileSize = 0;
    qint64 mapDate = 0;
    QGeoRectangle boundingBox;
    QString comment;
    double startLatitude = 0;
    double startLongitude = 0;
    int startZoomLevel = 0;
    int zoomLevelMin = 0;
    int zoomLevelMax = 0;
    QString languages;
};

/// The header of the map file at @p path; none when it cannot be opened or is older than version 3.
std::optional<MapHeader> readHeader(const QString &path)
{
    MFMapFile mapFile(new QFile(path), QString());
    const bool opened = mapFile.openFile();
    // Fetched even after a failed open, because the version decides first whether a refusal is
    // logged.
    const QSharedPointer<MFMapFileInfo> info = mapFile.getMapFileInfo();
    // Versions below 3 are refused without a word of ours.
    if (info && info->fileVersion < 3)
        return std::nullopt;
    if (!opened || !info) {
        qDebug().noquote() << "Error opening file" << path;
        return std::nullopt;
    }
    MapHeader header;
    header.fileSize = info->fileSize;
    header.mapDate = info->mapDate;
    // The rectangle takes its top left corner first, then the bottom right: the highest latitude
    // goes with the lowest longitude, and the reverse.
    header.boundingBox = QGeoRectangle(QGeoCoordinate(info->boundingBox.maxLatitude, info->boundingBox.minLongitude),
                                       QGeoCoordinate(info->boundingBox.minLatitude, info->boundingBox.maxLongitude));
    header.comment = sqlite::cutText(info->comment, sqlite::maxTextLength);
    header.startLatitude = info->startPosition.latitude;
    header.startLongitude = info->startPosition.longitude;
    header.startZoomLevel = info->startZoomLevel;
    header.zoomLevelMin = info->zoomLevelMin;
    header.zoomLevelMax = info->zoomLevelMax;
    header.languages = info->languagesPreference;
    return header;
}

/// Sets the header's values, in record order; the comment only for a new record.
void applyHeader(MapFileObject &map, const MapHeader &header, bool withComment)
{
    map.set_filesize(header.fileSize);
    map.set_timeModified(header.mapDate);
    map.set_boundingBox(header.boundingBox);
    if (withComment)
        map.set_comments(header.comment);
    map.set_defaultLatitude(header.startLatitude);
    map.set_defaultLongitude(header.startLongitude);
    map.set_defaultZoom(header.startZoomLevel);
    map.set_minZoom(header.zoomLevelMin);
    map.set_maxZoom(header.zoomLevelMax);
    map.set_languages(header.languages);
}

} // namespace

MapFileObject *MHMapsforge::createMapFileObject(const QString &path, const DataFolders &folders)
{
    // Read before the record is made, so a refused file leaves no record to delete.
    const std::optional<MapHeader> header = readHeader(path);
    if (!header)
        return nullptr;
    MapFileObject *map = createNewEmptyMapsforgeFileObject(-1, folders, MapFileObject::MapType_Mapsforge);
    map->set_name(QFileInfo(path).baseName());
    map->set_mapFilePath(folders.toStoredPath(DataFolders::OfflineMaps, path));
    // Must follow the blank record's defaults: it replaces the current time with the header's date
    // and the maximum zoom of 22 with the header's.
    applyHeader(*map, *header, true);
    return map;
}

MapFileObject *MHMapsforge::createNewEmptyMapsforgeFileObject(qint64 dbRowId, const DataFolders &folders,
                                                              MapFileObject::MapType mapType)
{
    MapFileObject *map = MHRecordDefaults::createBlankRecord(dbRowId, mapType, 100, true, folders);
    if (mapType == MapFileObject::MapType_MapsforgeMultimap)
        map->set_name(tr("Mapsforge multi map"));
    return map;
}

void MHMapsforge::refreshMap(const QPointer<MapFileObject> &map, const QString &fullPath)
{
    // Only spares reading the file for a record already gone; the record can still vanish during
    // the read.
    if (!map)
        return;
    const std::optional<MapHeader> header = readHeader(fullPath);
    if (!header)
        return;
    // The record belongs to the GUI thread: its properties and signals are touched there only.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [map, header = *header] {
        // Tested again on the thread that owns the record, so it cannot be deleted between this
        // test and the writes. The lambda has its own copy of the header, since it may run after
        // refreshMap() has returned.
        if (map)
            applyHeader(*map, header, false);
    });
}
