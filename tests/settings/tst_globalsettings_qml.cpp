// GlobalSettings as QML sees it: property writes, typed change signals, and
// translated texts, numbers and dates that follow a language switch.

#include "GlobalLanguageHandler.h"
#include "GlobalSettings.h"
#include "SettingsTestSupport.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The tests call this page's functions and read its properties back. Each text binding reads a
// property of the settings or of the language handler, so that a change signal can make it run
// again; languageName appends emptyString for this alone, which adds no characters. JavaScript
// months count from 0, so month 4 is May.
const char page[] = R"(
import QtQml 2.15
import eu.ombrelin 1.0

QtObject {
    property string languageName: qsTranslate("GlobalSettings", "German") + GlobalSettings.emptyString
    property string errorTitle: GlobalLanguageHandler.errorTitle
    property int mapUnit: GlobalSettings.mapUnit
    property string shownNumber: GlobalSettings.interfaceNotation.number(-1234.5, 2)
    property string shownPosition: GlobalSettings.interfaceNotation.coordinate(50.125, 8.5, 3)
    property string shownSize: GlobalSettings.interfaceNotation.fileSize(1572864)
    property string shownDate: GlobalSettings.interfaceNotation.date(new Date(2024, 4, 2, 9, 30).getTime())
    property string shownDateTime: GlobalSettings.interfaceNotation.dateTime(new Date(2024, 4, 1, 8, 0).getTime())

    function useImperialUnits() { GlobalSettings.mapUnit = MapUnitTypes.Imperial }
    function sortAscending(checked) { GlobalSettings.trackSortAscending = checked }
}
)";

} // namespace

// One page and one settings object serve all tests, so changes carry over: mapUnit stays Imperial
// once the first test has run. The tests of texts and numbers therefore select their language
// themselves.
class TestGlobalSettingsQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void enumAssignmentEmitsTheTypedSignal();
    void checkBoxStateBecomesAnInt();
    void translatedTextsFollowTheLanguage();
    void numbersAndDatesFollowTheLanguage();

private:
    QTemporaryDir m_home;
    GlobalSettings *m_settings = nullptr;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_page;
};

void TestGlobalSettingsQml::initTestCase()
{
    // Must come before the first getInstance(), which already reads the store and creates data
    // folders.
    QVERIFY(isolateUserFolders(m_home));
    m_settings = GlobalSettings::getInstance();
    // The page's import and its use of MapUnitTypes.Imperial are resolved against this
    // registration, so it has to precede creating the component.
    qmlRegisterUncreatableType<MapUnitTypes>("eu.ombrelin", 1, 0, "MapUnitTypes", QStringLiteral("an enumeration"));

    m_engine = new QQmlEngine(this);
    m_engine->rootContext()->setContextProperty(QStringLiteral("GlobalSettings"), m_settings);
    m_engine->rootContext()->setContextProperty(QStringLiteral("GlobalLanguageHandler"), GlobalLanguageHandler::getInstance());
    QQmlComponent component(m_engine);
    component.setData(page, QUrl(QStringLiteral("qrc:/SettingsPage.qml")));
    m_page.reset(component.create());
    // create() returns null when the page does not compile; the error string then names the QML
    // line.
    QVERIFY2(m_page, qPrintable(component.errorString()));
}

void TestGlobalSettingsQml::cleanupTestCase()
{
    // The order matters: the page's bindings need a live engine, and the engine's context refers
    // to the settings object.
    m_page.reset();
    delete m_engine;
    delete m_settings;
}

void TestGlobalSettingsQml::enumAssignmentEmitsTheTypedSignal()
{
    // Other classes connect by this very signature.
    QSignalSpy spy(m_settings, SIGNAL(mapUnitChanged(MapUnitTypes::Type)));
    // A signature given as text is checked only at run time, and a misspelt one would merely leave
    // the spy invalid.
    QVERIFY(spy.isValid());
    QCOMPARE(m_settings->mapUnit(), MapUnitTypes::Metric);

    QVERIFY(QMetaObject::invokeMethod(m_page.get(), "useImperialUnits"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<MapUnitTypes::Type>(), MapUnitTypes::Imperial);
    QCOMPARE(m_settings->mapUnit(), MapUnitTypes::Imperial);
    QCOMPARE(m_page->property("mapUnit").toInt(), int(MapUnitTypes::Imperial));

    // Assigning the value already held must not emit again.
    QVERIFY(QMetaObject::invokeMethod(m_page.get(), "useImperialUnits"));
    QCOMPARE(spy.count(), 1);
}

void TestGlobalSettingsQml::checkBoxStateBecomesAnInt()
{
    QSignalSpy spy(m_settings, &GlobalSettings::trackSortAscendingChanged);
    // Untyped parameters of QML functions are passed as QVariant, so a plain bool argument would
    // not match.
    QVERIFY(QMetaObject::invokeMethod(m_page.get(), "sortAscending", Q_ARG(QVariant, true)));
    QCOMPARE(m_settings->trackSortAscending(), 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 1);
    QVERIFY(QMetaObject::invokeMethod(m_page.get(), "sortAscending", Q_ARG(QVariant, true)));
    QCOMPARE(spy.count(), 1);
}

void TestGlobalSettingsQml::translatedTextsFollowTheLanguage()
{
    m_settings->selectLanguage(QStringLiteral("en"));
    QCOMPARE(m_page->property("languageName").toString(), QStringLiteral("German"));
    QCOMPARE(m_page->property("errorTitle").toString(), QStringLiteral("Error"));

    // Created after the switch to English, so that only the two switches below are counted.
    QSignalSpy spy(m_settings, &GlobalSettings::languageChanged);
    m_settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_page->property("languageName").toString(), QStringLiteral("Deutsch"));
    QCOMPARE(m_page->property("errorTitle").toString(), QStringLiteral("Fehler"));
    // Still empty after a switch, so the text it is appended to stays unaltered.
    QVERIFY(m_settings->emptyString().isEmpty());

    m_settings->selectLanguage(QStringLiteral("en"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(m_page->property("languageName").toString(), QStringLiteral("German"));
}

void TestGlobalSettingsQml::numbersAndDatesFollowTheLanguage()
{
    const auto shown = [this] {
        return QStringList{m_page->property("shownNumber").toString(), m_page->property("shownPosition").toString(),
                           m_page->property("shownSize").toString(), m_page->property("shownDate").toString(),
                           m_page->property("shownDateTime").toString()};
    };
    m_settings->selectLanguage(QStringLiteral("en"));
    // 1572864 bytes are 1.5 times 1024 * 1024, hence 1.50MB. Thousands are not grouped in either
    // language.
    QCOMPARE(shown(), (QStringList{"-1234.50", "50.125, 8.500", "1.50MB", "5/2/2024", "5/1/2024 8:00 AM"}));
    // The bindings are evaluated anew: the page is not built again on a switch.
    m_settings->selectLanguage(QStringLiteral("de"));
    // With the comma as decimal sign, the two coordinates are parted by a semicolon instead.
    QCOMPARE(shown(), (QStringList{"-1234,50", "50,125; 8,500", "1,50MB", "02.05.2024", "01.05.2024 08:00"}));
    m_settings->selectLanguage(QStringLiteral("en"));
    QCOMPARE(shown().first(), QStringLiteral("-1234.50"));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestGlobalSettingsQml)
#include "tst_globalsettings_qml.moc"
