// Every control that moves the view of the real main window, pressed from
// the world view (the map zoomed out as far as it goes) and from far out on
// the other side of the world, under Xvfb: search results with and without
// a box, the pop-up menus of the map, of search results, of waypoints and of
// tracks, "Goto coordinate", "Goto route start", a track opened from the
// track list, the tracking button and the position it follows, the maps
// page's "Map" button and the zoom buttons. Each lands on its place: the
// middle of the view on it at the zoom the path keeps or gives, or the box
// fitted into the part of the map the controls leave free, with the marker
// of the place in view; the followed position as near as the zoom in force
// allows, which following never changes. The search answers from the
// loopback server, the positions come through the program's own position
// server.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LibraryTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "NearestViewTestSupport.h"
#include "TestTiles.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <LocationManager.h>
#include <MapFileObject.h>
#include <MapManagerObject.h>
#include <QQmlObjectListModel.h>
#include <SearchResult.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QGeoRectangle>
#include <QLineF>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cmath>
#include <functional>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using TrackManagerTestSupport::walkGpx;

namespace {

// Places far from the equator, where a centre set at a low zoom is pulled away from.
const QGeoRectangle lakeBox(QGeoCoordinate(50.0965, 9.937), QGeoCoordinate(50.0935, 9.943));
const QGeoCoordinate kiosk(64.1466, -21.9426);
const QGeoCoordinate harbour(69.6492, 18.9553);
const QGeoCoordinate town(59.9139, 10.7522);
const int townZoom = 12;
const QGeoCoordinate north(78.2232, 15.6267);
const QGeoCoordinate south(-54.8019, -68.3030);

// As Nominatim answers: a lake with its box, and a kiosk without one.
const QByteArray searchReply = "[{\"display_name\":\"Stadtsee\",\"lat\":\"50.095\",\"lon\":\"9.940\","
                               "\"boundingbox\":[\"50.0935\",\"50.0965\",\"9.937\",\"9.943\"]},"
                               "{\"display_name\":\"Kiosk\",\"lat\":\"64.1466\",\"lon\":\"-21.9426\"}]";

/// Where a view stands: its middle and its zoom.
struct View
{
    QGeoCoordinate centre;
    double zoom = 0;
};

/// One way the user moves the view: what sets it up, the press, and where the view is to land.
struct Path
{
    QString name;
    // Whether the press is on something drawn on the map, which only the world view shows.
    bool onTheMap = false;
    std::function<void()> prepare;
    std::function<void()> press;
    /// Empty once the view, which stood at the given view before the press, is where it should be.
    std::function<QString(const View &)> landed;
};

} // namespace

class TestMainWindowViewMoves : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    LoopbackHttpServer m_server;
    LocationManager *m_location = nullptr;
    quint16 m_positionPort = 0;
    qint64 m_positionTime = 1700000000;
    QNetworkAccessManager m_network;
    QPointer<GpsTrack> m_walk;
    QPointer<GpsTrack> m_loop;
    QPointer<GpsTrack> m_route;
    QList<MapFileObject *> m_maps;
    QList<Path> m_paths;
    // Where the last paths went: the point clicked, the position sent, the map shown.
    QGeoCoordinate m_clicked;
    QGeoCoordinate m_followed;
    MapFileObject *m_shownMap = nullptr;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *map() const { return item("mapNormal"); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }

    View view() const
    {
        return {map()->property("center").value<QGeoCoordinate>(), map()->property("zoomLevel").toDouble()};
    }

    /// Where the map draws @p coordinate, in its own units.
    QPointF onMap(const QGeoCoordinate &coordinate) const
    {
        QPointF point;
        QMetaObject::invokeMethod(map(), "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                                  Q_ARG(QGeoCoordinate, coordinate), Q_ARG(bool, false));
        return point;
    }

    QPointF inWindow(const QGeoCoordinate &coordinate) const { return map()->mapToScene(onMap(coordinate)); }

    static QRectF inWindow(QQuickItem *item)
    {
        return QRectF(item->mapToScene(QPointF(0, 0)), item->mapToScene(QPointF(item->width(), item->height())));
    }

    /// The part of the window that the controls over the map leave free.
    QRectF freePart() const
    {
        QQuickItem *toolbar = item("topToolbar");
        const qreal top = toolbar->isVisible() ? toolbar->mapToScene(QPointF(0, toolbar->height())).y() : 0;
        const qreal bottom = item("controlRow")->mapToScene(QPointF(0, 0)).y();
        const qreal left = item("leftMenuButton")->width();
        const qreal right = m_window->width() - item("rightMenuButton")->width();
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    static QString describe(const QRectF &rect)
    {
        return QStringLiteral("(%1, %2) to (%3, %4)").arg(rect.left()).arg(rect.top()).arg(rect.right()).arg(rect.bottom());
    }

    /// Empty when the middle of the view lies on @p place.
    QString centreProblem(const QGeoCoordinate &place) const
    {
        const QPointF middle = map()->mapToScene(QPointF(map()->width() / 2, map()->height() / 2));
        const double off = QLineF(inWindow(place), middle).length();
        // At the low zooms the paths keep, two pixels span tens of kilometres: the start and the end of
        // a walk lie within them. The map's centre is the place itself.
        const double metres = view().centre.distanceTo(place);
        return off <= 2 && metres < 1
            ? QString()
            : QStringLiteral("the view's middle is %1 pixels and %2 m from %3: the view shows %4 at zoom %5")
                  .arg(off).arg(metres).arg(place.toString(), view().centre.toString()).arg(view().zoom);
    }

    /// Empty when the view kept the zoom of @p start, or zoomed in only as far as its new middle needs:
    /// then the world's top or bottom edge meets the map's.
    QString zoomKeptProblem(const View &start) const
    {
        const double zoom = view().zoom;
        if (zoom < start.zoom - 1e-3)
            return QStringLiteral("zoomed out from %1 to %2").arg(start.zoom).arg(zoom);
        if (zoom < start.zoom + 1e-3)
            return QString();
        const double longitude = view().centre.longitude();
        const double top = onMap(QGeoCoordinate(85.0511, longitude)).y();
        const double bottom = onMap(QGeoCoordinate(-85.0511, longitude)).y() - map()->height();
        return std::abs(top) <= 4 || std::abs(bottom) <= 4
            ? QString()
            : QStringLiteral("zoomed in from %1 to %2, further than the place needs: the world's edges lie %3 and %4 "
                             "units beyond the map's").arg(start.zoom).arg(zoom).arg(-top).arg(bottom);
    }

    /// Empty when @p marker shows whole in the free part of the map.
    QString markerProblem(QQuickItem *marker) const
    {
        if (!marker || !marker->isVisible())
            return QStringLiteral("no marker shows");
        return freePart().contains(inWindow(marker))
            ? QString()
            : QStringLiteral("the marker at %1 is outside the free part %2")
                  .arg(describe(inWindow(marker)), describe(freePart()));
    }

    /**
     * Empty when @p box, with @p markers, shows in the free part of the map and fills it in one direction, or
     * the view is zoomed in as far as it goes.
     */
    QString fitProblem(const QGeoRectangle &box, const QList<QQuickItem *> &markers) const
    {
        QRectF shown(inWindow(box.topLeft()), inWindow(box.bottomRight()));
        for (QQuickItem *marker : markers) {
            if (!marker)
                return QStringLiteral("a marker is missing");
            shown |= inWindow(marker);
        }
        const QRectF free = freePart().adjusted(5, 5, -5, -5);
        const QString where = QStringLiteral("shown %1, free %2, zoom %3")
                                  .arg(describe(shown), describe(free)).arg(view().zoom);
        if (!free.contains(shown))
            return QStringLiteral("not in the free part: ") + where;
        const bool filling = shown.width() >= 0.8 * free.width() || shown.height() >= 0.6 * free.height()
            || view().zoom >= map()->property("maximumZoomLevel").toDouble() - 1e-3;
        return filling ? QString() : QStringLiteral("not fitted: ") + where;
    }

    static QString firstProblem(const QStringList &problems)
    {
        for (const QString &problem : problems) {
            if (!problem.isEmpty())
                return problem;
        }
        return QString();
    }

    /// A path that centres the view on @p place (read when the view has moved) at the zoom it had, with
    /// @p marker, when given, in view.
    std::function<QString(const View &)> centredKeepingTheZoom(std::function<QGeoCoordinate()> place,
                                                               std::function<QQuickItem *()> marker = nullptr)
    {
        return [this, place, marker](const View &start) {
            return firstProblem({centreProblem(place()), zoomKeptProblem(start), marker ? markerProblem(marker()) : QString()});
        };
    }

    /// A path that follows the position to @p place (read when the view has moved): the view keeps its zoom and
    /// comes as near to the place as that zoom allows.
    std::function<QString(const View &)> followedKeepingTheZoom(std::function<QGeoCoordinate()> place)
    {
        return [this, place](const View &start) {
            return NearestViewTestSupport::nearestViewProblem(map(), place(), start.zoom);
        };
    }

    /// The icon of the search result marker that is the selected one.
    QQuickItem *selectedSearchMarker() const
    {
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            if (mapItem->objectName() == QLatin1String("searchResultMarker") && mapItem->property("selected").toBool())
                return itemNamed(m_window, "searchResultMarkerIcon", qobject_cast<QQuickItem *>(mapItem));
        }
        return nullptr;
    }

    /// The picture of the waypoint marker of @p track's waypoint "Summit".
    QQuickItem *summitMarker(GpsTrack *track) const
    {
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            auto *waypoint = mapItem->property("waypoint").value<TrackWaypoint *>();
            if (mapItem->objectName() == QLatin1String("waypointMarker") && waypoint
                && waypoint->name() == QLatin1String("Summit") && mapItem->property("track").value<GpsTrack *>() == track)
                return mapItem->property("sourceItem").value<QQuickItem *>();
        }
        return nullptr;
    }

    /// Searches for @p text on the search page, which stays open with the results.
    void search(const QByteArray &text)
    {
        CHECKED(click(item("toolbarSearch")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item("searchField")) && field->isVisible());
        CHECKED(typeInto(field, QString::fromLatin1(text)));
        const int before = m_server.requests(QStringLiteral("/search")).size();
        CHECKED(click(item("searchButton")));
        QTRY_COMPARE(m_server.requests(QStringLiteral("/search")).size(), before + 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QTRY_COMPARE(m_handler->getAddressSearchResults()->count(), 2);
    }

    /// The row @p index of the list @p name, scrolled to, at rest. A list lays out a change of its model at
    /// its next frame: until then it may still hold the rows of the records gone.
    QQuickItem *listRow(const char *name, int index) const
    {
        QQuickItem *list = nullptr;
        if (!QTest::qWaitFor([&] { return (list = item(name)) != nullptr; }, BusyMachine::TimeoutMs)
            || !waitUntilSettled(list))
            return nullptr;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* Contain */));
        QQuickItem *row = nullptr;
        const bool made = QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            return row != nullptr;
        }, BusyMachine::TimeoutMs);
        return made && waitUntilSettled(row) ? row : nullptr;
    }

    /// Clicks @p control, which must be there, once it is at rest.
    static void clickWhenSettled(QQuickItem *control)
    {
        QVERIFY(control && waitUntilSettled(control));
        click(control);
    }

    void closePages()
    {
        QQuickItem *stack = item("pageStack");
        for (int depth = stack->property("depth").toInt(); depth > 1; --depth) {
            QTRY_VERIFY(!stack->property("busy").toBool());
            QMetaObject::invokeMethod(currentPage(), "close");
            QTRY_COMPARE(stack->property("depth").toInt(), depth - 1);
        }
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    /// Sends one position to the program's position server; its answer.
    QByteArray sendPosition(const QGeoCoordinate &position)
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/?lat=%2&lon=%3&ts=%4&hacc=5")
                           .arg(m_positionPort)
                           .arg(position.latitude(), 0, 'f', 6)
                           .arg(position.longitude(), 0, 'f', 6)
                           .arg(++m_positionTime));
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        return finished.wait(BusyMachine::TimeoutMs) ? reply->readAll() : QByteArray();
    }

    void setTracking(bool on)
    {
        if (m_location->isTracking() != on)
            CHECKED(click(item("trackingButton")));
        QTRY_COMPARE(m_location->isTracking(), on);
    }

    /// The world view: the map zoomed out as far as it goes; else far out over the South Pacific.
    void startFrom(bool worldView)
    {
        const View start = worldView ? View{QGeoCoordinate(30, 10), map()->property("minimumZoomLevel").toDouble()}
                                     : View{QGeoCoordinate(-45, -170), 2.5};
        map()->setProperty("zoomLevel", start.zoom);
        map()->setProperty("center", QVariant::fromValue(start.centre));
        QTRY_VERIFY(view().centre.distanceTo(start.centre) < 1 && std::abs(view().zoom - start.zoom) < 1e-6);
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    GpsTrack *importedTrack(const QString &name) const { return TrackManagerTestSupport::trackNamed(tracks(), name); }

    /// The paths, in the order a user meets them.
    void describePaths()
    {
        m_paths = {
            {QStringLiteral("a search result with its box"), false, nullptr,
             [this] {
                 CHECKED(search("Stadtsee"));
                 clickWhenSettled(listRow("searchResultList", 0));
             },
             [this](const View &) {
                 return firstProblem({m_handler->selectedSearchResultIndex() == 0 ? QString() : QStringLiteral("not selected"),
                                      fitProblem(lakeBox, {selectedSearchMarker()})});
             }},
            {QStringLiteral("a search result without a box"), false, nullptr,
             [this] {
                 CHECKED(search("Kiosk"));
                 clickWhenSettled(listRow("searchResultList", 1));
             },
             centredKeepingTheZoom([] { return kiosk; }, [this] { return selectedSearchMarker(); })},
            {QStringLiteral("Center map of a search result's marker"), true,
             [this] {
                 if (m_handler->getAddressSearchResults()->count() == 0) {
                     CHECKED(search("Kiosk"));
                     CHECKED(closePages());
                 }
                 m_handler->set_selectedSearchResultIndex(1);
             },
             [this] {
                 popupMenuClick(m_window, "searchResultMenu", [this] { clickWhenSettled(selectedSearchMarker()); },
                                QStringLiteral("Center map"));
             },
             centredKeepingTheZoom([] { return kiosk; }, [this] { return selectedSearchMarker(); })},
            {QStringLiteral("Center here of the map's pop-up menu"), false, nullptr,
             [this] {
                 const QPoint point(int(m_window->width() * 0.62), int(m_window->height() * 0.28));
                 QMetaObject::invokeMethod(map(), "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, m_clicked),
                                           Q_ARG(QPointF, map()->mapFromScene(point)), Q_ARG(bool, false));
                 popupMenuClick(m_window, "mapPopupMenu",
                                [&] { clickAt(map(), map()->mapFromScene(point), Qt::RightButton); },
                                QStringLiteral("Center here"));
             },
             centredKeepingTheZoom([this] { return m_clicked; })},
            {QStringLiteral("Goto coordinate"), false, nullptr,
             [this] {
                 CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Goto coordinate")));
                 QTRY_VERIFY(item("coordinateDialog")->isVisible());
                 CHECKED(typeInto(item("latitudeField"), QString::number(harbour.latitude(), 'f', 4)));
                 CHECKED(typeInto(item("longitudeField"), QString::number(harbour.longitude(), 'f', 4)));
                 CHECKED(click(item("coordinateOkButton")));
                 QTRY_VERIFY(!item("coordinateDialog")->isVisible());
             },
             centredKeepingTheZoom([] { return harbour; })},
            {QStringLiteral("Goto track start"), false, nullptr,
             [this] { trackMenuClick(m_window, m_walk->name(), QStringLiteral("Goto track start")); },
             centredKeepingTheZoom([this] { return m_walk->getTrackStart(); })},
            {QStringLiteral("Goto track end"), false, nullptr,
             [this] { trackMenuClick(m_window, m_walk->name(), QStringLiteral("Goto track end")); },
             centredKeepingTheZoom([this] { return m_walk->getTrackEnd(); })},
            {QStringLiteral("Fit to viewport of a track"), false, nullptr,
             [this] { trackMenuClick(m_window, m_walk->name(), QStringLiteral("Fit to viewport")); },
             [this](const View &) { return fitProblem(m_walk->getTrackViewport(), {summitMarker(m_walk)}); }},
            {QStringLiteral("Open in the track list"), false,
             [this] {
                 if (m_loop->loaded()) {
                     GlobalSettings::getInstance()->removeTrackFromLoadedTracksList(m_loop->dbRowId());
                     m_loop->unload();
                 }
             },
             [this] {
                 CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
                 QTRY_VERIFY(pageStackAt(m_window, 2));
                 CHECKED(clickWhenSettled(item("openTrackButton", listRow("trackList", tracks()->indexOf(m_loop)))));
                 QTRY_VERIFY(pageStackAt(m_window, 1));
             },
             [this](const View &) { return fitProblem(m_loop->getTrackViewport(), {summitMarker(m_loop)}); }},
            {QStringLiteral("Goto route start"), false, nullptr,
             [this] { sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Goto route start")); },
             centredKeepingTheZoom([this] { return m_route->getTrackStart(); })},
            {QStringLiteral("Center map of a waypoint's marker"), true, nullptr,
             [this] {
                 popupMenuClick(m_window, "waypointPopupMenu", [this] { clickWhenSettled(summitMarker(m_walk)); },
                                QStringLiteral("Center map"));
             },
             centredKeepingTheZoom(
                 [this] {
                     TrackWaypoint *summit = m_walk->qmlWaypoints()->at(0);
                     return QGeoCoordinate(summit->latitude(), summit->longitude());
                 },
                 [this] { return summitMarker(m_walk); })},
            {QStringLiteral("the tracking button"), false,
             [this] {
                 CHECKED(setTracking(true));
                 QCOMPARE(sendPosition(north), QByteArray("{\"result\":\"ok\"}"));
                 QTRY_VERIFY(m_location->lastPosition().distanceTo(north) < 1);
                 setTracking(false);
             },
             [this] { click(item("trackingButton")); },
             followedKeepingTheZoom([] { return north; })},
            {QStringLiteral("the position while tracking"), false, [this] { setTracking(true); },
             [this] {
                 m_followed = m_location->lastPosition().distanceTo(south) < 1 ? north : south;
                 QCOMPARE(sendPosition(m_followed), QByteArray("{\"result\":\"ok\"}"));
             },
             followedKeepingTheZoom([this] { return m_followed; })},
            {QStringLiteral("the maps page's Map button"), false,
             [this] {
                 // The map not shown, with a view of its own to come back to.
                 MapFileObject *other = m_maps.at(m_handler->mapNormal() == m_maps.at(0) ? 1 : 0);
                 other->set_lastLatitude(town.latitude());
                 other->set_lastLongitude(town.longitude());
                 other->set_lastZoom(townZoom);
                 QVERIFY(m_handler->getDatabaseManager()->addMap(other));
                 m_shownMap = other;
             },
             [this] {
                 CHECKED(click(item("toolbarMaps")));
                 QTRY_VERIFY(pageStackAt(m_window, 2));
                 auto *maps = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("mapsList")).value<MapManagerObject *>();
                 CHECKED(clickWhenSettled(item("loadAsMapButton", listRow("mapList", maps->getIndexForMap(m_shownMap)))));
                 QTRY_VERIFY(pageStackAt(m_window, 1));
             },
             [this](const View &) {
                 return firstProblem({m_handler->mapNormal() == m_shownMap ? QString() : QStringLiteral("not loaded"),
                                      centreProblem(town),
                                      std::abs(view().zoom - townZoom) < 1e-3 ? QString()
                                                                              : QStringLiteral("zoom %1").arg(view().zoom)});
             }},
            {QStringLiteral("the zoom-in button"), false, nullptr, [this] { click(item("zoomInButton")); },
             [this](const View &start) { return zoomedFrom(start, std::floor(start.zoom) + 1); }},
            {QStringLiteral("the zoom-out button"), false, nullptr, [this] { click(item("zoomOutButton")); },
             [this](const View &start) { return zoomedFrom(start, std::floor(start.zoom) - 1); }},
        };
    }

    /// Empty when the view, which stood at @p start, is at @p zoom (within the map's limits) about the same middle.
    QString zoomedFrom(const View &start, double zoom) const
    {
        zoom = qBound(map()->property("minimumZoomLevel").toDouble(), zoom, map()->property("maximumZoomLevel").toDouble());
        return firstProblem({std::abs(view().zoom - zoom) < 1e-3 ? QString()
                                                                 : QStringLiteral("zoom %1, not %2").arg(view().zoom).arg(zoom),
                             centreProblem(start.centre)});
    }

    /// Presses @p move's control and waits until the view has landed where the path goes from where it stood.
    void pressAndLand(const Path &move)
    {
        const View start = view();
        CHECKED(move.press());
        QString problem;
        QTRY_VERIFY2((problem = move.landed(start)).isEmpty(), qPrintable(problem));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(TestTiles::startServer(m_server));
        m_server.route(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", searchReply));
        m_positionPort = freePositionPort();
        QVERIFY(m_positionPort);
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        settings->set_nominatimServerAddress(m_server.url().toString());
        takePositionsFromServer(settings, m_positionPort);
        settings->set_fadeOutMainMenus(false);
        settings->set_zoomButtonsVisible(true);
        settings->set_openTrackAfterLoading(false);
        QVERIFY(startMainWindow());
        m_window->resize(1000, 700);
        QTRY_COMPARE(m_window->size(), QSize(1000, 700));
        m_location = locationManagerOf(m_window);
        QVERIFY(m_location);

        // Two maps of the same tiles, so that the maps page has one to show that is not shown.
        for (const QString &name : {QStringLiteral("Test tiles"), QStringLiteral("Test tiles again")})
            m_maps.append(storedOnlineMap(m_handler, name, TestTiles::tileUrl(m_server)));
        QVERIFY(waitForMapLayers(m_window));
        m_handler->loadMap(m_maps.at(0), 0);

        // A walk in the mountains, a lake loop and a road opened as the route, each with its summit.
        QStringList files;
        const struct { const char *name; double latitude; double longitude; } walks[] = {
            {"Ridge walk", 61.6, 8.3}, {"Lake loop", -41.2, 174.7}, {"Glen road", 57.0, -4.8}};
        for (const auto &walk : walks) {
            files.append(m_files.filePath(QString::fromLatin1(walk.name) + QStringLiteral(".gpx")));
            QVERIFY(writeFile(files.last(), walkGpx(QString::fromLatin1(walk.name), walk.latitude, walk.longitude)));
        }
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(files);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        m_walk = importedTrack(QStringLiteral("Ridge walk"));
        m_loop = importedTrack(QStringLiteral("Lake loop"));
        m_route = importedTrack(QStringLiteral("Glen road"));
        QVERIFY(m_walk && m_loop && m_route);
        tracks()->openGpsTrackInMap(m_walk);
        tracks()->openGpsTrackInMap(m_route, true);
        QTRY_VERIFY(summitMarker(m_walk));
        QTRY_COMPARE(settings->loadedRouteId(), m_route->dbRowId());
        describePaths();
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void eachPathLandsOnItsPlace_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("fromTheWorldView");
        for (int index = 0; index < m_paths.size(); ++index) {
            const Path &path = m_paths.at(index);
            QTest::newRow(qPrintable(path.name + QStringLiteral(" from the world view"))) << index << true;
            if (!path.onTheMap)
                QTest::newRow(qPrintable(path.name + QStringLiteral(" from far out on the other side"))) << index << false;
        }
    }

    void eachPathLandsOnItsPlace()
    {
        QFETCH(int, path);
        QFETCH(bool, fromTheWorldView);
        const Path &move = m_paths.at(path);
        if (move.prepare)
            move.prepare();
        CHECKED(startFrom(fromTheWorldView));
        CHECKED(pressAndLand(move));
        if (fromTheWorldView)
            CHECKED(screenshot(QStringLiteral("view-moves-") + QString(move.name).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"))));
    }

    void aChosenPlaceEndsFollowingThePosition_data()
    {
        QTest::addColumn<int>("path");
        // Every path to a place the user chose that the followed view still shows the way to.
        const QStringList chosen = {QStringLiteral("a search result with its box"), QStringLiteral("a search result without a box"),
                                    QStringLiteral("Center here of the map's pop-up menu"), QStringLiteral("Goto coordinate"),
                                    QStringLiteral("Goto track start"), QStringLiteral("Goto track end"),
                                    QStringLiteral("Fit to viewport of a track"), QStringLiteral("Open in the track list"),
                                    QStringLiteral("Goto route start")};
        for (const QString &name : chosen) {
            const auto found = std::find_if(m_paths.cbegin(), m_paths.cend(), [&](const Path &move) { return move.name == name; });
            QVERIFY2(found != m_paths.cend(), qPrintable(name));
            QTest::newRow(qPrintable(name)) << int(found - m_paths.cbegin());
        }
    }

    /// A place the user sends the view to ends following the position, which would take the view
    /// away from it again with the next position.
    void aChosenPlaceEndsFollowingThePosition()
    {
        QFETCH(int, path);
        const Path &move = m_paths.at(path);
        if (move.prepare)
            move.prepare();
        CHECKED(startFrom(true));
        CHECKED(setTracking(true));
        const View start = view();
        const QGeoCoordinate followed = m_location->lastPosition().distanceTo(north) < 1 ? south : north;
        QCOMPARE(sendPosition(followed), QByteArray("{\"result\":\"ok\"}"));
        QString problem;
        QTRY_VERIFY2((problem = NearestViewTestSupport::nearestViewProblem(map(), followed, start.zoom)).isEmpty(),
                     qPrintable(problem));
        CHECKED(pressAndLand(move));
        // Still following, the view would go back with the next position.
        QVERIFY(!m_location->isTracking());
    }

    /// Whatever a path left open goes, and the view no longer follows the position.
    void cleanup()
    {
        for (const char *name : {"searchResultMenu", "mapPopupMenu", "waypointPopupMenu", "trackPopupMenu"})
            QMetaObject::invokeMethod(m_window->findChild<QObject *>(QLatin1String(name)), "close");
        item("coordinateDialog")->setVisible(false);
        m_window->setProperty("currentMenu", -1);
        CHECKED(closePages());
        setTracking(false);
    }
};

QTEST_MAIN(TestMainWindowViewMoves)
#include "tst_mainwindowviewmoves.moc"
