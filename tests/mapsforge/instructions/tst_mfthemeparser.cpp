/*
 * Feeds theme documents to MFRenderThemeFuture and compares the resulting theme, its style menu
 * and the recorded warnings with what the document should give. Small documents are written inline
 * and go through parse(), while the built-in theme is also counted by countDocument(), a separate
 * reader that knows nothing of the parser, so that both sides must agree. Menu callbacks choose
 * the categories during a parse and keep the menu, which the tests then inspect. init() renews the
 * shared factory and display model before each test, and a WarningRecorder has to exist before the
 * parse whose warnings it should catch.
 */
#include "FakeGraphics.h"
#include "MFBuiltInRenderTheme.h"
#include "MFExternalRenderTheme.h"
#include "MFRenderTheme.h"
#include "MFRenderThemeFuture.h"
#include "MFRenderThemeHandler.h"
#include "MFRule.h"
#include "MFSymbol.h"
#include "MFXmlRenderThemeStyleLayer.h"
#include "MFXmlRenderThemeStyleMenu.h"
#include "MFXmlUtils.h"
#include "QMFGraphicFactory.h"
#include "RecordingRenderCallback.h"
#include "ThemeFixtures.h"
#include "WarningRecorder.h"

#include <QtTest>

namespace {

/** What a theme document holds, counted without the parser. */
struct DocumentCounts
{
    /** Top-level rules whose category passes @p categories (all when empty). */
    int topLevelRules = 0;
    /** Areas, lines and circles. */
    int levels = 0;
    // Distinct src values found on elements of whatever name, so a file used by many symbols
    // counts once.
    QSet<QString> sources;
};

// Only topLevelRules depends on the categories. Levels and sources are counted over the whole
// document, because the parser gives a left-out instruction its level as well. A rule without a
// category passes whatever the filter.
DocumentCounts countDocument(const QByteArray &document, const QSet<QString> &categories = {})
{
    DocumentCounts counts;
    QXmlStreamReader reader(document);
    int ruleDepth = 0;
    // A malformed document ends the loop too, since the reader reports its end after an error; the
    // counts up to there are returned.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("rule")) {
                const QString category = reader.attributes().value(QLatin1String("cat")).toString();
                // The depth has to grow for each rule, even one the filter rejects, so the
                // increment stands first, where short-circuiting cannot skip it. With an outer
                // rule and one nested in it, the tests see 0 and then 1, and only the outer one
                // can count.
                if (ruleDepth++ == 0 && (categories.isEmpty() || category.isEmpty() || categories.contains(category)))
                    ++counts.topLevelRules;
            } else if (name == QLatin1String("area") || name == QLatin1String("line")
                       || name == QLatin1String("circle")) {
                ++counts.levels;
            }
            const QString src = reader.attributes().value(QLatin1String("src")).toString();
            if (!src.isEmpty())
                counts.sources.insert(src);
        } else if (reader.isEndElement() && reader.name() == QLatin1String("rule")) {
            // An empty element such as <rule/> also yields an end element, so the depth returns to
            // 0 after each top-level rule.
            --ruleDepth;
        }
    }
    return counts;
}

/** Chooses the categories of one layer and of its overlays that are on by default. */
class LayerMenuCallback : public MFXmlRenderThemeMenuCallback
{
public:
    explicit LayerMenuCallback(const QString &layerId)
        : layerId(layerId)
    {
    }
    // Gives the layer's own categories plus those of its enabled overlays; a disabled overlay adds
    // nothing. An unknown layer gives an empty set, which the parser takes as no filter at all.
    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) override
    {
        // Kept before the layer is looked up, so the menu can be inspected after the parse even
        // when the layer is unknown.
        menu = styleMenu;
        QSet<QString> categories;
        if (const QSharedPointer<MFXmlRenderThemeStyleLayer> layer = styleMenu->getLayer(layerId)) {
            categories = layer->getCategories();
            for (const QSharedPointer<MFXmlRenderThemeStyleLayer> &overlay : layer->getOverlays()) {
                if (overlay->isEnabled())
                    categories.unite(overlay->getCategories());
            }
        }
        return categories;
    }

    QString layerId;
    // Null until a parse reaches the style menu and asks for the categories; tests use that to see
    // whether the callback ran.
    QSharedPointer<MFXmlRenderThemeStyleMenu> menu;
};

/** A theme of @p rules rules, each nested in the one before when @p nested, each with @p instructions areas. */
QByteArray ruleTheme(int rules, bool nested, int instructions = 0)
{
    // The areas go into the first rule alone, so the number of instructions does not grow with the
    // number of rules and each limit can be tested by itself. For example, 2 nested rules with 1
    // instruction give rule, area, rule, and then two closing tags.
    QByteArray document("<rendertheme version=\"5\">");
    const QByteArray rule("<rule e=\"any\" k=\"*\" v=\"*\">");
    const QByteArray area("<area fill=\"#000000\"/>");
    for (int index = 0; index < rules; ++index) {
        document += rule + area.repeated(index == 0 ? instructions : 0);
        // A flat rule is closed at once. Nested rules stay open until the loop is over and are
        // closed together, which makes the nesting as deep as the number of rules.
        if (!nested)
            document += "</rule>";
    }
    if (nested)
        document += QByteArray("</rule>").repeated(rules);
    return document + "</rendertheme>";
}

/** Every instruction of @p rules and their sub-rules. */
QList<QSharedPointer<MFRenderInstruction>> allInstructions(const QList<QSharedPointer<MFRule>> &rules)
{
    // Goes depth first: a rule's own instructions come before those of its sub-rules, and a rule's
    // whole subtree before the next rule.
    QList<QSharedPointer<MFRenderInstruction>> instructions;
    for (const QSharedPointer<MFRule> &rule : rules)
        instructions << rule->getRenderInstructions() << allInstructions(rule->getSubRules());
    return instructions;
}

// Gives an empty array when the file cannot be opened. Counts taken from that are all 0, which is
// why the callers also check for a minimum number of levels or sources.
QByteArray builtInDocument()
{
    MFBuiltInRenderTheme::initResources();
    QFile file(MFBuiltInRenderTheme::fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

/**
 * Parsing render themes: the rule tree and drawing levels, the style menu and
 * its category filter, the root element, bad documents, and our built-in
 * theme.
 */
class TestMFThemeParser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no state
    // passes from one row to the next.
    void init();

    void builtInThemeParsesCleanly();
    void builtInThemeStyleMenu();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, and the test then runs once for each row. Renaming one of the two breaks the pair.
    void builtInThemeLayersFilterRules_data();
    void builtInThemeLayersFilterRules();
    void builtInSymbolsLoad();

    void documents_data();
    void documents();
    void categoryFilterDropsOtherCategories();
    void captionsNameOnlySymbolsWithAnId_data();
    void captionsNameOnlySymbolsWithAnId();
    void noFilterKeepsEverything_data();
    void noFilterKeepsEverything();
    void layersInheritFromEarlierParents();
    void rootAttributesReachTheTheme();
    void futureKeepsItsThemeAndRetriesWithout();
    void baseSizesLimited();
    void boundsRefuseTheWholeTheme_data();
    void boundsRefuseTheWholeTheme();
    void symbolBitmapsMadeOncePerFileAndSize();

private:
    /** Parses @p document as if it lay in the folder @p relativePathPrefix. */
    QSharedPointer<MFRenderTheme> parse(const QByteArray &document, MFXmlRenderThemeMenuCallback *callback = nullptr,
                                        const QString &relativePathPrefix = TEST_DATA_DIR);
    /** Parses the built-in theme's document with @p callback. */
    QSharedPointer<MFRenderTheme> parseBuiltIn(MFXmlRenderThemeMenuCallback *callback);

    // A FakeGraphicFactory after init(). A test may replace it before parsing, as parse() uses
    // whatever it holds at that moment.
    QSharedPointer<MFGraphicFactory> factory;
    QSharedPointer<MFDisplayModel> displayModel;
};

void TestMFThemeParser::init()
{
    // A new fake also starts its svgLoads count afresh, which
    // symbolBitmapsMadeOncePerFileAndSize() relies on.
    factory.reset(new FakeGraphicFactory);
    displayModel.reset(new MFDisplayModel);
}

QSharedPointer<MFRenderTheme> TestMFThemeParser::parse(const QByteArray &document,
                                                       MFXmlRenderThemeMenuCallback *callback,
                                                       const QString &relativePathPrefix)
{
    // The future lives only for this call, so each parse() reads the document anew; the theme
    // outlives it through the returned shared pointer. The result is null when the document gives
    // no theme. The callback is a plain pointer that the caller keeps alive during the parse.
    MFRenderThemeFuture future(
            factory, QSharedPointer<MFXmlRenderTheme>(new InMemoryRenderTheme(document, callback, relativePathPrefix)),
            displayModel);
    return future.get();
}

QSharedPointer<MFRenderTheme> TestMFThemeParser::parseBuiltIn(MFXmlRenderThemeMenuCallback *callback)
{
    // The same prefix that builtInThemeParsesCleanly() expects from the external theme, so both
    // ways of loading resolve files against the same folder.
    return parse(builtInDocument(), callback, QStringLiteral(":/osmarender"));
}

void TestMFThemeParser::builtInThemeParsesCleanly()
{
    // This test runs with the real Qt factory instead of the fake, so the drawing resources of the
    // theme are really made and a broken one would show up as a warning. The next init() puts the
    // fake back.
    factory.reset(new QMFGraphicFactory);
    MFBuiltInRenderTheme::initResources();
    const QSharedPointer<MFXmlRenderTheme> source(
            new MFExternalRenderTheme(new QFile(MFBuiltInRenderTheme::fileName()), nullptr));
    // The prefix is the folder of the theme file, without a trailing slash.
    QCOMPARE(source->getRelativePathPrefix(), QStringLiteral(":/osmarender"));

    WarningRecorder recorder;
    const QSharedPointer<MFRenderTheme> theme = MFRenderThemeFuture(factory, source, displayModel).get();
    QCOMPARE(recorder.warnings(), QStringList());
    QVERIFY(theme);

    // Counted without categories, because the theme above is parsed without a callback and so
    // keeps all its rules.
    const DocumentCounts counts = countDocument(builtInDocument());
    QCOMPARE(theme->getRules().size(), counts.topLevelRules);
    QCOMPARE(theme->getLevels(), counts.levels);
    // Guards against an empty document, for which the two comparisons above would hold as 0 == 0.
    QVERIFY(theme->getLevels() > 100);
    // The cast compares the colour as unsigned bits; with an alpha of ff the top bit is set, and a
    // signed int would be negative.
    QCOMPARE(uint(theme->getMapBackground()), 0xfff4f1eau);
    QVERIFY(theme->hasMapBackgroundOutside());
}

void TestMFThemeParser::builtInThemeStyleMenu()
{
    // The layer chosen here hardly matters, since the test looks at the menu the callback keeps
    // and not at the filtered rules.
    LayerMenuCallback callback(QStringLiteral("standard"));
    WarningRecorder recorder;
    QVERIFY(parseBuiltIn(&callback));
    QCOMPARE(recorder.warnings(), QStringList());
    const QSharedPointer<MFXmlRenderThemeStyleMenu> menu = callback.menu;
    QVERIFY(menu);
    QCOMPARE(menu->getDefaultValue(), QStringLiteral("standard"));

    QStringList visible;
    // Joins id and both titles into one string per visible layer, so that a single comparison
    // covers the selection, the order and the translations.
    for (const QSharedPointer<MFXmlRenderThemeStyleLayer> &layer : menu->getLayers()) {
        if (layer->isVisible())
            visible << layer->getId() + QLatin1Char('=') + layer->getTitle(QStringLiteral("en")) + QLatin1Char('/')
                            + layer->getTitle(QStringLiteral("de"));
    }
    QCOMPARE(visible, QStringList({QStringLiteral("simple=Driving/Autofahren"), QStringLiteral("standard=City/Stadt"),
                                   QStringLiteral("topo=Topo/Topo")}));

    QStringList overlays;
    // A plus sign marks an overlay that is on by default. Those marked are the ones whose
    // categories LayerMenuCallback adds for this layer.
    for (const QSharedPointer<MFXmlRenderThemeStyleLayer> &overlay : menu->getLayer("standard")->getOverlays())
        overlays << overlay->getId() + (overlay->isEnabled() ? QStringLiteral("+") : QString());
    QCOMPARE(overlays, QStringList({QStringLiteral("parking+"), QStringLiteral("shopping"), QStringLiteral("tourism"),
                                    QStringLiteral("sports"), QStringLiteral("buildings+"),
                                    QStringLiteral("amenities+")}));
    // Every selectable layer starts from the shared base.
    for (const QString &id : {QStringLiteral("simple"), QStringLiteral("standard"), QStringLiteral("topo")})
        QVERIFY2(menu->getLayer(id)->getCategories().contains(QStringLiteral("transport")), qPrintable(id));
}

void TestMFThemeParser::builtInThemeLayersFilterRules_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("categories");
    // Each row names a layer id and the full set of categories expected from it together with its
    // enabled overlays. The order within a list is free, as the test turns it into a set.
    QTest::newRow("driving") << "simple"
                             << QStringList({"transport", "driving", "parking", "buildings", "amenities"});
    QTest::newRow("city") << "standard"
                          << QStringList({"transport", "driving", "paths", "housenumbers", "parking", "buildings",
                                          "amenities"});
    QTest::newRow("topo") << "topo"
                          << QStringList({"transport", "paths", "topo", "power", "buildings", "amenities", "parking"});
    // An empty set stands for no filter both in the parser and in countDocument(), so this row
    // expects the complete rule tree.
    QTest::newRow("unknown layer shows all") << "nonsense" << QStringList();
}

void TestMFThemeParser::builtInThemeLayersFilterRules()
{
    QFETCH(QString, layer);
    QFETCH(QStringList, categories);

    LayerMenuCallback callback(layer);
    const QByteArray document = builtInDocument();
    const QSharedPointer<MFRenderTheme> theme = parseBuiltIn(&callback);
    QVERIFY(theme);
    const QSet<QString> expected(categories.cbegin(), categories.cend());
    // Asks the callback again with the menu it kept during the parse, which checks the selection
    // itself before its effect on the rules.
    QCOMPARE(callback.getCategories(callback.menu), expected);
    // Only top-level rules are compared here. countDocument() applies the same test to them as the
    // parser should: no category, or one from the set.
    QCOMPARE(theme->getRules().size(), countDocument(document, expected).topLevelRules);
    // Left-out rules keep their drawing levels.
    QCOMPARE(theme->getLevels(), countDocument(document).levels);
}

void TestMFThemeParser::builtInSymbolsLoad()
{
    // The fake factory would not show whether the real image files can be read, so this test makes
    // its own Qt factory and leaves the member alone.
    const QSharedPointer<MFGraphicFactory> qtFactory(new QMFGraphicFactory);
    const DocumentCounts counts = countDocument(builtInDocument());
    // Without a minimum, an unreadable theme would give no sources and the loop below would pass
    // without checking anything.
    QVERIFY(counts.sources.size() > 50);
    WarningRecorder recorder;
    for (const QString &src : counts.sources) {
        QVERIFY2(src.startsWith(QLatin1String(":/osmarender/symbols/")), qPrintable(src));
        const QSharedPointer<MFBitmap> bitmap =
                MFXmlUtils::createBitmap(qtFactory, displayModel, QStringLiteral(":/osmarender"), src, 0, 16, 100);
        QVERIFY2(bitmap, qPrintable(src));
        // The height has to be met exactly, while the width need only reach 8, so an icon may be
        // up to twice as high as it is wide.
        QCOMPARE(bitmap->getHeight(), 16);
        QVERIFY2(bitmap->getWidth() >= 8, qPrintable(src));
    }
    QCOMPARE(recorder.warnings(), QStringList());
}

void TestMFThemeParser::documents_data()
{
    // The test compares the complete list of warnings in order, so a row has to name each warning
    // its document causes. The rules and levels of a row count only when hasTheme is true.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("hasTheme");
    QTest::addColumn<int>("rules");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("version 6 still renders")
            << QByteArray("<rendertheme version='6'><rule e='way' k='*' v='*'><line/></rule></rendertheme>") << true << 1
            << 1 << QStringList(QStringLiteral("unsupported newer render theme version: 6"));
    // A missing version is reported but does not stop the parse. The area and the circle take one
    // level each, which makes 2.
    QTest::newRow("no version")
            << QByteArray("<rendertheme><rule e='way' k='*' v='*'><area/><circle r='1'/></rule></rendertheme>") << true
            << 1 << 2 << QStringList(QStringLiteral("missing attribute 'version' for element: rendertheme"));
    // The number in the warning is the attribute's index. Namespace declarations are not among the
    // attributes, so xsi:schemaLocation is 0, version is 1 and tile is 2.
    QTest::newRow("namespaces and unknown root attribute")
            << QByteArray("<rendertheme xmlns='http://mapsforge.org/renderTheme' "
                          "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='x y' "
                          "version='5' tile='256'/>")
            << true << 0 << 0 << QStringList(QStringLiteral("unknown attribute (2) in element 'rendertheme': tile=256"));
    // The unknown element is reported, but its content is still read: the area inside it and the
    // one after it each take a level.
    QTest::newRow("unknown element in a rule")
            << QByteArray("<rendertheme version='5'><rule e='way' k='*' v='*'><fancy><area/></fancy><area/></rule>"
                          "</rendertheme>")
            << true << 1 << 2
            << QStringList({QStringLiteral("unknown element: fancy"),
                            QStringLiteral("Rendertheme missing or invalid resource ")});
    // The misplaced area is reported and belongs to no rule, yet it still uses up a level.
    QTest::newRow("instruction after the last rule")
            << QByteArray("<rendertheme version='5'><rule e='way' k='*' v='*'/><area/></rendertheme>") << true << 1 << 1
            << QStringList(QStringLiteral("unexpected element: area"));
    // Both elements are refused, but only the line takes a level; a symbol has none, so the result
    // is 1 and not 2.
    QTest::newRow("instruction before any rule")
            << QByteArray("<rendertheme version='5'><line/><symbol src='icon.svg'/><rule e='way' k='*' v='*'/>"
                          "</rendertheme>")
            << true << 1 << 1
            << QStringList({QStringLiteral("unexpected element: line"), QStringLiteral("unexpected element: symbol")});
    // The inner rule is refused and does not become a sub-rule; the line around it and the outer
    // rule stay.
    QTest::newRow("rule inside an instruction")
            << QByteArray("<rendertheme version='5'><rule e='way' k='*' v='*'><line><rule e='way' k='a' v='b'/></line>"
                          "</rule></rendertheme>")
            << true << 1 << 1 << QStringList(QStringLiteral("unexpected element: rule"));
    // A rule is not accepted as the root. Without a rendertheme element there is no theme, however
    // valid the rule is in itself.
    QTest::newRow("rule without theme")
            << QByteArray("<rule e='way' k='*' v='*'><line/></rule>") << false << 0 << 0
            << QStringList({QStringLiteral("elementStack is empty"), QStringLiteral("missing element: rules")});
    // The second root is refused, but the theme begun by the first one is kept.
    QTest::newRow("second root element")
            << QByteArray("<rendertheme version='5'><rendertheme version='5'/></rendertheme>") << true << 0 << 0
            << QStringList(QStringLiteral("unexpected element: rendertheme"));
    // An overlay is accepted only inside a layer, so the one directly under the style menu is
    // reported just like the one outside it. That gives five warnings, two of them for overlays.
    QTest::newRow("style elements out of place")
            << QByteArray("<rendertheme version='5'><layer id='a'/><cat id='x'/><name lang='en' value='A'/>"
                          "<overlay id='a'/><stylemenu><overlay id='a'/></stylemenu></rendertheme>")
            << true << 0 << 0
            << QStringList({QStringLiteral("misplaced element ignored: layer"),
                            QStringLiteral("misplaced element ignored: cat"),
                            QStringLiteral("misplaced element ignored: name"),
                            QStringLiteral("misplaced element ignored: overlay"),
                            QStringLiteral("misplaced element ignored: overlay")});
    QTest::newRow("no theme element")
            << QByteArray("<foo/>") << false << 0 << 0
            << QStringList({QStringLiteral("unknown element: foo"),
                            QStringLiteral("Rendertheme missing or invalid resource "),
                            QStringLiteral("missing element: rules")});
    QTest::newRow("empty document") << QByteArray() << false << 0 << 0
                                    << QStringList({QStringLiteral("Invalid XML element found: , Premature end of "
                                                                   "document. (line 1, column 0)"),
                                                    QStringLiteral("missing element: rules")});
    // What was complete before the break is kept. The first rule counts, the second never closes
    // and is lost, but its line has already taken level 2; the unfinished area takes none. Column
    // 103 is the length of the text: 25 for the root tag, 40 for the first rule, and 38 for the
    // rest.
    QTest::newRow("cut off in a top-level rule")
            << QByteArray("<rendertheme version='5'><rule e='way' k='a' v='b'><line/></rule>"
                          "<rule e='way' k='c' v='d'><line/><area")
            << true << 1 << 2
            << QStringList(QStringLiteral("Invalid XML element found: , Premature end of document. (line 1, column "
                                          "103)"));
    QTest::newRow("not XML") << QByteArray("\x01\x02 this is no theme") << false << 0 << 0
                             << QStringList({QStringLiteral("Invalid XML element found: , Start tag expected. (line 1, "
                                                            "column 1)"),
                                             QStringLiteral("missing element: rules")});
}

void TestMFThemeParser::documents()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, hasTheme);
    QFETCH(int, rules);
    QFETCH(int, levels);
    QFETCH(QStringList, warnings);

    WarningRecorder recorder;
    const QSharedPointer<MFRenderTheme> theme = parse(document);
    // Compared before the theme is looked at, so a failing row shows the parser's messages first.
    QCOMPARE(recorder.warnings(), warnings);
    QCOMPARE(bool(theme), hasTheme);
    if (theme) {
        QCOMPARE(theme->getRules().size(), rules);
        QCOMPARE(theme->getLevels(), levels);
    }
}

void TestMFThemeParser::categoryFilterDropsOtherCategories()
{
    // Seven elements here take a level, in this order: the circle before the menu, the two lines
    // of the highway rule, the line and the area in its sub-rules, the line under the shop rule
    // and the last circle. The categories are known only once the style menu has been read, so the
    // first rule escapes the filter although its category is off.
    const QByteArray document = R"(
<rendertheme version="5">
  <rule e="node" k="before" v="*" cat="shops"><circle r="1"/></rule>
  <stylemenu id="menu"><layer id="roads" visible="true"><cat id="roads"/></layer></stylemenu>
  <rule e="way" k="highway" v="*">
    <line stroke="#000000"/>
    <line stroke="#ff0000" cat="shops"/>
    <rule e="any" k="highway" v="primary" cat="shops"><line/></rule>
    <rule e="any" k="highway" v="primary" cat="roads"><area/></rule>
  </rule>
  <rule e="node" k="shop" v="*" cat="shops">
    <rule e="any" k="*" v="*"><line/></rule>
  </rule>
  <rule e="node" k="*" v="*">
    <symbol id="shop" src="icon.svg" cat="shops" symbol-width="20" symbol-height="20"/>
    <caption k="name" symbol-id="shop" cat="roads"/>
    <circle r="1" cat="shops"/>
  </rule>
</rendertheme>)";

    FixedMenuCallback callback({QStringLiteral("roads")});
    const QSharedPointer<MFRenderTheme> theme = parse(document, &callback);
    QVERIFY(theme);
    QVERIFY(callback.menu);
    // Left-out instructions keep their levels, so the levels of the others do not move.
    QCOMPARE(theme->getLevels(), 7);
    // The rule before the menu stays; the shops rule after it goes with its sub-rule.
    QCOMPARE(theme->getRules().size(), 3);

    // Index 0 is the rule before the menu. The highway rule has no category of its own and stays,
    // but its red line and its first sub-rule belong to shops and are dropped.
    const QSharedPointer<MFRule> roads = theme->getRules().at(1);
    QCOMPARE(roads->getRenderInstructions().size(), 1);
    QCOMPARE(roads->getSubRules().size(), 1);
    QCOMPARE(roads->getSubRules().first()->getCategory(), QStringLiteral("roads"));

    // The symbol stays whatever its category, and the caption after it sits below its icon.
    const QSharedPointer<MFRule> nodes = theme->getRules().at(2);
    QCOMPARE(nodes->getRenderInstructions().size(), 2);
    // Matching draws into the recorder, which writes each call down as text with the values that
    // reached it, so size, offset and position can be compared as strings.
    RecordingRenderCallback recording;
    QList<QSharedPointer<MFRenderInstruction>> matching;
    nodes->matchNode(&recording, contextAtZoom(16), matching, poi(tags(QStringLiteral("shop=bakery;name=Brot"))));
    // The icon is 20 high, so the caption moves down by half of that plus a gap of 5, which gives
    // dy=15. Had the filter dropped the symbol, the caption would have had no icon to move away
    // from.
    QCOMPARE(recording.calls,
             QStringList({QStringLiteral("poiSymbol 20x20 display=2 priority=0"),
                          QStringLiteral("poiCaption 'Brot' display=2 priority=0 dx=0 dy=15 fill=#ff000000 w0 t0 "
                                         "stroke=#ff000000 w0 t0 position=2 width=179")}));
}

void TestMFThemeParser::captionsNameOnlySymbolsWithAnId_data()
{
    // Null and empty are different cases here: a null string leaves the attribute out, while an
    // empty one writes symbol-id="" into the document.
    QTest::addColumn<QString>("symbolId"); // the caption's attribute; null: none
    QTest::addColumn<QString>("placement");

    // The icons are 20 pixels high: below one, the text starts 10 + 5 pixels down.
    QTest::newRow("no symbol-id stays centred") << QString() << "dy=0 fill=#ff000000 w0 t0 stroke=#ff000000 w0 t0 position=1";
    QTest::newRow("empty symbol-id stays centred") << "" << "dy=0 fill=#ff000000 w0 t0 stroke=#ff000000 w0 t0 position=1";
    QTest::newRow("named symbol gives its icon") << "shop"
                                                 << "dy=15 fill=#ff000000 w0 t0 stroke=#ff000000 w0 t0 position=2";
}

void TestMFThemeParser::captionsNameOnlySymbolsWithAnId()
{
    QFETCH(QString, symbolId);
    QFETCH(QString, placement);

    // A symbol with an empty id in one rule, the caption in another.
    const QString attribute = symbolId.isNull() ? QString() : QStringLiteral(" symbol-id=\"%1\"").arg(symbolId);
    // The first symbol has an empty id on purpose: a caption with an empty symbol-id must not find
    // it and move below its icon. The expected offset of 0 shows that it was not found.
    const QByteArray document = QStringLiteral(R"(
<rendertheme version="5">
  <rule e="node" k="amenity" v="*">
    <symbol id="" src="icon.svg" symbol-width="20" symbol-height="20"/>
    <symbol id="shop" src="icon.svg" symbol-width="20" symbol-height="20"/>
  </rule>
  <rule e="node" k="*" v="*"><caption k="name"%1/></rule>
</rendertheme>)").arg(attribute).toUtf8();

    WarningRecorder recorder;
    const QSharedPointer<MFRenderTheme> theme = parse(document);
    QVERIFY(theme);
    QCOMPARE(recorder.warnings(), QStringList());
    QCOMPARE(theme->getRules().size(), 2);
    RecordingRenderCallback recording;
    QList<QSharedPointer<MFRenderInstruction>> matching;
    // Only the caption's rule is matched, so the recording holds no symbol call. The link to the
    // icon must therefore have been made across rules while parsing.
    theme->getRules().at(1)->matchNode(&recording, contextAtZoom(16), matching,
                                       poi(tags(QStringLiteral("shop=bakery;name=Brot"))));
    QCOMPARE(recording.calls, QStringList(QStringLiteral("poiCaption 'Brot' display=2 priority=0 dx=0 ") + placement
                                          + QStringLiteral(" width=179")));
}

void TestMFThemeParser::noFilterKeepsEverything_data()
{
    QTest::addColumn<bool>("withCallback");
    // The callback runs but chooses nothing, which has to mean the same as having no callback:
    // each rule and instruction stays, whatever its category.
    QTest::newRow("empty category set") << true;
    QTest::newRow("no callback") << false;
}

void TestMFThemeParser::noFilterKeepsEverything()
{
    QFETCH(bool, withCallback);
    const QByteArray document = R"(
<rendertheme version="5">
  <stylemenu id="menu"><layer id="roads"><cat id="roads"/></layer></stylemenu>
  <rule e="way" k="highway" v="*" cat="roads"><line cat="shops"/><rule e="any" k="a" v="b" cat="shops"/></rule>
  <rule e="node" k="shop" v="*" cat="shops"><circle r="2"/></rule>
</rendertheme>)";
    FixedMenuCallback callback({});
    const QSharedPointer<MFRenderTheme> theme = parse(document, withCallback ? &callback : nullptr);
    QCOMPARE(theme->getRules().size(), 2);
    QCOMPARE(theme->getRules().first()->getRenderInstructions().size(), 1);
    QCOMPARE(theme->getRules().first()->getSubRules().size(), 1);
    // The menu reaches the callback only if the parser was given it, so this confirms that the two
    // rows really take different paths.
    QCOMPARE(bool(callback.menu), withCallback);
}

void TestMFThemeParser::layersInheritFromEarlierParents()
{
    // A layer takes over categories and overlays from its parent only if the parent was declared
    // before it. "orphan" names "base" too early and gets nothing from it, while "child" comes
    // after "base" and inherits.
    const QByteArray document = R"(
<rendertheme version="5">
  <stylemenu id="menu" defaultlang="en" defaultvalue="child">
    <layer id="orphan" parent="base"><cat id="own"/></layer>
    <layer id="extra" enabled="true"><cat id="extra"/></layer>
    <layer id="base"><cat id="roads"/><overlay id="extra"/></layer>
    <layer id="child" parent="base" visible="true">
      <name lang="en" value="Child"/><name lang="de" value="Kind"/>
      <cat id="own"/><overlay id="later"/><overlay id="extra"/>
    </layer>
  </stylemenu>
</rendertheme>)";
    LayerMenuCallback callback(QStringLiteral("child"));
    QVERIFY(parse(document, &callback));
    const QSharedPointer<MFXmlRenderThemeStyleMenu> menu = callback.menu;
    QCOMPARE(menu->getLayer("orphan")->getCategories(), QSet<QString>({QStringLiteral("own")}));
    QVERIFY(menu->getLayer("orphan")->getOverlays().isEmpty());

    const QSharedPointer<MFXmlRenderThemeStyleLayer> child = menu->getLayer("child");
    // "roads" comes from the parent and "own" from the layer itself.
    QCOMPARE(child->getCategories(), QSet<QString>({QStringLiteral("roads"), QStringLiteral("own")}));
    QCOMPARE(child->getOverlays().size(), 2); // inherited first, then its own; "later" is unknown
    // "extra" appears twice, once from "base" and once from the layer's own list; the repetition
    // is kept, which is why the size above is 2.
    QCOMPARE(child->getOverlays().at(0), menu->getLayer("extra"));
    QCOMPARE(child->getTitle(QStringLiteral("de")), QStringLiteral("Kind"));
    QVERIFY(child->isVisible());
    // Neither the layer nor its parent has an enabled attribute, and without one a layer is off.
    QVERIFY(!child->isEnabled());
    QVERIFY(menu->getLayer("extra")->isEnabled());
}

void TestMFThemeParser::rootAttributesReachTheTheme()
{
    // Without attributes the map background is opaque white. The outside colour is then 0, which
    // could also be a colour set to fully transparent, so only hasMapBackgroundOutside() tells
    // whether it was given.
    const QSharedPointer<MFRenderTheme> plain = parse("<rendertheme version='5'/>");
    QCOMPARE(uint(plain->getMapBackground()), 0xffffffffu);
    QCOMPARE(plain->getMapBackgroundOutside(), 0);
    QVERIFY(!plain->hasMapBackgroundOutside());

    const QSharedPointer<MFRenderTheme> coloured =
            parse("<rendertheme version='5' map-background='#102030' map-background-outside='#80405060'/>");
    // Six digits give an opaque colour, so #102030 becomes ff102030. With eight digits the first
    // two are the alpha, here 80.
    QCOMPARE(uint(coloured->getMapBackground()), 0xff102030u);
    QCOMPARE(uint(coloured->getMapBackgroundOutside()), 0x80405060u);
    QVERIFY(coloured->hasMapBackgroundOutside());
}

void TestMFThemeParser::futureKeepsItsThemeAndRetriesWithout()
{
    const QSharedPointer<MFXmlRenderTheme> good(new InMemoryRenderTheme("<rendertheme version='5'/>"));
    MFRenderThemeFuture future(factory, good, displayModel);
    const QSharedPointer<MFRenderTheme> theme = future.get();
    QVERIFY(theme);
    // The comparison is of pointers: the second call has to hand out the very same theme and not
    // an equal one parsed again.
    QCOMPARE(future.get(), theme);

    const QSharedPointer<MFXmlRenderTheme> bad(new InMemoryRenderTheme("<nothing/>"));
    MFRenderThemeFuture retrying(factory, bad, displayModel);
    WarningRecorder recorder;
    // A failed parse is not remembered, so each call tries the document again and reports the
    // missing root once more, which makes 2. Documents refused for their size behave differently,
    // as boundsRefuseTheWholeTheme() shows.
    QVERIFY(!retrying.get());
    QVERIFY(!retrying.get());
    // Counts this one message and not the whole list, because the unknown element causes further
    // warnings on each attempt.
    QCOMPARE(recorder.warnings().count(QStringLiteral("missing element: rules")), 2);

    // A theme file that does not exist, or no source at all, gives no theme and no crash.
    const QSharedPointer<MFXmlRenderTheme> missing(
            new MFExternalRenderTheme(new QFile(QStringLiteral(OMBRELIN_TEST_DATA_DIR "/missing.xml")), nullptr));
    QVERIFY(!MFRenderThemeFuture(factory, missing, displayModel).get());
    QVERIFY(!MFRenderThemeFuture(factory, QSharedPointer<MFXmlRenderTheme>(), displayModel).get());
}

void TestMFThemeParser::baseSizesLimited()
{
    WarningRecorder recorder;
    // Unusable sizes are replaced, not refused, so the theme still comes out. The second message
    // shows the number as it was read, 1e+30, and not the text of the attribute.
    QVERIFY(parse("<rendertheme version=\"5\" base-stroke-width=\"nan\" base-text-size=\"1e30\"/>"));
    QCOMPARE(recorder.warnings(),
             QStringList({QStringLiteral("Attribute 'base-stroke-width' is not a finite number, using 1: nan"),
                          QStringLiteral("Attribute 'base-text-size' is out of range, using 100: 1e+30")}));
}

void TestMFThemeParser::boundsRefuseTheWholeTheme_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("refusal");
    // The documents follow these constants, but the expected messages spell out 256 and 50000, so
    // changing a limit means changing the texts below as well.
    const int depth = MFRenderThemeHandler::MAX_RULE_DEPTH;
    const int rules = MFRenderThemeHandler::MAX_RULES;
    const int instructions = MFRenderThemeHandler::MAX_INSTRUCTIONS;
    // An empty refusal means that the theme must be accepted. Each pair of rows tests the limit
    // itself, which is still allowed, and then one more, which is not.
    QTest::newRow("deepest nesting") << ruleTheme(depth, true) << QString();
    QTest::newRow("nested one deeper") << ruleTheme(depth + 1, true) << QStringLiteral("rules nest deeper than 256");
    // These rules lie side by side, so that the limit on nesting does not strike first; the
    // instruction rows use a single rule for the same reason.
    QTest::newRow("most rules") << ruleTheme(rules, false) << QString();
    QTest::newRow("one rule more") << ruleTheme(rules + 1, false) << QStringLiteral("more than 50000 rules");
    QTest::newRow("most instructions") << ruleTheme(1, false, instructions) << QString();
    QTest::newRow("one instruction more")
        << ruleTheme(1, false, instructions + 1) << QStringLiteral("more than 50000 drawing instructions");
}

void TestMFThemeParser::boundsRefuseTheWholeTheme()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, refusal);
    WarningRecorder recorder;
    MFRenderThemeFuture future(factory, QSharedPointer<MFXmlRenderTheme>(new InMemoryRenderTheme(document)),
                               displayModel);
    if (refusal.isEmpty()) {
        QVERIFY(future.get());
        // Looks only for a refusal, so other warnings would not fail a document that is within the
        // limits.
        QCOMPARE(recorder.count(QStringLiteral("render theme refused")), 0);
    } else {
        // Refused once: a tile after another does not parse it again.
        QVERIFY(!future.get());
        QVERIFY(!future.get());
        // The list holds exactly one entry after two calls, so the second call gave its answer
        // without parsing or warning again.
        QCOMPARE(recorder.warnings(), QStringList(QStringLiteral("render theme refused: ") + refusal));
    }
}

void TestMFThemeParser::symbolBitmapsMadeOncePerFileAndSize()
{
    // Twenty symbols naming one file in three spellings, five more at another size.
    QByteArray symbols;
    // Each pass adds one symbol with its own spelling and four with the plain name, so four passes
    // give 4 * 5 = 20.
    for (const char *src : {"icon.svg", "./icon.svg", "file:icon.svg", "jar:icon.svg"})
        symbols += QByteArray("<symbol src=\"") + src + "\"/>" + QByteArray("<symbol src=\"icon.svg\"/>").repeated(4);
    symbols += QByteArray("<symbol src=\"icon.svg\" symbol-width=\"30\"/>").repeated(5);
    // These find no file and so have no bitmap. They do not count as loaded, which leaves 20 + 5 =
    // 25.
    symbols += QByteArray("<symbol src=\"missing.svg\"/>").repeated(3);
    WarningRecorder recorder;
    const QSharedPointer<MFRenderTheme> theme = parse("<rendertheme version=\"5\"><rule e=\"any\" k=\"*\" v=\"*\">"
                                                      + symbols + "</rule></rendertheme>");
    QVERIFY(theme);
    int loaded = 0;
    for (const QSharedPointer<MFRenderInstruction> &instruction : allInstructions(theme->getRules())) {
        // Other kinds of instruction give a null pointer from the cast and are skipped.
        if (const auto symbol = instruction.dynamicCast<MFSymbol>())
            loaded += symbol->getBitmap() ? 1 : 0;
    }
    QCOMPARE(loaded, 25);
    // One load for the plain size and one for the width of 30, however the file name is spelled.
    // The cast is valid because init() set a FakeGraphicFactory and this test does not replace it.
    QCOMPARE(static_cast<FakeGraphicFactory *>(factory.data())->svgLoads, 2);
    // A missing file costs a look by each symbol, nothing more.
    QCOMPARE(recorder.count(QStringLiteral("Error reading: ")), 3);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMFThemeParser)
#include "tst_mfthemeparser.moc"
