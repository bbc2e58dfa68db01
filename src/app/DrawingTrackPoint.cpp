/*
 * Copies the point's position once, at construction; the setter and toString() then work on that
 * copy, so a later move of the track point does not show here by itself. Without a point the
 * coordinate starts invalid.
 */
#include "DrawingTrackPoint.h"

#include <PropertyAssign.h>
#include <TrackPoint.h>

DrawingTrackPoint::DrawingTrackPoint(TrackPoint *point, TrackSegment *segment, QObject *parent)
    : QObject(parent)
    , m_coordinate(point ? point->getAsGeoCoordinate() : QGeoCoordinate())
    , m_point(point)
    , m_segment(segment)
{
}

QString DrawingTrackPoint::toString() const
{
    // A latitude of 48.1234567 comes out as 48.1235, too coarse to restore the position from.
    return QStringLiteral("%1,%2").arg(m_coordinate.latitude()).arg(m_coordinate.longitude());
}

bool DrawingTrackPoint::set_coordinate(const QGeoCoordinate &coordinate)
{
    return PropertyAssign::assign(this, m_coordinate, coordinate, &DrawingTrackPoint::coordinateChanged);
}

bool DrawingTrackPoint::set_checked(bool checked)
{
    return PropertyAssign::assign(this, m_checked, checked, &DrawingTrackPoint::checkedChanged);
}
