// The offline map import: map files and zip archives into the map library.

#include "GlobalMapHandler.h"

#include "ImportChoice.h"
#include "ImportFiles.h"
#include "MapLibraryFiles.h"
#include "MapManagerObject.h"
#include "OfflineMapImporter.h"

#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <PendingFiles.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>

namespace {

/// The message of an import of the map @p choice that the database refused.
QString refusedImport(const ImportChoice &choice)
{
    return GlobalLanguageHandler::refusedWriteMessage(
        GlobalMapHandler::tr("The map \"%1\" was not imported.").arg(choice.name));
}

} // namespace

void GlobalMapHandler::openOfflineMapImport()
{
    openOfflineMapImportFileOpenDialog();
}

void GlobalMapHandler::openOfflineMapImportFileOpenDialog()
{
    const QString file = QFileDialog::getOpenFileName(
        nullptr, tr("Import offline map"), m_settings->lastOfflineMapsImportPath(),
        tr("Mapsforge map (*.map);;MBTiles SQLite (*.mbtiles);;Locus SQLite (*.sqlitedb);;All files (*.*)"));
    if (!file.isEmpty())
        openOfflineMapImport(file);
}

void GlobalMapHandler::openOfflineMapImport(const QString &filename)
{
    const QString folder = QFileInfo(filename).absolutePath();
    if (folder != m_settings->offlineMapsPath())
        m_settings->set_lastOfflineMapsImportPath(folder);
    // A zip is named as the user chose it, not by the map unpacked from it.
    startOfflineMapImport(filename, false, {filename, nullptr, QString()});
}

void GlobalMapHandler::importDownloadedOfflineMap(const QString &filename, const QString &downloadName,
                                                  BackgroundDownloadItem *download)
{
    startOfflineMapImport(filename, true, {downloadName, download, QString()});
}

QStringList GlobalMapHandler::getSupportedMapExtensions(bool includeCompressed, bool qmlList) const
{
    return OfflineMapImporter::supportedMapExtensions(includeCompressed, qmlList);
}

void GlobalMapHandler::startOfflineMapImport(const QString &filename, bool handedOver, const ImportChoice &choice)
{
    const QString downloadName = handedOver ? choice.name : QString();
    const OfflineMapImporter::Source source =
        handedOver ? OfflineMapImporter::Source::HandedOver : OfflineMapImporter::Source::UserFile;
    OfflineMapImporter::Options options;
    options.folders = m_settings->dataFolders();
    options.copyFilesAlwaysToLocalDirectory = m_settings->copyFilesAlwaysToLocalDirectory();
    for (const MapFileObject *map : m_mapManager->toList())
        options.listedFiles.append(MapLibraryFiles::mapFile(*map, options.folders));
    QThread *importingThread = QThread::currentThread();

    m_longOperations.runInTurn(
        tr("Importing map..."),
        [filename, source, downloadName, options, importingThread] {
            return OfflineMapImporter::import(filename, source, downloadName, options, importingThread);
        },
        [this, choice](const OfflineMapImporter::Result &result) { offlineMapArrived(result, choice); });
}

void GlobalMapHandler::offlineMapArrived(const OfflineMapImporter::Result &result, const ImportChoice &choice)
{
    if (!result.map) {
        // A download that replaced a listed map's file is that map's, which stays.
        if (!choice.download || mapsUsingFile(choice.download->targetFilename()).isEmpty())
            failDownloadedImport(choice, result.error);
        Q_EMIT offlineMapImportFailed(result.error);
        return;
    }
    const QList<MapFileObject *> holders = mapsHoldingArrival(result);
    if (!holders.isEmpty()) {
        // The held rows name the file now, where it lies or where it has gone.
        PendingFiles::keep(result.ownedFile);
        keepArrivedMap(holders, *result.map, choice);
        delete result.map;
        return;
    }
    if (!m_database->addMap(result.map)) {
        PendingFiles::removePlaced(result.ownedFile);
        delete result.map;
        const QString refused = refusedImport(choice);
        failDownloadedImport(choice, refused);
        Q_EMIT offlineMapImportFailed(refused);
        return;
    }
    // Marked as the program's own, the file goes with the map's last row.
    PendingFiles::keep(result.ownedFile);
    m_mapManager->putFirstAndSelect(result.map);
    Q_EMIT offlineMapImportFinished(result.map);
}

QList<MapFileObject *> GlobalMapHandler::mapsUsingFile(const QString &path) const
{
    QList<MapFileObject *> users;
    const DataFolders folders = m_settings->dataFolders();
    for (MapFileObject *map : m_mapManager->toList()) {
        // A deleted map waits, without row, for its files to go.
        if (map->dbRowId() > 0 && ImportFiles::sameFile(MapLibraryFiles::mapFile(*map, folders), path))
            users.append(map);
    }
    return users;
}

QList<MapFileObject *> GlobalMapHandler::mapsHoldingArrival(const OfflineMapImporter::Result &result)
{
    const DataFolders folders = m_settings->dataFolders();
    const QString arrived = MapLibraryFiles::mapFile(*result.map, folders);
    QList<MapFileObject *> holders = mapsUsingFile(arrived);
    if (!holders.isEmpty() || result.wantedName.isEmpty())
        return holders;
    // Placed under a free name beside the file it was meant to be: when the
    // library holds that file and the program placed it, the arrival takes
    // its place; a file of the user's under that name stays, and the
    // arrival becomes a map of its own.
    const QString wanted = QDir(folders.folder(DataFolders::OfflineMaps)).filePath(result.wantedName);
    if (ImportFiles::sameFile(wanted, arrived))
        return {};
    holders = mapsUsingFile(wanted);
    if (holders.isEmpty() || !PendingFiles::replacePlaced(arrived, wanted))
        return {};
    return holders;
}

void GlobalMapHandler::keepArrivedMap(const QList<MapFileObject *> &holders, const MapFileObject &arrived,
                                      const ImportChoice &choice)
{
    // What the file says changes; the library's settings of the map (name,
    // description, view, language, cache) stay.
    bool stored = true;
    QList<MapFileObject *> renewed;
    for (MapFileObject *held : holders) {
        held->set_filesize(arrived.filesize());
        held->set_timeModified(arrived.timeModified());
        held->set_boundingBox(arrived.boundingBox());
        held->set_defaultLatitude(arrived.defaultLatitude());
        held->set_defaultLongitude(arrived.defaultLongitude());
        held->set_defaultZoom(arrived.defaultZoom());
        held->set_minZoom(arrived.minZoom());
        held->set_maxZoom(arrived.maxZoom());
        held->set_languages(arrived.languages());
        stored = m_database->addMap(held) && stored;
        renewed.append(held);
        for (MapFileObject *multiMap : multiMapsHolding(held)) {
            if (!renewed.contains(multiMap))
                renewed.append(multiMap);
        }
    }
    // The tiles drawn from the file before may not show what it holds now.
    renewCachedTiles(renewed);
    MapFileObject *first = holders.first();
    m_mapManager->putFirstAndSelect(first);
    if (stored)
        Q_EMIT offlineMapImportFinished(first);
    else
        Q_EMIT offlineMapImportFailed(refusedImport(choice));
}
