// Search, "What is here?", altitudes and routing in the real main window
// under Xvfb, against the loopback server: the search page with its results,
// the result markers and their pop-up menu, the map's pop-up menu with "Get
// altitude" over a height file, the box of the view a search sends from
// the world view and across the antimeridian, the elevation settings with
// the SRTM options and the height-file page, and a route drawn through
// anchor points, calculated, taken back and saved.
// Screenshots of each stage are kept in the test output folder.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "HeightFiles.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "PolylineWriter.h"
#include "TestFiles.h"
#include "TestTiles.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <DrawingTrackPoint.h>
#include <GpsTrack.h>
#include <QQmlObjectListModel.h>
#include <SearchResult.h>
#include <TrackManagerObject.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

// A static plugin has to be imported by name in the executable. Without this line the linker could
// leave out the map plugin, and the window would find no provider for its online maps.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

// The centre the tests go back to. It equals the first place of marienplatzReply(), while the
// second place lies about 134 m away, so a check for less than 1 m tells the two apart. It also
// lies in the one-degree square that N48E011.hgt covers.
const QGeoCoordinate munich(48.137154, 11.575382);

/// Two places, as Nominatim answers.
LoopbackHttpServer::Response marienplatzReply()
{
    // The two entries differ on purpose: the first has a bounding box, the second has none and
    // carries markup in its name. The later checks on the message text and the waypoint name use
    // the second, to see that the markup arrives unchanged.
    return LoopbackHttpServer::Response::withBody(
        "application/json",
        "[{\"display_name\":\"Marienplatz, Altstadt, M\u00fcnchen\",\"lat\":\"48.137154\","
        "\"lon\":\"11.575382\",\"boundingbox\":[\"48.1366\",\"48.1376\",\"11.5746\",\"11.5762\"]},"
        "{\"display_name\":\"<b>Marienplatz</b> station\",\"lat\":\"48.1365\",\"lon\":\"11.5769\"}]");
}

/// The number the sqlite3 program prints for @p sql on the file at @p path.
int countWithSqlite3(const QString &path, const QString &sql)
{
    // A separate process reads the file, so it counts what has really been committed to it and not
    // what the application holds in memory. Missing or unreadable output becomes 0 through
    // toInt(), so a failed run looks like an empty table.
    QProcess sqlite3;
    sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {path, sql});
    sqlite3.waitForFinished();
    return sqlite3.readAllStandardOutput().trimmed().toInt();
}

/// The items below @p from (itself included) that are named @p name.
QList<QQuickItem *> itemsNamed(QQuickItem *from, const char *name)
{
    // Walks the tree level by level: items are taken from the front and their children go to the
    // end. Matches therefore come nearest level first and siblings in the order of childItems(),
    // which the callers rely on when they pick a row by its index. Hidden items are included, and
    // the start item must not be null.
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending = {from};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QLatin1String(name))
            found.append(item);
        pending += item->childItems();
    }
    return found;
}

} // namespace

// Drives one main window through its user interface and checks the outcome in the settings, the
// database file and the requests the loopback server has logged. Qt Test runs the slots in the
// order of their declaration, and the window, the server's routes, the settings and the database
// live on from one to the next. A test that changes a route, the map's view or the current
// provider therefore has to put it back, or the later ones start from something else.
class TestMainWindowSearch : public MainWindowTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    // Holds the GPX file written for the import, and is removed with its content when the test
    // object goes.
    QTemporaryDir m_files;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    QQuickItem *map() const { return item("mapNormal"); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    /// The visible items named @p name.
    QList<QQuickItem *> shown(const char *name) const
    {
        // isVisible() is the effective visibility, false also when a parent is hidden, so rows of
        // a covered or closed page don't count. The order of itemsNamed() is kept, which makes
        // shown(...).at(1) the second visible row.
        QList<QQuickItem *> visible;
        for (QQuickItem *candidate : itemsNamed(m_window->contentItem(), name)) {
            if (candidate->isVisible())
                visible.append(candidate);
        }
        return visible;
    }

    /// The texts of the entries of the pop-up menu @p name, which must be open.
    QStringList menuEntries(const char *name) const
    {
        // The menu is looked up in the tree of QObjects, not among the visual children that
        // itemsNamed() walks.
        return popupMenuTexts(m_window->findChild<QObject *>(QLatin1String(name)));
    }

    /// Clicks the entry of the open pop-up menu @p name labelled @p text.
    void clickMenuEntry(const char *name, const QString &text)
    {
        // A failing QVERIFY2 leaves just this function and not the test that called it, which is
        // why the callers wrap the call in CHECKED.
        QQuickItem *entry = popupMenuEntry(m_window->findChild<QObject *>(QLatin1String(name)), text);
        QVERIFY2(entry, qPrintable(QStringLiteral("no entry %1").arg(text)));
        click(entry);
    }

    /// The message dialog's title and text once it shows; it is accepted.
    QStringList acceptMessage()
    {
        // Yields an empty list when the dialog doesn't show in time, and also when it doesn't
        // close after the click. A comparison with the expected title and text then fails in both
        // cases, so callers need no separate check.
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([&] { return dialog->isVisible(); }, BusyMachine::TimeoutMs))
            return {};
        // Read before the click, while the dialog still shows this message.
        const QStringList shownText{dialog->property("title").toString(), dialog->property("text").toString()};
        CHECKED_OR_RETURN({}, click(item("messageAcceptButton")));
        return QTest::qWaitFor([&] { return !dialog->isVisible(); }, BusyMachine::TimeoutMs) ? shownText : QStringList();
    }

    /// A click on the map at the given fraction of the window.
    void clickMap(double x, double y)
    {
        // The fractions refer to the window, so the point is converted to the map's own
        // coordinates before the click. In the 1000 by 700 window, clickMap(0.3, 0.4) means the
        // scene point (300, 280).
        clickAt(map(), map()->mapFromScene(QPointF(m_window->width() * x, m_window->height() * y)));
    }

    /// Keeps a picture of the whole window once the map has drawn its tiles.
    void screenshot(const QString &name)
    {
        // The folder may be there already, which mkpath() accepts. If it can't be made, save()
        // returns false and the check below reports it.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    /// Clicks the shown entry of the open left menu labelled @p label.
    void clickLeftMenuEntry(const QString &label)
    {
        // An entry of height 0 takes no room in the menu and can't be hit by a click, so it is
        // treated as absent. The loop returns at the first match, and the failure at the end is
        // reached when there was none.
        for (QQuickItem *row : itemsNamed(item("leftMenu"), "menuEntry")) {
            if (row->property("label") == label && row->height() > 0) {
                CHECKED(click(row));
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no entry %1").arg(label)));
    }

    /// Picks the entry labelled @p label in the current page's own menu.
    void pickPageEntry(const QString &label)
    {
        // The search starts at the current page, because another page on the stack may have a menu
        // with the same name. The entry's label has to equal the title of the page it opens: the
        // wait for that title is how the function knows that the change is done.
        for (QQuickItem *row : itemsNamed(itemNamed(m_window, "managerMenu", currentPage()), "menuEntry")) {
            if (row->property("label") == label) {
                CHECKED(click(row));
                QTRY_COMPARE(currentPage()->property("title").toString(), label);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no entry %1").arg(label)));
    }

    /// Leaves the open page for the map and takes the search results away through the left menu.
    void backToTheMapWithoutResults()
    {
        // Needs exactly one page open above the map and search results to clear, since the menu
        // entry has to be there to be clicked.
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        CHECKED(click(item("leftMenuButton")));
        // The menu slides in, and x reaches 0 when it has arrived. A click aimed at an entry
        // before that could miss it.
        QTRY_COMPARE(item("leftMenu")->x(), 0.0);
        CHECKED(clickLeftMenuEntry(QStringLiteral("Clear search result")));
        QTRY_COMPARE(shown("searchResultMarker").size(), 0);
        // Wait until the menu is gone, or the next click meant for the map or the toolbar could
        // land on it.
        QTRY_VERIFY(!item("leftMenu")->isVisible());
    }

    /// The value stored for the option @p key of the provider with @p hash.
    QString storedOption(uint hash, const QString &key) const
    {
        // Asks the database file through a separate process, so a value still held in the
        // application's memory isn't mistaken for a stored one. An option without a row gives an
        // empty string, as does a failed run.
        QProcess sqlite3;
        sqlite3.start(QStringLiteral(SQLITE3_PROGRAM),
                      {m_handler->getDatabaseManager()->databaseFilePath(),
                       QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_hash = %1 AND par_key = '%2'")
                           .arg(hash)
                           .arg(key)});
        sqlite3.waitForFinished();
        return QString::fromUtf8(sqlite3.readAllStandardOutput().trimmed());
    }

    // The number of points in the path that the line item draws: 2 for the two anchors, 4 for the
    // route of the server's reply. If the call fails the result stays 0, which matches neither.
    int pathLength(QQuickItem *line) const
    {
        int length = 0;
        QMetaObject::invokeMethod(line, "pathLength", Q_RETURN_ARG(int, length));
        return length;
    }

private Q_SLOTS:
    // The order matters: the folders are prepared before the settings are first asked for, the
    // server must run before its address can be put into the settings, and the settings are in
    // place before the window starts.
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(TestTiles::startServer(m_server));
        // Replies as Nominatim and OSRM write them.
        m_server.route(QStringLiteral("/search"), marienplatzReply());
        // The answer is the same for whatever position is asked, so the test that uses it has to
        // check the coordinates in the logged request itself.
        m_server.route(QStringLiteral("/reverse"),
                       LoopbackHttpServer::Response::withBody(
                           "application/json", "{\"display_name\":\"Rindermarkt 10, M\u00fcnchen\"}"));
        // Four points, so that a calculated route can't be confused with the two anchor points it
        // was asked for.
        const QList<QGeoCoordinate> route{QGeoCoordinate(48.14, 11.56), QGeoCoordinate(48.145, 11.57),
                                          QGeoCoordinate(48.14, 11.58), QGeoCoordinate(48.135, 11.59)};
        m_server.route(QStringLiteral("/viaroute"),
                       LoopbackHttpServer::Response::withBody(
                           "application/json", "{\"route_geometry\":\"" + writePolyline(route) + "\"}"));

        // Set before the window starts, so that it comes up with them. Both services point to the
        // loopback server, and with the waypoint dialog off a waypoint is added without a further
        // question.
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        settings->set_nominatimServerAddress(m_server.url().toString());
        settings->set_osrmServerAddress(m_server.url().toString());
        settings->set_showWaypointDialogOnAdd(false);
        QVERIFY(startMainWindow());
        // A fixed size keeps the clicks given as fractions of the window, the extent of the view
        // and the screenshots the same from run to run.
        m_window->resize(1000, 700);
        QTRY_COMPARE(m_window->size(), QSize(1000, 700));

        // The map's tiles come from the loopback server too. The layers have to exist before
        // loadMap() puts the tiles into layer 0, hence the wait between the two.
        MapFileObject *tiles = storedOnlineMap(m_handler, QStringLiteral("Test tiles"), TestTiles::tileUrl(m_server));
        QVERIFY(waitForMapLayers(m_window));
        m_handler->loadMap(tiles, 0);
        map()->setProperty("zoomLevel", 14);
        map()->setProperty("center", QVariant::fromValue(munich));
        QTRY_VERIFY(map()->property("mapReady").toBool());
    }

    // Done here and not left to the destructor: members of this class are destroyed before those
    // of its base, so m_server and m_files would otherwise be gone while m_app still held what
    // runs in the window.
    void cleanupTestCase() { m_app.reset(); }

    // Qt Test calls this before each test function, and for a test with a data table before each
    // of its rows.
    void init() { bringToKnownState(m_window); }

    // Takes one search from typing to clearing: the request, the rows and markers, a chosen
    // result, its pop-up menu without and with a current track, and the waypoint made from it.
    void aSearchShowsItsResultsAndTheirPopupMenu()
    {
        CHECKED(click(item("toolbarSearch")));
        QTRY_VERIFY(pagesAt(2));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Search"));
        QQuickItem *field = nullptr;
        // The page's content may not exist yet, so the lookup is repeated inside the wait, and the
        // null check comes before isVisible().
        QTRY_VERIFY((field = item("searchField")) && field->isVisible());
        CHECKED(click(field));
        // Key events sent to the window go to the item with the focus, which the click above has
        // given to the field.
        for (char key : QByteArray("Marienplatz, Munich"))
            QTest::keyClick(m_window, key);
        CHECKED(click(item("searchButton")));

        // The visible part of the map bounds the search.
        QTRY_COMPARE(m_server.requests(QStringLiteral("/search")).size(), 1);
        const QByteArray target = m_server.requests(QStringLiteral("/search")).at(0).target;
        // The request is compared as sent, not decoded, so the comma and the space must have been
        // escaped as %2C and %20.
        QVERIFY2(target.startsWith("/search?q=Marienplatz%2C%20Munich&format=json"), target.constData());
        // The box begins with its western edge. At zoom 14, with tiles of 256 pixels, a map 1000
        // pixels wide spans about 0.086 degrees, here from about 11.53 to 11.62, so that edge
        // starts with "11.".
        QVERIFY2(target.contains("&viewbox=11.") && target.endsWith("&bounded=1"), target.constData());
        QTRY_COMPARE(shown("searchResultRow").size(), 2);
        QTRY_COMPARE(shown("searchResultMarker").size(), 2);
        QVERIFY(!m_handler->showProgressIndicator());
        // The newest term stands first. value(0) gives an empty string for an empty list, so a
        // missing entry fails the comparison and not the program.
        QCOMPARE(GlobalSettings::getInstance()->lastSearchTerms().value(0), QStringLiteral("Marienplatz, Munich"));
        CHECKED(screenshot(QStringLiteral("search-page-results")));

        // A chosen result: the page closes, the view goes there, its marker is the selected one.
        map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(48.2, 11.7)));
        CHECKED(click(shown("searchResultRow").at(1)));
        QTRY_VERIFY(pagesAt(1));
        QCOMPARE(m_handler->selectedSearchResultIndex(), 1);
        // The view was moved more than 11 km away before the click, so the old centre can't
        // satisfy this. Neither can the first result, about 134 m off.
        QTRY_VERIFY(map()->property("center").value<QGeoCoordinate>().distanceTo(QGeoCoordinate(48.1365, 11.5769)) < 1);
        CHECKED(screenshot(QStringLiteral("search-result-markers")));

        // Its marker's pop-up menu; "Details" shows the name as it came, markup and all.
        QQuickItem *marker = nullptr;
        // The markers are told apart by their "selected" property and not by position. If no
        // marker is selected the pointer stays null and the next check fails.
        for (QQuickItem *candidate : shown("searchResultMarker")) {
            if (candidate->property("selected").toBool())
                marker = candidate;
        }
        QVERIFY(marker);
        CHECKED(click(itemNamed(m_window, "searchResultMarkerIcon", marker)));
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("searchResultMenu"));
        QTRY_VERIFY(menu->property("visible").toBool());
        // Two entries while there is no current track. The third one, for the waypoint, is checked
        // further down once a track has been made current.
        QCOMPARE(menuEntries("searchResultMenu"), (QStringList{"Details", "Center map"}));
        CHECKED(screenshot(QStringLiteral("search-result-menu")));
        CHECKED(clickMenuEntry("searchResultMenu", QStringLiteral("Details")));
        CHECKED_INIT(const QStringList message, acceptMessage());
        QCOMPARE(message, (QStringList{"Details", "<b>Marienplatz</b> station"}));

        // With a current track the result becomes one of its waypoints, named after it.
        GlobalSettings::getInstance()->set_showWaypointDialogOnAdd(false);
        // The track is stored in the database first, then put into the manager's list, opened in
        // the map and made current. The waypoint added below can then be stored as well, which its
        // row id confirms.
        auto *track = new GpsTrack(1600000000000, QStringLiteral("city walk"));
        track->segments.append(new TrackSegment());
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(track));
        TrackManagerObject *tracks = m_handler->getTrackManager();
        tracks->append(track);
        tracks->openGpsTrackInMap(track);
        tracks->setTrackAsCurrentTrack(track);
        QTRY_VERIFY(tracks->getCurrentTrack() == track);
        CHECKED(click(itemNamed(m_window, "searchResultMarkerIcon", marker)));
        QTRY_VERIFY(menu->property("visible").toBool());
        QCOMPARE(menuEntries("searchResultMenu"),
                 (QStringList{"Details", "Center map", "Add as waypoint to current track"}));
        // The spy is connected before the click, so a signal sent during the click is counted too.
        QSignalSpy added(m_handler, &GlobalMapHandler::waypointAdded);
        CHECKED(clickMenuEntry("searchResultMenu", QStringLiteral("Add as waypoint to current track")));
        QTRY_COMPARE(added.count(), 1);
        // The track was new and had no waypoints, so the first one is the one just added.
        TrackWaypoint *waypoint = track->qmlWaypoints()->at(0);
        QCOMPARE(waypoint->name(), QStringLiteral("<b>Marienplatz</b> station"));
        QVERIFY(waypoint->dbRowId() > 0);
        QVERIFY(QGeoCoordinate(waypoint->latitude(), waypoint->longitude()).distanceTo(QGeoCoordinate(48.1365, 11.5769)) < 1);
        // Later tests need the track gone: a current track would add an entry to the result's
        // menu. Neither the track nor its waypoint is used after this line.
        tracks->deleteTracks(track);
        QTRY_VERIFY(!tracks->getCurrentTrack());

        // "Clear search result" takes the markers away.
        CHECKED(click(item("leftMenuButton")));
        QTRY_COMPARE(item("leftMenu")->x(), 0.0);
        CHECKED(clickLeftMenuEntry(QStringLiteral("Clear search result")));
        QTRY_COMPARE(shown("searchResultMarker").size(), 0);
        QCOMPARE(m_handler->getAddressSearchResults()->count(), 0);
        QCOMPARE(m_handler->selectedSearchResultIndex(), -1);
    }

    // A search against a slow server shows its progress, text and cancel, until it ends, also while a
    // track import handed over meanwhile begins and ends; the page takes no second search until then.
    void aSearchShowsItsProgressUntilItEnds()
    {
        const QString file = QDir(m_files.path()).filePath(QStringLiteral("evening walk.gpx"));
        QVERIFY(TestFiles::writeFile(file, TrackManagerTestSupport::walkGpx(QStringLiteral("Evening walk"), 48.14, 11.57)));
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", "[]");
        // Longer than the test waits for anything: the search ends by its cancel.
        slow.delayMs = 10 * BusyMachine::TimeoutMs;
        // Takes the place of the reply set in initTestCase(). It is put back further down, for the
        // second search here and for the tests that follow.
        m_server.route(QStringLiteral("/search"), slow);
        // The counts of requests below start from zero here.
        m_server.clearRequests();

        CHECKED(click(item("toolbarSearch")));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item("searchField")) && field->isVisible());
        CHECKED(typeInto(field, QStringLiteral("Slow street")));
        CHECKED(click(item("searchButton")));
        QTRY_COMPARE(m_server.requests(QStringLiteral("/search")).size(), 1);

        // On the screen: the overlay with the search's text; a click on it cancels.
        QQuickItem *overlay = item("progressOverlay");
        // Evaluated anew at each call: the overlay is on the screen, can be cancelled, and bears
        // the search's text. The text is what sets it apart from the overlay of an import.
        const auto showsTheSearch = [&] {
            return overlay->isVisible() && m_handler->progressIndicatorCancelable()
                && item("progressText")->property("text").toString() == QLatin1String("Searching...");
        };
        QTRY_VERIFY(showsTheSearch());

        TrackManagerObject *tracks = m_handler->getTrackManager();
        QSignalSpy imported(tracks, &TrackManagerObject::trackImportFinished);
        // The import's text is checked directly after the call, without waiting, so it has to
        // replace the search's text before importTracks() returns. The import can't be cancelled,
        // and so neither can the overlay for that time.
        tracks->importTracks({file});
        QCOMPARE(m_handler->progressIndicatorText(), QStringLiteral("Importing tracks..."));
        QVERIFY(!m_handler->progressIndicatorCancelable());
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        // Checked without waiting: once the import has reported its end, the search's own text and
        // its cancel must already be back.
        QVERIFY2(showsTheSearch(), qPrintable(QStringLiteral("shown: %1, \"%2\"")
                                                  .arg(overlay->isVisible())
                                                  .arg(item("progressText")->property("text").toString())));
        CHECKED(screenshot(QStringLiteral("search-progress-after-an-import")));

        // No second search meanwhile: the page takes no press, the handler no request.
        QVERIFY(!item("searchButton")->isEnabled());
        QVERIFY(!field->isEnabled());
        // Calls the handler directly, past the disabled page. The refused search must not enter
        // the list of last terms, so "Slow street" stays first. That it sent nothing shows further
        // down, where the log holds two requests: the slow one and the one after the cancel.
        m_handler->searchAddress(QStringLiteral("Second street"), munich, QGeoRectangle(), false);
        QCOMPARE(GlobalSettings::getInstance()->lastSearchTerms().value(0), QStringLiteral("Slow street"));
        QVERIFY(showsTheSearch());

        // Its cancel ends it; the overlay goes, and the page takes the next search.
        CHECKED(click(overlay));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QVERIFY(!overlay->isVisible());
        // A cancelled search ends quietly, without an error message.
        QVERIFY(!item("messageDialog")->isVisible());
        m_server.route(QStringLiteral("/search"), marienplatzReply());
        QTRY_VERIFY(item("searchButton")->isEnabled());
        CHECKED(click(item("searchButton")));
        QTRY_COMPARE(m_server.requests(QStringLiteral("/search")).size(), 2);
        QTRY_COMPARE(shown("searchResultRow").size(), 2);
        QVERIFY(!m_handler->showProgressIndicator());

        // The imported track has to go as well: aRouteIsDrawnCalculatedTakenBackAndSaved() expects
        // the four points of its route to be the whole content of TRACK_POINT.
        CHECKED(backToTheMapWithoutResults());
        for (GpsTrack *track : tracks->toList()) {
            if (track->name() == QLatin1String("Evening walk"))
                tracks->deleteTracks(track);
        }
    }

    void whatIsHereNamesThePlace()
    {
        // Earlier tests may have left the view elsewhere, and the coordinates in the request are
        // compared with this centre.
        map()->setProperty("center", QVariant::fromValue(munich));
        QTRY_VERIFY(!item("leftMenu")->isVisible());
        m_server.clearRequests();
        // The right button opens the map's menu at the middle of the window, which needn't be
        // exactly the middle of the map. The tolerance of 0.01 degrees below leaves room for that:
        // at zoom 14 and tiles of 256 pixels it is more than 100 pixels.
        CHECKED(clickAt(map(), map()->mapFromScene(QPointF(m_window->width() / 2, m_window->height() / 2)), Qt::RightButton));
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"));
        QTRY_VERIFY(menu->property("visible").toBool());
        QVERIFY(menuEntries("mapPopupMenu").contains(QStringLiteral("What is here?")));
        CHECKED(clickMenuEntry("mapPopupMenu", QStringLiteral("What is here?")));

        QTRY_COMPARE(m_server.requests(QStringLiteral("/reverse")).size(), 1);
        const QUrlQuery query = m_server.requests(QStringLiteral("/reverse")).at(0).query;
        QVERIFY(qAbs(query.queryItemValue(QStringLiteral("lat")).toDouble() - munich.latitude()) < 0.01);
        QVERIFY(qAbs(query.queryItemValue(QStringLiteral("lon")).toDouble() - munich.longitude()) < 0.01);
        // The map's zoom can be fractional, while the request carries a whole number.
        QCOMPARE(query.queryItemValue(QStringLiteral("zoom")).toInt(), qRound(map()->property("zoomLevel").toDouble()));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        QVERIFY(!m_handler->showProgressIndicator());
        CHECKED(screenshot(QStringLiteral("what-is-here")));
        CHECKED_INIT(const QStringList message, acceptMessage());
        // The reply holds the umlaut in UTF-8, so this also shows that the name is decoded as
        // such.
        QCOMPARE(message, (QStringList{"Result", "Rindermarkt 10, München"}));
    }

    // The box a search sends covers the view and never more than the world, also when the view
    // reaches around the world (the world view of a fresh start) or across the antimeridian.
    void aSearchSendsTheBoxOfTheView_data()
    {
        // Each row runs the test below once, with init() before it.
        QTest::addColumn<QGeoCoordinate>("centre");
        // Below the map's least zoom: as far out as it goes.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("everyLongitude");
        // No map has a zoom of -1, so the test takes the map's least zoom for this row.
        QTest::newRow("the world view") << QGeoCoordinate(30, -22.628) << -1.0 << true;
        QTest::newRow("the world view across the antimeridian") << QGeoCoordinate(0, 180) << -1.0 << true;
        // At zoom 7, with tiles of 256 pixels, 1000 pixels span about 11 degrees. Around 179.9 the
        // view would run from about 174.4 to 185.4, which is -174.6. West would then be greater
        // than east, so the box is expected to take in every longitude.
        QTest::newRow("Fiji, across the antimeridian") << QGeoCoordinate(-17.7, 179.9) << 7.0 << true;
        // The counterpart: at zoom 12 the view is about 0.34 degrees wide, well under the limit of
        // 1 degree, which shows that an ordinary view isn't widened to the whole world.
        QTest::newRow("a city") << munich << 12.0 << false;
    }

    void aSearchSendsTheBoxOfTheView()
    {
        QFETCH(QGeoCoordinate, centre);
        QFETCH(double, zoom);
        QFETCH(bool, everyLongitude);

        QTRY_VERIFY(!item("leftMenu")->isVisible());
        // The greater of the two wins: a row's -1 becomes the map's least zoom, while 7 and 12
        // stay as they are if the map allows them.
        map()->setProperty("zoomLevel", qMax(zoom, map()->property("minimumZoomLevel").toDouble()));
        map()->setProperty("center", QVariant::fromValue(centre));
        // Measured as a distance, because longitudes 180 and -180 are the same meridian: the map
        // may report either, and comparing the numbers would fail.
        QTRY_VERIFY(map()->property("center").value<QGeoCoordinate>().distanceTo(centre) < 1000);
        m_server.clearRequests();
        CHECKED(click(item("toolbarSearch")));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item("searchField")) && field->isVisible());
        CHECKED(typeInto(field, QStringLiteral("Stadtsee")));
        CHECKED(click(item("searchButton")));
        QTRY_COMPARE(m_server.requests(QStringLiteral("/search")).size(), 1);
        const LoopbackHttpServer::Request request = m_server.requests(QStringLiteral("/search")).at(0);
        // The four numbers are west, north, east and south, in this order.
        const QStringList box = request.query.queryItemValue(QStringLiteral("viewbox")).split(QLatin1Char(','));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("bounded")), QStringLiteral("1"));
        QCOMPARE(box.size(), 4);
        const double west = box.at(0).toDouble(), north = box.at(1).toDouble();
        const double east = box.at(2).toDouble(), south = box.at(3).toDouble();
        const QString shownBox = QString::fromLatin1(request.target);
        // West must be strictly less than east, so a box that wraps around the antimeridian fails
        // here, as does an empty one.
        QVERIFY2(west >= -180 && west < east && east <= 180, qPrintable(shownBox));
        QVERIFY2(south < north && north <= 90 && south >= -90, qPrintable(shownBox));
        QVERIFY2(south <= centre.latitude() && centre.latitude() <= north, qPrintable(shownBox));
        QVERIFY2((west <= centre.longitude() && centre.longitude() <= east) || (west == -180 && east == 180),
                 qPrintable(shownBox));
        // The comparison with -180 and 180 is exact: both are whole numbers that a double holds
        // without rounding, so a box that stops just short of them fails.
        if (everyLongitude)
            QVERIFY2(west == -180 && east == 180, qPrintable(shownBox));
        else
            QVERIFY2(east - west < 1, qPrintable(shownBox));
        // The reply has to be in before the page is left, or its markers could appear after the
        // results have been cleared.
        QTRY_VERIFY(!m_handler->showProgressIndicator());

        // Restores the map and the view, so the next row and the tests after it start from the
        // same zoom and centre.
        CHECKED(backToTheMapWithoutResults());
        map()->setProperty("zoomLevel", 14);
        map()->setProperty("center", QVariant::fromValue(munich));
    }

    void altitudesAndTheElevationSettings()
    {
        // A flat height file under the map: "Get altitude" anywhere in it gives 519 m.
        const QString folder = GlobalSettings::getInstance()->elevationDataCachePath();
        QVERIFY(QDir().mkpath(folder));
        // The file's name gives its south-west corner: it covers 48 to 49 degrees north and 11 to
        // 12 degrees east, with Munich inside. Since the height is the same everywhere, the answer
        // doesn't depend on which pixel is hit or on interpolation.
        QVERIFY(HeightFiles::writeFile(folder + QStringLiteral("/N48E011.hgt"),
                                       HeightFiles::grid([](int, int) { return qint16(519); })));
        map()->setProperty("center", QVariant::fromValue(munich));
        QTRY_VERIFY(!item("leftMenu")->isVisible());
        CHECKED(clickAt(map(), map()->mapFromScene(QPointF(m_window->width() / 2, m_window->height() / 2)), Qt::RightButton));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"))->property("visible").toBool());
        // Compares the whole menu, so an added, missing or moved entry fails here.
        QCOMPARE(menuEntries("mapPopupMenu"), (QStringList{"Center here", "What is here?", "Copy position to clipboard",
                                                           "Get altitude", "Open permalink"}));
        CHECKED(clickMenuEntry("mapPopupMenu", QStringLiteral("Get altitude")));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        CHECKED(screenshot(QStringLiteral("get-altitude")));
        CHECKED_INIT(const QStringList message, acceptMessage());
        QCOMPARE(message, (QStringList{"Success", "Altitude: 519m"}));
        QVERIFY(!m_handler->showProgressIndicator());

        // The elevation providers: offline SRTM first, a click makes MapQuest current and back.
        QVariant page;
        // A function written in QML without types takes and returns QVariant, so the arguments
        // have to be wrapped as such for invokeMethod() to find it.
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/SettingsPage.qml")), Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        CHECKED(pickPageEntry(QStringLiteral("Elevation data")));
        QTRY_COMPARE(shown("providerRow").size(), 2);
        QStringList access;
        for (QQuickItem *label : shown("providerAccess"))
            access.append(label->property("text").toString());
        // The steps below address the providers by their row, 0 for offline and 1 for online, and
        // depend on this order.
        QCOMPARE(access, (QStringList{"Offline", "Online"}));
        CHECKED(click(shown("providerRow").at(1)));
        // The same number serves as the key of the provider's stored options further down.
        QTRY_COMPARE(GlobalSettings::getInstance()->lastElevationDataProviderId(), 1406589275u);
        CHECKED(click(shown("providerRow").at(0)));
        QTRY_COMPARE(GlobalSettings::getInstance()->lastElevationDataProviderId(), 1829267186u);

        // The SRTM options: "Ignore missing data" stored; the height-file page shows and deletes the file.
        CHECKED(click(itemNamed(m_window, "providerOptionsButton", shown("providerRow").at(0))));
        QQuickItem *ignore = nullptr;
        QTRY_VERIFY((ignore = item("ignoreMissingBox")) && ignore->isVisible());
        // The starting state: automatic download on, missing data not ignored. Just the second box
        // is clicked, yet both values are looked up after saving, which shows that an untouched
        // option is stored too.
        QVERIFY(item("automaticDownloadBox")->property("checked").toBool());
        QVERIFY(!ignore->property("checked").toBool());
        CHECKED(click(ignore));
        QTRY_VERIFY(ignore->property("checked").toBool());
        // Opens the height-file page before anything is saved, so the tick set above has to
        // outlast the way there and back.
        CHECKED(click(item("elevationDataDownloadButton")));
        QQuickItem *space = nullptr;
        QTRY_VERIFY((space = item("spaceConsumedLabel")) && space->isVisible());
        // The file is a square of 1201 by 1201 heights of two bytes: 2,884,802 bytes, divided by
        // 1024 twice, gives 2.75.
        QCOMPARE(space->property("text").toString(), QStringLiteral("Downloaded elevation data: 2.75MB"));
        CHECKED(screenshot(QStringLiteral("elevation-data-page")));
        CHECKED(click(item("deleteElevationDataButton")));
        QTRY_COMPARE(space->property("text").toString(), QStringLiteral("Downloaded elevation data: 0.00MB"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/N48E011.hgt")));
        CHECKED(click(item("elevationDataBackButton")));
        QTRY_VERIFY(item("optionsSaveButton") && item("optionsSaveButton")->isVisible());
        CHECKED(click(item("optionsSaveButton")));
        // Saving closes the options. Their disappearance is the sign that the click has been
        // handled and the database can be asked.
        QTRY_VERIFY(shown("ignoreMissingBox").isEmpty());
        QCOMPARE(storedOption(1829267186u, QStringLiteral("srtm_ignore_missing")), QStringLiteral("true"));
        QCOMPARE(storedOption(1829267186u, QStringLiteral("srtm_automatic_download")), QStringLiteral("true"));

        // The MapQuest key.
        QTRY_COMPARE(shown("providerRow").size(), 2);
        CHECKED(click(itemNamed(m_window, "providerOptionsButton", shown("providerRow").at(1))));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item("apiKeyField")) && field->isVisible());
        CHECKED(typeInto(field, QStringLiteral("elevation-key")));
        CHECKED(click(item("optionsSaveButton")));
        QTRY_VERIFY(shown("apiKeyField").isEmpty());
        QCOMPARE(storedOption(1406589275u, QStringLiteral("APIKey")), QStringLiteral("elevation-key"));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    // Checks the options of the search and routing providers in turn, and leaves OSRM as the
    // current routing provider, which the route test after it expects.
    void providerPagesChooseAndStoreOptions()
    {
        // The search provider's user agent: stored, and sent with the next search.
        CHECKED(click(item("toolbarSearch")));
        QTRY_VERIFY(pagesAt(2));
        CHECKED(pickPageEntry(QStringLiteral("Search providers")));
        QTRY_COMPARE(shown("providerRow").size(), 1);
        CHECKED(click(itemNamed(m_window, "providerOptionsButton", shown("providerRow").at(0))));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item("userAgentField")) && field->isVisible());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Ombrelin App"));
        // The field already holds a text. The exact comparison with the stored value shows that
        // typing has replaced it and not added to it.
        CHECKED(typeInto(field, QStringLiteral("Ombrelin test agent")));
        CHECKED(click(item("optionsSaveButton")));
        QTRY_VERIFY(shown("userAgentField").isEmpty());
        QCOMPARE(storedOption(m_handler->getCurrentSearchProvider()->hash(), QStringLiteral("UserAgent")),
                 QStringLiteral("Ombrelin test agent"));
        CHECKED(pickPageEntry(QStringLiteral("Search")));
        QTRY_VERIFY(item("searchButton") && item("searchButton")->isVisible());
        m_server.clearRequests();
        // Nothing is typed here: the search goes out with what the field already holds, and the
        // request's header is what counts.
        CHECKED(click(item("searchButton")));
        QTRY_COMPARE(m_server.requests(QStringLiteral("/search")).size(), 1);
        QCOMPARE(m_server.requests(QStringLiteral("/search")).at(0).header("User-Agent"),
                 QByteArray("Ombrelin test agent"));
        QTRY_VERIFY(!m_handler->showProgressIndicator());

        // The routing providers: a click makes MapQuest current, its key is kept and stored.
        QVariant page;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/RoutingPage.qml")), Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Routing"));
        QTRY_COMPARE(shown("providerRow").size(), 2);
        // Two providers but one options button, so the button's index in the list of visible ones
        // is 0 although it belongs to the row with index 1.
        QCOMPARE(shown("providerOptionsButton").size(), 1);
        CHECKED(click(shown("providerRow").at(1)));
        QTRY_COMPARE(GlobalSettings::getInstance()->lastRoutingProviderId(), 2127233513u);
        CHECKED(click(shown("providerOptionsButton").at(0)));
        QTRY_VERIFY((field = item("apiKeyField")) && field->isVisible());
        CHECKED(typeInto(field, QStringLiteral("key-of-the-test")));
        CHECKED(click(item("optionsSaveButton")));
        QTRY_VERIFY(shown("apiKeyField").isEmpty());
        QCOMPARE(storedOption(2127233513u, QStringLiteral("APIKey")), QStringLiteral("key-of-the-test"));

        // Back to OSRM for the route.
        CHECKED(click(shown("providerRow").at(0)));
        // The route test finds this provider preselected in its box, and its reply is served under
        // /viaroute.
        QTRY_COMPARE(GlobalSettings::getInstance()->lastRoutingProviderId(), 1521476499u);
        // The search made above has left results, which gives the left menu its entry for clearing
        // them.
        backToTheMapWithoutResults();
    }

    // Follows one route through its stages: two anchors, the calculated path, back to the anchors,
    // calculated again, saved. The length of the drawn path tells the stages apart, 2 for the
    // anchors and 4 for the server's route.
    void aRouteIsDrawnCalculatedTakenBackAndSaved()
    {
        QObject *window = m_window;
        QQuickItem *line = item("routeLine");
        CHECKED(click(item("toolbarRoute")));
        CHECKED_INIT(const QStringList message, acceptMessage());
        QCOMPARE(message.value(0), QStringLiteral("Info"));
        // The two flags differ in how long they last. Route drawing stays on until the route is
        // saved, while track drawing is on as long as points can be set: it goes off with a
        // calculated route and comes back when that is taken back.
        QVERIFY(window->property("routeDrawingEnabled").toBool());
        QVERIFY(window->property("trackDrawingEnabled").toBool());
        QVERIFY(!item("toolbarRoute")->isEnabled());

        // Two anchor points, set with the mouse.
        CHECKED(clickMap(0.3, 0.4));
        CHECKED(clickMap(0.7, 0.6));
        // The same two points are looked for in the model, in the drawn line and as markers, since
        // the three are updated separately from the click.
        QTRY_COMPARE(m_handler->getDrawingTrackPoints()->count(), 2);
        QTRY_COMPARE(pathLength(line), 2);
        QTRY_COMPARE(shown("drawingPointMarker").size(), 2);
        // Kept as a copy, to compare with the request once the page for the calculation has been
        // opened.
        const QGeoCoordinate first = m_handler->getDrawingTrackPoints()->at(0)->coordinate();
        CHECKED(screenshot(QStringLiteral("route-anchor-points")));

        // The check button opens the calculation with the current provider.
        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *calculate = nullptr;
        QTRY_VERIFY((calculate = item("calculateRouteButton")) && calculate->isVisible());
        // The page keeps the name of the menu entry; its button says what it does.
        QCOMPARE(currentPage()->property("title").toString(), QStringLiteral("Calculate route"));
        QCOMPARE(calculate->property("text").toString(), QStringLiteral("Search route"));
        QCOMPARE(item("routingProviderBox")->property("displayText").toString(), QStringLiteral("OSRM project"));
        // Its list names the providers as they name themselves; the current one chosen again stays.
        QQuickItem *box = item("routingProviderBox");
        CHECKED(click(box));
        QObject *popup = box->property("popup").value<QObject *>();
        // "opened" becomes true when the list has fully opened, later than "visible", so its
        // entries no longer move when one is clicked.
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *entries = popup->property("contentItem").value<QQuickItem *>();
        QStringList names;
        for (int row = 0; row < box->property("count").toInt(); ++row) {
            QQuickItem *entry = nullptr;
            // The list view returns null for a row it hasn't built yet, so the call is repeated
            // until there is an entry.
            QTRY_VERIFY(QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                                  Q_ARG(int, row))
                        && entry);
            names << entry->property("text").toString();
        }
        // Compared as sets, because the order of the providers isn't fixed here. For the same
        // reason the entry to click is found by its name.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()),
                 (QSet<QString>{QStringLiteral("MapQuest routing"), QStringLiteral("OSRM project")}));
        QQuickItem *osrm = nullptr;
        QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, osrm),
                                  Q_ARG(int, names.indexOf(QStringLiteral("OSRM project"))));
        CHECKED(click(osrm));
        // An open list would catch the click meant for the button below.
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("OSRM project"));
        CHECKED(click(calculate));

        QTRY_COMPARE(m_server.requests(QStringLiteral("/viaroute")).size(), 1);
        const QUrlQuery query = m_server.requests(QStringLiteral("/viaroute")).at(0).query;
        // The parameter appears once for each anchor, as "latitude,longitude", and section() cuts
        // out the latitude. The tolerance of 1e-4 degrees, about 11 m, allows for rounding in the
        // request.
        const QStringList anchors = query.allQueryItemValues(QStringLiteral("loc"));
        QCOMPARE(anchors.size(), 2);
        QVERIFY(qAbs(anchors.at(0).section(QLatin1Char(','), 0, 0).toDouble() - first.latitude()) < 1e-4);
        QTRY_VERIFY(pagesAt(1));
        QTRY_COMPARE(pathLength(line), 4);
        QVERIFY(line->isVisible());
        QVERIFY(!window->property("trackDrawingEnabled").toBool());
        // The anchors' markers go while the calculated route is shown, and the line alone remains.
        QCOMPARE(shown("drawingPointMarker").size(), 0);
        CHECKED(screenshot(QStringLiteral("route-calculated")));

        // The times button goes back to the anchors.
        CHECKED(click(item("cancelDrawingButton")));
        QTRY_COMPARE(pathLength(line), 2);
        QVERIFY(window->property("trackDrawingEnabled").toBool());

        // Calculated again, then saved: a stored route, shown as the route.
        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(pagesAt(2));
        // Looked up again: the calculation page has been opened anew, and the pointer from the
        // first time may belong to a page that no longer exists.
        QTRY_VERIFY((calculate = item("calculateRouteButton")) && calculate->isVisible());
        CHECKED(click(calculate));
        QTRY_VERIFY(pagesAt(1));
        QTRY_COMPARE(pathLength(line), 4);
        const QString database = m_handler->getDatabaseManager()->databaseFilePath();
        // Counted just before saving, so the check further down expects one more row and doesn't
        // depend on tracks left by earlier tests.
        const int routes = countWithSqlite3(database, QStringLiteral("SELECT count(*) FROM TRACKS"));
        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(!window->property("routeDrawingEnabled").toBool());
        QVERIFY(window->property("drawingTrack").isNull());
        QCOMPARE(countWithSqlite3(database, QStringLiteral("SELECT count(*) FROM TRACKS")), routes + 1);
        // Unlike the count of tracks this one is absolute: the four points of the route must be
        // the only ones in the database, so the tests before must have deleted their tracks.
        QCOMPARE(countWithSqlite3(database, QStringLiteral("SELECT count(*) FROM TRACK_POINT")), 4);
        // The new route stands first in the manager's list.
        GpsTrack *saved = m_handler->getTrackManager()->at(0);
        QVERIFY(saved->isRoute() && !saved->isTransient());
        QCOMPARE(GlobalSettings::getInstance()->loadedRouteId(), saved->dbRowId());
        // The line now has to show the stored route, with the same four points, although the
        // drawing has ended.
        QTRY_COMPARE(pathLength(line), 4);
        QVERIFY(line->isVisible());
        QVERIFY(item("toolbarRoute")->isEnabled());
        screenshot(QStringLiteral("route-saved"));
    }
};

// Runs the private slots as tests. The include after it is needed because a class with Q_OBJECT is
// declared in a source file, where its generated code isn't compiled on its own.
QTEST_MAIN(TestMainWindowSearch)
#include "tst_mainwindowsearch.moc"
