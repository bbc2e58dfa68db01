#include "DateFilterRange.h"

namespace {

/// The first moment of the day or minute in which @p bound lies, as local time shows it.
QDateTime startOfUnit(const QDateTime &bound, DateFilterRange::Unit unit)
{
    if (!bound.isValid())
        return QDateTime();
    const QDateTime local = bound.toLocalTime();
    if (unit == DateFilterRange::Unit::Day)
        return local.date().startOfDay();
    // Counted back from the moment itself: a local minute that a change of
    // the clocks repeats stays the one the bound lies in.
    const QTime time = local.time();
    return local.addMSecs(-(time.second() * 1000 + time.msec()));
}

/// The first moment after the day or minute in which @p bound lies.
QDateTime endOfUnit(const QDateTime &bound, DateFilterRange::Unit unit)
{
    if (!bound.isValid())
        return QDateTime();
    if (unit == DateFilterRange::Unit::Day)
        return bound.toLocalTime().date().addDays(1).startOfDay();
    return startOfUnit(bound, unit).addSecs(60);
}

} // namespace

DateFilterRange::DateFilterRange(const QDateTime &from, const QDateTime &to, Unit unit)
    : m_start(startOfUnit(from, unit))
    , m_end(endOfUnit(to, unit))
{
}

bool DateFilterRange::contains(const QDateTime &time) const
{
    return m_start.isValid() && m_end.isValid() && time.isValid() && m_start <= time && time < m_end;
}
