// GlobalSettings as QML sees it: property writes, typed change signals and
// translated texts that follow a language switch.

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

const char page[] = R"(
import QtQml 2.15
import eu.ombrelin 1.0

QtObject {
    property string languageName: qsTranslate("GlobalSettings", "German") + GlobalSettings.emptyString
    property string errorTitle: GlobalLanguageHandler.errorTitle
    property int mapUnit: GlobalSettings.mapUnit

    function useImperialUnits() { GlobalSettings.mapUnit = MapUnitTypes.Imperial }
    function sortAscending(checked) { GlobalSettings.trackSortAscending = checked }
}
)";

} // namespace

class TestGlobalSettingsQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void enumAssignmentEmitsTheTypedSignal();
    void checkBoxStateBecomesAnInt();
    void translatedTextsFollowTheLanguage();

private:
    QTemporaryDir m_home;
    GlobalSettings *m_settings = nullptr;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_page;
};

void TestGlobalSettingsQml::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    m_settings = GlobalSettings::getInstance();
    qmlRegisterUncreatableType<MapUnitTypes>("eu.ombrelin", 1, 0, "MapUnitTypes", QStringLiteral("an enumeration"));

    m_engine = new QQmlEngine(this);
    m_engine->rootContext()->setContextProperty(QStringLiteral("GlobalSettings"), m_settings);
    m_engine->rootContext()->setContextProperty(QStringLiteral("GlobalLanguageHandler"), GlobalLanguageHandler::getInstance());
    QQmlComponent component(m_engine);
    component.setData(page, QUrl(QStringLiteral("qrc:/SettingsPage.qml")));
    m_page.reset(component.create());
    QVERIFY2(m_page, qPrintable(component.errorString()));
}

void TestGlobalSettingsQml::cleanupTestCase()
{
    m_page.reset();
    delete m_engine;
    delete m_settings;
}

void TestGlobalSettingsQml::enumAssignmentEmitsTheTypedSignal()
{
    // Other classes connect by this very signature.
    QSignalSpy spy(m_settings, SIGNAL(mapUnitChanged(MapUnitTypes::Type)));
    QVERIFY(spy.isValid());
    QCOMPARE(m_settings->mapUnit(), MapUnitTypes::Metric);

    QVERIFY(QMetaObject::invokeMethod(m_page.get(), "useImperialUnits"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<MapUnitTypes::Type>(), MapUnitTypes::Imperial);
    QCOMPARE(m_settings->mapUnit(), MapUnitTypes::Imperial);
    QCOMPARE(m_page->property("mapUnit").toInt(), int(MapUnitTypes::Imperial));

    QVERIFY(QMetaObject::invokeMethod(m_page.get(), "useImperialUnits"));
    QCOMPARE(spy.count(), 1);
}

void TestGlobalSettingsQml::checkBoxStateBecomesAnInt()
{
    QSignalSpy spy(m_settings, &GlobalSettings::trackSortAscendingChanged);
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

    QSignalSpy spy(m_settings, &GlobalSettings::languageChanged);
    m_settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_page->property("languageName").toString(), QStringLiteral("Deutsch"));
    QCOMPARE(m_page->property("errorTitle").toString(), QStringLiteral("Fehler"));
    QVERIFY(m_settings->emptyString().isEmpty());

    m_settings->selectLanguage(QStringLiteral("en"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(m_page->property("languageName").toString(), QStringLiteral("German"));
}

QTEST_GUILESS_MAIN(TestGlobalSettingsQml)
#include "tst_globalsettings_qml.moc"
