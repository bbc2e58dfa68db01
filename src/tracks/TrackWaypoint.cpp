/*
 * Holds the data of one waypoint and offers it to listeners through change signals. The setters
 * hand the member, the new value and the matching signal to a shared helper and return its result;
 * the time takes a variant that also follows hasRecordedTime(), which is derived from it. The
 * position can be read and written as one coordinate on top of the separate fields. The static
 * comparisons order pointers to waypoints for sorting and read the stored values as they are at
 * that moment.
 */
#include "TrackWaypoint.h"

#include "PropertyAssign.h"
#include "TrackSegment.h"

#include <QtDebug>

#include <limits>

using PropertyAssign::assign;

namespace {

/// The time a waypoint sorts by: below every real one without a recorded time.
qlonglong sortingTime(const TrackWaypoint *waypoint)
{
    // All times before the GPS epoch become one value, so such waypoints compare as equal. They
    // come first in ascending order and last in descending order.
    return waypoint->hasRecordedTime() ? waypoint->time() : std::numeric_limits<qlonglong>::min();
}

} // namespace

TrackWaypoint::TrackWaypoint(double latitude, double longitude, qlonglong track_id,
                             const QString &name, const QString &description, const QString &icon,
                             float altitude, qlonglong time, qlonglong wp_cat_id,
                             const QString &url, bool visible, const QString &attachment,
                             const QString &attachment2, WaypointAttachment attachment_type,
                             float distance, qlonglong dbRowId, const QVariantMap &specialFields,
                             QObject *parent)
    : QObject(parent)
    , m_latitude(latitude)
    , m_longitude(longitude)
    , m_track_id(track_id)
    , m_name(name)
    , m_description(description)
    , m_icon(icon)
    , m_altitude(altitude)
    , m_time(time)
    , m_wp_cat_id(wp_cat_id)
    , m_url(url)
    , m_visible(visible)
    , m_attachment(attachment)
    , m_attachment2(attachment2)
    , m_attachment_type(attachment_type)
    , m_distance(distance)
    , m_dbRowId(dbRowId)
    , m_specialFields(specialFields)
{
}

// Like the other setters, it names the signal that belongs to its member. A new setter needs the
// matching pair, or listeners of the property are told of the wrong one.
bool TrackWaypoint::set_latitude(double latitude)
{
    return assign(this, m_latitude, latitude, &TrackWaypoint::latitudeChanged);
}

bool TrackWaypoint::set_longitude(double longitude)
{
    return assign(this, m_longitude, longitude, &TrackWaypoint::longitudeChanged);
}

bool TrackWaypoint::set_track_id(qlonglong track_id)
{
    return assign(this, m_track_id, track_id, &TrackWaypoint::track_idChanged);
}

bool TrackWaypoint::set_name(const QString &name)
{
    return assign(this, m_name, name, &TrackWaypoint::nameChanged);
}

bool TrackWaypoint::set_description(const QString &description)
{
    return assign(this, m_description, description, &TrackWaypoint::descriptionChanged);
}

bool TrackWaypoint::set_icon(const QString &icon)
{
    return assign(this, m_icon, icon, &TrackWaypoint::iconChanged);
}

bool TrackWaypoint::set_altitude(float altitude)
{
    return assign(this, m_altitude, altitude, &TrackWaypoint::altitudeChanged);
}

bool TrackWaypoint::set_time(qlonglong time)
{
    // hasRecordedTime() has no member of its own and changes only through m_time, so its signal
    // has to be tied to this setter. Going from 0 to a present-day time turns it from false to
    // true; going from one present-day time to another leaves it true.
    return PropertyAssign::assignFollowedBy(this, m_time, time, &TrackWaypoint::timeChanged,
                                            &TrackWaypoint::hasRecordedTime, &TrackWaypoint::hasRecordedTimeChanged);
}

bool TrackWaypoint::hasRecordedTime() const
{
    // Uses the same limit as the track segments, so waypoints and points agree on what a recorded
    // time is.
    return TrackSegment::isRecordedTime(m_time);
}

bool TrackWaypoint::set_wp_cat_id(qlonglong wp_cat_id)
{
    return assign(this, m_wp_cat_id, wp_cat_id, &TrackWaypoint::wp_cat_idChanged);
}

bool TrackWaypoint::set_url(const QString &url)
{
    return assign(this, m_url, url, &TrackWaypoint::urlChanged);
}

bool TrackWaypoint::set_visible(bool visible)
{
    return assign(this, m_visible, visible, &TrackWaypoint::visibleChanged);
}

bool TrackWaypoint::set_attachment(const QString &attachment)
{
    return assign(this, m_attachment, attachment, &TrackWaypoint::attachmentChanged);
}

bool TrackWaypoint::set_attachment2(const QString &attachment2)
{
    return assign(this, m_attachment2, attachment2, &TrackWaypoint::attachment2Changed);
}

bool TrackWaypoint::set_attachment_type(TrackWaypoint::WaypointAttachment attachment_type)
{
    return assign(this, m_attachment_type, attachment_type, &TrackWaypoint::attachment_typeChanged);
}

bool TrackWaypoint::set_distance(float distance)
{
    return assign(this, m_distance, distance, &TrackWaypoint::distanceChanged);
}

bool TrackWaypoint::set_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &TrackWaypoint::dbRowIdChanged);
}

bool TrackWaypoint::set_specialFields(const QVariantMap &specialFields)
{
    return assign(this, m_specialFields, specialFields, &TrackWaypoint::specialFieldsChanged);
}

bool TrackWaypoint::set_checked(bool checked)
{
    return assign(this, m_checked, checked, &TrackWaypoint::checkedChanged);
}

bool TrackWaypoint::set_qml_visible(bool qml_visible)
{
    return assign(this, m_qml_visible, qml_visible, &TrackWaypoint::qml_visibleChanged);
}

// Lowers the flag only; the other members keep their values. The signal is sent even when the flag
// was already false.
void TrackWaypoint::unload()
{
    m_loaded = false;
    Q_EMIT loadedChanged(m_loaded);
}

QGeoCoordinate TrackWaypoint::getPositionAsGeoCoordinate() const
{
    // The default position (-200, -200) lies outside the valid range, so the
    // coordinate comes out invalid.
    return QGeoCoordinate(m_latitude, m_longitude, double(m_altitude));
}

void TrackWaypoint::setPositionFromGeoCoordinate(const QGeoCoordinate &coordinate)
{
    // Checked before either setter runs, so the position is replaced as a whole or not at all.
    // Valid means a latitude within ±90 and a longitude within ±180 degrees.
    if (!coordinate.isValid()) {
        qWarning("TrackWaypoint: an invalid coordinate leaves the waypoint where it is");
        return;
    }
    // The values are set one after the other, so a directly connected receiver of latitudeChanged
    // can still see the old longitude. The coordinate's altitude is not taken over, although
    // getPositionAsGeoCoordinate() includes it.
    set_latitude(coordinate.latitude());
    set_longitude(coordinate.longitude());
}

TrackWaypoint *TrackWaypoint::clone(bool keepIds) const
{
    // keepIds decides about the row id alone; the track id and the category id are copied either
    // way. The checked, qml_visible and loaded states are not passed on, and neither is the
    // parent, so the copy does not share this waypoint's owner.
    return new TrackWaypoint(m_latitude, m_longitude, m_track_id, m_name, m_description, m_icon,
                             m_altitude, m_time, m_wp_cat_id, m_url, m_visible, m_attachment,
                             m_attachment2, m_attachment_type, m_distance,
                             keepIds ? m_dbRowId : -1, m_specialFields);
}

void TrackWaypoint::printStats() const
{
    // QString::number() gives six significant digits by default, so a latitude of 48.123456
    // appears as 48.1235: enough to recognise a place, not to restore it. The special fields are
    // left out.
    qDebug().noquote().nospace()
        << "TrackWaypoint: lat: " << QString::number(m_latitude)
        << ", lon: " << QString::number(m_longitude) << ", track_id: " << m_track_id
        << ", name: " << m_name << ", desc: " << m_description << ", icon: " << m_icon
        << ", alt: " << QString::number(double(m_altitude)) << ", time: " << m_time
        << ", wpcat: " << m_wp_cat_id << ", url: " << m_url << ", visible: " << int(m_visible)
        << ", attachment: " << m_attachment << ", attachment2: " << m_attachment2
        << ", attachment_type: " << int(m_attachment_type)
        << ", distance: " << QString::number(double(m_distance)) << ", dbRowId: " << m_dbRowId;
}

bool TrackWaypoint::compare_name_asc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    // Compares character codes without regard to case, not by the rules of a language: "home" and
    // "Home" are equal, and "Ä" comes after "Z".
    return QString::compare(left->m_name, right->m_name, Qt::CaseInsensitive) < 0;
}

bool TrackWaypoint::compare_name_dsc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    // Written with > rather than as the negation of the ascending form, which would be true for
    // equal names. Sorting functions such as std::sort need false for equal elements; this holds
    // for all the descending comparisons here.
    return QString::compare(left->m_name, right->m_name, Qt::CaseInsensitive) > 0;
}

bool TrackWaypoint::compare_date_asc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    return sortingTime(left) < sortingTime(right);
}

bool TrackWaypoint::compare_date_dsc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    return sortingTime(left) > sortingTime(right);
}

bool TrackWaypoint::compare_distance_asc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    // Reads the stored distance and computes nothing, so distances have to be brought up to date
    // before sorting and must not change while it runs.
    return left->m_distance < right->m_distance;
}

bool TrackWaypoint::compare_distance_dsc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    return left->m_distance > right->m_distance;
}

bool TrackWaypoint::compare_altitude_asc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    // Waypoints at the same altitude are equal in both directions, so their order among themselves
    // is kept only by a stable sort.
    return left->m_altitude < right->m_altitude;
}

bool TrackWaypoint::compare_altitude_dsc(const TrackWaypoint *left, const TrackWaypoint *right)
{
    return left->m_altitude > right->m_altitude;
}
