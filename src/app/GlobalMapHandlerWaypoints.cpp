// Waypoint tools: creating, storing, cloning, copying, deleting, sorting and
// filtering a track's waypoints, and the helpers of the waypoint page.

#include "GlobalMapHandler.h"

#include "DateFilterRange.h"
#include "TrackManagerObject.h"
#include "WaypointFiles.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <MapUnitsHandler.h>
#include <PendingFiles.h>
#include <TrackWaypointItemListModel.h>
#include <UnstoredWork.h>
#include <WholeFile.h>

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

/// Largest width or height of the picture made from a waypoint's photo.
constexpr int waypointPictureSize = 400;

using WaypointOrder = bool (*)(const TrackWaypoint *, const TrackWaypoint *);

WaypointOrder waypointOrder(int criteria, bool ascending)
{
    switch (criteria) {
    case 3:
        return ascending ? &TrackWaypoint::compare_altitude_asc : &TrackWaypoint::compare_altitude_dsc;
    case 2:
        return ascending ? &TrackWaypoint::compare_distance_asc : &TrackWaypoint::compare_distance_dsc;
    case 1:
        return ascending ? &TrackWaypoint::compare_name_asc : &TrackWaypoint::compare_name_dsc;
    default:
        return ascending ? &TrackWaypoint::compare_date_asc : &TrackWaypoint::compare_date_dsc;
    }
}

/**
 * Whether @p track's waypoint list holds its stored waypoints: while it is
 * open in the map, or while a page has read them for itself. Otherwise the
 * list is empty, and a waypoint put there would stand for all of them.
 */
bool holdsItsWaypoints(const GpsTrack *track)
{
    return track->loaded() || track->requiresUnload();
}

/**
 * A copy of @p waypoint for the track @p trackId, named @p name, with its own
 * media files, stored; null when the database refuses it (its media copies
 * are removed again).
 */
TrackWaypoint *storedCopy(const TrackWaypoint *waypoint, qlonglong trackId, const QString &name,
                          const TrackManagerObject *tracks, DatabaseManager *database)
{
    std::unique_ptr<TrackWaypoint> copy(waypoint->clone(false));
    copy->set_track_id(trackId);
    copy->set_name(name);
    const QStringList mediaCopies = tracks->createMediaCopyForWaypoint(copy.get());
    const bool stored = database->addTrackWaypoint(copy.get());
    PendingFiles::settleOrRemove(mediaCopies, stored);
    return stored ? copy.release() : nullptr;
}

/**
 * Copies of waypoints on their way through a job that stores them: made on
 * the window's thread, owned by the job while it runs, and back on the
 * window's thread for the list that takes them. Those that nobody took go
 * with the last holder.
 */
class WaypointCopies
{
public:
    WaypointCopies() = default;
    ~WaypointCopies() { qDeleteAll(m_copies); }
    WaypointCopies(const WaypointCopies &) = delete;
    WaypointCopies &operator=(const WaypointCopies &) = delete;

    void add(TrackWaypoint *copy) { m_copies << copy; }

    /// Lets the job's thread take the copies: until then they belong to no thread.
    void handOver()
    {
        for (TrackWaypoint *copy : qAsConst(m_copies))
            copy->moveToThread(nullptr);
    }

    /**
     * On the job's thread: gives each copy its own media files, stores them
     * all in one transaction, then keeps or removes those files, and hands
     * the copies to @p windowThread. False when the database refused them.
     */
    bool store(DatabaseManager &database, const DataFolders &folders, QThread *windowThread)
    {
        QStringList mediaCopies;
        for (TrackWaypoint *copy : qAsConst(m_copies)) {
            copy->moveToThread(QThread::currentThread());
            mediaCopies << TrackManagerObject::createMediaCopyForWaypoint(copy, folders);
        }
        const bool stored = database.addTrackWaypoints(m_copies);
        PendingFiles::settleOrRemove(mediaCopies, stored);
        for (TrackWaypoint *copy : qAsConst(m_copies))
            copy->moveToThread(windowThread);
        return stored;
    }

    /// The copies, which the caller owns from now on.
    QList<TrackWaypoint *> take() { return std::exchange(m_copies, {}); }

private:
    QList<TrackWaypoint *> m_copies;
};

/// Keeps the selection of @p model on the same waypoint across a change of the list.
class SelectionKeeper
{
public:
    explicit SelectionKeeper(TrackWaypointItemListModel *model)
        : m_model(model)
        , m_selected(model->getSelectedIndexOfWaypoint())
    {
    }
    ~SelectionKeeper() { m_model->setSelectedIndexFromWaypoint(m_selected); }
    SelectionKeeper(const SelectionKeeper &) = delete;
    SelectionKeeper &operator=(const SelectionKeeper &) = delete;

private:
    TrackWaypointItemListModel *m_model;
    QPointer<TrackWaypoint> m_selected;
};

} // namespace

TrackWaypoint *GlobalMapHandler::createNewEmptyWaypoint(qlonglong dbRowId)
{
    auto *waypoint = new TrackWaypoint();
    waypoint->set_dbRowId(dbRowId);
    waypoint->set_wp_cat_id(m_settings->defaultWaypointCategoryId());
    const QDateTime now = QDateTime::currentDateTime();
    waypoint->set_time(now.toMSecsSinceEpoch());
    waypoint->set_name(QLocale::system().toString(now, QLocale::ShortFormat));
    return waypoint;
}

bool GlobalMapHandler::addWaypointPoint(TrackWaypoint *waypoint, GpsTrack *track)
{
    if (!waypoint || !track) {
        qWarning("addWaypointPoint(): no waypoint or no track given");
        return false;
    }
    const bool isNew = waypoint->dbRowId() < 0;
    const qlonglong trackId = waypoint->track_id();
    const DataFolders folders = m_settings->dataFolders();
    const QString refused = tr("The waypoint \"%1\" was not saved.").arg(waypoint->name());
    // The files its stored row names, which an edit may replace.
    QStringList replaced;
    if (!isNew && !WaypointFiles::placedForStoredRow(*waypoint, *m_database, folders, &replaced)) {
        showRefusedWrite(refused);
        return false;
    }
    waypoint->set_track_id(track->dbRowId());
    // The files as they are now: a write made again, at the end on a thread of its own, reads no settings.
    const auto write = [database = m_database, stored = QPointer<TrackWaypoint>(waypoint), replaced, folders,
                        picture = m_settings->convertIconPathToFullPath(waypoint->attachment2(), false),
                        attachment = waypoint->attachment(), wasStored = !isNew] {
        // Deleted since its change was refused: nothing is left to change, and nothing to add again.
        if (!stored || (wasStored && stored->dbRowId() < 1))
            return wasStored;
        if (!database->addTrackWaypoint(stored))
            return false;
        // A picture or a sound note made for the waypoint has its row now.
        PendingFiles::settle(picture);
        PendingFiles::settle(attachment);
        // Those it named before and names no more go with their last row.
        WaypointFiles::removeUnnamed(replaced, *database, folders);
        return true;
    };
    // Changes of a stored waypoint wait for a database held by another program; a new one is not made.
    const NamedWork what("GlobalMapHandler",
                         QT_TRANSLATE_NOOP("GlobalMapHandler", "the changes of the waypoint \"%1\""),
                         {waypoint->name()});
    const RefusedEdits::Outcome outcome = isNew
        ? (write() ? RefusedEdits::Outcome::Stored : RefusedEdits::Outcome::Refused)
        : m_refusedEdits.store(waypoint, what, write, [this, waypoint, what] {
              return m_database->unstoredWork().keepChanges(*waypoint, what);
          });
    if (outcome == RefusedEdits::Outcome::Refused) {
        waypoint->set_track_id(trackId);
        showRefusedWrite(refused);
        return false;
    }
    tellRefusedEdit(outcome, what);
    if (isNew && holdsItsWaypoints(track))
        track->qmlWaypoints()->append(waypoint);
    showAndSelectWaypoint(track, waypoint);
    return true;
}

bool GlobalMapHandler::loadWaypointsForPage(GpsTrack *track)
{
    if (!track) {
        qWarning("loadWaypointsForPage(): no track given");
        return false;
    }
    if (holdsItsWaypoints(track))
        return true;
    if (!m_database->fillTrackWithWaypointsOnly(track, true)) {
        showError(tr("Error while reading the waypoints of the track '%1' from the database.").arg(track->name()));
        return false;
    }
    track->finializeTrack();
    track->update_requiresUnload(true);
    return true;
}

void GlobalMapHandler::unloadWaypointsOfPage(GpsTrack *track)
{
    if (track && track->requiresUnload() && !track->loaded())
        track->unload();
}

void GlobalMapHandler::showAndSelectWaypoint(GpsTrack *track, TrackWaypoint *waypoint)
{
    if (!track->loaded())
        return;
    Q_EMIT waypointAdded(track, waypoint);
    track->qmlWaypoints()->setSelectedIndexFromWaypoint(waypoint);
}

void GlobalMapHandler::cloneWaypoint(TrackWaypoint *waypoint, GpsTrack *waypointTrack)
{
    if (!waypoint || !waypointTrack) {
        qWarning("cloneWaypoint(): no waypoint or no track given");
        return;
    }
    TrackWaypoint *copy = storedCopy(waypoint, waypoint->track_id(),
                                     waypoint->name() + QLatin1Char(' ') + tr("(Clone)"), m_trackManager, m_database);
    if (!copy) {
        showRefusedWrite(tr("The clone of the waypoint \"%1\" was not saved.").arg(waypoint->name()));
        return;
    }
    if (!holdsItsWaypoints(waypointTrack)) {
        delete copy;
        return;
    }
    waypointTrack->qmlWaypoints()->prepend(copy);
    showAndSelectWaypoint(waypointTrack, copy);
}

void GlobalMapHandler::importWaypointsBetweenTracks(GpsTrack *source, GpsTrack *dest)
{
    if (!source || !dest) {
        qWarning("importWaypointsBetweenTracks(): no source or no destination track given");
        return;
    }
    // The copies are made here and handed to the job, which gives them their
    // files and stores them all in one transaction.
    auto copies = std::make_shared<WaypointCopies>();
    QStringList names;
    for (const TrackWaypoint *waypoint : source->qmlWaypoints()->toList()) {
        if (!waypoint->checked())
            continue;
        TrackWaypoint *copy = waypoint->clone(false);
        copy->set_track_id(dest->dbRowId());
        copies->add(copy);
        names << waypoint->name();
    }
    if (names.isEmpty())
        return;
    copies->handOver();
    DatabaseManager *database = m_database;
    const DataFolders folders = m_settings->dataFolders();
    QThread *windowThread = thread();
    const QPointer<GpsTrack> destination(dest);
    m_longOperations.run(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Copying waypoints...")),
        [database, folders, copies, windowThread] { return copies->store(*database, folders, windowThread); },
        [this, copies, names, destination](bool stored) {
            if (!stored) {
                qDeleteAll(copies->take());
                // The source keeps its ticks, so the same press can copy them once the database is free.
                showRefusedWrite(
                    tr("These waypoints were not copied: %1.").arg(GlobalLanguageHandler::quotedNames(names)));
                return;
            }
            if (!destination)
                return;
            takeCopiedWaypoints(destination, copies->take());
        });
}

void GlobalMapHandler::takeCopiedWaypoints(GpsTrack *dest, const QList<TrackWaypoint *> &copies)
{
    {
        SelectionKeeper selection(dest->qmlWaypoints());
        for (TrackWaypoint *copy : copies) {
            if (!holdsItsWaypoints(dest)) {
                delete copy;
                continue;
            }
            dest->qmlWaypoints()->append(copy);
            if (dest->loaded())
                Q_EMIT waypointAdded(dest, copy);
        }
    }
    sortWaypoints(dest);
    Q_EMIT waypointsCopied(dest);
}

void GlobalMapHandler::deleteWaypoints(TrackWaypoint *waypoint, GpsTrack *waypointTrack)
{
    if (!waypointTrack) {
        qWarning("deleteWaypoints(): no track given");
        return;
    }
    QList<TrackWaypoint *> doomed;
    if (waypoint) {
        doomed << waypoint;
    } else {
        for (TrackWaypoint *candidate : waypointTrack->qmlWaypoints()->toList()) {
            if (candidate->checked())
                doomed << candidate;
        }
    }
    if (doomed.isEmpty())
        return;
    // The job gets row ids and file names only; the waypoints stay in the
    // list until their rows have gone.
    const DataFolders folders = m_settings->dataFolders();
    QVector<qlonglong> rowIds;
    QStringList files;
    QStringList names;
    QList<QPointer<TrackWaypoint>> victims;
    for (TrackWaypoint *victim : qAsConst(doomed)) {
        rowIds << victim->dbRowId();
        files << WaypointFiles::placed(*victim, folders);
        names << victim->name();
        victims << victim;
    }
    DatabaseManager *database = m_database;
    const QPointer<GpsTrack> track(waypointTrack);
    m_longOperations.run(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Deleting waypoints...")),
        [database, rowIds, files, folders] {
            // Files go only with the rows that name them.
            if (!database->deleteTrackWaypointRows(rowIds))
                return false;
            WaypointFiles::removeUnnamed(files, *database, folders);
            return true;
        },
        [this, track, victims, names](bool deleted) {
            if (!deleted) {
                // Nothing changed: the waypoints and their ticks stay for another try.
                showRefusedWrite(
                    tr("These waypoints were not deleted: %1.").arg(GlobalLanguageHandler::quotedNames(names)));
                return;
            }
            if (!track)
                return;
            // Unloaded before the list lets them go: their markers on the map
            // go with the unload, before the waypoints they show are deleted.
            QList<TrackWaypoint *> gone;
            for (TrackWaypoint *victim : victims) {
                if (!victim)
                    continue;
                victim->set_dbRowId(-1);
                victim->unload();
                gone << victim;
            }
            SelectionKeeper selection(track->qmlWaypoints());
            track->qmlWaypoints()->remove(gone);
        });
}

void GlobalMapHandler::sortWaypoints(GpsTrack *waypointTrack)
{
    if (!waypointTrack) {
        qWarning("sortWaypoints(): waypointTrack is NULL!");
        return;
    }
    TrackWaypointItemListModel *model = waypointTrack->qmlWaypoints();
    SelectionKeeper selection(model);
    QList<TrackWaypoint *> sorted = model->toList();
    std::sort(sorted.begin(), sorted.end(),
              waypointOrder(m_settings->waypointSortCriteria(), m_settings->waypointSortAscending() != 0));
    // Row moves, so that the views keep their items and only reorder them.
    for (int i = 0; i < sorted.size(); ++i) {
        const int row = model->indexOf(sorted.at(i));
        if (row != i)
            model->move(row, i);
    }
}

void GlobalMapHandler::applyWaypointFilter(GpsTrack *waypointTrack)
{
    if (!waypointTrack) {
        qWarning("applyWaypointFilter(): waypointTrack is NULL!");
        return;
    }
    const GlobalSettings &settings = *m_settings;
    const QString name = settings.waypointFilterName();
    const double fromDistance = m_unitsHandler->convertToKilometers(settings.waypointFilterFromDistance()) * 1000;
    const double toDistance = m_unitsHandler->convertToKilometers(settings.waypointFilterToDistance()) * 1000;
    const double fromAltitude = m_unitsHandler->convertToMeters(settings.waypointFilterFromAltitude());
    const double toAltitude = m_unitsHandler->convertToMeters(settings.waypointFilterToAltitude());
    // The filter's fields take dates to the minute, as the list shows them: the last minute counts whole.
    const DateFilterRange minutes(settings.waypointFilterFromDate(), settings.waypointFilterToDate(),
                                  DateFilterRange::Unit::Minute);
    const auto passes = [&](const TrackWaypoint *waypoint) {
        if (settings.waypointFilterNameChecked() && waypoint->name().indexOf(name, 0, Qt::CaseInsensitive) < 0)
            return false;
        if (settings.waypointFilterCategoryIdChecked()
            && shownWaypointCategoryId(waypoint->wp_cat_id()) != shownWaypointCategoryId(settings.waypointFilterCategoryId()))
            return false;
        // A waypoint without a recorded time has no date to lie within bounds.
        if (settings.waypointFilterDateChecked()) {
            if (!waypoint->hasRecordedTime())
                return false;
            if (!minutes.contains(QDateTime::fromMSecsSinceEpoch(waypoint->time())))
                return false;
        }
        if (settings.waypointFilterDistanceChecked()
            && (waypoint->distance() < fromDistance || waypoint->distance() > toDistance))
            return false;
        if (settings.waypointFilterAltitudeChecked()
            && (waypoint->altitude() < fromAltitude || waypoint->altitude() > toAltitude))
            return false;
        return true;
    };
    SelectionKeeper selection(waypointTrack->qmlWaypoints());
    for (TrackWaypoint *waypoint : waypointTrack->qmlWaypoints()->toList())
        waypoint->set_qml_visible(passes(waypoint));
    waypointTrack->qmlWaypoints()->set_filterInForce(true);
}

void GlobalMapHandler::removeWaypointFilter(GpsTrack *waypointTrack)
{
    if (!waypointTrack) {
        qWarning("removeWaypointFilter(): waypointTrack is NULL!");
        return;
    }
    SelectionKeeper selection(waypointTrack->qmlWaypoints());
    for (TrackWaypoint *waypoint : waypointTrack->qmlWaypoints()->toList())
        waypoint->set_qml_visible(true);
    waypointTrack->qmlWaypoints()->set_filterInForce(false);
}

void GlobalMapHandler::refreshFiltersInForce()
{
    m_trackManager->refreshTrackFilter();
    // Every waypoint list that a page shows or a map holds belongs to a listed track.
    for (GpsTrack *track : m_trackManager->toList()) {
        if (track->qmlWaypoints()->filterInForce())
            applyWaypointFilter(track);
    }
}

QStringList GlobalMapHandler::getSupportedWaypointSortCriteria() const
{
    return {tr("Date/time"), tr("Name"), tr("Distance"), tr("Altitude")};
}

QString GlobalMapHandler::getRandomString() const
{
    return GlobalUtils::getRandomString();
}

QString GlobalMapHandler::getNextAvailableAudioFilename(const QString &ext)
{
    const QString folder = m_settings->mediaCachePath();
    QDir().mkpath(folder);
    // The name is taken by an empty file, so that two notes never share one,
    // which waits for the row of the waypoint that keeps the note.
    WholeFile file(folder);
    file.setArrival(WholeFile::Arrival::AwaitingRow);
    QString path;
    if (file.open(QIODevice::WriteOnly))
        path = file.commitToFreeName(QStringLiteral("audio_%1").arg(GlobalUtils::getRandomString()), ext);
    if (path.isEmpty())
        qWarning().noquote() << "Cannot create a sound note file in " + folder + ": " + file.errorString();
    return path;
}

void GlobalMapHandler::openImagePicker()
{
    const QString file = QFileDialog::getOpenFileName(nullptr, tr("Import photo"), m_settings->lastImageImportPath(),
                                                      tr("Images (*.png *.jpg);;All files (*.*)"));
    if (!file.isEmpty())
        openImagePickerInternal(file);
}

void GlobalMapHandler::openCameraPicker()
{
    qDebug("openCameraPicker(): no camera capture on this platform");
}

void GlobalMapHandler::openImagePickerInternal(const QString &filepath)
{
    const QString folder = m_settings->defaultIconPath();
    m_longOperations.run(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Loading image...")),
        [folder, filepath] {
            return scaleAndSaveIconForImage(folder, filepath, waypointPictureSize, QStringLiteral("wpphoto"),
                                            WholeFile::Arrival::AwaitingRow);
        },
        [this, filepath](const QString &picture) {
            if (picture.isEmpty())
                qWarning().noquote() << "Error saving image to " + picture;
            else
                Q_EMIT waypointImagePicked(filepath, QFileInfo(picture).fileName());
        });
}
