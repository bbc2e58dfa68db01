// Opening tracks in the map and making new tracks.

#include "TrackManagerObject.h"

#include "GlobalMapHandler.h"

#include <DatabaseManager.h>
#include <UnstoredWork.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QScopeGuard>
#include <QtDebug>

#include <memory>

namespace {

/**
 * Whether the distance @p stored, read from the database, is @p computed as
 * the database keeps it: to six significant digits.
 */
bool sameStoredDistance(float stored, float computed)
{
    return qAbs(double(stored) - double(computed)) <= 1e-5 * qMax(qAbs(double(stored)), qAbs(double(computed)));
}

} // namespace

void TrackManagerObject::openGpsTrackInMap(GpsTrack *track, bool route, bool fitToViewport)
{
    if (!track) {
        qWarning("TrackManagerObject::openGpsTrackInMap: no track given");
        return;
    }
    openGpsTracksInMap({track}, route ? track->dbRowId() : -1, fitToViewport);
}

void TrackManagerObject::openGpsTracksInMap(const QList<GpsTrack *> &tracks, qlonglong routeId,
                                            bool fitToViewport)
{
    LongOperationRunner &runner = m_handler->longOperations();
    const LongOperationRunner::Operation loading
        = runner.begin(NamedWork("TrackManagerObject", QT_TRANSLATE_NOOP("TrackManagerObject", "Loading track(s)...")));
    loadTracksInternal(tracks, routeId, fitToViewport);
    runner.end(loading);
}

void TrackManagerObject::loadTracksInternal(const QList<GpsTrack *> &tracks, qlonglong routeId,
                                            bool fitToViewport)
{
    QStringList unreadable;
    for (GpsTrack *track : tracks) {
        if (!track)
            continue;
        // An unstored track (row id -1) opened without a route id is the route.
        const bool isRoute = routeId == track->dbRowId();
        if (isRoute) {
            // Only one route is open at a time.
            for (GpsTrack *entry : toList()) {
                if (entry->isRoute()) {
                    entry->unload();
                    m_settings->set_loadedRouteId(-1);
                    break;
                }
            }
        }
        if (!track->isTransient()) {
            if (!m_database->fillTrack(track, true)) {
                track->unload();
                unreadable << track->name();
                continue;
            }
            track->set_isRoute(isRoute);
        }
        track->finializeTrack();
        track->set_loaded(true);
        if (!track->isTransient()) {
            if (isRoute)
                m_settings->set_loadedRouteId(track->dbRowId());
            else
                m_settings->loadedTrackIds.insert(track->dbRowId());
        }
        if (track->duration() == 0) {
            const float storedDistance = track->distance();
            track->fixTrackDistance();
            track->updateTrackStats(true);
            // A summary stored without what its points give (a recording
            // that ended without its stop) is put right by the next save.
            if (!track->isTransient()
                && (track->duration() != 0 || !sameStoredDistance(storedDistance, track->distance())))
                track->set_unsafedChanges(true);
        }
        Q_EMIT trackLoaded(track, createJavascriptPathFromTrack(track), isRoute, fitToViewport);
        if (track->dbRowId() == m_settings->currentTrackId())
            setTrackAsCurrentTrack(track);
    }
    if (!unreadable.isEmpty())
        showError(tr("Error while loading the track(s) %1 from the database.", "", unreadable.size())
                      .arg(GlobalLanguageHandler::quotedNames(unreadable)));
}

QJSValue TrackManagerObject::createJavascriptPathFromTrack(GpsTrack *track) const
{
    QJSEngine *engine = m_handler->getQmlEngine();
    int pointCount = 0;
    for (const TrackSegment *segment : qAsConst(track->segments))
        pointCount += segment->points.size();

    QJSValue path = engine->newArray(uint(pointCount));
    const QString latitude = QStringLiteral("latitude");
    const QString longitude = QStringLiteral("longitude");
    quint32 index = 0;
    for (const TrackSegment *segment : qAsConst(track->segments)) {
        for (const TrackPoint *point : segment->points) {
            QJSValue coordinate = engine->newObject();
            coordinate.setProperty(latitude, point->latitude);
            coordinate.setProperty(longitude, point->longitude);
            path.setProperty(index++, coordinate);
        }
    }
    return path;
}

GpsTrack *TrackManagerObject::createNewEmptyTrack(qlonglong dbRowId)
{
    auto *track = new GpsTrack(0, QString(), QString(), 0, 0, 0, -1, -1, 1.0f, QString(), -1);
    track->set_dbRowId(dbRowId);
    track->set_cat_activity_id(m_settings->defaultTrackCategoryId());
    track->set_time(QDateTime::currentMSecsSinceEpoch());
    track->set_name(m_handler->getDateStringFromTime(track->time(), true));
    return track;
}

GpsTrack *TrackManagerObject::createTrackForDrawing()
{
    std::unique_ptr<GpsTrack> track(createNewEmptyTrack(-1));
    track->set_name(tr("Drawing track") + QLatin1Char(' ') + track->name());
    track->appendNewSegment();
    // An unstored track (row id -1) would open as the route and unload the user's.
    if (!m_database->addTrack(track.get())) {
        showError(GlobalLanguageHandler::refusedWriteMessage(
            tr("Error while storing the new track '%1' in the database.").arg(track->name())));
        return nullptr;
    }
    // Saved now: a program killed before the drawing ends leaves the row empty.
    m_settings->set_newDrawingTrackId(track->dbRowId());
    m_settings->saveSettings();
    track->set_loaded(true);
    GpsTrack *drawing = track.release();
    m_newDrawingTrack = drawing;
    append(drawing);
    setTrackAsCurrentTrack(drawing);
    reselect(drawing);
    openGpsTrackInMap(drawing, false, false);
    // One that could not be read back is unloaded and told of already.
    return drawing->loaded() ? drawing : nullptr;
}

bool TrackManagerObject::takeNewDrawingTrack(const GpsTrack *track)
{
    if (!track || track != m_newDrawingTrack)
        return false;
    m_newDrawingTrack.clear();
    return true;
}

void TrackManagerObject::removeDrawingLeftEmpty()
{
    const qlonglong id = m_settings->newDrawingTrackId();
    // A drawing kept for the database, that waits for it, is stored into the row later.
    if (id < 1 || m_database->unstoredWork().holdsTrack(id))
        return;
    QVector<TrackSegment *> segments;
    QList<TrackWaypoint *> waypoints;
    const auto freeRead = qScopeGuard([&] {
        qDeleteAll(segments);
        qDeleteAll(waypoints);
    });
    if (!m_database->getTrackSegments(id, segments) || !m_database->getTrackWaypoints(id, waypoints))
        return;
    // A segment or a waypoint is content the user made; only the row as the drawing began goes.
    if (GpsTrack *track = getTrackForId(id); track && segments.isEmpty() && waypoints.isEmpty()) {
        // It holds nothing: no file goes with it.
        if (!m_database->fullDeleteTrack(track))
            return;
        removeDeletedTracks({track});
        m_settings->removeTrackFromLoadedTracksList(id);
    }
    m_settings->set_newDrawingTrackId(-1);
}

GpsTrack *TrackManagerObject::createTransientTrack()
{
    GpsTrack *track = createNewEmptyTrack(-1);
    track->set_isRoute(true);
    track->appendNewSegment();
    track->set_loaded(true);
    track->set_isTransient(true);
    openGpsTrackInMap(track, true, false);
    return track;
}
