/*
 * Tests MapsforgeStyleSettings, which holds the chosen layer and overlays of a Mapsforge render
 * theme as a comma-separated flags text and matches them against the theme's style menu. A menu
 * reaches the object through initFromFile or as the argument of getCategories, and the first one
 * stays. Choices come in through setSettingsFromFlags, or from the checks in the shared overlays
 * model once updateSelectedSettings reads them. The results come out as layer titles, overlay
 * entries, categories or a new flags text. Menus are built by hand, parsed from small fixture
 * files or taken from the built-in theme.
 */
#include "MapsforgeStyleSettings.h"

#include <MFDisplayModel.h>
#include <MFExternalRenderTheme.h>
#include <MFRenderThemeFuture.h>
#include <MFXmlRenderThemeStyleMenu.h>
#include <QMFGraphicFactory.h>

#include <QFile>
#include <QSet>
#include <QTest>

namespace {

// The path is a Qt resource, so the resource has to be linked into the test program.
const QString builtInTheme = QStringLiteral(":/osmarender/osmarender.xml");

QString fixture(const char *name)
{
    // OMBRELIN_TEST_DATA_DIR must expand to a string literal, because it is joined with "/" at
    // compile time.
    return QStringLiteral(OMBRELIN_TEST_DATA_DIR "/") + QLatin1String(name);
}

// A flags text as the selected layer followed by the set of enabled overlays,
// so that texts that differ only in overlay order compare equal.
QPair<QString, QSet<QString>> parsedFlags(const QString &flags)
{
    // Splitting an empty text still gives one empty field, so takeFirst() has something to take:
    // "" becomes an empty layer with no overlays, and "L1,O1" becomes L1 with {O1}.
    QStringList fields = flags.split(QLatin1Char(','));
    const QString layer = fields.takeFirst();
    return {layer, QSet<QString>(fields.cbegin(), fields.cend())};
}

// Remembers the style menu that a parse hands to its callback.
class MenuRecorder : public MFXmlRenderThemeMenuCallback
{
public:
    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) override
    {
        // The parse hands its menu over only through this call. The empty result selects no
        // categories, which does no harm because the parsed theme itself is not used.
        menu = styleMenu;
        return {};
    }
    // Stays null when the callback is not called, and parseStyleMenu() then returns null.
    QSharedPointer<MFXmlRenderThemeStyleMenu> menu;
};

QSharedPointer<MFXmlRenderThemeStyleMenu> parseStyleMenu(const QString &path)
{
    // The theme gets a plain pointer to this recorder, so the recorder has to live until the parse
    // is done. As a local declared first, it also outlives the theme pointer below.
    MenuRecorder recorder;
    const QSharedPointer<MFXmlRenderTheme> theme(
        new MFExternalRenderTheme(new QFile(path), &recorder));
    // The future is a temporary whose result is dropped. Calling get() completes the parse, so the
    // recorder can be read on the next statement.
    MFRenderThemeFuture(QSharedPointer<MFGraphicFactory>(new QMFGraphicFactory()), theme,
                        QSharedPointer<MFDisplayModel>::create())
        .get();
    return recorder.menu;
}

// A menu built by hand: layer "L" (visible) with category "l" and overlays
// "O1" (category "o1") and "O2" (category "o2").
QSharedPointer<MFXmlRenderThemeStyleMenu> handMadeMenu()
{
    auto menu = QSharedPointer<MFXmlRenderThemeStyleMenu>::create("m", "en", "L");
    // The two flags are visible and enabled. O1 and O2 are not visible, so they are not listed as
    // layers, and O1 is the one overlay enabled by default.
    auto o1 = menu->createLayer("O1", false, true);
    o1->addCategory("o1");
    auto o2 = menu->createLayer("O2", false, false);
    o2->addCategory("o2");
    auto layer = menu->createLayer("L", true, false);
    layer->addCategory("l");
    layer->addOverlay(o1);
    layer->addOverlay(o2);
    return menu;
}

// Flattens the model to key and check pairs in model order, so that one comparison covers the
// keys, their order and their checks.
QList<QPair<QString, bool>> entries(const MapsforgeStyleSettingsList *model)
{
    QList<QPair<QString, bool>> result;
    for (const MapsforgeStyleSettingsEntry *entry : model->toList())
        result.append({entry->key(), entry->checked()});
    return result;
}

using Entries = QList<QPair<QString, bool>>;

} // namespace

// There is no per-test setup here: each test builds its own settings object, so the tests can run
// in any order or alone.
class TestMapsforgeStyleSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newObject();
    void flagsRoundTrip_data();
    void flagsRoundTrip();
    void categoriesOfTheSelection_data();
    void categoriesOfTheSelection();
    void firstMenuWins();
    void layersOfAThemeFile();
    void overlaysOfSelectedAndOtherLayers();
    void editorSelection();
    void layerIdsCompareCaseSensitively();
    void unreadableThemesLeaveNoMenu_data();
    void unreadableThemesLeaveNoMenu();
    void secondFileDoesNotReplaceTheMenu();
    void builtInThemeMenu();
    void builtInThemeCategories();
};

void TestMapsforgeStyleSettings::newObject()
{
    MapsforgeStyleSettings settings;
    QVERIFY(!settings.isInitialized());
    QVERIFY(settings.getLayers("en").isEmpty());
    // With no menu there is no default layer to fall back on, so the index is -1 rather than 0.
    QCOMPARE(settings.getIndexForSelectedLayerId(), -1);
    QVERIFY(settings.getLayerIdForIndex(0).isNull());
    // Even without a menu the call returns the object's own model and not null, so a view can stay
    // bound to one pointer.
    QCOMPARE(settings.getOverlaysForLayer(0, "en"), settings.overlays());
    QCOMPARE(settings.overlays()->count(), 0);
    QCOMPARE(settings.overlays()->parent(), &settings);
    QVERIFY(settings.getSettingsAsFlags().isEmpty());

    // Nothing chosen yet: the menu's default layer with the overlays it enables.
    const auto menu = handMadeMenu();
    // getCategories() is also the way a menu is adopted: the object is uninitialized before this
    // call and initialized after it.
    QCOMPARE(settings.getCategories(menu), QSet<QString>({"l", "o1"}));
    QVERIFY(settings.isInitialized());
    // The hand-made layer has no title, which gives one empty string. The list still has an entry,
    // and the hidden O1 and O2 add none.
    QCOMPARE(settings.getLayers("en"), QStringList({QString()}));
}

void TestMapsforgeStyleSettings::flagsRoundTrip_data()
{
    QTest::addColumn<QString>("flags");

    QTest::newRow("layer and overlays") << "standard,tourism,sports";
    QTest::newRow("overlays in the other order") << "standard,sports,tourism";
    QTest::newRow("layer alone") << "L1";
    QTest::newRow("one overlay") << "L1,O1";
    QTest::newRow("empty") << "";
    // Neither character is special to the settings. The text has to pass through unchanged, as any
    // escaping belongs to storage.
    QTest::newRow("apostrophe and percent") << "it's,50%";
}

void TestMapsforgeStyleSettings::flagsRoundTrip()
{
    QFETCH(QString, flags);
    // No menu is loaded, so the flags must survive without being checked against a theme.
    MapsforgeStyleSettings settings;
    settings.setSettingsFromFlags(flags);
    QCOMPARE(parsedFlags(settings.getSettingsAsFlags()), parsedFlags(flags));
}

void TestMapsforgeStyleSettings::categoriesOfTheSelection_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("categories");

    // An empty text and an unknown layer differ: "" falls back to L with O1 and gives {l, o1},
    // while "Z,O1" below gives nothing at all.
    QTest::newRow("no layer: the menu's defaults") << "" << QStringList({"l", "o1"});
    QTest::newRow("layer only") << "L" << QStringList({"l"});
    QTest::newRow("one overlay") << "L,O2" << QStringList({"l", "o2"});
    QTest::newRow("both overlays") << "L,O2,O1" << QStringList({"l", "o1", "o2"});
    // X is skipped without spoiling the rest, so the layer's own category remains.
    QTest::newRow("overlay the layer lacks") << "L,X" << QStringList({"l"});
    QTest::newRow("unknown layer") << "Z,O1" << QStringList();
    QTest::newRow("layer in other case") << "l,O1" << QStringList();
}

void TestMapsforgeStyleSettings::categoriesOfTheSelection()
{
    QFETCH(QString, flags);
    QFETCH(QStringList, categories);
    MapsforgeStyleSettings settings;
    settings.setSettingsFromFlags(flags);
    QCOMPARE(settings.getCategories(handMadeMenu()),
             QSet<QString>(categories.cbegin(), categories.cend()));
}

void TestMapsforgeStyleSettings::firstMenuWins()
{
    MapsforgeStyleSettings settings;
    settings.setSettingsFromFlags("L");
    const auto first = handMadeMenu();
    settings.getCategories(first);

    // A later menu is asked, not kept.
    auto second = QSharedPointer<MFXmlRenderThemeStyleMenu>::create("m", "en", "L");
    // This menu reuses the id L with another category, so the result shows which menu answered.
    // The second visible layer M makes the layer count differ between the two menus.
    second->createLayer("L", true, false)->addCategory("other");
    second->createLayer("M", true, false);
    QCOMPARE(settings.getCategories(second), QSet<QString>({"other"}));
    // The kept menu has one layer; had the second replaced it, the size would be 2.
    QCOMPARE(settings.getLayers("en").size(), 1);
}

void TestMapsforgeStyleSettings::layersOfAThemeFile()
{
    MapsforgeStyleSettings settings;
    settings.initFromFile(fixture("stylemenu.xml"));
    QVERIFY(settings.isInitialized());
    QCOMPARE(settings.getLayers("en"), QStringList({"Alpha layer", "Beta layer"}));
    // Titles missing in a language fall back to the menu's default language.
    QCOMPARE(settings.getLayers("de"), QStringList({"Alpha-Ebene", "Beta layer"}));
    // Rows follow the order of getLayers(), so a title's position in that list can be used to look
    // up its id.
    QCOMPARE(settings.getLayerIdForIndex(0), QStringLiteral("Alpha"));
    QCOMPARE(settings.getLayerIdForIndex(1), QStringLiteral("beta"));
    QVERIFY(settings.getLayerIdForIndex(2).isNull());
    QVERIFY(settings.getLayerIdForIndex(-1).isNull());
    // Nothing chosen: the default layer is the one drawn.
    QCOMPARE(settings.getIndexForSelectedLayerId(), 0);
}

void TestMapsforgeStyleSettings::overlaysOfSelectedAndOtherLayers()
{
    MapsforgeStyleSettings settings;
    // The fixture's beta layer offers marks but not lights, so this choice names an overlay that
    // its own layer lacks.
    settings.setSettingsFromFlags("beta,lights");
    settings.initFromFile(fixture("stylemenu.xml"));
    QCOMPARE(settings.getIndexForSelectedLayerId(), 1);

    // Not the selected layer: the theme's defaults.
    MapsforgeStyleSettingsList *model = settings.getOverlaysForLayer("Alpha", "de");
    // The call refills one shared model instead of making a new one. Entries of a layer must
    // therefore be read before the next layer is asked for.
    QCOMPARE(model, settings.overlays());
    QCOMPARE(entries(model), Entries({{"lights", true}, {"marks", false}}));
    QCOMPARE(model->at(0)->value(), QStringLiteral("Lichter"));
    QCOMPARE(model->at(1)->value(), QStringLiteral("Marks"));
    QCOMPARE(model->at(0)->parent(), model);

    // The selected layer: exactly the enabled overlays it offers.
    QCOMPARE(entries(settings.getOverlaysForLayer(1, "en")), Entries({{"marks", false}}));

    // A layer the menu lacks empties the model.
    QCOMPARE(settings.getOverlaysForLayer("nothing", "en")->count(), 0);
}

void TestMapsforgeStyleSettings::editorSelection()
{
    MapsforgeStyleSettings settings;
    settings.initFromFile(fixture("stylemenu.xml"));

    MapsforgeStyleSettingsList *model = settings.getOverlaysForLayer(0, "en");
    // Both checks are turned away from the theme's defaults, lights from true to false and marks
    // from false to true, so the saved choice cannot be mistaken for them.
    model->at(0)->set_checked(false);
    model->at(1)->set_checked(true);
    // Takes the layer from the row and the overlays from the checks in the shared model, so the
    // model must still hold the overlays of that same row.
    settings.updateSelectedSettings(0);
    QCOMPARE(settings.getSettingsAsFlags(), QStringLiteral("Alpha,marks"));
    QCOMPARE(settings.getIndexForSelectedLayerId(), 0);
    QCOMPARE(entries(settings.getOverlaysForLayer(0, "en")),
             Entries({{"lights", false}, {"marks", true}}));

    // A row that names no layer selects none, whatever is checked: the
    // theme's defaults hold again.
    settings.updateSelectedSettings(-1);
    QVERIFY(settings.getSettingsAsFlags().isEmpty());
    QCOMPARE(settings.getIndexForSelectedLayerId(), 0);
    // The menu is parsed again because getCategories() needs one as its argument. The lights
    // overlay is back, although marks was the one checked last.
    QCOMPARE(settings.getCategories(parseStyleMenu(fixture("stylemenu.xml"))),
             QSet<QString>({"base", "alpha", "lights"}));
}

void TestMapsforgeStyleSettings::layerIdsCompareCaseSensitively()
{
    MapsforgeStyleSettings settings;
    // The fixture's id is "Alpha". The lower-case id matches no layer, yet it still counts as a
    // choice, so the index is -1 and not the default layer's 0.
    settings.setSettingsFromFlags("alpha,lights");
    settings.initFromFile(fixture("stylemenu.xml"));
    QCOMPARE(settings.getIndexForSelectedLayerId(), -1);
    QCOMPARE(entries(settings.getOverlaysForLayer("Alpha", "en")),
             Entries({{"lights", true}, {"marks", false}}));
    QVERIFY(settings.getCategories(parseStyleMenu(fixture("stylemenu.xml"))).isEmpty());
    // A choice the theme cannot satisfy is kept as it is, not reset.
    QCOMPARE(settings.getSettingsAsFlags(), QStringLiteral("alpha,lights"));
}

void TestMapsforgeStyleSettings::unreadableThemesLeaveNoMenu_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << fixture("does-not-exist.xml");
    QTest::newRow("no style menu") << fixture("nomenu.xml");
    QTest::newRow("empty path") << QString();
}

void TestMapsforgeStyleSettings::unreadableThemesLeaveNoMenu()
{
    QFETCH(QString, path);
    MapsforgeStyleSettings settings;
    // These flags would fit stylemenu.xml, so the index of -1 below comes from the absent menu and
    // not from a wrong id.
    settings.setSettingsFromFlags("Alpha,lights");
    settings.initFromFile(path);
    QVERIFY(!settings.isInitialized());
    QVERIFY(settings.getLayers("en").isEmpty());
    QCOMPARE(settings.getIndexForSelectedLayerId(), -1);
    QCOMPARE(settings.getSettingsAsFlags(), QStringLiteral("Alpha,lights"));
}

void TestMapsforgeStyleSettings::secondFileDoesNotReplaceTheMenu()
{
    MapsforgeStyleSettings settings;
    settings.initFromFile(fixture("stylemenu.xml"));
    settings.initFromFile(builtInTheme);
    QCOMPARE(settings.getLayers("en"), QStringList({"Alpha layer", "Beta layer"}));
}

void TestMapsforgeStyleSettings::builtInThemeMenu()
{
    MapsforgeStyleSettings settings;
    settings.setSettingsFromFlags("standard,tourism,sports");
    settings.initFromFile(builtInTheme);
    QVERIFY(settings.isInitialized());

    const QStringList layers = settings.getLayers("en");
    // Compared as sets because the order of the layers is not part of this check. Rows are looked
    // up below instead of being written as numbers.
    QCOMPARE(QSet<QString>(layers.cbegin(), layers.cend()),
             QSet<QString>({"Driving", "City", "Topo"}));
    const int standardRow = settings.getIndexForSelectedLayerId();
    QCOMPARE(settings.getLayerIdForIndex(standardRow), QStringLiteral("standard"));

    // The selected layer shows its choice; another shows the theme's defaults.
    const Entries standard = entries(settings.getOverlaysForLayer("standard", "en"));
    // The size is checked first, since the loop below would pass on an empty list.
    QCOMPARE(standard.size(), 6);
    for (const auto &entry : standard)
        QCOMPARE(entry.second, entry.first == "tourism" || entry.first == "sports");
    for (const auto &entry : entries(settings.getOverlaysForLayer("topo", "en")))
        QCOMPARE(entry.second, entry.first == "buildings" || entry.first == "amenities"
                                   || entry.first == "parking");

    // Choosing in the editor and saving gives a flags text of the new choice.
    const int topoRow = layers.indexOf("Topo");
    MapsforgeStyleSettingsList *model = settings.getOverlaysForLayer(topoRow, "en");
    // Sets each entry, so defaults such as amenities and parking are cleared as well and only
    // sports and buildings remain.
    for (MapsforgeStyleSettingsEntry *entry : model->toList())
        entry->set_checked(entry->key() == "sports" || entry->key() == "buildings");
    settings.updateSelectedSettings(topoRow);
    QCOMPARE(parsedFlags(settings.getSettingsAsFlags()),
             parsedFlags("topo,sports,buildings"));

    // The saved text brings the same choice back in a new object.
    MapsforgeStyleSettings reloaded;
    reloaded.setSettingsFromFlags(settings.getSettingsAsFlags());
    reloaded.initFromFile(builtInTheme);
    // The row can be compared across the two objects because both read the same theme file.
    QCOMPARE(reloaded.getIndexForSelectedLayerId(), topoRow);
}

void TestMapsforgeStyleSettings::builtInThemeCategories()
{
    const auto menu = parseStyleMenu(builtInTheme);
    // A null menu stops the test here, before it is passed to getCategories().
    QVERIFY(menu);

    MapsforgeStyleSettings settings;
    settings.setSettingsFromFlags("standard,sports,tourism");
    // The first four categories come with the standard layer. Only the two named overlays add to
    // them, so parking, buildings and amenities, which are on by default, stay out.
    QCOMPARE(settings.getCategories(menu),
             QSet<QString>({"transport", "driving", "paths", "housenumbers", "tourism", "sports"}));

    // A style not edited yet draws the city layer with the overlays the theme
    // enables: no shops, no tourism, no sports.
    MapsforgeStyleSettings fresh;
    // A null text acts like an empty one: no layer is chosen, so the menu's defaults apply.
    fresh.setSettingsFromFlags(QString());
    QCOMPARE(fresh.getCategories(menu), QSet<QString>({"transport", "driving", "paths", "housenumbers", "parking",
                                                       "buildings", "amenities"}));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestMapsforgeStyleSettings)
#include "tst_mapsforgestylesettings.moc"
