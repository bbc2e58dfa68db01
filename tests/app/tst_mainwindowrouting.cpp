// A calculated route whose store the database refuses, in the real main
// window under Xvfb, against the loopback server's OSRM answer and a real
// database held by the sqlite3 program: the check button tells why the route
// was not stored and route mode goes on, its check and cross buttons shown and
// the route on the map, as it does when the window is to be built anew
// meanwhile (it is not); once the other program lets go, the same check, even
// pressed twice, stores it once, with its points, as the route of the track
// list, and route mode ends. A route left at the end of the interface (the
// window closed, the interface built anew) is stored as the check stores it
// and shown as the route at the next start; one that the user takes back to
// its anchor points and cancels leaves no line and no row. In English and
// German, with screenshots in the test output folder.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "HeldDatabase.h"
#include "LibraryPageTestSupport.h"
#include "LoopbackHttpServer.h"
#include "PolylineWriter.h"
#include "TestTiles.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <DrawingTrackPoint.h>
#include <GlobalLanguageHandler.h>
#include <GpsTrack.h>
#include <QQmlObjectListModel.h>
#include <TrackManagerObject.h>

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtPlugin>

#include <chrono>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace std::chrono_literals;

namespace {

/// The route line of the loopback server's OSRM answer: four points through Munich.
const QList<QGeoCoordinate> routePoints{QGeoCoordinate(48.14, 11.56), QGeoCoordinate(48.145, 11.57),
                                        QGeoCoordinate(48.14, 11.58), QGeoCoordinate(48.135, 11.59)};

/// How the interface of a test ends.
enum class End {
    /// The window is closed, then the interface is torn down as at the program's end.
    WindowClosed,
    /// The interface is built again, as after a new tile size.
    Rebuilt,
};

} // namespace

Q_DECLARE_METATYPE(End)

class TestMainWindowRouting : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    QString m_database;

    QQuickItem *map() const { return item("mapNormal"); }
    QQuickItem *routeLine() const { return item("routeLine"); }
    int count(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(m_database, sql).value(0).toInt(); }
    int trackRows() const { return count(QStringLiteral("SELECT COUNT(*) FROM TRACKS")); }
    /// The points stored for the track @p id, segment by segment: "segment|latitude|longitude" each.
    QStringList storedPoints(qint64 id) const
    {
        return DatabaseTestSupport::sqlite3Rows(
            m_database, QStringLiteral("SELECT segment_id, round(tp_lat, 6), round(tp_lon, 6) FROM TRACK_POINT "
                                       "JOIN TRACK_SEGMENT USING (segment_id) WHERE track_id = %1 ORDER BY tp_time")
                            .arg(id));
    }

    int pathLength() const
    {
        int length = 0;
        QMetaObject::invokeMethod(routeLine(), "pathLength", Q_RETURN_ARG(int, length));
        return length;
    }

    /// Keeps a picture of the whole window once it has come to rest.
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    /// Whether the route's check and cross buttons show and take presses.
    bool routeButtonsShown() const
    {
        for (const char *name : {"drawingFinishButton", "cancelDrawingButton"}) {
            QQuickItem *button = item(name);
            if (!button || !button->isVisible() || !button->isEnabled())
                return false;
        }
        return true;
    }

    /// Whether the right menu offers its entry labelled @p source (translated).
    bool rightMenuOffers(const char *source) const
    {
        const QString label = QCoreApplication::translate("MainRightMenuEntries", source);
        auto *model = item("rightMenu")->property("model").value<BaseMenuItemListModel *>();
        for (BaseMenuItem *entry : model->toList()) {
            if (entry->label() == label)
                return entry->visible();
        }
        return false;
    }

    /**
     * Draws a route through two anchor points with the car button and the
     * mouse, and calculates it on the routing page as a user does; the
     * calculated route shown on the map, or null.
     */
    GpsTrack *calculateRoute()
    {
        CHECKED_OR_RETURN({}, press(item("toolbarRoute")));
        QStringList answered;
        CHECKED_OR_RETURN(nullptr, answered = answerMessage("messageAcceptButton"));
        if (answered.size() != 2)
            return nullptr;
        auto *anchors = m_handler->getDrawingTrackPoints();
        for (const QPointF &at : {QPointF(0.3, 0.4), QPointF(0.7, 0.6)}) {
            const int before = anchors->count();
            CHECKED_OR_RETURN({}, clickAt(map(), map()->mapFromScene(QPointF(m_window->width() * at.x(), m_window->height() * at.y()))));
            if (!QTest::qWaitFor([&] { return anchors->count() == before + 1; }, BusyMachine::TimeoutMs))
                return nullptr;
        }
        CHECKED_OR_RETURN({}, press(item("drawingFinishButton")));
        QQuickItem *calculate = shownItem("calculateRouteButton");
        if (!calculate)
            return nullptr;
        CHECKED_OR_RETURN({}, press(calculate));
        if (!QTest::qWaitFor([this] { return pageStackAt(m_window, 1) && pathLength() == routePoints.size(); },
                             BusyMachine::TimeoutMs))
            return nullptr;
        return routeLine()->property("track").value<GpsTrack *>();
    }

    /**
     * Asks for the route to be stored while another program holds the
     * database, with the check button or, when @p rebuild, by asking for the
     * interface to be built anew (which is then not): the refusal is told,
     * with its reason, kept in the picture @p picture when one is named, and
     * answered.
     */
    void refuseWhileHeld(GpsTrack *route, bool rebuild = false, const QString &picture = QString())
    {
        HeldDatabase held(m_database);
        QVERIFY(held.isHeld());
        if (rebuild) {
            QSignalSpy rebuilds(m_handler, &GlobalMapHandler::requestAppReloadSignal);
            QVERIFY(!m_handler->requestAppReload());
            QCOMPARE(rebuilds.count(), 0);
        } else {
            CHECKED(press(item("drawingFinishButton")));
        }
        QQuickItem *dialog = shownItem("messageDialog");
        QVERIFY(dialog);
        const QString notStored =
            QCoreApplication::translate("GlobalMapHandler", "Error while storing the route '%1'. The route stays on "
                                                            "the map; press the check button again to store it.")
                .arg(route->name());
        QCOMPARE(dialog->property("text").toString(), GlobalLanguageHandler::refusedWriteMessage(notStored));
        if (!picture.isEmpty())
            CHECKED(screenshot(picture));
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered.size(), 2);
    }

    /// Whether route mode goes on with @p route unstored, on the map with its buttons; empty when it does.
    QString routeModeProblem(GpsTrack *route) const
    {
        if (!m_window->property("routeDrawingEnabled").toBool())
            return QStringLiteral("route mode has ended");
        if (!routeButtonsShown())
            return QStringLiteral("the check and cross buttons are gone");
        if (routeLine()->property("track").value<GpsTrack *>() != route || !routeLine()->isVisible()
            || pathLength() != routePoints.size())
            return QStringLiteral("the route's line is gone");
        if (!route->isTransient() || route->dbRowId() > 0 || m_handler->getTrackManager()->contains(route))
            return QStringLiteral("the route counts as stored");
        return QString();
    }

    /// What keeps @p route from being stored as the check stores it, as row @p id; empty when nothing does.
    QString storedRouteProblem(qint64 id) const
    {
        const QStringList points = storedPoints(id);
        if (points.size() != routePoints.size())
            return QStringLiteral("%1 points stored").arg(points.size());
        for (int i = 0; i < points.size(); ++i) {
            const QStringList columns = points.at(i).split(QLatin1Char('|'));
            if (columns.value(0) != points.first().section(QLatin1Char('|'), 0, 0)
                || qAbs(columns.value(1).toDouble() - routePoints.at(i).latitude()) > 2e-6
                || qAbs(columns.value(2).toDouble() - routePoints.at(i).longitude()) > 2e-6)
                return QStringLiteral("point %1 stored as %2").arg(i).arg(points.at(i));
        }
        if (GlobalSettings::getInstance()->loadedRouteId() != id)
            return QStringLiteral("the route shown is %1").arg(GlobalSettings::getInstance()->loadedRouteId());
        return QString();
    }

    /// Ends the interface @p how; afterwards the rebuilt one lives, or none. False when it would not end or show again.
    bool endInterface(End how)
    {
        return how == End::Rebuilt ? rebuildInterface() : closeInterface();
    }

    /// The window, started again when a test ended it.
    void keepAWindow()
    {
        QVERIFY(keepAnInterface());
        QVERIFY(waitForMapLayers(m_window));
    }

    /// The map over Munich, where the route's anchor points lie.
    void centreOnMunich()
    {
        map()->setProperty("zoomLevel", 14);
        map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(48.14, 11.575)));
    }

    /// The window as each test begins: started again when a test ended it, the map over Munich.
    void showMunich()
    {
        CHECKED(keepAWindow());
        CHECKED(bringToKnownState(m_window));
        centreOnMunich();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestTiles::startServer(m_server));
        m_server.route(QStringLiteral("/viaroute"),
                       LoopbackHttpServer::Response::withBody(
                           "application/json", "{\"route_geometry\":\"" + writePolyline(routePoints) + "\"}"));
        QVERIFY(startWindow());
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_osrmServerAddress(m_server.url().toString());
        settings->set_fadeOutMainMenus(false);
        m_window->resize(1000, 700);
        QTRY_COMPARE(m_window->size(), QSize(1000, 700));
        MapFileObject *tiles = storedOnlineMap(m_handler, QStringLiteral("Test tiles"), TestTiles::tileUrl(m_server));
        QVERIFY(waitForMapLayers(m_window));
        m_handler->loadMap(tiles, 0);
        m_database = m_handler->getDatabaseManager()->databaseFilePath();
    }

    void cleanupTestCase() { m_app.reset(); }

    void init()
    {
        CHECKED(keepAWindow());
        CHECKED(bringToKnownState(m_window));
        centreOnMunich();
    }

    void aRefusedRouteStaysForTheSameCheck_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("English, check button") << QStringLiteral("en") << false;
        QTest::newRow("German, check button") << QStringLiteral("de") << false;
        QTest::newRow("English, window built anew") << QStringLiteral("en") << true;
    }

    void aRefusedRouteStaysForTheSameCheck()
    {
        QFETCH(QString, language);
        QFETCH(bool, rebuild);
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->selectLanguage(language);
        const auto english = qScopeGuard([settings] { settings->selectLanguage(QStringLiteral("en")); });
        const LockWaitsForTest waits(400ms, 8s);
        CHECKED_INIT(GpsTrack *route, calculateRoute());
        QVERIFY(route);
        const int rowsBefore = trackRows();

        CHECKED(refuseWhileHeld(route, rebuild, rebuild ? QString() : QStringLiteral("route-refused-%1").arg(language)));
        QString problem = routeModeProblem(route);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(trackRows(), rowsBefore);
        if (!rebuild)
            CHECKED(screenshot(QStringLiteral("route-kept-after-refusal-%1").arg(language)));

        // The same check once the other program has let go, pressed twice as a hand may: one row.
        const QPoint check = item("drawingFinishButton")->mapToScene(QPointF(item("drawingFinishButton")->width() / 2,
                                                                             item("drawingFinishButton")->height() / 2))
                                 .toPoint();
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseDClick, m_window, check));
        QTRY_VERIFY(!m_window->property("routeDrawingEnabled").toBool());
        QCOMPARE(trackRows(), rowsBefore + 1);
        QVERIFY(route->dbRowId() > 0);
        problem = storedRouteProblem(route->dbRowId());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Route mode has ended as after a store at the first try: the route is the track list's, shown as the route.
        QVERIFY(!item("drawingFinishButton")->isVisible());
        QVERIFY(!item("cancelDrawingButton")->isVisible());
        QVERIFY(m_window->property("drawingTrack").isNull());
        QVERIFY(m_handler->getTrackManager()->contains(route));
        QVERIFY(route->isRoute() && !route->isTransient());
        QCOMPARE(routeLine()->property("track").value<GpsTrack *>(), route);
        QTRY_COMPARE(pathLength(), routePoints.size());
        QVERIFY(routeLine()->isVisible());
        QVERIFY(rightMenuOffers("Clear route"));
        // The second press of the pair reached nothing that took the check's place.
        QVERIFY(!m_handler->getLocationManager()->isRecording());
        QVERIFY(!m_window->property("trackDrawingEnabled").toBool());
        if (!rebuild)
            CHECKED(screenshot(QStringLiteral("route-stored-after-refusal-%1").arg(language)));
    }

    void aRefusedRouteIsStoredByTheEnd_data()
    {
        QTest::addColumn<End>("how");
        QTest::newRow("window closed") << End::WindowClosed;
        QTest::newRow("interface built anew") << End::Rebuilt;
    }

    void aRefusedRouteIsStoredByTheEnd()
    {
        QFETCH(End, how);
        const LockWaitsForTest waits(400ms, 8s);
        CHECKED_INIT(GpsTrack *route, calculateRoute());
        QVERIFY(route);
        const QString name = route->name();
        const int rowsBefore = trackRows();
        CHECKED(refuseWhileHeld(route));
        QCOMPARE(trackRows(), rowsBefore);

        QVERIFY(endInterface(how));
        QCOMPARE(trackRows(), rowsBefore + 1);
        const QStringList ids = DatabaseTestSupport::sqlite3Rows(
            m_database, QStringLiteral("SELECT track_id FROM TRACKS ORDER BY track_id DESC LIMIT 1"));
        const qint64 id = ids.value(0).toLongLong();
        const QString problem = storedRouteProblem(id);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The next interface shows it as the route.
        CHECKED(showMunich());
        GpsTrack *shown = nullptr;
        QTRY_VERIFY((shown = routeLine()->property("track").value<GpsTrack *>()) && pathLength() == routePoints.size());
        QCOMPARE(shown->dbRowId(), id);
        QCOMPARE(shown->name(), name);
        QVERIFY(shown->isRoute() && !shown->isTransient());
        QVERIFY(routeLine()->isVisible());
        QVERIFY(!m_window->property("routeDrawingEnabled").toBool());
        // Cleared for the next test.
        QVERIFY(rightMenuOffers("Clear route"));
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Clear route")));
        QTRY_VERIFY(!routeLine()->isVisible());
    }

    void aRouteTakenBackAfterARefusalLeavesNothing()
    {
        const LockWaitsForTest waits(400ms, 8s);
        CHECKED_INIT(GpsTrack *route, calculateRoute());
        QVERIFY(route);
        const int rowsBefore = trackRows();
        CHECKED(refuseWhileHeld(route));

        // The cross goes back to the anchor points, as it does from any calculated route; a second one cancels.
        CHECKED(press(item("cancelDrawingButton")));
        QTRY_COMPARE(pathLength(), 2);
        QVERIFY(m_window->property("trackDrawingEnabled").toBool());
        CHECKED(press(item("cancelDrawingButton")));
        QTRY_VERIFY(!m_window->property("routeDrawingEnabled").toBool());
        QTRY_VERIFY(!routeLine()->isVisible());

        QVERIFY(endInterface(End::WindowClosed));
        QCOMPARE(trackRows(), rowsBefore);
    }
};

QTEST_MAIN(TestMainWindowRouting)
#include "tst_mainwindowrouting.moc"
