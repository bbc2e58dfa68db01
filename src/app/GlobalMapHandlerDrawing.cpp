// Track drawing: the points of one track edited in memory and stored when
// the drawing is finished.

#include "GlobalMapHandler.h"

#include "DrawingTrackPoint.h"
#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <QQmlObjectListModel.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypointItemListModel.h>

#include <QDateTime>
#include <QtDebug>

namespace {

// A point put before the first point of its segment comes this long before it.
constexpr qint64 LeadTimeMs = 3000;

/// A new drawn point at @p coordinate and @p time; every other value 0.
TrackPoint *newDrawnPoint(const QGeoCoordinate &coordinate, qint64 time)
{
    return new TrackPoint(coordinate.latitude(), coordinate.longitude(), 0, time, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, -1);
}

/// Whether @p track has neither a point nor a waypoint.
bool holdsNothing(const GpsTrack *track)
{
    for (const TrackSegment *segment : qAsConst(track->segments)) {
        if (!segment->points.isEmpty())
            return false;
    }
    return track->waypoints.isEmpty() && track->qmlWaypoints()->isEmpty();
}

/// Distances and statistics after an edit of @p track.
void recomputeTrack(GpsTrack *track)
{
    track->fixTrackDistance();
    track->updateTrackStats(true);
}

} // namespace

bool GlobalMapHandler::isDrawingTrack(const GpsTrack *track, const char *operation) const
{
    if (!track) {
        qWarning("GlobalMapHandler::%s: no track given", operation);
        return false;
    }
    // The list's entries point into the drawn track's segments: editing
    // another track through them would move points between tracks.
    if (track != m_drawingTrack) {
        qWarning("GlobalMapHandler::%s: the track is not being drawn", operation);
        return false;
    }
    return true;
}

void GlobalMapHandler::prepareForTrackDrawing(GpsTrack *track)
{
    if (!track) {
        qWarning("GlobalMapHandler::prepareForTrackDrawing: no track given");
        return;
    }
    endTrackDrawing();
    m_drawingTrack = track;
    m_drawingTrackIsNew = m_trackManager->takeNewDrawingTrack(track);
    // Unloading frees the segments that the entries point into.
    m_drawingTrackUnloaded = connect(track, &GpsTrack::loadedChanged, this, [this](bool loaded) {
        if (!loaded)
            endTrackDrawing();
    });
    m_drawingTrackDestroyed = connect(track, &QObject::destroyed, this, [this] { endTrackDrawing(); });

    QList<DrawingTrackPoint *> entries;
    for (TrackSegment *segment : qAsConst(track->segments)) {
        for (TrackPoint *point : qAsConst(segment->points))
            entries << new DrawingTrackPoint(point, segment);
    }
    m_drawingTrackPoints->append(entries);
    if (track->segments.isEmpty())
        track->appendNewSegment();

    const int selected = m_drawingTrackPoints->count() - 1;
    track->set_selectedTrackPointIndex(selected);
    if (selected < 0) {
        Q_EMIT track->trackPointUpdated(QGeoCoordinate(), -1);
        return;
    }
    Q_EMIT track->trackPointUpdated(m_drawingTrackPoints->at(selected)->trackPoint()->getAsGeoCoordinate(),
                                    selected);
    Q_EMIT selectedDrawingTrackPointChanged(selected);
}

void GlobalMapHandler::addDrawingPointAtIndex(const QGeoCoordinate &coordinate, GpsTrack *track, int index)
{
    if (!isDrawingTrack(track, "addDrawingPointAtIndex"))
        return;
    if (!coordinate.isValid()) {
        qWarning("GlobalMapHandler::addDrawingPointAtIndex: an invalid coordinate adds no point");
        return;
    }
    const int count = m_drawingTrackPoints->count();
    int insertAt = index < 0 ? track->selectedTrackPointIndex() + 1 : index;
    TrackSegment *segment = nullptr;
    TrackPoint *point = nullptr;
    if (insertAt < count) {
        // Before the entry at that index, in its segment.
        const DrawingTrackPoint *next = m_drawingTrackPoints->at(insertAt);
        segment = next->segment();
        const int position = segment->points.indexOf(next->trackPoint());
        if (position < 0) {
            qWarning("indexInSegment=-1 in addDrawingPointAtIndex(). This should not happen!");
            point = newDrawnPoint(coordinate, QDateTime::currentMSecsSinceEpoch());
            segment->points.append(point);
        } else {
            const qint64 after = segment->points.at(position)->time;
            const qint64 time =
                position > 0 ? (segment->points.at(position - 1)->time + after) / 2 : after - LeadTimeMs;
            point = newDrawnPoint(coordinate, time);
            segment->points.insert(position, point);
        }
    } else {
        if (track->segments.isEmpty())
            track->appendNewSegment();
        segment = track->segments.last();
        point = newDrawnPoint(coordinate, QDateTime::currentMSecsSinceEpoch());
        segment->points.append(point);
        insertAt = count;
    }
    m_drawingTrackPoints->insert(insertAt, new DrawingTrackPoint(point, segment));
    track->set_selectedTrackPointIndex(insertAt);
    recomputeTrack(track);
    Q_EMIT selectedDrawingTrackPointChanged(insertAt);
    Q_EMIT track->trackPointAdded(point->getAsGeoCoordinate(), insertAt);
}

void GlobalMapHandler::updateDrawingTrackPoint(const QGeoCoordinate &coordinate, GpsTrack *track, int index)
{
    if (!isDrawingTrack(track, "updateDrawingTrackPoint"))
        return;
    const int resolved = index < 0 ? track->selectedTrackPointIndex() : index;
    if (resolved < 0 || resolved >= m_drawingTrackPoints->count())
        return;
    if (!coordinate.isValid()) {
        qWarning("GlobalMapHandler::updateDrawingTrackPoint: an invalid coordinate moves no point");
        return;
    }
    DrawingTrackPoint *entry = m_drawingTrackPoints->at(resolved);
    entry->set_coordinate(coordinate);
    entry->trackPoint()->setFromGeoCoordinate(coordinate);
    recomputeTrack(track);
    Q_EMIT track->trackPointUpdated(coordinate, resolved);
}

void GlobalMapHandler::changeDrawingSelectedTrackPoint(GpsTrack *track, int index)
{
    if (!isDrawingTrack(track, "changeDrawingSelectedTrackPoint"))
        return;
    if (index < 0 || index >= m_drawingTrackPoints->count())
        return;
    track->set_selectedTrackPointIndex(index);
    // The list made the change itself: it is not told again.
    Q_EMIT track->trackPointUpdated(m_drawingTrackPoints->at(index)->trackPoint()->getAsGeoCoordinate(), index);
}

void GlobalMapHandler::deleteDrawingPointAtIndex(GpsTrack *track, int index)
{
    if (!isDrawingTrack(track, "deleteDrawingPointAtIndex"))
        return;
    const int count = m_drawingTrackPoints->count();
    if (count == 0)
        return;
    int resolved = index < 0 ? track->selectedTrackPointIndex() : index;
    if (resolved < 0 || resolved >= count)
        resolved = count - 1;
    deleteDrawingTrackPointsInternal({m_drawingTrackPoints->at(resolved)}, track);
}

void GlobalMapHandler::deleteSelectedDrawingPoints(GpsTrack *track)
{
    if (!isDrawingTrack(track, "deleteSelectedDrawingPoints"))
        return;
    QList<DrawingTrackPoint *> checked;
    for (DrawingTrackPoint *entry : m_drawingTrackPoints->toList()) {
        if (entry->checked())
            checked << entry;
    }
    // One point always stays.
    if (!checked.isEmpty() && checked.size() == m_drawingTrackPoints->count())
        checked.removeFirst();
    if (!checked.isEmpty())
        deleteDrawingTrackPointsInternal(checked, track);
}

void GlobalMapHandler::deleteDrawingTrackPointsInternal(const QList<DrawingTrackPoint *> &points,
                                                        GpsTrack *track)
{
    const int selectedBefore = track->selectedTrackPointIndex();
    int removedUpToSelection = 0;
    for (DrawingTrackPoint *entry : points) {
        const int row = m_drawingTrackPoints->indexOf(entry);
        if (row < 0)
            continue;
        // Kept, not freed: its row goes when the drawing is finished.
        TrackPoint *point = entry->trackPoint();
        track->deletedTrackPoints.append(point);
        entry->segment()->points.removeOne(point);
        m_drawingTrackPoints->remove(row);
        Q_EMIT track->trackPointRemoved(QGeoCoordinate(), row);
        if (row <= selectedBefore)
            ++removedUpToSelection;
    }

    int selected = selectedBefore - removedUpToSelection;
    const int count = m_drawingTrackPoints->count();
    if (count == 0 || selected >= count)
        selected = count - 1;
    else if (selected < 0)
        selected = 0;
    track->set_selectedTrackPointIndex(selected);
    recomputeTrack(track);
    Q_EMIT selectedDrawingTrackPointChanged(selected);
    Q_EMIT track->trackPointUpdated(
        selected >= 0 ? m_drawingTrackPoints->at(selected)->trackPoint()->getAsGeoCoordinate() : QGeoCoordinate(),
        selected);
}

bool GlobalMapHandler::finishTrackDrawing(GpsTrack *track)
{
    if (!isDrawingTrack(track, "finishTrackDrawing"))
        return false;
    // Both writes are transactions. When the second fails after the first,
    // the removed points are gone from the database and their ids are -1,
    // so finishing again deletes nothing twice and writes the whole edit.
    if (!storeTracks({track}, {drawingOf(track)}, [this, track] {
            return m_database->deleteTrackPoints(track->deletedTrackPoints) && m_database->fullAddTrack(track);
        })) {
        showRefusedWrite(tr("Error while storing the track '%1'. The drawing goes on; finish it again to store it.")
                             .arg(track->name()));
        return false;
    }
    qDeleteAll(track->deletedTrackPoints);
    track->deletedTrackPoints.clear();
    // Its row holds the drawing now: the next start keeps it.
    if (m_settings->newDrawingTrackId() == track->dbRowId())
        m_settings->set_newDrawingTrackId(-1);
    endTrackDrawing();
    return true;
}

void GlobalMapHandler::endTrackDrawing()
{
    disconnect(m_drawingTrackUnloaded);
    disconnect(m_drawingTrackDestroyed);
    m_drawingTrackPoints->clear();
    if (m_drawingTrack)
        m_drawingTrack->set_selectedTrackPointIndex(-1);
    m_drawingTrack.clear();
    m_drawingTrackIsNew = false;
}

bool GlobalMapHandler::endDrawingInProgress()
{
    GpsTrack *track = m_drawingTrack.data();
    // A route's anchor points belong to the route request; nothing of them is stored.
    if (!track || track->isTransient())
        return true;
    if (m_drawingTrackIsNew && holdsNothing(track)) {
        const qlonglong id = track->dbRowId();
        // The rows go where a held database is waited for apart from this
        // thread; then the track manager takes the track out of the list
        // with what goes with it. It holds no file.
        if (m_lastWrites.write([this, track] { return m_database->fullDeleteTrack(track); }))
            m_trackManager->removeDeletedTracks({track});
        m_settings->removeTrackFromLoadedTracksList(id);
        return true;
    }
    return finishTrackDrawing(track);
}
