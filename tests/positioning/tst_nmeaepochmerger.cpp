// Joining a receiver's sentences into one position per epoch, line by line
// as the serial device delivers them, with Qt's own reading of each sentence.

#include <NmeaEpochMerger.h>

#include <QNmeaPositionInfoSource>
#include <QTest>

namespace {

/// Qt's reading of one sentence, as the serial source uses it.
class QtSentenceReader : public QNmeaPositionInfoSource
{
public:
    // No device is attached to this source. It exists only for its parser, so RealTimeMode merely
    // satisfies the base constructor.
    QtSentenceReader()
        : QNmeaPositionInfoSource(RealTimeMode)
    {
    }
    // Qt declares the parser protected, so this class gives the tests a way in. The qualified call
    // goes straight to Qt's implementation, not through virtual dispatch.
    bool read(const char *data, int size, QGeoPositionInfo *info, bool *hasFix)
    {
        return QNmeaPositionInfoSource::parsePosInfoFromNmeaData(data, size, info, hasFix);
    }
};

/// "$" + @p body + "*" + its checksum + line feed.
QByteArray sentence(const QByteArray &body)
{
    // The NMEA checksum is the XOR of the bytes between '$' and '*', both excluded, so the sum
    // runs over the body alone.
    char sum = 0;
    for (char c : body)
        sum ^= c;
    // The cast to uchar keeps a sum above 127 from turning negative where char is signed. Padding
    // keeps two digits: a sum of 5 becomes "05".
    return '$' + body + '*' + QByteArray::number(uchar(sum), 16).rightJustified(2, '0').toUpper() + '\n';
}

// The date is written ddmmyy, so "010621" is 1 June 2021. Status "A" marks a valid fix and "V" a
// void one. RMC is the only sentence here that carries a date.
QByteArray rmc(const char *time, const char *status = "A", const char *date = "010621")
{
    return sentence(QByteArray("GPRMC,") + time + ',' + status + ",4812.486,N,01622.428,E,10.00,45.00," + date + ",,");
}

// GGA has a time but no date. An empty altitude leaves the coordinate without one, and quality "0"
// means no fix.
QByteArray gga(const char *time, const char *altitude, const char *quality = "1")
{
    return sentence(QByteArray("GPGGA,") + time + ",4812.486,N,01622.428,E," + quality + ",08,0.9," + altitude
                    + ",M,0.0,M,,");
}

// VTG and GSA carry no time of their own, so they can only belong to an epoch that a timed
// sentence has opened.
const QByteArray vtg = sentence("GPVTG,45.000,T,0,M,10.000,N,18.520,K");
const QByteArray gsa = sentence("GPGSA,A,3,,,,,,,,,,,,,2.0,1.2,0.8");

/// What a position says, for comparison: the line it came out at, UTC time, altitude, fix.
QString describe(int line, const QGeoPositionInfo &position, bool hasFix)
{
    // A coordinate without altitude reports NaN, which is shown as "-" so that the expected
    // strings can tell it from an altitude of 0.
    const double altitude = position.coordinate().altitude();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(line)
        .arg(position.timestamp().toString(Qt::ISODate))
        .arg(qIsNaN(altitude) ? QStringLiteral("-") : QString::number(altitude))
        .arg(hasFix ? QStringLiteral("fix") : QStringLiteral("void"));
}

} // namespace

// Each test builds its own reader and merger, because the merger remembers both the epoch in
// progress and which sentences the receiver sends.
class TestNmeaEpochMerger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void epochs_data();
    void epochs();
    void positionCarriesEverySentence();
    void resetDropsTheEpochInProgress();
};

// The number that starts an expected string is the index in the input, from 0, of the line whose
// takeLine() call returned true. The rows thus fix when a position comes out as well as what it
// holds.
void TestNmeaEpochMerger::epochs_data()
{
    QTest::addColumn<QByteArrayList>("input");
    QTest::addColumn<QStringList>("positions");

    QTest::newRow("RMC before GGA: the first epoch when the second begins, then each when complete")
        << QByteArrayList{rmc("100000.000"), gga("100000.000", "171.5"), vtg, gsa,
                          rmc("100005.000"), gga("100005.000", "172.25"), vtg, gsa, rmc("100010.000")}
        << QStringList{"4 2021-06-01T10:00:00Z 171.5 fix", "5 2021-06-01T10:00:05Z 172.25 fix"};
    QTest::newRow("GGA before RMC")
        << QByteArrayList{gga("100000.000", "171.5"), rmc("100000.000"), gga("100005.000", "172.25"),
                          rmc("100005.000"), gga("100010.000", "170")}
        << QStringList{"2 2021-06-01T10:00:00Z 171.5 fix", "3 2021-06-01T10:00:05Z 172.25 fix"};
    QTest::newRow("RMC only, each epoch handed out when the next begins")
        << QByteArrayList{rmc("100000.000"), rmc("100001.000"), rmc("100002.000")}
        << QStringList{"1 2021-06-01T10:00:00Z - fix", "2 2021-06-01T10:00:01Z - fix"};
    QTest::newRow("RMC and VTG: complete with the RMC once the receiver is known")
        << QByteArrayList{rmc("100000.000"), vtg, rmc("100001.000"), vtg, rmc("100002.000")}
        << QStringList{"2 2021-06-01T10:00:00Z - fix", "3 2021-06-01T10:00:01Z - fix",
                       "4 2021-06-01T10:00:02Z - fix"};
    // The middle epoch comes out with "-", which shows that altitude 1 is not carried over from
    // the epoch before.
    QTest::newRow("an epoch without its GGA waits for the next one")
        << QByteArrayList{rmc("100000.000"), gga("100000.000", "1"), rmc("100001.000"), rmc("100002.000"),
                          gga("100002.000", "3")}
        << QStringList{"2 2021-06-01T10:00:00Z 1 fix", "3 2021-06-01T10:00:01Z - fix",
                       "4 2021-06-01T10:00:02Z 3 fix"};
    // The second epoch has a valid RMC but a GGA of quality 0. It comes out void, yet keeps the
    // altitude of 5.
    QTest::newRow("void fixes are handed out as such")
        << QByteArrayList{rmc("100000.000", "V"), gga("100000.000", "", "0"), rmc("100001.000"),
                          gga("100001.000", "5", "0")}
        << QStringList{"2 2021-06-01T10:00:00Z - void", "3 2021-06-01T10:00:01Z 5 void"};
    QTest::newRow("bad and missing checksums are skipped")
        << QByteArrayList{rmc("100000.000"), gga("100000.000", "7"),
                          QByteArray(rmc("100001.000")).replace("10.00", "11.00"),
                          "$GPRMC,100002.000,A,4812.486,N,01622.428,E,10.00,45.00,010621,,\n",
                          rmc("100003.000"), gga("100003.000", "8")}
        << QStringList{"4 2021-06-01T10:00:00Z 7 fix", "5 2021-06-01T10:00:03Z 8 fix"};
    QTest::newRow("bytes before the '$' are dropped")
        << QByteArrayList{"\x01\xff\x7f noise " + rmc("100000.000"), "\r\n", "$$$" + gga("100000.000", "9"),
                          rmc("100001.000")}
        << QStringList{"3 2021-06-01T10:00:00Z 9 fix"};
    QTest::newRow("a line in pieces is dropped whole, a valid sentence at its end too")
        << QByteArrayList{rmc("100000.000"), QByteArray(1023, 'x'), QByteArray(1023, 'y'),
                          rmc("100001.000"), rmc("100002.000"), rmc("100003.000")}
        << QStringList{"4 2021-06-01T10:00:00Z - fix", "5 2021-06-01T10:00:02Z - fix"};
    QTest::newRow("midnight: the date moves on with the RMC")
        << QByteArrayList{gga("235959.000", "1"), rmc("235959.000", "A", "311221"), gga("000000.000", "2"),
                          rmc("000000.000", "A", "010122"), gga("000001.000", "3")}
        << QStringList{"2 2021-12-31T23:59:59Z 1 fix", "3 2022-01-01T00:00:00Z 2 fix"};
    QTest::newRow("sentences without time before the first epoch are dropped")
        << QByteArrayList{vtg, gsa, rmc("100000.000"), rmc("100001.000")}
        << QStringList{"3 2021-06-01T10:00:00Z - fix"};
}

void TestNmeaEpochMerger::epochs()
{
    QFETCH(QByteArrayList, input);
    QFETCH(QStringList, positions);

    QtSentenceReader reader;
    // The lambda holds the reader by reference, so the reader must be declared before the merger
    // to outlive it.
    NmeaEpochMerger merger([&reader](const char *data, int size, QGeoPositionInfo *info, bool *hasFix) {
        return reader.read(data, size, info, hasFix);
    });
    QStringList handedOut;
    for (int i = 0; i < input.size(); ++i) {
        // Fresh variables for each line keep values of an earlier position from showing up in a
        // later one.
        QGeoPositionInfo position;
        bool hasFix = false;
        if (merger.takeLine(input.at(i).constData(), input.at(i).size(), &position, &hasFix))
            handedOut << describe(i, position, hasFix);
    }
    QCOMPARE(handedOut, positions);
}

void TestNmeaEpochMerger::positionCarriesEverySentence()
{
    QtSentenceReader reader;
    // Qt derives accuracies from dilutions of precision only when this range error, in metres, has
    // been set.
    reader.setUserEquivalentRangeError(5.1);
    NmeaEpochMerger merger([&reader](const char *data, int size, QGeoPositionInfo *info, bool *hasFix) {
        return reader.read(data, size, info, hasFix);
    });
    QGeoPositionInfo position;
    bool hasFix = false;
    // The GSA comes after GGA and RMC but still before the next epoch opens. As this is the first
    // epoch, it is held until the last line and can take the GSA in.
    const QByteArrayList input = {gga("100000.000", "171.5"), rmc("100000.000"), gsa, rmc("100001.000")};
    int handedOut = 0;
    for (const QByteArray &line : input)
        handedOut += merger.takeLine(line.constData(), line.size(), &position, &hasFix);
    QCOMPARE(handedOut, 1);
    QVERIFY(hasFix);
    // NMEA writes degrees and minutes together: 4812.486 is 48 degrees and 12.486 minutes, or
    // 48.2081 degrees.
    QCOMPARE(position.coordinate().latitude(), 48 + 12.486 / 60);
    QCOMPARE(position.coordinate().longitude(), 16 + 22.428 / 60);
    QCOMPARE(position.coordinate().altitude(), 171.5);
    QCOMPARE(position.timestamp(), QDateTime(QDate(2021, 6, 1), QTime(10, 0), Qt::UTC));
    // RMC gives speed in knots and Qt stores metres per second: 10 knots are about 5.14 m/s.
    QCOMPARE(position.attribute(QGeoPositionInfo::GroundSpeed), 10 * 1852.0 / 3600);
    QCOMPARE(position.attribute(QGeoPositionInfo::Direction), 45.0);
    // Dilutions of precision times the receiver's range error: the horizontal
    // one first from GGA, the vertical one from GSA alone.
    QCOMPARE(position.attribute(QGeoPositionInfo::HorizontalAccuracy), 2 * 0.9 * 5.1);
    // GSA ends with the vertical dilution 0.8, which gives 8.16 m. Its horizontal 1.2 would have
    // given 12.24 m above, where GGA's 0.9 gives 9.18 m.
    QCOMPARE(position.attribute(QGeoPositionInfo::VerticalAccuracy), 2 * 0.8 * 5.1);
}

void TestNmeaEpochMerger::resetDropsTheEpochInProgress()
{
    QtSentenceReader reader;
    NmeaEpochMerger merger([&reader](const char *data, int size, QGeoPositionInfo *info, bool *hasFix) {
        return reader.read(data, size, info, hasFix);
    });
    QGeoPositionInfo position;
    bool hasFix = false;
    const QByteArray first = rmc("100000.000");
    // Without a line feed this leaves the merger in the middle of a line, so reset() has two kinds
    // of state to clear.
    const QByteArray piece(1023, 'x');
    const QByteArray later = rmc("100500.000");
    QVERIFY(!merger.takeLine(first.constData(), first.size(), &position, &hasFix));
    QVERIFY(!merger.takeLine(piece.constData(), piece.size(), &position, &hasFix));
    merger.reset();
    // Neither the old epoch nor the rest of the long line is left over.
    QVERIFY(!merger.takeLine(later.constData(), later.size(), &position, &hasFix));
    // If the long line had survived reset(), the RMC of 10:05:00 would have been dropped as its
    // end, and this line would only open an epoch and return false.
    const QByteArray next = rmc("100501.000");
    QVERIFY(merger.takeLine(next.constData(), next.size(), &position, &hasFix));
    QCOMPARE(position.timestamp().time(), QTime(10, 5, 0));
}

// The tests need no window system, so a QCoreApplication is enough. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNmeaEpochMerger)
#include "tst_nmeaepochmerger.moc"
