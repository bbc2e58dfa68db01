#pragma once

#include <QString>
#include <QStringRef>
#include <QtGlobal>

/**
 * ISO 8601 date and time texts as GPX, KML and geocache files carry them
 * (xsd:dateTime), converted to and from milliseconds since the epoch.
 *
 * The conversion never goes through the local time zone: a text without a
 * zone designator, or a date alone, is UTC, and a designator such as
 * "+02:00" is honoured, so that "10:00:00+02:00" is 08:00:00 UTC. Fractions
 * of a second may have any number of digits; they are rounded to the nearest
 * millisecond.
 */
namespace IsoDateTime {

/**
 * Reads "YYYY-MM-DD" (a year from 0001 to 9999) optionally followed by "T"
 * (or a space), "hh:mm[:ss[.f…]]" and a designator "Z", "±hh:mm", "±hhmm" or
 * "±hh"; white space around the text is ignored. Returns the milliseconds
 * since the epoch, with @p ok (when given) telling whether the text was such
 * a date and time; an invalid text gives 0.
 */
qint64 toMSecsSinceEpoch(const QStringRef &text, bool *ok = nullptr);
inline qint64 toMSecsSinceEpoch(const QString &text, bool *ok = nullptr)
{
    return toMSecsSinceEpoch(QStringRef(&text), ok);
}

/**
 * Writes @p msecs as "YYYY-MM-DDThh:mm:ssZ" in UTC, with ".mmm" before the
 * "Z" when the milliseconds are not zero.
 */
QString toUtcString(qint64 msecs);

} // namespace IsoDateTime
