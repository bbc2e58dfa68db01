// The track list: selection, sorting, filtering, the current track, deletion
// and the media files of copied waypoints.

#include "TrackManagerObject.h"

#include "DateFilterRange.h"
#include "GlobalMapHandler.h"
#include "WaypointFiles.h"

#include <AbstractTrackReader.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <LocationManager.h>
#include <MapUnitsHandler.h>
#include <PropertyAssign.h>
#include <TrackWaypoint.h>
#include <TripComputerObject.h>
#include <WholeFile.h>

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace {

using Comparator = bool (*)(const GpsTrack *, const GpsTrack *);

// A criterion other than the three named ones falls back to the date, so an unknown stored setting
// still gives a usable order.
Comparator trackComparator(int criteria, bool ascending)
{
    switch (criteria) {
    case GpsTrack::SortName:
        return ascending ? &GpsTrack::compare_name_asc : &GpsTrack::compare_name_dsc;
    case GpsTrack::SortDuration:
        return ascending ? &GpsTrack::compare_duration_asc : &GpsTrack::compare_duration_dsc;
    case GpsTrack::SortDistance:
        return ascending ? &GpsTrack::compare_distance_asc : &GpsTrack::compare_distance_dsc;
    default:
        return ascending ? &GpsTrack::compare_date_asc : &GpsTrack::compare_date_dsc;
    }
}

constexpr qlonglong MillisecondsPerHour = 3600000;

/**
 * Copies the file @p stored of @p kind to a free name beside it, pending until
 * the row of its waypoint is stored; returns the new full path, or an empty
 * string (after the warning "Error copying <field> to <path>") when the copy
 * failed.
 */
QString copyMediaFile(const DataFolders &folders, DataFolders::Kind kind, const QString &source,
                       const QString &stored, const char *field)
{
    // baseName() ends at the first dot and suffix() starts after the last, so "hut.old.jpg" asks
    // for a free name built from "hut" and "jpg".
    const QFileInfo info(stored);
    const QString folder = folders.folder(kind);
    const QString copy = WholeFile::copyToFreeName(source, folder, info.baseName(), info.suffix(), nullptr,
                                                   WholeFile::Arrival::AwaitingRow);
    if (copy.isEmpty())
        qWarning().noquote() << QStringLiteral("Error copying %1 to %2").arg(QLatin1String(field), folder);
    return copy;
}

} // namespace

// Settings and database are taken from the handler once, so it must have both ready before this
// object is made.
TrackManagerObject::TrackManagerObject(GlobalMapHandler *handler, QObject *parent)
    : QQmlObjectListModel<GpsTrack>(parent)
    , m_handler(handler)
    , m_settings(handler->getSettings())
    , m_database(handler->getDatabaseManager())
{
}

// The jobs use the database and copies they own, never the manager, and
// their results are plain values: a result not taken in costs nothing. The
// handler's runner waits for them.
TrackManagerObject::~TrackManagerObject() = default;

// Deletions are not added here: deleteTracks() hands them straight to the handler's
// longOperations().
QVector<NamedWork> TrackManagerObject::waitingWork() const
{
    return m_imports.waiting() + m_combinations.waiting() + m_exports.waiting();
}

// The index counts all rows, hidden ones included, and -1 stands for no selection. It is not
// checked against the list's length here.
bool TrackManagerObject::set_selectedIndex(int selectedIndex)
{
    return PropertyAssign::assign(this, m_selectedIndex, selectedIndex,
                                  &TrackManagerObject::selectedIndexChanged);
}

QStringList TrackManagerObject::getSupportedTrackFileTypes(bool qmlList) const
{
    return AbstractTrackReader::getSupportedTrackFileTypes(qmlList);
}

QStringList TrackManagerObject::getSupportedTrackSortCriteria() const
{
    return {tr("Date/time"), tr("Name"), tr("Duration"), tr("Distance")};
}

// With A shown, B hidden and C shown, C has index 2 when visibility is ignored and 1 otherwise.
// The match is tested before the visibility, so the hidden B also yields 1 in the second case
// rather than -1. Only a track that is not in the list gives -1.
int TrackManagerObject::getIndexForTrack(GpsTrack *track, bool ignoreVisibility) const
{
    int index = 0;
    for (const GpsTrack *entry : toList()) {
        if (entry == track)
            return index;
        if (ignoreVisibility || entry->visible())
            ++index;
    }
    return -1;
}

QStringList TrackManagerObject::getTrackNamesAsList() const
{
    QStringList names;
    names.reserve(count());
    for (const GpsTrack *track : toList())
        names << track->name();
    return names;
}

GpsTrack *TrackManagerObject::selectedTrack() const
{
    return at(m_selectedIndex);
}

// Callers fetch the selected track before they change the list and pass it here afterwards,
// because the stored index may by then belong to another track. Null leaves the index alone; a
// track no longer listed sets it to -1.
void TrackManagerObject::reselect(GpsTrack *track)
{
    if (track)
        set_selectedIndex(getIndexForTrack(track, true));
}

void TrackManagerObject::showError(const QString &message) const
{
    m_handler->showMessagebox(message, GlobalLanguageHandler::getInstance()->errorTitle());
}

void TrackManagerObject::sortTracks()
{
    GpsTrack *selected = selectedTrack();
    // The sorted copy is the target order. After step i the rows 0 to i are final, so each track
    // is found at i or further down: C, A, B becomes A, C, B when A moves from 1 to 0, then A, B,
    // C when B moves from 2 to 1.
    QList<GpsTrack *> sorted = toList();
    // std::sort promises no order among equal elements, so tracks that compare equal may change
    // places.
    std::sort(sorted.begin(), sorted.end(),
              trackComparator(m_settings->trackSortCriteria(), m_settings->trackSortAscending() != 0));
    // One row move per track keeps the views' rows (and their state) alive.
    for (int i = 0; i < sorted.size(); ++i)
        move(toList().indexOf(sorted.at(i)), i);
    reselect(selected);
}

// Every ticked criterion must hold and unticked ones are skipped, so with nothing ticked each
// track passes.
bool TrackManagerObject::passesTrackFilter(const GpsTrack *track) const
{
    const GlobalSettings &settings = *m_settings;
    if (settings.trackFilterNameChecked()
        && !track->name().contains(settings.trackFilterName(), Qt::CaseInsensitive))
        return false;
    // Both ids are mapped first, so two different stored ids that are shown as the same category
    // match.
    if (settings.trackFilterCategoryIdChecked()
        && m_handler->shownTrackCategoryId(track->cat_activity_id())
               != m_handler->shownTrackCategoryId(settings.trackFilterCategoryId()))
        return false;
    // A track without recorded times has no date and no duration to lie within bounds.
    if (settings.trackFilterDateChecked()) {
        if (!track->hasRecordedTimes())
            return false;
        // The filter's fields take days: the last day counts whole.
        const DateFilterRange days(settings.trackFilterFromDate(), settings.trackFilterToDate(),
                                   DateFilterRange::Unit::Day);
        if (!days.contains(QDateTime::fromMSecsSinceEpoch(track->time())))
            return false;
    }
    if (settings.trackFilterDistanceChecked()) {
        const MapUnitsHandler *units = m_handler->getMapUnitsHandler();
        // The bounds are entered in the user's units and the distance is compared in metres. A
        // bound that converts to 5 km becomes 5000, and a track of exactly 5000 passes at either
        // end.
        const double from = units->convertToKilometers(settings.trackFilterFromDistance()) * 1000.0;
        const double to = units->convertToKilometers(settings.trackFilterToDistance()) * 1000.0;
        const double distance = track->distance();
        if (distance < from || distance > to)
            return false;
    }
    if (settings.trackFilterDurationChecked()) {
        if (!track->hasRecordedTimes())
            return false;
        // The division drops the started hour: 2 h 59 min is 10740000 ms and counts as 2, so it
        // passes an upper bound of 2 and fails a lower bound of 3.
        const qlonglong hours = track->duration() / MillisecondsPerHour;
        if (hours < settings.trackFilterFromDuration() || hours > settings.trackFilterToDuration())
            return false;
    }
    return true;
}

void TrackManagerObject::applyTrackFilter()
{
    m_filterInForce = true;
    GpsTrack *selected = selectedTrack();
    for (GpsTrack *track : toList())
        track->set_visible(passesTrackFilter(track));
    // The selected track stays selected even when the filter has just hidden it, since reselect()
    // counts hidden rows too.
    reselect(selected);
}

// Without the flag this does nothing, so criteria that are merely filled in do not hide tracks
// before applyTrackFilter() was called.
void TrackManagerObject::refreshTrackFilter()
{
    if (m_filterInForce)
        applyTrackFilter();
}

// Only the flag and the visibility change. The criteria stay in the settings, and
// applyTrackFilter() can bring the same filter back.
void TrackManagerObject::removeTrackFilter()
{
    m_filterInForce = false;
    GpsTrack *selected = selectedTrack();
    for (GpsTrack *track : toList())
        track->set_visible(true);
    reselect(selected);
}

// Null has two meanings here: no listed track carries the stored id, or the one that does is not
// loaded. getTrackForId() finds a track in either state.
GpsTrack *TrackManagerObject::getCurrentTrack() const
{
    const qlonglong currentId = m_settings->currentTrackId();
    for (GpsTrack *track : toList()) {
        if (track->dbRowId() == currentId && track->loaded())
            return track;
    }
    return nullptr;
}

GpsTrack *TrackManagerObject::getTrackForId(qlonglong dbRowId) const
{
    // Tracks without a database row can carry -1; without this check, asking for -1 would return
    // the first of them.
    if (dbRowId < 1)
        return nullptr;
    for (GpsTrack *track : toList()) {
        if (track->dbRowId() == dbRowId)
            return track;
    }
    return nullptr;
}

void TrackManagerObject::setTrackAsCurrentTrack(GpsTrack *track)
{
    if (!track) {
        qWarning("TrackManagerObject::setTrackAsCurrentTrack: no track given");
        return;
    }
    const qlonglong previousId = m_settings->currentTrackId();
    // Choosing the same track again stores nothing and sends no signal, but the trip computer
    // below is still given the object.
    if (previousId != track->dbRowId()) {
        if (previousId > 0) {
            // The previous current track's changed header reaches the database.
            for (GpsTrack *previous : toList()) {
                // A refused write is reported and the switch goes on all the same.
                if (previous->dbRowId() == previousId && previous->unsafedChanges()
                    && !m_database->addTrack(previous))
                    showError(GlobalLanguageHandler::refusedWriteMessage(
                        tr("The changes of track '%1' could not be stored.").arg(previous->name())));
            }
        }
        // The setting changes before the signal, so a slot that reads the current track's id
        // already gets the new one.
        m_settings->set_currentTrackId(track->dbRowId());
        Q_EMIT currentTrackChanged(track);
    }
    m_handler->getTripComputer()->setCurrentTrack(track);
}

// Works in three stages: the ids and file names are gathered here, deleteTracksInternal() works on
// the database as a job, and finishDeletion() updates the list with its result. A given track is
// taken alone, whatever is ticked; null means the ticked tracks without the one being recorded.
void TrackManagerObject::deleteTracks(GpsTrack *track)
{
    QList<GpsTrack *> doomed;
    if (track) {
        doomed << track;
    } else {
        const GpsTrack *recording =
            m_handler->getLocationManager()->isRecording() ? getCurrentTrack() : nullptr;
        for (GpsTrack *entry : toList()) {
            if (entry->checked() && entry != recording)
                doomed << entry;
        }
    }
    // Nothing to delete needs no job; the selection is settled all the same.
    if (doomed.isEmpty()) {
        removeDeletedTracks({});
        return;
    }

    // The job gets row ids and file names only; the tracks stay with the list
    // until their rows have gone.
    const DataFolders folders = m_settings->dataFolders();
    Deletion deletion;
    QStringList names;
    for (GpsTrack *entry : qAsConst(doomed)) {
        deletion.trackIds << entry->dbRowId();
        names << entry->name();
        // A loaded track names its files from the waypoints in memory. One that is not loaded but
        // has a row is left for the job to read, and one with neither has no stored waypoints to
        // look up.
        if (entry->loaded()) {
            for (const TrackWaypoint *waypoint : waypointsOf(entry))
                deletion.files << WaypointFiles::placed(*waypoint, folders);
        } else if (entry->dbRowId() > 0) {
            deletion.unreadTrackIds << entry->dbRowId();
        }
    }
    // A track may be destroyed while the job runs. Its pointer then turns null and is skipped
    // later, while the names, copied as text, still serve the error message.
    const QList<QPointer<GpsTrack>> tracks(doomed.cbegin(), doomed.cend());
    // The job captures this local; naming m_database inside the lambda would capture the manager
    // itself, which may go before the job ends.
    DatabaseManager *database = m_database;
    m_handler->longOperations().run(
        NamedWork("TrackManagerObject", QT_TRANSLATE_NOOP("TrackManagerObject", "Deleting tracks...")),
        [database, deletion, folders] { return deleteTracksInternal(database, deletion, folders); },
        [self = QPointer<TrackManagerObject>(this), tracks, names](bool deleted) {
            if (self)
                self->finishDeletion(tracks, names, deleted);
        });
}

bool TrackManagerObject::deleteTracksInternal(DatabaseManager *database, const Deletion &deletion,
                                              const DataFolders &folders)
{
    // The waypoints of a track that is not open are read for the files they
    // name before their rows go.
    QStringList files = deletion.files;
    // All reading comes before the first deletion: if the second of three tracks cannot be read,
    // no row and no file has been touched yet.
    for (const qlonglong trackId : deletion.unreadTrackIds) {
        QList<TrackWaypoint *> read;
        const bool complete = database->getTrackWaypoints(trackId, read);
        for (const TrackWaypoint *waypoint : qAsConst(read))
            files << WaypointFiles::placed(*waypoint, folders);
        qDeleteAll(read);
        // The waypoints that were read are freed first, also after a failure. Going on with an
        // incomplete list would delete rows whose files are then known to nobody.
        if (!complete)
            return false;
    }
    // Files go only with the rows that name them.
    if (!database->fullDeleteTracks(deletion.trackIds))
        return false;
    WaypointFiles::removeUnnamed(files, *database, folders);
    return true;
}

void TrackManagerObject::finishDeletion(const QList<QPointer<GpsTrack>> &tracks, const QStringList &names,
                                        bool deleted)
{
    if (!deleted) {
        // Nothing changed: the tracks, their ticks and the selection stay for another try.
        showError(GlobalLanguageHandler::refusedWriteMessage(
            tr("These tracks were not deleted: %1.").arg(GlobalLanguageHandler::quotedNames(names))));
        return;
    }
    removeDeletedTracks(tracks);
}

void TrackManagerObject::removeDeletedTracks(const QList<QPointer<GpsTrack>> &tracks)
{
    GpsTrack *selected = selectedTrack();
    // A track can leave the list while the job runs and still exist, which the null check on its
    // pointer does not show. Such a track is skipped.
    const QSet<GpsTrack *> listed(toList().cbegin(), toList().cend());
    QList<GpsTrack *> gone;
    for (GpsTrack *track : tracks) {
        if (!track || !listed.contains(track))
            continue;
        // Clearing the pointer makes the end of the method set the index to -1 instead of looking
        // for a removed track.
        if (track == selected)
            selected = nullptr;
        if (track->isRoute())
            m_settings->set_loadedRouteId(-1);
        // A track without a row has the id -1, the same value that means "none" in the settings,
        // so it must not count as a match.
        if (m_settings->currentTrackId() == track->dbRowId() && track->dbRowId() != -1)
            m_settings->set_currentTrackId(-1);
        if (m_settings->newDrawingTrackId() == track->dbRowId() && track->dbRowId() != -1)
            m_settings->set_newDrawingTrackId(-1);
        track->unload();
        gone << track;
    }
    remove(gone);
    // The rows above may have gone: a selected track at row 5 is found at row 3 after rows 1 and 3
    // were removed.
    if (selected)
        reselect(selected);
    else
        set_selectedIndex(-1);
}

QStringList TrackManagerObject::createMediaCopyForWaypoint(TrackWaypoint *waypoint) const
{
    return createMediaCopyForWaypoint(waypoint, m_settings->dataFolders());
}

// Changes the waypoint in place so that it names its own copies, and returns the full paths of
// those that were made: none, one or two. It uses no member of the manager, so a job with its own
// copy of the folders can call it.
QStringList TrackManagerObject::createMediaCopyForWaypoint(TrackWaypoint *waypoint,
                                                         const DataFolders &folders)
{
    QStringList created;
    if (!waypoint->attachment2().isEmpty()) {
        // This attachment is stored relative to the icons folder, so the source needs its full
        // path, while the stored name supplies the name of the copy.
        const QString copy = copyMediaFile(
            folders, DataFolders::Icons,
            folders.toFullPath(DataFolders::Icons, waypoint->attachment2(), false),
            waypoint->attachment2(), "attachment2");
        if (!copy.isEmpty())
            created << copy;
        waypoint->set_attachment2(folders.toStoredPath(DataFolders::Icons, copy));
    }
    // Only a file inside the media cache is copied. One elsewhere keeps its path, and the waypoint
    // goes on naming that same file.
    if (!waypoint->attachment().isEmpty()
        && folders.contains(DataFolders::MediaCache, waypoint->attachment())) {
        const QString copy = copyMediaFile(folders, DataFolders::MediaCache, waypoint->attachment(),
                                            waypoint->attachment(), "attachment");
        if (!copy.isEmpty())
            created << copy;
        // After a failed copy this sets an empty path, so the waypoint does not go on sharing the
        // file it was copied from.
        waypoint->set_attachment(copy);
    }
    return created;
}
