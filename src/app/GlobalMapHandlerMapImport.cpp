// The offline map import: map files and zip archives into the map library.

#include "GlobalMapHandler.h"

#include "ImportChoice.h"
#include "MapLibraryFiles.h"
#include "MapManagerObject.h"
#include "OfflineMapImporter.h"

#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <PendingFiles.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

#include <memory>
#include <vector>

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
    startOfflineMapImport(filename, OfflineMapImporter::Source::UserFile, {filename, nullptr});
}

void GlobalMapHandler::importDownloadedOfflineMap(const QString &filename, const ImportChoice &choice)
{
    startOfflineMapImport(filename, OfflineMapImporter::Source::HandedOver, choice);
}

QStringList GlobalMapHandler::getSupportedMapExtensions(bool includeCompressed, bool qmlList) const
{
    return OfflineMapImporter::supportedMapExtensions(includeCompressed, qmlList);
}

void GlobalMapHandler::startOfflineMapImport(const QString &filename, OfflineMapImporter::Source source,
                                             const ImportChoice &choice)
{
    OfflineMapImporter::Options options;
    options.shownName = choice.name;
    options.folders = m_settings->dataFolders();
    options.copyFilesAlwaysToLocalDirectory = m_settings->copyFilesAlwaysToLocalDirectory();
    for (const MapFileObject *map : m_mapManager->toList())
        options.listedFiles.append(MapLibraryFiles::mapFile(*map, options.folders));
    QThread *importingThread = QThread::currentThread();

    m_longOperations.runInTurn(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Importing map...")),
        [filename, source, options, importingThread, database = m_database] {
            OfflineMapImporter::Result result = OfflineMapImporter::import(filename, source, options, importingThread);
            // Its row is stored on the window's thread, which waits only a moment: the wait for
            // another program's lock is the job's, so that the end takes it in or names it.
            if (result.map)
                database->awaitWritable();
            return result;
        },
        [this, choice](const OfflineMapImporter::Result &result) { offlineMapArrived(result, choice); });
}

void GlobalMapHandler::offlineMapArrived(const OfflineMapImporter::Result &result, const ImportChoice &choice)
{
    if (!result.map) {
        // A download whose file a listed map uses (one the end of a run cut
        // off after its row was stored, handed over again) is that map's, which stays.
        const QString target = choice.download ? choice.download->targetFilename() : QString();
        if (target.isEmpty() || mapsUsingFile(target).isEmpty())
            failDownloadedImport(choice, result.error);
        else
            downloadedImportStored(choice, target);
        Q_EMIT offlineMapImportFailed(result.error);
        return;
    }
    // The held rows name the file already, or the file it is a new edition of.
    const QString file = MapLibraryFiles::mapFile(*result.map, m_settings->dataFolders());
    QList<MapFileObject *> holders = mapsUsingFile(file);
    const QString renewed = holders.isEmpty() ? fileRenewedBy(result, choice) : QString();
    if (!renewed.isEmpty())
        holders = mapsUsingFile(renewed);
    if (!holders.isEmpty()) {
        keepArrivedMap(holders, result, renewed, choice);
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
    downloadedImportStored(choice, file);
    m_mapManager->putFirstAndSelect(result.map);
    Q_EMIT offlineMapImportFinished(result.map);
}

QList<MapFileObject *> GlobalMapHandler::mapsUsingFile(const QString &path) const
{
    QList<MapFileObject *> users;
    const DataFolders folders = m_settings->dataFolders();
    for (MapFileObject *map : m_mapManager->toList()) {
        // A deleted map waits, without row, for its files to go.
        if (map->dbRowId() > 0 && GlobalUtils::sameFile(MapLibraryFiles::mapFile(*map, folders), path))
            users.append(map);
    }
    return users;
}

QString GlobalMapHandler::fileRenewedBy(const OfflineMapImporter::Result &result, const ImportChoice &choice) const
{
    // Placed under a free name beside the file the same download brought
    // before: it takes that file's place when the library holds it and the
    // program placed it, or takes its name when the user deleted or renamed
    // it outside the program, so that its rows name a file again; a file of
    // the user's that took its name stays, and the download becomes a map of
    // its own.
    const QString earlier = choice.renews;
    if (earlier.isEmpty() || result.ownedFile.isEmpty() || GlobalUtils::sameFile(earlier, result.ownedFile)
        || !(PendingFiles::isPlaced(earlier) || PendingFiles::isGone(earlier)) || mapsUsingFile(earlier).isEmpty())
        return QString();
    return earlier;
}

namespace {

/// Gives @p map what the map file of @p from says of itself; the library's settings of the map stay.
void takeFileFacts(MapFileObject &map, const MapFileObject &from)
{
    map.set_filesize(from.filesize());
    map.set_timeModified(from.timeModified());
    map.set_boundingBox(from.boundingBox());
    map.set_defaultLatitude(from.defaultLatitude());
    map.set_defaultLongitude(from.defaultLongitude());
    map.set_defaultZoom(from.defaultZoom());
    map.set_minZoom(from.minZoom());
    map.set_maxZoom(from.maxZoom());
    map.set_languages(from.languages());
}

} // namespace

void GlobalMapHandler::keepArrivedMap(const QList<MapFileObject *> &holders, const OfflineMapImporter::Result &result,
                                      const QString &renewed, const ImportChoice &choice)
{
    // The rows take what the file says (the library's settings of the map,
    // name, description, view, language, cache, stay), stored before the
    // records change: a refused row leaves the records, and the files, as
    // they were.
    std::vector<std::unique_ptr<MapFileObject>> rows;
    for (const MapFileObject *held : holders) {
        rows.emplace_back(held->clone(true));
        takeFileFacts(*rows.back(), *result.map);
    }
    // Gives the first @p count rows back what their records hold.
    const auto storeHeld = [this, &holders](int count) {
        bool stored = true;
        for (int row = 0; row < count; ++row)
            stored = m_database->addMap(holders.at(row)) && stored;
        return stored;
    };
    const auto storeRows = [this, &rows, &storeHeld] {
        for (size_t row = 0; row < rows.size(); ++row) {
            if (m_database->addMap(rows.at(row).get()))
                continue;
            // The rows stored so far take back what they held.
            storeHeld(int(row));
            return false;
        }
        return true;
    };
    bool stored = false;
    if (renewed.isEmpty()) {
        // The held rows name the file already, whatever becomes of their new values.
        PendingFiles::keep(result.ownedFile);
        stored = storeRows();
    } else {
        // The arrival takes the listed file's place only once the rows are stored.
        const PendingFiles::Renewal renewal = PendingFiles::renewPlaced(result.ownedFile, renewed, storeRows);
        stored = renewal == PendingFiles::Renewal::Renewed;
        // Stored for a file that stayed as it was: the rows take back what they held.
        if (renewal == PendingFiles::Renewal::Stranded && !storeHeld(holders.size()))
            qWarning().noquote() << "The rows of the map describe a file that did not arrive:" << renewed;
        // Refused, the arrival goes beside the untouched listed file.
        if (!stored)
            PendingFiles::removePlaced(result.ownedFile);
    }
    MapFileObject *first = holders.first();
    m_mapManager->putFirstAndSelect(first);
    if (!stored) {
        const QString refused = refusedImport(choice);
        failDownloadedImport(choice, refused);
        Q_EMIT offlineMapImportFailed(refused);
        return;
    }
    QList<MapFileObject *> renewedMaps;
    for (MapFileObject *held : holders) {
        takeFileFacts(*held, *result.map);
        renewedMaps.append(held);
        for (MapFileObject *multiMap : multiMapsHolding(held)) {
            if (!renewedMaps.contains(multiMap))
                renewedMaps.append(multiMap);
        }
    }
    // The tiles drawn from the file before may not show what it holds now.
    renewCachedTiles(renewedMaps);
    downloadedImportStored(choice, MapLibraryFiles::mapFile(*first, m_settings->dataFolders()));
    Q_EMIT offlineMapImportFinished(first);
}
