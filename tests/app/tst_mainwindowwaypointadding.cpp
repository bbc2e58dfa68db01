// A new waypoint for the current track from each control of the real main
// window that makes one, under Xvfb: the map-marker button, the map's pop-up
// menu entry "Add waypoint" and a search result's "Add as waypoint to current
// track", for a current track open in the map and for one that is not open
// (made current in the track list), stored at once or through the waypoint
// page. The rows are checked in the database file; an open track shows the
// new marker, one that is not open shows it with the others once opened.
// The search answers from the loopback server.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "TestFiles.h"
#include "TestTiles.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <QQmlObjectListModel.h>
#include <SearchResult.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QGeoCoordinate>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

const QGeoCoordinate lakeStart(46.50, 8.00);
const QGeoCoordinate forestStart(46.52, 8.04);
// As Nominatim answers: one place between the two walks.
const QGeoCoordinate mill(46.515, 8.021);
const QByteArray searchReply = "[{\"display_name\":\"Old mill\",\"lat\":\"46.515\",\"lon\":\"8.021\"}]";

using TestFiles::writeFile;

/// What a control adds: where, and under which name (any when empty).
struct Expected
{
    QGeoCoordinate place;
    QString name;
};

} // namespace

class TestMainWindowWaypointAdding : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    LoopbackHttpServer m_server;
    QPointer<GpsTrack> m_lake;
    QPointer<GpsTrack> m_forest;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *map() const { return item("mapNormal"); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }

    /// The stored waypoints of @p track, newest last, as "id|latitude|longitude|name".
    QStringList storedWaypoints(const GpsTrack *track) const
    {
        return DatabaseTestSupport::rows(database(), QStringLiteral("SELECT poi_id, poi_lat, poi_lon, poi_name FROM POI "
                                                                    "WHERE track_id = %1 ORDER BY poi_id")
                                                         .arg(track->dbRowId()));
    }

    /// The waypoints of @p track that have a marker on the map, once each.
    QList<TrackWaypoint *> markedWaypoints(const GpsTrack *track) const
    {
        QList<TrackWaypoint *> marked;
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            auto *waypoint = mapItem->property("waypoint").value<TrackWaypoint *>();
            if (mapItem->objectName() == QLatin1String("waypointMarker") && waypoint
                && mapItem->property("track").value<GpsTrack *>() == track)
                marked.append(waypoint);
        }
        return marked;
    }

    /// Empty when the stored row @p row lies at @p expected, with its name when one is expected.
    static QString rowProblem(const QString &row, const Expected &expected)
    {
        const QStringList columns = row.split(QLatin1Char('|'));
        if (columns.size() < 4)
            return QStringLiteral("the row \"%1\" is not a waypoint's").arg(row);
        const QGeoCoordinate stored(columns.at(1).toDouble(), columns.at(2).toDouble());
        if (stored.distanceTo(expected.place) > 0.5)
            return QStringLiteral("the waypoint is stored at %1, not at %2")
                .arg(stored.toString(), expected.place.toString());
        if (!expected.name.isEmpty() && columns.at(3) != expected.name)
            return QStringLiteral("the waypoint is named \"%1\", not \"%2\"").arg(columns.at(3), expected.name);
        return QString();
    }

    /// Makes @p track the current track as a user does: from its entry in the right menu when it is
    /// open, else from its row in the track list.
    void makeCurrent(GpsTrack *track)
    {
        if (GlobalSettings::getInstance()->currentTrackId() == track->dbRowId())
            return;
        const QString entry = QCoreApplication::translate("TrackPopupMenu", "Set as current track");
        if (track->loaded()) {
            CHECKED(trackMenuClick(m_window, track->name(), entry));
        } else {
            CHECKED(sideMenuClick(m_window, SideMenu::Right, QCoreApplication::translate("MainRightMenuEntries", "Track manager")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            QQuickItem *list = nullptr;
            QTRY_VERIFY((list = item("trackList", currentPage())) && waitUntilSettled(list));
            const int index = tracks()->indexOf(track);
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* Contain */));
            QQuickItem *row = nullptr;
            QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index))
                        && row);
            QQuickItem *actions = item("trackActionsButton", row);
            QVERIFY(actions && waitUntilSettled(actions));
            auto *menu = row->findChild<QObject *>(QStringLiteral("trackActionsMenu"));
            QVERIFY(menu);
            CHECKED(click(actions));
            QTRY_VERIFY(menu->property("opened").toBool());
            QQuickItem *choice = popupMenuEntry(menu, QCoreApplication::translate("TrackListView", "Set as current track"));
            QVERIFY(choice && waitUntilSettled(choice));
            CHECKED(click(choice));
            QTRY_VERIFY(!menu->property("visible").toBool());
            QMetaObject::invokeMethod(currentPage(), "close");
            QTRY_VERIFY(pageStackAt(m_window, 1));
        }
        QTRY_COMPARE(GlobalSettings::getInstance()->currentTrackId(), track->dbRowId());
    }

    /// Closes @p track in the map, unless it is closed.
    void closeInTheMap(GpsTrack *track)
    {
        if (!track->loaded())
            return;
        GlobalSettings::getInstance()->removeTrackFromLoadedTracksList(track->dbRowId());
        track->unload();
        QTRY_VERIFY(markedWaypoints(track).isEmpty());
    }

    /// The view at @p centre at zoom 14, at rest.
    void viewAt(const QGeoCoordinate &centre)
    {
        map()->setProperty("zoomLevel", 14);
        map()->setProperty("center", QVariant::fromValue(centre));
        QTRY_VERIFY(map()->property("center").value<QGeoCoordinate>().distanceTo(centre) < 0.5);
    }

    /// The marker of the search result that is selected.
    QQuickItem *selectedSearchMarker() const
    {
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            if (mapItem->objectName() == QLatin1String("searchResultMarker") && mapItem->property("selected").toBool())
                return itemNamed(m_window, "searchResultMarkerIcon", qobject_cast<QQuickItem *>(mapItem));
        }
        return nullptr;
    }

    /// A search for the mill on the search page, which is closed again with the result on the map.
    void searchTheMill()
    {
        if (m_handler->getAddressSearchResults()->count() == 1)
            return;
        CHECKED(click(item("toolbarSearch")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item("searchField")) && field->isVisible());
        CHECKED(typeInto(field, QStringLiteral("mill")));
        QQuickItem *button = item("searchButton");
        QVERIFY(waitUntilSettled(button));
        CHECKED(click(button));
        QTRY_COMPARE(m_handler->getAddressSearchResults()->count(), 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    /// Presses the control @p control that adds a waypoint; where it is to land.
    Expected press(const QString &control)
    {
        if (control == QLatin1String("the map-marker button")) {
            QQuickItem *button = item("waypointButton");
            if (!button || !waitUntilSettled(button)) {
                QTest::qFail("the map-marker button does not show", __FILE__, __LINE__);
                return {};
            }
            const QGeoCoordinate centre = map()->property("center").value<QGeoCoordinate>();
            CHECKED_OR_RETURN({}, click(button));
            return {centre, QString()};
        }
        if (control == QLatin1String("the map's pop-up menu")) {
            const QPoint point(int(m_window->width() * 0.35), int(m_window->height() * 0.65));
            QGeoCoordinate clicked;
            QMetaObject::invokeMethod(map(), "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, clicked),
                                      Q_ARG(QPointF, map()->mapFromScene(point)), Q_ARG(bool, false));
            CHECKED_OR_RETURN({}, popupMenuClick(m_window, "mapPopupMenu",
                                                 [&] { clickAt(map(), map()->mapFromScene(point), Qt::RightButton); },
                                                 QCoreApplication::translate("MapPopupMenu", "Add waypoint")));
            return {clicked, QString()};
        }
        CHECKED_OR_RETURN({}, searchTheMill());
        m_handler->set_selectedSearchResultIndex(0);
        CHECKED_OR_RETURN({}, viewAt(mill));
        CHECKED_OR_RETURN({}, popupMenuClick(
            m_window, "searchResultMenu",
            [this] {
                QQuickItem *marker = nullptr;
                QTRY_VERIFY((marker = selectedSearchMarker()) && waitUntilSettled(marker));
                click(marker);
            },
            QCoreApplication::translate("SearchResultMenu", "Add as waypoint to current track")));
        return {mill, QStringLiteral("Old mill")};
    }

    /// Saves the waypoint on the waypoint page that the press opened; the page closes.
    void saveOnTheWaypointPage()
    {
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QQuickItem *save = nullptr;
        QTRY_VERIFY((save = item("waypointSave", currentPage())) && save->isVisible());
        QVERIFY(waitUntilSettled(scrolledTo(save)));
        CHECKED(click(save));
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(TestTiles::startServer(m_server));
        m_server.route(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", searchReply));
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        settings->set_currentTrackId(-1);
        settings->set_nominatimServerAddress(m_server.url().toString());
        settings->set_fadeOutMainMenus(false);
        settings->set_openTrackAfterLoading(false);
        QVERIFY(startMainWindow());
        MapFileObject *tiles = storedOnlineMap(m_handler, QStringLiteral("Test tiles"), TestTiles::tileUrl(m_server));
        QVERIFY(waitForMapLayers(m_window));
        m_handler->loadMap(tiles, 0);

        // Two walks, each with its summit: one open in the map, one not.
        QStringList files;
        for (const auto &[name, start] : {std::make_pair(QStringLiteral("Lake path"), lakeStart),
                                          std::make_pair(QStringLiteral("Forest path"), forestStart)}) {
            files.append(m_files.filePath(name + QStringLiteral(".gpx")));
            QVERIFY(writeFile(files.last(), TrackManagerTestSupport::walkGpx(name, start.latitude(), start.longitude())));
        }
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(files);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        m_lake = TrackManagerTestSupport::trackNamed(tracks(), QStringLiteral("Lake path"));
        m_forest = TrackManagerTestSupport::trackNamed(tracks(), QStringLiteral("Forest path"));
        QVERIFY(m_lake && m_forest);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init()
    {
        CHECKED(bringToKnownState(m_window));
        QVERIFY(m_lake && m_forest);
        if (!m_lake->loaded())
            tracks()->openGpsTrackInMap(m_lake);
        QTRY_VERIFY(m_lake->loaded());
        CHECKED(closeInTheMap(m_forest));
        viewAt(lakeStart);
    }

    void eachControlAddsAWaypointToTheCurrentTrack_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("throughThePage");
        for (const char *control : {"the map-marker button", "the map's pop-up menu", "a search result's menu"}) {
            for (const bool open : {true, false}) {
                for (const bool page : {false, true}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 track, %3")
                                                 .arg(QLatin1String(control), open ? QStringLiteral("open")
                                                                                   : QStringLiteral("unopened"),
                                                      page ? QStringLiteral("through the page")
                                                           : QStringLiteral("stored at once"))))
                        << QString::fromLatin1(control) << open << page;
                }
            }
        }
    }

    /// The waypoint lands in the database for the current track, open in the map or not; an open track
    /// shows it at once, one that is not open with the others when it is opened, each once.
    void eachControlAddsAWaypointToTheCurrentTrack()
    {
        QFETCH(QString, control);
        QFETCH(bool, open);
        QFETCH(bool, throughThePage);
        GpsTrack *track = open ? m_lake.data() : m_forest.data();
        GlobalSettings::getInstance()->set_showWaypointDialogOnAdd(throughThePage);
        CHECKED(makeCurrent(track));
        QCOMPARE(track->loaded(), open);
        const QStringList before = storedWaypoints(track);
        QVERIFY(!before.isEmpty());

        CHECKED_INIT(const Expected expected, press(control));
        if (throughThePage)
            CHECKED(saveOnTheWaypointPage());
        QStringList after;
        QTRY_COMPARE((after = storedWaypoints(track)).size(), before.size() + 1);
        QCOMPARE(after.mid(0, before.size()), before);
        const QString problem = rowProblem(after.last(), expected);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const qlonglong added = after.last().section(QLatin1Char('|'), 0, 0).toLongLong();

        if (open) {
            // On the map at once, in the track's list once.
            QTRY_COMPARE(track->qmlWaypoints()->count(), after.size());
            QTRY_COMPARE(markedWaypoints(track).size(), after.size());
            CHECKED(screenshot(QStringLiteral("waypoint-adding-") + QString::fromLatin1(QTest::currentDataTag())
                                   .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"))));
        } else {
            // Still closed, holding none of its waypoints; opened, it shows them all, each once.
            QVERIFY(!track->loaded());
            QTRY_COMPARE(track->qmlWaypoints()->count(), 0);
            QVERIFY(markedWaypoints(track).isEmpty());
            tracks()->openGpsTrackInMap(track);
            QTRY_VERIFY(track->loaded());
            QCOMPARE(track->qmlWaypoints()->count(), after.size());
            QTRY_COMPARE(markedWaypoints(track).size(), after.size());
        }
        QList<TrackWaypoint *> addedInTheList;
        for (TrackWaypoint *waypoint : track->qmlWaypoints()->toList()) {
            if (waypoint->dbRowId() == added)
                addedInTheList << waypoint;
        }
        QCOMPARE(addedInTheList.size(), 1);
        // Gone again, so that no marker stands on the place the next row adds at.
        m_handler->deleteWaypoints(addedInTheList.first(), track);
        QTRY_COMPARE(storedWaypoints(track), before);
    }

    /// Each press of the button adds a waypoint of its own, also to a track that is not open.
    void eachPressAddsOneWaypoint()
    {
        GlobalSettings::getInstance()->set_showWaypointDialogOnAdd(false);
        CHECKED(makeCurrent(m_forest));
        const int before = storedWaypoints(m_forest).size();
        QQuickItem *button = item("waypointButton");
        QVERIFY(waitUntilSettled(button));
        CHECKED(click(button));
        QTRY_COMPARE(storedWaypoints(m_forest).size(), before + 1);
        CHECKED(click(button));
        QTRY_COMPARE(storedWaypoints(m_forest).size(), before + 2);
        QVERIFY(!m_forest->loaded());
        QCOMPARE(m_forest->qmlWaypoints()->count(), 0);
    }

    /// Without a current track the button and the menu entries are not offered.
    void withoutACurrentTrackNothingOffersIt()
    {
        GlobalSettings::getInstance()->set_currentTrackId(-1);
        QTRY_VERIFY(!item("waypointButton")->isVisible());
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"));
        const QPoint point(int(m_window->width() * 0.35), int(m_window->height() * 0.65));
        CHECKED(clickAt(map(), map()->mapFromScene(point), Qt::RightButton));
        QTRY_VERIFY(menu->property("opened").toBool());
        QVERIFY(!popupMenuTexts(menu).contains(QCoreApplication::translate("MapPopupMenu", "Add waypoint")));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
    }
};

QTEST_MAIN(TestMainWindowWaypointAdding)
#include "tst_mainwindowwaypointadding.moc"
