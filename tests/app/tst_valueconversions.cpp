/*
 * Checks ValueConversions against literal expected values, in both directions where a conversion
 * has a way back: times and locale texts, colour texts and ARGB numbers, and one way for file
 * paths and URLs. Qt Test calls a function ending in _data first, then runs the like-named slot
 * once per row, and QFETCH reads that row's columns by name and type. The slots share no state, so
 * their order does not matter.
 */
#include "ValueConversions.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

class TestValueConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTextRoundTrip_data();
    void dateTextRoundTrip();
    void dateWithoutTime();
    void textThatIsNoDate();
    void colours_data();
    void colours();
    void colourFromInt_data();
    void colourFromInt();
    void localFileUrl_data();
    void localFileUrl();
};

void TestValueConversions::dateTextRoundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    // Years a two-digit year would move into another century.
    QTest::newRow("de_DE 1950") << german << QDateTime(QDate(1950, 6, 1), QTime(8, 5)) << "01.06.1950 08:05";
    // These times name no time zone, so they are local time, and the expected text shows the same
    // clock time.
    QTest::newRow("de_DE 1999") << german << QDateTime(QDate(1999, 12, 31), QTime(23, 59)) << "31.12.1999 23:59";
    QTest::newRow("de_DE 2024") << german << QDateTime(QDate(2024, 2, 29), QTime(12, 0)) << "29.02.2024 12:00";
    QTest::newRow("de_DE 2075") << german << QDateTime(QDate(2075, 1, 2), QTime(0, 30)) << "02.01.2075 00:30";
    QTest::newRow("en_US 1968") << american << QDateTime(QDate(1968, 7, 4), QTime(18, 15)) << "7/4/1968 6:15 PM";
}

void TestValueConversions::dateTextRoundTrip()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    // The rows stop at full minutes because the text does: 08:05:30 would come back as 08:05:00,
    // 30000 ms short.
    const qint64 msecs = time.toMSecsSinceEpoch();
    QCOMPARE(ValueConversions::dateStringFromTime(msecs, true, locale), text);
    QCOMPARE(ValueConversions::timeFromDateString(text, locale), msecs);
}

void TestValueConversions::dateWithoutTime()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const qint64 msecs = QDateTime(QDate(1950, 6, 1), QTime(23, 59)).toMSecsSinceEpoch();
    // Without the time the text is the ISO date, even for a German locale. One minute before local
    // midnight, the day would become 2 June if it were taken in UTC west of Greenwich.
    QCOMPARE(ValueConversions::dateStringFromTime(msecs, false, german), QStringLiteral("1950-06-01"));
}

void TestValueConversions::textThatIsNoDate()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(ValueConversions::timeFromDateString(QStringLiteral("gestern"), german), qint64(-1));
    QCOMPARE(ValueConversions::timeFromDateString(QString(), german), qint64(-1));
    // A date without time is not the short date and time format.
    QCOMPARE(ValueConversions::timeFromDateString(QStringLiteral("01.06.1950"), german), qint64(-1));
}

void TestValueConversions::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("argb");
    // 4294901760 is 0xFFFF0000: alpha 255, red 255, green and blue 0.
    QTest::newRow("opaque red by name") << "red" << Q_INT64_C(4294901760);
    QTest::newRow("hexadecimal RGB") << "#00ff00" << Q_INT64_C(0xFF00FF00);
    QTest::newRow("hexadecimal ARGB") << "#800000ff" << Q_INT64_C(0x800000FF);
    QTest::newRow("transparent") << "transparent" << Q_INT64_C(0);
    // Text that names no colour gives opaque black, which differs from the 0 of "transparent".
    QTest::newRow("no colour") << "not a colour" << Q_INT64_C(0xFF000000);
}

void TestValueConversions::colours()
{
    QFETCH(QString, text);
    QFETCH(qint64, argb);
    QCOMPARE(ValueConversions::intFromColorString(text), argb);
    // The number stays positive because it is 64 bits wide; 0xFFFF0000 in a signed 32-bit integer
    // would be -65536.
    QVERIFY(argb >= 0);
    // The way back is left out for "not a colour": its QColor is invalid, while the number means a
    // valid opaque black.
    if (QColor::isValidColor(text)) {
        QCOMPARE(ValueConversions::intFromColor(QColor(text)), argb);
        QCOMPARE(ValueConversions::colorFromInt(argb), QColor(text));
    }
}

void TestValueConversions::colourFromInt_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("-1 is opaque white") << qint64(-1) << QColor(255, 255, 255, 255);
    // Only the low 32 bits count: 0x12FF0000FF keeps 0xFF0000FF, alpha 255 and blue 255.
    QTest::newRow("high bits ignored") << Q_INT64_C(0x12FF0000FF) << QColor(0, 0, 255, 255);
    QTest::newRow("zero is transparent black") << qint64(0) << QColor(0, 0, 0, 0);
}

void TestValueConversions::colourFromInt()
{
    QFETCH(qint64, value);
    QFETCH(QColor, colour);
    QCOMPARE(ValueConversions::colorFromInt(value), colour);
}

void TestValueConversions::localFileUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "/tmp/track.gpx" << "file:///tmp/track.gpx";
    QTest::newRow("blank and umlaut") << "/tmp/Über mich.gpx" << "file:///tmp/Über mich.gpx";
    // A bare # would start the URL's fragment and cut the path off at "/tmp/a", so it has to
    // become %23.
    QTest::newRow("hash sign") << "/tmp/a#b.gpx" << "file:///tmp/a%23b.gpx";
}

void TestValueConversions::localFileUrl()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QCOMPARE(ValueConversions::localFileToUrlString(path), url);
}

QTEST_GUILESS_MAIN(TestValueConversions)
#include "tst_valueconversions.moc"
