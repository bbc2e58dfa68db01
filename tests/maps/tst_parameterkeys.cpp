/*
 * Pins the numeric keys derived from identifier texts and the conversion between booleans and
 * their stored words. An identifier passes through a 64-bit string hash and ends as a 32-bit key.
 * The expected numbers are literals, so a change in the hash or in how the text becomes bytes
 * fails the rows here. The boolean tests fix which words are read as true and that written words
 * can be read back.
 */
#include "DatabaseParameterInterface.h"
#include "StringHash.h"

#include <QTest>

class TestParameterKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identifierKeys_data();
    void identifierKeys();
    void shortTextsTakeThe32BitShift();
    void convertToBool_data();
    void convertToBool();
    void convertToStringRoundTrips();
};

void TestParameterKeys::identifierKeys_data()
{
    QTest::addColumn<QString>("identifier");
    // Qt Test compares the type of each value with its column, so the keys need the u suffix.
    // Several, such as 4193320783, would not fit into an int anyway.
    QTest::addColumn<uint>("key");

    // The key is the low half of the 64-bit hash: "abc" hashes to 0x3a912f483a4ece31 in the test
    // further down, and 0x3a4ece31 is 978243121.
    QTest::newRow("abc") << QStringLiteral("abc") << 978243121u;
    QTest::newRow("srtm_offline") << QStringLiteral("srtm_offline") << 1829267186u;
    QTest::newRow("mapquest_elevation") << QStringLiteral("mapquest_elevation") << 1406589275u;
    QTest::newRow("osm_nominatim") << QStringLiteral("osm_nominatim") << 4193320783u;
    QTest::newRow("mapquest_routing") << QStringLiteral("mapquest_routing") << 2127233513u;
    QTest::newRow("osrm_project") << QStringLiteral("osrm_project") << 1521476499u;
    QTest::newRow("livetrackingservice_general")
        << QStringLiteral("livetrackingservice_general") << 2063866266u;
    QTest::newRow("livetracking_gpsies") << QStringLiteral("livetracking_gpsies") << 1356665678u;
    QTest::newRow("polling_livepollingservice")
        << QStringLiteral("polling_livepollingservice") << 4178245564u;
    // Overlay sources: "overlay_" and their identifier, whose length takes the
    // longer branches. Keys worked out by string_hash_vectors.py.
    QTest::newRow("33 bytes") << QStringLiteral("overlay_") + QString(25, QLatin1Char('x')) << 1712236354u;
    // The prefix has 8 bytes and the identifier 40, which makes 48.
    QTest::newRow("48 bytes, a created overlay")
        << QStringLiteral("overlay_0123456789abcdef0123456789abcdef01234567") << 3745083964u;
    // 64 and 65 bytes lie on either side of a length limit, as do 128 and 129 below, so a
    // comparison that is off by one shows up in one row of a pair.
    QTest::newRow("64 bytes") << QStringLiteral("overlay_") + QString(56, QLatin1Char('y')) << 2755740279u;
    QTest::newRow("65 bytes") << QStringLiteral("overlay_") + QString(57, QLatin1Char('y')) << 1560728431u;
    // The percent signs are hashed as they stand. Decoding the identifier first would change both
    // its length and its key.
    QTest::newRow("75 bytes, a catalogue identifier")
        << QStringLiteral("overlay_Wanderwege%20und%20H%C3%BCtten%20der%20Ostalpen%2C%20Ausgabe%202024")
        << 3855458798u;
    QTest::newRow("128 bytes") << QStringLiteral("overlay_") + QString(120, QLatin1Char('z')) << 1706229384u;
    QTest::newRow("129 bytes, two blocks") << QStringLiteral("overlay_") + QString(121, QLatin1Char('z'))
                                           << 3336482848u;
}

void TestParameterKeys::identifierKeys()
{
    QFETCH(QString, identifier);
    QFETCH(uint, key);
    QCOMPARE(DatabaseParameterInterface::identifierHash(identifier), key);
}

void TestParameterKeys::shortTextsTakeThe32BitShift()
{
    // Compares all 64 bits, which the identifier rows cannot do because their keys keep only half
    // of them.
    QCOMPARE(stringHash64(QByteArray("abc")), Q_UINT64_C(0x3a912f483a4ece31));
    // The first four bytes of "hello" have their top bits set: a 64-bit
    // shift would keep them and give another value.
    QCOMPARE(stringHash64(QByteArray("hello")), Q_UINT64_C(0x034432ce1c0308a8));
    // Empty input is valid and gives a fixed value that is not zero, so zero cannot serve as a
    // sign for "no text".
    QCOMPARE(stringHash64(QByteArray()), Q_UINT64_C(0x9ae16a3b2f90404f));
}

void TestParameterKeys::convertToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");

    // Only the exact lower-case word counts as true. Other case, a digit or a blank in front gives
    // false, with no trimming and no error.
    QTest::newRow("true") << QStringLiteral("true") << true;
    QTest::newRow("capital") << QStringLiteral("True") << false;
    QTest::newRow("upper case") << QStringLiteral("TRUE") << false;
    QTest::newRow("digit") << QStringLiteral("1") << false;
    QTest::newRow("yes") << QStringLiteral("yes") << false;
    QTest::newRow("leading blank") << QStringLiteral(" true") << false;
    // A null QString also reads as false, so a missing text and an explicit "false" cannot be told
    // apart by the result.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("false") << QStringLiteral("false") << false;
}

void TestParameterKeys::convertToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QCOMPARE(DatabaseParameterInterface::convertToBool(text), value);
}

void TestParameterKeys::convertToStringRoundTrips()
{
    QCOMPARE(DatabaseParameterInterface::convertToString(false), QStringLiteral("false"));
    QCOMPARE(DatabaseParameterInterface::convertToString(true), QStringLiteral("true"));
    // The two conversions have to change together: if true were written as "1" or "True", it would
    // be read back as false.
    for (bool value : {false, true})
        QCOMPARE(DatabaseParameterInterface::convertToBool(
                     DatabaseParameterInterface::convertToString(value)),
                 value);
}

// The _data functions fill the tables that Qt Test then runs row by row, so a failure is reported
// under its row name.
QTEST_GUILESS_MAIN(TestParameterKeys)
#include "tst_parameterkeys.moc"
