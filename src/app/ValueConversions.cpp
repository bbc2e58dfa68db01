/*
 * Converts times, paths and colours one value at a time; text with a time is written and read
 * through Notation, so both directions need the same locale.
 */
#include "ValueConversions.h"

#include <Notation.h>

#include <QDateTime>
#include <QUrl>

namespace ValueConversions {

QString dateStringFromTime(qint64 msecs, bool includeTime, const QLocale &locale)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs);
    if (!includeTime)
        return time.toString(QStringLiteral("yyyy-MM-dd"));
    return Notation(locale).dateTime(msecs);
}

qint64 timeFromDateString(const QString &text, const QLocale &locale)
{
    const QDateTime time = Notation(locale).readDateTime(text);
    return time.isValid() ? time.toMSecsSinceEpoch() : -1;
}

QString localFileToUrlString(const QString &localFilename)
{
    return QUrl::fromLocalFile(localFilename).toString();
}

QColor colorFromInt(qint64 color)
{
    // fromRgba keeps the alpha byte, which QColor's own QRgb constructor ignores: 0x80FF0000 stays
    // half-transparent red.
    return QColor::fromRgba(static_cast<QRgb>(color & 0xffffffff));
}

qint64 intFromColor(const QColor &color)
{
    // QRgb is unsigned, so opaque black becomes 4278190080, not a negative number.
    return static_cast<qint64>(color.rgba());
}

qint64 intFromColorString(const QString &color)
{
    QColor parsed;
    parsed.setNamedColor(color);
    return intFromColor(parsed);
}

} // namespace ValueConversions
