// The main window in German under Xvfb: with the stored setting
// userSelectedLanguage "de" a user opens the left and right menus, every view
// of the settings page, the statistics of a track and a map catalogue of our
// loopback server. Every text these show is compared with the German
// catalogue: a text equal to the English source of a message whose German
// differs is English left in the interface, and a text cut short did not
// fit. Numbers and dates read as German ones do. Screenshots stay in the test
// output folder.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <TrackManagerObject.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TripComputerField.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtPlugin>

#include <cmath>

// Starts the application once and drives it by clicks, gathering wrong texts as strings from the
// visible item tree. initTestCase() loads the catalogue into m_sources, starts the server and the
// window and stores one track; the test functions share these and the settings. Rows and buttons
// are found by their German labels, so a working translation is a precondition for almost every
// step. Tests that collect faults on a menu or a page leave that view before they assert, so that
// one run lists all of them and the next test does not begin on an open page. A trip computer cell
// that one test changes is put back, because the last test reads its header.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/**
 * The English source texts of a catalogue, but for those whose German reads
 * the same, and every German text it holds. Sources with place markers
 * ("%1", "%Ln") match any text in their place.
 */
class EnglishSources
{
public:
    // Fills the sets from a Qt Linguist XML file. It returns false when the file cannot be opened,
    // when the XML is malformed, or when no English source came out of it, since with nothing to
    // compare against every later text check would pass.
    bool load(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader reader(&file);
        QString source;
        QStringList translations;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("message")) {
                // Both are emptied at the start of each message, or a message without a source or
                // translation would be judged with those of the message before it.
                source.clear();
                translations.clear();
            } else if (reader.isStartElement() && reader.name() == QLatin1String("source")) {
                source = reader.readElementText();
            } else if (reader.isStartElement()
                       && (reader.name() == QLatin1String("translation")
                           || reader.name() == QLatin1String("numerusform"))) {
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                // An untranslated message has an empty translation element. Leaving it out keeps
                // the list empty, so add() takes the source as one that must not appear on screen.
                if (!text.isEmpty())
                    translations.append(text);
            } else if (reader.isEndElement() && reader.name() == QLatin1String("message")) {
                // Only at the end of the message are the source and its translations all known,
                // which add() needs to compare them.
                add(source, translations);
            }
        }
        return !reader.hasError() && !m_english.isEmpty();
    }

    /// The English source that @p text shows, or an empty string when the text is no English source.
    QString englishSourceOf(const QString &text) const
    {
        const QString shown = text.trimmed();
        // German wins over English: a word that is the translation of one message and the source
        // of another cannot be told apart by its text alone, so it is no fault. This test has to
        // stay ahead of the lookup in m_english.
        if (shown.isEmpty() || m_german.contains(shown))
            return QString();
        if (m_english.contains(shown))
            return shown;
        // Patterns are tried only after the exact lookup, one by one in the order of the
        // catalogue; the first that matches gives the source to report.
        for (const auto &[pattern, source] : m_patterns) {
            if (pattern.match(shown).hasMatch())
                return source;
        }
        return QString();
    }

private:
    void add(const QString &source, const QStringList &translations)
    {
        // The translations are recorded before any of the early returns below, so that
        // englishSourceOf() recognises the German even of messages whose source is not kept.
        for (const QString &german : translations)
            m_german.insert(german);
        // A text that reads the same in both languages is no sign of English;
        // an unfinished one is.
        if (translations.contains(source))
            return;
        // Matches markers such as %1, %L1, %n and %Ln. The object is static, so the expression is
        // built once for the whole catalogue.
        static const QRegularExpression marker(QStringLiteral("%L?\\d|%L?n"));
        if (!source.contains(marker)) {
            m_english.insert(source);
            return;
        }
        // A source of place markers and a unit or two says nothing of its language.
        QString letters = source;
        letters.remove(marker);
        // Only letters outside the markers count. "%1 km" leaves two and is dropped, as it would
        // match German texts too; "%1 days" leaves four and is kept.
        if (letters.count(QRegularExpression(QStringLiteral("[A-Za-z]"))) < 4)
            return;
        QStringList pieces = source.split(marker);
        // The fixed pieces are escaped so that brackets, dots or plus signs in a source stand for
        // themselves in the pattern.
        for (QString &piece : pieces)
            piece = QRegularExpression::escape(piece);
        // The pieces are joined again with ".+" where the markers stood, and the whole is
        // anchored. "%1 days" thus matches "12 days" but neither "12 days left" nor " days" alone,
        // since a marker needs at least one character.
        const QString pattern = QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".+")));
        // Without the dot option ".+" would stop at a line break, and a value that spans lines
        // would go unnoticed.
        m_patterns.append({QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption), source});
    }

    QSet<QString> m_english;
    QSet<QString> m_german;
    // Each expression is paired with the source it was made from.
    QList<std::pair<QRegularExpression, QString>> m_patterns;
};

/// The text properties that show on screen.
const char *const textProperties[] = {"text", "placeholderText", "displayText"};

} // namespace

// The private slots run in the order of their declaration, with initTestCase() first, init()
// before every test function and data row, and cleanupTestCase() last. State such as the visible
// trip computer panel carries over from one to the next unless a test or init() resets it.
class TestMainWindowGerman : public MainWindowTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    EnglishSources m_sources;
    // Set in initTestCase() and used by the track tests for its name, which is the label of its
    // row in the right menu.
    GpsTrack *m_track = nullptr;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }
    // Asked for anew at each use, because the current item changes whenever a page is opened or
    // left.
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }

    /// The text of the window's catalogue for @p source in @p context.
    static QString german(const char *context, const char *source)
    {
        // translate() gives back the source itself when no translation is found. A lookup of a row
        // by this text would then succeed in an English window, which is why initTestCase() checks
        // one known word first.
        return QCoreApplication::translate(context, source);
    }

    /// Keeps the window as @p name in the test output folder.
    void screenshot(const QString &name)
    {
        // Saving does not create folders, so the output folder has to exist before the image is
        // written.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/german-%1.png").arg(name)));
    }

    /**
     * The texts shown under @p from that are English sources of the catalogue,
     * and those cut short, each with the item that shows it.
     */
    QStringList faultsUnder(QQuickItem *from) const
    {
        QStringList faults;
        // The tree is walked breadth first from this queue, without recursion.
        QList<QQuickItem *> pending = {from};
        while (!pending.isEmpty()) {
            QQuickItem *shown = pending.takeFirst();
            // The skip comes before the children are queued, so a hidden or fully transparent item
            // hides its whole subtree from the search. Callers must therefore collect faults while
            // the view is still open.
            if (!shown->isVisible() || shown->opacity() <= 0)
                continue;
            pending += shown->childItems();
            const QString where = QString::fromLatin1(shown->metaObject()->className())
                + (shown->objectName().isEmpty() ? QString() : QLatin1Char(' ') + shown->objectName());
            for (const char *property : textProperties) {
                const QVariant value = shown->property(property);
                // Items lack most of these properties and return an invalid value for them; the
                // type test drops those as well as properties of the same name that hold something
                // else.
                if (value.userType() != QMetaType::QString)
                    continue;
                const QString source = m_sources.englishSourceOf(value.toString());
                if (!source.isEmpty())
                    faults << QStringLiteral("%1: English \"%2\"").arg(where, value.toString());
            }
            if (shown->inherits("QQuickText") && shown->property("truncated").toBool())
                faults << QStringLiteral("%1: cut \"%2\"").arg(where, shown->property("text").toString());
            // A button's implicit width is the room its content asks for. Half a pixel is allowed
            // for rounding: at a width of 100, 100.4 passes and 100.6 is a fault. Buttons of no
            // width yet are left out.
            if (shown->inherits("QQuickAbstractButton") && shown->width() > 0
                && shown->property("implicitWidth").toReal() > shown->width() + 0.5)
                faults << QStringLiteral("%1: \"%2\" is wider than its button").arg(where, shown->property("text").toString());
        }
        return faults;
    }

    /// The faults under @p from, each named with @p view.
    QStringList faultsOf(QQuickItem *from, const QString &view) const
    {
        QStringList faults = faultsUnder(from);
        for (QString &fault : faults)
            fault = view + QStringLiteral(", ") + fault;
        return faults;
    }

    // Puts each fault on a line of its own. The bytes are returned by value, so a caller may use
    // constData() within the same QVERIFY2 expression.
    static QByteArray listed(const QStringList &faults)
    {
        return (QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))).toUtf8();
    }

    void openMenu(const char *button, const char *menu, int number)
    {
        // The button is clicked only when this menu is not the current one, so the helper can be
        // called with the menu already open.
        if (m_window->property("currentMenu").toInt() != number)
            CHECKED(click(item(button)));
        QTRY_COMPARE(m_window->property("currentMenu").toInt(), number);
        QQuickItem *panel = item(menu);
        // The left menu rests at 0 and the right one against the window's right edge: a panel 300
        // wide in a window of 800 rests at 500. Waiting for this position, and not just for the
        // number, keeps later clicks from missing rows that still move.
        const qreal shownX = number == 0 ? 0 : m_window->width() - panel->width();
        QTRY_COMPARE(panel->x(), shownX);
    }

    void closeMenus()
    {
        // Sets the property directly, as there need not be a button in reach, then waits until
        // both panels are invisible.
        m_window->setProperty("currentMenu", -1);
        QTRY_VERIFY(!item("leftMenu")->isVisible() && !item("rightMenu")->isVisible());
    }

    /// The texts of the statistics rows shown on the open page, by their labels.
    QHash<QString, QString> shownStatistics() const
    {
        QHash<QString, QString> shown;
        QQuickItem *rows = itemNamed(m_window, "statisticsRows", currentPage());
        // A missing repeater ends the loop at once and gives an empty hash; callers then see an
        // empty text for each label and report it.
        for (int i = 0; rows && i < rows->property("count").toInt(); ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            // Only rows with exactly two children, the label and its value, are taken. Rows not
            // yet made come back as null and are skipped.
            if (row && row->childItems().size() == 2)
                shown.insert(row->childItems().at(0)->property("text").toString(),
                             row->childItems().at(1)->property("text").toString());
        }
        return shown;
    }

    /// A stored track of 40 points 50 m and 20 s apart, over a hill.
    GpsTrack *storedTrack()
    {
        auto *track = new GpsTrack(1600000000000, QStringLiteral("Gratwanderung am Säntis"));
        auto *segment = new TrackSegment();
        for (int i = 0; i < 40; ++i) {
            // A step of 0.00045 degrees of latitude is about 50 m, so 39 steps make some 1.95 km
            // in 780 s, or about 9 km/h. The height rises from 1800 m to nearly 1880 m and falls
            // back. The patterns in the statistics and chart tests rely on a length between 1 and
            // 2 km.
            segment->points.append(new TrackPoint(47.25 + i * 0.00045, 9.34, float(1800 + 80 * std::sin(M_PI * i / 39.0)),
                                                  1600000000000 + i * 20000, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  -1));
        }
        track->segments.append(segment);
        // Distance and statistics are worked out from the points, so the segment has to be
        // appended first.
        track->fixTrackDistance();
        track->updateTrackStats(true);
        return track;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The user folders are prepared before anything touches QSettings or the database.
        QVERIFY(prepareUserFolders());
        QVERIFY(m_sources.load(QStringLiteral(OMBRELIN_GERMAN_CATALOGUE)));
        // The catalogues are read from our own server.
        QVERIFY(m_server.start());
        // Set before the window starts, so that the address is in the environment from the first
        // moment the application runs.
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        // As a user who chose German on an earlier run: the store holds the code.
        QSettings().setValue(QStringLiteral("userSelectedLanguage"), QStringLiteral("de"));
        // The language is stored before getInstance() is called below; the comparison after it
        // fails if the settings object did not take the value up.
        QSettings().sync();
        GlobalSettings *settings = GlobalSettings::getInstance();
        QCOMPARE(settings->userSelectedLanguage(), QStringLiteral("de"));
        settings->set_lastMapId(-1);
        QVERIFY(startMainWindow());
        // Proves that the German translation is in force. Without it german() would return English
        // and the lookups of rows would agree with an English window.
        QCOMPARE(german("MainLeftMenuEntries", "Settings"), QStringLiteral("Einstellungen"));

        m_track = storedTrack();
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(m_track));
        // The points are dropped once the track is in the database, and the wait for loaded()
        // below shows that opening the track on the map has brought them back.
        m_track->unload();
        m_handler->getTrackManager()->append(m_track);
        m_handler->getTrackManager()->openGpsTrackInMap(m_track);
        QTRY_VERIFY(m_track->loaded());
    }

    // Releases m_app while m_server and m_sources still exist; they are members of the test object
    // and go only with it.
    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void mainWindowIsGerman()
    {
        QTRY_VERIFY(pagesAt(1));
        // The trip computer with the longest of its headers: cadence in place of the direction.
        QObject *tripComputer = qmlEngine(m_window)->rootContext()->contextProperty(
            QStringLiteral("TripComputerObject")).value<QObject *>();
        // The arguments are the field type and then the index of the cell. invokeMethod() returns
        // false when no such method takes two integers, so this catches a changed signature, not a
        // refused value.
        QVERIFY(QMetaObject::invokeMethod(tripComputer, "setFieldTypeForFieldIndex",
                                          Q_ARG(int, TripComputerField::ValueType_Cadence), Q_ARG(int, 4)));
        CHECKED(click(item("tripComputerButton")));
        QTRY_VERIFY(item("tripComputerPanel") && item("tripComputerPanel")->isVisible());
        CHECKED(screenshot(QStringLiteral("main-window")));
        const QStringList faults = faultsOf(m_window->contentItem(), QStringLiteral("main window"));
        QVERIFY2(faults.isEmpty(), listed(faults).constData());
    }

    void menusAreGerman_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("menu");
        QTest::addColumn<int>("number");
        // The number is the value of currentMenu that belongs to the menu; openMenu() also picks
        // the resting edge by it.
        QTest::newRow("left menu") << QByteArray("leftMenuButton") << QByteArray("leftMenu") << 0;
        QTest::newRow("right menu") << QByteArray("rightMenuButton") << QByteArray("rightMenu") << 1;
    }

    void menusAreGerman()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, menu);
        QFETCH(int, number);
        CHECKED(openMenu(button.constData(), menu.constData(), number));
        QQuickItem *panel = item(menu.constData());
        // The search sees only items that exist, so rows outside the visible part have to be made
        // before faults are collected.
        makeAllRows(panel);
        CHECKED(screenshot(QString::fromLatin1(menu)));
        // And scrolled to its end, as a user reads on.
        QQuickItem *list = itemNamed(m_window, "menuList", panel);
        // The furthest scroll position is the content height less the visible height: 900 in a
        // list of 600 gives 300. For content shorter than the list the difference is negative and
        // is held at 0.
        list->setProperty("contentY", qMax(0.0, list->property("contentHeight").toReal() - list->height()));
        CHECKED(screenshot(QString::fromLatin1(menu) + QStringLiteral("-end")));
        list->setProperty("contentY", 0);
        // Collected before the menu closes, since hidden items are skipped, and asserted after it,
        // so that a failure does not leave the menu open.
        const QStringList faults = faultsOf(panel, QString::fromLatin1(menu));
        CHECKED(closeMenus());
        QVERIFY2(faults.isEmpty(), listed(faults).constData());
    }

    void everySettingsViewIsGerman()
    {
        CHECKED(openMenu("leftMenuButton", "leftMenu", 0));
        QQuickItem *row = menuRow(item("leftMenu"), german("MainLeftMenuEntries", "Settings"));
        QVERIFY(row);
        CHECKED(click(row));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *page = currentPage();
        QQuickItem *panel = itemNamed(m_window, "managerMenu", page);
        QVERIFY(panel);
        const QList<BaseMenuItem *> entries = panel->property("model").value<BaseMenuItemListModel *>()->toList();
        // A lower bound, so that an empty or cut model cannot let the loop below pass without
        // looking at anything.
        QVERIFY(entries.size() >= 10);
        int shown = 0;
        QStringList faults;
        QSet<QString> seen;
        for (BaseMenuItem *entry : entries) {
            if (!entry->visible())
                continue;
            QQuickItem *entryRow = nullptr;
            // The row is looked up again on each try, as it may be made or laid out late; a height
            // above 0 means it can take a click.
            QTRY_VERIFY2((entryRow = menuRow(panel, entry->label())) && entryRow->height() > 0,
                         qPrintable(entry->label()));
            CHECKED(click(entryRow));
            // The page's title takes the label of the chosen entry, which tells that the view has
            // changed before it is searched.
            QTRY_COMPARE(page->property("title").toString(), entry->label());
            // The counter goes up only for visible entries, so the screenshots are numbered from 1
            // without gaps.
            CHECKED(screenshot(QStringLiteral("settings-%1").arg(++shown)));
            // The page's own menu shows in every view: its faults count once.
            for (const QString &fault : faultsUnder(page)) {
                // The set holds faults without the name of the view, which is why faultsUnder() is
                // used here and not faultsOf(). A fault of the shared menu is reported with the
                // first view that shows it.
                if (!seen.contains(fault))
                    faults << QStringLiteral("settings, %1, %2").arg(entry->label(), fault);
                seen.insert(fault);
            }
        }
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        QVERIFY2(faults.isEmpty(), listed(faults).constData());
    }

    void aTripFigureHasOneNameOnThePanelAndInTheSettings()
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        // An earlier test may have left the panel open, so the button is clicked only when the
        // setting says it is hidden.
        if (!settings->tripComputerVisible())
            CHECKED(click(item("tripComputerButton")));
        QTRY_VERIFY(item("tripComputerPanel") && item("tripComputerPanel")->isVisible());
        CHECKED(openMenu("leftMenuButton", "leftMenu", 0));
        CHECKED(click(menuRow(item("leftMenu"), german("MainLeftMenuEntries", "Settings"))));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *page = currentPage();
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = menuRow(itemNamed(m_window, "managerMenu", page), german("SettingsPage", "Trip computer")))
                    && entry->height() > 0);
        CHECKED(click(entry));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = itemNamed(m_window, "tripComputerFieldBox", page)) && box->isVisible());
        // The first cell's figure at the start, chosen again after the loop.
        const int kept = box->property("currentIndex").toInt();
        // Looks the header up at each call, so the text is current even if the panel replaces its
        // items.
        const auto header = [this] { return itemNamed(m_window, "tripComputerHeader")->property("text").toString(); };
        // Each figure chosen for the first cell: the panel names it as the list does, a unit beside it at most.
        QStringList faults;
        for (int index = 0; index < box->property("count").toInt(); ++index) {
            QString name;
            QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, name), Q_ARG(int, index));
            CHECKED(chooseInBox(box, name));
            QTRY_COMPARE(settings->tripComputerValues.value(0), index);
            // For "Dauer" this accepts "Dauer" and "Dauer (h)" but not "Dauer gesamt". The name is
            // escaped because it may hold brackets or dots itself.
            const QRegularExpression named(QStringLiteral("^%1( \\(.+\\))?$").arg(QRegularExpression::escape(name)));
            // A wait that returns false, in place of a QTRY macro, lets the loop go on to the
            // remaining figures and report every mismatch together.
            if (!QTest::qWaitFor([&] { return named.match(header()).hasMatch(); }, BusyMachine::TimeoutMs))
                faults << QStringLiteral("listed \"%1\", on the panel \"%2\"").arg(name, header());
        }
        // chooseInBox() is given a text, so the kept index is turned into its entry first. Without
        // this step the cell would stay on the last figure, and
        // theLanguageChangesWithTheWindowOpen() would not find the duration in the header.
        CHECKED(chooseInBox(box, [box, kept] {
            QString name;
            QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, name), Q_ARG(int, kept));
            return name;
        }()));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        CHECKED(screenshot(QStringLiteral("trip-computer")));
        QVERIFY2(faults.isEmpty(), listed(faults).constData());
    }

    void trackStatisticsAreGerman()
    {
        CHECKED(openMenu("rightMenuButton", "rightMenu", 1));
        QQuickItem *trackRow = menuRow(item("rightMenu"), m_track->name());
        QVERIFY(trackRow);
        CHECKED(click(trackRow));
        QObject *popup = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
        QTRY_VERIFY(popup->property("visible").toBool());
        // The popup's entries are checked here on their own, as they are not part of the page that
        // faultsOf() searches later.
        for (QQuickItem *entry : popupMenuEntries(popup))
            QVERIFY2(m_sources.englishSourceOf(entry->property("text").toString()).isEmpty(),
                     qPrintable(entry->property("text").toString()));
        QQuickItem *statistics = popupMenuEntry(popup, german("TrackPopupMenu", "Statistics"));
        QVERIFY(statistics);
        CHECKED(click(statistics));
        QTRY_VERIFY(pagesAt(2));
        // Waits for more than one row because the row at index 1 is read further down.
        QTRY_VERIFY(itemNamed(m_window, "sectionRows", currentPage())
                    && itemNamed(m_window, "sectionRows", currentPage())->property("count").toInt() > 1);
        CHECKED(closeMenus());
        QTRY_COMPARE(currentPage()->property("title").toString(), german("TrackStatisticsPage", "Statistics"));
        CHECKED(screenshot(QStringLiteral("track-statistics")));
        QStringList faults = faultsOf(currentPage(), QStringLiteral("track statistics"));

        // Dates and numbers as German readers write them: day first, a four-digit year, a decimal comma.
        const QHash<QString, QString> shown = shownStatistics();
        // The expected texts are formatted in the local time zone, so the test does not depend on
        // the zone it runs in. In UTC the start reads 12:26 and the finish, 39 steps of 20 s or 13
        // minutes later, 12:39.
        const QString germanDateTime = QStringLiteral("dd.MM.yyyy HH:mm");
        const struct
        {
            const char *label;
            QString text;
        } expected[] = {
            {"Start", QDateTime::fromMSecsSinceEpoch(1600000000000).toString(germanDateTime)},
            {"Finish", QDateTime::fromMSecsSinceEpoch(1600000000000 + 39 * 20000).toString(germanDateTime)},
        };
        for (const auto &row : expected) {
            const QString label = german("TrackStatisticsPage", row.label);
            // A label that is not on the page gives an empty text here, so a missing row is
            // reported as a fault like a wrong one.
            if (shown.value(label) != row.text)
                faults << QStringLiteral("track statistics, %1: \"%2\", not \"%3\"").arg(label, shown.value(label), row.text);
        }
        const struct
        {
            const char *label;
            const char *pattern;
        } numbers[] = {
            {"Distance", "^1,\\d\\d km$"},
            {"Average speed", "^\\d+,\\d\\d km/h$"},
            {"Average slope up / down", "^-?\\d+,\\d % / -?\\d+,\\d %$"},
        };
        for (const auto &row : numbers) {
            const QString label = german("TrackStatisticsPage", row.label);
            // Only the form is tested, as in "1,95 km" or "9,00 km/h"; a decimal point fails, and
            // so does a missing row.
            if (!QRegularExpression(QString::fromLatin1(row.pattern)).match(shown.value(label)).hasMatch())
                faults << QStringLiteral("track statistics, %1: \"%2\"").arg(label, shown.value(label));
        }
        // The section table, made in C++, as well.
        QQuickItem *sections = itemNamed(m_window, "sectionRows", currentPage());
        QQuickItem *firstSection = nullptr;
        QMetaObject::invokeMethod(sections, "itemAt", Q_RETURN_ARG(QQuickItem *, firstSection), Q_ARG(int, 1));
        QVERIFY(firstSection);
        QStringList sectionTexts;
        // The cells lie one level down, inside the first child of the row. Children without a text
        // property are passed over.
        for (QQuickItem *cell : firstSection->childItems().first()->childItems()) {
            if (cell->property("text").isValid())
                sectionTexts << cell->property("text").toString();
        }
        // The cells are joined with bars, for example "1,00 km|6:40|9,00km/h|". Here the speed has
        // no space before its unit, unlike in the rows above, and the last bar asks for at least
        // one further cell.
        if (!QRegularExpression(QStringLiteral("^1,\\d\\d km\\|[\\d:]+\\|\\d+,\\d\\dkm/h\\|"))
                 .match(sectionTexts.join(QLatin1Char('|'))).hasMatch())
            faults << QStringLiteral("track statistics, first section: ") + sectionTexts.join(QLatin1Char('|'));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        QVERIFY2(faults.isEmpty(), listed(faults).constData());
    }

    void trackChartIsGerman()
    {
        CHECKED(openMenu("rightMenuButton", "rightMenu", 1));
        CHECKED(click(menuRow(item("rightMenu"), m_track->name())));
        QObject *popup = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
        QTRY_VERIFY(popup->property("visible").toBool());
        CHECKED(click(popupMenuEntry(popup, german("TrackPopupMenu", "Chart"))));
        QTRY_VERIFY(pagesAt(2));
        CHECKED(closeMenus());
        QQuickItem *chart = nullptr;
        // Waiting for labels also guards the call of last() below, which needs a list that is not
        // empty.
        QTRY_VERIFY((chart = itemNamed(m_window, "trackChart", currentPage()))
                    && !chart->property("axisLabels").toStringList().isEmpty());
        CHECKED(screenshot(QStringLiteral("track-chart")));
        // The labels under the chart come from C++, the value axis writes its own: both in German.
        const QStringList labels = chart->property("axisLabels").toStringList();
        const QLocale axis = chart->property("locale").toLocale();
        const bool localized = chart->property("localizeNumbers").toBool();
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        QVERIFY2(QRegularExpression(QStringLiteral("^1,\\d\\d km@")).match(labels.last()).hasMatch(),
                 qPrintable(labels.join(QLatin1Char(' '))));
        QVERIFY(localized);
        // "1223,1" asks for a decimal comma and for no group separator: a plain German locale
        // would write "1.223,1".
        QCOMPARE(axis.toString(1223.1, 'f', 1), QStringLiteral("1223,1"));
    }

    void catalogueDatesAreGerman()
    {
        // The day and the month differ, so an exchange of the two would show. The size, 1572864
        // bytes, is 1.5 times 1024 times 1024 and must read 1,50 MB.
        const QJsonArray products{
            QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}, {"fs", "1572864"}, {"d", "2024-05-02"},
                        {"v", "5"}},
        };
        // The answer is in place before the maps page opens, so the request for the products finds
        // it.
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(products).toJson(QJsonDocument::Compact)));
        CHECKED(sideMenuClick(m_window, SideMenu::Left, german("MainLeftMenuEntries", "Maps")));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = menuRow(itemNamed(m_window, "managerMenu", currentPage()),
                                     german("MapsManagerPage", "Mapsforge basic")))
                    && entry->isVisible() && entry->height() > 0);
        CHECKED(click(entry));
        QQuickItem *date = nullptr;
        QTRY_VERIFY(item("mapCataloguePage") && (date = itemNamed(m_window, "productDate", item("mapCataloguePage"))));
        // The texts are read only after the progress indicator has gone.
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        CHECKED(screenshot(QStringLiteral("map-catalogue")));
        // Both texts are copied while the page is open and compared after it is left, so a
        // mismatch does not strand the next test on the maps page.
        const QString shownDate = date->property("text").toString();
        const QString shownSize = itemNamed(m_window, "productSize", item("mapCataloguePage"))->property("text").toString();
        // The catalogue is a view of the maps page.
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        QCOMPARE(shownDate, QStringLiteral("02.05.2024"));
        QVERIFY2(shownSize.startsWith(german("ProductDownloadPage", "Size") + QStringLiteral(": 1,50 MB")),
                 qPrintable(shownSize));
    }

    void theLanguageChangesWithTheWindowOpen()
    {
        CHECKED(openMenu("leftMenuButton", "leftMenu", 0));
        CHECKED(click(menuRow(item("leftMenu"), german("MainLeftMenuEntries", "Settings"))));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *languageBox = nullptr;
        QTRY_VERIFY((languageBox = itemNamed(m_window, "languageBox", currentPage())) && languageBox->isVisible());
        // Takes the box's entries to be in the order of getSupportedLanguages(true). Setting
        // currentIndex from code does not emit activated, which a user's choice does, so the
        // signal is raised by hand.
        const auto choose = [languageBox](const char *code) {
            const int index = GlobalSettings::getInstance()->getSupportedLanguages(true).indexOf(QLatin1String(code));
            languageBox->setProperty("currentIndex", index);
            QMetaObject::invokeMethod(languageBox, "activated", Q_ARG(int, index));
        };
        QQuickItem *panel = itemNamed(m_window, "managerMenu", currentPage());

        choose("en");
        QCOMPARE(GlobalSettings::getInstance()->userSelectedLanguage(), QStringLiteral("en"));
        QTRY_COMPARE(languageBox->property("displayText").toString(), QStringLiteral("English"));
        // Needs no wait of its own, because the box already shows the new language by now.
        QVERIFY(menuRow(panel, QStringLiteral("General")));
        QTRY_VERIFY(menuRow(item("leftMenu"), QStringLiteral("Maps")));
        // Texts made in C++ follow as well: the trip computer's headers.
        QTRY_COMPARE(item("tripComputerHeader")->property("text").toString(), QStringLiteral("Duration"));

        // Going back to German tests the other direction and also leaves the stored language as
        // initTestCase() set it.
        choose("de");
        QTRY_COMPARE(languageBox->property("displayText").toString(), QStringLiteral("Deutsch"));
        QVERIFY(menuRow(panel, QStringLiteral("Allgemein")));
        QTRY_VERIFY(menuRow(item("leftMenu"), QStringLiteral("Karten")));
        QTRY_COMPARE(item("tripComputerHeader")->property("text").toString(), QStringLiteral("Dauer"));
        // The texts just changed: the page lays itself out anew before it takes the click.
        QVERIFY(waitUntilSettled(item("pageBackButton")));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }
};

// Provides main() and runs the slots. The class is declared in this source file, so the moc output
// has to be included below it.
QTEST_MAIN(TestMainWindowGerman)
#include "tst_mainwindowgerman.moc"
