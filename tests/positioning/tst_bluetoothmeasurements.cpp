// Decoding of heart-rate and cycling cadence notifications, byte by byte as
// the sensors send them, and the smoothing of the decoded values.

#include <BluetoothMeasurementDecoder.h>
#include <SensorDataFilter.h>

#include <QTest>

using Measurement = BluetoothMeasurementDecoder::Measurement;

// Runs BluetoothMeasurementDecoder and SensorDataFilter on fixed tables of input and compares each
// result. A test whose name has a _data companion runs once per row of that table, and QFETCH
// reads the row by column name. Both classes under test remember earlier input, so the tests build
// their own decoder or filter and feed it in order. Arrival times are passed to decode() as
// arguments, which lets pauses of a minute be tested without waiting. The macro makes the enum
// usable as a column type.
Q_DECLARE_METATYPE(Measurement::Kind)

namespace {

const QBluetoothUuid HeartRateMeasurement(QBluetoothUuid::HeartRateMeasurement);
const QBluetoothUuid CSCMeasurement(QBluetoothUuid::CSCMeasurement);
// The key under which the decoder keeps the cadence record of a device. cadenceIsKeptPerDevice()
// sets a second key against it.
const QString Device = QStringLiteral("00:11:22:33:44:55belt");

// Takes int because a braced list of char would reject constants such as 0xFF where char is
// signed. The cast keeps the low eight bits, so values have to lie in 0 to 255 to arrive
// unchanged.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

/// A CSC notification with crank data only: revolutions and event time, little-endian.
QByteArray crank(int revolutions, int eventTime)
{
    // crank(10, 1000) gives 02 0A 00 E8 03, since 1000 is 0x03E8. Both arguments must lie in 0 to
    // 65535; anything above loses its upper bits in bytes().
    return bytes({0x02, revolutions & 0xFF, revolutions >> 8, eventTime & 0xFF, eventTime >> 8});
}

/// One step of a cadence script: crank data, the time it arrives, what it gives.
struct CrankStep
{
    int revolutions;
    // Counted in ticks of 1/1024 s and 16 bits wide, so it wraps after 64 s.
    int eventTime;
    // The receiver's clock in milliseconds, independent of eventTime. The standstill and pause
    // rules are tested through it, while the cadence itself comes from eventTime.
    qint64 atMs;
    Measurement::Kind kind;
    int value;
};

} // namespace

// QTest columns need a type known to the meta-type system. The macro has to stand at global scope,
// hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<CrankStep>)

class TestBluetoothMeasurements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first byte holds the flags, and its lowest bit selects an 8 or 16 bit rate. Optional
    // fields follow the rate, so they must not change it. Rows that expect Nothing also expect the
    // value 0.
    void heartRate_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<Measurement::Kind>("kind");
        QTest::addColumn<int>("rate");

        QTest::newRow("8 bit") << bytes({0x00, 72}) << Measurement::HeartRate << 72;
        QTest::newRow("8 bit, 255") << bytes({0x00, 0xFF}) << Measurement::HeartRate << 255;
        // Little-endian: 0x2C + 0x01 * 256 = 44 + 256 = 300.
        QTest::newRow("16 bit") << bytes({0x01, 0x2C, 0x01}) << Measurement::HeartRate << 300;
        QTest::newRow("8 bit with energy expended")
            << bytes({0x08, 80, 0x10, 0x00}) << Measurement::HeartRate << 80;
        QTest::newRow("8 bit with RR intervals")
            << bytes({0x10, 64, 0x00, 0x04, 0x10, 0x04}) << Measurement::HeartRate << 64;
        // Flags 0x19 set bits 0, 3 and 4. The rate is 0x005A = 90, then come two bytes of energy
        // and one whole RR interval. The last 0x07 is half an interval and must not spoil the
        // rate.
        QTest::newRow("16 bit, energy and RR, odd trailing byte")
            << bytes({0x19, 0x5A, 0x00, 0x20, 0x00, 0x00, 0x04, 0x07}) << Measurement::HeartRate << 90;
        QTest::newRow("16 bit, largest signed value")
            << bytes({0x01, 0xFF, 0x7F}) << Measurement::HeartRate << 32767;
        // 0x8000 is 32768, one more than the qint16 value of a Measurement can hold. It has to be
        // dropped, not turned into a negative rate.
        QTest::newRow("16 bit above 32767") << bytes({0x01, 0x00, 0x80}) << Measurement::Nothing << 0;
        QTest::newRow("empty") << QByteArray() << Measurement::Nothing << 0;
        QTest::newRow("flags only") << bytes({0x00}) << Measurement::Nothing << 0;
        // The flags promise two bytes of rate but one follows, so the decoder must not read past
        // the end.
        QTest::newRow("16 bit, one byte") << bytes({0x01, 0x2C}) << Measurement::Nothing << 0;
    }

    void heartRate()
    {
        QFETCH(QByteArray, value);
        QFETCH(Measurement::Kind, kind);
        QFETCH(int, rate);

        BluetoothMeasurementDecoder decoder;
        const Measurement result = decoder.decode(Device, HeartRateMeasurement, value, 1000);
        QCOMPARE(result.kind, kind);
        // QCOMPARE needs the same type on both sides, and the value is a qint16.
        QCOMPARE(int(result.value), rate);
    }

    void otherCharacteristicsAreDropped()
    {
        BluetoothMeasurementDecoder decoder;
        const QBluetoothUuid rsc(QBluetoothUuid::RSCMeasurement);
        // The same bytes give 72 as a heart rate, so it is the characteristic that decides, not
        // the content.
        QCOMPARE(decoder.decode(Device, rsc, bytes({0x00, 72}), 0).kind, Measurement::Nothing);
    }

    // Each row sends two notifications, because a cadence is the difference between two. With
    // wheel data present, the crank fields start at byte 7: the counts go from 10 to 13 and the
    // times from 0x03E8 to 0x0BE8, which is 3 revolutions in 2048 ticks, or 3 * 60 * 1024 / 2048 =
    // 90.
    void crankDataLayout_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<Measurement::Kind>("kind");
        QTest::addColumn<int>("cadence");

        QTest::newRow("crank only") << crank(10, 1000) << crank(11, 2024) << Measurement::Cadence << 60;
        // Wheel revolutions near 2^32 and a wheel event time lie before the crank fields.
        QTest::newRow("wheel and crank")
            << bytes({0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 10, 0, 0xE8, 0x03})
            << bytes({0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x24, 13, 0, 0xE8, 0x0B})
            << Measurement::Cadence << 90;
        QTest::newRow("wheel only")
            << bytes({0x01, 1, 0, 0, 0, 0, 4}) << bytes({0x01, 2, 0, 0, 0, 0, 8})
            << Measurement::Nothing << 0;
        // Cutting the fifth byte removes the high byte of the event time.
        QTest::newRow("crank only, 4 bytes") << crank(10, 1000).left(4) << crank(11, 2024).left(4)
                                             << Measurement::Nothing << 0;
        // Flags, wheel data and crank data need 1 + 4 + 2 + 2 + 2 = 11 bytes; here the last one is
        // absent.
        QTest::newRow("wheel and crank, 10 bytes")
            << bytes({0x03, 1, 0, 0, 0, 0, 4, 10, 0, 0xE8})
            << bytes({0x03, 2, 0, 0, 0, 0, 8, 11, 0, 0xE8}) << Measurement::Nothing << 0;
        QTest::newRow("flags only") << bytes({0x02}) << bytes({0x03}) << Measurement::Nothing << 0;
    }

    void crankDataLayout()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(Measurement::Kind, kind);
        QFETCH(int, cadence);

        BluetoothMeasurementDecoder decoder;
        QCOMPARE(decoder.decode(Device, CSCMeasurement, first, 10000).kind, Measurement::Nothing);
        // Arrives one second after the first. The row with wheel data counts two seconds in ticks
        // and still expects 90, not 180, so the arrival time must not enter the quotient.
        const Measurement result = decoder.decode(Device, CSCMeasurement, second, 11000);
        QCOMPARE(result.kind, kind);
        QCOMPARE(int(result.value), cadence);
    }

    // Each step lists revolutions, event time, arrival in ms, expected kind and expected value.
    // The cadence is revolutions * 60 * 1024 / ticks.
    void cadence_data()
    {
        QTest::addColumn<QList<CrankStep>>("steps");

        const auto C = Measurement::Cadence;
        const auto N = Measurement::Nothing;
        QTest::newRow("first notification only fills the record")
            << QList<CrankStep>{{5, 100, 0, N, 0}};
        QTest::newRow("one revolution per second")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {1, 1024, 1000, C, 60}};
        // 61440 / 700 = 87.77, which is cut to 87 and not rounded to 88.
        QTest::newRow("one revolution in 700 ticks")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {1, 700, 700, C, 87}};
        QTest::newRow("three revolutions in 2048 ticks")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {3, 2048, 2000, C, 90}};
        // The difference is taken modulo 65536: 1 - 65535 gives 2, and 2 * 61440 / 2048 = 60.
        QTest::newRow("revolutions wrap: 65535 to 1 counts 2")
            << QList<CrankStep>{{65535, 0, 0, N, 0}, {1, 2048, 2000, C, 60}};
        QTest::newRow("event time wraps: 65000 to 488 counts 1024 ticks")
            << QList<CrankStep>{{7, 65000, 0, N, 0}, {8, 488, 1000, C, 60}};
        // Taken literally, one revolution in one tick would be 61440 per minute, so the previous
        // 60 is given again.
        QTest::newRow("one tick repeats the last cadence")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {1, 1024, 1000, C, 60}, {2, 1025, 1100, C, 60}};
        QTest::newRow("equal crank data repeat the last cadence")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {1, 1024, 1000, C, 60}, {1, 1024, 2000, C, 60}};
        // The second notification does find a record, so the answer is a cadence of 0 and not
        // Nothing.
        QTest::newRow("equal crank data before any cadence give 0")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {0, 0, 1000, C, 0}};
        // The limit counts from the last change of the crank data, at 1000 ms, not from the last
        // notification. At 4000 ms exactly 3000 have passed and 60 is still repeated; at 4001 it
        // becomes 0. The next revolution is again measured by its 1024 ticks.
        QTest::newRow("standing still gives 0 after 3 s")
            << QList<CrankStep>{{0, 0, 0, N, 0},      {1, 1024, 1000, C, 60},
                                {1, 1024, 3000, C, 60}, {1, 1024, 4000, C, 60},
                                {1, 1024, 4001, C, 0}, {1, 1024, 5000, C, 0},
                                {2, 2048, 6000, C, 60}};
        // From 1000 to 61000 ms is exactly 60000, which already counts as a pause. Event times
        // wrap after 64 s, so ticks across a long gap could mean several durations. The restarting
        // notification becomes the new record, from which the next one counts 1024 ticks.
        QTest::newRow("a pause of 60 s restarts, the next delivers again")
            << QList<CrankStep>{{0, 0, 0, N, 0},
                                {1, 1024, 1000, C, 60},
                                {2, 2048, 61000, Measurement::CadenceRestart, 0},
                                {3, 3072, 62000, C, 60}};
        QTest::newRow("59999 ms is no pause")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {1, 1024, 59999, C, 60}};
        // From 1 to 900 in 1024 ticks would be 899 * 60 = 53940 per minute, which is refused. The
        // record still moves on to 900: equal data then repeat 60, and 901 counts as one
        // revolution.
        QTest::newRow("a counter reset is no cadence and keeps the last one")
            << QList<CrankStep>{{0, 0, 0, N, 0},     {1, 1024, 1000, C, 60},
                                {900, 2048, 2000, N, 0}, {900, 2048, 2100, C, 60},
                                {901, 3072, 3100, C, 60}};
        // The product 65535 * 61440 = 4026470400 does not fit a signed 32 bit int, so the
        // calculation must not overflow into a plausible cadence. Two ticks are used because a
        // single one repeats the last value.
        QTest::newRow("largest counter jump in the smallest time")
            << QList<CrankStep>{{0, 0, 0, N, 0}, {65535, 2, 10, N, 0}};
    }

    void cadence()
    {
        QFETCH(QList<CrankStep>, steps);

        BluetoothMeasurementDecoder decoder;
        for (int i = 0; i < steps.size(); ++i) {
            const CrankStep &step = steps.at(i);
            const Measurement result = decoder.decode(
                Device, CSCMeasurement, crank(step.revolutions, step.eventTime), step.atMs);
            // The step number goes into the message, since the row name alone would not tell which
            // step of the script failed.
            QVERIFY2(result.kind == step.kind, qPrintable(QStringLiteral("step %1").arg(i)));
            QVERIFY2(result.value == step.value,
                     qPrintable(QStringLiteral("step %1: %2").arg(i).arg(result.value)));
        }
    }

    // Notifications of two devices alternate. A shared record would compare 101 revolutions with
    // the other device's 2; kept apart, the results are 2 * 60 = 120 and 1 * 60 = 60.
    void cadenceIsKeptPerDevice()
    {
        BluetoothMeasurementDecoder decoder;
        const QString other = QStringLiteral("66:77:88:99:AA:BBcrank");
        decoder.decode(Device, CSCMeasurement, crank(0, 0), 0);
        QCOMPARE(decoder.decode(other, CSCMeasurement, crank(100, 5000), 500).kind, Measurement::Nothing);
        QCOMPARE(decoder.decode(Device, CSCMeasurement, crank(2, 1024), 1000).value, qint16(120));
        QCOMPARE(decoder.decode(other, CSCMeasurement, crank(101, 6024), 1500).value, qint16(60));

        decoder.clear();
        // Without clear() this would be one revolution in 1024 ticks and give 60. Now it is a
        // first notification again.
        QCOMPARE(decoder.decode(Device, CSCMeasurement, crank(3, 2048), 2000).kind, Measurement::Nothing);
    }

    void filterAveragesWhatWasWritten_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("means");

        QTest::newRow("first value is itself") << 16 << QList<double>{120} << QList<double>{120};
        // The divisor is the number of values written so far, not the ring size: 220 / 2 = 110,
        // then 360 / 3 = 120.
        QTest::newRow("growing mean")
            << 16 << QList<double>{100, 120, 140} << QList<double>{100, 110, 120};
        QTest::newRow("sixteen equal values")
            << 16 << QVector<double>(16, 120).toList() << QVector<double>(16, 120).toList();
        // The third value overwrites the first: (20 + 30) / 2 = 25, then (30 + 50) / 2 = 40.
        QTest::newRow("ring keeps the last size values")
            << 2 << QList<double>{10, 20, 30, 50} << QList<double>{10, 15, 25, 40};
        QTest::newRow("size 1") << 1 << QList<double>{7, 9} << QList<double>{7, 9};
        QTest::newRow("size below 1 counts as 1") << 0 << QList<double>{7, 9} << QList<double>{7, 9};
    }

    void filterAveragesWhatWasWritten()
    {
        QFETCH(int, size);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, means);

        SensorDataFilter filter(size);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(filter.FilterSensorData(values.at(i)), means.at(i));
    }

    void filterResetForgetsOldValues()
    {
        SensorDataFilter filter(16);
        for (int i = 0; i < 10; ++i)
            filter.FilterSensorData(200);
        filter.ResetBuffer();
        // Any 200 left in the ring would raise these means; 80 stands alone, then (80 + 100) / 2 =
        // 90.
        QCOMPARE(filter.FilterSensorData(80), 80.0);
        QCOMPARE(filter.FilterSensorData(100), 90.0);
    }

    // The result is the mean absolute difference between neighbours, with the last value also
    // compared to the first. For 1, 3, 6 that is (2 + 3 + 5) / 3 = 10 / 3.
    void filterDifference_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("results");

        QTest::newRow("one value") << 4 << QList<double>{5} << QList<double>{0};
        // 10, 20: |10-20| + |10-20| around the ring, over two values.
        QTest::newRow("two values") << 4 << QList<double>{10, 20} << QList<double>{0, 10};
        // Full ring 1, 3, 6, 10: (2 + 3 + 4 + 9) / 4.
        QTest::newRow("full ring") << 4 << QList<double>{1, 3, 6, 10} << QList<double>{0, 2, 10.0 / 3, 4.5};
        // With a single slot the neighbour of a value is the value itself, so the result stays 0.
        QTest::newRow("size 1") << 1 << QList<double>{3, 8} << QList<double>{0, 0};
    }

    void filterDifference()
    {
        QFETCH(int, size);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, results);

        SensorDataFilter filter(size);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(filter.FilterSensorDataDifference(values.at(i)), results.at(i));
        // After a reset the next value has no neighbour but itself, so it gives 0 like the first
        // of a row.
        filter.ResetBuffer();
        QCOMPARE(filter.FilterSensorDataDifference(42), 0.0);
    }
};

// Nothing here needs a window system, so a core application is enough. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBluetoothMeasurements)
#include "tst_bluetoothmeasurements.moc"
