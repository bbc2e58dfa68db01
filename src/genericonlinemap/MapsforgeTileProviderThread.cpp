/*
 * Renders map files into PNG tiles in a worker loop. Each pass takes what was handed over, brings
 * the engine objects up to date in a fixed order (scale and tile size, map, theme, tile version),
 * serves at most one tile job and then waits. The engine objects belong to run() alone and need no
 * lock; the render settings are what this class shares between threads, under jobMutex. A map that
 * cannot be opened does not stop the loop: its error text is kept and answers the tiles asked for
 * until another map is handed over.
 */
#include "MapsforgeTileProviderThread.h"

#include <DataFolders.h>
#include <GlobalSettings.h>
#include <MFBuiltInRenderTheme.h>
#include <MFDatabaseRenderer.h>
#include <MFDisplayModel.h>
#include <MFExternalRenderTheme.h>
#include <MFMapFile.h>
#include <MFMultiMapDataStore.h>
#include <MFRenderThemeFuture.h>
#include <MFRendererJob.h>
#include <MFTile.h>
#include <MFTileBitmap.h>
#include <MultiMapMembers.h>
#include <QMFGraphicFactory.h>

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>

// A local variable of run(), so its objects live no longer than the loop. Members are destroyed in
// reverse order: the theme goes before the callback, and the renderer before the data store it
// reads.
struct MapsforgeTileProviderThread::Worker
{
    QSharedPointer<MFDisplayModel> displayModel{new MFDisplayModel};
    QSharedPointer<MFGraphicFactory> graphicFactory{new QMFGraphicFactory};
    QSharedPointer<MFMapDataStore> dataStore;
    /// Exists exactly when the data store does.
    QSharedPointer<MFDatabaseRenderer> renderer;
    /// Kept while the theme, whose parse may ask it, exists (and so declared first).
    QSharedPointer<StyleMenuCallback> menuCallback;
    QSharedPointer<MFRenderThemeFuture> theme;
    /// Why there is no data store: the error of every tile asked for meanwhile.
    QString missingMap = MapsforgeTileProviderThread::tr("No map file is open.");
    /**
     * A multi-map without members: every tile is answered without an image,
     * which is no failure to try again.
     */
    bool drawsNothing = false;
    // The tile version run() saw last. A pass with another number clears the renderer's label
    // memory once, not at every tile.
    int notedVersion = 0;
};

MapsforgeTileProviderThread::MapsforgeTileProviderThread(GlobalSettings *settings, QObject *parent)
    : AbstractTileProviderThread(settings, parent)
{
    // Without settings the defaults stay (256 pixels, both factors 1) and no change signal is
    // followed.
    if (!settings)
        return;
    m_renderSettings = {settings->mapsforgeTileSize(), float(settings->mapsforgeUserScaleFactor()),
                        float(settings->mapsforgeTextScaleFactor())};
    // With this object as context, the slots run in the thread it lives in, not on the worker,
    // hence the lock. The connections end with the object.
    connect(settings, &GlobalSettings::mapsforgeTileSizeChanged, this, [this](int size) {
        QMutexLocker locker(&jobMutex);
        m_renderSettings.tileSize = size;
    });
    connect(settings, &GlobalSettings::mapsforgeUserScaleFactorChanged, this, [this](double factor) {
        QMutexLocker locker(&jobMutex);
        m_renderSettings.userScaleFactor = float(factor);
    });
    connect(settings, &GlobalSettings::mapsforgeTextScaleFactorChanged, this, [this](double factor) {
        QMutexLocker locker(&jobMutex);
        m_renderSettings.textScaleFactor = float(factor);
    });
}

MapsforgeTileProviderThread::~MapsforgeTileProviderThread()
{
    // The worker has to end here, not in the base destructor: run() reads m_renderSettings, which
    // is already destroyed by then.
    stopWorker();
}

bool MapsforgeTileProviderThread::encodeTile(const MFTileBitmap &bitmap, QByteArray &png)
{
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && bitmap.compress(&buffer);
}

TileMapSource MapsforgeTileProviderThread::describeMap(const MapFileObject &map, const QList<MapFileObject *> &allMaps,
                                                       const DataFolders &folders) const
{
    TileMapSource source = AbstractTileProviderThread::describeMap(map, allMaps, folders);
    if (map.mapType() != MapFileObject::MapType_MapsforgeMultimap)
        return source;

    // The path holds the member ids. A multi-map whose members are all gone
    // has none; the map handler tells the user when it shows one.
    source.filePath.clear();
    // Paths are resolved here, so openMap() works from the source alone. If no member is
    // installed, the list stays empty and openMap() sets drawsNothing.
    for (MapFileObject *member : MultiMapMembers::installed(map, allMaps)) {
        source.members.append({folders.toFullPath(DataFolders::OfflineMaps, member->mapFilePath(), false),
                               member->preferedLanguage(), member});
    }
    return source;
}

MapsforgeTileProviderThread::RenderSettings MapsforgeTileProviderThread::renderSettings() const
{
    // Returns a copy, so the mutex is not held while a tile renders and one pass works with one
    // consistent set of values.
    QMutexLocker locker(&jobMutex);
    return m_renderSettings;
}

void MapsforgeTileProviderThread::run()
{
    Worker worker;
    while (!isStopRequested()) {
        const WorkerPass pass = takeWork();
        const RenderSettings settings = renderSettings();
        // Done before buildTheme(), which gives this display model to the new theme. The tile size
        // set below comes from the same copy that renderTile() uses, so model and tile agree
        // within a pass.
        if (worker.displayModel->getUserScaleFactor() != settings.userScaleFactor)
            worker.displayModel->setUserScaleFactor(settings.userScaleFactor);
        if (worker.displayModel->getTileSize() != settings.tileSize)
            worker.displayModel->setFixedTileSize(settings.tileSize);

        if (pass.map)
            openMap(worker, *pass.map);
        if (pass.style)
            buildTheme(worker, *pass.style);
        // Has to come before the job below, so that the first tile of a new version already starts
        // with an empty label memory.
        if (pass.version != worker.notedVersion) {
            // Labels placed for the old version must not constrain the new tiles.
            if (worker.renderer)
                worker.renderer->clearTileDependencyCache();
            worker.notedVersion = pass.version;
        }
        if (const std::optional<TileJob> job = servableJob(pass))
            renderTile(worker, *job, settings);
        waitForWork();
    }
}

void MapsforgeTileProviderThread::openMap(Worker &worker, const TileMapSource &map)
{
    // Both are dropped before anything is opened, so that a failed open cannot leave the previous
    // map being drawn.
    worker.renderer.reset();
    worker.dataStore.reset();
    worker.drawsNothing = false;
    if (!map.hasMap) {
        worker.missingMap = tr("No map file is open.");
        return;
    }
    // Set before the attempt, so it is in place if the open fails. After a success nobody reads
    // it, since renderTile() looks at it only when there is no data store.
    worker.missingMap = tr("Error opening file '%1'.").arg(map.filePath);

    if (map.mapType == MapFileObject::MapType_Mapsforge) {
        worker.dataStore = loadMapFileInternal(map.filePath, map.language);
    } else if (map.mapType == MapFileObject::MapType_MapsforgeMultimap && map.members.isEmpty()) {
        // Nothing to draw: no tile is rendered blank, or cached.
        worker.drawsNothing = true;
    } else if (map.mapType == MapFileObject::MapType_MapsforgeMultimap) {
        QSharedPointer<MFMultiMapDataStore> multiMap(new MFMultiMapDataStore(MFMultiMapDataStore::DEDUPLICATE));
        bool first = true;
        for (const TileMapSource::Member &member : map.members) {
            worker.missingMap = tr("Error opening file '%1'.").arg(member.filePath);
            // A member whose record is gone counts as a file that cannot be opened.
            QSharedPointer<MFMapFile> file;
            if (member.record)
                file = loadMapFileInternal(member.filePath, member.language);
            else
                reportOpenError(member.filePath);
            // One member that fails to open fails the whole multi-map. With members A, B and C and
            // B unreadable, A is added, the store is dropped at B, C is never tried, and tiles are
            // answered with the error naming B.
            if (!file) {
                multiMap.reset();
                break;
            }
            // Both flags are true for the first member only: three members pass true, false,
            // false.
            multiMap->addMapDataStore(file, first, first);
            first = false;
        }
        worker.dataStore = multiMap;
    } else {
        worker.missingMap = tr("Unsupported map type %1.").arg(int(map.mapType));
    }

    // The renderer is created here only, together with a store; renderTile() can therefore use it
    // after checking just dataStore.
    if (worker.dataStore) {
        worker.renderer.reset(new MFDatabaseRenderer(worker.dataStore, worker.graphicFactory,
                                                     QSharedPointer<MFTileCache>(), true, true));
    }
}

QSharedPointer<MFMapFile> MapsforgeTileProviderThread::loadMapFileInternal(const QString &path,
                                                                            const QString &language)
{
    QSharedPointer<MFMapFile> file(new MFMapFile(new QFile(path), language));
    if (file->openFile())
        return file;
    reportOpenError(path);
    return QSharedPointer<MFMapFile>();
}

// Called on the worker, so over a default connection a receiver living in another thread gets the
// signal through its event loop.
void MapsforgeTileProviderThread::reportOpenError(const QString &path)
{
    qDebug().noquote() << "Error opening file" << path;
    Q_EMIT mapfileOpenError(tr("Error opening file '%1'.").arg(path));
}

void MapsforgeTileProviderThread::buildTheme(Worker &worker, const TileStyleSource &style)
{
    // The old theme goes first, because its parse may still ask the callback that the next line
    // replaces.
    worker.theme.reset();
    worker.menuCallback = style.menuCallback;
    // The theme stays null, and renderTile() answers with an error until a style arrives.
    if (!style.hasStyle)
        return;
    const QString path = QFile::exists(style.themePath) ? style.themePath : MFBuiltInRenderTheme::fileName();
    // The theme gets a bare pointer to the callback; worker.menuCallback is what keeps the
    // callback alive.
    const QSharedPointer<MFXmlRenderTheme> theme(new MFExternalRenderTheme(new QFile(path), style.menuCallback.data()));
    worker.theme.reset(new MFRenderThemeFuture(worker.graphicFactory, theme, worker.displayModel));
}

void MapsforgeTileProviderThread::renderTile(Worker &worker, const TileJob &job, const RenderSettings &settings)
{
    // Tested before the data store, which is null in this case too: empty data says there is no
    // image here, while an error would report a failure.
    if (worker.drawsNothing) {
        answerData(job, QByteArray());
        return;
    }
    if (!worker.dataStore) {
        answerError(job, worker.missingMap);
        return;
    }
    if (!worker.theme) {
        answerError(job, tr("No render style is set."));
        return;
    }
    // Nobody waits for the tile of a deleted reply.
    if (!job.reply)
        return;

    const QSharedPointer<MFRendererJob> rendererJob(
        new MFRendererJob(MFTile(job.x, job.y, job.zoom, settings.tileSize), worker.dataStore, worker.theme,
                          worker.displayModel, settings.textScaleFactor, false, false));
    const QSharedPointer<MFTileBitmap> bitmap = worker.renderer->executeJob(rendererJob);
    if (!bitmap) {
        answerError(job, tr("Error while generating mapsforge tile."));
        return;
    }
    QByteArray png;
    // A failed encoding must be answered as an error, since empty data would pass for a tile
    // without an image.
    if (!encodeTile(*bitmap, png)) {
        qWarning("Error compressing mapsforge tile");
        answerError(job, tr("Error while compressing mapsforge tile."));
        return;
    }
    answerData(job, png);
}
