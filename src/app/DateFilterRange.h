#pragma once

#include <QDateTime>

/**
 * The time that a date filter's two bounds take in, each bound whole.
 *
 * A filter's fields show and take their dates to a unit: the track filter's
 * to the day, the waypoint filter's to the minute. A bound stands for the
 * whole day or minute that the field shows for it, in local time: a filter
 * from 15 June to 17 June takes in 17 June 08:00, and one to 08:00 takes in
 * 08:00:30, a time the list shows as 08:00. The bounds themselves are not
 * changed: the settings keep them as they were typed.
 */
class DateFilterRange
{
public:
    /// The unit in which a filter's fields show and take dates.
    enum class Unit { Day, Minute };

    /// From the start of @p from's @p unit to the end of @p to's.
    DateFilterRange(const QDateTime &from, const QDateTime &to, Unit unit);

    /// The first moment taken in; invalid when the lower bound is.
    QDateTime start() const { return m_start; }
    /// The first moment after those taken in; invalid when the upper bound is.
    QDateTime end() const { return m_end; }
    /// Whether @p time lies from start() up to, not including, end(); never with an invalid bound.
    bool contains(const QDateTime &time) const;

private:
    QDateTime m_start;
    QDateTime m_end;
};
