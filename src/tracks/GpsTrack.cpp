/*
 * Holds a track's properties, segments and waypoints, and computes its totals, end points and
 * viewport from them. Waypoints live in two places: a raw list that is filled first, and the model
 * that finializeTrack() moves them into and that the viewport and the object list read. Point
 * distances come from fixTrackDistance(), while updateTrackStats() adds up the segments' totals.
 * unload() drops the content but keeps the track's own fields, such as name and totals. The static
 * comparison functions order lists of tracks by name, date, distance or duration.
 */
#include "GpsTrack.h"

#include "PropertyAssign.h"
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackWaypoint.h"

#include <QtDebug>

using PropertyAssign::assign;

namespace {

// Waypoints still in the raw list are absent from the model the caller is about to read. This only
// warns; it does not move them.
void warnUnfinalised(const QList<TrackWaypoint *> &waypoints)
{
    if (!waypoints.isEmpty())
        qWarning("GpsTrack::getWaypoints: waypoints is not empty. Was finializeTrack() called?");
}

QGeoCoordinate positionOf(const TrackPoint *point)
{
    return QGeoCoordinate(point->latitude, point->longitude, double(point->altitude));
}

/// The duration a track sorts by: below every real one without recorded times.
qlonglong sortingDuration(const GpsTrack *track)
{
    // Even a recorded track of duration 0 sorts above -1, so tracks without times come first in
    // ascending order and last in descending order.
    return track->hasRecordedTimes() ? track->duration() : -1;
}

} // namespace

// The waypoint model is created as a child of the track, so QObject deletes it with the track and
// it needs no delete of its own.
GpsTrack::GpsTrack(qlonglong time, const QString &name, const QString &description,
                   qlonglong duration, float distance, qlonglong cat_activity_id, qlonglong color,
                   int line_width, float opacity, const QString &texture, qlonglong dbRowId,
                   QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_description(description)
    , m_time(time)
    , m_duration(duration)
    , m_distance(distance)
    , m_cat_activity_id(cat_activity_id)
    , m_color(color)
    , m_line_width(line_width)
    , m_opacity(opacity)
    , m_texture(texture)
    , m_dbRowId(dbRowId)
    , m_waypointModel(new TrackWaypointItemListModel(this))
{
}

// The track owns the points in deletedTrackPoints, its segments and the raw waypoints.
// finializeTrack() empties the raw list when it fills the model, so a waypoint it moved is not
// reached through both lists.
GpsTrack::~GpsTrack()
{
    qDeleteAll(deletedTrackPoints);
    qDeleteAll(segments);
    qDeleteAll(waypoints);
    m_waypointModel->clear();
}

// The plain setters from here on leave comparing, storing and signalling to
// PropertyAssign::assign() and return its result.
bool GpsTrack::set_name(const QString &name)
{
    return assign(this, m_name, name, &GpsTrack::nameChanged);
}

bool GpsTrack::set_description(const QString &description)
{
    return assign(this, m_description, description, &GpsTrack::descriptionChanged);
}

// hasRecordedTimes() is derived from the time and has no setter, so its getter and change signal
// are passed along with those of the time.
bool GpsTrack::set_time(qlonglong time)
{
    return PropertyAssign::assignFollowedBy(this, m_time, time, &GpsTrack::timeChanged, &GpsTrack::hasRecordedTimes,
                                            &GpsTrack::hasRecordedTimesChanged);
}

bool GpsTrack::hasRecordedTimes() const
{
    return TrackSegment::isRecordedTime(m_time);
}

bool GpsTrack::set_duration(qlonglong duration)
{
    return assign(this, m_duration, duration, &GpsTrack::durationChanged);
}

bool GpsTrack::set_distance(float distance)
{
    return assign(this, m_distance, distance, &GpsTrack::distanceChanged);
}

bool GpsTrack::set_cat_activity_id(qlonglong cat_activity_id)
{
    return assign(this, m_cat_activity_id, cat_activity_id, &GpsTrack::cat_activity_idChanged);
}

bool GpsTrack::set_color(qlonglong color)
{
    return assign(this, m_color, color, &GpsTrack::colorChanged);
}

bool GpsTrack::set_line_width(int line_width)
{
    return assign(this, m_line_width, line_width, &GpsTrack::line_widthChanged);
}

bool GpsTrack::set_opacity(float opacity)
{
    return assign(this, m_opacity, opacity, &GpsTrack::opacityChanged);
}

bool GpsTrack::set_texture(const QString &texture)
{
    return assign(this, m_texture, texture, &GpsTrack::textureChanged);
}

bool GpsTrack::set_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &GpsTrack::dbRowIdChanged);
}

bool GpsTrack::set_loaded(bool loaded)
{
    return assign(this, m_loaded, loaded, &GpsTrack::loadedChanged);
}

bool GpsTrack::set_isRoute(bool isRoute)
{
    return assign(this, m_isRoute, isRoute, &GpsTrack::isRouteChanged);
}

bool GpsTrack::set_checked(bool checked)
{
    return assign(this, m_checked, checked, &GpsTrack::checkedChanged);
}

bool GpsTrack::set_visible(bool visible)
{
    return assign(this, m_visible, visible, &GpsTrack::visibleChanged);
}

bool GpsTrack::set_unsafedChanges(bool unsafedChanges)
{
    return assign(this, m_unsafedChanges, unsafedChanges, &GpsTrack::unsafedChangesChanged);
}

bool GpsTrack::update_requiresUnload(bool requiresUnload)
{
    return assign(this, m_requiresUnload, requiresUnload, &GpsTrack::requiresUnloadChanged);
}

bool GpsTrack::set_isTransient(bool isTransient)
{
    return assign(this, m_isTransient, isTransient, &GpsTrack::isTransientChanged);
}

bool GpsTrack::set_startRecording(bool startRecording)
{
    return assign(this, m_startRecording, startRecording, &GpsTrack::startRecordingChanged);
}

bool GpsTrack::set_selectedTrackPointIndex(int selectedTrackPointIndex)
{
    return assign(this, m_selectedTrackPointIndex, selectedTrackPointIndex,
                  &GpsTrack::selectedTrackPointIndexChanged);
}

// Rebuilds both totals from zero, so a track without segments ends at 0 and 0. Without
// updateSegments the figures already held by the segments are summed as they stand.
void GpsTrack::updateTrackStats(bool updateSegments)
{
    m_duration = 0;
    m_distance = 0;
    for (TrackSegment *segment : qAsConst(segments)) {
        if (updateSegments)
            segment->updateSegmentStats();
        m_duration += segment->duration;
        // The addition is done in double but stored back as float after each segment, so the total
        // keeps single precision.
        m_distance = float(double(m_distance) + double(segment->distance));
    }
    // Emitted even when the totals came out the same, and only after both are final, so that a
    // slot on the distance also reads the new duration.
    Q_EMIT distanceChanged(m_distance);
    Q_EMIT durationChanged(m_duration);
}

// Frees segments and waypoints while the track object itself stays. Pointers to its segments or
// raw waypoints are dangling afterwards. deletedTrackPoints is not touched here; the destructor
// frees it.
void GpsTrack::unload()
{
    qDeleteAll(segments);
    segments.clear();

    for (TrackWaypoint *waypoint : qAsConst(waypoints)) {
        // Unloading comes before the delete, while the waypoint is still whole for whoever reacts
        // to it.
        waypoint->unload();
        delete waypoint;
    }
    waypoints.clear();

    // Map markers remove themselves when their waypoint unloads.
    for (TrackWaypoint *waypoint : m_waypointModel->toList()) {
        if (waypoint)
            waypoint->unload();
    }
    m_waypointModel->clear();

    // The old flags are kept because both are cleared before the first signal goes out: a slot run
    // by any of the three signals finds the track neither loaded nor a route. The old values then
    // decide whether a change is announced.
    const bool wasLoaded = m_loaded;
    const bool wasRoute = m_isRoute;
    m_loaded = false;
    m_isRoute = false;
    update_requiresUnload(false);
    if (wasLoaded)
        Q_EMIT loadedChanged(false);
    if (wasRoute)
        Q_EMIT isRouteChanged(false);
}

TrackWaypointItemListModel *GpsTrack::getWaypoints(bool checkConsistency)
{
    if (checkConsistency)
        warnUnfinalised(waypoints);
    return m_waypointModel;
}

QList<QObject *> GpsTrack::getWaypointsAsObjectList(bool checkConsistency)
{
    if (checkConsistency)
        warnUnfinalised(waypoints);
    QList<QObject *> list;
    list.reserve(m_waypointModel->size());
    for (TrackWaypoint *waypoint : m_waypointModel->toList())
        list.append(waypoint);
    return list;
}

// Hands the raw waypoints over to the model. Clearing the raw list is part of the handover:
// otherwise unload() or the destructor would delete waypoints that the model still lists, and a
// second call would append them again.
void GpsTrack::finializeTrack()
{
    if (waypoints.isEmpty())
        return;
    m_waypointModel->append(waypoints);
    waypoints.clear();
}

// Empty segments are skipped, such as one just added by appendNewSegment(). A track without any
// point gives an invalid coordinate, which callers can test with isValid().
QGeoCoordinate GpsTrack::getTrackStart() const
{
    for (const TrackSegment *segment : segments) {
        if (!segment->points.isEmpty())
            return positionOf(segment->points.first());
    }
    return QGeoCoordinate();
}

// Walks the segments backwards, so an empty last segment does not hide the end of the one before
// it.
QGeoCoordinate GpsTrack::getTrackEnd() const
{
    for (auto it = segments.crbegin(); it != segments.crend(); ++it) {
        if (!(*it)->points.isEmpty())
            return positionOf((*it)->points.last());
    }
    return QGeoCoordinate();
}

QGeoRectangle GpsTrack::getTrackViewport() const
{
    // Both corners start invalid, and the first position seen sets them. With no point and no
    // placed waypoint they stay so, and the rectangle is invalid too.
    QGeoCoordinate topLeft;
    QGeoCoordinate bottomRight;
    for (const TrackSegment *segment : segments) {
        for (const TrackPoint *point : segment->points)
            getTopLeftBottomRightGeoPoints(topLeft, bottomRight, point->latitude, point->longitude);
    }
    for (const TrackWaypoint *waypoint : m_waypointModel->toList()) {
        // A waypoint still without a position (-200, -200) must not stretch
        // the view over the whole world.
        if (waypoint && waypoint->getPositionAsGeoCoordinate().isValid())
            getTopLeftBottomRightGeoPoints(topLeft, bottomRight, waypoint->latitude(),
                                           waypoint->longitude());
    }
    return QGeoRectangle(topLeft, bottomRight);
}

// The track owns the new segment through the list; unload() or the destructor deletes it.
void GpsTrack::appendNewSegment()
{
    segments.append(new TrackSegment());
}

// Makes a deep copy without a parent, which the caller owns. Without keepIds its row id is -1, and
// the same choice is passed on to segments and waypoints. Flags such as loaded, isRoute, checked
// and visible are not carried over.
GpsTrack *GpsTrack::clone(bool keepIds) const
{
    auto *copy = new GpsTrack(m_time, m_name, m_description, m_duration, m_distance,
                              m_cat_activity_id, m_color, m_line_width, m_opacity, m_texture,
                              keepIds ? m_dbRowId : -1);
    copy->segments.reserve(segments.size());
    for (const TrackSegment *segment : segments)
        copy->segments.append(segment->clone(keepIds));
    // Raw and model waypoints are copied each into their own list, so a track not yet finalised
    // gives a copy that still needs finializeTrack().
    for (const TrackWaypoint *waypoint : waypoints)
        copy->waypoints.append(waypoint->clone(keepIds));
    for (const TrackWaypoint *waypoint : m_waypointModel->toList()) {
        if (waypoint)
            copy->m_waypointModel->append(waypoint->clone(keepIds));
    }
    return copy;
}

void GpsTrack::printStats() const
{
    // QString::number() writes six significant digits by default: a distance of 12345.678 prints
    // as 12345.7.
    qDebug().noquote().nospace()
        << "GpsTrack: name: " << m_name << ", desc: " << m_description << ", time: " << m_time
        << ", duration: " << m_duration << ", distance: " << QString::number(double(m_distance))
        << ", cat: " << m_cat_activity_id << ", color: " << m_color
        << ", line width: " << m_line_width << ", opacity: " << QString::number(double(m_opacity))
        << ", texture: " << m_texture << ", dbRowId: " << m_dbRowId;
    for (const TrackSegment *segment : segments)
        segment->printStats();
    for (const TrackWaypoint *waypoint : m_waypointModel->toList()) {
        if (waypoint)
            waypoint->printStats();
    }
}

// The methods here do not take this mutex themselves, so it protects only callers that put their
// access between lockTrack() and unlockTrack().
void GpsTrack::lockTrack()
{
    m_trackMutex.lock();
}

void GpsTrack::unlockTrack()
{
    m_trackMutex.unlock();
}

// Sets each point's distance to the metres from the point before it, not a running total: three
// points 100 m apart get 0, 100 and 100. Altitude is left out of the coordinates, so climbs add
// nothing.
void GpsTrack::fixTrackDistance()
{
    for (TrackSegment *segment : qAsConst(segments)) {
        // Starts invalid anew for each segment, so its first point gets 0 and the gap between two
        // segments is not counted as distance.
        QGeoCoordinate previous;
        for (TrackPoint *point : qAsConst(segment->points)) {
            const QGeoCoordinate here(point->latitude, point->longitude);
            point->distance = previous.isValid() ? float(previous.distanceTo(here)) : 0.0f;
            previous = here;
        }
    }
}

// Translates an index counted through all segments into a segment and an index within it. With
// segments of 3 and 4 points, index 5 passes the first, leaving 3 points before, and gives the
// second segment with index 2.
TrackSegment *GpsTrack::findSegmentForTrackPointIndex(int index, int &indexInSegment) const
{
    // Here indexInSegment is left unset, so callers must check for null before they use it.
    if (segments.isEmpty())
        return nullptr;
    int before = 0;
    for (TrackSegment *segment : segments) {
        if (before + segment->points.size() >= index) {
            indexInSegment = index - before;
            return segment;
        }
        before += segment->points.size();
    }
    indexInSegment = 0;
    return segments.last();
}

// Stretches the two corners to take in one more position. Top left holds the highest latitude and
// lowest longitude, bottom right the opposite: after (46, 11) and (47, 12) they are (47, 11) and
// (46, 12).
void GpsTrack::getTopLeftBottomRightGeoPoints(QGeoCoordinate &topLeft,
                                              QGeoCoordinate &bottomRight, double latitude,
                                              double longitude)
{
    if (!topLeft.isValid())
        topLeft = QGeoCoordinate(latitude, longitude);
    if (!bottomRight.isValid())
        bottomRight = QGeoCoordinate(latitude, longitude);
    if (latitude > topLeft.latitude())
        topLeft.setLatitude(latitude);
    if (latitude < bottomRight.latitude())
        bottomRight.setLatitude(latitude);
    if (longitude < topLeft.longitude())
        topLeft.setLongitude(longitude);
    if (longitude > bottomRight.longitude())
        bottomRight.setLongitude(longitude);
}

// Like the other comparisons this is a strict order, false for equal values, as std::sort
// requires. Case is ignored, so "Alps" and "alps" rank as equal.
bool GpsTrack::compare_name_asc(const GpsTrack *left, const GpsTrack *right)
{
    return QString::compare(left->m_name, right->m_name, Qt::CaseInsensitive) < 0;
}

bool GpsTrack::compare_name_dsc(const GpsTrack *left, const GpsTrack *right)
{
    // The descending forms turn the comparison round instead of negating the ascending one, which
    // would give true for equal tracks.
    return QString::compare(left->m_name, right->m_name, Qt::CaseInsensitive) > 0;
}

bool GpsTrack::compare_date_asc(const GpsTrack *left, const GpsTrack *right)
{
    return left->m_time < right->m_time;
}

bool GpsTrack::compare_date_dsc(const GpsTrack *left, const GpsTrack *right)
{
    return left->m_time > right->m_time;
}

bool GpsTrack::compare_distance_asc(const GpsTrack *left, const GpsTrack *right)
{
    return left->m_distance < right->m_distance;
}

bool GpsTrack::compare_distance_dsc(const GpsTrack *left, const GpsTrack *right)
{
    return left->m_distance > right->m_distance;
}

// Compares through sortingDuration() rather than the stored duration, so that tracks without
// recorded times stay together at one end.
bool GpsTrack::compare_duration_asc(const GpsTrack *left, const GpsTrack *right)
{
    return sortingDuration(left) < sortingDuration(right);
}

bool GpsTrack::compare_duration_dsc(const GpsTrack *left, const GpsTrack *right)
{
    return sortingDuration(left) > sortingDuration(right);
}
