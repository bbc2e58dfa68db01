/*
 * Hands tile requests from the GUI thread to one worker and brings the answers back. The switching
 * and job calls store their data under `jobMutex` and then start or wake the worker. A worker pass
 * copies that data out with takeWork(), lets servableJob() finish outdated jobs, and sleeps in
 * waitForWork(). Answers leave as signals and reach the reply in the slots here. On destruction
 * the worker has to end first, since its loop uses the members of this object.
 */
#include "AbstractTileProviderThread.h"

#include <DataFolders.h>
#include <GlobalSettings.h>
#include <MapStyleObject.h>

#include <QCoreApplication>
#include <QMutexLocker>

AbstractTileProviderThread::AbstractTileProviderThread(GlobalSettings *settings, QObject *parent)
    : QThread(parent)
    , settings(settings)
{
    // A queued connection copies its arguments into an event, which needs the pointer type
    // registered by name.
    qRegisterMetaType<QPointer<GenericGeoTiledMapReply>>("QPointer<GenericGeoTiledMapReply>");
    // The thread object lives on the GUI thread: the worker's answers arrive queued.
    connect(this, &AbstractTileProviderThread::signal_error, this, &AbstractTileProviderThread::slot_error);
    connect(this, &AbstractTileProviderThread::signal_imageData, this,
            &AbstractTileProviderThread::slot_imageData);
}

AbstractTileProviderThread::~AbstractTileProviderThread()
{
    // run() belongs to the subclass, whose part is already gone here, so the subclass destructor
    // must have stopped the worker before. This second call then finds a finished thread and an
    // empty list.
    stopWorker();
}

void AbstractTileProviderThread::addJob(GenericGeoTiledMapReply *reply)
{
    // `stopRequested` is not set back, so once stopping has begun no job is queued.
    if (stopRequested.load() || !reply)
        return;
    // Copied here so that the worker needs no access to the reply, which may be deleted at any
    // time on the GUI thread.
    const QGeoTileSpec spec = reply->tileSpec();
    {
        QMutexLocker locker(&jobMutex);
        jobs.append(TileJob{reply, spec.x(), spec.y(), spec.zoom(), spec.version()});
    }
    // The lock above must have ended: startOrWake() may take `jobMutex` itself, and a QMutex is
    // not recursive.
    startOrWake();
}

void AbstractTileProviderThread::cancelAllJobs()
{
    QList<TileJob> cancelled;
    {
        QMutexLocker locker(&jobMutex);
        // Swapping empties the shared list in one short step; from here the worker cannot take
        // these jobs.
        cancelled.swap(jobs);
    }
    // Aborting finishes the replies, whose receivers may call back into the
    // thread: no lock is held for it.
    for (const TileJob &job : qAsConst(cancelled)) {
        if (job.reply && !job.reply->isFinished())
            job.reply->abort();
    }
}

void AbstractTileProviderThread::updateTileVersion(int version)
{
    QMutexLocker locker(&jobMutex);
    tileVersion = version;
}

int AbstractTileProviderThread::getTileVersion() const
{
    return tileVersion;
}

void AbstractTileProviderThread::resetStyle(int version)
{
    // The record is read before locking, which keeps the worker's wait for the mutex short.
    const TileStyleSource style = describeStyle(currentStyle.data(), dataFolders());
    {
        QMutexLocker locker(&jobMutex);
        tileVersion = version;
        currentStyleSource = style;
        // Set although the style is the same one: the flag alone makes the next takeWork() pass
        // the copy on.
        styleChanged = true;
    }
    startOrWake();
}

void AbstractTileProviderThread::switchMap(MapFileObject *map, MapStyleObject *style, int version,
                                           const QList<MapFileObject *> &allMaps)
{
    const DataFolders folders = dataFolders();
    // Without a map the worker gets a default source, which replaces the map it had.
    const TileMapSource mapSource = map ? describeMap(*map, allMaps, folders) : TileMapSource();
    // A style that is gone compares as null.
    const bool styleDiffers = style != currentStyle.data();
    const TileStyleSource styleSource = styleDiffers ? describeStyle(style, folders) : TileStyleSource();
    {
        QMutexLocker locker(&jobMutex);
        currentMapSource = mapSource;
        mapChanged = true;
        tileVersion = version;
        // With an unchanged style the flag is left alone, so a style handed over earlier but not
        // yet taken still reaches the worker. Several switches before one pass merge: the worker
        // sees just the last map and style.
        if (styleDiffers) {
            currentStyle = style;
            currentStyleSource = styleSource;
            styleChanged = true;
        }
    }
    startOrWake();
}

void AbstractTileProviderThread::switchStyle(MapStyleObject *style, int version)
{
    const TileStyleSource styleSource = describeStyle(style, dataFolders());
    {
        QMutexLocker locker(&jobMutex);
        currentStyle = style;
        currentStyleSource = styleSource;
        styleChanged = true;
        tileVersion = version;
    }
    startOrWake();
}

void AbstractTileProviderThread::slot_error(QPointer<GenericGeoTiledMapReply> reply, const QString &message)
{
    if (reply)
        reply->slot_error(message);
}

void AbstractTileProviderThread::slot_imageData(QPointer<GenericGeoTiledMapReply> reply, const QByteArray &data)
{
    if (reply)
        reply->slot_imageData(data);
}

TileMapSource AbstractTileProviderThread::describeMap(const MapFileObject &map, const QList<MapFileObject *> &allMaps,
                                                      const DataFolders &folders) const
{
    Q_UNUSED(allMaps)
    TileMapSource source;
    source.hasMap = true;
    source.mapType = map.mapType();
    source.filePath = folders.toFullPath(DataFolders::OfflineMaps, map.mapFilePath(), false);
    source.language = map.preferedLanguage();
    return source;
}

TileStyleSource AbstractTileProviderThread::describeStyle(MapStyleObject *style, const DataFolders &folders)
{
    TileStyleSource source;
    if (!style)
        return source;
    source.hasStyle = true;
    source.themePath = folders.toFullPath(DataFolders::MapStyles, style->filename(), false);
    source.menuCallback = StyleMenuCallback::forStyle(style);
    return source;
}

// One lock covers everything taken, so the job is judged against the version that belongs to the
// map and style of the same pass. Both change flags start as true, so the first pass delivers a
// map and a style source even when no switch came before.
AbstractTileProviderThread::WorkerPass AbstractTileProviderThread::takeWork()
{
    WorkerPass pass;
    QMutexLocker locker(&jobMutex);
    if (mapChanged) {
        pass.map = currentMapSource;
        mapChanged = false;
    }
    if (styleChanged) {
        pass.style = currentStyleSource;
        styleChanged = false;
    }
    pass.version = tileVersion;
    if (!jobs.isEmpty())
        pass.job = jobs.takeFirst();
    return pass;
}

std::optional<AbstractTileProviderThread::TileJob> AbstractTileProviderThread::servableJob(const WorkerPass &pass)
{
    if (!pass.job)
        return std::nullopt;
    // Finished without data, Qt Location asks for the tile again under the current version.
    if (isStopRequested() || pass.version < 0 || pass.job->version != pass.version) {
        // For example, a job queued under version 4 and taken when 5 is served ends here with
        // empty data.
        answerData(*pass.job, QByteArray());
        return std::nullopt;
    }
    return pass.job;
}

void AbstractTileProviderThread::waitForWork()
{
    QMutexLocker locker(&jobMutex);
    // Work handed over between takeWork() and this call has already sent its wake signal, which
    // would be lost. The flag remembers it: the worker skips the sleep and makes another pass.
    if (wakeRequested.exchange(false))
        return;
    // The wait releases the mutex while sleeping. It is not repeated in a loop, so the worker must
    // cope with a pass that holds nothing new.
    if (jobs.isEmpty() && !mapChanged && !styleChanged && !stopRequested.load())
        jobCondition.wait(&jobMutex);
    wakeRequested.store(false);
}

void AbstractTileProviderThread::answerData(const TileJob &job, const QByteArray &data)
{
    Q_EMIT signal_imageData(job.reply, data);
}

void AbstractTileProviderThread::answerError(const TileJob &job, const QString &message)
{
    Q_EMIT signal_error(job.reply, message);
}

bool AbstractTileProviderThread::hasQueuedJobs() const
{
    QMutexLocker locker(&jobMutex);
    return !jobs.isEmpty();
}

void AbstractTileProviderThread::startOrWake()
{
    // A fresh worker needs no wake signal, because callers store their work before they call this.
    if (!isRunning()) {
        start(QThread::NormalPriority);
        return;
    }
    QMutexLocker locker(&jobMutex);
    wakeRequested.store(true);
    jobCondition.wakeOne();
}

void AbstractTileProviderThread::stopWorker()
{
    {
        QMutexLocker locker(&jobMutex);
        // Set under the mutex, so the worker cannot check the flag, miss the wake-up and then
        // sleep for good.
        stopRequested.store(true);
        jobCondition.wakeAll();
    }
    // Returns at once when the thread was never started.
    wait();
    // Answers the worker sent before it stopped are still queued for this object.
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // The class name bypasses overrides in subclasses. After wait() no worker is left to take a
    // job, so what remains in the list is the full remainder.
    AbstractTileProviderThread::cancelAllJobs();
}

DataFolders AbstractTileProviderThread::dataFolders() const
{
    // The settings are held weakly; once they are gone, default folders are used.
    return settings ? settings->dataFolders() : DataFolders();
}
