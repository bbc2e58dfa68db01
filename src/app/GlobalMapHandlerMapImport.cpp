// The offline map import: map files and zip archives into the map library.

#include "GlobalMapHandler.h"

#include "MapManagerObject.h"
#include "OfflineMapImporter.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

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
    startOfflineMapImport(filename, false);
}

void GlobalMapHandler::importDownloadedOfflineMap(const QString &filename)
{
    startOfflineMapImport(filename, true);
}

QStringList GlobalMapHandler::getSupportedMapExtensions(bool includeCompressed, bool qmlList) const
{
    return OfflineMapImporter::supportedMapExtensions(includeCompressed, qmlList);
}

void GlobalMapHandler::startOfflineMapImport(const QString &filename, bool handedOver)
{
    const OfflineMapImporter::Source source =
        handedOver ? OfflineMapImporter::Source::HandedOver : OfflineMapImporter::Source::UserFile;
    OfflineMapImporter::Options options;
    options.folders = m_settings->dataFolders();
    options.copyFilesAlwaysToLocalDirectory = m_settings->copyFilesAlwaysToLocalDirectory();
    QThread *importingThread = QThread::currentThread();

    m_longOperations.runOverlapping(
        tr("Importing map..."),
        [filename, source, options, importingThread] {
            return OfflineMapImporter::import(filename, source, options, importingThread);
        },
        [this](const OfflineMapImporter::Result &result) {
            if (!result.map) {
                Q_EMIT offlineMapImportFailed(result.error);
                return;
            }
            if (!m_database->addMap(result.map)) {
                if (!result.ownedFile.isEmpty() && !QFile::remove(result.ownedFile))
                    qWarning().noquote() << "Error deleting map file: " + result.ownedFile;
                delete result.map;
                Q_EMIT offlineMapImportFailed(tr("The map could not be stored in the database."));
                return;
            }
            m_mapManager->prepend(result.map);
            m_mapManager->setSelectedIndexFromMap(result.map);
            Q_EMIT offlineMapImportFinished(result.map);
        });
}
