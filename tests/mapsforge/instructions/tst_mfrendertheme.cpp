/*
 * Runs small in-memory render themes through parsing, scaling and matching, and compares the
 * recorded drawing calls, as text, with the expected ones. Before each test init() sets up a theme
 * future over THEME; a test may replace it, but has to do so before context(), which builds a
 * tile's render context and scales the theme for that tile's zoom level. Questions then go to the
 * theme together with the context, and their drawing calls pile up in the shared callback until a
 * test clears them. The scaling tests instead add a CountingInstruction to a parsed rule and read
 * which factors reach it.
 */
#include "FakeGraphics.h"
#include "MFMatchingCacheKey.h"
#include "MFRenderContextUtils.h"
#include "MFRenderInstruction.h"
#include "MFRenderTheme.h"
#include "MFRenderThemeFuture.h"
#include "MFRule.h"
#include "RecordingRenderCallback.h"
#include "ThemeFixtures.h"
#include "WarningRecorder.h"

#include <QtTest>

namespace {

/** An instruction that only counts how often it is prepared and drawn. */
class CountingInstruction : public MFRenderInstruction
{
public:
    void destroy() override {}
    void renderNode(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                    const QSharedPointer<MFPointOfInterest> &) override
    {
        ++renders;
    }
    void renderWay(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                   const QSharedPointer<MFPolylineContainer> &) override
    {
        ++renders;
    }
    void scaleStrokeWidth(float scaleFactor, int zoomLevel) override
    {
        // arg() writes a double with six significant digits by default, so a factor of 11.390625
        // is recorded as 11.3906. Expected strings in the tests have to be written with that
        // rounding.
        strokeScales << QStringLiteral("%1@%2").arg(double(scaleFactor)).arg(zoomLevel);
    }
    void scaleTextSize(float scaleFactor, int zoomLevel) override
    {
        textScales << QStringLiteral("%1@%2").arg(double(scaleFactor)).arg(zoomLevel);
    }

    int renders = 0;
    QStringList strokeScales;
    QStringList textScales;
};

/** A theme that exercises every instruction; the stroke widths are those at zoom 12. */
const char THEME[] = R"(
<rendertheme version="5" base-text-size="2">
  <rule e="way" k="natural" v="water" closed="yes">
    <area fill="#0000ff" stroke="#000080" stroke-width="0.5"/>
    <caption k="name" font-size="10" fill="#000080"/>
  </rule>
  <rule e="way" k="highway" v="*" closed="no">
    <rule e="any" k="highway" v="primary" zoom-max="13">
      <line stroke="#ff8000" stroke-width="2" scale="none"/>
    </rule>
    <rule e="any" k="highway" v="primary" zoom-min="14">
      <line stroke="#000000" stroke-width="3"/>
      <line stroke="#ff8000" stroke-width="2" stroke-dasharray="4,2" scale="all"/>
      <pathText k="name" font-size="11" dy="2"/>
    </rule>
    <rule e="any" k="oneway" v="yes" zoom-min="16">
      <lineSymbol src="icon.svg" symbol-width="12" symbol-height="6" dy="1"/>
    </rule>
    <rule e="any" k="name" v="Nowhere Lane">
      <line stroke="#ff0000" stroke-width="1"/>
    </rule>
  </rule>
  <rule e="node" k="amenity" v="cafe" zoom-min="15">
    <circle r="3" fill="#804000" scale-radius="true" stroke="#ffffff" stroke-width="1"/>
    <symbol id="cafe" src="icon.svg" symbol-width="10" symbol-height="10" priority="5"/>
    <caption k="name" symbol-id="cafe" position="right" font-size="9" dy="1"/>
  </rule>
</rendertheme>
)";

} // namespace

/**
 * A parsed theme in use: which drawing calls a question (tags, zoom level,
 * closed way or point) produces with the zoom level's scaled sizes, the
 * matching caches that replay them, the scaling walks, and the render context
 * of a tile.
 */
class TestMFRenderTheme : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void questions_data();
    void questions();
    void repeatedQuestionReplaysFromCache();
    void cacheForgetsLeastRecentlyUsedQuestions();
    void cacheKeys_data();
    void cacheKeys();
    void oneElementDrawnByAtMostTheBound();

    void scalingReachesRulesOnlyWhenFactorChanges();
    void contextScalesThemeForItsTile();
    void contextLayersAndLevels();
    void contextWithoutThemeOrLevels();

private:
    QSharedPointer<MFRenderThemeFuture> future(const QByteArray &document);
    QSharedPointer<MFRenderContext> context(int zoomLevel, float textScale = 1.0f);

    QSharedPointer<FakeGraphicFactory> factory;
    QSharedPointer<MFDisplayModel> displayModel;
    // The theme that the next call of context() will use. Contexts made earlier keep the theme
    // they were created with.
    QSharedPointer<MFRenderThemeFuture> themeFuture;
    // Shared by all questions of a test. It appends and is not emptied by asking, so a test that
    // compares the answer to one question has to clear the calls first.
    RecordingRenderCallback callback;
};

// QtTest calls this before every test function and before every data row. Each row therefore
// starts with a new theme whose matching caches are empty and which has not been scaled yet;
// otherwise an answer or a factor remembered from one row could change the next. The factory and
// the display model must be set before future() is called, because it hands both of them to the
// theme future.
void TestMFRenderTheme::init()
{
    factory.reset(new FakeGraphicFactory);
    displayModel.reset(new MFDisplayModel);
    themeFuture = future(THEME);
    callback.calls.clear();
}

QSharedPointer<MFRenderThemeFuture> TestMFRenderTheme::future(const QByteArray &document)
{
    return QSharedPointer<MFRenderThemeFuture>(new MFRenderThemeFuture(
            factory, QSharedPointer<MFXmlRenderTheme>(new InMemoryRenderTheme(document, nullptr, TEST_DATA_DIR)), displayModel));
}

// Creating the context already scales the theme's strokes and text for the zoom level, so an
// instruction that is to see this scaling must be added to its rule beforehand. The canvas
// rasterer is null, as the tests look at the recorded calls and not at painted pixels.
QSharedPointer<MFRenderContext> TestMFRenderTheme::context(int zoomLevel, float textScale)
{
    return MFRenderContextUtils::create(jobAtZoom(zoomLevel, themeFuture, textScale),
                                        QSharedPointer<MFCanvasRasterer>());
}

// Stroke sizes are multiplied by 1.5 for each zoom level above 12, text sizes by the theme's
// base-text-size of 2 and the row's textScale. The level in a call is the position of the area,
// line or circle among all of those in THEME, in document order: the area is 0, the four lines are
// 1 to 4 and the circle is 5. Captions, path texts and symbols take no level. Adding such an
// element to THEME shifts the levels after it.
void TestMFRenderTheme::questions_data()
{
    QTest::addColumn<QString>("tagText");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<float>("textScale");
    QTest::addColumn<QStringList>("calls");

    // At zoom 14 the stroke factor is 1.5 * 1.5 = 2.25, so the outline of 0.5 becomes 1.125. The
    // caption is 10 * 2 * 1.0 = 20 high; the stroke factor does not touch it.
    QTest::newRow("lake")
            << "natural=water;name=Blue Lake" << 14 << "closed" << 1.0f
            << QStringList({"area fill=#ff0000ff w0 t0 stroke=#ff000080 w1.125 t0 level=0",
                            "areaCaption 'Blue Lake' display=2 priority=0 dx=0 dy=0 fill=#ff000080 w0 t20 "
                            "stroke=#ff000000 w0 t20 position=1 width=179"});
    // Zoom 12 has the stroke factor 1, which leaves the outline at 0.5, while the text grows to 10
    // * 2 * 1.5 = 30. This shows that the two scales are independent.
    QTest::newRow("lake with larger text") << "natural=water;name=Blue Lake" << 12 << "closed" << 1.5f
                                           << QStringList({"area fill=#ff0000ff w0 t0 stroke=#ff000080 w0.5 t0 level=0",
                                                           "areaCaption 'Blue Lake' display=2 priority=0 dx=0 dy=0 "
                                                           "fill=#ff000080 w0 t30 stroke=#ff000000 w0 t30 "
                                                           "position=1 width=179"});
    // The water rule asks for closed="yes", so the same tags on a linear way draw nothing.
    QTest::newRow("lake outline is no way") << "natural=water" << 14 << "linear" << 1.0f << QStringList();
    // The factor at zoom 13 is 1.5, but scale="none" keeps the width at 2 instead of 3. The
    // sub-rule for the same tag with zoom-min="14" does not apply yet, hence no path text in spite
    // of the name.
    QTest::newRow("primary at 13, unscaled")
            << "highway=primary;name=Main Street" << 13 << "linear" << 1.0f
            << QStringList("way stroke=#ffff8000 w2 t0 dy=0 level=1");
    // The factor at zoom 16 is 5.0625: widths 3 and 2 become 15.1875 and 10.125, and with
    // scale="all" the dashes 4,2 become 20.25,10.125. The dy of the path text and of the line
    // symbol follow the same factor, whereas the symbol keeps its 12x6 and the font size is 11 * 2
    // = 22. The sub-rule limited to zoom-max="13" has dropped out.
    QTest::newRow("primary at 16, scaled")
            << "highway=primary;name=Main Street;oneway=yes" << 16 << "linear" << 1.0f
            << QStringList({"way stroke=#ff000000 w15.1875 t0 dy=0 level=2",
                            "way stroke=#ffff8000 w10.125 t0 d20.25,10.125 dy=0 level=3",
                            "wayText 'Main Street' display=2 priority=0 dy=10.125 fill=#ff000000 w0 t22 "
                            "stroke=#ff000000 w0 t22 repeat=1 gap=50 start=10 rotate=1",
                            "waySymbol 12x6 display=2 priority=0 dy=5.0625 align=0 repeat=0 gap=200 start=30 "
                            "rotate=1"});
    QTest::newRow("closed primary") << "highway=primary" << 16 << "closed" << 1.0f << QStringList();
    // With the factor 3.375 of zoom 15 the radius 3 becomes 10.125, because the circle sets
    // scale-radius, and its stroke of 1 becomes 3.375. The font size is 9 * 2 = 18.
    QTest::newRow("cafe at 15")
            << "amenity=cafe;name=Bean" << 15 << "poi" << 1.0f
            << QStringList({"circle r=10.125 fill=#ff804000 w0 t0 stroke=#ffffffff w3.375 t0 level=5",
                            "poiSymbol 10x10 display=2 priority=5",
                            "poiCaption 'Bean' display=2 priority=0 dx=10 dy=2 fill=#ff000000 w0 t18 "
                            "stroke=#ff000000 w0 t18 position=9 width=179"});
    QTest::newRow("cafe too far out") << "amenity=cafe;name=Bean" << 14 << "poi" << 1.0f << QStringList();
    // The tags and the zoom level would fit, but the rule has e="node", so no way can match it.
    QTest::newRow("cafe as a way") << "amenity=cafe" << 17 << "closed" << 1.0f << QStringList();
}

void TestMFRenderTheme::questions()
{
    QFETCH(QString, tagText);
    QFETCH(int, zoom);
    QFETCH(QString, kind);
    QFETCH(float, textScale);
    QFETCH(QStringList, calls);

    const QSharedPointer<MFRenderContext> renderContext = context(zoom, textScale);
    const QSharedPointer<MFRenderTheme> theme = renderContext->renderTheme;
    // QVERIFY leaves the function when it fails, so a theme that could not be parsed is reported
    // here and not dereferenced below.
    QVERIFY(theme);
    // Asked twice: the second answer comes from the cache and must be the same.
    for (int round = 0; round < 2; ++round) {
        callback.calls.clear();
        if (kind == QLatin1String("poi"))
            theme->matchNode(&callback, renderContext, poi(tags(tagText)));
        else if (kind == QLatin1String("closed"))
            theme->matchClosedWay(&callback, renderContext, wayAtZoom(zoom, tags(tagText), true));
        else
            theme->matchLinearWay(&callback, renderContext, wayAtZoom(zoom, tags(tagText)));
        QCOMPARE(callback.calls, calls);
    }
}

void TestMFRenderTheme::repeatedQuestionReplaysFromCache()
{
    const QSharedPointer<MFRenderContext> renderContext = context(14);
    const QSharedPointer<MFRenderTheme> theme = renderContext->renderTheme;

    // The cache leaves the name out: a second way that differs only by name replays the first one's
    // answer, although the rule for "Nowhere Lane" would not accept it.
    const auto ask = [&](const QString &tagText) {
        theme->matchLinearWay(&callback, renderContext, wayAtZoom(14, tags(tagText)));
    };
    ask(QStringLiteral("highway=residential;name=Nowhere Lane"));
    // Besides the name, the order of the tags differs and one tag is repeated. Neither may make it
    // a new question, or the rules would be matched again and nothing drawn.
    ask(QStringLiteral("name=Elsewhere;highway=residential;highway=residential"));
    const QString nowhere = QStringLiteral("way stroke=#ffff0000 w2.25 t0 dy=0 level=4");
    QCOMPARE(callback.calls, QStringList({nowhere, nowhere}));

    // A question that drew nothing is remembered as well.
    callback.calls.clear();
    ask(QStringLiteral("highway=service;name=Elsewhere"));
    // Matched afresh, this way would get the Nowhere Lane line. That nothing is drawn proves that
    // the empty answer of the question before was replayed.
    ask(QStringLiteral("highway=service;name=Nowhere Lane"));
    QVERIFY(callback.calls.isEmpty());
}

// The name is what tells a cached answer from a fresh one here. It is not part of the key, so
// asking again with another name repeats the Nowhere Lane line while the entry exists, and draws
// nothing once the entry is gone. The id tag is part of the key and keeps the questions apart.
void TestMFRenderTheme::cacheForgetsLeastRecentlyUsedQuestions()
{
    const QSharedPointer<MFRenderContext> renderContext = context(14);
    const QSharedPointer<MFRenderTheme> theme = renderContext->renderTheme;
    const auto ask = [&](const QString &tagText) {
        theme->matchLinearWay(&callback, renderContext, wayAtZoom(14, tags(tagText)));
    };

    ask(QStringLiteral("highway=residential;name=Nowhere Lane;id=first"));
    ask(QStringLiteral("highway=residential;name=Nowhere Lane;id=second"));
    // Together with the two questions above this fills the cache exactly, 2 + (MATCHING_CACHE_SIZE
    // - 2) entries. These tags match no rule, but their empty answers take up places as well.
    for (int question = 0; question < MFRenderTheme::MATCHING_CACHE_SIZE - 2; ++question)
        ask(QStringLiteral("id=%1").arg(question));
    ask(QStringLiteral("highway=residential;name=Elsewhere;id=second")); // a hit: now the most recent
    ask(QStringLiteral("id=one more"));               // evicts "first"
    callback.calls.clear();

    // Storing this new answer pushes out one more entry, which is id=0 and not "second", since the
    // hit above moved "second" behind all the numbered ones.
    ask(QStringLiteral("highway=residential;name=Elsewhere;id=first")); // matched afresh: nothing applies
    ask(QStringLiteral("highway=residential;name=Elsewhere;id=second")); // still cached: the Nowhere Lane line
    QCOMPARE(callback.calls, QStringList(QStringLiteral("way stroke=#ffff0000 w2.25 t0 dy=0 level=4")));
}

void TestMFRenderTheme::oneElementDrawnByAtMostTheBound()
{
    // Ninety lines in a rule, forty in its sub-rule, twenty in a later rule: a theme from outside could
    // have every element of a tile drawn by thousands.
    const QByteArray line("<line stroke=\"#000000\" stroke-width=\"1\"/>");
    const QByteArray rule("<rule e=\"any\" k=\"*\" v=\"*\">");
    // The second rule is nested in the first, so the document order is 90 lines, then 40 in the
    // sub-rule, then 20 in the later rule, 150 in all and every one of them matching.
    themeFuture = future("<rendertheme version=\"5\">" + rule + line.repeated(90) + rule + line.repeated(40)
                         + "</rule></rule>" + rule + line.repeated(20) + "</rule></rendertheme>");
    const QSharedPointer<MFRenderContext> renderContext = context(14);
    const QSharedPointer<MFRenderTheme> theme = renderContext->renderTheme;
    WarningRecorder recorder;
    for (int round = 0; round < 2; ++round) {
        callback.calls.clear();
        theme->matchLinearWay(&callback, renderContext, wayAtZoom(14, tags(QStringLiteral("highway=primary"))));
        // The bound of 100 is reached inside the sub-rule: 90 lines of the outer rule and the
        // first 10 of the nested one. Levels count from 0, so the last line drawn has level 99,
        // with the width 1 * 2.25.
        QCOMPARE(callback.calls.size(), MFRule::MAX_MATCHED_INSTRUCTIONS);
        // The first ones in document order, the level of each telling which.
        QCOMPARE(callback.calls.last(), QStringLiteral("way stroke=#ff000000 w2.25 t0 dy=0 level=99"));
        callback.calls.clear();
        theme->matchNode(&callback, renderContext, poi(tags(QStringLiteral("amenity=cafe"))));
        QCOMPARE(callback.calls.size(), 0); // lines draw no points, but count as matched
    }
    // Both the way and the point go over the bound, and each is asked twice, yet the warning comes
    // once. Otherwise a theme like this could flood the log with a message for every map element.
    QCOMPARE(recorder.warnings(),
             QStringList(QStringLiteral("a map element matches more than 100 instructions of the render theme; "
                                        "the others are not drawn")));
}

// The closed columns hold plain numbers that cacheKeys() casts to MFClosed::Closed. Equal keys
// must have equal hashes for a hash table to find them; unequal keys may share one, as the row
// "unknown closed hashes like any" expects. The rows that expect different hashes ask for more
// than a hash table needs.
void TestMFRenderTheme::cacheKeys_data()
{
    QTest::addColumn<QString>("firstTags");
    QTest::addColumn<int>("firstZoom");
    QTest::addColumn<int>("firstClosed");
    QTest::addColumn<QString>("secondTags");
    QTest::addColumn<int>("secondZoom");
    QTest::addColumn<int>("secondClosed");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("sameHash");

    QTest::newRow("names differ") << "highway=residential;name=A" << 15 << 1 << "highway=residential;name=B" << 15
                                  << 1 << true << true;
    QTest::newRow("order and repeats") << "a=1;b=2;a=1" << 15 << 1 << "b=2;a=1" << 15 << 1 << true << true;
    QTest::newRow("zoom levels") << "a=1" << 15 << 1 << "a=1" << 16 << 1 << false << false;
    QTest::newRow("closed and linear") << "a=1" << 15 << 2 << "a=1" << 15 << 1 << false << false;
    QTest::newRow("unknown closed hashes like any") << "a=1" << 15 << 3 << "a=1" << 15 << 0 << false << true;
    QTest::newRow("values differ") << "a=1" << 15 << 1 << "a=2" << 15 << 1 << false << false;
    // Only the key spelled "name" in lower case is left out of the comparison; "Name" counts like
    // any other tag, so its values A and B make two questions.
    QTest::newRow("name key is exact") << "Name=A" << 15 << 1 << "Name=B" << 15 << 1 << false << false;
}

void TestMFRenderTheme::cacheKeys()
{
    QFETCH(QString, firstTags);
    QFETCH(int, firstZoom);
    QFETCH(int, firstClosed);
    QFETCH(QString, secondTags);
    QFETCH(int, secondZoom);
    QFETCH(int, secondClosed);
    QFETCH(bool, equal);
    QFETCH(bool, sameHash);

    const MFMatchingCacheKey first(tags(firstTags), firstZoom, MFClosed::Closed(firstClosed));
    const MFMatchingCacheKey second(tags(secondTags), secondZoom, MFClosed::Closed(secondClosed));
    QCOMPARE(first == second, equal);
    QCOMPARE(second.equals(first), equal);
    QCOMPARE(qHash(first) == qHash(second), sameHash);
    // Hashing a pointer to a key has to give the hash of the key itself. Qt's own overload for
    // pointers would hash the address, and equal keys at different addresses would then not be
    // found.
    QCOMPARE(qHash(&first), qHash(first));
    QVERIFY(first.equals(first));
}

void TestMFRenderTheme::scalingReachesRulesOnlyWhenFactorChanges()
{
    // The first rule covers zoom 13 to 14 and the second starts at 15, so a scaling for one level
    // can reach at most one of them. The base sizes 2 and 0.5 make it visible that the theme
    // multiplies them into the factor before passing it on.
    const QSharedPointer<MFRenderTheme> theme =
            future("<rendertheme version='5' base-stroke-width='2' base-text-size='0.5'>"
                   "<rule e='any' k='*' v='*' zoom-min='13' zoom-max='14'/><rule e='any' k='*' v='*' zoom-min='15'/>"
                   "</rendertheme>")
                    ->get();
    QSharedPointer<CountingInstruction> near(new CountingInstruction);
    QSharedPointer<CountingInstruction> far(new CountingInstruction);
    theme->getRules().at(0)->addRenderingInstruction(near);
    theme->getRules().at(1)->addRenderingInstruction(far);

    // The second call repeats factor and level and must not reach the rules again; the third has a
    // new factor for the same level and must. With the base width 2 the near rule sees 1.5 * 2 = 3
    // and 2.25 * 2 = 4.5. The call for level 16 reaches the far rule alone, with 5.0625 * 2 =
    // 10.125.
    theme->scaleStrokeWidth(1.5f, 13);
    theme->scaleStrokeWidth(1.5f, 13);
    theme->scaleStrokeWidth(2.25f, 13);
    theme->scaleStrokeWidth(5.0625f, 16);
    theme->scaleTextSize(3.0f, 14);
    theme->scaleTextSize(3.0f, 14);
    QCOMPARE(near->strokeScales, QStringList({QStringLiteral("3@13"), QStringLiteral("4.5@13")}));
    QCOMPARE(far->strokeScales, QStringList(QStringLiteral("10.125@16")));
    QCOMPARE(near->textScales, QStringList(QStringLiteral("1.5@14")));
    QVERIFY(far->textScales.isEmpty());
}

void TestMFRenderTheme::contextScalesThemeForItsTile()
{
    const QSharedPointer<MFRenderTheme> theme = themeFuture->get();
    QSharedPointer<CountingInstruction> counter(new CountingInstruction);
    // Has to happen before context() is called, as that is when the scaling under test takes
    // place. Rule 1 is the highway rule, which has no zoom limits of its own and is therefore
    // reached at level 18.
    theme->getRules().at(1)->addRenderingInstruction(counter);

    const QSharedPointer<MFRenderContext> renderContext = context(18, 1.25f);
    QCOMPARE(renderContext->renderTheme, theme);
    // Six levels above 12 give 1.5 to the power of 6 = 11.390625, and the text factor is 1.25 * 2
    // = 2.5.
    QCOMPARE(counter->strokeScales, QStringList(QStringLiteral("11.3906@18")));
    QCOMPARE(counter->textScales, QStringList(QStringLiteral("2.5@18")));

    // Whatever zoom level asks, the context scales its own tile's level.
    MFRenderContextUtils::setScaleStrokeWidth(*renderContext, 13);
    QCOMPARE(counter->strokeScales, QStringList({QStringLiteral("11.3906@18"), QStringLiteral("1.5@18")}));

    QCOMPARE(MFRenderContextUtils::otherTile(*renderContext, MFTile(2, 3, 18, 256))->getTile(), MFTile(2, 3, 18, 256));

    // Up to zoom 12 the factor stays 1, so lines do not get thinner than the theme says when
    // zooming out.
    const QList<QPair<int, float>> scales = {{0, 1.0f},      {12, 1.0f},       {13, 1.5f},
                                             {14, 2.25f},    {15, 3.375f},     {16, 5.0625f},
                                             {18, 11.390625f}};
    for (const auto &scale : scales)
        QCOMPARE(MFRenderContextUtils::strokeScale(scale.first), scale.second);
}

// The inner size 6 is the number of levels in THEME: one area, four lines and one circle.
void TestMFRenderTheme::contextLayersAndLevels()
{
    const QSharedPointer<MFRenderContext> renderContext = context(15);
    QCOMPARE(renderContext->ways.size(), MFRenderContext::LAYERS);
    for (const MFRenderContext::Layer &layer : renderContext->ways)
        QCOMPARE(layer.size(), 6);

    const QSharedPointer<MFShapePaintContainer> order;
    // Pairs of the requested layer and the one expected in use. Requests are clamped to 0 to 10,
    // so -3 shares layer 0 with the request for 0, and 15 shares layer 10 with the request for 10.
    // This is why those two hold two entries below and layer 4 holds one.
    const QList<QPair<int, int>> layers = {{-3, 0}, {0, 0}, {4, 4}, {10, 10}, {15, 10}};
    for (const auto &layer : layers) {
        MFRenderContextUtils::setDrawingLayers(*renderContext, layer.first);
        MFRenderContextUtils::addToCurrentDrawingLayer(*renderContext, 5, order);
        // Compares addresses: drawingLayer points into ways, so resizing ways after a layer has
        // been chosen would leave the pointer dangling.
        QCOMPARE(renderContext->drawingLayer, &renderContext->ways[layer.second]);
    }
    QCOMPARE(renderContext->ways.at(0).at(5).size(), 2);
    QCOMPARE(renderContext->ways.at(4).at(5).size(), 1);
    QCOMPARE(renderContext->ways.at(10).at(5).size(), 2);

    WarningRecorder recorder;
    // Level 5 is the highest of the six, so 6 is just past the end and -1 just before the start.
    // Each is answered with a warning instead of an access outside the list.
    MFRenderContextUtils::addToCurrentDrawingLayer(*renderContext, 6, order);
    MFRenderContextUtils::addToCurrentDrawingLayer(*renderContext, -1, order);
    QCOMPARE(recorder.warnings().size(), 2);
}

// A theme whose rules hold no instructions has no levels, so its layers exist but are empty. A
// document that cannot be parsed gives a context with a null theme, which still has all its
// layers.
void TestMFRenderTheme::contextWithoutThemeOrLevels()
{
    themeFuture = future("<rendertheme version='5'><rule e='any' k='*' v='*'/></rendertheme>");
    const QSharedPointer<MFRenderContext> empty = context(14);
    QCOMPARE(empty->ways.size(), MFRenderContext::LAYERS);
    QVERIFY(empty->ways.first().isEmpty());

    WarningRecorder recorder;
    themeFuture = future("not a theme");
    const QSharedPointer<MFRenderContext> broken = context(14);
    QVERIFY(!broken->renderTheme);
    QCOMPARE(broken->ways.size(), MFRenderContext::LAYERS);
    // Looks at the last warning because parsing the broken document may have reported something
    // before it.
    QVERIFY(recorder.warnings().last().startsWith(QStringLiteral("no render theme for tile")));
    // There is nothing to compare after these three calls; the test passes if they return although
    // there is no theme to scale and no level to add to.
    MFRenderContextUtils::setScaleStrokeWidth(*broken, 14);
    MFRenderContextUtils::setDrawingLayers(*broken, 5);
    MFRenderContextUtils::addToCurrentDrawingLayer(*broken, 0, QSharedPointer<MFShapePaintContainer>());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMFRenderTheme)
#include "tst_mfrendertheme.moc"
