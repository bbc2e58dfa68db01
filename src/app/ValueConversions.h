#pragma once

#include <QColor>
#include <QLocale>
#include <QString>

/**
 * Conversions between the values the database and the records hold and the
 * texts and colours the interface shows. Stateless; any thread.
 */
namespace ValueConversions {

/**
 * @p msecs since the epoch in local time, in the short date and time format
 * of @p locale with a four-digit year (Notation::dateTime) when
 * @p includeTime, else as "yyyy-MM-dd".
 */
QString dateStringFromTime(qint64 msecs, bool includeTime, const QLocale &locale);

/// @p text read in Notation::dateTimeFormat() of @p locale as local time,
/// in milliseconds since the epoch; -1 when it is no such date.
qint64 timeFromDateString(const QString &text, const QLocale &locale);

/// The file URL of the local path, as QUrl writes it by default.
QString localFileToUrlString(const QString &localFilename);

/// The colour of the ARGB value in the low 32 bits of @p color.
QColor colorFromInt(qint64 color);
/// The 32-bit ARGB value of @p color, zero-extended.
qint64 intFromColor(const QColor &color);
/// The ARGB value of a colour text as QColor::setNamedColor reads it (a
/// name or a hexadecimal colour), zero-extended; 0xFF000000 for a text
/// that is no colour, as QColor reads it.
qint64 intFromColorString(const QString &color);

} // namespace ValueConversions
