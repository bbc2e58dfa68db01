/*
 * Tests how the theme parser turns stylemenu elements into menus and layers. Each test writes a
 * small XML fragment, which readMenus() wraps in a rendertheme root and parses with the handler.
 * During that parse the MenuRecorder callback collects the menus, and the test then queries them
 * for ids, titles, flags, categories and overlays. Much of the checking concerns order: a parent
 * or overlay refers to the layer known by that id when the element is read, so the tests redefine
 * layers and refer to them early. Where elements are misplaced or unknown, a WarningRecorder
 * created before the parse captures the messages.
 */
#include "CheckedCalls.h"
#include "InMemoryRenderTheme.h"
#include "MFDisplayModel.h"
#include "MFRenderTheme.h"
#include "MFRenderThemeHandler.h"
#include "MFXmlRenderThemeMenuCallback.h"
#include "MFXmlRenderThemeStyleMenu.h"
#include "QMFGraphicFactory.h"
#include "WarningRecorder.h"

#include <QTest>

namespace {

/** Keeps every menu the parser hands over, and shows every category. */
class MenuRecorder : public MFXmlRenderThemeMenuCallback
{
public:
    QSet<QString> getCategories(const QSharedPointer<MFXmlRenderThemeStyleMenu> &styleMenu) override
    {
        // Holding the shared pointer keeps the menu alive after the parser and the theme are gone,
        // so tests can inspect it later.
        menus.append(styleMenu);
        return {};
    }

    QList<QSharedPointer<MFXmlRenderThemeStyleMenu>> menus;
};

/**
 * Parses a theme whose root holds @p content, as the program parses every
 * theme; the menus its stylemenu elements built, in document order.
 */
QList<QSharedPointer<MFXmlRenderThemeStyleMenu>> readMenus(const QString &content)
{
    // The theme source gets a raw pointer to the recorder. Declaring the recorder first means it
    // is destroyed last, after the source that refers to it.
    MenuRecorder recorder;
    // The content goes in unescaped, as markup. Since arg() runs once, percent signs inside the
    // content are not substituted again.
    const QSharedPointer<MFXmlRenderTheme> source(new InMemoryRenderTheme(
            QStringLiteral("<rendertheme version='5'>%1</rendertheme>").arg(content).toUtf8(), &recorder));
    // The parse happens in this call and fills the recorder as it goes. The resulting theme
    // matters here just as a sign of success.
    const QSharedPointer<MFRenderTheme> theme = MFRenderThemeHandler::getRenderTheme(
            QSharedPointer<MFGraphicFactory>(new QMFGraphicFactory),
            QSharedPointer<MFDisplayModel>(new MFDisplayModel), source);
    // qFail() marks the running test as failed but does not leave this function, so whatever menus
    // were recorded are still returned.
    if (!theme)
        QTest::qFail("the theme did not parse", __FILE__, __LINE__);
    return recorder.menus;
}

/** The menu of the last stylemenu element in @p content. */
QSharedPointer<MFXmlRenderThemeStyleMenu> readMenu(const QString &content)
{
    // Gives a null pointer when the content has no stylemenu, so that last() is not called on an
    // empty list.
    QList<QSharedPointer<MFXmlRenderThemeStyleMenu>> menus;
    CHECKED_OR_RETURN({}, menus = readMenus(content));
    return menus.isEmpty() ? QSharedPointer<MFXmlRenderThemeStyleMenu>() : menus.last();
}

// Keeps order and repeats, so comparing the result checks both. Every layer in the list must be
// non-null, as each is dereferenced.
QStringList ids(const QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> &layers)
{
    QStringList result;
    for (const auto &layer : layers)
        result.append(layer->getId());
    return result;
}

// A QSet iterates in no defined order, so the values are sorted to compare reliably with a literal
// list, which must itself be in sorted order.
QStringList sorted(const QSet<QString> &set)
{
    QStringList result = set.values();
    result.sort();
    return result;
}

} // namespace

/** The style menu as the theme parser builds it from a theme's stylemenu element. */
class TestMFStyleMenu : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, except that one ending in _data supplies the rows
    // for the slot named before the suffix. A new test needs nothing more than a slot here and its
    // body.
    void titleFallsBackToDefaultLanguage_data();
    void titleFallsBackToDefaultLanguage();
    void menuAttributes();
    void layerFlagsDefaultToFalse();
    void layersKeepDocumentOrder();
    void redefinedLayerReplacesEarlierOne();
    void parentGivesCategoriesThenOverlays();
    void parentDefinedLaterGivesNothing();
    void parentChangedLaterDoesNotReachChild();
    void layerNamingItselfAsParentInheritsNothing();
    void repeatedCategoryOnceRepeatedOverlayTwice();
    void overlaysAreSharedLayers();
    void layersOverlayingThemselvesAreFreed();
    void elementsOutOfPlaceAreReportedAndIgnored();
    void laterMenuTakesNothingIntoEarlierLayers();
    void otherElementsAreNotStyleElements();
};

// The rows vary the name elements placed inside one layer, whose menu always has "en" as its
// default language.
void TestMFStyleMenu::titleFallsBackToDefaultLanguage_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isNull");

    const QString both = QStringLiteral("<name lang='de' value='Stadt'/><name lang='en' value='City'/>");
    QTest::newRow("own language") << both << "de" << "Stadt" << false;
    QTest::newRow("default language") << both << "en" << "City" << false;
    // No "fr" name exists, so the lookup moves on to the default "en" and finds "City".
    QTest::newRow("other language falls back") << both << "fr" << "City" << false;
    // Neither "fr" nor the default "en" is present. The "de" name is not used as a last resort,
    // and the title is null.
    QTest::newRow("no default title") << QStringLiteral("<name lang='de' value='Stadt'/>") << "fr" << QString()
                                      << true;
    QTest::newRow("no names at all") << QString() << "en" << QString() << true;
    QTest::newRow("later name replaces earlier")
            << QStringLiteral("<name lang='en' value='Town'/><name lang='en' value='City'/>") << "en" << "City"
            << false;
}

void TestMFStyleMenu::titleFallsBackToDefaultLanguage()
{
    QFETCH(QString, names);
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(bool, isNull);

    CHECKED_INIT(const auto menu, readMenu("<stylemenu defaultlang='en'><layer id='city'>" + names + "</layer></stylemenu>"));
    const QString result = menu->getLayer("city")->getTitle(language);
    QCOMPARE(result, title);
    // A null QString compares equal to an empty one, so the comparison above cannot tell a missing
    // title from an empty one. This check does.
    QCOMPARE(result.isNull(), isNull);
}

void TestMFStyleMenu::menuAttributes()
{
    CHECKED_INIT(const auto menu, readMenu("<stylemenu id='menu' defaultlang='en' defaultvalue='city'/>"));
    QCOMPARE(menu->getId(), QStringLiteral("menu"));
    QCOMPARE(menu->getDefaultLanguage(), QStringLiteral("en"));
    QCOMPARE(menu->getDefaultValue(), QStringLiteral("city"));

    // Absent attributes come back as null strings, and asking for an unknown layer id gives a null
    // pointer.
    CHECKED_INIT(const auto bare, readMenu("<stylemenu/>"));
    QVERIFY(bare->getId().isNull());
    QVERIFY(bare->getDefaultLanguage().isNull());
    QVERIFY(bare->getDefaultValue().isNull());
    QVERIFY(bare->getLayers().isEmpty());
    QVERIFY(!bare->getLayer("city"));
}

void TestMFStyleMenu::layerFlagsDefaultToFalse()
{
    // Values are matched strictly: "true" and "1" switch a flag on, while "TRUE" and "yes" leave
    // it false without failing the parse.
    CHECKED_INIT(const auto menu, readMenu("<stylemenu>"
                                           "<layer id='plain'/>"
                                           "<layer id='both' visible='true' enabled='1'/>"
                                           "<layer id='words' visible='TRUE' enabled='yes'/>"
                                           "</stylemenu>"));
    QVERIFY(!menu->getLayer("plain")->isVisible());
    QVERIFY(!menu->getLayer("plain")->isEnabled());
    QVERIFY(menu->getLayer("both")->isVisible());
    QVERIFY(menu->getLayer("both")->isEnabled());
    QVERIFY(!menu->getLayer("words")->isVisible());
    QVERIFY(!menu->getLayer("words")->isEnabled());
}

void TestMFStyleMenu::layersKeepDocumentOrder()
{
    QStringList expected;
    QString xml = QStringLiteral("<stylemenu>");
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so the 40 ids are all different, and they come out unsorted:
        // layer0, layer17, layer34, layer11 and so on. A menu that ordered layers by id or by hash
        // would not match.
        const QString id = QStringLiteral("layer%1").arg((i * 17) % 40);
        expected.append(id);
        xml += "<layer id='" + id + "'/>";
    }
    xml += QStringLiteral("</stylemenu>");

    CHECKED_INIT(const auto menu, readMenu(xml));
    QCOMPARE(ids(menu->getLayers()), expected);
}

void TestMFStyleMenu::redefinedLayerReplacesEarlierOne()
{
    CHECKED_INIT(const auto menu, readMenu("<stylemenu>"
                                           "<layer id='a'><cat id='first'/></layer>"
                                           "<layer id='b'/>"
                                           "<layer id='c'><overlay id='a'/></layer>"
                                           "<layer id='a'><cat id='second'/></layer>"
                                           "</stylemenu>"));
    QCOMPARE(sorted(menu->getLayer("a")->getCategories()), QStringList{"second"});
    // The overlay element stood between the two and keeps the first layer.
    const auto overlays = menu->getLayer("c")->getOverlays();
    QCOMPARE(overlays.size(), 1);
    QCOMPARE(sorted(overlays.first()->getCategories()), QStringList{"first"});
    // The id keeps its place in the layer order.
    QCOMPARE(ids(menu->getLayers()), (QStringList{"a", "b", "c"}));
    // Compares pointers: the first place holds the replacement object, not the earlier layer under
    // the same id.
    QCOMPARE(menu->getLayers().first(), menu->getLayer("a"));
}

void TestMFStyleMenu::parentGivesCategoriesThenOverlays()
{
    CHECKED_INIT(const auto menu, readMenu("<stylemenu>"
                                           "<layer id='emergency'/><layer id='parking'/>"
                                           "<layer id='base'><cat id='roads'/><cat id='places'/><overlay id='emergency'/></layer>"
                                           "<layer id='city' parent='base'><cat id='transport'/><overlay id='parking'/></layer>"
                                           "</stylemenu>"));
    const auto city = menu->getLayer("city");
    QCOMPARE(sorted(city->getCategories()), (QStringList{"places", "roads", "transport"}));
    // Inherited overlays come first: "emergency" from "base", then the layer's own "parking".
    QCOMPARE(ids(city->getOverlays()), (QStringList{"emergency", "parking"}));
    // The parent is copied from, not changed.
    QCOMPARE(sorted(menu->getLayer("base")->getCategories()), (QStringList{"places", "roads"}));
    QCOMPARE(ids(menu->getLayer("base")->getOverlays()), QStringList{"emergency"});
}

void TestMFStyleMenu::parentDefinedLaterGivesNothing()
{
    // A parent is looked up when the child is read. "base" comes after "city", so "city" keeps
    // just its own "transport", and "orphan", whose parent never appears, is still a layer but an
    // empty one.
    CHECKED_INIT(const auto menu, readMenu("<stylemenu>"
                                           "<layer id='city' parent='base'><cat id='transport'/></layer>"
                                           "<layer id='base'><cat id='roads'/></layer>"
                                           "<layer id='orphan' parent='nowhere'/>"
                                           "</stylemenu>"));
    QCOMPARE(sorted(menu->getLayer("city")->getCategories()), QStringList{"transport"});
    QVERIFY(menu->getLayer("orphan")->getCategories().isEmpty());
}

void TestMFStyleMenu::parentChangedLaterDoesNotReachChild()
{
    CHECKED_INIT(const auto menu, readMenu("<stylemenu>"
                                           "<layer id='base'><cat id='roads'/></layer>"
                                           "<layer id='city' parent='base'/>"
                                           "<layer id='base'><cat id='rails'/></layer>"
                                           "</stylemenu>"));
    // "city" copied "roads" from the first "base" when it was read. The second "base", with
    // "rails", is a new object and leaves that copy alone.
    QCOMPARE(sorted(menu->getLayer("city")->getCategories()), QStringList{"roads"});
}

void TestMFStyleMenu::layerNamingItselfAsParentInheritsNothing()
{
    // The second "base" names itself: it replaces the first before the parent is looked up.
    CHECKED_INIT(const auto menu, readMenu("<stylemenu><layer id='extra'/>"
                                           "<layer id='base'><cat id='roads'/><overlay id='extra'/></layer>"
                                           "<layer id='user'><overlay id='base'/></layer>"
                                           "<layer id='base' parent='base'><cat id='rails'/><overlay id='base'/></layer>"
                                           "<layer id='lonely' parent='lonely'/>"
                                           "</stylemenu>"));
    QVERIFY(menu);
    const auto base = menu->getLayer("base");
    QCOMPARE(sorted(base->getCategories()), QStringList{"rails"});
    // The new layer is already registered under its id while its children are read, so its overlay
    // "base" resolves to itself. The list holds that one entry, with no "extra" from the first
    // "base".
    QCOMPARE(base->getOverlays(), QList<QSharedPointer<MFXmlRenderThemeStyleLayer>>{base});
    QVERIFY(menu->getLayer("lonely")->getCategories().isEmpty());
    QVERIFY(menu->getLayer("lonely")->getOverlays().isEmpty());
    // The first "base" lives on, unchanged, where it was an overlay before.
    const auto first = menu->getLayer("user")->getOverlays().first();
    QVERIFY(first != base);
    QCOMPARE(sorted(first->getCategories()), QStringList{"roads"});
    QCOMPARE(ids(first->getOverlays()), QStringList{"extra"});
}

void TestMFStyleMenu::repeatedCategoryOnceRepeatedOverlayTwice()
{
    // Categories form a set, so the second "x" vanishes. Overlays form a list, so "o" stays twice.
    CHECKED_INIT(const auto menu, readMenu("<stylemenu><layer id='o'/>"
                                           "<layer id='l'><cat id='x'/><cat id='x'/><overlay id='o'/><overlay id='o'/></layer>"
                                           "</stylemenu>"));
    const auto layer = menu->getLayer("l");
    QCOMPARE(layer->getCategories().size(), 1);
    QCOMPARE(ids(layer->getOverlays()), (QStringList{"o", "o"}));
}

void TestMFStyleMenu::overlaysAreSharedLayers()
{
    CHECKED_INIT(const auto menu, readMenu("<stylemenu><layer id='o'/>"
                                           "<layer id='a'><overlay id='o'/><overlay id='later'/></layer>"
                                           "<layer id='b'><overlay id='o'/></layer><layer id='later'/></stylemenu>"));
    // "later" is not defined when the overlay naming it is read, so it is dropped and "o" remains
    // alone.
    QCOMPARE(menu->getLayer("a")->getOverlays(), QList<QSharedPointer<MFXmlRenderThemeStyleLayer>>{menu->getLayer("o")});
    // Both layers point at the very object the menu holds, not at copies of it.
    QCOMPARE(menu->getLayer("b")->getOverlays().first().data(), menu->getLayer("o").data());
}

void TestMFStyleMenu::layersOverlayingThemselvesAreFreed()
{
    // Builds reference cycles. The first "a" overlays itself. "b" inherits that overlay and adds
    // itself, giving first "a", then "b". The second "a" then takes over the id, leaving the first
    // reachable through overlays alone.
    CHECKED_INIT(QSharedPointer<MFXmlRenderThemeStyleMenu> menu, readMenu(
        "<stylemenu><layer id='a'><overlay id='a'/></layer><layer id='b' parent='a'><overlay id='b'/></layer>"
        "<layer id='a'><overlay id='b'/></layer></stylemenu>"));
    // Weak pointers watch the layers without keeping them alive. The strong references taken below
    // are temporaries that end with their statements, so the menu is the last outside owner.
    const QWeakPointer<MFXmlRenderThemeStyleLayer> first = menu->getLayer("b")->getOverlays().first();
    const QWeakPointer<MFXmlRenderThemeStyleLayer> second = menu->getLayer("b");
    QCOMPARE(ids(first.toStrongRef()->getOverlays()), QStringList{"a"});
    QCOMPARE(ids(second.toStrongRef()->getOverlays()), (QStringList{"a", "b"}));
    // Dropping the menu must free both layers although they overlay themselves. Strong references
    // among the overlays that nobody breaks would keep them alive, and the checks below would
    // fail.
    menu.reset();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TestMFStyleMenu::elementsOutOfPlaceAreReportedAndIgnored()
{
    // Must exist before the parse, as the warnings are raised during it.
    WarningRecorder recorder;
    CHECKED_INIT(const auto menu, readMenu("<cat id='c'/><layer id='early'/><stylemenu><name lang='en' value='x'/>"
                                           "<overlay id='early'/><layer id='l'/></stylemenu>"));
    // Compares the whole list, so an extra warning or a different order fails too. The first two
    // elements stand outside any stylemenu, the last two inside it but outside a layer.
    QCOMPARE(recorder.warnings(),
             (QStringList{"misplaced element ignored: cat", "misplaced element ignored: layer",
                          "misplaced element ignored: name", "misplaced element ignored: overlay"}));
    QCOMPARE(ids(menu->getLayers()), QStringList{"l"});
}

void TestMFStyleMenu::laterMenuTakesNothingIntoEarlierLayers()
{
    WarningRecorder recorder;
    // The "cat" and "name" of the second menu come before any layer of its own. A parser still
    // holding "a" as its current layer would add "late" and the title "Late" to it.
    CHECKED_INIT(const auto menus, readMenus("<stylemenu id='first'><layer id='a'><cat id='roads'/></layer></stylemenu>"
                                             "<stylemenu id='second'><cat id='late'/><name lang='en' value='Late'/>"
                                             "<layer id='b'/></stylemenu>"));
    QCOMPARE(menus.size(), 2);
    QCOMPARE(recorder.warnings(),
             (QStringList{"misplaced element ignored: cat", "misplaced element ignored: name"}));
    const auto earlier = menus.first()->getLayer("a");
    QCOMPARE(sorted(earlier->getCategories()), QStringList{"roads"});
    QVERIFY(earlier->getTitle("en").isNull());
    QCOMPARE(menus.last()->getId(), QStringLiteral("second"));
    QCOMPARE(ids(menus.last()->getLayers()), QStringList{"b"});
}

void TestMFStyleMenu::otherElementsAreNotStyleElements()
{
    WarningRecorder recorder;
    // Element names are case-sensitive: "Layer" and "Cat" are reported as unknown rather than
    // misplaced, and create no layer.
    CHECKED_INIT(const auto menu, readMenu("<stylemenu><Layer id='x'/><Cat id='y'/></stylemenu>"));
    QVERIFY(menu);
    QVERIFY(menu->getLayers().isEmpty());
    QCOMPARE(recorder.count(QStringLiteral("unknown element: ")), 2);
}

// Runs the tests under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestMFStyleMenu)
#include "tst_mfstylemenu.moc"
