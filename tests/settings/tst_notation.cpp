// How a locale writes the numbers, positions, sizes and dates that the window
// shows: the C locale's notation, an English and a German one.

#include "Notation.h"

#include <QDateTime>
#include <QTest>

#include <limits>

// Each slot with a _data partner runs once per row of that partner's table and fetches the row's
// cells by column name. A column's name and type must therefore match the QFETCH that reads it.
// The Notation under test is built anew from the row's locale, so no row depends on another.
class TestNotation : public QObject
{
    Q_OBJECT

    static QLocale german() { return QLocale(QLocale::German, QLocale::Germany); }
    // Locales are spelled out with language and country, so the expected texts don't change with
    // the locale of the machine that runs the test.
    static QLocale american() { return QLocale(QLocale::English, QLocale::UnitedStates); }

private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // A plain literal is stored as a QString here, which fits the "text" column. The other
        // cells must have the exact column type, hence 2.5 and 1500.0 for double and whole
        // literals for int.
        QTest::newRow("C") << QLocale::c() << 2.5 << 2 << "2.50";
        QTest::newRow("en_US") << american() << 2.5 << 2 << "2.50";
        QTest::newRow("de_DE") << german() << 2.5 << 2 << "2,50";
        QTest::newRow("de_DE rounded") << german() << 2.345 << 1 << "2,3";
        // Rounding carries through the digits: 1799.6 with no decimals becomes 1800, without a
        // trailing decimal mark.
        QTest::newRow("de_DE whole") << german() << 1799.6 << 0 << "1800";
        QTest::newRow("de_DE negative") << german() << -3.14159 << 1 << "-3,1";
        // No group separators: a German "1.500" would read as one and a half.
        QTest::newRow("en_US thousands") << american() << 1500.0 << 0 << "1500";
        QTest::newRow("de_DE thousands") << german() << 10000000.0 << 2 << "10000000,00";
    }

    void numbers()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Notation(locale).number(value, decimals), text);
    }

    void significantDigits()
    {
        // Without a locale the notation is expected to use a decimal point. Six significant digits
        // leave two after the four before the point, so 1234.567 becomes 1234.57.
        QCOMPARE(Notation().significant(1234.567, 6), QStringLiteral("1234.57"));
        QCOMPARE(Notation(german()).significant(1234.567, 6), QStringLiteral("1234,57"));
        // Significant digits are an upper limit, not a padding width: 2.0 gives "2", not
        // "2,00000".
        QCOMPARE(Notation(german()).significant(2.0, 6), QStringLiteral("2"));
    }

    void positions()
    {
        QCOMPARE(Notation(american()).coordinate(50.125, -8.5, 3), QStringLiteral("50.125, -8.500"));
        // A comma between two numbers with decimal commas would read as four numbers.
        QCOMPARE(Notation(german()).coordinate(50.125, -8.5, 3), QStringLiteral("50,125; -8,500"));
    }

    void fileSizes_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QLocale::c() << qint64(0) << QStringLiteral("0.00MB");
        QTest::newRow("one MiB") << QLocale::c() << qint64(1048576) << QStringLiteral("1.00MB");
        // The unit follows the byte count, not the rounded figure. 1073741823 / 1048576 is just
        // under 1024 and rounds to 1024.00, yet stays in MB; one byte more switches to GB.
        QTest::newRow("just below a GiB") << QLocale::c() << qint64(1073741823) << QStringLiteral("1024.00MB");
        QTest::newRow("one GiB") << QLocale::c() << qint64(1073741824) << QStringLiteral("1.00GB");
        // The cast on the first factor makes the product 64-bit; 5368709120 does not fit a 32-bit
        // int.
        QTest::newRow("large") << QLocale::c() << qint64(5) * 1073741824 << QStringLiteral("5.00GB");
        QTest::newRow("de_DE MiB") << german() << qint64(1572864) << QStringLiteral("1,50MB");
        QTest::newRow("de_DE GiB") << german() << qint64(1073741823) << QStringLiteral("1024,00MB");
    }

    void fileSizes()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(Notation(locale).fileSize(bytes), text);
    }

    void fourDigitYears_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("de_DE") << german() << "dd.MM.yyyy HH:mm";
        QTest::newRow("en_US") << american() << "M/d/yyyy h:mm AP";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "dd/MM/yyyy HH:mm";
        // Already four digits: unchanged.
        QTest::newRow("C") << QLocale::c() << QLocale::c().dateTimeFormat(QLocale::ShortFormat);
    }

    void fourDigitYears()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QCOMPARE(Notation(locale).dateTimeFormat(), format);
    }

    void dates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        // The time is local, and dates() passes it on as milliseconds since the epoch, so the
        // texts expect a conversion back to local time. The 30 seconds appear only in the C row,
        // whose pattern has seconds.
        const QDateTime may(QDate(2024, 5, 1), QTime(8, 0, 30));
        QTest::newRow("de_DE") << german() << may << "01.05.2024" << "01.05.2024 08:00";
        QTest::newRow("en_US") << american() << may << "5/1/2024" << "5/1/2024 8:00 AM";
        QTest::newRow("C") << QLocale::c() << may << "1 May 2024" << "1 May 2024 08:00:30";
        // A two-digit year would move 1950 into another century.
        QTest::newRow("de_DE 1950") << german() << QDateTime(QDate(1950, 6, 1), QTime(23, 59)) << "01.06.1950"
                                    << "01.06.1950 23:59";
    }

    void dates()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, time);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        const Notation notation(locale);
        QCOMPARE(notation.date(time.toMSecsSinceEpoch()), date);
        QCOMPARE(notation.dateTime(time.toMSecsSinceEpoch()), dateTime);
    }
};

QTEST_GUILESS_MAIN(TestNotation)
#include "tst_notation.moc"
