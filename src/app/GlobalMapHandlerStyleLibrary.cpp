// The style library: importing, deleting, cloning and editing render styles.

#include "GlobalMapHandler.h"

#include "MapStyleImporter.h"
#include "MapStyleManagerObject.h"

#include <DatabaseManager.h>
#include <DataFolders.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <MapsforgeStyleSettings.h>
#include <WholeFile.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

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
    const DataFolders folders = m_settings->dataFolders();
    QThread *importingThread = QThread::currentThread();

    m_longOperations.runOverlapping(
        tr("Importing style..."),
        [filename, folders, importingThread] { return MapStyleImporter::import(filename, folders, importingThread); },
        [this](const MapStyleImporter::Result &result) {
            if (result.styles.isEmpty()) {
                Q_EMIT mapStyleImportFailed(result.error);
                return;
            }
            for (MapStyleObject *style : result.styles) {
                if (m_database->addMapStyle(style))
                    continue;
                // All or nothing: the rows stored so far and the archive's files go again.
                for (MapStyleObject *stored : result.styles) {
                    if (stored->dbRowId() > 0)
                        m_database->deleteMapStyle(stored);
                    delete stored;
                }
                if (!result.createdFolder.isEmpty()) {
                    const QString created = result.createdFolder;
                    m_longOperations.startJob([created] { deleteDirectoryRecursivelyInternal(created); });
                }
                Q_EMIT mapStyleImportFailed(tr("The style could not be stored in the database."));
                return;
            }
            for (MapStyleObject *style : result.styles) {
                m_styleManager->prepend(style);
                m_styleManager->setSelectedIndexFromStyle(style);
            }
            Q_EMIT mapStylesImported();
        });
}

void GlobalMapHandler::deleteStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("deleteStyle: no style given");
        return;
    }
    m_database->deleteMapStyle(style);
    const QString fullPath = m_settings->convertMapStylesPathToFullPath(style->filename(), false);

    if (m_settings->isFileInMapsStylesPath(fullPath)) {
        const QString folderPart = QFileInfo(style->filename()).path();
        bool themeShared = false;
        bool folderShared = false;
        for (MapStyleObject *other : m_styleManager->toList()) {
            if (other == style)
                continue;
            if (m_settings->convertMapStylesPathToFullPath(other->filename(), false) == fullPath)
                themeShared = true;
            if (other->filename().contains(folderPart)) {
                qDebug().noquote() << "Found style with same directory: " + other->filename();
                folderShared = true;
            }
        }
        if (!themeShared && !QFile::remove(fullPath) && QFileInfo::exists(fullPath))
            qDebug().noquote() << "Error deleting file: " + fullPath;
        // A theme directly in the styles folder takes only its own file with it.
        if (!folderShared && folderPart != QLatin1String(".")) {
            const QString folder =
                MapStyleImporter::removableStyleFolder(fullPath, m_settings->defaultMapStylesPath());
            if (!folder.isEmpty())
                m_longOperations.startJob([folder] { deleteDirectoryRecursivelyInternal(folder); });
        }
    }
    m_styleManager->remove(style);
    m_styleManager->set_selectedIndex(-1);
}

void GlobalMapHandler::removeEmptyStyles()
{
    MapStyleObject *selected = m_styleManager->getSelectedIndexOfStyle();
    QList<MapStyleObject *> gone;
    for (MapStyleObject *style : m_styleManager->toList()) {
        if (!QFileInfo::exists(m_settings->convertMapStylesPathToFullPath(style->filename(), false)))
            gone.append(style);
    }
    for (MapStyleObject *style : qAsConst(gone)) {
        m_database->deleteMapStyle(style);
        if (style == selected)
            selected = nullptr;
        m_styleManager->remove(style);
    }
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
        const QString copy =
            WholeFile::copyToFreeName(fullPath, theme.absolutePath(), theme.baseName(), theme.suffix());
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

void GlobalMapHandler::saveStyle(MapStyleObject *style)
{
    if (!style) {
        qWarning("saveStyle: no style given");
        return;
    }
    if (style->mapType() == MapFileObject::MapType_Mapsforge)
        style->set_flags(style->mapsforgeSettings()->getSettingsAsFlags());
    m_database->addMapStyle(style);
}
