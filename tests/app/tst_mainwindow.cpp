// The main window of the real start-up under Xvfb, driven with the mouse:
// the left menu with its entries and sections, the maps page and a chosen
// map, the overlay entries, the Back key, the settings switches, the
// Bluetooth devices, the fading controls and the window geometry of the next
// start.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "FileDialogAnswer.h"
#include "MainWindowTestSupport.h"
#include "OpenedUrls.h"
#include "MapManagerObject.h"
#include "TestTiles.h"

#include <AbstractBackgroundDownloader.h>
#include <BackgroundDownloadItem.h>
#include <BackgroundDownloadItemModel.h>
#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <BluetoothManager.h>
#include <DatabaseManager.h>
#include <SearchResult.h>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QGeoCoordinate>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cmath>

// A statically linked Qt plugin is not found by searching the plugin directory. It has to be
// imported by its class name in the executable, or Qt does not know its geo service provider when
// a map asks for it.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

// One menu row reduced to what the tests compare. The section belongs to it because labels alone
// would not notice an entry that has moved under another heading; "Overlays" is even the name of
// both an entry and a section.
struct Entry
{
    QString label;
    QString section;
};

// QCOMPARE on two lists of entries needs this. It is found by argument-dependent lookup, so it has
// to stay in the namespace of Entry.
bool operator==(const Entry &a, const Entry &b)
{
    return a.label == b.label && a.section == b.section;
}

// QTest calls this overload to print the entries that differ in a failed QCOMPARE, for example
// "Search and Routing: Search route". QTest frees the text with delete[], so it has to be a copy
// made by qstrdup().
char *toString(const Entry &entry)
{
    return qstrdup(qPrintable(entry.section + QStringLiteral(": ") + entry.label));
}

} // namespace

// The tests share one window and run in the order of their declaration, and some build on what an
// earlier one leaves. The overlay loaded by the first test is what
// resetOverlayFetchesTheOverlayAgain() works on, and the map chosen in
// mapsOpensThePageAndAChosenMapShows() is expected by theLeftMenuInAUsersOrder(). The test of the
// geometry ends and restarts the interface several times and therefore stands last. A new test has
// to put back the settings and the zoom level it changes, or take its place in this chain.
class TestMainWindow : public MainWindowTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    // Not owned. restart() fetches it again after the interface has ended, so no copy of the
    // pointer should be kept across a restart.
    GlobalSettings *m_settings = nullptr;
    // The three maps differ in the path of their tile addresses, so the request log of the server
    // tells which of them was fetched. They are set once in initTestCase() and not renewed by
    // restart(); the last test, which restarts, uses none of them.
    MapFileObject *m_base = nullptr;
    MapFileObject *m_other = nullptr;
    MapFileObject *m_overlay = nullptr;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    QObject *root() const { return m_window; }
    // -1 with no menu open, 0 for the left menu, 1 for the right one. The number changes before
    // the panel has finished sliding, so a test that needs the panel in place waits for its x as
    // well.
    int currentMenu() const { return root()->property("currentMenu").toInt(); }
    // 1 is the map alone, 2 a page over it.
    int pageDepth() const { return item("pageStack")->property("depth").toInt(); }
    /// Whether the page stack has come to rest at @p depth.
    bool pagesAt(int depth) const { return pageDepth() == depth && !item("pageStack")->property("busy").toBool(); }

    /// The Back key as the event filter hands it to the window: whether the window used it.
    bool back()
    {
        // Functions written in QML take and return QVariant, so the result is received as one and
        // converted. If the call does not come about, the variant stays invalid and reads as
        // false, as if the window had not used the key.
        QVariant used;
        QMetaObject::invokeMethod(root(), "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));
        return used.toBool();
    }

    // Opens a page without the menu that normally leads to it. The page may still be moving in
    // when this returns, so callers wait for pagesAt(2) before they look for its items.
    void openPage(const QString &url)
    {
        QVariant page;
        QMetaObject::invokeMethod(root(), "openPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, false));
    }

    /// The visible entries of the left menu, in order.
    QList<Entry> leftMenuEntries() const
    {
        // Reads the model and not the rows on screen, so neither the scroll position nor a running
        // slide affects the result. Whether a row really shows is checked separately by its
        // height.
        auto *model = item("leftMenu")->property("model").value<BaseMenuItemListModel *>();
        QList<Entry> entries;
        for (BaseMenuItem *entry : model->toList()) {
            if (entry->visible())
                entries.append({entry->label(), entry->section()});
        }
        return entries;
    }

    /// The row of the open left menu labelled @p label.
    QQuickItem *leftMenuRow(const QString &label) const { return menuRow(item("leftMenu"), label); }

    // Waits twice: for the menu to be chosen, then for the panel to reach the left edge. A row
    // clicked earlier would still be moving. A failing QTRY_COMPARE returns from this helper only,
    // which is why the tests call it through CHECKED.
    void openLeftMenu()
    {
        CHECKED(click(item("leftMenuButton")));
        QTRY_COMPARE(currentMenu(), 0);
        QTRY_COMPARE(item("leftMenu")->x(), 0.0);
    }

    /// Ends the interface lifetime; the settings come back from their store.
    void restart()
    {
        // The order matters: asked for before the reset, the settings would be those of the
        // interface that is ending. After this call m_window has to be assigned from start()
        // before the window is used again.
        m_app.reset();
        m_settings = GlobalSettings::getInstance();
    }

    MapFileObject *onlineMap(const QString &path)
    {
        // The placeholders stay in the stored address and are filled in for each tile, so a tile
        // of zoom level 5 is requested below "/base/5/". The path has to bring its own slash at
        // both ends, as nothing is put between the parts.
        return storedOnlineMap(m_handler, path, m_server.url().toString() + path + QStringLiteral("{z}/{x}/{y}.png"));
    }

private Q_SLOTS:
    // The steps depend on each other. The user folders are prepared before the settings are first
    // fetched, the last map is cleared before the window starts and could load it, and the server
    // runs before the maps are stored, because their addresses contain its address.
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_settings = GlobalSettings::getInstance();
        // No map until the test's own.
        m_settings->set_lastMapId(-1);
        QVERIFY(m_server.start());
        // The same path serves as the route, as the argument of the tile handler and, in the
        // tests, as the filter for the request log.
        for (const char *path : {"/base/", "/other/", "/overlay/"})
            m_server.route(QLatin1String(path), TestTiles::handler(QLatin1String(path)));
        QVERIFY(startMainWindow());
        m_base = onlineMap(QStringLiteral("/base/"));
        m_other = onlineMap(QStringLiteral("/other/"));
        m_overlay = onlineMap(QStringLiteral("/overlay/"));
        // The map layers are awaited before the first map is loaded into them.
        QVERIFY(waitForMapLayers(m_window));
        // The second argument picks the layer: 0 is the map, 1 the overlay above it.
        m_handler->loadMap(m_base, 0);
        QCOMPARE(m_handler->mapNormal(), m_base);
        // The level the tests start from; theScaleBarFollowsAChangeOfUnitsAtOnce() returns to it
        // at its end.
        item("mapNormal")->setProperty("zoomLevel", 5);
    }

    // m_server is a member of this class and is destroyed before the inherited members. Ending the
    // interface here makes sure that the server still exists while the maps can ask for tiles.
    void cleanupTestCase() { m_app.reset(); }

    // QTest runs this before every test function and before every row of a data-driven one. Loaded
    // maps survive it, which the tests that build on each other need.
    void init() { bringToKnownState(m_window); }

    void theLeftMenuListsItsEntriesInOrder()
    {
        // The first list is the one without an overlay, so layer 1 is emptied whatever was loaded
        // before.
        m_handler->unloadMap(1);
        CHECKED(openLeftMenu());
        const QString maps = QStringLiteral("Maps and Styles");
        const QString search = QStringLiteral("Search and Routing");
        const QString overlays = QStringLiteral("Overlays");
        const QString help = QStringLiteral("Settings and Help");
        // The order counts, since the lists are compared element by element. Entries that are
        // hidden at the moment, such as "Reset overlay", are missing here because
        // leftMenuEntries() leaves them out.
        QList<Entry> expected = {{QStringLiteral("Maps"), maps},
                                 {QStringLiteral("Map styles"), maps},
                                 {QStringLiteral("Reset map"), maps},
                                 {QStringLiteral("Save screenshot"), maps},
                                 {QStringLiteral("3D view"), maps},
                                 {QStringLiteral("Search"), search},
                                 {QStringLiteral("Search route"), search},
                                 {QStringLiteral("Goto coordinate"), search},
                                 {QStringLiteral("Overlays"), overlays},
                                 {QStringLiteral("Settings"), help},
                                 {QStringLiteral("Help"), help},
                                 {QStringLiteral("Contact"), help}};
        QCOMPARE(leftMenuEntries(), expected);
        // Shown rows only; a hidden entry has no height.
        QVERIFY(leftMenuRow(QStringLiteral("Maps"))->height() > 0);
        QCOMPARE(leftMenuRow(QStringLiteral("Reset overlay"))->height(), 0.0);

        // The overlay entries come with an overlay map.
        m_handler->loadMap(m_overlay, 1);
        // The positions count the list as it is at each insertion. Index 2 puts "Remove overlay
        // map" after "Map styles" and moves "Reset map" to 3; index 4 then puts "Reset overlay"
        // right behind "Reset map".
        expected.insert(2, {QStringLiteral("Remove overlay map"), maps});
        expected.insert(4, {QStringLiteral("Reset overlay"), maps});
        QCOMPARE(leftMenuEntries(), expected);
        // The model has changed at once, as the comparison above demands, but the row gets its
        // height only with a later layout, so this check waits.
        QTRY_VERIFY(leftMenuRow(QStringLiteral("Reset overlay"))->height() > 0);

        // A click on the map beside the menu closes it.
        CHECKED(clickAt(item("mapNormal"), item("mapNormal")->mapFromScene(QPointF(m_window->width() * 3 / 4, m_window->height() / 4))));
        // The click went to three quarters of the width and a quarter of the height, (600, 150) in
        // a window of 800 × 600. It is given in the scene and converted because clickAt() expects
        // coordinates of the item.
        QTRY_COMPARE(currentMenu(), -1);
    }

    // Tells a fetch caused by the menu entry from tiles that were still on their way. It does so
    // by letting the server fall silent, emptying its log and then looking at which paths are
    // requested.
    void resetOverlayFetchesTheOverlayAgain()
    {
        QCOMPARE(m_handler->mapOverlay(), m_overlay);
        QTRY_VERIFY(!m_server.requests(QStringLiteral("/overlay/")).isEmpty());
        // The view's tiles are all in: no request for a second.
        int seen = -1;
        // Not started here on purpose: the first pass finds a count different from -1 and starts
        // it, so elapsed() is not read from an invalid timer.
        QElapsedTimer quiet;
        // Each new request starts the second again. With requests seen at 0, 300 and 700 ms the
        // wait ends at about 1700 ms.
        QVERIFY(QTest::qWaitFor([&] {
            if (m_server.requests().size() != seen) {
                seen = m_server.requests().size();
                quiet.start();
            }
            return quiet.elapsed() >= 1000;
        }, BusyMachine::TimeoutMs));
        // From here on a request for an overlay tile can only come from the reset. Without the
        // quiet second before it, a late tile of the first load would pass for one.
        m_server.clearRequests();
        CHECKED(openLeftMenu());
        CHECKED(click(leftMenuRow(QStringLiteral("Reset overlay"))));
        QTRY_COMPARE(currentMenu(), -1);
        QTRY_VERIFY(!m_server.requests(QStringLiteral("/overlay/")).isEmpty());
        // The reset concerns the overlay alone; the map below must not be fetched again with it.
        QVERIFY(m_server.requests(QStringLiteral("/base/")).isEmpty());

        // "Remove overlay map" takes it away, and its entries with it.
        CHECKED(openLeftMenu());
        CHECKED(click(leftMenuRow(QStringLiteral("Remove overlay map"))));
        // The window is left without an overlay for the tests that follow.
        QTRY_COMPARE(m_handler->mapOverlay(), nullptr);
        QTRY_COMPARE(leftMenuRow(QStringLiteral("Reset overlay"))->height(), 0.0);
    }

    // Goes the whole way of choosing a map: menu entry, page, button in the row, and back on the
    // map with the new tiles. The map stays loaded afterwards.
    void mapsOpensThePageAndAChosenMapShows()
    {
        CHECKED(openLeftMenu());
        CHECKED(click(leftMenuRow(QStringLiteral("Maps"))));
        QTRY_COMPARE(currentMenu(), -1);
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QQuickItem *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        QTRY_COMPARE(page->property("title").toString(), QStringLiteral("Maps"));

        // The row of the other map: load it as the map.
        QQuickItem *button = nullptr;
        // Walks the visual tree breadth first, because rows made by a view are its child items but
        // need not be found as its QObject children. The walk is repeated with each poll until the
        // row has been created. The button is looked for below the matching row only, since other
        // rows can have a button of the same name.
        QTRY_VERIFY([&] {
            QList<QQuickItem *> pending = {page};
            while (!pending.isEmpty() && !button) {
                QQuickItem *candidate = pending.takeFirst();
                if (candidate->objectName() == QLatin1String("mapRow")
                    && candidate->property("map").value<MapFileObject *>() == m_other)
                    button = itemNamed(m_window, "loadAsMapButton", candidate);
                pending += candidate->childItems();
            }
            return button && button->isVisible();
        }());
        // Emptied just before the click, so the tiles checked below were requested because of it.
        m_server.clearRequests();
        CHECKED(click(button));
        QTRY_VERIFY(pagesAt(1));
        QCOMPARE(m_handler->mapNormal(), m_other);
        // The choice has to be in the settings as well, by the row number of the map in the
        // database.
        QCOMPARE(m_settings->lastMapId(), m_other->dbRowId());
        QTRY_VERIFY(!m_server.requests(QStringLiteral("/other/")).isEmpty());
    }

    void backClosesTheMenuThenThePageThenPassesTheSecondPress()
    {
        CHECKED(openLeftMenu());
        // Below the window's edge in a window of 800 × 600.
        CHECKED(click(scrolledTo(leftMenuRow(QStringLiteral("Help")))));
        QTRY_VERIFY(pagesAt(2));
        // Opens the menu by its property while the Help page is up, so that both are open at once.
        // The first Back may then take the menu only, with the depth still at 2, and the second
        // one the page.
        root()->setProperty("currentMenu", 0);
        QVERIFY(back());
        QCOMPARE(currentMenu(), -1);
        QCOMPARE(pageDepth(), 2);
        QVERIFY(back());
        QTRY_VERIFY(pagesAt(1));

        // Nothing open: the second press within a second passes on, once the
        // exit window of an earlier press has run out.
        QTRY_COMPARE(root()->property("backPressCount").toInt(), 0);
        // The first press is used up to start the exit window and returns true. The second returns
        // false, which leaves the key to the caller.
        QVERIFY(back());
        QVERIFY(!back());

        // While the progress overlay shows, Back asks to cancel and closes nothing.
        CHECKED(openLeftMenu());
        // begin() hands out the token that end() needs to finish this very operation. As long as
        // it runs, Back counts as used but leaves the menu at 0; after end() the same key closes
        // the menu.
        const LongOperationRunner::Operation running = m_handler->longOperations().begin(NamedWork());
        QVERIFY(back());
        QCOMPARE(currentMenu(), 0);
        m_handler->longOperations().end(running);
        QVERIFY(back());
        QCOMPARE(currentMenu(), -1);
    }

    void aLinkToAMapOpensTheDownloadQueue()
    {
        AbstractBackgroundDownloader *queue = m_handler->getBackgroundDownloader();
        // Taken before the link is announced. The typed address is then expected to bring the
        // count to queued + 1 and to stand at index queued, which leaves no room for an entry made
        // by the link itself.
        const int queued = queue->downloads()->count();

        Q_EMIT m_handler->externalDownloadAdded(BackgroundDownloadItem::Type_MapCustom,
                                                m_server.url(QStringLiteral("/files/linked.map")).toString());
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *list = nullptr;
        // The list exists only once the page has been created, so the pointer is fetched anew with
        // each poll and tested before it is used.
        QTRY_VERIFY((list = item("downloadQueueList")) != nullptr && list->isVisible());
        QCOMPARE(item("pageStack")->property("currentItem").value<QQuickItem *>()->property("title").toString(),
                 QStringLiteral("File download"));

        // An address typed into the page joins the queue as a custom map and is
        // listed by its file name; the server has no such file, so it stays listed as failed.
        QQuickItem *field = item("downloadUrlField");
        // The file name is written with %20 here and looked for as "Typed Map.map" below, so the
        // test also covers the decoding of the name.
        field->setProperty("text", m_server.url(QStringLiteral("/missing/Typed%20Map.map")).toString());
        CHECKED(click(item("downloadUrlButton")));
        QTRY_COMPARE(queue->downloads()->count(), queued + 1);
        BackgroundDownloadItem *typed = queue->downloads()->at(queued);
        QCOMPARE(typed->downloadType(), BackgroundDownloadItem::Type_MapCustom);
        QTRY_COMPARE(typed->itemState(), BackgroundDownloadItem::State_Failed);
        // The same breadth-first walk over child items as for the map rows. It matches the
        // displayed text and not the queue, so it passes only when the row has really been filled.
        QTRY_VERIFY([&] {
            QList<QQuickItem *> pending = {list};
            while (!pending.isEmpty()) {
                QQuickItem *candidate = pending.takeFirst();
                if (candidate->objectName() == QLatin1String("downloadName")
                    && candidate->property("text").toString() == QLatin1String("Typed Map.map"))
                    return true;
                pending += candidate->childItems();
            }
            return false;
        }());
        QVERIFY(back());
        QTRY_VERIFY(pagesAt(1));
    }

    void settingsSwitchesShowAndHideTheirControls_data()
    {
        // The first column names a switch on the settings page, the second the item in the window
        // that the switch governs. QByteArray can be stored as test data and gives item() the
        // plain character pointer it takes.
        QTest::addColumn<QByteArray>("switchName");
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("toolbar") << QByteArray("topToolbarVisibleSwitch") << QByteArray("topToolbar");
        QTest::newRow("zoom buttons") << QByteArray("zoomButtonsVisibleSwitch") << QByteArray("zoomInButton");
        QTest::newRow("scale bar") << QByteArray("scaleBarVisibleSwitch") << QByteArray("scaleBar");
        QTest::newRow("position") << QByteArray("showCurrentGeoPositionSwitch") << QByteArray("positionText");
        QTest::newRow("centre cross") << QByteArray("showCenterCrossSwitch") << QByteArray("centerCross");
    }

    void settingsSwitchesShowAndHideTheirControls()
    {
        QFETCH(QByteArray, switchName);
        QFETCH(QByteArray, control);
        const bool shown = item(control.constData())->isVisible();
        // Two rounds, so that both directions are tested and the setting ends as it began. For a
        // control that shows at first, the expected values are false and then true.
        for (bool expected : {!shown, shown}) {
            openPage(QStringLiteral("qrc:/qml/SettingsPage.qml"));
            QTRY_VERIFY(pagesAt(2));
            QQuickItem *toggle = nullptr;
            QTRY_VERIFY((toggle = item(switchName.constData())) && toggle->isVisible());
            CHECKED(click(toggle));
            QVERIFY(back());
            QTRY_VERIFY(pagesAt(1));
            // Looked at with the stack back at depth 1, the same situation in which the first
            // value was read.
            QTRY_COMPARE(item(control.constData())->isVisible(), expected);
        }
    }

    void theScaleBarFollowsAChangeOfUnitsAtOnce()
    {
        // The view zoomed so that the scale bar's 100 units span about 900 m.
        QQuickItem *map = item("mapNormal");
        // On the equator, where the Mercator projection does not stretch distances, so the span
        // depends on the zoom level alone.
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(0.0, 20.0)));
        map->setProperty("zoomLevel", 14);
        // Returns the ground distance in metres under 100 units around the middle of the view. The
        // scale factor turns units into item pixels: with a factor of 2 the points lie 25 pixels
        // to either side. The false argument switches off clipping to the viewport.
        const auto spanned = [map] {
            const qreal half = 50 / GlobalSettings::getInstance()->mapScaleFactor();
            QGeoCoordinate from;
            QGeoCoordinate to;
            QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, from),
                                      Q_ARG(QPointF, QPointF(map->width() / 2 - half, map->height() / 2)),
                                      Q_ARG(bool, false));
            QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, to),
                                      Q_ARG(QPointF, QPointF(map->width() / 2 + half, map->height() / 2)),
                                      Q_ARG(bool, false));
            return from.distanceTo(to);
        };
        // Each zoom level halves the span, so the correction is the base-2 logarithm of the ratio.
        // A span of 1800 m gives log2(2) = 1 and level 15, one of 450 m gives -1 and level 13.
        map->setProperty("zoomLevel", 14 + std::log2(spanned() / 900));
        // Makes sure that the map took the fractional level; the texts expected below hold only
        // near 900 m.
        QVERIFY2(std::abs(spanned() - 900) < 20, qPrintable(QString::number(spanned())));
        const auto shown = [this] { return item("scaleBarText")->property("text").toString(); };
        QTRY_COMPARE(shown(), QStringLiteral("1.00 km"));
        const int metricWidth = item("scaleBar")->width();

        // Nothing moves the map: the bar follows the units alone.
        m_settings->set_mapUnit(MapUnitTypes::Imperial);
        // Compared without waiting, since the bar has to be right when the setter returns; a
        // retrying check would hide a late update. At 900 m for 100 units, 1 km takes about 111
        // units and 2000 ft, which is 609.6 m, about 68, so the bar has to become narrower.
        QCOMPARE(shown(), QStringLiteral("2000 ft"));
        QVERIFY(item("scaleBar")->width() < metricWidth);
        m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/window-scale-bar-imperial.png"));
        // Below one nautical mile: the half mile.
        m_settings->set_mapUnit(MapUnitTypes::Nautic);
        QCOMPARE(shown(), QStringLiteral("0.5 nmi"));
        m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/window-scale-bar-nautical.png"));
        // Back to the unit and then to the zoom level the test began with, which also shows that
        // the bar returns to its first text.
        m_settings->set_mapUnit(MapUnitTypes::Metric);
        QCOMPARE(shown(), QStringLiteral("1.00 km"));
        map->setProperty("zoomLevel", 5);
    }

    void bluetoothDevicesOpenFromTheSettings()
    {
        openPage(QStringLiteral("qrc:/qml/SettingsPage.qml"));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *entry = nullptr;
        // A hidden row exists with a height of 0, so finding it is not enough.
        QTRY_VERIFY((entry = menuRow(item("managerMenu"), QStringLiteral("Bluetooth devices"))) && entry->height() > 0);
        CHECKED(click(entry));
        QQuickItem *devices = nullptr;
        QTRY_VERIFY((devices = item("deviceList")) && devices->isVisible());
        QQuickItem *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        QCOMPARE(page->property("title").toString(), QStringLiteral("Bluetooth devices"));

        // Switched on from the page: without an adapter the search ends with no message box.
        QSignalSpy messages(m_handler, &GlobalMapHandler::showGlobalMessageBox);
        // Both spies are set up before the switch is clicked, because a search without an adapter
        // can start and end within the click, and a spy records only what comes after its
        // construction.
        QSignalSpy searching(m_handler->getBluetoothManager(), &BluetoothManager::isSearchingChanged);
        QVERIFY(!m_settings->enableBluetooth());
        CHECKED(click(item("enableBluetoothSwitch")));
        QVERIFY(m_settings->enableBluetooth());
        QTRY_VERIFY(item("bluetoothSymbol")->isVisible());
        // The search started and ended.
        QTRY_COMPARE(searching.count(), 2);
        QVERIFY(!m_handler->getBluetoothManager()->isSearching());
        QCOMPARE(messages.count(), 0);
        // Bluetooth is switched off the way it was switched on, which tests the other direction
        // and restores the state checked at the start.
        CHECKED(click(item("enableBluetoothSwitch")));
        QVERIFY(!m_settings->enableBluetooth());
        QVERIFY(back());
        QTRY_VERIFY(pagesAt(1));
    }

    void hillshadingAnd3DViewSettingsSetTheirValues()
    {
        openPage(QStringLiteral("qrc:/qml/SettingsPage.qml"));
        QTRY_VERIFY(pagesAt(2));
        // Opens a part of the settings by its row in the menu of the settings page. Both views are
        // reached from that menu one after the other without Back, and a single Back at the end
        // leads to the map.
        const auto openView = [this](const QString &label) {
            QQuickItem *entry = nullptr;
            QTRY_VERIFY((entry = menuRow(item("managerMenu"), label)) && entry->height() > 0);
            click(entry);
        };
        // Real settings in spin boxes counting tenths.
        const auto stepUp = [this](const char *box) {
            QQuickItem *spinBox = item(box);
            QVERIFY(spinBox && spinBox->isVisible());
            // increase() changes the number in the box, but Qt emits valueModified only when a
            // user changes it. The signal is sent by hand so that the setting follows as it would
            // after a click.
            QMetaObject::invokeMethod(spinBox, "increase");
            QMetaObject::invokeMethod(spinBox, "valueModified");
        };

        CHECKED(openView(QStringLiteral("3D view")));
        QTRY_VERIFY(item("map3dAltitudeScaleFactorBox"));
        // For the boxes counting tenths these limits mean 0.5 to 8.0 here; the grid resolution
        // below is a whole number from 200 to 2000.
        QCOMPARE(item("map3dAltitudeScaleFactorBox")->property("from").toInt(), 5);
        QCOMPARE(item("map3dAltitudeScaleFactorBox")->property("to").toInt(), 80);
        QCOMPARE(item("map3dGridResolutionBox")->property("from").toInt(), 200);
        QCOMPARE(item("map3dGridResolutionBox")->property("to").toInt(), 2000);
        QCOMPARE(item("map3dLookSpeedFactorBox")->property("to").toInt(), 100);
        QCOMPARE(item("map3dMoveSpeedFactorBox")->property("from").toInt(), 5);
        QCOMPARE(item("map3dAltitudeScaleFactorBox")->property("displayText").toString(), QStringLiteral("1.5"));
        CHECKED(stepUp("map3dAltitudeScaleFactorBox"));
        // One step of a tenth from 1.5. QCOMPARE compares doubles approximately, so the rounding
        // of the division by ten does no harm.
        QCOMPARE(m_settings->map3dAltitudeScaleFactor(), 1.6);
        CHECKED(stepUp("map3dGridResolutionBox"));
        // The step is 100 here, from 500 to 600.
        QCOMPARE(m_settings->map3dGridResolution(), 600);
        CHECKED(stepUp("map3dMoveSpeedFactorBox"));
        QCOMPARE(m_settings->map3dMoveSpeedFactor(), 4.1);
        // Read first and compared inverted, so the check holds whatever the setting was; the value
        // read is written back at the end.
        const bool fix = m_settings->notPower2TextureFix();
        CHECKED(click(item("notPower2TextureFixSwitch")));
        QCOMPARE(m_settings->notPower2TextureFix(), !fix);

        CHECKED(openView(QStringLiteral("Offline hillshading")));
        QTRY_VERIFY(item("hillshadingFilterFactorBox"));
        QCOMPARE(item("hillshadingFilterFactorBox")->property("from").toInt(), 16);
        QCOMPARE(item("hillshadingFilterFactorBox")->property("to").toInt(), 64);
        CHECKED(stepUp("hillshadingFilterFactorBox"));
        QCOMPARE(m_settings->hillshadingFilterFactor(), 33);
        const bool download = m_settings->hillshadingAutomaticDownload();
        CHECKED(click(item("hillshadingAutomaticDownloadSwitch")));
        QCOMPARE(m_settings->hillshadingAutomaticDownload(), !download);

        // Back to the values the other tests expect.
        m_settings->set_map3dAltitudeScaleFactor(1.5);
        // These are the numbers the checks above start from: one step leads from 500 to 600, from
        // 4 to 4.1 and from 32 to 33.
        m_settings->set_map3dGridResolution(500);
        m_settings->set_map3dMoveSpeedFactor(4);
        m_settings->set_notPower2TextureFix(fix);
        m_settings->set_hillshadingFilterFactor(32);
        m_settings->set_hillshadingAutomaticDownload(download);
        QVERIFY(back());
        QTRY_VERIFY(pagesAt(1));
    }

    void controlsFadeAfterFiveSecondsAndAMouseMoveBringsThemBack()
    {
        QQuickItem *toolbar = item("topToolbar");
        QQuickItem *menuButton = item("leftMenuButton");
        // The pause runs on the animation clock, which can run a frame or two
        // apart from the wall clock: not faded before 4.5 s. A busy machine
        // only delays the fading, so no upper bound is checked.
        QElapsedTimer sinceSwitchedOn;
        // -1 until the fading begins. Opacity changes many times during a fade, and the guard
        // keeps the time of the first change only.
        qint64 fadingAfterMs = -1;
        // The moment is taken from the signal and not from polling, so the interval of QTRY does
        // not add to it. A change that ends at full opacity is not a fading and is ignored.
        const QMetaObject::Connection fading = connect(menuButton, &QQuickItem::opacityChanged, this, [&] {
            if (fadingAfterMs < 0 && menuButton->opacity() < 1.0)
                fadingAfterMs = sinceSwitchedOn.elapsed();
        });
        // Started before the setting is switched on. The measured time can then be longer than the
        // real pause but not shorter, which suits a check for a lower bound.
        sinceSwitchedOn.start();
        m_settings->set_fadeOutMainMenus(true);
        QTRY_VERIFY_WITH_TIMEOUT(fadingAfterMs >= 0, 2 * BusyMachine::TimeoutMs);
        // Only the beginning of the first fading is wanted; the controls change their opacity
        // again further down.
        disconnect(fading);
        QVERIFY2(fadingAfterMs >= 4500, qPrintable(QStringLiteral("faded after %1 ms").arg(fadingAfterMs)));
        QTRY_VERIFY_WITH_TIMEOUT(!toolbar->isVisible(), BusyMachine::TimeoutMs);
        QCOMPARE(menuButton->opacity(), 0.0);

        QQuickItem *map = item("mapNormal");
        // The first move may find the pointer already in the middle of the map. The second ends 10
        // and 5 pixels away from there, so at least one of them is a real movement.
        CHECKED(QuickClicks::mouseAt(QTest::MouseMove, map, QPointF(map->width() / 2, map->height() / 2)));
        CHECKED(QuickClicks::mouseAt(QTest::MouseMove, map, QPointF(map->width() / 2 + 10, map->height() / 2 + 5)));
        QTRY_COMPARE(menuButton->opacity(), 1.0);
        QVERIFY(toolbar->isVisible());
        // Switched off while the controls show and a new pause may already be running. That pause
        // must not end in a fading any more.
        m_settings->set_fadeOutMainMenus(false);
        // Longer than the pause, for a fading that must not come.
        QTest::qWait(5500);
        QCOMPARE(menuButton->opacity(), 1.0);
    }

    // A menu sliding out after a choice no longer takes clicks: the Back
    // button of the page just opened lies under the left one.
    void aMenuSlidingOutLetsClicksThrough_data()
    {
        // The value that currentMenu takes for the menu, followed by the label of a row whose
        // place on the screen is clicked.
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("entry");
        QTest::newRow("left") << 0 << "Maps";
        QTest::newRow("right") << 1 << "Track manager";
    }
    void aMenuSlidingOutLetsClicksThrough()
    {
        QFETCH(int, menu);
        QFETCH(QString, entry);
        QQuickItem *panel = item(menu == 0 ? "leftMenu" : "rightMenu");
        // A pop-up is not an item in Qt Quick, so it is looked up as a plain object and not by
        // item().
        QObject *popup = m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"));
        root()->setProperty("currentMenu", menu);
        // The open left menu starts at 0; the right one ends at the right edge. In a window 800
        // wide, a panel 300 wide would come to rest at 500.
        QTRY_COMPARE(panel->x(), menu == 0 ? 0.0 : qreal(m_window->width()) - panel->width());
        QVERIFY(waitUntilSettled(panel));
        QQuickItem *row = menuRow(panel, entry);
        QVERIFY(row);
        // No waiting between this line and the click: the panel has to be on its way out but still
        // above the clicked point.
        root()->setProperty("currentMenu", -1);
        // Still over the map at the start of its slide.
        const QPoint overTheMenu = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        // Guards the meaning of the test. If the panel had already left the point, the click would
        // reach the map even when a closing menu still took clicks.
        QVERIFY(panel->isVisible() && panel->contains(panel->mapFromScene(overTheMenu)));
        // A right click on the map opens the pop-up menu, so its opening proves that the click
        // passed the panel.
        CHECKED(QuickClicks::mouseAt(QTest::MouseClick, m_window->contentItem(), overTheMenu, Qt::RightButton, Qt::NoModifier,
                                     QuickClicks::Reach::AsItIs));
        QTRY_VERIFY(popup->property("opened").toBool());
        // Pop-up and panel both have to be gone before the next row opens its menu.
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_VERIFY(!panel->isVisible());
    }

    void closedMenusStayOutsideWhileTheWindowIsResized()
    {
        QQuickItem *left = item("leftMenu");
        QQuickItem *right = item("rightMenu");
        const QSize size = m_window->size();
        QCOMPARE(currentMenu(), -1);
        QTRY_VERIFY(!left->isVisible() && !right->isVisible());

        // Resized, the closed menus do not slide across the map; an open one keeps to its edge.
        QSignalSpy leftShown(left, &QQuickItem::visibleChanged);
        // The spies also catch a menu that shows for a moment only and is hidden again by the time
        // visibility is checked.
        QSignalSpy rightShown(right, &QQuickItem::visibleChanged);
        m_window->resize(size.width() + 160, size.height());
        // The window system carries out a resize later, so the new width is awaited before
        // positions are compared with it.
        QTRY_COMPARE(root()->property("width").toInt(), size.width() + 160);
        QTRY_VERIFY(right->x() >= m_window->width());
        // Longer than a menu's slide, for one that must not come.
        QTest::qWait(600);
        QCOMPARE(leftShown.count(), 0);
        QCOMPARE(rightShown.count(), 0);
        // The same with the right menu open: its x follows from the window width, so it has to
        // move in when the window gets 160 narrower again.
        root()->setProperty("currentMenu", 1);
        QTRY_COMPARE(right->x(), m_window->width() - right->width());
        m_window->resize(size);
        QTRY_COMPARE(root()->property("width").toInt(), size.width());
        QTRY_COMPARE(right->x(), m_window->width() - right->width());
        root()->setProperty("currentMenu", -1);
        QTRY_VERIFY(!right->isVisible());
    }

    void theLeftMenuInAUsersOrder()
    {
        // Left so by mapsOpensThePageAndAChosenMapShows(). The step "Reset map" below waits for
        // tiles of exactly this map.
        QCOMPARE(m_handler->mapNormal(), m_other);
        QVERIFY(pagesAt(1));
        // Receives the https addresses the program opens, so "Contact" can be checked without
        // starting a browser.
        OpenedUrls browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        // Declared after the receiver and therefore run before its destruction, also when a check
        // leaves the test early. Qt would otherwise keep an object that no longer exists as its
        // handler.
        const auto forgetHandler = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        const QString screenshot = m_home.filePath(QStringLiteral("menu screenshot.png"));
        const QGeoCoordinate typed(46.25, 7.5);

        // Returns the click as an action for a step. The label is captured by value, since the
        // parameter is gone by the time the step runs.
        const auto entry = [this](const QString &label) {
            return [this, label] { sideMenuClick(m_window, SideMenu::Left, label); };
        };
        // The checks share one convention: an empty string means satisfied, any other text says
        // what was found instead and ends up in the failure message.
        const auto page = [this](const QString &title) {
            return [this, title] {
                // Ready once the progress overlay has gone (the 3D view reads its heights first).
                if (!pagesAt(2) || m_handler->showProgressIndicator())
                    return QStringLiteral("no page ready");
                const QString shown = item("pageStack")->property("currentItem").value<QQuickItem *>()->property("title").toString();
                return shown == title ? QString() : QStringLiteral("the page \"%1\"").arg(shown);
            };
        };
        // Hides the member function of the same name within this test: here the button on the page
        // is clicked, not the Back key.
        const auto back = [this] {
            click(itemNamed(m_window, "pageBackButton", item("pageStack")->property("currentItem").value<QQuickItem *>()));
        };
        const auto onMap = [this] {
            if (pagesAt(1))
                return QString();
            // What a lost click may have met.
            QQuickItem *dialog = item("messageDialog");
            return QStringLiteral("a page over the map (%1 pages, moving %2, progress %3, message \"%4\")")
                .arg(pageDepth())
                .arg(item("pageStack")->property("busy").toBool())
                .arg(m_handler->showProgressIndicator())
                .arg(dialog->isVisible() ? dialog->property("text").toString() : QString());
        };
        // Meaningful only when the log is emptied in the action of the same step; tiles from
        // earlier steps would satisfy it at once.
        const auto tilesFetched = [this](const QString &path) {
            return [this, path] {
                return m_server.requests(path).isEmpty() ? QStringLiteral("no tile of %1 fetched").arg(path) : QString();
            };
        };
        // A row that does not exist counts as hidden, like one without height. The message names
        // the state that was found, not the wanted one: a row missing against expectation gives
        // its label followed by "hidden".
        const auto shows = [this](const QString &label, bool shown) {
            QQuickItem *row = leftMenuRow(label);
            return (row && row->height() > 0) == shown ? QString()
                                                       : QStringLiteral("\"%1\" %2").arg(label, shown ? "hidden" : "shown");
        };

        // Each step has a name, an action and a check, and starts from what the step before it
        // left. The order is therefore part of the test, and a step that opens a page is followed
        // by one that returns to the map. The lambdas refer to locals, which is fine because
        // runSteps() is called within this function.
        const QVector<Step> steps = {
            // A click beside an open pop-up menu only closes it.
            {"the map's pop-up menu, then a click on the left menu's button",
             [this] {
                 QQuickItem *map = item("mapNormal");
                 CHECKED(clickAt(map, QPointF(map->width() / 2, map->height() / 2), Qt::RightButton));
                 QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"))->property("opened").toBool());
                 click(item("leftMenuButton"));
             },
             [this] {
                 if (m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"))->property("visible").toBool())
                     return QStringLiteral("the pop-up menu is open");
                 // Had the click reached the button below, currentMenu would be 0.
                 return currentMenu() == -1 ? QString() : QStringLiteral("the click went through to the button");
             }},
            {"Maps", entry(QStringLiteral("Maps")), page(QStringLiteral("Maps"))},
            {"Back", back, onMap},
            {"Map styles", entry(QStringLiteral("Map styles")), page(QStringLiteral("Styles"))},
            {"Back", back, onMap},
            {"Overlays", entry(QStringLiteral("Overlays")), page(QStringLiteral("Overlays"))},
            {"Back", back, onMap},
            // Online maps have no style of their own.
            {"an overlay map loaded", [this] { m_handler->loadMap(m_overlay, 1); },
             [&] {
                 // The three results are joined, so one message can name several wrong entries.
                 QString problem = shows(QStringLiteral("Reset map style"), false)
                     + shows(QStringLiteral("Reset overlay style"), false) + shows(QStringLiteral("Reset overlay"), true);
                 return m_settings->lastOverlayMapId() == m_overlay->dbRowId() ? problem : QStringLiteral("no overlay stored");
             }},
            {"Reset map", [&] { m_server.clearRequests(); entry(QStringLiteral("Reset map"))(); },
             tilesFetched(QStringLiteral("/other/"))},
            {"Reset overlay", [&] { m_server.clearRequests(); entry(QStringLiteral("Reset overlay"))(); },
             tilesFetched(QStringLiteral("/overlay/"))},
            {"Remove overlay map", entry(QStringLiteral("Remove overlay map")),
             [&] {
                 // An id of 0 or below stands for no stored map, like the -1 written in
                 // initTestCase().
                 return !m_handler->mapOverlay() && m_settings->lastOverlayMapId() <= 0
                     ? shows(QStringLiteral("Reset overlay"), false) : QStringLiteral("the overlay is still there");
             }},
            {"Save screenshot, a file chosen", [&] { answerFileDialog(screenshot); entry(QStringLiteral("Save screenshot"))(); },
             [&] {
                 // The answer to the file dialog is prepared before the entry is clicked, because
                 // the click is what opens the dialog. A file that is missing or cannot be decoded
                 // gives a null image.
                 const QImage saved(screenshot);
                 return saved.isNull() ? QStringLiteral("no picture in %1").arg(screenshot) : QString();
             }},
            {"3D view", entry(QStringLiteral("3D view")), page(QStringLiteral("3D view"))},
            {"Back", back, onMap},
            {"Search", entry(QStringLiteral("Search")), page(QStringLiteral("Search"))},
            {"Back", back, onMap},
            {"a search result", [this] {
                 // Puts a result straight into the list, so the entry for clearing it can be
                 // tested without a search over the network.
                 m_handler->getAddressSearchResults()->append(new SearchResult(QStringLiteral("Lake"), QGeoCoordinate(46.2, 7.3)));
             },
             [&] { return shows(QStringLiteral("Clear search result"), true); }},
            {"Clear search result", entry(QStringLiteral("Clear search result")),
             [&] {
                 return m_handler->getAddressSearchResults()->count() == 0 ? shows(QStringLiteral("Clear search result"), false)
                                                                           : QStringLiteral("results left");
             }},
            {"Search route", entry(QStringLiteral("Search route")),
             [this] {
                 // The entry has two effects, and both are required: the drawing mode and the
                 // dialog that explains it.
                 return root()->property("routeDrawingEnabled").toBool() && item("messageDialog")->isVisible()
                     ? QString() : QStringLiteral("no route drawing with its explanation");
             }},
            {"the explanation's Ok, then the cross", [this] {
                 // The dialog has to be gone before the cross is clicked, since it would otherwise
                 // take the click.
                 CHECKED(click(item("messageAcceptButton")));
                 QTRY_VERIFY(!item("messageDialog")->isVisible());
                 click(item("cancelDrawingButton"));
             },
             [&] { return root()->property("routeDrawingEnabled").toBool() ? QStringLiteral("still drawing") : shows(QStringLiteral("Search route"), true); }},
            {"Goto coordinate", entry(QStringLiteral("Goto coordinate")),
             [this] { return item("coordinateDialog")->isVisible() ? QString() : QStringLiteral("no dialog"); }},
            {"a place typed, Ok", [&] {
                 // QString::number() writes a decimal point in any locale, and 46.25 and 7.5 come
                 // through its six digits unchanged.
                 item("latitudeField")->setProperty("text", QString::number(typed.latitude()));
                 item("longitudeField")->setProperty("text", QString::number(typed.longitude()));
                 click(item("coordinateOkButton"));
             },
             [&] {
                 // The distance is in metres. One metre leaves room for rounding in the map, and
                 // the dialog has to be closed as well.
                 const double off = item("mapNormal")->property("center").value<QGeoCoordinate>().distanceTo(typed);
                 return !item("coordinateDialog")->isVisible() && off < 1 ? QString() : QStringLiteral("the map %1 m away").arg(off);
             }},
            {"Settings", entry(QStringLiteral("Settings")), page(QStringLiteral("General"))},
            {"Back", back, onMap},
            {"Help", entry(QStringLiteral("Help")), page(QStringLiteral("Help"))},
            {"Back", back, onMap},
            {"Contact", entry(QStringLiteral("Contact")),
             [&] {
                 // Compares the whole list, so an address opened twice fails like one not opened
                 // at all.
                 return browser.urls == QList<QUrl>{QUrl(m_handler->contactPageUrl())}
                     ? QString() : QStringLiteral("%1 pages opened").arg(browser.urls.size());
             }},
        };
        const QString problem = runSteps(steps);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void theGeometryComesBackAtTheNextStart()
    {
        const QRect available = m_window->screen()->geometry();
        // A position and size chosen by the test, inside the screen, so finding them again cannot
        // be a coincidence of the default placement.
        const QRect placed(available.x() + 40, available.y() + 30, 640, 480);
        m_window->setGeometry(placed);
        QTRY_COMPARE(m_window->geometry(), placed);
        // Closing stores the geometry; restart() then reads the settings anew, so the values
        // compared next come from the store and not from memory.
        m_window->close();
        restart();
        QCOMPARE(m_settings->mainWindowSize(), placed.size());

        m_window = start(m_app);
        QVERIFY(m_window);
        QTRY_COMPARE(m_window->geometry(), placed);

        // A place that no screen shows any more: the window opens in the middle of the screen.
        m_window->close();
        restart();
        // Written into the fresh settings before start(), which places the window by them.
        m_settings->set_mainWindowPosition(QPoint(available.right() + 2000, available.bottom() + 2000));
        m_window = start(m_app);
        QVERIFY(m_window);
        // Only the middle of the window has to lie on the screen. The size is kept, as only the
        // position has become useless.
        QTRY_VERIFY(available.contains(m_window->geometry().center()));
        QCOMPARE(m_window->size(), placed.size());

        // The maximised state.
        m_window->showMaximized();
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        m_window->close();
        restart();
        QVERIFY(m_settings->mainWindowMaximized());
        m_window = start(m_app);
        QVERIFY(m_window);
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);

        // Maximised while the program runs, the window stays so when the
        // interface is built again (a new tile size), which closes no window.
        m_window->showNormal();
        // The window is first closed in its normal state, so that the store says "not maximised".
        // The value found at the end can then only come from the change made while the program
        // runs.
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
        m_window->close();
        restart();
        QVERIFY(!m_settings->mainWindowMaximized());
        m_window = start(m_app);
        QVERIFY(m_window);
        m_window->showMaximized();
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        QVERIFY(rebuildInterface());
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        // No window was closed since showMaximized(), so the setting must have been written by the
        // change of state or by the rebuilding.
        QVERIFY(m_settings->mainWindowMaximized());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
