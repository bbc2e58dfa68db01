/*
 * Formats numbers, positions, sizes and dates through one QLocale that is configured once, in the
 * constructor. Positions and file sizes are built on number(), so they share its fixed decimals
 * and decimal separator. Date and time text is written and read with the same widened format, so
 * that what dateTime() writes readDateTime() can parse.
 */
#include "Notation.h"

#include <QDateTime>

namespace {

/// @p format with every unquoted "yy" that stands alone widened to "yyyy".
QString withFourDigitYears(const QString &format)
{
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
        // Whole runs of a letter are measured, so "dd.MM.yy" becomes "dd.MM.yyyy" while an
        // existing "yyyy" is a run of four and stays.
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

} // namespace

Notation::Notation(const QLocale &locale)
    : m_locale(locale)
{
    // Added to the options the locale already has, which stay in force.
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
}

QString Notation::number(double value, int decimals) const
{
    return m_locale.toString(value, 'f', decimals);
}

QString Notation::significant(double value, int digits) const
{
    // 'g' switches to exponent form for large values: 1234567 with 6 digits gives "1.23457e+06" in
    // the C locale.
    return m_locale.toString(value, 'g', digits);
}

QString Notation::coordinate(double latitude, double longitude, int decimals) const
{
    // "50,1, 8,5" would read as four numbers.
    const QString apart = m_locale.decimalPoint() == QLatin1Char(',') ? QStringLiteral("; ") : QStringLiteral(", ");
    return number(latitude, decimals) + apart + number(longitude, decimals);
}

QString Notation::fileSize(qint64 bytes) const
{
    // 1610612736 bytes are 1536 MiB, past the limit, and come out as 1.50 and "GB".
    const double megabytes = double(bytes) / 1048576.0;
    if (megabytes < 1024.0)
        return number(megabytes, 2) + QLatin1String("MB");
    return number(megabytes / 1024.0, 2) + QLatin1String("GB");
}

QString Notation::dateTimeFormat() const
{
    return withFourDigitYears(m_locale.dateTimeFormat(QLocale::ShortFormat));
}

QString Notation::dateTime(qint64 msecs) const
{
    return m_locale.toString(QDateTime::fromMSecsSinceEpoch(msecs), dateTimeFormat());
}

QDateTime Notation::readDateTime(const QString &text) const
{
    return m_locale.toDateTime(text.trimmed(), dateTimeFormat());
}

QString Notation::date(qint64 msecs) const
{
    return m_locale.toString(QDateTime::fromMSecsSinceEpoch(msecs).date(),
                             withFourDigitYears(m_locale.dateFormat(QLocale::ShortFormat)));
}
