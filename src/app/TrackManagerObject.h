#pragma once

#include "JobQueue.h"
#include "LongOperationRunner.h"

#include <DataFolders.h>
#include <GpsTrack.h>
#include <QQmlObjectListModel.h>

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class DatabaseManager;
class GlobalMapHandler;
class GlobalSettings;
class TrackWaypoint;

/**
 * The list of all stored tracks and routes, published as "gpsTracks": an
 * object list model over GpsTrack whose items hold their stored header
 * values until a track is opened.
 *
 * Besides the list itself it keeps the selected row and the current track,
 * sorts and filters by the settings that the sort and filter pages write,
 * deletes tracks with their media files, imports, exports, combines and
 * clones tracks, opens tracks in the map and makes new ones.
 *
 * `selectedIndex` is the highlighted row of the full list, hidden tracks
 * included; operations that reorder the list keep the selected track
 * selected. The current track is the loaded track whose row id is the
 * setting currentTrackId: recording extends it and the trip computer follows
 * it.
 *
 * Import, export and combination run as background jobs under the progress
 * overlay and cannot be cancelled. A job works on copies and row ids taken
 * on the GUI thread when it starts, never on the list; a request made while
 * a job of its kind runs waits its turn. Every failure is told: the import
 * and export by their finished signals with the error flag and a message
 * naming the file, the other operations by the map handler's message box.
 * Everything else runs on the GUI thread.
 */
class TrackManagerObject : public QQmlObjectListModel<GpsTrack>
{
    Q_OBJECT
    /// Row of the selected track in the full list; -1 for none. Not range-checked.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE set_selectedIndex NOTIFY selectedIndexChanged)
    /// The current track, or null; notified by setTrackAsCurrentTrack().
    Q_PROPERTY(GpsTrack *currentTrack READ getCurrentTrack NOTIFY currentTrackChanged)

public:
    /// A track copy handed to a job, which owns it from then on.
    struct JobSource
    {
        /// Belongs to no thread until the job adopts it.
        GpsTrack *copy = nullptr;
        /// The copy holds the header only; the job reads its content from the database.
        bool fromDatabase = true;
    };

    /// What an import job hands back.
    struct ImportResult
    {
        /// Row ids of the tracks stored, in file order.
        QVector<qlonglong> trackIds;
        /// Empty, or the message naming every file that was not imported, and why.
        QString error;
    };

    /// What a combination job hands back.
    struct CombineResult
    {
        /// Row id of the stored combined track; -1 when it could not be stored.
        qlonglong trackId = -1;
        QString error;
    };

    /// What a deletion job is given, taken from the tracks on the GUI thread.
    struct Deletion
    {
        /// The row ids of the tracks to delete.
        QVector<qlonglong> trackIds;
        /// The stored tracks among them that are not open: the job reads their waypoints' files.
        QVector<qlonglong> unreadTrackIds;
        /// The files placed for the waypoints of the open ones.
        QStringList files;
    };

    /// What an export job hands back.
    struct ExportResult
    {
        /// The files written, in track order.
        QStringList files;
        /// Empty, or the message naming the file at which the export stopped.
        QString error;
    };

    /// An empty list; @p handler, which is not owned, gives the database,
    /// the settings and the other objects of the interface lifetime.
    explicit TrackManagerObject(GlobalMapHandler *handler, QObject *parent = nullptr);
    /// Waits for its running job, if any.
    ~TrackManagerObject() override;

    int selectedIndex() const { return m_selectedIndex; }

    /// @name The list
    ///@{
    /// "*.gpx" and "*.kml" with @p qmlList, else "gpx" and "kml".
    Q_INVOKABLE QStringList getSupportedTrackFileTypes(bool qmlList = false) const;
    /// The sort criteria 0 to 3 as translated texts: date, name, duration, distance.
    Q_INVOKABLE QStringList getSupportedTrackSortCriteria() const;
    /**
     * The number of tracks before @p track: all of them when
     * @p ignoreVisibility (so its row), else only the visible ones; -1 when
     * the track is not in the list. (A pointer to const could not be
     * passed from QML.)
     */
    Q_INVOKABLE int getIndexForTrack(GpsTrack *track, bool ignoreVisibility = false) const;
    /// The name of every track in row order, hidden ones included.
    Q_INVOKABLE QStringList getTrackNamesAsList() const;
    /**
     * Makes @p track the current track: stores the changed header of the
     * previous current track, sets currentTrackId and emits
     * currentTrackChanged() when the id changes; the trip computer follows
     * @p track in every case. A null track is refused with a warning.
     */
    Q_INVOKABLE void setTrackAsCurrentTrack(GpsTrack *track);
    /// The first loaded track whose row id is currentTrackId; null for none.
    Q_INVOKABLE GpsTrack *getCurrentTrack() const;
    /// The listed track stored with the row id @p dbRowId, open in the map or
    /// not; null for none (and for an id below 1, which names no stored track).
    Q_INVOKABLE GpsTrack *getTrackForId(qlonglong dbRowId) const;
    /**
     * Deletes @p track, or with null every checked track, hidden or not,
     * except the current track while it records, in the background under the
     * progress overlay: their rows go in one transaction, all of them or none.
     * Only then do the tracks go from the list, and their waypoints' picture
     * copies and media files in the media folder from the disk. When the
     * database refuses, every track stays as it was, ticked as it was, and
     * one message names them all.
     */
    Q_INVOKABLE void deleteTracks(GpsTrack *track = nullptr);
    /**
     * Takes @p tracks, whose rows are deleted already, out of the list, with
     * the settings that name them (the route, the current track, the new
     * drawing track); the selection stays on its track unless that went.
     */
    void removeDeletedTracks(const QList<QPointer<GpsTrack>> &tracks);
    ///@}

    /// @name Import, export, combination and cloning
    ///@{
    /// importTracks() with the one file @p filepath.
    Q_INVOKABLE void importTrack(const QString &filepath);
    /**
     * Imports the GPX and KML files @p paths (asked for with a file dialog
     * when empty) in the background: each track is given the default track
     * category and the tracks of all files that can be read are stored whole
     * in one transaction, then listed; the list is sorted and a single new
     * track is selected and, with openTrackAfterLoading, opened. A file that
     * cannot be read is left out; when the database refuses, none is stored.
     * trackImportFinished(true, message) then names every file that was not
     * imported, with the reason. Otherwise trackImportFinished(false, "ok")
     * follows.
     */
    Q_INVOKABLE void importTracks(const QStringList &paths = QStringList());
    /**
     * Combines the checked visible tracks, in row order, into a new track
     * named @p trackName of the category @p newCategoryId in the background:
     * their segments one by one when @p createSegments, else all their points
     * in one segment, and copies of their waypoints with media files of their
     * own. The stored track is listed and selected, then trackCombined()
     * follows; on failure nothing is stored or left on disk and a message
     * tells why.
     */
    Q_INVOKABLE void combineTracks(qlonglong newCategoryId, bool createSegments, const QString &trackName);
    /**
     * Writes tracks as stored in the database into files, in the background:
     * with @p track null every checked visible track, each named after the
     * track (or after its time when @p filename's base name is "%%date%%",
     * unless it has no recorded times);
     * with @p track and @p filename that track into @p filename; with
     * @p track alone that track into a file chosen in a save dialog, in the
     * format that the typed name's suffix names, else in the format of the
     * file type chosen there; the dialog opens once the call has returned,
     * and a track that left the list before it was answered is told, not
     * exported. Names are made valid, visible file names of
     * the target folder (no separator, no leading dot); a name with nothing
     * left gives way to the track's name, then to its time. Files never overwrite existing ones: a taken name gets "_0",
     * "_1" … before the suffix. @p format is "gpx" or "kml" (GPX for anything else).
     * trackExportFinished(false, "ok") follows, or (true, message) naming
     * the file at which the export stopped; a file that could not be written
     * whole is removed.
     */
    Q_INVOKABLE void exportTracks(GpsTrack *track = nullptr, const QString &filename = QString(),
                                  const QString &format = QStringLiteral("gpx"));
    /**
     * Stores a copy of @p track named "<name> (Clone)" with copies of its
     * waypoints' media files, lists and selects it. An unloaded source is
     * read for the copy and left unloaded. On failure nothing is stored or
     * left on disk and a message tells why.
     */
    Q_INVOKABLE void cloneTrack(GpsTrack *track);
    /// Asks for the export folder, remembers and returns it; empty when cancelled.
    Q_INVOKABLE QString selectTrackExportPath();
    /// The remembered export folder (lastTrackExportPath).
    Q_INVOKABLE QString getDefaultMultiTrackExportPath() const;
    ///@}

    /// @name Opening tracks in the map and new tracks
    ///@{
    /// openGpsTracksInMap() with @p track, as the route when @p route.
    Q_INVOKABLE void openGpsTrackInMap(GpsTrack *track, bool route = false, bool fitToViewport = false);
    /**
     * Reads @p tracks from the database (transient ones keep what they hold)
     * and announces each with trackLoaded(); the one whose row id is
     * @p routeId becomes the one route, unloading the route shown so far.
     * The ids of opened tracks are remembered for the next start. A track
     * that cannot be read stays unloaded, with a message.
     */
    Q_INVOKABLE void openGpsTracksInMap(const QList<GpsTrack *> &tracks, qlonglong routeId = -1,
                                        bool fitToViewport = false);
    /// A new track named after the current time, of the default category,
    /// with row id @p dbRowId; neither stored nor listed nor loaded. The
    /// caller owns it.
    Q_INVOKABLE GpsTrack *createNewEmptyTrack(qlonglong dbRowId = -1);
    /**
     * A new stored track "Drawing track <time>" with one empty segment,
     * listed, current, selected and open in the map; null, with a message,
     * when it cannot be stored. Its row id is saved at once in the settings
     * (newDrawingTrackId) until its drawing stores points or its row goes:
     * a program killed meanwhile leaves a row with nothing in it, which
     * removeDrawingLeftEmpty() removes at the next start.
     */
    Q_INVOKABLE GpsTrack *createTrackForDrawing();
    /**
     * Deletes the track that the setting newDrawingTrackId names when its row
     * still holds neither a segment nor a waypoint (the program ended before
     * its drawing did), and forgets the setting; once the stored tracks are
     * listed, before the tracks of the last run are opened. When the database
     * refuses the deletion the setting stays for the next start.
     */
    void removeDrawingLeftEmpty();
    /// A new track that is never stored, open as the route; the caller owns it.
    Q_INVOKABLE GpsTrack *createTransientTrack();
    /**
     * Whether @p track is the last one createTrackForDrawing() made and its
     * drawing is only now beginning: it holds nothing but its track row.
     * Asked once, by the start of the drawing; later calls answer false.
     */
    bool takeNewDrawingTrack(const GpsTrack *track);
    ///@}

    /**
     * Applies the filter anew while one is in force (applyTrackFilter() came
     * after the last removeTrackFilter()), for a change of what it reads: a
     * category gone, the distance unit switched. Nothing otherwise.
     */
    void refreshTrackFilter();

    /// The imports, combinations and exports that wait for their turn, for the end to name.
    QVector<NamedWork> waitingWork() const;

    /**
     * Gives @p waypoint, just copied from another one, files of its own: its
     * picture copy (`attachment2`, in the icon folder) and its media file
     * (`attachment`, when it lies in the media folder) are copied to free
     * names in their folders. A copy that fails clears the field, with a
     * warning. Returns the full paths of the files it created, which are
     * pending (PendingFiles) until the caller has stored the waypoint's row
     * and settled them, or removed them.
     */
    QStringList createMediaCopyForWaypoint(TrackWaypoint *waypoint) const;
    /// The same with the data folders @p folders, for any thread.
    static QStringList createMediaCopyForWaypoint(TrackWaypoint *waypoint, const DataFolders &folders);

    /// @name The work of the background jobs, on any thread
    ///@{
    /// Reads and categorises the track of each file of @p paths and stores
    /// those read in one transaction.
    static ImportResult importTrackInternal(DatabaseManager *database, const QStringList &paths,
                                            qlonglong categoryId);
    /// Builds and stores the combination of @p sources (see combineTracks()).
    static CombineResult combineTracksInternal(DatabaseManager *database, const QList<JobSource> &sources,
                                               qlonglong newCategoryId, bool createSegments,
                                               const QString &trackName, const DataFolders &folders);
    /// Deletes the rows of the tracks of @p deletion in one transaction, then
    /// the files their waypoints named that no row names any more; false when
    /// the rows stay.
    static bool deleteTracksInternal(DatabaseManager *database, const Deletion &deletion, const DataFolders &folders);
    /// Writes @p sources (see exportTracks()).
    static ExportResult exportTracksInternal(DatabaseManager *database, const QList<JobSource> &sources,
                                             const QString &filename, const QString &format);
    ///@}

    /// Opens @p tracks (see openGpsTracksInMap()) without touching the progress overlay.
    void loadTracksInternal(const QList<GpsTrack *> &tracks, qlonglong routeId, bool fitToViewport);
    /// The points of @p track, segment after segment, as a script array of
    /// objects with the numbers "latitude" and "longitude".
    QJSValue createJavascriptPathFromTrack(GpsTrack *track) const;

public Q_SLOTS:
    bool set_selectedIndex(int selectedIndex);
    /**
     * Orders the list by trackSortCriteria (0 date, 1 name, 2 duration,
     * 3 distance, any other value date), ascending when trackSortAscending
     * is non-zero. Tracks that compare equal keep no particular order.
     */
    void sortTracks();
    /**
     * Shows only the tracks that pass every enabled filter of the settings:
     * name (contains, case ignored), category, date (local days, the last
     * day whole), distance (in the user's long unit) and duration
     * (whole hours). A track without recorded times passes neither the date
     * nor the duration filter.
     */
    void applyTrackFilter();
    /// Shows every track; the filter settings stay, out of force.
    void removeTrackFilter();

Q_SIGNALS:
    void selectedIndexChanged(int selectedIndex);
    /// The import ended; @p error with the message naming the file that stopped it.
    void trackImportFinished(bool error, const QString &msg = QString());
    void trackCombined();
    /// The export ended; @p error with the message naming the file that stopped it.
    void trackExportFinished(bool error, const QString &msg = QString());
    /// @p track was read and is shown in the map along @p points.
    void trackLoaded(GpsTrack *track, const QJSValue &points, bool isRoute, bool fitToViewport);
    void currentTrackChanged(GpsTrack *track);

private:
    /// The waypoints of @p track, in its waypoint model or still in its raw list.
    static QList<TrackWaypoint *> waypointsOf(GpsTrack *track);
    /// The track at selectedIndex, or null.
    GpsTrack *selectedTrack() const;
    /// Selects @p track again by its current row; nothing when it is null.
    void reselect(GpsTrack *track);
    /// Whether @p track passes the filters enabled in the settings.
    bool passesTrackFilter(const GpsTrack *track) const;
    /// Takes the tracks @p tracks, named @p names, out of the list once their
    /// rows are @p deleted; else tells that none was.
    void finishDeletion(const QList<QPointer<GpsTrack>> &tracks, const QStringList &names, bool deleted);
    /// Appends the stored tracks with the row ids @p ids, read anew from the
    /// database; returns them, or an empty list when they cannot be read.
    QList<GpsTrack *> appendStoredTracks(const QVector<qlonglong> &ids);
    /// Shows @p message with the error title.
    void showError(const QString &message) const;

    /// An import, a combination and an export as the overlay shows them, and as the end names them also while they
    /// wait their turn.
    static NamedWork importWork();
    static NamedWork combinationWork();
    static NamedWork exportWork();
    void startImport(const QStringList &paths);
    void startCombination(qlonglong newCategoryId, bool createSegments, const QString &trackName);
    void startExport(const QList<QPointer<GpsTrack>> &tracks, const QString &filename, const QString &format);
    /// Asks for the file to export @p track, named @p name, into, and exports it there (see exportTracks()).
    void exportIntoChosenFile(const QPointer<GpsTrack> &track, const QString &name);
    /// The results of the jobs, taken in on the GUI thread; the next request of the kind starts.
    void takeInImport(const ImportResult &result);
    void takeInCombination(const CombineResult &result);
    void takeInExport(const ExportResult &result);

    GlobalMapHandler *m_handler;
    GlobalSettings *m_settings;
    DatabaseManager *m_database;
    int m_selectedIndex = -1;
    /// The list shows what the filter of the settings selects.
    bool m_filterInForce = false;
    /// The track createTrackForDrawing() made last, until its drawing begins.
    QPointer<GpsTrack> m_newDrawingTrack;

    JobQueue m_imports;
    JobQueue m_combinations;
    JobQueue m_exports;
};
