/*
 * Converts date-time texts to milliseconds since 1970 and back with integer arithmetic alone.
 * Reading moves one Scanner from left to right over the trimmed text, through date, optional time
 * and optional zone, and each step starts where the one before it stopped. The fields are
 * range-checked, then counted into days by daysFromCivil. Writing splits the count into whole days
 * and a rest, and civilFromDays turns the days back into a date.
 */
#include "IsoDateTime.h"

namespace {

constexpr qint64 MSecsPerDay = 86400000;

// Days from 1970-01-01 to the given civil date of the proleptic Gregorian
// calendar (valid for every year the parser accepts).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // The year is counted from March, so that a leap day falls at its end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so a negative year is shifted first to round down: year -1
    // gives -400 / 400 = -1, not 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    // The fraction yields the days before each month counted from March: April (1) gives 155 / 5 =
    // 31, May (2) gives 308 / 5 = 61.
    const qint64 dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and the epoch.
    // For 1970-01-01 the era is 4 and dayOfEra 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate
{
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters on the last day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const qint64 yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of daysFromCivil: day 30 gives 152 / 153 = 0 (March), day 31 gives
    // 157 / 153 = 1 (April).
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(qint64 year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must already be known to lie in 1 to 12.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// A cursor over the text that reads fixed-width digit fields.
class Scanner
{
public:
    Scanner(const QChar *begin, const QChar *end)
        : m_pos(begin)
        , m_end(end)
    {
    }

    bool atEnd() const { return m_pos == m_end; }
    QChar peek() const { return atEnd() ? QChar() : *m_pos; }
    // Does not check for the end; call it after peek() has shown a character.
    void skip() { ++m_pos; }

    bool take(char c)
    {
        if (peek() != QLatin1Char(c))
            return false;
        ++m_pos;
        return true;
    }

    /// Reads exactly @p width digits.
    bool digits(int width, int *value)
    {
        // Checking the length first lets the loop read without testing for the end. A failure at a
        // non-digit leaves the cursor inside the field, so the caller has to give up.
        if (m_end - m_pos < width)
            return false;
        int result = 0;
        for (int i = 0; i < width; ++i, ++m_pos) {
            const ushort c = m_pos->unicode();
            if (c < '0' || c > '9')
                return false;
            result = result * 10 + (c - '0');
        }
        *value = result;
        return true;
    }

    bool atDigit() const { return !atEnd() && m_pos->unicode() >= '0' && m_pos->unicode() <= '9'; }

    /// Reads between @p minWidth and @p maxWidth digits.
    bool number(int minWidth, int maxWidth, qint64 *value)
    {
        qint64 result = 0;
        int width = 0;
        while (width < maxWidth && atDigit()) {
            result = result * 10 + (m_pos->unicode() - '0');
            ++m_pos;
            ++width;
        }
        *value = result;
        // A digit left over fails the number: with a width of 4, "12024" stops after 1202 and is
        // refused.
        return width >= minWidth && !atDigit();
    }

    /// Reads the digits of a fraction, rounded to milliseconds (0 to 1000).
    bool fractionInMSecs(int *msecs)
    {
        int result = 0;
        int width = 0;
        bool roundUp = false;
        while (atDigit()) {
            const int digit = m_pos->unicode() - '0';
            // The first three digits make the value and the fourth alone decides the rounding; the
            // rest are consumed without being added, so a long fraction cannot overflow. "1235"
            // gives 124, "9996" gives 1000.
            if (width < 3)
                result = result * 10 + digit;
            else if (width == 3)
                roundUp = digit >= 5;
            ++width;
            ++m_pos;
        }
        // Short fractions are scaled up: ".5" goes from 5 to 50 to 500.
        for (int i = width; i < 3; ++i)
            result *= 10;
        *msecs = result + (roundUp ? 1 : 0);
        return width > 0;
    }

private:
    const QChar *m_pos;
    const QChar *m_end;
};

// Reads the zone designator; @p offsetMinutes is the zone's offset east of UTC.
bool readZone(Scanner &scanner, int *offsetMinutes)
{
    *offsetMinutes = 0;
    if (scanner.atEnd() || scanner.take('Z') || scanner.take('z'))
        return true;
    int sign = 1;
    if (scanner.take('-'))
        sign = -1;
    else if (!scanner.take('+'))
        return false;
    int hours = 0;
    int minutes = 0;
    if (!scanner.digits(2, &hours))
        return false;
    if (!scanner.atEnd()) {
        // The colon is optional, so its result is ignored.
        scanner.take(':');
        if (!scanner.digits(2, &minutes))
            return false;
    }
    if (hours > 23 || minutes > 59)
        return false;
    *offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

} // namespace

namespace IsoDateTime {

qint64 toMSecsSinceEpoch(const QStringRef &text, bool *ok)
{
    // Set first, so that each early return below reports failure.
    if (ok)
        *ok = false;
    const QStringRef trimmed = text.trimmed();
    Scanner scanner(trimmed.constData(), trimmed.constData() + trimmed.size());

    // Years 0001 to 9999, as common xsd:dateTime readers take them: a year
    // beyond is no time a device recorded, and since a point's time never
    // falls below its predecessor's, it would become the time of every later
    // point of its segment.
    qint64 year = 0;
    int month = 0;
    int day = 0;
    if (!scanner.number(4, 4, &year) || year < 1 || !scanner.take('-') || !scanner.digits(2, &month)
        || !scanner.take('-') || !scanner.digits(2, &day))
        return 0;
    // The month is tested before daysInMonth() uses it as an index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return 0;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int msecs = 0;
    // Another character, or the end, leaves the time at midnight and goes to readZone().
    const QChar separator = scanner.peek();
    if (separator == QLatin1Char('T') || separator == QLatin1Char('t')
        || separator == QLatin1Char(' ')) {
        scanner.skip();
        if (!scanner.digits(2, &hour) || !scanner.take(':') || !scanner.digits(2, &minute))
            return 0;
        if (scanner.take(':')) {
            if (!scanner.digits(2, &second))
                return 0;
            if ((scanner.take('.') || scanner.take(',')) && !scanner.fractionInMSecs(&msecs))
                return 0;
        }
        // 24:00:00 is the end of the day, the next day's midnight.
        const bool endOfDay = hour == 24 && minute == 0 && second == 0 && msecs == 0;
        // Hour 24 passes as the end of the day alone, and a leap second (60) is refused.
        if ((hour > 23 && !endOfDay) || minute > 59 || second > 59)
            return 0;
    }
    int offsetMinutes = 0;
    if (!readZone(scanner, &offsetMinutes) || !scanner.atEnd())
        return 0;

    if (ok)
        *ok = true;
    // An offset east of UTC is subtracted: 01:30-05:30 gives (90 + 330) * 60 = 25200 s, 07:00 UTC.
    // Hour 24 and a fraction rounded up to 1000 ms need no special case, as the sum carries them
    // over.
    return daysFromCivil(year, month, day) * MSecsPerDay
        + ((hour * 60 + minute - offsetMinutes) * 60 + second) * qint64(1000) + msecs;
}

QString toUtcString(qint64 msecs)
{
    qint64 days = msecs / MSecsPerDay;
    qint64 rest = msecs % MSecsPerDay;
    // The remainder takes the sign of msecs. For -1 it is -1 with 0 days; the correction makes it
    // 86399999 on day -1, the last millisecond of 1969.
    if (rest < 0) {
        rest += MSecsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    const int millis = int(rest % 1000);
    const int seconds = int(rest / 1000);

    QString text;
    text.reserve(24);
    text += QString::number(date.year).rightJustified(4, QLatin1Char('0'));
    // Writes exactly two digits, so the value must lie in 0 to 99.
    const auto field = [&text](QChar before, int value) {
        text += before;
        text += QLatin1Char(char('0' + value / 10));
        text += QLatin1Char(char('0' + value % 10));
    };
    field(QLatin1Char('-'), date.month);
    field(QLatin1Char('-'), date.day);
    field(QLatin1Char('T'), seconds / 3600);
    field(QLatin1Char(':'), seconds / 60 % 60);
    field(QLatin1Char(':'), seconds % 60);
    if (millis != 0) {
        text += QLatin1Char('.');
        text += QString::number(millis).rightJustified(3, QLatin1Char('0'));
    }
    text += QLatin1Char('Z');
    return text;
}

} // namespace IsoDateTime
