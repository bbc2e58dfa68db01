#include "OfflineMapImporter.h"

#include <GlobalUtils.h>
#include <MHMapsforge.h>
#include <MHSQLiteMaps.h>
#include <MapFileObject.h>
#include <ZipExtractor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QtDebug>

namespace {

OfflineMapImporter::Result failure(const QString &message)
{
    OfflineMapImporter::Result result;
    result.error = message;
    return result;
}

/// Whether the volume of @p zip reports less free space than twice the archive's size.
bool lacksSpaceForExtracting(const QFileInfo &zip)
{
    const QStorageInfo storage(zip.absolutePath());
    const qint64 available = storage.bytesAvailable();
    return storage.isValid() && storage.isReady() && available > 0 && available < 2 * zip.size();
}

/**
 * Copies @p source into @p folder under the first free name of its base name
 * (up to the first dot) and its suffix: into a hidden temporary file first,
 * renamed when complete. The new path, or empty when the copy failed.
 */
QString copyIntoFolder(const QString &source, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QString();
    QTemporaryFile part(folder + QStringLiteral("/.import-XXXXXX.part"));
    if (!part.open())
        return QString();
    part.close();
    if (!GlobalUtils::copyFile(source, part.fileName()))
        return QString();
    const QFileInfo info(source);
    const QString placed =
        GlobalUtils::moveToNextValidFilename(part.fileName(), folder, info.baseName(), info.suffix());
    if (!placed.isEmpty())
        part.setAutoRemove(false);
    return placed;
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

OfflineMapImporter::Result OfflineMapImporter::import(const QString &filename, Source source,
                                                      const Options &options, QThread *importingThread)
{
    const DataFolders &folders = options.folders;
    const QString mapsFolder = folders.folder(DataFolders::OfflineMaps);
    QString mapFile;
    QString ownedFile;

    if (filename.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        if (lacksSpaceForExtracting(QFileInfo(filename)))
            return failure(tr("Not enought free disk space for extracing '%1'").arg(filename));
        const QStringList suffixes = supportedMapExtensions(false, false);
        const QStringList extracted =
            ZipExtractor::extract(filename, mapsFolder, QSet<QString>(suffixes.cbegin(), suffixes.cend()),
                                  false, true, 1, false);
        // An archive in the maps folder was downloaded there to be unpacked.
        if (folders.contains(DataFolders::OfflineMaps, filename) && !QFile::remove(filename))
            qWarning().noquote() << "Error deleting zip file: " + filename;
        if (extracted.isEmpty())
            return failure(tr("Error extracting zip file '%1'.").arg(filename));
        mapFile = ownedFile = extracted.first();
    } else if (source == Source::HandedOver) {
        mapFile = ownedFile = filename;
    } else if (folders.contains(DataFolders::OfflineMaps, filename) || !options.copyFilesAlwaysToLocalDirectory) {
        mapFile = filename;
    } else {
        mapFile = ownedFile = copyIntoFolder(filename, mapsFolder);
        if (mapFile.isEmpty())
            return failure(tr("Error copying file '%1'. Make sure that the file exists and that there is "
                              "sufficient free disk space.")
                               .arg(filename));
    }

    MapFileObject *map = createRecord(mapFile, folders);
    if (!map) {
        if (!ownedFile.isEmpty() && !QFile::remove(ownedFile))
            qWarning().noquote() << "Error deleting map file: " + ownedFile;
        return failure(tr("The format of the offline map could not be detected, there is insufficient free "
                          "disk space, or the map file is corrupt. Please check the website for supported "
                          "formats and eventually try to re-download the map file."));
    }
    map->moveToThread(importingThread);
    Result result;
    result.map = map;
    result.ownedFile = ownedFile;
    return result;
}
