#pragma once

#include "GenericGeoTiledMapReply.h"
#include "TileSources.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <optional>

class DataFolders;
class GlobalSettings;
class MapFileObject;
class MapStyleObject;

/**
 * The worker thread of one mapping engine that makes the tiles of local maps
 * (Mapsforge maps and multi-maps, MBTiles and Locus files, hillshading) one at
 * a time, oldest request first, and answers the fetcher's replies with them.
 *
 * The fetcher calls every public operation on the GUI thread. Jobs wait in a
 * list under `jobMutex`; the worker takes them one by one, sleeps on a wait
 * condition when there is nothing to do, and sends each answer back by a
 * queued signal, which the thread object (living on the GUI thread) hands to
 * the reply if it still exists. The thread is started by the first job or
 * switch it is given.
 *
 * Maps and styles reach the worker as value copies (TileMapSource,
 * TileStyleSource) made on the GUI thread when they are switched; the worker
 * never reads a record or the settings object.
 *
 * Every job the worker takes is answered: a job of another tile version (or
 * one taken while the thread is being destroyed) is finished without data, so
 * that Qt Location asks for the tile again; one the worker cannot serve (no
 * open map, no render theme, an unsupported type) and a failed tile finish
 * with an error and a translated message. Destruction stops the worker,
 * delivers the answers it has sent and aborts the replies of the jobs it did
 * not take.
 */
class AbstractTileProviderThread : public QThread
{
    Q_OBJECT

public:
    /**
     * A stopped thread serving no tile version yet (-1), without map or
     * style. @p settings gives the data folders of the copies handed over.
     */
    explicit AbstractTileProviderThread(GlobalSettings *settings, QObject *parent = nullptr);
    /// Stops the worker, see stopWorker().
    ~AbstractTileProviderThread() override;

    /// Queues a job for @p reply, with a copy of its tile, and starts or wakes the worker.
    virtual void addJob(GenericGeoTiledMapReply *reply);
    /**
     * Aborts the replies of the queued jobs that are not finished and empties
     * the list. The job the worker holds is still answered.
     */
    virtual void cancelAllJobs();
    /// The worker serves tiles of @p version from now on; it is not woken for it.
    virtual void updateTileVersion(int version);
    /**
     * The tile version served, read without the mutex: every write happens on
     * the GUI thread, the only thread that calls this.
     */
    int getTileVersion() const;
    /**
     * Serves @p version and hands the current style over again, copied anew
     * from its record: a Mapsforge worker rebuilds its render theme.
     */
    virtual void resetStyle(int version);
    /**
     * Hands @p map (null for none) over, always, and @p style when it differs
     * from the current one (by pointer; a style that is gone counts as none),
     * and serves @p version. @p allMaps, the installed maps, gives the members
     * of a multi-map.
     */
    virtual void switchMap(MapFileObject *map, MapStyleObject *style, int version,
                           const QList<MapFileObject *> &allMaps);
    /// Hands @p style over, also when it is the current one, and serves @p version.
    virtual void switchStyle(MapStyleObject *style, int version);

Q_SIGNALS:
    /// The map's file cannot be opened; @p message is translated and names the full path.
    void mapfileOpenError(const QString &message);
    /// Part of the fetcher's interface; no thread of this program sends it.
    void stylefileOpenError(const QString &message);
    /// From the worker: the tile of @p reply failed with the translated @p message.
    void signal_error(QPointer<GenericGeoTiledMapReply> reply, const QString &message);
    /// From the worker: the tile of @p reply; empty @p data finishes it without a tile.
    void signal_imageData(QPointer<GenericGeoTiledMapReply> reply, const QByteArray &data);

protected Q_SLOTS:
    /// On the GUI thread: hands the answer to the reply if it still exists.
    void slot_error(QPointer<GenericGeoTiledMapReply> reply, const QString &message);
    /// On the GUI thread: hands the answer to the reply if it still exists.
    void slot_imageData(QPointer<GenericGeoTiledMapReply> reply, const QByteArray &data);

protected:
    /// A queued tile: a weak reference to its reply and a copy of its tile, taken on the GUI thread.
    struct TileJob
    {
        QPointer<GenericGeoTiledMapReply> reply;
        int x = 0;
        int y = 0;
        int zoom = 0;
        int version = -1;
    };

    /// What the worker takes in one pass of its loop.
    struct WorkerPass
    {
        /// The map handed over since the last pass, if any.
        std::optional<TileMapSource> map;
        /// The style handed over (or reset) since the last pass, if any.
        std::optional<TileStyleSource> style;
        /// The tile version served at the time of taking.
        int version = -1;
        /// The oldest queued job, if any.
        std::optional<TileJob> job;
    };

    /// The subclasses' worker loop: take work, apply it, answer the job, sleep.
    void run() override = 0;

    /**
     * The copy of @p map that switchMap() hands to the worker: type, full
     * path and language. Runs on the GUI thread; the Mapsforge thread adds
     * the members of a multi-map.
     */
    virtual TileMapSource describeMap(const MapFileObject &map, const QList<MapFileObject *> &allMaps,
                                      const DataFolders &folders) const;

    /// Under `jobMutex`: takes the map and style handed over, the version and the oldest job.
    WorkerPass takeWork();
    /**
     * The pass's job when its tile should be made now. A job of another
     * version, or any job while the thread is being destroyed, is answered
     * here as finished without data, and none is returned.
     */
    std::optional<TileJob> servableJob(const WorkerPass &pass);
    /// Sleeps until there is work, unless work was handed over since the last take.
    void waitForWork();
    /// Whether destruction has begun; the worker then leaves run().
    bool isStopRequested() const { return stopRequested.load(); }

    /// From the worker: answers @p job with @p data (empty: no tile).
    void answerData(const TileJob &job, const QByteArray &data);
    /// From the worker: answers @p job with the translated error @p message.
    void answerError(const TileJob &job, const QString &message);
    /// Whether jobs are queued.
    bool hasQueuedJobs() const;
    /// Starts the worker when it is not running, else wakes it.
    void startOrWake();

    /**
     * Stops the worker before anything it uses goes: waits until run() has
     * returned, delivers the answers it sent meanwhile and aborts the replies
     * of the jobs it never took. Each subclass destructor calls it first.
     */
    void stopWorker();

    /// Guards the job list, the version, what is handed over and the subclasses' own shared fields.
    mutable QMutex jobMutex;

private:
    /// The copy of @p style for the worker; none for null.
    static TileStyleSource describeStyle(MapStyleObject *style, const DataFolders &folders);
    DataFolders dataFolders() const;

    QPointer<GlobalSettings> settings;

    QWaitCondition jobCondition;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> wakeRequested{false};
    int tileVersion = -1;
    QList<TileJob> jobs;
    /// The style last handed over: GUI thread only, for comparing and resetting.
    QPointer<MapStyleObject> currentStyle;
    /// Their copies for the worker.
    TileMapSource currentMapSource;
    TileStyleSource currentStyleSource;
    bool mapChanged = true;
    bool styleChanged = true;
};
