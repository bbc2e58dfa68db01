// The settings pages and the help page in the real window under Xvfb, driven
// with the mouse: the pages of tracks, waypoints and Mapsforge maps store
// what their controls set, numbers typed into their spin boxes in English and
// German notation are stored, the map scale and the Mapsforge scales reach the
// map, the categories list its icons, the help page checks for updates
// against the loopback server, "Mapsforge advanced" queues a map from
// the folders of a Mapsforge download server, and a list box's list that a
// long operation closes under the pointer passes the click meant for it to
// nothing.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "MapViewTestSupport.h"
#include "TileFileFixtures.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <MapFileObject.h>
#include <MapManagerObject.h>

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtPlugin>

// Runs the program's real main window and works its settings and help pages with mouse and keys.
// Most cases follow one path: a helper goes through the left menu and the page's own menu, a
// control is found by object name and operated, the live setting is polled, and after the page is
// closed the settings file is read back. The cases share one window, one settings object and one
// loopback server, so a value that one case changes can reach the next. The case that rebuilds the
// interface replaces the window and handler pointers and therefore has to run last.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace MapViewTestSupport;

// Qt Test runs the private slots in the order they are declared, and several cases depend on it:
// the list-closing case expects a tile size of 256, which the last case changes to 1024. Put new
// cases before that last one.
class TestMainWindowSettings : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Its address goes into the environment before the window starts, so it has to be listening by
    // then.
    LoopbackHttpServer m_server;
    // Fetched once in initTestCase(). Unlike m_window and m_handler, it stays in use unchanged
    // after the interface has been rebuilt.
    GlobalSettings *m_settings = nullptr;

    // Looks the item up anew in the present m_window on each call, so it keeps working once
    // m_window points to another window. Item pointers kept from an earlier call do not.
    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    // Depth 1 is the map alone, depth 2 the map with a page opened from the left menu.
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    // A QML function hands its result back as a QVariant. If the call cannot be made, the variant
    // stays invalid and the result is false, which closePages() reports as a failure.
    bool back()
    {
        QVariant used;
        QMetaObject::invokeMethod(m_window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));
        return used.toBool();
    }

    /// Opens the left menu and clicks its entry @p label, as a user does.
    void chooseInLeftMenu(const QString &label)
    {
        CHECKED(click(item("leftMenuButton")));
        // Value 0 stands for the left menu. The menu then still slides in, so its x must reach 0
        // before a row is looked for; a click aimed at a moving row could land beside it.
        QTRY_COMPARE(m_window->property("currentMenu").toInt(), 0);
        QTRY_COMPARE(item("leftMenu")->x(), 0.0);
        QQuickItem *row = menuRow(item("leftMenu"), label);
        QVERIFY(row);
        CHECKED(click(row));
        // Expects to start from depth 1. Waiting for the progress indicator as well keeps the
        // caller from clicking while the program is still busy.
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// Clicks the entry @p label of the open page's own menu.
    void chooseInPageMenu(const QString &label)
    {
        QQuickItem *entry = nullptr;
        // The row is looked up again on each poll, because the page may still be making its menu.
        // A row without height is not laid out yet and offers no place to click.
        QTRY_VERIFY((entry = menuRow(item("managerMenu"), label)) && entry->height() > 0);
        CHECKED(click(entry));
        // The title has to equal the label clicked, so the label must be passed in the interface's
        // language; openSettings() translates it for that reason.
        QTRY_COMPARE(currentPage()->property("title").toString(), label);
    }

    /// Opens the settings view named @p view in English, in the interface's language.
    void openSettings(const QString &view)
    {
        // Menu rows are found by their visible text, so both names go through the translation
        // contexts of the interface. In English the lookup gives the source text itself; after
        // selectLanguage("de") it gives the German label.
        CHECKED(chooseInLeftMenu(QCoreApplication::translate("MainLeftMenuEntries", "Settings")));
        chooseInPageMenu(QCoreApplication::translate("SettingsPage", view.toUtf8().constData()));
    }

    /// The Back key closes the page shown.
    void closePages()
    {
        // The page stack is busy while a transition runs, and the back step waits for its end. One
        // step has to be enough, since choosing an entry in the page's menu leaves the depth at 2.
        // At depth 1 nothing is pressed, so the helper can be called with no page open.
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        if (!pagesAt(1))
            QVERIFY(back());
        QTRY_VERIFY(pagesAt(1));
    }

    /// A visible control named @p name, waited for.
    QQuickItem *control(const char *name)
    {
        // The lambda captures this pointer by reference, so it holds the latest lookup when the
        // wait ends. After a timeout that is null if no such item exists, or the item itself if it
        // is there but hidden or without height; the warning tells of both.
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = item(name)) && found->isVisible() && found->height() > 0; },
                             BusyMachine::TimeoutMs))
            qWarning("no visible control %s", name);
        return found;
    }

    /// Clicks the up arrow of the spin box named @p name.
    void stepUp(const char *name)
    {
        QQuickItem *box = control(name);
        QVERIFY(box);
        // "up" is the grouped property of a Quick Controls spin box and its indicator is the arrow
        // item. Clicking that item changes the value by one step through the control's own input
        // handling, as setting the value from here would not.
        auto *indicator = box->property("up").value<QObject *>()->property("indicator").value<QQuickItem *>();
        click(indicator);
    }

    /// Types @p text over the whole text of the spin box named @p name and presses Enter.
    void typeInto(const char *name, const QString &text)
    {
        QQuickItem *box = control(name);
        QVERIFY(box);
        // The namespace has to be written out: this member has the same name and hides the
        // function that the using directive brings in.
        CHECKED(MainWindowTestSupport::typeInto(box->property("contentItem").value<QQuickItem *>(), text));
        // A spin box takes typed text over as its value when editing is finished, which Return
        // does. Without it the setting would keep its old value.
        QTest::keyClick(m_window, Qt::Key_Return);
    }

    /// The entry @p text of the open list of the list box @p box, once its list has made it; null before.
    static QQuickItem *entryOfOpenList(QQuickItem *box, const QString &text)
    {
        // The popup's content item is the list view, and the rows are children of that view's own
        // content item. Rows exist there only once the view has created them, so callers poll this
        // function. A child without a "text" property gives an empty string and is passed over.
        auto *list = box->property("popup").value<QObject *>()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (row->property("text").toString() == text)
                return row;
        }
        return nullptr;
    }

    // The cases read the values in this file as JSON strings, numbers and switches included: a
    // line width of 5 is compared as "5".
    QJsonObject storedSettings() { return storedSettingsIn(m_home); }

    void screenshot(const QString &name)
    {
        // mkpath() also succeeds when the folder is already there, so each screenshot can ask for
        // it.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    // Needs the city.map file that initTestCase() writes. Caching is switched on so that tiles of
    // an old scale really are in a cache when the scale changes. Each call saves a further map
    // object.
    MapFileObject *cityMap()
    {
        auto *map = new MapFileObject(-1, MapFileObject::MapType_Mapsforge);
        map->set_name(QStringLiteral("City"));
        map->set_mapFilePath(m_files.filePath(QStringLiteral("city.map")));
        map->set_supportsCaching(true);
        map->set_cacheSize(100);
        m_handler->saveMapObject(map);
        return map;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the user folders are prepared before the settings object is fetched,
        // and the server's address is in the environment before the window starts.
        QVERIFY(prepareUserFolders());
        QVERIFY(m_files.isValid());
        QVERIFY(TileFileFixtures::writeCity(m_files.filePath(QStringLiteral("city.map"))));
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
    }

    // The application is held by the base class, whose members are destroyed after those of this
    // class. Ending it here makes sure the server and the temporary folder still exist while it
    // shuts down.
    void cleanupTestCase() { m_app.reset(); }

    // Runs before each case and also before each row of a data table, so rows start from the same
    // view. The settings that earlier rows changed are a matter for the cases themselves.
    void init() { bringToKnownState(m_window); }

    void theNewPagesSitInTheSettingsMenu()
    {
        CHECKED(chooseInLeftMenu(QStringLiteral("Settings")));
        auto *model = item("managerMenu")->property("model").value<BaseMenuItemListModel *>();
        QStringList labels;
        // Hidden entries are left out, so the list below holds what a user sees. It is compared as
        // a whole: a new, moved or renamed entry, or one in another section, has to be entered
        // there too.
        for (BaseMenuItem *entry : model->toList()) {
            if (entry->visible())
                labels << entry->section() + QStringLiteral(": ") + entry->label();
        }
        QCOMPARE(labels, (QStringList{
                             "Settings: General", "Settings: Elevation data",
                             "Tracks and waypoints: Tracks and Routes", "Tracks and waypoints: Waypoints",
                             "Tracks and waypoints: Edit track categories",
                             "Tracks and waypoints: Edit waypoint categories", "Tracks and waypoints: Live tracking",
                             "Maps: Map settings", "Maps: Mapsforge", "Maps: Offline hillshading", "Maps: 3D view",
                             "Track recording: GPS settings", "Track recording: Trip computer",
                             "Track recording: Bluetooth devices", "Track recording: Misc"}));
        closePages();
    }

    void eachPageStoresWhatItsControlSets_data()
    {
        // A switch is clicked once, so "expected" has to be the opposite of the value it has when
        // the row runs; for a spin box it is the value one step up. A changed default therefore
        // needs a changed row.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QByteArray>("controlName");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("open an imported track") << "Tracks and Routes" << QByteArray("openTrackAfterLoadingSwitch")
                                                << QByteArray("openTrackAfterLoading") << QVariant(true);
        QTest::newRow("line width") << "Tracks and Routes" << QByteArray("defaultTrackLineWidthBox")
                                    << QByteArray("defaultTrackLineWidth") << QVariant(5);
        QTest::newRow("waypoint page on add") << "Waypoints" << QByteArray("showWaypointDialogOnAddSwitch")
                                              << QByteArray("showWaypointDialogOnAdd") << QVariant(false);
        QTest::newRow("photo markers") << "Waypoints" << QByteArray("showPhotoForPhotoWaypointsSwitch")
                                       << QByteArray("showPhotoForPhotoWaypoints") << QVariant(false);
        // Read while the table is built, which happens after initTestCase() has set m_settings.
        // With a factor of 1.0 the row expects 1.1 after one click.
        QTest::newRow("text scale") << "Mapsforge" << QByteArray("mapsforgeTextScaleFactorBox")
                                    << QByteArray("mapsforgeTextScaleFactor")
                                    << QVariant(m_settings->mapsforgeTextScaleFactor() + 0.1);
        QTest::newRow("compass") << "General" << QByteArray("compassVisibleSwitch") << QByteArray("compassVisible")
                                 << QVariant(false);
        QTest::newRow("night mode") << "Map settings" << QByteArray("nightModeEnabledSwitch")
                                    << QByteArray("nightModeEnabled") << QVariant(true);
        QTest::newRow("copy imports") << "Map settings" << QByteArray("copyFilesAlwaysToLocalDirectorySwitch")
                                      << QByteArray("copyFilesAlwaysToLocalDirectory") << QVariant(true);
        // The control's name does not follow from the key here, which is why the table has a
        // column for each.
        QTest::newRow("parallel requests") << "Live tracking" << QByteArray("maxParallelRequestsBox")
                                           << QByteArray("maxParallelBackgroundRequests")
                                           << QVariant(m_settings->maxParallelBackgroundRequests() + 1);
    }

    void eachPageStoresWhatItsControlSets()
    {
        QFETCH(QString, view);
        QFETCH(QByteArray, controlName);
        QFETCH(QByteArray, key);
        QFETCH(QVariant, expected);

        CHECKED(openSettings(view));
        QQuickItem *toggle = control(controlName.constData());
        QVERIFY(toggle);
        // Asks the meta-object by class name, so no private Qt Quick header is needed. A spin box
        // is stepped by its arrow; everything else in the table is a switch and is clicked.
        if (toggle->inherits("QQuickSpinBox"))
            CHECKED(stepUp(controlName.constData()));
        else
            CHECKED(click(toggle));
        // The live setting is checked before the file, so a failure tells whether the control or
        // the storing is at fault. The row does not put the value back.
        QTRY_COMPARE(m_settings->property(key.constData()), expected);
        CHECKED(screenshot(QStringLiteral("settings-") + QString::fromLatin1(key)));

        // Leaving the page writes the store.
        CHECKED(closePages());
        const QJsonValue stored = storedSettings().value(QString::fromLatin1(key));
        // A missing key gives an undefined value, which would turn into an empty string or 0
        // below. Checking it first makes the failure name the key.
        QVERIFY2(!stored.isUndefined(), key.constData());
        // Fractions are compared as numbers, since one value can be written in more than one way
        // as text. Switches and whole numbers have a single form, such as "true" or "5".
        if (expected.type() == QVariant::Double)
            QCOMPARE(stored.toString().toDouble(), expected.toDouble());
        else
            QCOMPARE(stored.toString(), expected.toString());
    }

    void aTypedNumberIsStored_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        // Fills in the box's name from the key unless one is given: "mapScaleFactor" gives
        // "mapScaleFactorBox". Only the row for the parallel requests has to name its box.
        const auto row = [](const char *name, const char *language, const char *view, const char *key,
                            const char *typed, double expected, const char *box = nullptr) {
            QTest::newRow(name) << QString::fromLatin1(language) << QString::fromLatin1(view)
                                << (box ? QByteArray(box) : QByteArray(key) + "Box") << QByteArray(key)
                                << QString::fromLatin1(typed) << expected;
        };
        row("map scale", "en", "Map settings", "mapScaleFactor", "2.3", 2.3);
        // Input outside the range is not refused but brought to the nearest limit: 9.5 becomes
        // 4.0, and 0.2 in the next row becomes 0.5.
        row("map scale above the range", "en", "Map settings", "mapScaleFactor", "9.5", 4.0);
        row("map scale below the range", "en", "Map settings", "mapScaleFactor", "0.2", 0.5);
        row("waypoint icon scale", "en", "Waypoints", "waypointScaleFactor", "1.7", 1.7);
        row("3D look speed", "en", "3D view", "map3dLookSpeedFactor", "3.6", 3.6);
        row("3D altitude above the range", "en", "3D view", "map3dAltitudeScaleFactor", "12", 8);
        row("whole number", "en", "Live tracking", "maxParallelBackgroundRequests", "7", 7, "maxParallelRequestsBox");
        // German notation has a decimal comma, so "2,3" has to be read as 2.3.
        row("German map scale", "de", "Map settings", "mapScaleFactor", "2,3", 2.3);
        row("German Mapsforge symbol scale", "de", "Mapsforge", "mapsforgeUserScaleFactor", "1,8", 1.8);
        row("German 3D altitude", "de", "3D view", "map3dAltitudeScaleFactor", "6,4", 6.4);
    }

    void aTypedNumberIsStored()
    {
        QFETCH(QString, language);
        QFETCH(QString, view);
        QFETCH(QByteArray, box);
        QFETCH(QByteArray, key);
        QFETCH(QString, typed);
        QFETCH(double, expected);

        const QVariant before = m_settings->property(key.constData());
        // Puts the value and the language back however the case ends, also when a failed check
        // returns early. The guard is declared after the variables it refers to, so it runs while
        // they still exist.
        const auto restore = qScopeGuard([&] {
            m_settings->setProperty(key.constData(), before);
            m_settings->selectLanguage(QString());
        });
        // Chosen before the page opens, because openSettings() finds its menu entries by their
        // translated text.
        m_settings->selectLanguage(language);
        CHECKED(openSettings(view));
        CHECKED(typeInto(box.constData(), typed));
        QTRY_COMPARE(m_settings->property(key.constData()).toDouble(), expected);
        CHECKED(screenshot(QStringLiteral("settings-typed-%1-%2").arg(language, QString::fromLatin1(key))));

        // Leaving the page writes the store.
        CHECKED(closePages());
        const QJsonValue stored = storedSettings().value(QString::fromLatin1(key));
        QVERIFY2(!stored.isUndefined(), key.constData());
        QCOMPARE(stored.toString().toDouble(), expected);
    }

    void theMapScaleFactorScalesTheMapToTheWindow()
    {
        CHECKED(openSettings(QStringLiteral("Map settings")));
        // Five clicks from 1 to 1.5, so the box moves by 0.1 a click. The factor has to be 1 at
        // the start.
        for (int step = 0; step < 5; ++step)
            CHECKED(stepUp("mapScaleFactorBox"));
        QTRY_COMPARE(m_settings->mapScaleFactor(), 1.5);
        CHECKED(closePages());
        // The map, scaled, still covers the whole window and no more.
        QQuickItem *container = item("mapNormal")->parentItem();
        QCOMPARE(container->scale(), 1.5);
        // The container shrinks by the factor by which it is scaled up: in a window 900 wide it is
        // 600 wide, and 600 × 1.5 is 900 again. Rounding absorbs sizes that do not divide evenly.
        QTRY_COMPARE(qRound(container->width() * container->scale()), m_window->width());
        QTRY_COMPARE(qRound(container->height() * container->scale()), m_window->height());
        CHECKED(screenshot(QStringLiteral("settings-map-scale-factor")));
        // Later cases expect an unscaled map, so the factor goes back and the container's full
        // width is waited for.
        m_settings->set_mapScaleFactor(1);
        QTRY_COMPARE(qRound(container->width()), m_window->width());
    }

    void mapsforgeScalesReachTheTilesOnShow()
    {
        // The table of page controls has a row that turns night mode on and does not restore it,
        // so this case sets what it needs itself.
        m_settings->set_nightModeEnabled(false);
        MapFileObject *city = cityMap();
        m_handler->loadMap(city, 0);
        const QVector<QPair<int, int>> tiles = TileFileFixtures::cityTiles(16);
        const QPair<int, int> middle = tiles.at(tiles.size() / 2);
        QQuickItem *map = item("mapNormal");
        map->setProperty("zoomLevel", 16);
        map->setProperty("center", QVariant::fromValue(tileCorner(16, middle.first + 1, middle.second + 1)));
        // Rendered, and the same on two grabs in a row.
        QImage before;
        // The first pass cannot succeed, as "before" is still a null image then. At least two
        // grabs, 300 ms apart, have to agree, and a uniform one does not count because nothing is
        // drawn on it yet.
        QVERIFY(QTest::qWaitFor([&] {
            const QImage shot = grabItem(map, QStringLiteral("settings-mapsforge-before"));
            const bool settled = !isUniform(shot) && shot == before;
            before = shot;
            QTest::qWait(300);
            return settled;
        }, BusyMachine::TimeoutMs));

        CHECKED(openSettings(QStringLiteral("Mapsforge")));
        // Ten clicks of 0.1 lead from 1 to about 2. The check asks for more than 1.9, so a missing
        // click fails while a small rounding error in the sum does not.
        for (int step = 0; step < 10; ++step)
            CHECKED(stepUp("mapsforgeUserScaleFactorBox"));
        QTRY_VERIFY(m_settings->mapsforgeUserScaleFactor() > 1.9);
        CHECKED(closePages());
        // The cached tiles of the old scale are dropped and the view is rendered anew.
        QImage after;
        QVERIFY2(QTest::qWaitFor([&] {
            const QImage shot = grabItem(map, QStringLiteral("settings-mapsforge-after"));
            // Both conditions are needed. The old picture may stay up for a while and would count
            // as settled by itself, and a half-drawn one would differ from "before" without being
            // final.
            const bool settled = shot == after && differingShare(before, shot, 8) > 0.05;
            after = shot;
            QTest::qWait(300);
            return settled;
        }, BusyMachine::TimeoutMs), "the tiles on show keep the old scale");
        // Undoes the scale and closes the map, so that the following cases start without either.
        m_settings->set_mapsforgeUserScaleFactor(1);
        m_handler->unloadMap(0);
    }

    void aPhotoWaypointShowsItsPhotoWhileTheSettingAsks()
    {
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::magenta);
        // The waypoint stores only the file's name, which is resolved against the icon folder, so
        // the photo has to be saved there.
        QVERIFY(photo.save(QDir(m_settings->defaultIconPath()).filePath(QStringLiteral("wpphoto.png"))));
        TrackManagerObject *tracks = m_handler->getTrackManager();
        auto *track = new GpsTrack(QDateTime::currentMSecsSinceEpoch(), QStringLiteral("Photos"));
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(track));
        // Unloaded after being stored, so that opening it in the map has to load it again. That
        // may take a moment, hence the wait before a waypoint is added to it.
        track->unload();
        tracks->append(track);
        tracks->openGpsTrackInMap(track);
        QTRY_VERIFY(track->loaded());
        TrackWaypoint *waypoint = m_handler->createNewEmptyWaypoint();
        waypoint->set_latitude(47);
        waypoint->set_longitude(8);
        waypoint->set_attachment2(QStringLiteral("wpphoto.png"));
        m_handler->addWaypointPoint(waypoint, track);
        QQuickItem *marker = nullptr;
        QTRY_VERIFY((marker = item("waypointMarker")) != nullptr);
        // Reads the address of the image inside the marker at the time of the call, so the same
        // lambda serves before and after the setting changes.
        const auto shown = [&] {
            return marker->property("sourceItem").value<QQuickItem *>()->property("source").toUrl().toString();
        };
        const QString photoAddress = m_settings->convertIconPathToFullPath(QStringLiteral("wpphoto.png"));
        // Set explicitly, because a row of the control table leaves this setting off. The click
        // further down then has to turn it off, not on.
        m_settings->set_showPhotoForPhotoWaypoints(true);
        QTRY_COMPARE(shown(), photoAddress);

        CHECKED(openSettings(QStringLiteral("Waypoints")));
        CHECKED(click(control("showPhotoForPhotoWaypointsSwitch")));
        QVERIFY(!m_settings->showPhotoForPhotoWaypoints());
        CHECKED(closePages());
        QTRY_COMPARE(shown(), m_settings->convertIconPathToFullPath(m_settings->defaultWaypointIcon()));
        track->unload();
    }

    void theCategoriesPageShowsAnIconInEveryRow()
    {
        CHECKED(openSettings(QStringLiteral("Edit track categories")));
        QQuickItem *list = control("categoryList");
        QVERIFY(list);
        // Waits until the list is filled; before that, there would be few rows or none to look at.
        QTRY_VERIFY(list->property("count").toInt() > 30);
        QQuickItem *button = control("newCategoryButton");
        QVERIFY(button);
        const auto rows = [&] {
            QList<QQuickItem *> found;
            // A list view creates rows only around the part in view, so this gives the rows near
            // the present position and not the whole list. The checks are therefore made at the
            // top and again at the end.
            for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (row->objectName() == QLatin1String("categoryRow") && row->isVisible())
                    found << row;
            }
            return found;
        };
        // Every row from the top to the end of the list: its icon loaded.
        for (bool atEnd : {false, true}) {
            if (atEnd)
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
            // The lambda is called within the macro's argument, so each poll collects the rows
            // afresh; scrolling replaces them, and icons may finish loading late.
            QTRY_VERIFY([&] {
                for (QQuickItem *row : rows()) {
                    // The icon has to be the first child of its row. A row without children gives
                    // null here and counts as not ready.
                    QQuickItem *icon = row->childItems().value(0);
                    if (!icon || icon->property("status").toInt() != 1 /* Image.Ready */)
                        return false;
                }
                // Without this, a list that shows no rows yet would pass, as the loop would find
                // nothing wrong.
                return !rows().isEmpty();
            }());
            CHECKED(screenshot(atEnd ? QStringLiteral("settings-categories-end") : QStringLiteral("settings-categories")));
        }
        // The last row ends above the button.
        QList<QQuickItem *> shown = rows();
        // The order of child items says nothing about their place on screen, so the rows are
        // sorted by y to find the lowest.
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        const qreal lastBottom = shown.last()->mapToScene(QPointF(0, shown.last()->height())).y();
        const qreal clipBottom = list->mapToScene(QPointF(0, list->height())).y();
        // A row may reach below the list's edge, where it is cut off, so the smaller value is
        // where it visibly ends. With a row ending at 620, the list at 600 and the button starting
        // at 610, 600 counts and the check holds.
        QVERIFY(qMin(lastBottom, clipBottom) <= button->mapToScene(QPointF()).y());
        closePages();
    }

    void helpChecksForUpdates()
    {
        m_server.route(QStringLiteral("/checkupdates.php"),
                       LoopbackHttpServer::Response::withBody(
                           "application/json", "{\"version\": 101, \"url\": \"https://example.org/new\"}"));
        CHECKED(chooseInLeftMenu(QStringLiteral("Help")));
        QQuickItem *button = control("checkForUpdatesButton");
        QVERIFY(button);
        CHECKED(click(button));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        // The server's answer names version 101, which the program has to take as no newer than
        // itself.
        QCOMPARE(dialog->property("text").toString(), QStringLiteral("The latest version of Ombrelin is already installed."));
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Success"));
        QCOMPARE(m_server.requests(QStringLiteral("/checkupdates.php")).size(), 1);
        CHECKED(screenshot(QStringLiteral("help-update-check")));
        CHECKED(click(item("messageAcceptButton")));
        QTRY_VERIFY(!dialog->isVisible());
        closePages();
    }

    /// The tile size list open with the pointer on "512" when a long operation (a download's import) disables
    /// the page and closes the list: the click meant for "512" neither picks it nor presses the "−" of the map
    /// scale factor that lies under it now; the settings file keeps both.
    void aListClosedUnderThePointerPassesItsClickToNothing()
    {
        // The case ends by requiring exactly 1.0, so it does not rely on what earlier cases left
        // behind.
        m_settings->set_mapScaleFactor(1);
        CHECKED(openSettings(QStringLiteral("Map settings")));
        QQuickItem *box = control("tileSizeBox");
        QVERIFY(box);
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("256"));
        CHECKED(click(box));
        QObject *popup = box->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = entryOfOpenList(box, QStringLiteral("512"))));
        // The list may still be moving as it opens. The point is worked out from positions on
        // screen, so both items have to be at rest first.
        QVERIFY(waitUntilSettled(entry));
        QQuickItem *scale = control("mapScaleFactorBox");
        QVERIFY(scale);
        auto *minus = scale->property("down").value<QObject *>()->property("indicator").value<QQuickItem *>();
        QVERIFY(waitUntilSettled(minus));
        // On "512", above the "−" of the map scale factor.
        const QPointF overMinus = minus->mapToScene(QPointF(minus->width() / 2, minus->height() / 2));
        // Takes x from the "−" and y from the "512" row. The two checks below make sure the point
        // lies in both items; if the layout changes so that they no longer overlap, the case fails
        // instead of testing nothing.
        const QPoint aimedAt = QPointF(overMinus.x(), entry->mapToScene(QPointF(0, entry->height() / 2)).y()).toPoint();
        QVERIFY(entry->contains(entry->mapFromScene(aimedAt)));
        QVERIFY(minus->contains(minus->mapFromScene(aimedAt)));
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, aimedAt));

        // Beginning the operation is what makes the list close, with the pointer still resting on
        // the entry.
        const LongOperationRunner::Operation import = m_handler->longOperations().begin(NamedWork::asWritten(QStringLiteral("Importing")));
        QTRY_VERIFY(!popup->property("visible").toBool());
        m_handler->longOperations().end(import);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        // The box under the pointer has to be enabled again before the click. While disabled it
        // would ignore the press anyway, and the case would prove nothing.
        QTRY_VERIFY(scale->isEnabled());
        CHECKED(screenshot(QStringLiteral("settings-list-closed-under-the-pointer")));

        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, aimedAt));
        QCOMPARE(m_settings->mapScaleFactor(), 1.0);
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("256"));
        QVERIFY(!popup->property("visible").toBool());
        CHECKED(closePages());
        // The file is read after the page is closed, because leaving the page is what writes it.
        QCOMPARE(storedSettings().value(QStringLiteral("mapScaleFactor")).toString().toDouble(), 1.0);
        QCOMPARE(storedSettings().value(QStringLiteral("tileSize")).toString(), QStringLiteral("256"));
        QCOMPARE(m_settings->tileSize(), 256);
    }

    // Last: the interface is built anew.
    void aNewTileSizeRebuildsTheMapsWhereTheViewWas()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && tile.save(&buffer, "PNG"));
        // One route answers for all tile addresses below this path with the same picture, so the
        // case can tell tiles apart only by the addresses asked for.
        m_server.route(QStringLiteral("/tiles/"), LoopbackHttpServer::Response::withBody("image/png", png));
        auto *online = new MapFileObject(-1, MapFileObject::MapType_Online);
        online->set_name(QStringLiteral("Loopback tiles"));
        online->set_mapFilePath(m_server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        m_handler->saveMapObject(online);
        m_handler->loadMap(online, 0);
        QQuickItem *map = item("mapNormal");
        const QGeoCoordinate centre(47.3, 8.5);
        map->setProperty("zoomLevel", 15);
        map->setProperty("center", QVariant::fromValue(centre));
        // The zoom levels of the tiles asked for from request @p first on: at the
        // same view, a tile four times as wide comes from two levels further up.
        const auto tileZooms = [this](int first) {
            QSet<int> zooms;
            // The path "/tiles/15/x/y.png" splits at the slashes into an empty part, "tiles", "15"
            // and so on, so part 2 is the zoom level.
            for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/tiles/")).mid(first))
                zooms << request.path.section(QLatin1Char('/'), 2, 2).toInt();
            return zooms;
        };
        // With tiles 256 wide, the view at level 15 has to ask for level 15 and no other.
        QTRY_COMPARE(tileZooms(0), QSet<int>{15});

        CHECKED(openSettings(QStringLiteral("Map settings")));
        QQuickItem *box = control("tileSizeBox");
        QVERIFY(box);
        QCOMPARE(box->property("count").toInt(), 4);
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("256"));
        CHECKED(click(box));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = entryOfOpenList(box, QStringLiteral("1024"))));
        QStringList offered;
        for (int index = 0; index < 4; ++index) {
            QString text;
            QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, index));
            offered << text;
        }
        QCOMPARE(offered, (QStringList{"256", "512", "768", "1024"}));
        QVERIFY(waitUntilSettled(entry));
        CHECKED(screenshot(QStringLiteral("settings-tile-sizes")));
        // A QPointer turns null when its object is destroyed, which shows below that the old
        // window is really gone.
        QPointer<QQuickWindow> old = m_window;
        // Counted before the click, so that tileZooms(asked) later leaves out the requests of the
        // old window.
        const int asked = m_server.requests(QStringLiteral("/tiles/")).size();
        CHECKED(click(entry));

        // A new window with new map layers, at the place and zoom level of the old one.
        QTRY_VERIFY_WITH_TIMEOUT(!old && (m_window = mainWindow()) != nullptr, BusyMachine::TimeoutMs);
        QVERIFY(QTest::qWaitForWindowExposed(m_window, BusyMachine::TimeoutMs));
        // The handler is fetched again from the new window, and "map" below likewise, since the
        // earlier pointers belong to the interface that was replaced.
        m_handler = handlerOf(m_window);
        QVERIFY(waitForMapLayers(m_window));
        QCOMPARE(m_settings->tileSize(), 1024);
        QCOMPARE(storedSettings().value(QStringLiteral("tileSize")).toString(), QStringLiteral("1024"));
        map = item("mapNormal");
        QTRY_COMPARE(map->property("zoomLevel").toReal(), 15.0);
        const QGeoCoordinate shown = map->property("center").value<QGeoCoordinate>();
        // distanceTo() gives metres, so the centre may be off by less than one metre.
        QVERIFY2(shown.distanceTo(centre) < 1, qPrintable(shown.toString()));
        // A width of 1024 is 256 doubled twice, hence 15 − 2 = 13. The sets have to be equal, so a
        // single request at level 15 after the click would fail the case.
        QTRY_COMPARE(tileZooms(asked), QSet<int>{13});
        screenshot(QStringLiteral("settings-tile-size-1024"));
    }
};

// Supplies main(). The class with Q_OBJECT is defined in a source file, so its generated
// meta-object code has to be included after it.
QTEST_MAIN(TestMainWindowSettings)
#include "tst_mainwindowsettings.moc"
