// Selecting the interface language, the compiled-in catalogues and the
// language handler's titles and name tables.

#include "GlobalLanguageHandler.h"
#include "GlobalSettings.h"
#include "SettingsTestSupport.h"
#include "ShownText.h"

#include <QLocale>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

namespace {

// Looked up on every call, so the result shows which catalogues are installed at that moment.
// Without a translation the source text "German" comes back.
QString translatedGerman()
{
    return QCoreApplication::translate("GlobalSettings", "German");
}

// %Ln puts in the count as the default locale writes it, and the catalogue picks the plural form.
// With no catalogue installed the literal "track(s)" would stay, so even English needs one to read
// "Export 1 track".
QString exportButton(int count)
{
    return QCoreApplication::translate("TrackExportView", "Export %Ln track(s)", "", count);
}

} // namespace

// The tests share one settings object, which init() replaces before each test function and each
// data row. Spies and pointers taken from it therefore hold for that one run, and a test that
// calls settingsOnMachine() itself must connect its spies afterwards.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void supportedLanguages();
    void selectLanguage_data();
    void selectLanguage();
    void selectingTheSameCodeReloadsOnly();
    void automaticFollowsTheMachineAfterAChoice();
    void titlesFollowTheLanguage();
    void namesOfAListAreQuotedAsTheLanguageQuotes();
    void aListOfManyNamesNamesAFewAndCountsTheRest_data();
    void aListOfManyNamesNamesAFewAndCountsTheRest();
    void aListOfTheLongestNamesLeavesRoomForTheReason();
    void handlerTablesInEnglish();
    void handlerTablesInGerman();
    void handlerFollowsOnlyItsOwnContext();
    void handlerMetaObject();

private:
    /// New settings, made on a machine whose locale is @p machine.
    void settingsOnMachine(const QLocale &machine);

    QTemporaryDir m_home;
    // Owned here and deleted by hand. After a delete, getInstance() is expected to make a new
    // object, which is how a test starts on another machine's locale.
    GlobalSettings *m_settings = nullptr;
};

// The user folders are redirected before the first getInstance(), so the settings are created with
// the temporary home already in place.
void TestLanguage::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    m_settings = GlobalSettings::getInstance();
}

// Starts from "fr", which has no catalogue: texts are English, yet a following choice of "", "en"
// or "de" is still a change of code. Tests that expect English without selecting it rely on this.
void TestLanguage::init()
{
    settingsOnMachine(QLocale(QLocale::English, QLocale::UnitedStates));
    m_settings->selectLanguage(QStringLiteral("fr"));
}

void TestLanguage::settingsOnMachine(const QLocale &machine)
{
    // The settings take the default locale they find for the machine's, and set it back when they go.
    delete m_settings;
    // Must stand between the delete and getInstance(). Set earlier, it would be overwritten by the
    // locale that the old settings put back; set later, the new settings would already have taken
    // the previous one.
    QLocale::setDefault(machine);
    m_settings = GlobalSettings::getInstance();
}

void TestLanguage::cleanupTestCase()
{
    // Done while the tests still run, so the settings go before the application object, which
    // lives in main().
    delete m_settings;
}

void TestLanguage::supportedLanguages()
{
    // With true the list holds codes, with false the names in the same order, so an index into one
    // fits the other. The empty code comes first and is the one shown as "Automatic".
    QCOMPARE(m_settings->getSupportedLanguages(true), (QStringList{QString(), QStringLiteral("en"), QStringLiteral("de")}));
    const QStringList names{QStringLiteral("Automatic"), QStringLiteral("English"), QStringLiteral("German")};
    QCOMPARE(m_settings->getSupportedLanguages(false), names);
    QStringList withoutArgument;
    // Called by name with no argument, as QML or other meta-object code may do it. This works
    // through the extra entry moc writes for a default argument, and must give the names rather
    // than the codes.
    QVERIFY(QMetaObject::invokeMethod(m_settings, "getSupportedLanguages", Q_RETURN_ARG(QStringList, withoutArgument)));
    QCOMPARE(withoutArgument, names);

    // The names are themselves translated, so the same call answers in German after the switch.
    m_settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(m_settings->getSupportedLanguages(),
             (QStringList{QStringLiteral("Automatisch"), QStringLiteral("Englisch"), QStringLiteral("Deutsch")}));
}

// The preferedLanguage column is not the language chosen: code "en" on a German machine expects
// "de", and code "de" on an English one expects "en". The german column tells which texts, numbers
// and titles must appear.
void TestLanguage::selectLanguage_data()
{
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("preferedLanguage");
    QTest::addColumn<bool>("german");

    // An empty system locale stands for the real one: the tests run under C.UTF-8.
    QTest::newRow("automatic on a C.UTF-8 system") << "" << "" << "en" << false;
    QTest::newRow("automatic on a German system") << "de_DE" << "" << "de" << true;
    QTest::newRow("automatic on a French system") << "fr_FR" << "" << "en" << false;
    QTest::newRow("English on a German system") << "de_DE" << "en" << "de" << false;
    QTest::newRow("German on an English system") << "en_US" << "de" << "en" << true;
    // An unsupported code gives English texts even though the machine is German; the machine's
    // language does not step in.
    QTest::newRow("unsupported code") << "de_DE" << "fr" << "en" << false;
}

void TestLanguage::selectLanguage()
{
    QFETCH(QString, systemLocale);
    QFETCH(QString, code);
    QFETCH(QString, preferedLanguage);
    QFETCH(bool, german);

    if (systemLocale.isEmpty()) {
        // The first row's expectations hold for a C system locale. Under another one the row fails
        // here, with a clear cause, instead of further down.
        QCOMPARE(QLocale::system().language(), QLocale::C);
        settingsOnMachine(QLocale::system());
    } else {
        settingsOnMachine(QLocale(systemLocale));
    }
    // Made after settingsOnMachine(), which deletes the object that init() left; spies connected
    // earlier would watch the deleted one.
    QSignalSpy languageSpy(m_settings, &GlobalSettings::languageChanged);
    QSignalSpy preferedSpy(m_settings, &GlobalSettings::preferedLanguageChanged);

    m_settings->selectLanguage(code);
    // The code is kept as given, supported or not: after "fr" this reads "fr" while the texts are
    // English.
    QCOMPARE(m_settings->userSelectedLanguage(), code);
    QCOMPARE(m_settings->preferedLanguage(), preferedLanguage);
    QCOMPARE(translatedGerman(), german ? QStringLiteral("Deutsch") : QStringLiteral("German"));
    // Numbers and dates are shown in the language of the texts around them.
    QCOMPARE(m_settings->interfaceLocale().language(), german ? QLocale::German : QLocale::English);
    // Names are compared rather than languages, so a differing territory would show as well.
    QCOMPARE(m_settings->interfaceNotation().locale().name(), m_settings->interfaceLocale().name());
    QCOMPARE(GlobalLanguageHandler::getInstance()->errorTitle(), german ? QStringLiteral("Fehler") : QStringLiteral("Error"));
    // Plural texts take their forms from a catalogue, the English one too.
    QCOMPARE(exportButton(1), german ? QStringLiteral("1 Track exportieren") : QStringLiteral("Export 1 track"));
    QCOMPARE(exportButton(2), german ? QStringLiteral("2 Tracks exportieren") : QStringLiteral("Export 2 tracks"));
    // Counts read as the language writes them, whatever the machine's locale.
    QCOMPARE(exportButton(1011),
             german ? QStringLiteral("1.011 Tracks exportieren") : QStringLiteral("Export 1,011 tracks"));
    // The default locale has to move with the language, because %Ln in exportButton() takes its
    // separators from it.
    QCOMPARE(QLocale().name(), m_settings->interfaceLocale().name());
    // Qt's own messages, quoted in ours (a connection's failure), follow too.
    QCOMPARE(QCoreApplication::translate("QHttp", "Host %1 not found"),
             german ? QStringLiteral("Host %1 konnte nicht gefunden werden") : QStringLiteral("Host %1 not found"));
    // One signal for one call, also for the unsupported code and for a choice that leaves the
    // texts English.
    QCOMPARE(languageSpy.count(), 1);
    QCOMPARE(preferedSpy.count(), 0);
}

void TestLanguage::selectingTheSameCodeReloadsOnly()
{
    // Selected before the spies exist, so the change from init()'s "fr" to "de" is not counted
    // below.
    m_settings->selectLanguage(QStringLiteral("de"));
    QSignalSpy codeSpy(m_settings, &GlobalSettings::userSelectedLanguageChanged);
    QSignalSpy languageSpy(m_settings, &GlobalSettings::languageChanged);
    QSignalSpy titleSpy(GlobalLanguageHandler::getInstance(), &GlobalLanguageHandler::errorTitleChanged);

    m_settings->selectLanguage(QStringLiteral("de"));
    // Choosing "de" again leaves the code and the title "Fehler" as they were, so neither reports
    // a change. languageChanged still comes once, because the catalogues are loaded again.
    QCOMPARE(codeSpy.count(), 0);
    QCOMPARE(languageSpy.count(), 1);
    QCOMPARE(titleSpy.count(), 0);
    QCOMPARE(translatedGerman(), QStringLiteral("Deutsch"));

    // The earlier translation is gone once another language fails to load.
    m_settings->selectLanguage(QStringLiteral("xx"));
    // The unknown code counts as a change of code although no catalogue belongs to it.
    QCOMPARE(codeSpy.count(), 1);
    QCOMPARE(translatedGerman(), QStringLiteral("German"));
}

// "Automatic" follows the machine's locale, not the language chosen before it.
void TestLanguage::automaticFollowsTheMachineAfterAChoice()
{
    // Choosing German first also turns the default locale German. An "Automatic" that read the
    // default locale at that point would see German instead of the machine's en_US, and stay
    // there.
    m_settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(QLocale().language(), QLocale::German);
    m_settings->selectLanguage(QString());
    QCOMPARE(m_settings->interfaceLocale().language(), QLocale::English);
    QCOMPARE(QLocale().language(), QLocale::English);
    QCOMPARE(translatedGerman(), QStringLiteral("German"));
    QCOMPARE(m_settings->preferedLanguage(), QStringLiteral("en"));
    QCOMPARE(exportButton(1011), QStringLiteral("Export 1,011 tracks"));
    // The settings leave the default locale as they found it.
    m_settings->selectLanguage(QStringLiteral("de"));
    delete m_settings;
    // A failing QCOMPARE returns from the test at once. With the pointer null, the delete in the
    // next init() then does nothing instead of deleting the same object twice.
    m_settings = nullptr;
    QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
    m_settings = GlobalSettings::getInstance();
}

void TestLanguage::titlesFollowTheLanguage()
{
    GlobalLanguageHandler *handler = GlobalLanguageHandler::getInstance();
    QSignalSpy errorSpy(handler, &GlobalLanguageHandler::errorTitleChanged);
    QSignalSpy successSpy(handler, &GlobalLanguageHandler::successTitleChanged);

    m_settings->selectLanguage(QStringLiteral("de"));
    // init() left the titles in English, so the switch to German changes both, and each signal
    // carries the new title as its argument.
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.last().first().toString(), QStringLiteral("Fehler"));
    QCOMPARE(successSpy.count(), 1);
    QCOMPARE(successSpy.last().first().toString(), QStringLiteral("Erfolg"));

    m_settings->selectLanguage(QStringLiteral("en"));
    QCOMPARE(errorSpy.count(), 2);
    QCOMPARE(errorSpy.last().first().toString(), QStringLiteral("Error"));
    QCOMPARE(handler->successTitle(), QStringLiteral("Success"));
}

// A message naming several things quotes each as the same message naming one would.
void TestLanguage::namesOfAListAreQuotedAsTheLanguageQuotes()
{
    const QStringList names{QStringLiteral("Alpine lakes"), QStringLiteral("Gamma")};
    // Still under init()'s "fr": the straight quotes come without English having been selected.
    QCOMPARE(GlobalLanguageHandler::quotedNames(names), QStringLiteral("\"Alpine lakes\", \"Gamma\""));
    m_settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(GlobalLanguageHandler::quotedNames(names), QString::fromUtf8("„Alpine lakes“, „Gamma“"));
    m_settings->selectLanguage(QStringLiteral("en"));
    // A name may itself look like a place marker. If it went through a later arg() call, the %1 or
    // %2 in it would be replaced, so it must come back unchanged.
    QCOMPARE(GlobalLanguageHandler::quotedNames({QStringLiteral("%1 and %2")}), QStringLiteral("\"%1 and %2\""));
}

void TestLanguage::aListOfManyNamesNamesAFewAndCountsTheRest_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("list");

    // Builds WP1 up to the given count: numbered(3) gives WP1, WP2, WP3.
    const auto numbered = [](int count, const QString &pattern = QStringLiteral("WP%1")) {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << pattern.arg(i);
        return names;
    };
    const QString firstTen = QStringLiteral("\"WP1\", \"WP2\", \"WP3\", \"WP4\", \"WP5\", \"WP6\", \"WP7\", "
                                            "\"WP8\", \"WP9\", \"WP10\"");
    // No names give an empty text, without quotes or a count.
    QTest::newRow("none") << "en" << QStringList() << QString();
    QTest::newRow("ten, all named") << "en" << numbered(10) << firstTen;
    // One more is named rather than counted.
    QTest::newRow("eleven, all named") << "en" << numbered(11) << firstTen + QStringLiteral(", \"WP11\"");
    // Ten are named and 12 - 10 = 2 counted. Since eleven are named in full, the smallest count a
    // list can end with is 2.
    QTest::newRow("twelve") << "en" << numbered(12) << firstTen + QStringLiteral(" and 2 more");
    // 2000 - 10 = 1990 names are counted, written with a comma in English and with a point in the
    // German row below.
    QTest::newRow("two thousand") << "en" << numbered(2000) << firstTen + QStringLiteral(" and 1,990 more");
    QTest::newRow("two thousand, German") << "de" << numbered(2000)
                                          << QString::fromUtf8("„WP1“, „WP2“, „WP3“, „WP4“, „WP5“, „WP6“, „WP7“, „WP8“, "
                                                               "„WP9“, „WP10“ und 1.990 weitere");
    QTest::newRow("twelve, German") << "de" << numbered(12)
                                    << QString::fromUtf8("„WP1“, „WP2“, „WP3“, „WP4“, „WP5“, „WP6“, „WP7“, „WP8“, "
                                                         "„WP9“, „WP10“ und 2 weitere");
    // A name longer than any name shown is cut, the rest of the list kept.
    const QString longName = QStringLiteral("Long ") + QStringLiteral("x").repeated(5000);
    // The name has 5005 characters. It keeps its first NameLength - 1 and gets one ellipsis
    // character, so NameLength characters stand between the quotes.
    QTest::newRow("a very long name") << "en" << QStringList{longName, QStringLiteral("Gate")}
                                      << QLatin1Char('"') + longName.left(ShownText::NameLength - 1) + QChar(0x2026)
                                             + QStringLiteral("\", \"Gate\"");
}

// However many and however long the names, a message names a few, counts the
// rest in its plural form and stays short enough to show up to its reason.
void TestLanguage::aListOfManyNamesNamesAFewAndCountsTheRest()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    QFETCH(QString, list);
    m_settings->selectLanguage(language);
    QCOMPARE(GlobalLanguageHandler::quotedNames(names), list);
}

// Thousands of names of the longest kind a file brings still leave room in the
// message box (4000 characters) for what was not done and why.
void TestLanguage::aListOfTheLongestNamesLeavesRoomForTheReason()
{
    const QString longest = QStringLiteral("y").repeated(4096);
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names << longest;
    // German makes the stricter case: " und 1.990 weitere" is three characters longer than " and
    // 1,990 more".
    m_settings->selectLanguage(QStringLiteral("de"));
    // Below 3500 of the 4000 characters, more than 500 remain for the rest of the message. One
    // uncut name of 4096 would already break this.
    QVERIFY(GlobalLanguageHandler::quotedNames(names).size() < 3500);
}

void TestLanguage::handlerTablesInEnglish()
{
    GlobalLanguageHandler *handler = GlobalLanguageHandler::getInstance();
    QCOMPARE(GlobalLanguageHandler::getInstance(), handler);
    QCOMPARE(handler->parent(), nullptr);
    QCOMPARE(handler->errorTitle(), QStringLiteral("Error"));
    QCOMPARE(handler->successTitle(), QStringLiteral("Success"));

    const QHash<QString, QString> &regions = handler->regionNameTranslations();
    // The number of regions is also checked in handlerTablesInGerman() and
    // handlerFollowsOnlyItsOwnContext(); adding or removing a region means changing all three.
    QCOMPARE(regions.size(), 167);
    for (auto it = regions.cbegin(); it != regions.cend(); ++it)
        QCOMPARE(it.value(), it.key());
    // Keys count exactly as spelled here, odd spellings included. A key with commas is one entry,
    // and "Israel" exists beside "Israel, Palestine".
    for (const char *key : {"Gcc, States", "Israel, Palestine", "Malaysia, Singapore, Brunei", "Newfoundland, Labrador",
                            "Kuwait", "Israel", "Brunei", "US-Pacific Region", "Saudi Arabi"})
        QVERIFY2(regions.contains(QString::fromUtf8(key)), key);
    // Keys are matched with case and spaces, and the parts of "Newfoundland, Labrador" are no keys
    // of their own.
    for (const char *missing : {"gcc, states", " Germany", "Newfoundland", "Labrador"})
        QVERIFY2(!regions.contains(QString::fromUtf8(missing)), missing);

    // Here the key may differ from the English text: "Hostel" is shown as "(Youth) hostel". The
    // shown text, not the key, is what the catalogue translates.
    const QHash<QString, QString> expectedCategories{
        {QStringLiteral("Drinking water"), QStringLiteral("Drinking water")},
        {QStringLiteral("Hostel"), QStringLiteral("(Youth) hostel")},
        {QStringLiteral("Supermarket"), QStringLiteral("Supermarket, grocery")},
        {QStringLiteral("Restaurant"), QStringLiteral("Restaurant, café, fast food")},
    };
    QCOMPARE(handler->categoryNameTranslations(), expectedCategories);
}

void TestLanguage::handlerTablesInGerman()
{
    m_settings->selectLanguage(QStringLiteral("de"));
    GlobalLanguageHandler *handler = GlobalLanguageHandler::getInstance();
    const QHash<QString, QString> &regions = handler->regionNameTranslations();
    QCOMPARE(regions.size(), 167);
    QCOMPARE(regions.value(QStringLiteral("Germany")), QStringLiteral("Deutschland"));
    QCOMPARE(regions.value(QStringLiteral("Gcc, States")), QStringLiteral("Golfstaaten"));
    QCOMPARE(handler->categoryNameTranslations().size(), 4);
    QCOMPARE(handler->categoryNameTranslations().value(QStringLiteral("Hostel")), QStringLiteral("(Jugend-)Herberge"));
    QCOMPARE(handler->categoryNameTranslations().value(QStringLiteral("Restaurant")), QStringLiteral("Restaurant, Café, Imbiss"));

    // Every text of the handler has an entry in the German catalogue.
    QTranslator catalogue;
    // Loaded by itself and not installed, so that a text without an entry gives an empty string.
    // Asking through the application would return the source text and hide the gap.
    QVERIFY(catalogue.load(QStringLiteral(":/translations/ombrelin_de.qm")));
    QStringList missing;
    const QStringList sources = QStringList{QStringLiteral("Error"), QStringLiteral("Success"),
                                            QStringLiteral("(Youth) hostel"), QStringLiteral("Supermarket, grocery"),
                                            QStringLiteral("Restaurant, café, fast food"), QStringLiteral("Drinking water")}
        + regions.keys();
    for (const QString &source : sources) {
        // Gaps are collected rather than failed one by one, so a single run names all texts that
        // lack a translation.
        if (catalogue.translate("GlobalLanguageHandler", source.toUtf8().constData()).isEmpty())
            missing << source;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
}

void TestLanguage::handlerFollowsOnlyItsOwnContext()
{
    // A catalogue that translates "Error" of the handler, and "Success" only of another class.
    QTranslator partial;
    QVERIFY(partial.load(QStringLiteral(OMBRELIN_PARTIAL_CATALOGUE)));
    GlobalLanguageHandler *handler = GlobalLanguageHandler::getInstance();
    QSignalSpy errorSpy(handler, &GlobalLanguageHandler::errorTitleChanged);
    QSignalSpy successSpy(handler, &GlobalLanguageHandler::successTitleChanged);

    // The translator installed last is asked first, so its "Error" wins over the catalogues
    // already loaded.
    QCoreApplication::installTranslator(&partial);
    handler->reloadTranslations();
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().first().toString(), QStringLiteral("Fehlschlag"));
    // "Success" has a translation in this catalogue but under another class's context, so the
    // handler's title stays and no signal comes.
    QCOMPARE(successSpy.count(), 0);
    QCOMPARE(handler->regionNameTranslations().value(QStringLiteral("Italy")), QStringLiteral("Italia"));

    QCoreApplication::removeTranslator(&partial);
    // Taking the translator out is followed by a reload, so the handler's stored texts return to
    // English; the change back is signalled like the change before.
    handler->reloadTranslations();
    QCOMPARE(errorSpy.count(), 2);
    QCOMPARE(handler->errorTitle(), QStringLiteral("Error"));
    QCOMPARE(handler->regionNameTranslations().value(QStringLiteral("Italy")), QStringLiteral("Italy"));
    // The reloads replaced the entries and added none.
    QCOMPARE(handler->regionNameTranslations().size(), 167);
}

void TestLanguage::handlerMetaObject()
{
    const QMetaObject *meta = &GlobalLanguageHandler::staticMetaObject;
    QCOMPARE(meta->className(), "GlobalLanguageHandler");
    // Subtracting the offset leaves out what QObject brings, so this covers the class's own two
    // methods, both of them notify signals.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 2);
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    for (int i = 0; i < 2; ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        QVERIFY(!property.isWritable());
        // Property i must be paired with signal i, so the two have to be declared in the same
        // order.
        QCOMPARE(property.notifySignalIndex(), meta->methodOffset() + i);
        // For errorTitle this gives "errorTitleChanged(QString)". A renamed signal, or one without
        // the new title as argument, fails here.
        QCOMPARE(property.notifySignal().methodSignature(), QByteArray(property.name()) + "Changed(QString)");
    }
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
