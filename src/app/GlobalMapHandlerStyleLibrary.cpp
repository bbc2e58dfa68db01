// The style library: importing, deleting, cloning and editing render styles.

#include "GlobalMapHandler.h"

#include "ImportChoice.h"
#include "MapStyleImporter.h"
#include "MapStyleManagerObject.h"

#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <MapsforgeStyleSettings.h>
#include <PendingFiles.h>
#include <WholeFile.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void deleteDirectoryRecursivelyInternal(const QString &path)
{
    if (!QDir(path).removeRecursively())
        qWarning().noquote() << "Error deleting " + path;
}

} // namespace

void GlobalMapHandler::importMapStyle()
{
    const QString file = QFileDialog::getOpenFileName(nullptr, tr("Import map style"),
                                                      m_settings->lastMapStyleImportPath(),
                                                      tr("Mapsforge style (*.xml *.zip);;All files (*.*)"));
    if (!file.isEmpty())
        importMapStyle(file);
}

void GlobalMapHandler::importMapStyle(const QString &filename)
{
    const QString folder = QFileInfo(filename).absolutePath();
    if (folder != m_settings->defaultMapStylesPath())
        m_settings->set_lastMapStyleImportPath(folder);
    startMapStyleImport(filename, {filename, nullptr, QString()}, false);
}

void GlobalMapHandler::startMapStyleImport(const QString &filename, const ImportChoice &choice, bool handedOver)
{
    const DataFolders folders = m_settings->dataFolders();
    const QString name = choice.name;
    const QString address = choice.address;
    m_longOperations.runInTurn(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Importing style...")),
        [filename, name, address, folders, handedOver, database = m_database] {
            MapStyleImporter::Result result = MapStyleImporter::import(filename, name, address, folders, handedOver);
            // As the map import: the job waits for another program's lock, not the window's thread.
            if (result.error.isEmpty())
                database->awaitWritable();
            return result;
        },
        [this, choice](const MapStyleImporter::Result &result) { mapStyleArrived(result, choice); });
}

void GlobalMapHandler::mapStyleArrived(const MapStyleImporter::Result &result, const ImportChoice &choice)
{
    if (!result.error.isEmpty()) {
        failDownloadedImport(choice, result.error);
        Q_EMIT mapStyleImportFailed(result.error);
        return;
    }
    const DataFolders folders = m_settings->dataFolders();
    const QString stylesFolder = m_settings->defaultMapStylesPath();
    // Where each theme lies now (where it was chosen, or unpacked), and where it is kept.
    QStringList arrivals = result.themes;
    QStringList themes = result.themes;
    QString createdFolder;
    // The folder of an earlier arrival of the same archive: renewed only once the rows are stored.
    QString renewedFolder;
    if (!result.stagingFolder.isEmpty()) {
        // The same archive arriving again renews its folder; any other gets a folder of its own.
        renewedFolder = archiveFolderFrom(result.sources);
        if (renewedFolder.isEmpty())
            createdFolder = MapStyleImporter::placeArchive(result.stagingFolder, stylesFolder, QString(), result.sources);
        if (renewedFolder.isEmpty() && createdFolder.isEmpty()) {
            const QString staging = result.stagingFolder;
            m_longOperations.startJob([staging] { deleteDirectoryRecursivelyInternal(staging); });
            const QString failed = tr("Error extracting zip file '%1'.").arg(result.source);
            failDownloadedImport(choice, failed);
            Q_EMIT mapStyleImportFailed(failed);
            return;
        }
        const QString kept = renewedFolder.isEmpty() ? createdFolder : renewedFolder;
        const QString unpacked = renewedFolder.isEmpty() ? createdFolder : result.stagingFolder;
        for (int i = 0; i < themes.size(); ++i) {
            arrivals[i] = unpacked + QLatin1Char('/') + result.themes.at(i);
            themes[i] = kept + QLatin1Char('/') + result.themes.at(i);
        }
    }

    // One theme file, one row: a theme the library holds keeps its rows and
    // their settings. All rows are written in one transaction: when the
    // database refuses, nothing of the archive stays, no file of the folder
    // it would renew has changed, and the styles it arrived for keep their
    // times.
    QList<MapStyleObject *> arrived;
    std::vector<std::unique_ptr<MapStyleObject>> added;
    QList<MapStyleObject *> renewed;
    QList<qint64> renewedTimes;
    QList<MapStyleObject *> written;
    for (int i = 0; i < themes.size(); ++i) {
        const qint64 time = MapStyleImporter::themeTime(arrivals.at(i));
        const QList<MapStyleObject *> holders = stylesUsingTheme(themes.at(i));
        for (MapStyleObject *held : holders) {
            renewedTimes.append(held->timeModified());
            held->set_timeModified(time);
            renewed.append(held);
            written.append(held);
        }
        if (!holders.isEmpty()) {
            arrived.append(holders.first());
            continue;
        }
        added.emplace_back(MapStyleImporter::createRecord(themes.at(i), time, folders));
        arrived.append(added.back().get());
        written.append(added.back().get());
    }
    if (!m_database->addMapStyles(written)) {
        for (int i = 0; i < renewed.size(); ++i)
            renewed.at(i)->set_timeModified(renewedTimes.at(i));
        if (!createdFolder.isEmpty())
            m_longOperations.startJob([createdFolder] { PendingFiles::removePlaced(createdFolder); });
        if (!renewedFolder.isEmpty()) {
            const QString staging = result.stagingFolder;
            m_longOperations.startJob([staging] { deleteDirectoryRecursivelyInternal(staging); });
        }
        const QString refused = GlobalLanguageHandler::refusedWriteMessage(
            tr("The style \"%1\" was not imported.").arg(result.source));
        failDownloadedImport(choice, refused);
        Q_EMIT mapStyleImportFailed(refused);
        return;
    }
    if (!renewedFolder.isEmpty()
        && MapStyleImporter::placeArchive(result.stagingFolder, stylesFolder, renewedFolder, result.sources)
               .isEmpty()) {
        // Taken from the program between the question and now: its files stay as they were.
        qWarning().noquote() << "Error renewing the style folder " + renewedFolder;
        const QString staging = result.stagingFolder;
        m_longOperations.startJob([staging] { deleteDirectoryRecursivelyInternal(staging); });
    }
    // The list owns the new records from here on.
    for (std::unique_ptr<MapStyleObject> &style : added)
        style.release();
    // Marked as the program's own, the folder goes with the last style in it.
    PendingFiles::keep(createdFolder);
    downloadedImportStored(choice);
    // The last theme ends first in the list, selected.
    for (MapStyleObject *style : qAsConst(arrived))
        m_styleManager->putFirstAndSelect(style);
    // A layer drawing with a theme that changed draws anew.
    for (int layer = 0; layer < m_mapEngines.size() && layer < 2; ++layer) {
        const MapFileObject *map = layer == 0 ? m_mapNormal : m_mapOverlay;
        const qlonglong shown = layer == 0 ? m_settings->lastMapStyleId() : m_settings->lastOverlayStyleId();
        if (map && map->supportsStyling()
            && std::any_of(renewed.cbegin(), renewed.cend(),
                           [shown](const MapStyleObject *style) { return style->dbRowId() == shown; }))
            resetStyle(layer);
    }
    Q_EMIT mapStylesImported();
}

QList<MapStyleObject *> GlobalMapHandler::stylesUsingTheme(const QString &theme) const
{
    QList<MapStyleObject *> users;
    for (MapStyleObject *style : m_styleManager->toList()) {
        if (style->dbRowId() > 0
            && GlobalUtils::sameFile(m_settings->convertMapStylesPathToFullPath(style->filename(), false), theme))
            users.append(style);
    }
    return users;
}

QString GlobalMapHandler::archiveFolderFrom(const QStringList &sources) const
{
    const QString stylesFolder = m_settings->defaultMapStylesPath();
    for (const MapStyleObject *style : m_styleManager->toList()) {
        const QString folder = MapStyleImporter::archivePlace(style->filename(), stylesFolder).first;
        const QStringList known = folder.isEmpty() ? QStringList() : PendingFiles::sources(folder);
        if (std::any_of(sources.cbegin(), sources.cend(),
                        [&known](const QString &source) { return known.contains(source); }))
            return folder;
    }
    return QString();
}

MapStyleImporter::OwnFiles GlobalMapHandler::ownStyleFiles(const MapStyleObject *style) const
{
    QStringList others;
    for (const MapStyleObject *other : m_styleManager->toList()) {
        if (other != style)
            others.append(m_settings->convertMapStylesPathToFullPath(other->filename(), false));
    }
    return MapStyleImporter::ownFiles(m_settings->convertMapStylesPathToFullPath(style->filename(), false), others,
                                      m_settings->defaultMapStylesPath());
}

bool GlobalMapHandler::deletingStyleRemovesFiles(MapStyleObject *style) const
{
    return style && !ownStyleFiles(style).isEmpty();
}

void GlobalMapHandler::deleteStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("deleteStyle: no style given");
        return;
    }
    // The row first: its files and its record go only once it is gone.
    if (!m_database->deleteMapStyle(style)) {
        showRefusedWrite(tr("The style \"%1\" was not deleted.").arg(style->name()));
        return;
    }
    removeStyleFiles({ownStyleFiles(style)});
    m_styleManager->remove(style);
    m_styleManager->set_selectedIndex(-1);
}

void GlobalMapHandler::removeStyleFiles(const QList<MapStyleImporter::OwnFiles> &files)
{
    QList<MapStyleImporter::OwnFiles> removed;
    for (const MapStyleImporter::OwnFiles &own : files) {
        if (!own.isEmpty())
            removed.append(own);
    }
    if (!removed.isEmpty()) {
        m_longOperations.startJob([removed] {
            for (const MapStyleImporter::OwnFiles &own : removed)
                MapStyleImporter::removeOwnFiles(own);
        });
    }
}

void GlobalMapHandler::removeEmptyStyles()
{
    MapStyleObject *selected = m_styleManager->getSelectedIndexOfStyle();
    QList<MapStyleObject *> gone;
    for (MapStyleObject *style : m_styleManager->toList()) {
        if (!QFileInfo::exists(m_settings->convertMapStylesPathToFullPath(style->filename(), false)))
            gone.append(style);
    }
    if (gone.isEmpty())
        return;
    // Their rows go together, or all stay.
    if (!m_database->deleteMapStyles(gone)) {
        QStringList kept;
        for (const MapStyleObject *style : qAsConst(gone))
            kept << style->name();
        showRefusedWrite(tr("These styles were not removed: %1.").arg(GlobalLanguageHandler::quotedNames(kept)));
        return;
    }
    if (gone.contains(selected))
        selected = nullptr;
    m_styleManager->remove(gone);
    // What the program placed for them goes with the last of their styles:
    // an archive's folder whose themes are all gone. (The records go only
    // once the event loop turns again.)
    QList<MapStyleImporter::OwnFiles> files;
    for (const MapStyleObject *style : qAsConst(gone))
        files.append(ownStyleFiles(style));
    removeStyleFiles(files);
    m_styleManager->setSelectedIndexFromStyle(selected);
}

void GlobalMapHandler::cloneStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("cloneStyle: no style given");
        return;
    }
    MapStyleObject *clone = style->clone(false);
    clone->set_name(style->name() + tr(" (Clone)"));

    const QString fullPath = m_settings->convertMapStylesPathToFullPath(style->filename(), false);
    if (m_settings->isFileInMapsStylesPath(fullPath)) {
        const QFileInfo theme(fullPath);
        // Stored only when the style editor saves the clone.
        const QString copy = WholeFile::copyToFreeName(fullPath, theme.absolutePath(), theme.baseName(),
                                                       theme.suffix(), nullptr, WholeFile::Arrival::AwaitingRow);
        if (copy.isEmpty()) {
            qWarning().noquote() << "Error copying file " + fullPath + " to "
                    + GlobalUtils::getNextValidFilename(theme.absolutePath(), theme.baseName(), theme.suffix());
            delete clone;
            showError(tr("Error copying the style file '%1'.").arg(fullPath));
            return;
        }
        clone->set_filename(m_settings->convertFullPathToMapStylesPath(copy));
    }
    m_styleManager->prepend(clone);
    m_styleManager->setSelectedIndexFromStyle(clone);
}

void GlobalMapHandler::initStyleSettings(MapStyleObject *style)
{
    if (!style || style->mapType() != MapFileObject::MapType_Mapsforge)
        return;
    style->mapsforgeSettings()->initFromFile(m_settings->convertMapStylesPathToFullPath(style->filename(), false));
}

bool GlobalMapHandler::saveStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("saveStyle: no style given");
        return false;
    }
    const QString flags = style->flags();
    if (style->mapType() == MapFileObject::MapType_Mapsforge)
        style->set_flags(style->mapsforgeSettings()->getSettingsAsFlags());
    if (!m_database->addMapStyle(style)) {
        style->set_flags(flags);
        showRefusedWrite(tr("The style \"%1\" was not saved.").arg(style->name()));
        return false;
    }
    // A clone's theme copy has its row now, and goes with it.
    PendingFiles::keep(m_settings->convertMapStylesPathToFullPath(style->filename(), false));
    return true;
}
