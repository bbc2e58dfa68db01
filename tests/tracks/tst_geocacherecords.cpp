/*
 * Pins the byte layout of the waypoint special fields and checks that damaged input is refused.
 * Hand-written hex is the expected side: helpers stack it from record to list entry to whole map,
 * and sample builders give the matching objects. One group of tests encodes a sample and compares
 * bytes; the other feeds blobs to WaypointSpecialFields::fromBlob(), which on refusal must return
 * false, leave the map empty and give a reason. The record types have to be registered before the
 * first encoding, which initTestCase() sees to.
 */
#include "GroundSpeakCachePoint.h"
#include "WaypointSpecialFields.h"

#include <QDataStream>
#include <QPoint>
#include <QRandomGenerator>
#include <QtTest>

// The stored form of the waypoint special fields, pinned byte for byte.
class TestGeocacheRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // QtTest calls a slot ending in _data to fill the rows for the test of the same name and does
    // not run it as a test.
    void boolFromString_data();
    void boolFromString();
    void attributeBytes();
    void logBytes();
    void specialFieldsBytes();
    void emptyMapIsFourZeroBytes();
    void sameBytesAsQtsOwnMapWriter();
    void roundTrip();
    void plainValuesRoundTrip();
    void unstorableValuesAreLeftOut();
    void emptyOrNullBlobGivesNoFields();
    void everyTruncationIsRefused();
    void faultyBlobsAreRefused_data();
    void faultyBlobsAreRefused();
    void oversizedBlobIsRefused();
    void scrambledBlobsNeverCrash();
};

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The length is one more than qstrlen(), so the terminating zero is copied too. QDataStream counts
// that zero when it writes a C string: "abc" is stored with length 4.
QByteArray nameBytes(const char *name)
{
    return QByteArray(name, int(qstrlen(name)) + 1);
}

// A QVariant head naming a registered type.
QByteArray userTypeHead(const char *name)
{
    // 0x400 is 1024, QMetaType::User, which stands for registered types in this stream version.
    // The byte after it is the null flag. Which type is meant is told by the name that follows.
    QByteArray head = hex("00000400" "00");
    // The length is a big-endian 32-bit number, padded to eight hex digits. GroundSpeakCachePoint
    // has 21 letters, the zero makes 22, so the field reads 00000016.
    head += hex(QByteArray::number(qstrlen(name) + 1, 16).rightJustified(8, '0'));
    head += nameBytes(name);
    return head;
}

// A text is its length in bytes followed by big-endian UTF-16, so the two letters of "AB" count as
// 4.
const QByteArray attributeRecord = hex("00000001"   // version
                                       "0000000c"   // id 12
                                       "00000001"   // inc 1
                                       "00000004" "00410042"); // text "AB"

const QByteArray logRecord = hex("00000001"           // version
                                 "00000007"           // id 7
                                 "0000018bcfe56800"   // date 1700000000000
                                 "00000002" "0046"    // type "F"
                                 "00000009"           // finder_id 9
                                 "ffffffff"           // finder: null text
                                 "00000000");         // text: empty text

GroundSpeakCachePointAttribute sampleAttribute()
{
    GroundSpeakCachePointAttribute attribute;
    attribute.id = 12;
    attribute.inc = 1;
    attribute.text = QStringLiteral("AB");
    return attribute;
}

GroundSpeakCachePointLog sampleLog()
{
    GroundSpeakCachePointLog log;
    log.id = 7;
    log.date = 1700000000000;
    log.type = QStringLiteral("F");
    log.finder_id = 9;
    // This string is empty but not null. A null QString is written as length ffffffff and an empty
    // one as length 0, so leaving the field unset, as with finder, would no longer match
    // logRecord.
    log.text = QLatin1String("");
    return log;
}

// The cache of specialFieldsBytes(): strings left out stay null.
GroundSpeakCachePoint sampleCache()
{
    GroundSpeakCachePoint cache;
    cache.id = 12345;
    cache.name = QStringLiteral("N");
    cache.owner_id = 7;
    cache.attributes << QVariant::fromValue(sampleAttribute());
    cache.difficulty = 1.5f;
    cache.terrain = 2;
    cache.logs << QVariant::fromValue(sampleLog());
    return cache;
}

QByteArray sampleCacheRecord()
{
    // The available flag is 01 although sampleCache() never sets it: a fresh GroundSpeakCachePoint
    // starts as available and not archived.
    return hex("00000001"            // version
               "00003039"            // id 12345
               "01" "00"             // available, archived
               "00000002" "004e"     // name "N"
               "ffffffff" "ffffffff" // placed_by, owner
               "00000007"            // owner_id
               "ffffffff" "ffffffff" // type, container
               "00000001")           // one attribute
        + userTypeHead("GroundSpeakCachePointAttribute") + attributeRecord
        + hex("3ff8000000000000"     // difficulty 1.5 as a double
              "4000000000000000"     // terrain 2
              "ffffffff" "ffffffff" "ffffffff" "ffffffff" "ffffffff" // country .. encoded_hints
              "00000001")            // one log
        + userTypeHead("GroundSpeakCachePointLog") + logRecord;
}

QByteArray specialFieldsBlob()
{
    QByteArray key;
    // Writes the key as big-endian UTF-16, a zero byte and then the Latin-1 code, which holds as
    // long as no character lies above U+00FF. The 0000002a below is its length, 42 bytes or 21
    // characters, and has to change with the key.
    for (QChar c : GroundSpeakCachePoint::specialFieldsKey)
        key += char(0) + QByteArray(1, c.toLatin1());
    return hex("00000001" "0000002a") + key + userTypeHead("GroundSpeakCachePoint")
        + sampleCacheRecord();
}

QVariantMap sampleFields()
{
    return {{GroundSpeakCachePoint::specialFieldsKey, QVariant::fromValue(sampleCache())}};
}

QByteArray encode(const QVariantMap &fields)
{
    QByteArray blob;
    if (!WaypointSpecialFields::toBlob(fields, &blob))
        qWarning("encoding failed");
    return blob;
}

template <class Record>
QByteArray streamed(const Record &record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Without a fixed version QDataStream uses the newest one of the Qt library in use, and the
    // expected bytes could change with it.
    out.setVersion(QDataStream::Qt_5_6);
    out << record;
    return bytes;
}

} // namespace

void TestGeocacheRecords::initTestCase()
{
    // A QVariant can stream a custom type only after its stream operators are registered, and the
    // reader finds the type again by its registered name.
    GroundSpeakCachePoint::registerMetaTypes();
}

void TestGeocacheRecords::boolFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("empty") << "" << false;
    // The comparison ignores case but nothing else: "1" does not count as true, and the trailing
    // blank of "true " is not trimmed.
    QTest::newRow("1") << "1" << false;
    QTest::newRow("trueish") << "true " << false;
}

void TestGeocacheRecords::boolFromString()
{
    QFETCH(QString, text);
    QTEST(GroundSpeakCachePoint::getBoolFromString(QStringRef(&text)), "result");
}

void TestGeocacheRecords::attributeBytes()
{
    QCOMPARE(streamed(sampleAttribute()).toHex(), attributeRecord.toHex());
}

void TestGeocacheRecords::logBytes()
{
    QCOMPARE(streamed(sampleLog()).toHex(), logRecord.toHex());
}

void TestGeocacheRecords::specialFieldsBytes()
{
    QCOMPARE(encode(sampleFields()).toHex(), specialFieldsBlob().toHex());
}

void TestGeocacheRecords::emptyMapIsFourZeroBytes()
{
    QCOMPARE(encode(QVariantMap()), hex("00000000"));
}

void TestGeocacheRecords::sameBytesAsQtsOwnMapWriter()
{
    // Plain values too, and keys written from the greatest to the smallest.
    QVariantMap fields = sampleFields();
    fields.insert(QStringLiteral("a"), QStringLiteral("text"));
    fields.insert(QStringLiteral("z"), 42);
    fields.insert(QStringLiteral("m"), 2.5);

    // Qt's library writes a map that a QVariant holds; the inline map writer
    // of the headers would follow this build's deprecation settings instead.
    QByteArray qtBytes;
    QDataStream out(&qtBytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << QVariant(fields);
    // A QVariant holding a map starts with type id 8, QMetaType::QVariantMap, and a null flag,
    // five bytes in all. Cutting them off leaves the bare map, which is what toBlob() has to
    // produce.
    QCOMPARE(qtBytes.left(5), hex("00000008" "00"));
    QCOMPARE(encode(fields).toHex(), qtBytes.mid(5).toHex());
}

void TestGeocacheRecords::roundTrip()
{
    GroundSpeakCachePoint cache = sampleCache();
    cache.available = false;
    cache.archived = true;
    cache.placed_by = QStringLiteral("placer");
    cache.owner = QStringLiteral("Ö wner");
    cache.type = QStringLiteral("Traditional Cache");
    cache.container = QStringLiteral("Micro");
    cache.difficulty = 1.3f;  // not a binary fraction: survives as a double
    cache.terrain = 4.7f;
    cache.country = QStringLiteral("Germany");
    cache.state = QStringLiteral("Bayern");
    cache.short_description = QStringLiteral("short");
    cache.long_description = QStringLiteral("<p>long &amp; HTML</p>");
    cache.encoded_hints = QStringLiteral("hint");
    // sampleCache() already brings one attribute, so these take places 1 to 3, and the one at
    // index 3 carries the text "attribute 2".
    for (int i = 0; i < 3; ++i) {
        GroundSpeakCachePointAttribute attribute;
        attribute.id = i;
        attribute.inc = i % 2;
        attribute.text = QStringLiteral("attribute %1").arg(i);
        cache.attributes << QVariant::fromValue(attribute);
    }
    const QVariantMap fields{{GroundSpeakCachePoint::specialFieldsKey, QVariant::fromValue(cache)}};

    QVariantMap read;
    QString error;
    QVERIFY2(WaypointSpecialFields::fromBlob(encode(fields), &read, &error), qPrintable(error));
    QCOMPARE(read.size(), 1);
    const GroundSpeakCachePoint back =
        read.value(GroundSpeakCachePoint::specialFieldsKey).value<GroundSpeakCachePoint>();
    QCOMPARE(back.attributes.size(), 4);
    QCOMPARE(back.attributes.at(3).value<GroundSpeakCachePointAttribute>().text,
             QStringLiteral("attribute 2"));
    QCOMPARE(back.logs.value(0).value<GroundSpeakCachePointLog>(), sampleLog());
    QCOMPARE(back.difficulty, 1.3f);
    QCOMPARE(back.long_description, cache.long_description);
    QVERIFY(back == cache);
    // This compares QVariants of a custom type, which goes by value only with comparators
    // registered in QMetaType, whereas the line above uses the record's own operator==.
    QCOMPARE(read, fields);
}

void TestGeocacheRecords::plainValuesRoundTrip()
{
    const QVariantMap fields{{QStringLiteral("text"), QStringLiteral("it's 50%")},
                             {QStringLiteral("number"), 42},
                             {QStringLiteral("big"), qlonglong(1) << 40},
                             {QStringLiteral("real"), 2.25},
                             {QStringLiteral("flag"), true}};
    QVariantMap read;
    QVERIFY(WaypointSpecialFields::fromBlob(encode(fields), &read));
    QCOMPARE(read, fields);
}

void TestGeocacheRecords::unstorableValuesAreLeftOut()
{
    const QVariantMap fields{{QStringLiteral("point"), QPoint(1, 2)},
                             {QStringLiteral("kept"), QStringLiteral("yes")}};
    // The test fails if an announced message does not arrive, so the warning is part of what is
    // checked: the field is dropped with a notice and the other one is still stored.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("field point holds .*QPoint.* cannot be stored"));
    const QByteArray blob = encode(fields);
    QVariantMap read;
    QVERIFY(WaypointSpecialFields::fromBlob(blob, &read));
    QCOMPARE(read, (QVariantMap{{QStringLiteral("kept"), QStringLiteral("yes")}}));
}

void TestGeocacheRecords::emptyOrNullBlobGivesNoFields()
{
    // The stale entry shows that fromBlob() replaces the content of its output instead of adding
    // to it.
    QVariantMap read{{QStringLiteral("stale"), 1}};
    QVERIFY(WaypointSpecialFields::fromBlob(QByteArray(), &read));
    QVERIFY(read.isEmpty());
    read.insert(QStringLiteral("stale"), 1);
    QVERIFY(WaypointSpecialFields::fromBlob(hex("00000000"), &read));
    QVERIFY(read.isEmpty());
}

void TestGeocacheRecords::everyTruncationIsRefused()
{
    const QByteArray blob = specialFieldsBlob();
    // Starts at 1 because a blob of length 0 is valid and means no fields. The longest one lacks a
    // single byte, the last of the log's text length.
    for (int length = 1; length < blob.size(); ++length) {
        QVariantMap read;
        QString error;
        QVERIFY2(!WaypointSpecialFields::fromBlob(blob.left(length), &read, &error),
                 qPrintable(QString::number(length)));
        QVERIFY(read.isEmpty());
        QVERIFY(!error.isEmpty());
    }
}

void TestGeocacheRecords::faultyBlobsAreRefused_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QString>("reason");

    const QByteArray keyA = hex("00000002" "0061");
    const QByteArray cacheHead = userTypeHead("GroundSpeakCachePoint");

    QTest::newRow("trailing bytes") << specialFieldsBlob() + hex("00") << "unexpected bytes";
    QTest::newRow("four billion entries") << hex("ffffffff") << "ends early";
    // One complete entry follows the count: an empty key, type id 10 for QString, the null flag
    // and an empty text. The next entry is missing, so reading has to stop there whatever the
    // count says.
    QTest::newRow("four billion entries of empty keys")
        << hex("ffffffff" "00000000" "0000000a" "00" "00000000") << "ends early";
    // 7ffffffe is even and thus possible for UTF-16, so it fails for lack of data. The 3 in the
    // next row is odd and cannot be a whole number of code units.
    QTest::newRow("huge key length") << hex("00000001" "7ffffffe") << "ends early";
    QTest::newRow("odd key length") << hex("00000001" "00000003" "006100") << "corrupt";
    QTest::newRow("unknown registered type")
        << hex("00000001") + keyA + userTypeHead("QImage") << "unknown type \"QImage\"";
    // The length 3 covers exactly "abc", so the last counted byte is c where the terminating zero
    // is expected.
    QTest::newRow("type name without terminating zero")
        << hex("00000001") + keyA + hex("00000400" "00" "00000003") + "abc" << "corrupt";
    QTest::newRow("huge type name")
        << hex("00000001") + keyA + hex("00000400" "00" "ffffffff") << "corrupt";
    // Ids 9, 8 and 12 are QVariantList, QVariantMap and QByteArray. The values are well-formed and
    // empty, so it is the type that is refused, and the reason names its id.
    QTest::newRow("nested list") << hex("00000001") + keyA + hex("00000009" "00" "00000000")
                                 << "type id 9";
    QTest::newRow("nested map") << hex("00000001") + keyA + hex("00000008" "00" "00000000")
                                << "type id 8";
    QTest::newRow("byte array") << hex("00000001") + keyA + hex("0000000c" "00" "00000000")
                                << "type id 12";

    // A cache record whose attribute list claims four billion entries.
    QByteArray hugeList = sampleCacheRecord();
    // Offset of the attribute count: version 4, id 4, two flags 2, name 4 + 2, then placed_by,
    // owner, owner_id, type and container with 4 each, 36 in all. It has to follow the layout in
    // sampleCacheRecord().
    const int listCount = 4 + 4 + 2 + 6 + 4 + 4 + 4 + 4 + 4;
    hugeList.replace(listCount, 4, hex("ffffffff"));
    QTest::newRow("four billion attributes")
        << hex("00000001") + keyA + cacheHead + hugeList << "corrupt";

    // A log where an attribute belongs.
    QByteArray wrongEntry = sampleCacheRecord();
    const QByteArray attributeHead = userTypeHead("GroundSpeakCachePointAttribute");
    wrongEntry.replace(wrongEntry.indexOf(attributeHead), attributeHead.size(),
                       userTypeHead("GroundSpeakCachePointLog"));
    QTest::newRow("log in the attribute list")
        << hex("00000001") + keyA + cacheHead + wrongEntry << "corrupt";
}

void TestGeocacheRecords::faultyBlobsAreRefused()
{
    QFETCH(QByteArray, blob);
    QFETCH(QString, reason);
    QVariantMap read;
    QString error;
    QVERIFY(!WaypointSpecialFields::fromBlob(blob, &read, &error));
    QVERIFY(read.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestGeocacheRecords::oversizedBlobIsRefused()
{
    QByteArray blob = hex("00000000");
    // The blob still begins as a valid empty map, and resize() leaves the added bytes unset.
    // Parsing it would end in a complaint about unexpected bytes, so the word "larger" shows that
    // the size itself was checked.
    blob.resize(WaypointSpecialFields::MaxBlobSize + 1);
    QVariantMap read;
    QString error;
    QVERIFY(!WaypointSpecialFields::fromBlob(blob, &read, &error));
    QVERIFY2(error.contains("larger"), qPrintable(error));
}

void TestGeocacheRecords::scrambledBlobsNeverCrash()
{
    // Whatever the bytes, reading ends with fields or with a refusal.
    const QByteArray blob = specialFieldsBlob();
    // The fixed seed gives the same blobs in each run, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 1500; ++round) {
        QByteArray scrambled = blob;
        // bounded(4) gives 0 to 3, so one to four bytes are replaced. A new byte may equal the old
        // one or only alter a number, which is why a successful read is accepted too.
        const int changes = 1 + int(random.bounded(4));
        for (int i = 0; i < changes; ++i)
            scrambled[int(random.bounded(scrambled.size()))] = char(random.bounded(256));
        QVariantMap read;
        if (!WaypointSpecialFields::fromBlob(scrambled, &read))
            QVERIFY(read.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestGeocacheRecords)
#include "tst_geocacherecords.moc"
