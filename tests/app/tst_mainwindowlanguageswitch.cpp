// A language switch with the window open, as a user makes it on the general
// settings page, against a start of the program in that language. After the
// switch the settings page with each of its views, the views of the live
// tracking and the search page, the left and the right menu and the main
// window show the same texts in the same places as after the start, and the
// menus look the same but for the edges of their glyphs: the first heading
// and the first entry of each menu where they belong, the page's title and
// the units box in the new language, and the boxes of the general view below
// it still on the stored units and colour style. Both ways: English to German and back;
// in between, the track filter takes dates in German order.
// Screenshots stay in the test output folder.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "MainWindowTestSupport.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <UnitTypes.h>

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtPlugin>

#include <algorithm>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// The text properties that show on screen.
const char *const textProperties[] = {"text", "placeholderText", "displayText"};

/// @p rect in whole pixels, as "x,y wxh".
QString placeOf(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(qRound(rect.x())).arg(qRound(rect.y())).arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

/// What a user sees of the window in one state: the texts of each part and the pictures of the menus.
struct Sight
{
    QMap<QString, QStringList> texts;
    QMap<QString, QImage> menus;
    /// Where the first heading and the first entry of each menu sit.
    QMap<QString, QString> menuTops;
};

/// The lines of @p actual missing in @p expected and the other way round, for a failure message.
QString differences(const QStringList &actual, const QStringList &expected)
{
    QStringList lines;
    for (const QString &line : actual) {
        if (!expected.contains(line))
            lines << QStringLiteral("  only after the switch: ") + line;
    }
    for (const QString &line : expected) {
        if (!actual.contains(line))
            lines << QStringLiteral("  only after a start:    ") + line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestMainWindowLanguageSwitch : public MainWindowTest
{
    Q_OBJECT


    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    /// The texts shown under @p from, each with its place in the window, top to bottom.
    QStringList textsShown(QQuickItem *from) const
    {
        QStringList texts;
        QList<std::pair<QQuickItem *, QRectF>> pending = {{from, QRectF(QPointF(), m_window->size())}};
        while (!pending.isEmpty()) {
            const auto [shown, clip] = pending.takeFirst();
            if (!shown->isVisible() || shown->opacity() <= 0)
                continue;
            const QRectF place = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            const QRectF inside = shown->clip() ? clip.intersected(place) : clip;
            for (QQuickItem *child : shown->childItems())
                pending.append({child, inside});
            if (!place.intersects(clip))
                continue;
            for (const char *property : textProperties) {
                const QVariant value = shown->property(property);
                if (value.userType() == QMetaType::QString && !value.toString().isEmpty())
                    texts << placeOf(place) + QStringLiteral(" \"") + value.toString() + QLatin1Char('"');
            }
        }
        // In reading order: by the place's top, then its left edge.
        std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
            const auto key = [](const QString &text) {
                const QStringList xy = text.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
                return std::make_pair(xy.value(1).toInt(), std::make_pair(xy.value(0).toInt(), text));
            };
            return key(a) < key(b);
        });
        return texts;
    }

    /// The first shown heading and the first shown entry of the menu panel @p panel, with their places.
    static QString menuTop(QQuickItem *panel)
    {
        makeAllRows(panel);
        QQuickItem *heading = nullptr;
        QQuickItem *entry = nullptr;
        QList<QQuickItem *> pending = {panel};
        const auto higher = [](QQuickItem *candidate, QQuickItem *than) {
            return !than || candidate->mapToScene(QPointF()).y() < than->mapToScene(QPointF()).y();
        };
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (!candidate->isVisible())
                continue;
            pending += candidate->childItems();
            if (candidate->height() <= 0)
                continue;
            if (candidate->objectName() == QLatin1String("menuSection") && higher(candidate, heading))
                heading = candidate;
            if (candidate->objectName() == QLatin1String("menuEntry") && higher(candidate, entry))
                entry = candidate;
        }
        if (!heading || !entry)
            return QStringLiteral("no heading or no entry");
        const QRectF headingPlace = heading->mapRectToScene(QRectF(0, 0, heading->width(), heading->height()));
        const QRectF entryPlace = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        return QStringLiteral("heading \"%1\" at %2, entry \"%3\" at %4%5")
            .arg(heading->property("title").toString(), placeOf(headingPlace), entry->property("label").toString(),
                 placeOf(entryPlace),
                 entryPlace.top() < headingPlace.bottom() ? QStringLiteral(" (over the heading)") : QString());
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window)
                    .save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/language-switch-%1.png").arg(name)));
    }

    /// Keeps the menu panel @p panel as the menu @p name of @p sight: its texts, its picture and its top.
    void lookAtMenu(QQuickItem *panel, const QString &name, Sight &sight)
    {
        QVERIFY(waitUntilSettled(panel));
        sight.menuTops.insert(name, menuTop(panel));
        sight.texts.insert(name, textsShown(panel));
        const QRect place = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())).toAlignedRect();
        sight.menus.insert(name, grabWhenSettled(m_window).copy(place));
    }

    /// A distance measured before, on show over the map: no position ever moves the map here.
    void showMeasurement()
    {
        m_window->setProperty("measuring", true);
        m_window->setProperty("measuredDistance", 5000.0);
    }

    void openSettings()
    {
        QVariant page;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/SettingsPage.qml")), Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY(item("languageBox", currentPage()) && item("languageBox", currentPage())->isVisible());
    }

    /// Chooses the language named @p name in the language box, with the mouse.
    void chooseLanguage(const QString &name) { chooseInBox(item("languageBox", currentPage()), name); }

    /// Keeps the views of the manager page @p page that its menu's entries from row @p from on show, as "@p name, entry".
    void lookAtViews(QQuickItem *page, const QString &name, int from, Sight &sight)
    {
        QQuickItem *panel = item("managerMenu", page);
        const QList<BaseMenuItem *> entries = panel->property("model").value<BaseMenuItemListModel *>()->toList();
        for (BaseMenuItem *entry : entries.mid(from)) {
            if (!entry->visible())
                continue;
            QQuickItem *row = nullptr;
            QTRY_VERIFY2((row = menuRow(panel, entry->label())) && row->height() > 0, qPrintable(entry->label()));
            CHECKED(click(row));
            QTRY_COMPARE(page->property("title").toString(), entry->label());
            QVERIFY(waitUntilSettled(item("pageTitle", page)));
            sight.texts.insert(name + QStringLiteral(", ") + entry->label(), textsShown(page));
        }
    }

    /**
     * What the user sees, starting on the settings page's general view: that
     * view, the settings menu and every other view of the page, the views of
     * the live tracking and the search page, then the left and the right menu
     * and the main window, into @p sight. @p name names the screenshots.
     */
    void look(const QString &name, Sight &sight)
    {
        QQuickItem *page = currentPage();
        CHECKED(lookAtMenu(item("managerMenu", page), QStringLiteral("settings menu"), sight));
        sight.texts.insert(QStringLiteral("settings, first view"), textsShown(page));
        CHECKED(screenshot(name + QStringLiteral("-settings")));
        CHECKED(lookAtViews(page, QStringLiteral("settings"), 1, sight));
        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(pagesAt(1));

        for (const char *file : {"LiveTrackingPage.qml", "SearchPage.qml"}) {
            QVariant opened;
            QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, opened),
                                      Q_ARG(QVariant, QStringLiteral("qrc:/qml/") + QLatin1String(file)),
                                      Q_ARG(QVariant, false));
            QTRY_VERIFY(pagesAt(2));
            CHECKED(lookAtViews(currentPage(), QLatin1String(file), 0, sight));
            QMetaObject::invokeMethod(currentPage(), "close");
            QTRY_VERIFY(pagesAt(1));
        }

        for (const auto &[button, menu, number] : {std::make_tuple("leftMenuButton", "leftMenu", 0),
                                                   std::make_tuple("rightMenuButton", "rightMenu", 1)}) {
            CHECKED(click(item(button)));
            QTRY_COMPARE(m_window->property("currentMenu").toInt(), number);
            QQuickItem *sidePanel = item(menu);
            const qreal shownX = number == 0 ? 0 : m_window->width() - sidePanel->width();
            QTRY_COMPARE(sidePanel->x(), shownX);
            CHECKED(lookAtMenu(sidePanel, QString::fromLatin1(menu), sight));
            CHECKED(screenshot(name + QLatin1Char('-') + QString::fromLatin1(menu)));
            m_window->setProperty("currentMenu", -1);
            QTRY_VERIFY(!sidePanel->isVisible());
        }
        sight.texts.insert(QStringLiteral("main window"), textsShown(m_window->contentItem()));
    }

    /// Compares what the user sees after the switch with what a start shows.
    void compare(const Sight &switched, const Sight &started, const QString &name)
    {
        QStringList faults;
        for (auto part = started.texts.cbegin(); part != started.texts.cend(); ++part) {
            if (!switched.texts.contains(part.key())) {
                faults << part.key() + QStringLiteral(": not seen after the switch");
                continue;
            }
            const QStringList after = switched.texts.value(part.key());
            if (after != part.value())
                faults << part.key() + QStringLiteral(":\n") + differences(after, part.value());
        }
        for (auto menu = started.menus.cbegin(); menu != started.menus.cend(); ++menu) {
            const QString top = started.menuTops.value(menu.key());
            const QString topAfter = switched.menuTops.value(menu.key());
            if (topAfter != top || top.contains(QStringLiteral("over the heading")))
                faults << QStringLiteral("%1: after the switch %2; after a start %3").arg(menu.key(), topAfter, top);
            if (const int differing = differingPixels(switched.menus.value(menu.key()), menu.value())) {
                faults << menu.key() + QStringLiteral(": the picture differs in %1 pixels").arg(differing);
                QString file = QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/language-switch-%1-%2-%3.png")
                                   .arg(name, QString(menu.key()).replace(QLatin1Char(' '), QLatin1Char('-')));
                switched.menus.value(menu.key()).save(file.arg(QStringLiteral("switched")));
                menu.value().save(file.arg(QStringLiteral("started")));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
    }

    /**
     * On the settings page's general view, opened over a measured distance,
     * switches to the language @p code (shown as @p shownName in the box) and
     * compares the window with a start in that language. The window is then
     * the one of that start.
     */
    void switchAndCompare(const char *code, const QString &shownName)
    {
        showMeasurement();
        CHECKED(openSettings());
        CHECKED(chooseLanguage(shownName));
        QTRY_COMPARE(GlobalSettings::getInstance()->userSelectedLanguage(), QLatin1String(code));
        // The page and the units box in the new language.
        QQuickItem *page = currentPage();
        const QString generalLabel = QCoreApplication::translate("SettingsPage", "General");
        const QString nautic = QCoreApplication::translate("SettingsPage", "Nautic");
        QTRY_COMPARE(page->property("title").toString(), generalLabel);
        QTRY_COMPARE(item("unitBox", page)->property("displayText").toString(), nautic);
        // The boxes further down keep the stored choices, in the new language;
        // the view is scrolled back afterwards, for the comparison with a start.
        QQuickItem *view = item("generalSettings", page);
        const QVariant top = view->property("contentY");
        const QVector<std::pair<const char *, const char *>> choices{
            {"temperatureUnitBox", "Fahrenheit"}, {"appStyleBox", "Dark"}};
        for (const auto &[name, text] : choices) {
            QQuickItem *box = item(name, page);
            scrolledTo(box);
            QVERIFY(waitUntilSettled(box));
            QCOMPARE(box->property("displayText").toString(), QCoreApplication::translate("SettingsPage", text));
        }
        CHECKED(screenshot(QLatin1String(code) + QStringLiteral("-switched-choices")));
        view->setProperty("contentY", top);
        QVERIFY(waitUntilSettled(item("languageBox", page)));
        Sight switched;
        CHECKED(look(QLatin1String(code) + QStringLiteral("-switched"), switched));

        // The program started anew in that language.
        m_app.reset();
        m_window = start(m_app);
        QVERIFY(m_window);
        QVERIFY(waitForMapLayers(m_window));
        showMeasurement();
        CHECKED(openSettings());
        QCOMPARE(currentPage()->property("title").toString(), generalLabel);
        Sight started;
        CHECKED(look(QLatin1String(code) + QStringLiteral("-started"), started));
        compare(switched, started, QLatin1String(code));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QSettings().setValue(QStringLiteral("userSelectedLanguage"), QStringLiteral("en"));
        // Units whose names differ between the languages, choices in the
        // general view other than their first, and the trip computer's
        // headers on show.
        QSettings().setValue(QStringLiteral("mapUnit"), int(MapUnitTypes::Nautic));
        QSettings().setValue(QStringLiteral("temperatureUnit"), int(TemperatureUnitTypes::Fahrenheit));
        QSettings().setValue(QStringLiteral("appStyle"), 1);
        QSettings().setValue(QStringLiteral("tripComputerVisible"), true);
        QSettings().setValue(QStringLiteral("lastMapId"), -1);
        QSettings().sync();
        QCOMPARE(GlobalSettings::getInstance()->mapUnit(), MapUnitTypes::Nautic);
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void switchingToGermanLooksLikeAStartInGerman() { switchAndCompare("de", QStringLiteral("German")); }

    // Between the two switches the window is that of a start in German.
    void theTrackFilterTakesDatesInGermanOrder()
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_trackFilterFromDate(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        settings->set_trackFilterToDate(QDateTime(QDate(2024, 5, 31), QTime(0, 0)));
        QVariant opened;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/TrackManagerPage.qml")), Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *row = nullptr;
        const QString filterLabel = QCoreApplication::translate("TrackManagerPage", "Filter and search");
        QTRY_VERIFY((row = menuRow(item("managerMenu", currentPage()), filterLabel)) && row->height() > 0);
        CHECKED(click(row));
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = item("trackFilterView", currentPage())));
        CHECKED(screenshot(QStringLiteral("de-track-filter")));

        QCOMPARE(item("filterDateCheck", view)->property("text").toString(),
                 QStringLiteral("Datum von und bis (TT.MM.JJJJ)"));
        QCOMPARE(item("filterFromDateField", view)->property("text").toString(), QStringLiteral("01.05.2024"));
        QCOMPARE(item("filterToDateField", view)->property("text").toString(), QStringLiteral("31.05.2024"));
        item("filterDateCheck", view)->setProperty("checked", true);
        // A date in the other language's order is refused, and shown refused as a typed number is.
        QQuickItem *fromField = item("filterFromDateField", view);
        const auto framed = [this](QQuickItem *field) {
            QQuickItem *frame = item("invalidFrame", field);
            return frame && frame->isVisible();
        };
        fromField->setProperty("text", QStringLiteral("2024-05-15"));
        QVERIFY(!view->property("valid").toBool());
        QVERIFY(!item("applyFilterButton", view)->isEnabled());
        QVERIFY(framed(fromField));
        QVERIFY(!framed(item("filterToDateField", view)));
        fromField->setProperty("text", QStringLiteral("15.05.2024"));
        QVERIFY(!framed(fromField));
        QVERIFY(view->property("valid").toBool());
        CHECKED(click(item("applyFilterButton", view)));
        QTRY_COMPARE(settings->trackFilterFromDate().date(), QDate(2024, 5, 15));
        QVERIFY(settings->trackFilterDateChecked());
    }

    void switchingBackToEnglishLooksLikeAStartInEnglish()
    {
        QCOMPARE(QCoreApplication::translate("SettingsPage", "General"), QStringLiteral("Allgemein"));
        switchAndCompare("en", QStringLiteral("Englisch"));
    }
};

QTEST_MAIN(TestMainWindowLanguageSwitch)
#include "tst_mainwindowlanguageswitch.moc"
