// The overlay library: imports of overlay databases, loading them onto the
// map and feeding them the view, deleting them, and creating new ones from
// the waypoints of track files.

#include "GlobalMapHandler.h"

#include "ImportChoice.h"
#include "MapOverlayManagerObject.h"
#include "OverlayImporter.h"

#include <AbstractBackgroundDownloader.h>
#include <AbstractTrackReader.h>
#include <DBOverlayProvider.h>
#include <DatabaseManager.h>
#include <GlobalImageProvider.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <OverlayCreator.h>
#include <PendingFiles.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

#include <algorithm>

void GlobalMapHandler::openOfflineOverlayImport()
{
    const QString file = QFileDialog::getOpenFileName(nullptr, tr("Import offline overlay"),
                                                      m_settings->lastOfflineOverlaysImportPath(),
                                                      tr("Offline overlay (*.overlaydb);;All files (*.*)"));
    if (!file.isEmpty())
        openOfflineOverlayImport(file);
}

namespace {

/// The message of an import of the overlay @p choice that the database refused.
QString refusedImport(const ImportChoice &choice)
{
    return GlobalLanguageHandler::refusedWriteMessage(
        (choice.created ? GlobalMapHandler::tr("The overlay \"%1\" was not created.")
                        : GlobalMapHandler::tr("The overlay \"%1\" was not imported."))
            .arg(choice.name));
}

} // namespace

void GlobalMapHandler::openOfflineOverlayImport(const QString &filename)
{
    const QString folder = QFileInfo(filename).absolutePath();
    if (folder != m_settings->offlineOverlaysPath())
        m_settings->set_lastOfflineOverlaysImportPath(folder);
    startOverlayImport(filename, {filename, nullptr, QString()}, false);
}

void GlobalMapHandler::startOverlayImport(const QString &filename, const ImportChoice &choice, bool handedOver)
{
    OverlayImporter::Options options;
    options.shownName = choice.name;
    options.folders = m_settings->dataFolders();
    options.handedOver = handedOver;
    options.copyFilesAlwaysToLocalDirectory = m_settings->copyFilesAlwaysToLocalDirectory();
    options.settings = m_settings;
    options.imageProvider = m_imageProvider;
    for (AbstractOverlayProvider *overlay : m_overlayManager->toList())
        options.listedFiles.append(overlayFile(overlay));
    options.openOptions = DBOverlayProvider::openOptionsFor(*m_settings);
    QThread *importingThread = QThread::currentThread();

    // Imports that arrive while another runs wait their turn; each result reaches the library.
    // The import of an overlay just created is the rest of its creation, and named as such.
    m_longOperations.runInTurn(
        choice.created ? creatingOverlay()
                       : NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Importing overlay...")),
        [filename, options, importingThread, database = m_database] {
            OverlayImporter::Result result = OverlayImporter::import(filename, options, importingThread);
            // As the map import: the job waits for another program's lock, not the window's thread.
            if (result.provider)
                database->awaitWritable();
            return result;
        },
        [this, choice, handedOver](const OverlayImporter::Result &result) {
            if (!result.provider) {
                // A download whose file a listed overlay uses (one the end of a run
                // cut off after its row was stored, handed over again) is that overlay's, which stays.
                const QString target = choice.download ? choice.download->targetFilename() : QString();
                if (target.isEmpty() || !overlaysUseFile(target))
                    failDownloadedImport(choice, result.error);
                else
                    downloadedImportStored(choice, target);
                Q_EMIT offlineOverlayImportFailed(result.error);
                return;
            }
            offlineOverlayImportFinished(result.provider, choice, handedOver);
        });
}

void GlobalMapHandler::offlineOverlayImportFinished(DBOverlayProvider *provider, const ImportChoice &choice,
                                                    bool handedOver)
{
    const QString file = overlayFile(provider);
    // One row per overlay: an identifier listed already (arriving twice, or
    // in an import that waited for the first) is that overlay again when it
    // comes in the listed file, or as a new edition that the same download
    // brought before (the program placed it); a file of the user's, a copy
    // of one, another download of the identifier, or a new overlay made from
    // a track file is refused, and the listed file and row stay as they are.
    for (AbstractOverlayProvider *listed : m_overlayManager->toList()) {
        auto *held = qobject_cast<DBOverlayProvider *>(listed);
        if (!held || held->providerId() != provider->providerId())
            continue;
        const QString heldFile = overlayFile(held);
        const bool newEdition = handedOver && !choice.created && GlobalUtils::sameFile(heldFile, choice.renews)
            && PendingFiles::isPlaced(file);
        if (GlobalUtils::sameFile(heldFile, file) || newEdition) {
            keepArrivedOverlay(held, provider, choice);
        } else {
            delete provider;
            // A copy the import placed goes; the user's own file stays.
            removeOverlayFile(file, nullptr);
            const QString refused = tr("The overlay \"%1\" is already imported as \"%2\". Each overlay can be "
                                       "imported only once.")
                                        .arg(choice.name, held->name());
            failDownloadedImport(choice, refused);
            Q_EMIT offlineOverlayImportFailed(refused);
        }
        return;
    }
    // The row with its options, which name its file, or nothing.
    if (!m_database->addOverlayWithOptions(provider)) {
        delete provider;
        // A file the import placed goes with the row; the user's own stays.
        removeOverlayFile(file, nullptr);
        const QString refused = refusedImport(choice);
        failDownloadedImport(choice, refused);
        Q_EMIT offlineOverlayImportFailed(refused);
        return;
    }
    // Marked as the program's own, a placed file goes with the overlay's last row.
    PendingFiles::keep(file);
    downloadedImportStored(choice, file);
    m_overlayManager->putFirstAndSelect(provider);
    Q_EMIT offlineOverlayProviderImported(provider);
}

void GlobalMapHandler::keepArrivedOverlay(DBOverlayProvider *held, DBOverlayProvider *arrived,
                                          const ImportChoice &choice)
{
    const QString heldFile = overlayFile(held);
    const QString arrivedFile = overlayFile(arrived);
    const QString arrivedPath = arrived->filepath();
    const bool wasLoaded = m_loadedOverlays.contains(held);
    // What the row holds now, should the database refuse the new values.
    const QHash<QString, QString> heldOptions = held->getOptions();
    const QString heldName = held->name();
    const QString heldVersion = held->version();
    const qlonglong heldTime = held->time();
    const QString heldDescription = held->description();
    // Its file closes before it changes, and opens again below.
    if (wasLoaded)
        unloadOverlay(held);
    // What the file says changes; whether the overlay is loaded stays.
    held->update_name(arrived->name());
    held->update_version(arrived->version());
    held->update_time(arrived->time());
    held->update_description(arrived->description());
    delete arrived;
    const auto storeRow = [this, held] { return m_database->addOverlayWithOptions(held); };
    bool stored = false;
    bool heldFileGoes = false;
    PendingFiles::Renewal renewal = PendingFiles::Renewal::NotPlaced;
    if (GlobalUtils::sameFile(heldFile, arrivedFile)) {
        stored = storeRow();
    } else {
        // A placed file takes the place of the held one, once the row is
        // stored, when the program placed that too; else the row takes the
        // arrived file, and the file it used before goes if the program
        // placed it, unless another row uses it.
        renewal = PendingFiles::renewPlaced(arrivedFile, heldFile, storeRow);
        if (renewal == PendingFiles::Renewal::NotPlaced) {
            held->setOptions({{QStringLiteral("filepath"), arrivedPath}});
            stored = storeRow();
            heldFileGoes = stored;
        }
        stored = stored || renewal == PendingFiles::Renewal::Renewed;
    }
    if (stored) {
        // The held row names the arrived file now, where it lies or where it has gone.
        PendingFiles::keep(arrivedFile);
        if (heldFileGoes)
            removeOverlayFile(heldFile, held);
    } else {
        held->setOptions(heldOptions);
        held->update_name(heldName);
        held->update_version(heldVersion);
        held->update_time(heldTime);
        held->update_description(heldDescription);
        // Stored for a file that stayed as it was: the row takes back what it held.
        if (renewal == PendingFiles::Renewal::Stranded && !storeRow())
            qWarning().noquote() << "The row of the overlay describes a file that did not arrive:" << heldFile;
        // The arrival goes; the listed file is untouched.
        if (!GlobalUtils::sameFile(heldFile, arrivedFile))
            removeOverlayFile(arrivedFile, nullptr);
    }
    if (wasLoaded) {
        loadOverlay(held);
        if (m_overlayView.isValid())
            held->loadNewObjects(m_overlayView, m_overlayZoom);
    }
    m_overlayManager->putFirstAndSelect(held);
    if (stored) {
        downloadedImportStored(choice, overlayFile(held));
        Q_EMIT offlineOverlayProviderImported(held);
    } else {
        const QString refused = refusedImport(choice);
        failDownloadedImport(choice, refused);
        Q_EMIT offlineOverlayImportFailed(refused);
    }
}

void GlobalMapHandler::removeOverlayFile(const QString &file, const AbstractOverlayProvider *owner)
{
    if (file.isEmpty())
        return;
    // The file goes with the last row that uses it.
    if (!overlaysUseFile(file, owner))
        PendingFiles::removePlaced(file);
}

bool GlobalMapHandler::overlaysUseFile(const QString &path, const AbstractOverlayProvider *except) const
{
    const QList<AbstractOverlayProvider *> listed = m_overlayManager->toList();
    return std::any_of(listed.cbegin(), listed.cend(), [&](const AbstractOverlayProvider *overlay) {
        return overlay != except && GlobalUtils::sameFile(overlayFile(overlay), path);
    });
}

QString GlobalMapHandler::overlayFile(const AbstractOverlayProvider *overlay) const
{
    const auto *database = qobject_cast<const DBOverlayProvider *>(overlay);
    return database ? m_settings->convertOfflineOverlaysPathToFullPath(database->filepath()) : QString();
}

QStringList GlobalMapHandler::getSupportedOverlayExtensions(bool includeCompressed, bool qmlList) const
{
    return OverlayImporter::supportedOverlayExtensions(includeCompressed, qmlList);
}

void GlobalMapHandler::deleteOverlay(AbstractOverlayProvider *overlay)
{
    if (!overlay || m_overlayManager->getIndexForItem(overlay) < 0) {
        qWarning("deleteOverlay: the overlay is not in the library");
        return;
    }
    // The row and its options first: the file, the map and the list change
    // only once they are gone. A refused write leaves all as it was.
    if (!m_database->deleteOverlayWithOptions(overlay)) {
        showRefusedWrite(tr("The overlay \"%1\" was not deleted.").arg(overlay->name()));
        return;
    }
    if (overlay->loaded())
        unloadOverlay(overlay);
    // A file no row names any more is no download's to renew.
    if (m_backgroundDownloader && !overlaysUseFile(overlayFile(overlay), overlay))
        m_backgroundDownloader->libraryFileDropped(overlayFile(overlay));
    removeOverlayFile(overlayFile(overlay), overlay);
    m_overlayManager->remove(overlay);
    m_overlayManager->set_selectedIndex(-1);
}

bool GlobalMapHandler::deletingOverlayKeepsItsFile(AbstractOverlayProvider *overlay) const
{
    const QString file = overlayFile(overlay);
    return !file.isEmpty() && (overlaysUseFile(file, overlay) || !PendingFiles::isPlaced(file));
}

void GlobalMapHandler::loadOverlay(AbstractOverlayProvider *overlay)
{
    if (!overlay)
        return;
    connect(overlay, &AbstractOverlayProvider::newOverlayObjectReady, this,
            &GlobalMapHandler::newOverlayObjectReady, Qt::UniqueConnection);
    overlay->startLoading();
    m_settings->loadedOverlayHashes.insert(overlay->hash());
    m_loadedOverlays.append(overlay);
}

void GlobalMapHandler::unloadOverlay(AbstractOverlayProvider *overlay)
{
    if (!overlay)
        return;
    disconnect(overlay, &AbstractOverlayProvider::newOverlayObjectReady, this,
               &GlobalMapHandler::newOverlayObjectReady);
    overlay->stopLoading();
    m_settings->loadedOverlayHashes.remove(overlay->hash());
    m_loadedOverlays.removeOne(overlay);
}

void GlobalMapHandler::updateMapOverlays(const QGeoRectangle &boundingBox, int zoom)
{
    m_overlayView = boundingBox;
    m_overlayZoom = zoom;
    const QList<QPointer<AbstractOverlayProvider>> loaded = m_loadedOverlays;
    for (const QPointer<AbstractOverlayProvider> &overlay : loaded) {
        if (!overlay)
            continue;
        overlay->removeInvisibleObjects(boundingBox, zoom);
        overlay->loadNewObjects(boundingBox, zoom);
    }
}

void GlobalMapHandler::createOverlayFromFile(const QUrl &iconUrl, const QString &overlayName)
{
    const QString trackFile =
        QFileDialog::getOpenFileName(nullptr, tr("Select track file"), m_settings->lastTrackImportPath(),
                                     AbstractTrackReader::getValidImportFormats());
    if (trackFile.isEmpty())
        return;
    createOverlayFromTrackFile(trackFile, iconUrl, overlayName);
}

NamedWork GlobalMapHandler::creatingOverlay()
{
    return {"GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Creating overlay...")};
}

void GlobalMapHandler::createOverlayFromTrackFile(const QString &trackFile, const QUrl &iconUrl,
                                                  const QString &overlayName)
{
    m_settings->set_lastTrackImportPath(QFileInfo(trackFile).absolutePath());
    const QString folder = m_settings->offlineOverlaysPath();
    // A job of its operation: the end takes its result in within its time, or names it.
    m_longOperations.run(
        creatingOverlay(),
        [folder, trackFile, iconUrl, overlayName] {
            return OverlayCreator(folder).create(trackFile, iconUrl, overlayName);
        },
        [this, trackFile, overlayName](const QString &path) {
            // Named as the user chose it: the name typed, not the file made.
            if (path.isEmpty())
                showError(tr("Error while creating overlay \"%1\" from '%2'. Make sure that the selected "
                             "input file is supported and valid.")
                              .arg(overlayName, trackFile));
            else
                startOverlayImport(path, {overlayName, nullptr, QString(), true}, true);
        });
}

void GlobalMapHandler::loadOverlayLibrary()
{
    QList<AbstractOverlayProvider *> overlays;
    m_database->getOverlays(m_settings, m_imageProvider, overlays, -1);
    for (AbstractOverlayProvider *overlay : qAsConst(overlays))
        m_database->fillDatabaseParameterItem(overlay);
    std::sort(overlays.begin(), overlays.end(), &AbstractOverlayProvider::compare_name_asc);
    m_overlayManager->append(overlays);
}

void GlobalMapHandler::reloadOverlaysOfLastSession()
{
    for (AbstractOverlayProvider *overlay : m_overlayManager->toList()) {
        if (m_settings->loadedOverlayHashes.contains(overlay->hash()))
            loadOverlay(overlay);
    }
}
