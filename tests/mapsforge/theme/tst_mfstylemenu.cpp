#include "MFXmlRenderThemeStyleMenu.h"
#include "MFXmlRenderThemeStyleMenuReader.h"
#include "WarningRecorder.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

/** The menu that the style elements of @p xml build, read as the theme parser reads them. */
QSharedPointer<MFXmlRenderThemeStyleMenu> readMenu(const QString &xml)
{
    MFXmlRenderThemeStyleMenuReader menuReader;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            menuReader.startElement(reader.name().toString(), reader.attributes());
    }
    return menuReader.getStyleMenu();
}

QStringList ids(const QList<QSharedPointer<MFXmlRenderThemeStyleLayer>> &layers)
{
    QStringList result;
    for (const auto &layer : layers)
        result.append(layer->getId());
    return result;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList result = set.values();
    result.sort();
    return result;
}

} // namespace

class TestMFStyleMenu : public QObject
{
    Q_OBJECT

private slots:
    void titleFallsBackToDefaultLanguage_data();
    void titleFallsBackToDefaultLanguage();
    void menuAttributes();
    void layerFlagsDefaultToFalse();
    void layersKeepDocumentOrder();
    void redefinedLayerReplacesEarlierOne();
    void parentGivesCategoriesThenOverlays();
    void parentDefinedLaterGivesNothing();
    void parentChangedLaterDoesNotReachChild();
    void repeatedCategoryOnceRepeatedOverlayTwice();
    void overlaysAreSharedLayers();
    void layersOverlayingThemselvesAreFreed();
    void elementsOutOfPlaceAreReportedAndIgnored();
    void otherElementsAreNotStyleElements();
};

void TestMFStyleMenu::titleFallsBackToDefaultLanguage_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isNull");

    const QString both = QStringLiteral("<name lang='de' value='Stadt'/><name lang='en' value='City'/>");
    QTest::newRow("own language") << both << "de" << "Stadt" << false;
    QTest::newRow("default language") << both << "en" << "City" << false;
    QTest::newRow("other language falls back") << both << "fr" << "City" << false;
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

    const auto menu = readMenu("<stylemenu defaultlang='en'><layer id='city'>" + names + "</layer></stylemenu>");
    const QString result = menu->getLayer("city")->getTitle(language);
    QCOMPARE(result, title);
    QCOMPARE(result.isNull(), isNull);
}

void TestMFStyleMenu::menuAttributes()
{
    const auto menu = readMenu("<stylemenu id='menu' defaultlang='en' defaultvalue='city'/>");
    QCOMPARE(menu->getId(), QStringLiteral("menu"));
    QCOMPARE(menu->getDefaultLanguage(), QStringLiteral("en"));
    QCOMPARE(menu->getDefaultValue(), QStringLiteral("city"));

    const auto bare = readMenu("<stylemenu/>");
    QVERIFY(bare->getId().isNull());
    QVERIFY(bare->getDefaultLanguage().isNull());
    QVERIFY(bare->getDefaultValue().isNull());
    QVERIFY(bare->getLayers().isEmpty());
    QVERIFY(!bare->getLayer("city"));
}

void TestMFStyleMenu::layerFlagsDefaultToFalse()
{
    const auto menu = readMenu("<stylemenu>"
                               "<layer id='plain'/>"
                               "<layer id='both' visible='true' enabled='1'/>"
                               "<layer id='words' visible='TRUE' enabled='yes'/>"
                               "</stylemenu>");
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
        const QString id = QStringLiteral("layer%1").arg((i * 17) % 40);
        expected.append(id);
        xml += "<layer id='" + id + "'/>";
    }
    xml += QStringLiteral("</stylemenu>");

    QCOMPARE(ids(readMenu(xml)->getLayers()), expected);
}

void TestMFStyleMenu::redefinedLayerReplacesEarlierOne()
{
    const auto menu = readMenu("<stylemenu>"
                               "<layer id='a'><cat id='first'/></layer>"
                               "<layer id='b'/>"
                               "<layer id='c'><overlay id='a'/></layer>"
                               "<layer id='a'><cat id='second'/></layer>"
                               "</stylemenu>");
    QCOMPARE(sorted(menu->getLayer("a")->getCategories()), QStringList{"second"});
    // The overlay element stood between the two and keeps the first layer.
    const auto overlays = menu->getLayer("c")->getOverlays();
    QCOMPARE(overlays.size(), 1);
    QCOMPARE(sorted(overlays.first()->getCategories()), QStringList{"first"});
    // The id keeps its place in the layer order.
    QCOMPARE(ids(menu->getLayers()), (QStringList{"a", "b", "c"}));
    QCOMPARE(menu->getLayers().first(), menu->getLayer("a"));
}

void TestMFStyleMenu::parentGivesCategoriesThenOverlays()
{
    const auto menu = readMenu("<stylemenu>"
                               "<layer id='emergency'/><layer id='parking'/>"
                               "<layer id='base'><cat id='roads'/><cat id='places'/><overlay id='emergency'/></layer>"
                               "<layer id='city' parent='base'><cat id='transport'/><overlay id='parking'/></layer>"
                               "</stylemenu>");
    const auto city = menu->getLayer("city");
    QCOMPARE(sorted(city->getCategories()), (QStringList{"places", "roads", "transport"}));
    QCOMPARE(ids(city->getOverlays()), (QStringList{"emergency", "parking"}));
    // The parent is copied from, not changed.
    QCOMPARE(sorted(menu->getLayer("base")->getCategories()), (QStringList{"places", "roads"}));
    QCOMPARE(ids(menu->getLayer("base")->getOverlays()), QStringList{"emergency"});
}

void TestMFStyleMenu::parentDefinedLaterGivesNothing()
{
    const auto menu = readMenu("<stylemenu>"
                               "<layer id='city' parent='base'><cat id='transport'/></layer>"
                               "<layer id='base'><cat id='roads'/></layer>"
                               "<layer id='orphan' parent='nowhere'/>"
                               "</stylemenu>");
    QCOMPARE(sorted(menu->getLayer("city")->getCategories()), QStringList{"transport"});
    QVERIFY(menu->getLayer("orphan")->getCategories().isEmpty());
}

void TestMFStyleMenu::parentChangedLaterDoesNotReachChild()
{
    const auto menu = readMenu("<stylemenu>"
                               "<layer id='base'><cat id='roads'/></layer>"
                               "<layer id='city' parent='base'/>"
                               "<layer id='base'><cat id='rails'/></layer>"
                               "<layer id='self' parent='self'/>"
                               "</stylemenu>");
    QCOMPARE(sorted(menu->getLayer("city")->getCategories()), QStringList{"roads"});
}

void TestMFStyleMenu::repeatedCategoryOnceRepeatedOverlayTwice()
{
    const auto menu = readMenu("<stylemenu><layer id='o'/>"
                               "<layer id='l'><cat id='x'/><cat id='x'/><overlay id='o'/><overlay id='o'/></layer>"
                               "</stylemenu>");
    const auto layer = menu->getLayer("l");
    QCOMPARE(layer->getCategories().size(), 1);
    QCOMPARE(ids(layer->getOverlays()), (QStringList{"o", "o"}));
}

void TestMFStyleMenu::overlaysAreSharedLayers()
{
    const auto menu = readMenu("<stylemenu><layer id='o'/>"
                               "<layer id='a'><overlay id='o'/><overlay id='later'/></layer>"
                               "<layer id='b'><overlay id='o'/></layer><layer id='later'/></stylemenu>");
    QCOMPARE(menu->getLayer("a")->getOverlays(), QList<QSharedPointer<MFXmlRenderThemeStyleLayer>>{menu->getLayer("o")});
    QCOMPARE(menu->getLayer("b")->getOverlays().first().data(), menu->getLayer("o").data());
}

void TestMFStyleMenu::layersOverlayingThemselvesAreFreed()
{
    QSharedPointer<MFXmlRenderThemeStyleMenu> menu = readMenu(
        "<stylemenu><layer id='a'><overlay id='a'/></layer><layer id='b' parent='a'><overlay id='b'/></layer>"
        "<layer id='a'><overlay id='b'/></layer></stylemenu>");
    const QWeakPointer<MFXmlRenderThemeStyleLayer> first = menu->getLayer("b")->getOverlays().first();
    const QWeakPointer<MFXmlRenderThemeStyleLayer> second = menu->getLayer("b");
    QCOMPARE(ids(first.toStrongRef()->getOverlays()), QStringList{"a"});
    QCOMPARE(ids(second.toStrongRef()->getOverlays()), (QStringList{"a", "b"}));
    menu.reset();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TestMFStyleMenu::elementsOutOfPlaceAreReportedAndIgnored()
{
    WarningRecorder recorder;
    QSharedPointer<MFXmlRenderThemeStyleMenu> menu;
    menu = readMenu("<x><cat id='c'/><layer id='early'/><stylemenu><name lang='en' value='x'/>"
                    "<overlay id='early'/><layer id='l'/></stylemenu></x>");
    QCOMPARE(recorder.warnings(),
             (QStringList{"style element outside a layer element: cat", "style layer outside a stylemenu element: early",
                          "style element outside a layer element: name",
                          "style element outside a layer element: overlay"}));
    QCOMPARE(ids(menu->getLayers()), QStringList{"l"});
}

void TestMFStyleMenu::otherElementsAreNotStyleElements()
{
    MFXmlRenderThemeStyleMenuReader menuReader;
    QVERIFY(!menuReader.startElement("rule", QXmlStreamAttributes()));
    QVERIFY(!menuReader.startElement("Layer", QXmlStreamAttributes()));
    QVERIFY(menuReader.startElement("stylemenu", QXmlStreamAttributes()));
    QVERIFY(menuReader.getStyleMenu());
}

QTEST_GUILESS_MAIN(TestMFStyleMenu)
#include "tst_mfstylemenu.moc"
