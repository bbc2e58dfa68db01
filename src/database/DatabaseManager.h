#pragma once

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"

#include <DataFolders.h>
#include <MapFileObject.h>
#include <MapStyleObject.h>
#include <QQmlObjectListModel.h>

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>


class AbstractOverlayProvider;
class BackgroundDownloadItem;
class BluetoothDeviceItem;
class DatabaseParameterInterface;
class GlobalImageProvider;
class GlobalSettings;
class GenericDBCategory;
class GpsTrack;
class TrackPoint;
class TrackSegment;
class TrackWaypoint;
class UnstoredWork;
class WholeFile;

/**
 * The application database "maindb.sqlite": the one object that opens,
 * creates and upgrades it and through which every record is stored.
 *
 * One non-recursive mutex serialises all use of the connection, so the
 * operations may be called from any thread; each holds the mutex while it
 * runs and calls no other locking operation meanwhile. Every value reaches
 * SQLite as a bound parameter.
 *
 * Another program (a database browser, a backup) may hold a lock on the file.
 * An operation that meets it is not left to wait inside SQLite with the mutex
 * held: it gives up after a short slice, rolls back what it had begun,
 * releases the mutex, so that the other threads go on, and runs again a
 * moment later, until its wait (LockWaits) has passed. Every operation
 * therefore runs whole again when it runs again: nothing reaches the records
 * in memory before its write has committed, and what a read of an attempt
 * that is made again had read is dropped. Opening and importing make one
 * attempt, with the mutex held.
 *
 * How long an operation waits depends on its thread: on the thread the
 * manager lives on, the window's, only for a commit of another program in
 * progress (LockWaits::window), never for a transaction held open; elsewhere
 * as long as LockWaits::running; at the program's end (beginFinalWrites())
 * every operation shares what is left of LockWaits::ending. Writes that a
 * stream or a timer makes (recorded positions, the download queue, the map
 * view) do not wait at all (WithoutWaiting): they are kept in memory and made
 * again later (PendingWrites).
 *
 * No SQLite failure leaves an operation. A failing operation rolls back the
 * transaction it had begun, writes three warnings ("Exception Occured: " with
 * SQLite's message, "SQLite result code: " with the extended result code, and
 * the source location of the operation) and returns false. While no database
 * is open every operation fails this way without effect.
 */
class DatabaseManager : public QObject
{
    Q_OBJECT
    /// Full path of the database file, fixed at construction.
    Q_PROPERTY(QString databaseFilePath READ databaseFilePath NOTIFY databaseFilePathChanged)

public:
    /// The kinds of category, as GENERIC_CATEGORY.cat_type stores them.
    enum CategoryType : int {
        CategoryWaypoint = 0,
        CategoryTrack = 1,
        CategoryUnspecified = 2,
    };
    Q_ENUM(CategoryType)

    /**
     * Opens, creating it when missing, the file "maindb.sqlite" in
     * @p directory, or in the settings' mainDatabasePath when @p directory is
     * empty, and brings its schema up to date. Also registers the class as the
     * QML type "DatabaseManagerClass" of eu.ombrelin 1.0, for its enum values.
     */
    explicit DatabaseManager(const QString &directory = QString(), QObject *parent = nullptr);
    ~DatabaseManager() override;

    QString databaseFilePath() const;

    /**
     * How long an operation waits for a lock that another program (a
     * database browser, a backup) holds on the file before it fails. The
     * window's thread never waits for a lock held open: its own operations
     * fail soon, and it is never kept off the mutex by another thread that
     * waits. Once the program ends, what is stored then is lost when it cannot
     * be, so the end waits longer.
     */
    struct LockWaits
    {
        /// While the program runs, on every thread but the window's.
        std::chrono::milliseconds running = sqlite::SqliteDatabase::busyTimeout;
        /// Once the program ends, for all its last writes together (beginFinalWrites()).
        std::chrono::milliseconds ending = std::chrono::seconds(30);
        /// While the program runs, on the thread the manager lives on (the window's):
        /// long enough for another program's commit, too short to still the window.
        std::chrono::milliseconds window = std::chrono::milliseconds(200);
    };
    /// The waits of every database manager of the process, from their next operation on.
    static void setLockWaits(const LockWaits &waits);
    static LockWaits lockWaits();
    /**
     * The program ends: from now on an operation waits for a lock held
     * elsewhere until lockWaits().ending has passed since this call, and no
     * longer, on every thread, WithoutWaiting or not; an operation that
     * waits already waits as long, also when its own wait would have ended
     * sooner. The last writes, and the work under way, are made when the
     * lock ends in time, and the end is not held up beyond that however many
     * of them fail. Any thread.
     */
    void beginFinalWrites();
    /// As beginFinalWrites(), until @p end.
    void beginFinalWrites(std::chrono::steady_clock::time_point end);
    /**
     * How many operations of the calling thread have given up so far because
     * another program held the database longer than they may wait: a job
     * that compares the count before and after knows whether the database
     * refused it.
     */
    static int busyRefusalsOfThisThread();

    /**
     * While an object of this class lives, the operations of the thread that
     * made it do not wait: they take the mutex only when it is free and make
     * one attempt that fails at once on a lock held elsewhere, without the
     * three warnings; metBusyDatabase() tells that this happened. For the
     * writes of a stream or a timer on the window's thread, which keep what
     * they could not store for a later attempt (PendingWrites). It does not
     * hold at the program's end (beginFinalWrites()). Scopes may nest.
     */
    class WithoutWaiting
    {
    public:
        WithoutWaiting();
        ~WithoutWaiting();
        WithoutWaiting(const WithoutWaiting &) = delete;
        WithoutWaiting &operator=(const WithoutWaiting &) = delete;

        /// Whether an operation in this scope failed because the database was busy.
        bool metBusyDatabase() const { return m_metBusyDatabase; }

    private:
        friend class DatabaseManager;
        WithoutWaiting *m_outer;
        bool m_metBusyDatabase = false;
    };

    /**
     * Closes any open connection, opens databaseFilePath and brings the
     * schema up to date: the version upgrade and the creation of the missing
     * tables run in one transaction, so a failure leaves the file as it was.
     * Returns false when the file could not be opened or updated; after a
     * failed update the connection stays open and later operations fail as
     * SQLite makes them.
     */
    bool openDatabase();
    /// Closes the connection; until the next openDatabase() every operation fails.
    void closeDatabase();
    /// Whether the open database has a table called exactly @p name.
    bool existsTable(const QString &name);
    /// Rebuilds the file ("VACUUM;"); every other operation waits while it runs.
    bool vacuumDatabase();
    /**
     * Waits, as long as a write would, until no other program holds the
     * database for writing; whether none does. Writes nothing: for work on
     * the window's thread that is to write only once it will not wait.
     */
    bool awaitWritable();

    /**
     * @name Whole-file export and import
     * Both copy with SQLite's online backup while they hold the mutex, so a
     * copy is a consistent state of the database, never a file caught in the
     * middle of a write; and both move the finished copy into place with a
     * rename, so no reader ever sees half a file.
     */
    ///@{
    /**
     * Writes a copy of the database to @p targetPath, whole or not at all
     * (WholeFile): into a hidden temporary file beside the target, then
     * renamed to it. Fails, leaving nothing behind, when a file of that name
     * exists or the copy fails.
     */
    bool exportDatabase(const QString &targetPath);
    /**
     * Replaces the database with the file at @p sourcePath, which must be an
     * SQLite file that passes SQLite's integrity check and holds the tables
     * TRACKS, TRACK_SEGMENT, TRACK_POINT, POI, GENERIC_CATEGORY, MAPS and
     * MAPSTYLES. The file is copied into a temporary file in the database
     * folder and brought to the current schema there; then, under the mutex,
     * the connection is closed, the copy renamed over the database file and
     * opened. Other threads wait meanwhile and never meet a closed database.
     * On any failure the old file stays as it was and open. On success
     * contentGeneration() counts up.
     */
    bool importDatabase(const QString &sourcePath);
    /**
     * Counts the imports that replaced the content of the file. Records read
     * from the database belong to the generation of the moment they were
     * read; once it has changed, writing them back would put old rows into
     * the new content.
     */
    int contentGeneration() const;
    ///@}

    /// Stores every option of @p item under its key in one transaction,
    /// replacing the stored value of each name.
    bool addDatabaseParameterItem(DatabaseParameterInterface *item);
    /// Reads the options stored under the key of @p item and hands them to its
    /// setOptions(), an empty set included; after a failure setOptions() is not
    /// called. setOptions() runs after the mutex is released.
    bool fillDatabaseParameterItem(DatabaseParameterInterface *item);
    /// Deletes every option stored under the key of @p item.
    bool deleteDatabaseParameterItem(DatabaseParameterInterface *item);
    /// Deletes the options named @p names stored under the key of @p item, in one transaction.
    bool deleteDatabaseParameters(DatabaseParameterInterface *item, const QStringList &names);
    /**
     * @name Storing a provider's options from QML
     * Each stores the options of an object that declares the interface
     * DatabaseParameterInterface (Q_INTERFACES); false for null and for any
     * other object. They take a QObject, since the providers live in a
     * library above this one.
     */
    ///@{
    Q_INVOKABLE bool addSearchProviderParameters(QObject *provider);
    Q_INVOKABLE bool addRoutingProviderParameters(QObject *provider);
    Q_INVOKABLE bool addElevationDataProviderParameters(QObject *provider);
    Q_INVOKABLE bool addOverlayProviderParameters(QObject *overlay);
    Q_INVOKABLE bool addLiveTrackingServiceParameters(QObject *service);
    Q_INVOKABLE bool addLivePollingServiceParameters(QObject *service);
    ///@}

    /**
     * Stores @p map in MAPS: updates its row when its dbRowId is above 0, else
     * inserts one and gives the map the new row id. A map whose bounding box
     * is invalid first gets the box (80, -180) to (-80, 180), with a warning.
     */
    Q_INVOKABLE bool addMap(MapFileObject *map);
    /// Deletes the row of @p map, which is then unstored (dbRowId -1).
    Q_INVOKABLE bool deleteMap(MapFileObject *map);
    /**
     * As above, and stores the stored maps @p changedMaps (the multi-maps
     * that held @p map, without it now) in the same transaction: all of it
     * or, on a failure, nothing.
     */
    bool deleteMap(MapFileObject *map, const QList<MapFileObject *> &changedMaps);
    /**
     * Appends new maps without parent, owned by the caller, to @p maps: every
     * stored map by name (ASCII case ignored) when @p id is below 1, else the
     * map with that row id. After a failure the maps read so far stay.
     */
    bool getMaps(QList<MapFileObject *> &maps, qlonglong id);
    /// As above, put in one block in front of the rows of @p model, which parents them.
    bool getMaps(QQmlObjectListModel<MapFileObject> &model, qlonglong id);
    /// Stores @p style in MAPSTYLES, updating or inserting as addMap() does.
    Q_INVOKABLE bool addMapStyle(MapStyleObject *style);
    /// Stores @p styles as addMapStyle() stores one, all in one transaction;
    /// new row ids reach the styles only once all are written.
    bool addMapStyles(const QList<MapStyleObject *> &styles);
    /// Deletes the row of @p style, which is then unstored (dbRowId -1).
    Q_INVOKABLE bool deleteMapStyle(MapStyleObject *style);
    /// Deletes the rows of @p styles in one transaction, all of them or none;
    /// they are unstored (dbRowId -1) once all are gone.
    bool deleteMapStyles(const QList<MapStyleObject *> &styles);
    /// Reads styles as getMaps() reads maps.
    bool getMapStyles(QList<MapStyleObject *> &styles, qlonglong id);
    /// As above, put in one block in front of the rows of @p model, which parents them.
    bool getMapStyles(QQmlObjectListModel<MapStyleObject> &model, qlonglong id);
    /**
     * @name Overlay library (table OVERLAYS)
     * A row holds a source's record only; its options, among them the file
     * path, are stored under its hash() like any provider's.
     */
    ///@{
    /**
     * Stores @p overlay: updates its row when its dbRowId is above 0, else
     * inserts one and gives the source the new row id.
     */
    Q_INVOKABLE bool addOverlay(AbstractOverlayProvider *overlay);
    /// Deletes the row of @p overlay, which is then unstored (dbRowId -1).
    Q_INVOKABLE bool deleteOverlay(AbstractOverlayProvider *overlay);
    /**
     * As addOverlay(), and stores the options of @p overlay in the same
     * transaction: a row never stays without the options that name its file.
     */
    bool addOverlayWithOptions(AbstractOverlayProvider *overlay);
    /// As deleteOverlay(), and deletes the options stored under the hash() of
    /// @p overlay in the same transaction.
    bool deleteOverlayWithOptions(AbstractOverlayProvider *overlay);
    /**
     * Appends a new source without parent, owned by the caller, for each row
     * of a known kind (overlay databases; other rows are skipped and stay):
     * every row by name (ASCII case ignored) when @p id is below 1, else the
     * row with that row id. @p settings and @p imageProvider go to the new
     * sources. The sources are not opened and have no options yet.
     */
    bool getOverlays(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                     QList<AbstractOverlayProvider *> &overlays, qlonglong id);
    /// As above, put in one block in front of the rows of @p model, which parents them.
    bool getOverlays(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                     QQmlObjectListModel<AbstractOverlayProvider> &model, qlonglong id);
    ///@}

    /**
     * Whether a row names the file or folder @p path of the data folder of
     * @p kind in @p folders, by its short form or its full path: a map's file
     * or tile cache, a style's theme or a folder that holds one, an
     * overlay's file, a waypoint's picture or medium, a waypoint's or a
     * category's icon. No answer when the database cannot be read now;
     * false for the elevation data, which no row names.
     */
    std::optional<bool> rowsNameFile(DataFolders::Kind kind, const QString &path, const DataFolders &folders);
    /**
     * Those of @p paths, files or folders of the data folder of @p kind,
     * that a row names, each as rowsNameFile() tells: in one reading of the
     * rows, however many paths are asked about. No answer when the database
     * cannot be read now.
     */
    std::optional<QSet<QString>> rowsNameFiles(DataFolders::Kind kind, const QStringList &paths,
                                               const DataFolders &folders);

    /// Stores the eight maps that a new MAPS table starts with.
    void addDefaultOnlineMaps();
    /// Stores the built-in render style that a new MAPSTYLES table starts with.
    void addDefaultMapStyle();

    /**
     * @name Track points and segments
     * A record with a row id below 1 is inserted and receives its new row id;
     * one with a row id updates that row (moving it to the given segment or
     * track). Row ids reach the records only once the write has committed, so
     * after a failure no record holds an id that names no row.
     */
    ///@{
    /// Stores @p point under the segment @p segment_id.
    Q_INVOKABLE bool addTrackPoint(TrackPoint *point, qlonglong segment_id);
    /// Stores @p points under the segment @p segment_id in one transaction.
    bool addTrackPoints(const QList<TrackPoint *> &points, qlonglong segment_id);
    /// Appends the points of the segment @p segment_id, by time, then in the
    /// order they were stored; the caller owns them.
    bool getTrackPoints(qlonglong segment_id, QList<TrackPoint *> &points);
    /// Deletes the row of @p point; its row id becomes -1.
    Q_INVOKABLE bool deleteTrackPoint(TrackPoint *point);
    /// Deletes the rows of @p points in one transaction; their row ids become -1.
    bool deleteTrackPoints(const QVector<TrackPoint *> &points);
    /// Stores the values of @p segment (not its points) under the track @p track_id.
    Q_INVOKABLE bool addTrackSegment(TrackSegment *segment, qlonglong track_id);
    /// Appends the segments of the track @p track_id, by time, without their
    /// points; the caller owns them.
    bool getTrackSegments(qlonglong track_id, QVector<TrackSegment *> &segments);
    /// Deletes the row of @p segment (not its points); its row id becomes -1.
    Q_INVOKABLE bool deleteTrackSegment(TrackSegment *segment);
    ///@}

    /**
     * @name Tracks
     * The waypoints of a track are its raw waypoint list when that holds any,
     * else the items of its waypoint model.
     */
    ///@{
    /// Stores the TRACKS row of @p track and gives its waypoints the track's
    /// row id as track_id (in memory only).
    Q_INVOKABLE bool addTrack(GpsTrack *track);
    /// Prepends the tracks with row id @p id (all tracks when @p id is below
    /// 1), newest first, to @p model, without their content.
    bool getTracks(QQmlObjectListModel<GpsTrack> &model, qlonglong id);
    /// Appends the tracks with row id @p id (all when below 1), newest first.
    bool getTracks(QList<GpsTrack *> &tracks, qlonglong id);
    /// Appends the tracks whose row id is in @p ids (all tracks when @p ids is
    /// empty), or not in @p ids when @p exclude is true, newest first.
    bool getTracks(QList<GpsTrack *> &tracks, const QVector<qlonglong> &ids, bool exclude);
    /// Deletes the TRACKS row of @p track alone; its row id becomes -1.
    Q_INVOKABLE bool deleteTrack(GpsTrack *track);
    /**
     * Loads the waypoints (into the raw list), segments and points of
     * @p track, after unloading it when @p clear is true. A track that is not
     * stored gets nothing. Neither finializeTrack() nor `loaded` is touched.
     */
    Q_INVOKABLE bool fillTrack(GpsTrack *track, bool clear = true);
    /// Loads the waypoints of @p track into its raw list, after unloading its
    /// waypoints when @p clear is true; segments stay as they are.
    Q_INVOKABLE bool fillTrackWithWaypointsOnly(GpsTrack *track, bool clear = true);
    /**
     * Stores the whole track in one transaction: its row, its waypoints
     * (under the track's row id), its segments and their points. On success
     * the records get their row ids and `unsafedChanges` is cleared; on
     * failure nothing of it stays in the database, the records keep their
     * ids and the flag stays set.
     */
    Q_INVOKABLE bool fullAddTrack(GpsTrack *track);
    /**
     * Stores each of @p tracks whole, as fullAddTrack() stores one, all in one
     * transaction: every one of them or, on a failure, none, and the records
     * of none get row ids.
     */
    bool fullAddTracks(const QList<GpsTrack *> &tracks);
    /**
     * Stores what a recording has added to @p track since its last store: the
     * points at the end of its last segment that have no row yet, in order,
     * together with the track's time, distance and duration, in one
     * transaction. So the stored figures of a recording track always are those
     * of its stored points, whenever the program ends. The track and its last
     * segment must be stored already. Points a refused store left without a
     * row are stored with the next one.
     */
    bool storeRecordedPoints(GpsTrack *track);
    /// Deletes the track's row with its waypoints, segments and their points,
    /// in one transaction. Row ids in memory stay; a track that is not stored
    /// deletes nothing.
    Q_INVOKABLE bool fullDeleteTrack(GpsTrack *track);
    /**
     * Deletes the tracks with the row ids @p trackIds, each with its
     * waypoints, segments and their points, all in one transaction: every
     * one of them or, on a failure, none. Ids below 1 name no track.
     */
    bool fullDeleteTracks(const QVector<qlonglong> &trackIds);
    /// Deletes the row of @p segment and its points in one transaction.
    Q_INVOKABLE bool fullDeleteSegment(TrackSegment *segment);
    ///@}

    /**
     * @name Work the database had not taken
     * What a store refused while another program held the database is kept
     * in a file beside it (UnstoredWork) until the database takes it: in
     * this run, or at the next start. The stores of tracks and points mark
     * what they store in it as stored; a deletion of tracks drops what was
     * kept of them.
     */
    ///@{
    UnstoredWork &unstoredWork() { return *m_unstoredWork; }

    /// What storeUnstoredWork() did, one line each for the user.
    struct EarlierWork
    {
        /// Stored now.
        QStringList stored;
        /// Still kept: the database refused it (another program holds it).
        QStringList waiting;
        /// Work an earlier run could not do, told once.
        QStringList notDone;
        /// Work still running when an earlier run ended, told once.
        QStringList unfinished;
        /// Changes of tracks and waypoints that have been deleted since, dropped.
        QStringList dropped;
        /// Kept work that does not read (a crafted or damaged record): dropped, told once.
        QStringList unreadable;
    };
    /**
     * Stores what earlier runs kept (UnstoredWork::earlierRecords()), each in
     * one transaction (consecutive records of points of one track, up to
     * keptPointsPerTransaction, in one, and marked done together), as it was
     * when it was kept: recorded points that have
     * no row yet (a point is known by its segment, time and position), a
     * track as it was then (its segments and points replace the stored
     * ones; a new track that is stored with the same name, date and number
     * of points already is not stored again). So what the database had in
     * fact taken before a run was killed is not stored twice. Stops at the
     * first store the database refuses while busy: that one and those after
     * it wait for the next call. A track whose row has gone is dropped, with
     * a warning. The changed fields of a track or a waypoint are stored into
     * its row as they were kept, the last kept of them last; those of a row
     * that has gone are dropped and told. A record that does not read is
     * dropped and named.
     */
    EarlierWork storeUnstoredWork();
    /**
     * The most records of kept points that storeUnstoredWork() stores in one
     * transaction: a recording killed while the database was held leaves a
     * record a point, and a transaction and a synced mark each kept the start
     * busy for seconds; a lock held meanwhile, or a kill, costs this many at most.
     */
    static constexpr int keptPointsPerTransaction = 250;
    ///@}

    /// @name Waypoints
    ///@{
    /// Stores @p wp; see addTrackWaypoints().
    Q_INVOKABLE bool addTrackWaypoint(TrackWaypoint *wp);
    /// Stores @p waypoints in one transaction, each under its own track_id,
    /// with its special fields as the special-fields blob.
    bool addTrackWaypoints(const QList<TrackWaypoint *> &waypoints);
    /// Appends the waypoints of the track @p track_id (-1: those of no track)
    /// in the order they were first stored; the caller owns them. A
    /// special-fields blob that fails its checks gives no special fields.
    bool getTrackWaypoints(qlonglong track_id, QList<TrackWaypoint *> &waypoints);
    /// Deletes the row of @p wp; its row id becomes -1. Media files stay.
    Q_INVOKABLE bool deleteTrackWaypoint(TrackWaypoint *wp);
    /// Deletes the rows of @p waypoints in one transaction.
    bool deleteTrackWaypoints(const QList<TrackWaypoint *> &waypoints);
    /// Deletes the waypoint rows with the row ids @p rowIds in one transaction,
    /// for a job that holds no waypoint of the window's.
    bool deleteTrackWaypointRows(const QVector<qlonglong> &rowIds);
    ///@}

    /// @name Categories
    ///@{
    /// Inserts @p wpcat as a category of kind @p type, or updates its name and
    /// icon when it is stored and of that kind.
    Q_INVOKABLE bool addGenericCategory(GenericDBCategory *wpcat, DatabaseManager::CategoryType type);
    /// Prepends the categories of kind @p type, by name, to @p model.
    bool getGenericCategories(QQmlObjectListModel<GenericDBCategory> &model, CategoryType type);
    /// Appends the categories of kind @p type by name (ASCII case ignored);
    /// the caller owns them.
    bool getGenericCategories(QList<GenericDBCategory *> &categories, CategoryType type);
    /// Deletes the row of @p wpcat whatever its kind (@p type is not used);
    /// tracks and waypoints keep the old id. Its row id becomes -1.
    Q_INVOKABLE bool deleteGenericCategory(GenericDBCategory *wpcat,
                                           DatabaseManager::CategoryType type = CategoryUnspecified);
    /// Stores the default waypoint categories, names translated.
    bool addDefaultWaypointCategories();
    /// Stores the default track categories, names translated.
    bool addDefaultTrackCategories();
    ///@}

    /**
     * @name Download queue
     * One DOWNLOAD_QUEUE row per queued download, with its address and target
     * in the escaped text form and its state and type as integers.
     */
    ///@{
    /// Stores @p item: updates its row when its dbRowId is above 0, else
    /// inserts one and gives the item the new row id once it is written.
    Q_INVOKABLE bool addDownloadItem(BackgroundDownloadItem *item);
    /// Deletes the row of @p item, which is then unstored (dbRowId -1); its
    /// file stays.
    Q_INVOKABLE bool deleteDownloadItem(BackgroundDownloadItem *item);
    /**
     * Appends new items without parent, owned by the caller, to @p items: every
     * row in queue order (by row id) when @p id is below 1, else the row with
     * that id. States and types come back as stored, unchecked. After a
     * failure the items read so far stay.
     */
    bool getDownloadItems(QList<BackgroundDownloadItem *> &items, qlonglong id);
    /// As above, put in one block in front of the rows of @p model, which parents them.
    bool getDownloadItems(QQmlObjectListModel<BackgroundDownloadItem> &model, qlonglong id);
    ///@}

    /**
     * @name Sandbox bookmarks
     * One SANDBOXING row per path: the bookmark bytes that give a sandboxed
     * process access to the file or folder again, under the path exactly as
     * given.
     */
    ///@{
    /// The bytes stored for @p key; empty when there are none or the read fails.
    QByteArray getSandboxDataForKey(const QString &key);
    /// Stores @p data for @p key, replacing the bytes stored for it before.
    bool addSandboxDataForKey(const QString &key, const QByteArray &data);
    /// Deletes the row of @p key, if there is one.
    bool deleteSandboxDataForKey(const QString &key);
    ///@}

    /**
     * @name Bluetooth devices
     * One BLUETOOTH row per paired sensor, with its name, address and flags
     * in the escaped text form and its type as an integer.
     */
    ///@{
    /// Stores @p item: updates its row when its dbRowId is above 0, else
    /// inserts one and gives the item the new row id once it is written.
    bool addBluetoothDevice(BluetoothDeviceItem *item);
    /// Deletes the row of @p item, which is then unstored (dbRowId -1), so
    /// that pairing it again stores it anew.
    bool deleteBluetoothDevice(BluetoothDeviceItem *item);
    /**
     * Appends one new paired item without parent, owned by the caller, per
     * row to @p devices, by name without regard to case. After a failure the
     * items read so far stay.
     */
    bool getBluetoothDevices(QList<BluetoothDeviceItem *> &devices);
    /// As above, put in one block in front of the rows of @p model, which parents them.
    bool getBluetoothDevices(QQmlObjectListModel<BluetoothDeviceItem> &model);
    ///@}

    /**
     * The escaped text form of some text columns, kept for compatibility with
     * existing files: every "'" becomes "\''", then every "%" becomes "\%\".
     * Values are bound as parameters either way; this is not an SQL escape.
     */
    static QString quoteQuotes(const QString &text);
    /// The inverse of quoteQuotes(): "\''" becomes "'", then "\%\" becomes "%".
    static QString unquoteQuotes(const QString &text);

Q_SIGNALS:
    void databaseFilePathChanged(const QString &databaseFilePath);

private:
    void update_databaseFilePath(const QString &databaseFilePath);

    /// Opens databaseFilePath and brings the schema up to date; the caller
    /// holds the mutex. @p createdTables receives the tables it created.
    bool openDatabaseFile(QStringList &createdTables);
    /// Writes the three warnings of an SQLite failure at @p file, @p line.
    static void reportFailure(const sqlite::SqliteException &exception, const char *file, int line);
    /// Copies the file at @p sourcePath to @p copyPath if it may become the
    /// database, bringing the copy to the current schema; see importDatabase().
    static bool prepareImport(const QString &sourcePath, const QString &copyPath);
    /// Under the mutex: puts the prepared @p copy in place of the database
    /// file and opens it; on failure the old file is back and open.
    bool replaceDatabaseFile(WholeFile &copy);

    /**
     * Runs @p body under the mutex, again after a lock held elsewhere made it
     * fail, until the wait of the calling thread has passed (see the class);
     * then, or on any other failure, the failure pattern with the location
     * @p file and @p line. @p body must run whole again: see the class.
     */
    bool runLocked(const std::function<void()> &body, const char *file = __builtin_FILE(),
                   int line = __builtin_LINE());
    /**
     * A read under runLocked() that appends new records, owned by the caller,
     * to the list it is given: the records of an attempt that is made again
     * are deleted; those of the last attempt, all of them or those read
     * before a failure, are appended to @p records.
     */
    template <typename List, typename Read>
    bool runRead(List &records, const Read &read, const char *file = __builtin_FILE(), int line = __builtin_LINE())
    {
        List attempted;
        const bool done = runLocked(
            [&] {
                discardRecords(attempted);
                read(attempted);
            },
            file, line);
        records.append(attempted);
        return done;
    }
    /// Deletes the records of @p records and empties it.
    template <typename List>
    static void discardRecords(List &records)
    {
        qDeleteAll(records);
        records.clear();
    }
    /// runLocked() in a WithoutWaiting @p scope: one attempt, only when the mutex is free.
    bool runUnwaited(const std::function<void()> &body, WithoutWaiting &scope, const char *file, int line);
    /// Runs @p body once; the caller holds the mutex. On failure the transaction it
    /// began is rolled back, and the failure is returned.
    std::optional<sqlite::SqliteException> attempt(const std::function<void()> &body);
    /// Runs @p body once, turning an SQLite failure into the logged failure
    /// pattern with the location @p file and @p line; the caller holds the mutex.
    bool runHandled(const std::function<void()> &body, const char *file, int line);

    /// Stores the options @p options under @p key; the caller holds the mutex.
    void writeParameters(unsigned int key, const QHash<QString, QString> &options);
    /// Deletes every option stored under @p key; the caller holds the mutex.
    void removeParameters(unsigned int key);
    /// addOverlay(), with its options when @p withOptions.
    bool storeOverlay(AbstractOverlayProvider *overlay, bool withOptions);
    /// deleteOverlay(), with its options when @p withOptions.
    bool removeOverlay(AbstractOverlayProvider *overlay, bool withOptions);

    /// Warns and returns false when the @p record handed to @p operation is null.
    static bool checkRecord(const void *record, const char *operation);
    /// Stores @p categories as categories of kind @p type in one transaction.
    bool addGenericCategories(const QList<GenericDBCategory *> &categories, CategoryType type);

    /// Stores the default rows of the tables that openDatabase() has just created.
    void addDefaultContent(const QStringList &createdTables);

    /// When the program's last writes must be done (beginFinalWrites()), if it is ending.
    std::optional<std::chrono::steady_clock::time_point> finalWritesEnd() const;
    /// How long an operation that begins now on the calling thread waits for a lock.
    std::chrono::milliseconds currentLockWait() const;

    /// How the store of a kept record went.
    enum class KeptStore { Stored, StoredAlready, Gone, Unreadable, Busy, Failed };
    /// How the store of a record of kept points went, and how many of its points were new.
    struct KeptPointsStore
    {
        KeptStore outcome = KeptStore::Failed;
        int added = 0;
    };
    /**
     * Stores the points of @p records, kept of the track @p trackId, in one
     * transaction; the outcome of each, in their order (all Failed when the
     * database refused the transaction).
     */
    QVector<KeptPointsStore> storeKeptPoints(const QVector<QByteArray> &records, qint64 trackId);
    KeptStore storeKeptTrack(const QByteArray &data);
    /// Stores the changed fields of a track or a waypoint as UnstoredWork::keepChanges() kept them.
    KeptStore storeKeptChanges(const QByteArray &data);

    QString m_databaseFilePath;
    std::unique_ptr<UnstoredWork> m_unstoredWork;
    QAtomicInt m_contentGeneration;
    /// The end of the last writes on the steady clock, in its ticks; 0 while the program runs.
    std::atomic<std::chrono::steady_clock::rep> m_finalWritesEnd{0};
    QMutex m_mutex;
    sqlite::SqliteDatabase m_database;
};
