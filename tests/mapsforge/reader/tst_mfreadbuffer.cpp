/*
 * Checks a reader that loads a piece of a device into memory and then decodes integers and strings
 * from it in sequence. Each accepted load replaces the piece and starts with a clear corruption
 * flag; a decode that would pass the loaded end sets the flag, so callers have to test it after
 * reading. Similar bounds are then checked for the static big-endian functions that work on a byte
 * array and an offset.
 */
#include "MFDeserializer.h"
#include "MFReadBuffer.h"
#include "MapFixtureWriter.h"

#include <QBuffer>
#include <QtTest>

#include <climits>

namespace {

/** A buffer device over @p bytes, open for reading. */
class ByteDevice
{
public:
    explicit ByteDevice(const QByteArray &bytes)
        : data(bytes)
    {
        // QBuffer keeps a pointer, so it is given the member copy; the argument is often a
        // temporary that is gone soon after the constructor.
        device.setBuffer(&data);
        device.open(QIODevice::ReadOnly);
    }

    QByteArray data;
    QBuffer device;
};

} // namespace

class TestMFReadBuffer : public QObject
{
    Q_OBJECT

private slots:
    void variableLengthIntegers_data();
    void variableLengthIntegers();
    void variableLengthRoundTrip();
    void fixedWidthIntegers();
    void readsPastTheLoadedBytesMarkCorruption_data();
    void readsPastTheLoadedBytesMarkCorruption();
    void staleBytesOfAnEarlierReadStayHidden();
    void overlongVariableLengthIntegerIsCorrupt();
    void strings_data();
    void strings();
    void readFromFileLimits();
    void positionChecks();
    void deserializerBounds();
};

void TestMFReadBuffer::variableLengthIntegers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("expected");

    // Seven bits a byte, low group first, with 0x80 for more to follow; the last byte of a signed
    // value keeps 0x40 for the sign. So 0x81 0x41 is 1 + (1 << 7) = 129, negated.
    QTest::newRow("signed 0x81 0x41") << QByteArray("\x81\x41") << true << -129;
    QTest::newRow("signed 0x41") << QByteArray("\x41") << true << -1;
    QTest::newRow("signed 0x3f") << QByteArray("\x3f") << true << 63;
    QTest::newRow("signed 0x40 is minus zero") << QByteArray("\x40") << true << 0;
    QTest::newRow("unsigned 0x80 0x01") << QByteArray("\x80\x01") << false << 128;
    QTest::newRow("unsigned 0x7f") << QByteArray("\x7f") << false << 127;
    QTest::newRow("unsigned beyond 31 bits wraps")
        << QByteArray("\xff\xff\xff\xff\x0f") << false << -1;
}

void TestMFReadBuffer::variableLengthIntegers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isSigned);
    QFETCH(int, expected);

    // The extra byte shows whether the reader stopped at the right place: it must be the next one
    // read.
    ByteDevice input(bytes + QByteArray("\x05"));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(bytes.size() + 1));
    QCOMPARE(isSigned ? buffer.readSignedInt() : buffer.readUnsignedInt(), expected);
    QCOMPARE(buffer.getBufferPosition(), bytes.size());
    QCOMPARE(buffer.readByte(), 5);
    QVERIFY(!buffer.isCorrupt());
}

void TestMFReadBuffer::variableLengthRoundTrip()
{
    // Values on both sides of a length change: 63 is the largest signed value of one byte and 8191
    // of two. INT_MIN is special because its magnitude does not fit an int.
    const QVector<qint32> values = {0, 1, -1, 63, -64, 64, 8191, -8192, 1000000, -1000000, INT_MAX, INT_MIN + 1,
                                    INT_MIN};
    QByteArray bytes;
    for (qint32 value : values) {
        MapFixture::appendSignedVarint(bytes, value);
        MapFixture::appendUnsignedVarint(bytes, quint32(value));
    }
    ByteDevice input(bytes);
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(bytes.size()));
    for (qint32 value : values) {
        QCOMPARE(buffer.readSignedInt(), value);
        QCOMPARE(buffer.readUnsignedInt(), value);
    }
    QCOMPARE(buffer.getRemainingBytes(), 0);
    QVERIFY(!buffer.isCorrupt());
}

void TestMFReadBuffer::fixedWidthIntegers()
{
    // The length is given because the zero bytes would otherwise end the literal: 2 + 4 + 8 + 1 =
    // 15.
    ByteDevice input(QByteArray("\xff\xfe" "\x80\x00\x00\x01" "\x00\x00\x01\x00\x00\x00\x00\x02" "\xc8", 15));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(15));
    QCOMPARE(buffer.readShort(), -2);
    QCOMPARE(buffer.readInt(), INT_MIN + 1);
    QCOMPARE(buffer.readLong(), Q_INT64_C(0x0000010000000002));
    QCOMPARE(buffer.readByte(), 200);
    QVERIFY(!buffer.isCorrupt());
}

void TestMFReadBuffer::readsPastTheLoadedBytesMarkCorruption_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("reader");

    // Each reader needs one byte more than is loaded.
    QTest::newRow("byte") << 0 << 0;
    QTest::newRow("short") << 1 << 1;
    QTest::newRow("int") << 3 << 2;
    QTest::newRow("long") << 7 << 3;
    QTest::newRow("unsigned variable-length") << 2 << 4;
    QTest::newRow("signed variable-length") << 2 << 5;
}

void TestMFReadBuffer::readsPastTheLoadedBytesMarkCorruption()
{
    QFETCH(int, loaded);
    QFETCH(int, reader);

    // 0x81 announces a further byte, so the variable-length readers run out of input too. The
    // device holds more than is loaded, so it is the loaded size that has to stop the reader.
    ByteDevice input(QByteArray(16, '\x81'));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(loaded));
    qint64 value = -1;
    switch (reader) {
    case 0: value = buffer.readByte(); break;
    case 1: value = buffer.readShort(); break;
    case 2: value = buffer.readInt(); break;
    case 3: value = buffer.readLong(); break;
    case 4: value = buffer.readUnsignedInt(); break;
    case 5: value = buffer.readSignedInt(); break;
    }
    QVERIFY(buffer.isCorrupt());
    // A failed read leaves the position at the end, 3 for readInt() with three bytes loaded,
    // rather than inside the unread rest.
    QCOMPARE(buffer.getBufferPosition(), loaded);
    // The fixed-width readers take nothing of a piece that does not fit.
    if (reader < 4)
        QCOMPARE(value, qint64(0));

    // Loading the next piece starts afresh.
    QVERIFY(buffer.readFromFile(1));
    QVERIFY(!buffer.isCorrupt());
}

void TestMFReadBuffer::staleBytesOfAnEarlierReadStayHidden()
{
    ByteDevice input(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(8));
    QVERIFY(buffer.readFromFile(1));
    QCOMPARE(buffer.getBufferSize(), 1);
    QCOMPARE(buffer.readByte(), 9);
    // The earlier load had 2 in this place; the bound is the size of the latest load, not of the
    // largest one.
    QCOMPARE(buffer.readByte(), 0);
    QVERIFY(buffer.isCorrupt());
}

void TestMFReadBuffer::overlongVariableLengthIntegerIsCorrupt()
{
    // Five groups already give 35 bits, so a fifth byte that still announces another is an error.
    // All six bytes are loaded, which rules out missing input as the cause.
    ByteDevice input(QByteArray("\x80\x80\x80\x80\x80\x01", 6));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(6));
    buffer.readUnsignedInt();
    QVERIFY(buffer.isCorrupt());
}

void TestMFReadBuffer::strings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("endPosition");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("corrupt");

    // The length counts bytes, not characters: ß takes two. The literal is split because \x9fe
    // would be read as one escape.
    QTest::newRow("UTF-8") << QByteArray("\x07Stra\xc3\x9f" "e") << QStringLiteral("Straße") << 8 << QString() << false;
    // The text stops at the NUL, yet the position moves over all four announced bytes.
    QTest::newRow("ends at NUL") << QByteArray("\x04" "ab\0c", 5) << QStringLiteral("ab") << 5 << QString() << false;
    QTest::newRow("length 0") << QByteArray("\x00", 1) << QString() << 1 << QStringLiteral("invalid string length: 0")
                              << false;
    QTest::newRow("longer than loaded") << QByteArray("\x05" "abc") << QString() << 1
                                        << QStringLiteral("invalid string length: 5") << true;
}

void TestMFReadBuffer::strings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(int, endPosition);
    QFETCH(QString, warning);
    QFETCH(bool, corrupt);

    ByteDevice input(bytes);
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(bytes.size()));
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const QString text = buffer.readUTF8EncodedString();
    QCOMPARE(text, expected);
    // QCOMPARE treats null and empty strings as equal, so null is compared separately.
    QCOMPARE(text.isNull(), expected.isNull());
    QCOMPARE(buffer.getBufferPosition(), endPosition);
    QCOMPARE(buffer.isCorrupt(), corrupt);
}

void TestMFReadBuffer::readFromFileLimits()
{
    ByteDevice input(QByteArray("\x01\x02\x03", 3));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(2));

    QTest::ignoreMessage(QtWarningMsg, "invalid read length: 2500001");
    QVERIFY(!buffer.readFromFile(MFReadBuffer::getMaximumBufferSize() + 1));
    QTest::ignoreMessage(QtWarningMsg, "invalid read length: -1");
    QVERIFY(!buffer.readFromFile(-1));
    // A refused read leaves the buffer as it was.
    QCOMPARE(buffer.getBufferSize(), 2);
    QCOMPARE(buffer.readShort(), 0x0102);

    // A short read loads what arrived and no more.
    QVERIFY(!buffer.readFromFile(4));
    // One byte was left in the device after the first two; it stays readable although the load
    // returned false.
    QCOMPARE(buffer.getBufferSize(), 1);
    QCOMPARE(buffer.readByte(), 3);
}

void TestMFReadBuffer::positionChecks()
{
    ByteDevice input(QByteArray(8, '\0'));
    MFReadBuffer buffer(&input.device);
    QVERIFY(buffer.readFromFile(4));
    buffer.skipBytes(4);
    QVERIFY(!buffer.isCorrupt());
    QCOMPARE(buffer.getRemainingBytes(), 0);
    buffer.setBufferPosition(1);
    // 1 − 2 would put the position before the start.
    buffer.skipBytes(-2);
    QVERIFY(buffer.isCorrupt());
    QVERIFY(buffer.readFromFile(4));
    buffer.setBufferPosition(5);
    QVERIFY(buffer.isCorrupt());
}

void TestMFReadBuffer::deserializerBounds()
{
    const QByteArray bytes("\x80\x00\x00\x00\x01\xff", 6);
    QCOMPARE(MFDeserializer::getFiveBytesLong(bytes, 0), Q_INT64_C(0x8000000001));
    // Reads ending at the last byte succeed: 4 + 2 and 2 + 4 both equal 6. One byte further, or
    // before the start, the result is 0.
    QCOMPARE(MFDeserializer::getShort(bytes, 4), 0x01ff);
    QCOMPARE(MFDeserializer::getInt(bytes, 2), 0x000001ff);
    QCOMPARE(MFDeserializer::getInt(bytes, 3), 0);
    QCOMPARE(MFDeserializer::getLong(bytes, 0), Q_INT64_C(0));
    QCOMPARE(MFDeserializer::getShort(bytes, -1), 0);
}

QTEST_GUILESS_MAIN(TestMFReadBuffer)
#include "tst_mfreadbuffer.moc"
