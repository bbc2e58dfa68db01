/*
 * Checks three parts of the graphics code: parsing of theme words into enum values, filtering of
 * packed ARGB colours, and the display model that derives sizes from a scale. In the model, the
 * tile size comes from the user scale, the tile size multiple and an optional fixed size, and the
 * maximum text width then follows from the tile size. Setters therefore take effect on values read
 * afterwards, and several tests change one model step by step. The table-driven tests take their
 * rows from the matching _data function.
 */
#include "MFDisplayModel.h"
#include "MFGraphicEnums.h"
#include "MFGraphicUtils.h"

#include <QtTest>

#include <cmath>

class TestMFGraphics : public QObject
{
    Q_OBJECT

private slots:
    void themeWords_data();
    void themeWords();
    void getAlpha();
    void filterColor_data();
    void filterColor();

    void defaultModel();
    void derivedTileSize_data();
    void derivedTileSize();
    void fixedTileSize();
    void maxTextWidthFactor();
    void tileSizeMultiple();
    void nonsensicalScaleKeepsTileSizeSane();
    void equalityAndHash();
};

void TestMFGraphics::themeWords_data()
{
    // Casting to int lets six unrelated enums share one table. The parsing itself happens here
    // while the rows are built, and the test function only compares the two numbers.
    QTest::addColumn<int>("parsed");
    QTest::addColumn<int>("expected");

    QTest::newRow("cap butt") << int(MFCap::fromString("butt")) << int(MFCap::BUTT);
    // The literal 1 pins the enumerator's number as well as the parsing, so reordering the enum
    // fails this row. The same goes for the 2 of the round join.
    QTest::newRow("cap round is 1") << int(MFCap::fromString("round")) << 1;
    QTest::newRow("cap square") << int(MFCap::fromString("square")) << int(MFCap::SQUARE);
    // Matching is case-sensitive, and an unknown word gives INVALID. Positions are the exception,
    // as their rows show.
    QTest::newRow("cap capitalised") << int(MFCap::fromString("Round")) << int(MFCap::INVALID);
    QTest::newRow("join bevel") << int(MFJoin::fromString("bevel")) << int(MFJoin::BEVEL);
    QTest::newRow("join round is 2") << int(MFJoin::fromString("round")) << 2;
    QTest::newRow("join miter") << int(MFJoin::fromString("miter")) << int(MFJoin::MITER);
    QTest::newRow("join unknown") << int(MFJoin::fromString("mitre")) << int(MFJoin::INVALID);
    QTest::newRow("family default") << int(MFFontFamily::fromString("default")) << int(MFFontFamily::DEFAULT);
    QTest::newRow("family monospace") << int(MFFontFamily::fromString("monospace")) << int(MFFontFamily::MONOSPACE);
    QTest::newRow("family sans_serif") << int(MFFontFamily::fromString("sans_serif")) << int(MFFontFamily::SANS_SERIF);
    QTest::newRow("family serif") << int(MFFontFamily::fromString("serif")) << int(MFFontFamily::SERIF);
    QTest::newRow("family with dash") << int(MFFontFamily::fromString("sans-serif")) << int(MFFontFamily::INVALID);
    QTest::newRow("style bold") << int(MFFontStyle::fromString("bold")) << int(MFFontStyle::BOLD);
    QTest::newRow("style bold_italic") << int(MFFontStyle::fromString("bold_italic")) << int(MFFontStyle::BOLD_ITALIC);
    QTest::newRow("style italic") << int(MFFontStyle::fromString("italic")) << int(MFFontStyle::ITALIC);
    QTest::newRow("style normal") << int(MFFontStyle::fromString("normal")) << int(MFFontStyle::NORMAL);
    QTest::newRow("style unknown") << int(MFFontStyle::fromString("oblique")) << int(MFFontStyle::INVALID);
    QTest::newRow("display never") << int(MFDisplay::fromString("never")) << int(MFDisplay::NEVER);
    QTest::newRow("display always") << int(MFDisplay::fromString("always")) << int(MFDisplay::ALWAYS);
    QTest::newRow("display ifspace") << int(MFDisplay::fromString("ifspace")) << int(MFDisplay::IFSPACE);
    QTest::newRow("display empty") << int(MFDisplay::fromString(QString())) << int(MFDisplay::INVALID);
    // The word "auto" gives BELOW, whereas AUTO is what a missing or unknown position gives, such
    // as "Center" with a capital. AUTO therefore means that no usable position was named.
    QTest::newRow("position auto is below") << int(MFPosition::fromString("auto")) << int(MFPosition::BELOW);
    QTest::newRow("position center") << int(MFPosition::fromString("center")) << int(MFPosition::CENTER);
    QTest::newRow("position Center") << int(MFPosition::fromString("Center")) << int(MFPosition::AUTO);
    QTest::newRow("position below") << int(MFPosition::fromString("below")) << int(MFPosition::BELOW);
    QTest::newRow("position below_left") << int(MFPosition::fromString("below_left")) << int(MFPosition::BELOW_LEFT);
    QTest::newRow("position below_right") << int(MFPosition::fromString("below_right")) << int(MFPosition::BELOW_RIGHT);
    QTest::newRow("position above") << int(MFPosition::fromString("above")) << int(MFPosition::ABOVE);
    QTest::newRow("position above_left") << int(MFPosition::fromString("above_left")) << int(MFPosition::ABOVE_LEFT);
    QTest::newRow("position above_right") << int(MFPosition::fromString("above_right")) << int(MFPosition::ABOVE_RIGHT);
    QTest::newRow("position left") << int(MFPosition::fromString("left")) << int(MFPosition::LEFT);
    QTest::newRow("position right") << int(MFPosition::fromString("right")) << int(MFPosition::RIGHT);
    QTest::newRow("position missing") << int(MFPosition::fromString(QString())) << int(MFPosition::AUTO);
}

void TestMFGraphics::themeWords()
{
    QFETCH(int, parsed);
    QFETCH(int, expected);
    QCOMPARE(parsed, expected);
}

void TestMFGraphics::getAlpha()
{
    // As an int this colour is negative, and a plain right shift by 24 would give -1. The alpha
    // has to come out as 0 to 255, so the sign bits must be masked off; likewise 0x80 must give
    // 128 and not -128.
    QCOMPARE(MFGraphicUtils::getAlpha(int(0xFF000000u)), 255);
    QCOMPARE(MFGraphicUtils::getAlpha(0x00FFFFFF), 0);
    QCOMPARE(MFGraphicUtils::getAlpha(int(0x80123456u)), 128);
}

void TestMFGraphics::filterColor_data()
{
    // Unsigned columns let the colours be written as plain hex, since values with a high alpha do
    // not fit into an int.
    QTest::addColumn<quint32>("color");
    QTest::addColumn<int>("filter");
    QTest::addColumn<quint32>("expected");

    // White must stay white. The single channels below give 54, 182 and 18, which add up to only
    // 254, so fractions may be dropped from the sum but not from each channel.
    QTest::newRow("grey white") << 0xFFFFFFFFu << int(MFFilter::GRAYSCALE) << 0xFFFFFFFFu;
    QTest::newRow("grey red") << 0xFFFF0000u << int(MFFilter::GRAYSCALE) << 0xFF363636u;   // 54
    QTest::newRow("grey green") << 0xFF00FF00u << int(MFFilter::GRAYSCALE) << 0xFFB6B6B6u; // 182
    QTest::newRow("grey blue") << 0xFF0000FFu << int(MFFilter::GRAYSCALE) << 0xFF121212u;  // 18
    // The rows fit the usual luma weights of about 0.2126, 0.7152 and 0.0722: 42.52 + 71.52 + 3.61
    // = 117.65, which is cut to 117 (0x75) and not rounded.
    QTest::newRow("grey mixed") << 0xFFC86432u << int(MFFilter::GRAYSCALE) << 0xFF757575u; // (200,100,50) -> 117
    // Grey comes first and is then inverted: 255 - 54 = 201, or 0xC9.
    QTest::newRow("grey-invert red") << 0xFFFF0000u << int(MFFilter::GRAYSCALE_INVERT) << 0xFFC9C9C9u; // 201
    QTest::newRow("invert white") << 0xFFFFFFFFu << int(MFFilter::INVERT) << 0xFF000000u;
    // Each colour channel becomes 255 minus itself, for example 0x10 to 0xEF.
    QTest::newRow("invert mixed") << 0xFF102030u << int(MFFilter::INVERT) << 0xFFEFDFCFu;
    QTest::newRow("none") << 0xFF102030u << int(MFFilter::NONE) << 0xFF102030u;
    // A number that matches no filter leaves the colour unchanged, just as NONE does.
    QTest::newRow("unknown filter 7") << 0xFF102030u << 7 << 0xFF102030u;
    // Filters work on red, green and blue only. The alpha of 0x80 must survive all three,
    // inversion included.
    QTest::newRow("half alpha grey") << 0x80FF0000u << int(MFFilter::GRAYSCALE) << 0x80363636u;
    QTest::newRow("half alpha grey-invert") << 0x80FF0000u << int(MFFilter::GRAYSCALE_INVERT) << 0x80C9C9C9u;
    QTest::newRow("half alpha invert") << 0x80FFFFFFu << int(MFFilter::INVERT) << 0x80000000u;
}

void TestMFGraphics::filterColor()
{
    QFETCH(quint32, color);
    QFETCH(int, filter);
    QFETCH(quint32, expected);
    // The filter takes and returns a signed int, so the result is cast back to be compared bit for
    // bit with the unsigned column.
    QCOMPARE(quint32(MFGraphicUtils::filterColor(int(color), MFFilter::Filter(filter))), expected);
}

void TestMFGraphics::defaultModel()
{
    const MFDisplayModel model;
    QCOMPARE(model.getTileSize(), 256);
    // The text width is 0.7 of the tile size with the fraction cut off: 256 * 0.7 = 179.2 gives
    // 179.
    QCOMPARE(model.getMaxTextWidth(), 179);
    QCOMPARE(quint32(model.getBackgroundColor()), 0xffeeeeeeu);
    QCOMPARE(model.getFilter(), MFFilter::NONE);
    QCOMPARE(model.getTileSizeMultiple(), 64);
    QCOMPARE(model.getScaleFactor(), 1.0f);
    QCOMPARE(model.getUserScaleFactor(), 1.0f);
}

void TestMFGraphics::derivedTileSize_data()
{
    QTest::addColumn<float>("userScale");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<int>("maxTextWidth");

    QTest::newRow("1.0") << 1.0f << 256 << 179;
    // The tile size is 256 times the scale, rounded to the nearest multiple of 64. Here 281.6 / 64
    // = 4.4, which rounds to 4 and gives 256 again.
    QTest::newRow("1.1 rounds down") << 1.1f << 256 << 179;
    // 288 / 64 is exactly 4.5 and must go up to 5, giving 320. The width 320 * 0.7 is exactly 224,
    // so a product that fell just short would be cut to 223.
    QTest::newRow("1.125 half rounds up") << 1.125f << 320 << 224;
    QTest::newRow("1.2") << 1.2f << 320 << 224;
    // 25.6 / 64 = 0.4 would round to zero tiles, so the result is raised to one multiple. The
    // width is 44.8, cut to 44.
    QTest::newRow("0.1 is at least one multiple") << 0.1f << 64 << 44;
    QTest::newRow("2.0") << 2.0f << 512 << 358;
}

void TestMFGraphics::derivedTileSize()
{
    QFETCH(float, userScale);
    QFETCH(int, tileSize);
    QFETCH(int, maxTextWidth);

    MFDisplayModel model;
    model.setUserScaleFactor(userScale);
    QCOMPARE(model.getTileSize(), tileSize);
    QCOMPARE(model.getMaxTextWidth(), maxTextWidth);
    // The scale factor is reported as it was set, not recomputed from the rounded tile size.
    QCOMPARE(model.getScaleFactor(), userScale);
}

void TestMFGraphics::fixedTileSize()
{
    MFDisplayModel model;
    // A fixed size is used as given, without rounding to a multiple of 64, and the text width
    // still follows it: 300 * 0.7 = 210.
    model.setFixedTileSize(300);
    QCOMPARE(model.getTileSize(), 300);
    QCOMPARE(model.getMaxTextWidth(), 210);

    // The scale is stored even though the fixed size hides its effect on the tiles.
    model.setUserScaleFactor(1.5f);
    QCOMPARE(model.getTileSize(), 300);
    QCOMPARE(model.getScaleFactor(), 1.5f);

    // Zero switches the fixed size off. The scale set in the meantime now counts: 256 * 1.5 = 384,
    // which is six times 64.
    model.setFixedTileSize(0);
    QCOMPARE(model.getTileSize(), 384);
    QCOMPARE(model.getMaxTextWidth(), 268);
}

void TestMFGraphics::maxTextWidthFactor()
{
    MFDisplayModel model;
    model.setMaxTextWidthFactor(0.5f);
    // The factor replaces the 0.7: 256 * 0.5 = 128.
    QCOMPARE(model.getMaxTextWidth(), 128);
}

void TestMFGraphics::tileSizeMultiple()
{
    MFDisplayModel model;
    model.setTileSizeMultiple(100);
    // 256 / 100 = 2.56 rounds to 3 multiples, so the default scale now gives 300.
    QCOMPARE(model.getTileSize(), 300);

    // Must come before the call that warns. It also makes the test fail if the warning never
    // appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("tile size multiple must be positive"));
    model.setTileSizeMultiple(0);
    // A rejected multiple leaves the previous one in force. Zero would otherwise end up as a
    // divisor.
    QCOMPARE(model.getTileSizeMultiple(), 100);
    QCOMPARE(model.getTileSize(), 300);
}

void TestMFGraphics::nonsensicalScaleKeepsTileSizeSane()
{
    MFDisplayModel model;
    model.setUserScaleFactor(std::nanf(""));
    // Neither NaN nor a negative scale can give a usable size, so both end at the minimum of one
    // multiple.
    QCOMPARE(model.getTileSize(), 64);
    model.setUserScaleFactor(-3.0f);
    QCOMPARE(model.getTileSize(), 64);
    model.setUserScaleFactor(1e30f);
    // 256e30 is far beyond the range of int, where a direct conversion is undefined in C++. The
    // exact limit is left open; the size only has to be positive and still a multiple of 64.
    QVERIFY(model.getTileSize() > 0);
    QCOMPARE(model.getTileSize() % 64, 0);
}

void TestMFGraphics::equalityAndHash()
{
    MFDisplayModel a;
    MFDisplayModel b;
    QVERIFY(a.equals(a));
    QVERIFY(a == b);
    QCOMPARE(a.hashCode(), b.hashCode());
    // The pointer form has to hash the model it points to. Hashing the address would give
    // different results for a and b although they are equal.
    QCOMPARE(qHash(a), qHash(&b));

    // One unit in the last place changes neither tile size nor text width, only the bits.
    b.setUserScaleFactor(std::nextafter(1.0f, 2.0f));
    QCOMPARE(b.getTileSize(), a.getTileSize());
    // Equality looks at the stored scale, not just at the sizes derived from it, so models that
    // would draw tiles of the same size can still differ.
    QVERIFY(a != b);
    QVERIFY(a.hashCode() != b.hashCode());

    // A fresh model for each field, so that the filter and the background colour are each shown to
    // break equality on their own.
    MFDisplayModel c;
    c.setFilter(MFFilter::INVERT);
    QVERIFY(a != c);
    MFDisplayModel d;
    d.setBackgroundColor(int(0xff000000u));
    QVERIFY(a != d);
}

// No application object is created, so tests added here must not rely on one, for instance for an
// event loop.
QTEST_APPLESS_MAIN(TestMFGraphics)
#include "tst_mfgraphics.moc"
