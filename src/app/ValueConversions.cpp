#include "ValueConversions.h"

#include <QDateTime>
#include <QUrl>

namespace ValueConversions {

QString shortDateTimeFormat(const QLocale &locale)
{
    const QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    QString widened;
    widened.reserve(format.size() + 2);
    bool quoted = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            widened += c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (!quoted && c == QLatin1Char('y') && run == 2)
            widened += QLatin1String("yyyy");
        else
            widened += format.mid(i, run);
        i += run;
    }
    return widened;
}

QString dateStringFromTime(qint64 msecs, bool includeTime, const QLocale &locale)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs);
    if (!includeTime)
        return time.toString(QStringLiteral("yyyy-MM-dd"));
    return locale.toString(time, shortDateTimeFormat(locale));
}

qint64 timeFromDateString(const QString &text, const QLocale &locale)
{
    const QDateTime time = locale.toDateTime(text, shortDateTimeFormat(locale));
    return time.isValid() ? time.toMSecsSinceEpoch() : -1;
}

QString localFileToUrlString(const QString &localFilename)
{
    return QUrl::fromLocalFile(localFilename).toString();
}

QColor colorFromInt(qint64 color)
{
    return QColor::fromRgba(static_cast<QRgb>(color & 0xffffffff));
}

qint64 intFromColor(const QColor &color)
{
    return static_cast<qint64>(color.rgba());
}

qint64 intFromColorString(const QString &color)
{
    QColor parsed;
    parsed.setNamedColor(color);
    return intFromColor(parsed);
}

} // namespace ValueConversions
