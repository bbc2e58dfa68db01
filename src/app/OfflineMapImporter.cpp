#include "OfflineMapImporter.h"

#include "ImportFiles.h"

#include <MHMapsforge.h>
#include <MHSQLiteMaps.h>
#include <MapFileObject.h>
#include <PendingFiles.h>

#include <QFileInfo>
#include <QGeoRectangle>
#include <QThread>
#include <QtDebug>

#include <cmath>

namespace {

OfflineMapImporter::Result failure(const QString &message)
{
    OfflineMapImporter::Result result;
    result.error = message;
    return result;
}

/// The record of the map file at @p path by its name's ending; null when no handler reads it.
MapFileObject *createRecord(const QString &path, const DataFolders &folders)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("map"))
        return MHMapsforge::createMapFileObject(path, folders);
    if (suffix == QLatin1String("mbtiles") || suffix == QLatin1String("db")
        || suffix == QLatin1String("sqlitedb"))
        return MHSQLiteMaps::createMapFileObject(path, folders);
    return nullptr;
}

/**
 * A new map has never been shown, and a blank record remembers a view far
 * from any map's data: start it at the map's own start position and zoom, so
 * that loading it shows its area. A position outside the map's box gives way
 * to the box's centre, a missing zoom to one that fits the box in a window.
 */
void startAtOwnView(MapFileObject &map)
{
    const QGeoRectangle box = map.boundingBox();
    const QGeoCoordinate start = map.getDefaultPositionAsGeoCoordinate();
    const QGeoCoordinate centre = start.isValid() && (!box.isValid() || box.contains(start)) ? start : box.center();
    if (!centre.isValid())
        return;
    int zoom = map.defaultZoom();
    if (zoom <= 0 && box.isValid() && box.width() > 0) {
        // Between 256 and 512 pixels wide: inside any window.
        zoom = int(std::floor(std::log2(360.0 / box.width()))) + 1;
    }
    if (map.minZoom() <= map.maxZoom())
        zoom = qBound(map.minZoom(), zoom, map.maxZoom());
    map.set_lastLatitude(centre.latitude());
    map.set_lastLongitude(centre.longitude());
    map.set_lastZoom(zoom);
}

} // namespace

QStringList OfflineMapImporter::supportedMapExtensions(bool includeCompressed, bool qmlList)
{
    const QString prefix = qmlList ? QStringLiteral("*.") : QString();
    QStringList extensions{prefix + QStringLiteral("map"), prefix + QStringLiteral("mbtiles"),
                           prefix + QStringLiteral("db"), prefix + QStringLiteral("sqlitedb")};
    if (includeCompressed)
        extensions.append(prefix + QStringLiteral("zip"));
    return extensions;
}

OfflineMapImporter::Result OfflineMapImporter::import(const QString &filename, Source source, const Options &options,
                                                      QThread *importingThread)
{
    const DataFolders &folders = options.folders;
    const QString mapsFolder = folders.folder(DataFolders::OfflineMaps);
    QString mapFile;
    QString ownedFile;

    // A finished download is the program's file from here on, marked as a file it placed.
    if (source == Source::HandedOver && !PendingFiles::adopt(filename))
        qWarning().noquote() << "Cannot note the downloaded map as the program's own:" << filename;

    // A downloaded archive goes once unpacked; the user's own stays. A download is never copied.
    const bool copy = source == Source::UserFile && options.copyFilesAlwaysToLocalDirectory
        && !folders.contains(DataFolders::OfflineMaps, filename);
    const ImportFiles::Arrival arrival =
        ImportFiles::bringIn(filename, mapsFolder, supportedMapExtensions(false, false), copy, options.shownName);
    if (!arrival.error.isEmpty())
        return failure(arrival.error);
    mapFile = arrival.file;
    if (arrival.placed || (source == Source::HandedOver && mapFile == filename))
        ownedFile = mapFile;

    MapFileObject *map = createRecord(mapFile, folders);
    if (!map) {
        if (!ImportFiles::isOneOf(ownedFile, options.listedFiles))
            PendingFiles::removePlaced(ownedFile);
        return failure(tr("The format of the offline map '%1' could not be detected, there is insufficient free "
                          "disk space, or the map file is corrupt. Please check the website for supported "
                          "formats and eventually try to re-download the map file.")
                           .arg(options.shownName));
    }
    startAtOwnView(*map);
    map->moveToThread(importingThread);
    Result result;
    result.map = map;
    result.ownedFile = ownedFile;
    return result;
}
