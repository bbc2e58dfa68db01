/*
 * Checks that theme elements become the expected draw calls. A test parses a piece of XML into an
 * instruction, prepares it for a zoom level with a scale factor, renders it against a way or a
 * point of interest, and compares the recorded calls, often together with the warnings given while
 * reading. The factory, display model and callback are shared members that are renewed or cleared
 * before each run. Sizes are prepared per zoom level, so a test must scale and render at the same
 * zoom unless it is after the unscaled base values.
 */
#include "FakeGraphics.h"
#include "MFArea.h"
#include "MFCaption.h"
#include "MFCircle.h"
#include "MFLine.h"
#include "MFLineSymbol.h"
#include "MFPathText.h"
#include "MFSymbol.h"
#include "MFTextKey.h"
#include "RecordingRenderCallback.h"
#include "ThemeFixtures.h"
#include "WarningRecorder.h"

#include <QtTest>

#include <functional>

/**
 * The drawing instructions of a render theme: how each reads its element,
 * scales its sizes for the display and for each zoom level, and which calls
 * it makes on the render callback.
 */
class TestMFInstructions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by name before each test function and before each data row, so rows do
    // not see each other's calls, loads or display scale.
    void init();

    void scaleFromValue_data();
    void scaleFromValue();
    void reportsAttributesItDoesNotAccept();
    void readsDashListsPartByPart();

    void line_data();
    void line();
    void lineUsesBasePaintAtUnpreparedZoomAndLatestScale();
    void areaOutlineScalesAndFillPatternIsLoadedOnce();
    void patternThatCannotBeLoadedIsNeverTriedAgain();
    void circle_data();
    void circle();

    void symbolDrawsItsIconAndGivesItBack();
    void symbolWithDisplayNeverLoadsNothing();
    void lineSymbolDefaultsAndScaling_data();
    void lineSymbolDefaultsAndScaling();
    void lineSymbolKeepsRepeatWalkFinite_data();
    void lineSymbolKeepsRepeatWalkFinite();

    void textKeys();
    void captionWritesTheFirstValueOfItsKey();
    void captionWithInvalidKeyNeverDraws();
    void captionBesideSymbol_data();
    void captionBesideSymbol();
    void captionFollowsTextFactor();
    void pathTextDefaultsAndScaling();
    void numbersLimitedBeforeUse_data();
    void numbersLimitedBeforeUse();

private:
    /** Reads @p xml with the instruction type @p T built by @p make. */
    template<typename T>
    QSharedPointer<T> make(const QString &xml, const std::function<T *(const QString &, const QXmlStreamReader *)> &build);
    // Overloads the test slot of the same name. It is not a slot itself, so Qt Test does not run
    // it. The default level of 4 is the "level=4" of the expected calls.
    QSharedPointer<MFLine> line(const QString &xml, int level = 4);
    QSharedPointer<MFSymbol> symbol(const QString &xml);
    QSharedPointer<MFLineSymbol> lineSymbol(const QString &xml);
    // Takes the symbols read so far, keyed by id, from which a caption can find the icon it stands
    // beside. Without an argument there are none.
    QSharedPointer<MFCaption> caption(const QString &xml,
                                      const QHash<QString, QSharedPointer<MFSymbol>> &symbols = {});

    QSharedPointer<FakeGraphicFactory> factory;
    QSharedPointer<MFDisplayModel> displayModel;
    // Passed by address to the render methods, so it must outlive the instructions' calls; as a
    // member it does.
    RecordingRenderCallback callback;
    const QString prefix = TEST_DATA_DIR;
};

void TestMFInstructions::init()
{
    // A new factory starts svgLoads at 0, and a new display model drops a user scale factor set by
    // the previous row.
    factory.reset(new FakeGraphicFactory);
    displayModel.reset(new MFDisplayModel);
    callback.calls.clear();
}

template<typename T>
QSharedPointer<T> TestMFInstructions::make(const QString &xml,
                                           const std::function<T *(const QString &, const QXmlStreamReader *)> &build)
{
    // The reader lives just for this call, so an instruction has to take what it needs from the
    // element in its constructor.
    ElementReader reader(xml);
    return QSharedPointer<T>(build(reader->name().toString(), reader.get()));
}

QSharedPointer<MFLine> TestMFInstructions::line(const QString &xml, int level)
{
    // The type is named because it cannot be deduced from a lambda, which is not yet a
    // std::function. Capturing by reference is enough, as make calls the lambda before it returns.
    return make<MFLine>(xml, [&](const QString &name, const QXmlStreamReader *reader) {
        return new MFLine(factory, displayModel, name, reader, level, prefix);
    });
}

QSharedPointer<MFSymbol> TestMFInstructions::symbol(const QString &xml)
{
    return make<MFSymbol>(xml, [&](const QString &name, const QXmlStreamReader *reader) {
        return new MFSymbol(factory, displayModel, name, reader, prefix);
    });
}

QSharedPointer<MFLineSymbol> TestMFInstructions::lineSymbol(const QString &xml)
{
    return make<MFLineSymbol>(xml, [&](const QString &name, const QXmlStreamReader *reader) {
        return new MFLineSymbol(factory, displayModel, name, reader, prefix);
    });
}

QSharedPointer<MFCaption> TestMFInstructions::caption(const QString &xml,
                                                      const QHash<QString, QSharedPointer<MFSymbol>> &symbols)
{
    return make<MFCaption>(xml, [&](const QString &name, const QXmlStreamReader *reader) {
        return new MFCaption(factory, displayModel, name, reader, symbols);
    });
}

void TestMFInstructions::scaleFromValue_data()
{
    // The enumerators are stored as int, so MFScale needs no metatype declaration to serve as a
    // test column.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("scale");
    QTest::newRow("all") << "all" << int(MFScale::ALL);
    QTest::newRow("none") << "none" << int(MFScale::NONE);
    // Values are matched by exact case, and whatever is neither "all" nor "none" falls back to
    // STROKE, the empty string included.
    QTest::newRow("other case") << "All" << int(MFScale::STROKE);
    QTest::newRow("empty") << "" << int(MFScale::STROKE);
    QTest::newRow("stroke") << "stroke" << int(MFScale::STROKE);
}

void TestMFInstructions::scaleFromValue()
{
    QFETCH(QString, value);
    QFETCH(int, scale);
    QCOMPARE(int(MFXmlRenderInstruction::scaleFromValue(value)), scale);
}

void TestMFInstructions::reportsAttributesItDoesNotAccept()
{
    // Has to exist before the instructions are built, since the warnings come while the element is
    // read.
    WarningRecorder recorder;
    const auto instruction = line(QStringLiteral("<line stroke='#ff0000' priority='3' stroke-width='2'/>"));
    const auto percent = symbol(QStringLiteral("<symbol src='icon.svg' symbol-percent='-5' cat='poi'/>"));
    // The (1) is the zero-based place of priority among the attributes, after stroke. The negative
    // percentage is reported, but reading goes on, as the category after it shows.
    QCOMPARE(recorder.warnings(),
             QStringList({QStringLiteral("unknown attribute (1) in element 'line': priority=3"),
                          QStringLiteral("Attribute 'symbol-percent' must not be negative: -5")}));
    QCOMPARE(percent->getCategory(), QStringLiteral("poi"));
    // Without a cat attribute the category is a null string, not merely an empty one.
    QVERIFY(instruction->getCategory().isNull());

    // The refused attribute leaves the rest of the element intact.
    instruction->scaleStrokeWidth(1.0f, 12);
    instruction->renderWay(&callback, contextAtZoom(12), wayAtZoom(12, {}));
    QCOMPARE(callback.calls, QStringList(QStringLiteral("way stroke=#ffff0000 w2 t0 dy=0 level=4")));
}

void TestMFInstructions::readsDashListsPartByPart()
{
    WarningRecorder recorder;
    // The list keeps its length, so dashes and gaps do not swap places: the empty part and "x"
    // become 0 without a warning, while -2 is reported and still kept.
    QCOMPARE(MFLine::parseFloatArray(QStringLiteral("stroke-dasharray"), QStringLiteral("4,,-2,x,1.5")),
             QVector<double>({4, 0, -2, 0, 1.5}));
    QCOMPARE(recorder.warnings(),
             QStringList(QStringLiteral("Attribute 'stroke-dasharray' must not be negative: -2")));
}

void TestMFInstructions::line_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<float>("displayScale");
    QTest::addColumn<float>("strokeFactor");
    QTest::addColumn<QString>("call");

    // The %1 takes an optional scale attribute; an empty string leaves the attribute out and so
    // tests the default.
    const QString element = QStringLiteral("<line stroke='#ff0000' stroke-width='2' dy='1' stroke-dasharray='3,1' %1/>");
    // By default the zoom factor reaches the width and dy but not the dashes: 2 × 1.5 = 3 and 1 ×
    // 1.5 = 1.5, with 3,1 unchanged.
    QTest::newRow("stroke scale") << element.arg(QString()) << 1.0f << 1.5f
                                  << "way stroke=#ffff0000 w3 t0 d3,1 dy=1.5 level=4";
    // With "all" the dashes follow too: 3 × 1.5 = 4.5 and 1 × 1.5 = 1.5.
    QTest::newRow("all scale") << element.arg(QStringLiteral("scale='all'")) << 1.0f << 1.5f
                               << "way stroke=#ffff0000 w3 t0 d4.5,1.5 dy=1.5 level=4";
    QTest::newRow("no scale") << element.arg(QStringLiteral("scale='none'")) << 1.0f << 1.5f
                              << "way stroke=#ffff0000 w2 t0 d3,1 dy=1 level=4";
    // The display scale applies to all sizes, the zoom factor just to width and dy: the width is 2
    // × 2 × 1.5 = 6, dy is 1 × 2 × 1.5 = 3, and the dashes are 3 × 2 = 6 and 1 × 2 = 2.
    QTest::newRow("display scale") << element.arg(QString()) << 2.0f << 1.5f
                                   << "way stroke=#ffff0000 w6 t0 d6,2 dy=3 level=4";
    // A negative dy is valid and keeps its sign, -2 × 2.25 = -4.5, and an eight-digit colour keeps
    // its own alpha of 80.
    QTest::newRow("negative dy") << QStringLiteral("<line stroke='#80ff0000' dy='-2' stroke-width='1'/>") << 1.0f
                                 << 2.25f << "way stroke=#80ff0000 w2.25 t0 dy=-4.5 level=4";
}

void TestMFInstructions::line()
{
    QFETCH(QString, xml);
    QFETCH(float, displayScale);
    QFETCH(float, strokeFactor);
    QFETCH(QString, call);

    // Set before the line is built, so the display scale is already in force when the sizes are
    // read.
    displayModel->setUserScaleFactor(displayScale);
    const auto instruction = line(xml);
    instruction->scaleStrokeWidth(strokeFactor, 13);
    instruction->renderWay(&callback, contextAtZoom(13), wayAtZoom(13, {}));
    // A line has nothing to draw for a point, so this must add no call; the comparison with a
    // single entry proves it.
    instruction->renderNode(&callback, contextAtZoom(13), poi({}));
    QCOMPARE(callback.calls, QStringList(call));
}

void TestMFInstructions::lineUsesBasePaintAtUnpreparedZoomAndLatestScale()
{
    const auto instruction = line(QStringLiteral("<line stroke='#ff0000' stroke-width='2' dy='1'/>"));
    instruction->scaleStrokeWidth(1.5f, 13);
    // A second factor for the same zoom replaces the first instead of multiplying with it: the
    // width becomes 2 × 2.25 = 4.5, not 2 × 1.5 × 2.25 = 6.75.
    instruction->scaleStrokeWidth(2.25f, 13);
    instruction->renderWay(&callback, contextAtZoom(13), wayAtZoom(13, {}));
    // Zoom 14 was never scaled, so the line falls back to its base paint, whose width is still 0,
    // and to the unscaled dy of 1.
    instruction->renderWay(&callback, contextAtZoom(14), wayAtZoom(14, {}));
    QCOMPARE(callback.calls, QStringList({QStringLiteral("way stroke=#ffff0000 w4.5 t0 dy=2.25 level=4"),
                                          QStringLiteral("way stroke=#ffff0000 w0 t0 dy=1 level=4")}));
    // Asking for an unprepared zoom gives the base paint, which already carries the stroke style
    // and the round defaults for cap and join.
    const auto base = instruction->getStrokePaint(14).staticCast<FakePaint>();
    QCOMPARE(int(base->style), int(MFStyle::STROKE));
    QCOMPARE(int(base->cap), int(MFCap::ROUND));
    QCOMPARE(int(base->join), int(MFJoin::ROUND));
}

void TestMFInstructions::areaOutlineScalesAndFillPatternIsLoadedOnce()
{
    ElementReader reader(QStringLiteral("<area src='icon.svg' fill='#00ff00' stroke='#0000ff' stroke-width='1' "
                                        "scale='all'/>"));
    MFArea area(factory, displayModel, QStringLiteral("area"), reader.get(), 7, prefix);
    area.scaleStrokeWidth(2.0f, 15);
    area.renderWay(&callback, contextAtZoom(15), wayAtZoom(15, {}, true));
    // Drawn twice on purpose: the counters below tell what happens once per instruction from what
    // happens once per draw.
    area.renderWay(&callback, contextAtZoom(15), wayAtZoom(15, {}, true));

    // The factor of 2 doubles the outline from 1 to 2, while the fill paint keeps its width of 0.
    const QString call = QStringLiteral("area fill=#ff00ff00 w0 t0 stroke=#ff0000ff w2 t0 level=7");
    QCOMPARE(callback.calls, QStringList({call, call}));
    QCOMPARE(factory->svgLoads, 1);
    const auto fill = area.getFillPaint().staticCast<FakePaint>();
    QVERIFY(fill->shader);
    // Once the paint holds the pattern, the area gives back its own reference, and it must do so a
    // single time however often it draws.
    QCOMPARE(fill->shader.staticCast<FakeBitmap>()->decrements, 1);
    // The shift is sent again for each draw, as it depends on the tile: the pattern is anchored to
    // the tile's origin.
    QCOMPARE(fill->shaderShifts, 2);
    QCOMPARE(fill->shaderShift, MFTile(1, 1, 15, 256).getOrigin());
}

void TestMFInstructions::patternThatCannotBeLoadedIsNeverTriedAgain()
{
    ElementReader areaReader(QStringLiteral("<area src='missing.svg' fill='#00ff00'/>"));
    MFArea area(factory, displayModel, QStringLiteral("area"), areaReader.get(), 0, prefix);
    // The area and the line load patterns of different file kinds, so both the SVG and the raster
    // path are tried.
    const auto patterned = line(QStringLiteral("<line src='missing.png' stroke='#ff0000' stroke-width='1'/>"));
    {
        // The block ends this recorder before the next one starts, so the warnings of the first
        // attempt are kept apart from those of the second.
        WarningRecorder recorder;
        area.renderWay(&callback, contextAtZoom(12), wayAtZoom(12, {}, true));
        patterned->renderWay(&callback, contextAtZoom(12), wayAtZoom(12, {}));
        QVERIFY(!recorder.warnings().isEmpty());
    }
    WarningRecorder recorder;
    area.renderWay(&callback, contextAtZoom(12), wayAtZoom(12, {}, true));
    patterned->renderWay(&callback, contextAtZoom(12), wayAtZoom(12, {}));
    // Silence in the second round shows that the failure was remembered; another attempt would
    // warn again.
    QVERIFY(recorder.warnings().isEmpty());
    // Two rounds of two instructions: a lost pattern does not stop the drawing.
    QCOMPARE(callback.calls.size(), 4);
    // Without its pattern the area still fills with its colour, and still gets its shift.
    QVERIFY(!area.getFillPaint().staticCast<FakePaint>()->shader);
    QCOMPARE(area.getFillPaint().staticCast<FakePaint>()->shaderShifts, 2);
    QVERIFY(!patterned->getStrokePaint(12).staticCast<FakePaint>()->shader);
}

void TestMFInstructions::circle_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("call");

    // Both spellings set the same radius, so the one that comes later in the element counts: 5,
    // not 3.
    QTest::newRow("later radius wins") << "<circle radius='3' r='5' fill='#ff0000'/>" << QStringList()
                                       << "circle r=5 fill=#ffff0000 w0 t0 stroke=#00000000 w0 t0 level=2";
    // Without scale-radius the factor of 2 leaves both values alone: the radius stays 2 and the
    // stroke width 1.
    QTest::newRow("fixed radius and stroke") << "<circle r='2' stroke='#0000ff' stroke-width='1'/>" << QStringList()
                                             << "circle r=2 fill=#00000000 w0 t0 stroke=#ff0000ff w1 t0 level=2";
    // With scale-radius the same factor doubles both, giving a radius of 4 and a stroke width of
    // 2.
    QTest::newRow("scaled radius and stroke")
            << "<circle r='2' stroke='#0000ff' stroke-width='1' scale-radius='true'/>" << QStringList()
            << "circle r=4 fill=#00000000 w0 t0 stroke=#ff0000ff w2 t0 level=2";
    // A missing radius is reported but not fatal: the circle is still built and drawn with a
    // radius of 0. The colour that is not given stays fully transparent.
    QTest::newRow("radius missing") << "<circle fill='#ff0000'/>"
                                    << QStringList(QStringLiteral("missing attribute 'radius' for element: circle"))
                                    << "circle r=0 fill=#ffff0000 w0 t0 stroke=#00000000 w0 t0 level=2";
}

void TestMFInstructions::circle()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, warnings);
    QFETCH(QString, call);

    WarningRecorder recorder;
    ElementReader reader(xml);
    MFCircle circle(factory, displayModel, QStringLiteral("circle"), reader.get(), 2);
    // Compared before anything is scaled or drawn, so the warnings are known to come from reading
    // the element.
    QCOMPARE(recorder.warnings(), warnings);
    circle.scaleStrokeWidth(2.0f, 13);
    circle.renderNode(&callback, contextAtZoom(13), poi({}));
    // A circle belongs to points, so drawing it for a way must leave the single call from
    // renderNode alone.
    circle.renderWay(&callback, contextAtZoom(13), wayAtZoom(13, {}));
    QCOMPARE(callback.calls, QStringList(call));
}

void TestMFInstructions::symbolDrawsItsIconAndGivesItBack()
{
    const auto instruction = symbol(QStringLiteral("<symbol src='icon.svg' symbol-width='16' symbol-height='8' "
                                                   "priority='-7' display='always' id='x' symbol-scaling='size'/>"));
    // The same icon serves a point and a closed way. Two calls with a single load show that the
    // bitmap is kept after its first use.
    instruction->renderNode(&callback, contextAtZoom(16), poi({}));
    instruction->renderWay(&callback, contextAtZoom(16), wayAtZoom(16, {}, true));
    QCOMPARE(callback.calls, QStringList({QStringLiteral("poiSymbol 16x8 display=1 priority=-7"),
                                          QStringLiteral("areaSymbol 16x8 display=1 priority=-7")}));
    QCOMPARE(factory->svgLoads, 1);
    QCOMPARE(instruction->getId(), QStringLiteral("x"));

    instruction->destroy();
    // The bitmap is asked for after destroy: a freshly loaded one would show 0 decrements, so a
    // count of 1 means it is still the one that was drawn.
    QCOMPARE(instruction->getBitmap().staticCast<FakeBitmap>()->decrements, 1);

    // A symbol whose icon cannot be loaded draws nothing and does not try again.
    const auto missing = symbol(QStringLiteral("<symbol src='missing.svg'/>"));
    // Without an id attribute the id is a null string, which differs from the "x" read above.
    QVERIFY(missing->getId().isNull());
    {
        WarningRecorder recorder;
        missing->renderNode(&callback, contextAtZoom(16), poi({}));
        QVERIFY(!recorder.warnings().isEmpty());
    }
    WarningRecorder recorder;
    missing->renderNode(&callback, contextAtZoom(16), poi({}));
    // Must also work for a symbol that never got a bitmap, and without trying to load one, which
    // would warn.
    missing->destroy();
    QVERIFY(recorder.warnings().isEmpty());
    // Still the two calls of the first symbol; the missing icon has added none.
    QCOMPARE(callback.calls.size(), 2);
}

void TestMFInstructions::symbolWithDisplayNeverLoadsNothing()
{
    const auto never = symbol(QStringLiteral("<symbol src='icon.svg' display='never'/>"));
    const auto neverAlong = lineSymbol(QStringLiteral("<lineSymbol src='icon.svg' display='never'/>"));
    never->renderNode(&callback, contextAtZoom(16), poi({}));
    never->renderWay(&callback, contextAtZoom(16), wayAtZoom(16, {}));
    neverAlong->renderWay(&callback, contextAtZoom(16), wayAtZoom(16, {}));
    QVERIFY(callback.calls.isEmpty());
    // The display setting has to be looked at before the icon, so a hidden symbol does not cost a
    // load.
    QCOMPARE(factory->svgLoads, 0);
}

void TestMFInstructions::lineSymbolDefaultsAndScaling_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<float>("displayScale");
    QTest::addColumn<QString>("call");

    // The default gap of 200 and start of 30 ignore the zoom factor of 1.5 that the test applies.
    QTest::newRow("defaults") << "<lineSymbol src='icon.svg'/>" << 1.0f
                              << "waySymbol 20x20 display=2 priority=0 dy=0 align=0 repeat=0 gap=200 start=30 rotate=1";
    // The display scale does reach the defaults: 200 × 2 = 400 and 30 × 2 = 60.
    QTest::newRow("display-scaled defaults")
            << "<lineSymbol src='icon.svg'/>" << 2.0f
            << "waySymbol 20x20 display=2 priority=0 dy=0 align=0 repeat=0 gap=400 start=60 rotate=1";
    // Only dy follows the zoom factor here, 2 × 1.5 = 3, while the gap of 50 and the start of 5
    // stay as given. The row also shows that "1" is read as true, like "true".
    QTest::newRow("attributes") << "<lineSymbol src='icon.svg' dy='2' align-center='true' repeat='1' rotate='false' "
                                   "repeat-gap='50' repeat-start='5' priority='3'/>"
                                << 1.0f
                                << "waySymbol 20x20 display=2 priority=3 dy=3 align=1 repeat=1 gap=50 start=5 rotate=0";
    // With scale "none" the zoom factor does not touch dy, so it stays 2.
    QTest::newRow("dy not scaled") << "<lineSymbol src='icon.svg' dy='2' scale='none'/>" << 1.0f
                                   << "waySymbol 20x20 display=2 priority=0 dy=2 align=0 repeat=0 gap=200 start=30 "
                                      "rotate=1";
}

void TestMFInstructions::lineSymbolDefaultsAndScaling()
{
    QFETCH(QString, xml);
    QFETCH(float, displayScale);
    QFETCH(QString, call);

    displayModel->setUserScaleFactor(displayScale);
    const auto instruction = lineSymbol(xml);
    instruction->scaleStrokeWidth(1.5f, 13);
    instruction->renderWay(&callback, contextAtZoom(13), wayAtZoom(13, {}));
    // A line symbol needs a way to follow, so a point must give no call.
    instruction->renderNode(&callback, contextAtZoom(13), poi({}));
    QCOMPARE(callback.calls, QStringList(call));
}

void TestMFInstructions::lineSymbolKeepsRepeatWalkFinite_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("gapAndStart");
    QTest::addColumn<QStringList>("warnings");

    const QString gapWarning = QStringLiteral("Attribute 'repeat-gap' of element 'lineSymbol' is out of range, using 1: %1");
    QTest::newRow("usable") << "repeat-gap='10' repeat-start='0'" << "gap=10 start=0" << QStringList();
    // The gap must be at least 1: 0, 0.5 and -5 are each replaced by 1 with a warning that quotes
    // the value read.
    QTest::newRow("zero gap") << "repeat-gap='0'" << "gap=1 start=30" << QStringList(gapWarning.arg(0));
    QTest::newRow("gap truncating to zero") << "repeat-gap='0.5'" << "gap=1 start=30"
                                            << QStringList(gapWarning.arg(0.5));
    QTest::newRow("negative gap") << "repeat-gap='-5'" << "gap=1 start=30" << QStringList(gapWarning.arg(-5));
    // A value that is not a number falls back to the default of 200, not to the minimum of 1, and
    // has its own message.
    QTest::newRow("gap not a number")
            << "repeat-gap='nan'" << "gap=200 start=30"
            << QStringList(QStringLiteral("Attribute 'repeat-gap' is not a finite number, using 200: nan"));
    // A start of 0 is allowed, so the lower limit is 0 here and not 1 as for the gap.
    QTest::newRow("negative start")
            << "repeat-start='-3'" << "gap=200 start=0"
            << QStringList(QStringLiteral("Attribute 'repeat-start' of element 'lineSymbol' is out of range, using 0: -3"));
    // The upper limit of 10000 is reported by another message, which does not name the element.
    QTest::newRow("huge gap")
            << "repeat-gap='1e12'" << "gap=10000 start=30"
            << QStringList(QStringLiteral("Attribute 'repeat-gap' is out of range, using 10000: 1e+12"));
}

void TestMFInstructions::lineSymbolKeepsRepeatWalkFinite()
{
    QFETCH(QString, attributes);
    QFETCH(QString, gapAndStart);
    QFETCH(QStringList, warnings);

    WarningRecorder recorder;
    const auto instruction = lineSymbol(QStringLiteral("<lineSymbol src='icon.svg' %1/>").arg(attributes));
    QCOMPARE(recorder.warnings(), warnings);
    instruction->renderWay(&callback, contextAtZoom(13), wayAtZoom(13, {}));
    QCOMPARE(callback.calls.size(), 1);
    // Looks for a part of the call alone, since the rows vary just the gap and the start; on
    // failure the whole call is printed.
    QVERIFY2(callback.calls.first().contains(gapAndStart), qPrintable(callback.calls.first()));
}

void TestMFInstructions::textKeys()
{
    // Compares with the predefined keys themselves, so getInstance must hand out those shared
    // objects rather than new keys with the same name.
    QCOMPARE(MFTextKey::getInstance(QStringLiteral("name")), MFTextKey::TEXT_KEY_NAME);
    QCOMPARE(MFTextKey::getInstance(QStringLiteral("ele")), MFTextKey::TEXT_KEY_ELEVATION);
    QCOMPARE(MFTextKey::getInstance(QStringLiteral("addr:housenumber")), MFTextKey::TEXT_KEY_HOUSENUMBER);
    QCOMPARE(MFTextKey::getInstance(QStringLiteral("ref")), MFTextKey::TEXT_KEY_REF);
    {
        WarningRecorder recorder;
        // Names are matched by exact case. An unknown one gives a null result and one warning,
        // which callers have to be ready for.
        QVERIFY(!MFTextKey::getInstance(QStringLiteral("Name")));
        QCOMPARE(recorder.warnings(), QStringList(QStringLiteral("invalid key: Name")));
    }
    // When a key occurs twice the first tag wins, so "B 12" is returned and "B 13" ignored.
    QCOMPARE(MFTextKey::TEXT_KEY_REF->getValue(tags(QStringLiteral("highway=primary;ref=B 12;ref=B 13"))),
             QStringLiteral("B 12"));
    // Tag keys are case-sensitive as well, and no match gives a null string.
    QVERIFY(MFTextKey::TEXT_KEY_REF->getValue(tags(QStringLiteral("highway=primary;Ref=B 12"))).isNull());
}

void TestMFInstructions::captionWritesTheFirstValueOfItsKey()
{
    const auto instruction = caption(QStringLiteral("<caption k='name' font-size='12' fill='#112233' priority='5' "
                                                    "stroke='#ffffff' stroke-width='2' font-style='bold'/>"));
    instruction->scaleTextSize(1.0f, 15);
    // A point without a name gives no call, so the three draws below record two entries.
    instruction->renderNode(&callback, contextAtZoom(15), poi(tags(QStringLiteral("amenity=cafe"))));
    instruction->renderNode(&callback, contextAtZoom(15), poi(tags(QStringLiteral("name=Eins;name=Zwei"))));
    instruction->renderWay(&callback, contextAtZoom(15), wayAtZoom(15, tags(QStringLiteral("name=Park")), true));
    // Shared by both calls, as a point and a way get the same settings. The text size of 12 is in
    // both paints, so that the outline fits the letters it surrounds.
    const QString rest = QStringLiteral(" display=2 priority=5 dx=0 dy=0 fill=#ff112233 w0 t12 stroke=#ffffffff w2 t12 "
                                        "position=1 width=179");
    QCOMPARE(callback.calls, QStringList({QStringLiteral("poiCaption 'Eins'") + rest,
                                          QStringLiteral("areaCaption 'Park'") + rest}));
    const auto fill = instruction->getFillPaint(15).staticCast<FakePaint>();
    QCOMPARE(int(fill->fontStyle), int(MFFontStyle::BOLD));
    QCOMPARE(int(fill->align), int(MFAlign::CENTER));
}

void TestMFInstructions::captionWithInvalidKeyNeverDraws()
{
    WarningRecorder recorder;
    const auto invalid = caption(QStringLiteral("<caption k='Name'/>"));
    const auto missing = caption(QStringLiteral("<caption fill='#000000'/>"));
    // The key is needed, and both a wrong value and its absence are reported while reading. The
    // captions are still built, so the calls below can be made on them.
    QCOMPARE(recorder.warnings(), QStringList({QStringLiteral("invalid key: Name"),
                                               QStringLiteral("missing attribute 'k' for element: caption"),
                                               QStringLiteral("missing attribute 'k' for element: caption")}));
    // The tags hold the very spelling that was refused as well as the right one, and neither may
    // be drawn.
    invalid->renderNode(&callback, contextAtZoom(15), poi(tags(QStringLiteral("name=A;Name=B"))));
    missing->renderWay(&callback, contextAtZoom(15), wayAtZoom(15, tags(QStringLiteral("name=A"))));
    QVERIFY(callback.calls.isEmpty());
}

void TestMFInstructions::captionBesideSymbol_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("withSymbol");
    QTest::addColumn<QString>("placement");
    QTest::addColumn<int>("align");

    // A 20-pixel icon and the gap of 5 put the text 15 pixels from the anchor; dy is -2.
    QTest::newRow("auto without symbol") << QString() << false << "dx=0 dy=-2 position=1" << int(MFAlign::CENTER);
    // Without a position attribute a caption whose symbol is found goes below it: 15 - 2 = 13. In
    // the row before, with no symbol, it is centred and keeps the plain dy of -2.
    QTest::newRow("auto with symbol") << QString() << true << "dx=0 dy=13 position=2" << int(MFAlign::CENTER);
    // The alignment is opposite to the side: text to the left is right-aligned, so that its end
    // meets the icon, and text to the right starts there.
    QTest::newRow("left") << "left" << true << "dx=-15 dy=-2 position=8" << int(MFAlign::RIGHT);
    QTest::newRow("right") << "right" << true << "dx=15 dy=-2 position=9" << int(MFAlign::LEFT);
    // Above, the distance is taken off: -15 - 2 = -17. The corner rows combine this with the
    // sideways shift of 15.
    QTest::newRow("above") << "above" << true << "dx=0 dy=-17 position=5" << int(MFAlign::CENTER);
    QTest::newRow("below left") << "below_left" << true << "dx=-15 dy=13 position=3" << int(MFAlign::RIGHT);
    QTest::newRow("above right") << "above_right" << true << "dx=15 dy=-17 position=7" << int(MFAlign::LEFT);
    // A centred caption lies over the icon, so the icon's size does not move it.
    QTest::newRow("center") << "center" << true << "dx=0 dy=-2 position=1" << int(MFAlign::CENTER);
}

void TestMFInstructions::captionBesideSymbol()
{
    QFETCH(QString, position);
    QFETCH(bool, withSymbol);
    QFETCH(QString, placement);
    QFETCH(int, align);

    QHash<QString, QSharedPointer<MFSymbol>> symbols;
    // The caption names the symbol in all rows, so a row without it also covers an id that cannot
    // be found.
    if (withSymbol)
        symbols.insert(QStringLiteral("icon"),
                       symbol(QStringLiteral("<symbol id='icon' src='icon.svg' symbol-width='20' symbol-height='20'/>")));
    // A null position leaves the attribute out entirely, which is how the automatic placement is
    // reached.
    const QString positionAttribute = position.isNull() ? QString() : QStringLiteral("position='%1'").arg(position);
    const auto instruction =
            caption(QStringLiteral("<caption k='name' symbol-id='icon' dy='-2' %1/>").arg(positionAttribute), symbols);
    instruction->renderNode(&callback, contextAtZoom(16), poi(tags(QStringLiteral("name=X"))));

    // Split into dx, dy and position, because the paints stand between them in the recorded text.
    const QStringList parts = placement.split(QLatin1Char(' '));
    QCOMPARE(callback.calls,
             QStringList(QStringLiteral("poiCaption 'X' display=2 priority=0 %1 %2 fill=#ff000000 w0 t0 "
                                        "stroke=#ff000000 w0 t0 %3 width=179")
                                 .arg(parts.at(0), parts.at(1), parts.at(2))));
    QCOMPARE(int(instruction->getFillPaint(16).staticCast<FakePaint>()->align), align);
    // Fill and outline must share the alignment, or the outline would be drawn beside its letters.
    QCOMPARE(int(instruction->getStrokePaint(16).staticCast<FakePaint>()->align), align);
}

void TestMFInstructions::captionFollowsTextFactor()
{
    // A symbol met after the caption lends it nothing.
    QHash<QString, QSharedPointer<MFSymbol>> symbols;
    const auto instruction = caption(
            QStringLiteral("<caption k='ele' symbol-id='later' font-size='10' dy='-4' stroke-width='2'/>"), symbols);
    // Added after the caption was built, which shows that the symbol is looked up while reading: a
    // theme has to define it before the caption that uses it.
    symbols.insert(QStringLiteral("later"), symbol(QStringLiteral("<symbol id='later' src='icon.svg'/>")));

    instruction->scaleTextSize(1.5f, 15);
    // Must have no effect on a caption: the outline stays at 2, not 2 × 4 = 8. The text factor
    // alone moves it, with a size of 10 × 1.5 = 15 and a dy of -4 × 1.5 = -6.
    instruction->scaleStrokeWidth(4.0f, 15);
    instruction->renderNode(&callback, contextAtZoom(15), poi(tags(QStringLiteral("ele=812"))));
    QCOMPARE(callback.calls,
             QStringList(QStringLiteral("poiCaption '812' display=2 priority=0 dx=0 dy=-6 fill=#ff000000 w0 t15 "
                                        "stroke=#ff000000 w2 t15 position=1 width=179")));
    // Still 0, as the icon that came too late was never loaded.
    QCOMPARE(factory->svgLoads, 0);
}

void TestMFInstructions::pathTextDefaultsAndScaling()
{
    displayModel->setUserScaleFactor(2.0f);
    ElementReader reader(QStringLiteral("<pathText k='name' font-size='10' dy='1'/>"));
    MFPathText defaults(factory, displayModel, QStringLiteral("pathText"), reader.get());
    ElementReader fixedReader(QStringLiteral("<pathText k='ref' dy='1' scale='none' repeat='false' rotate='0' "
                                             "repeat-gap='-20' font-size='5'/>"));
    MFPathText fixed(factory, displayModel, QStringLiteral("pathText"), fixedReader.get());

    // The zoom is the outer loop, so the expected list alternates between the two path texts.
    for (int zoom : {14, 16}) {
        // The stroke factor differs per zoom while the text factor stays 1.5, so dy changes
        // between the levels and the text size does not.
        const float strokeFactor = zoom == 14 ? 2.25f : 5.0625f;
        for (MFPathText *instruction : {&defaults, &fixed}) {
            instruction->scaleStrokeWidth(strokeFactor, zoom);
            instruction->scaleTextSize(1.5f, zoom);
            instruction->renderWay(&callback, contextAtZoom(zoom),
                                   wayAtZoom(zoom, tags(QStringLiteral("name=Main Street;ref=B 2"))));
            instruction->renderNode(&callback, contextAtZoom(zoom), poi(tags(QStringLiteral("name=X"))));
        }
    }
    // The first text has dy 1 × 2 × 2.25 = 4.5, then 1 × 2 × 5.0625 = 10.125, and size 10 × 2 ×
    // 1.5 = 30. With scale "none" dy stays at 1 × 2 = 2, yet the size still follows the text
    // factor: 5 × 2 × 1.5 = 15. The negative gap is passed on as -20 × 2 = -40.
    QCOMPARE(callback.calls,
             QStringList({QStringLiteral("wayText 'Main Street' display=2 priority=0 dy=4.5 fill=#ff000000 w0 t30 "
                                         "stroke=#ff000000 w0 t30 repeat=1 gap=100 start=20 rotate=1"),
                          QStringLiteral("wayText 'B 2' display=2 priority=0 dy=2 fill=#ff000000 w0 t15 "
                                         "stroke=#ff000000 w0 t15 repeat=0 gap=-40 start=20 rotate=0"),
                          QStringLiteral("wayText 'Main Street' display=2 priority=0 dy=10.125 fill=#ff000000 w0 t30 "
                                         "stroke=#ff000000 w0 t30 repeat=1 gap=100 start=20 rotate=1"),
                          QStringLiteral("wayText 'B 2' display=2 priority=0 dy=2 fill=#ff000000 w0 t15 "
                                         "stroke=#ff000000 w0 t15 repeat=0 gap=-40 start=20 rotate=0")}));
    QCOMPARE(int(defaults.getFillPaint(14).staticCast<FakePaint>()->align), int(MFAlign::CENTER));
}

void TestMFInstructions::numbersLimitedBeforeUse_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("warnings");
    // Two kinds of refusal: a value that is not finite is replaced by the attribute's default, one
    // that is too large by the nearest limit.
    const QString notFinite = QStringLiteral("Attribute '%1' is not a finite number, using %2: %3");
    const QString outOfRange = QStringLiteral("Attribute '%1' is out of range, using %2: %3");

    QTest::newRow("caption size and offset not finite")
        << "<caption k='name' font-size='nan' dy='-inf'/>"
        << "poiCaption 'X' display=2 priority=0 dx=0 dy=0 fill=#ff000000 w0 t0 stroke=#ff000000 w0 t0 position=1 "
           "width=179"
        << QStringList{notFinite.arg("font-size", "0", "nan"), notFinite.arg("dy", "0", "-inf")};
    // The 1e39 is finite as written but too large for a float, so it is reported as inf and
    // becomes 0. The other two values fit a float and are cut to 10000.
    QTest::newRow("caption size and halo beyond range")
        << "<caption k='name' font-size='2147483648' stroke-width='1e39' dy='1e5'/>"
        << "poiCaption 'X' display=2 priority=0 dx=0 dy=10000 fill=#ff000000 w0 t10000 stroke=#ff000000 w0 t10000 "
           "position=1 width=179"
        << QStringList{outOfRange.arg("font-size", "10000", "2.14748e+09"),
                       notFinite.arg("stroke-width", "0", "inf"), outOfRange.arg("dy", "10000", "100000")};
    // The limit holds in both directions, so dy becomes -10000, and the dashes are checked one by
    // one. The warnings follow the order of the attributes in the element.
    QTest::newRow("line width, offset and dashes")
        << "<line stroke='#000000' stroke-width='1e30' dy='-1e9' stroke-dasharray='nan,3e9'/>"
        << "way stroke=#ff000000 w10000 t0 d0,10000 dy=-10000 level=4"
        << QStringList{outOfRange.arg("stroke-width", "10000", "1e+30"), outOfRange.arg("dy", "-10000", "-1e+09"),
                       notFinite.arg("stroke-dasharray", "0", "nan"),
                       outOfRange.arg("stroke-dasharray", "10000", "3e+09")};
    QTest::newRow("circle radius")
        << "<circle radius='3e9' stroke-width='nan' fill='#ff0000'/>"
        << "circle r=10000 fill=#ffff0000 w0 t0 stroke=#00000000 w0 t0 level=0"
        << QStringList{outOfRange.arg("radius", "10000", "3e+09"), notFinite.arg("stroke-width", "0", "nan")};
    // Just the width is cut. The negative height is reported and passed on, and the fake factory
    // keeps it, hence 10000x-7.
    QTest::newRow("symbol size")
        << "<symbol src='icon.svg' symbol-width='2147483647' symbol-height='-7'/>"
        << "poiSymbol 10000x-7 display=2 priority=0"
        << QStringList{outOfRange.arg("symbol-width", "10000", "2.14748e+09"),
                       QStringLiteral("Attribute 'symbol-height' must not be negative: -7")};
    // Shows the defaults that replace such values: 0 for dy, 10 for the start and 50 for the gap.
    QTest::newRow("path text repeat and offset")
        << "<pathText k='name' dy='nan' repeat-start='nan' repeat-gap='-inf' font-size='12'/>"
        << "wayText 'X' display=2 priority=0 dy=0 fill=#ff000000 w0 t12 stroke=#ff000000 w0 t12 repeat=1 gap=50 "
           "start=10 rotate=1"
        << QStringList{notFinite.arg("dy", "0", "nan"), notFinite.arg("repeat-start", "10", "nan"),
                       notFinite.arg("repeat-gap", "50", "-inf")};
    // A line symbol has other defaults than a path text: its start falls back to 30 here, not 10.
    QTest::newRow("line symbol offset")
        << "<lineSymbol src='icon.svg' dy='nan' repeat-start='inf'/>"
        << "waySymbol 20x20 display=2 priority=0 dy=0 align=0 repeat=0 gap=200 start=30 rotate=1"
        << QStringList{notFinite.arg("dy", "0", "nan"), notFinite.arg("repeat-start", "30", "inf")};
}

void TestMFInstructions::numbersLimitedBeforeUse()
{
    QFETCH(QString, xml);
    QFETCH(QString, call);
    QFETCH(QStringList, warnings);

    WarningRecorder recorder;
    ElementReader reader(xml);
    const QString name = reader->name().toString();
    // Held by the base type, so the scaling and drawing below are the same for all elements. An
    // element name that is not tested for below is built as a line symbol, so a row for a new
    // element needs its own branch.
    QSharedPointer<MFRenderInstruction> instruction;
    if (name == QLatin1String("caption"))
        instruction.reset(new MFCaption(factory, displayModel, name, reader.get(), {}));
    else if (name == QLatin1String("line"))
        instruction.reset(new MFLine(factory, displayModel, name, reader.get(), 4, prefix));
    else if (name == QLatin1String("circle"))
        instruction.reset(new MFCircle(factory, displayModel, name, reader.get(), 0));
    else if (name == QLatin1String("symbol"))
        instruction.reset(new MFSymbol(factory, displayModel, name, reader.get(), prefix));
    else if (name == QLatin1String("pathText"))
        instruction.reset(new MFPathText(factory, displayModel, name, reader.get()));
    else
        instruction.reset(new MFLineSymbol(factory, displayModel, name, reader.get(), prefix));
    QCOMPARE(recorder.warnings(), warnings);

    // A factor of 1 changes no size but prepares zoom 13; without it the paints would be the base
    // ones, which have no width or text size yet.
    instruction->scaleStrokeWidth(1.0f, 13);
    instruction->scaleTextSize(1.0f, 13);
    // The expected text picks the geometry: "way", "wayText" and "waySymbol" need a way, the other
    // rows a point. The name tag feeds captions and path texts.
    if (call.startsWith(QLatin1String("way")))
        instruction->renderWay(&callback, contextAtZoom(13), wayAtZoom(13, tags(QStringLiteral("name=X"))));
    else
        instruction->renderNode(&callback, contextAtZoom(13), poi(tags(QStringLiteral("name=X"))));
    QCOMPARE(callback.calls, QStringList(call));
}

// Starts the tests without a GUI application, which is enough because the fakes draw nothing.
QTEST_GUILESS_MAIN(TestMFInstructions)
#include "tst_mfinstructions.moc"
