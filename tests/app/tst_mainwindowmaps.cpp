// The main window's two map layers with the real start-up, under Xvfb: the
// remembered Mapsforge map with a semi-transparent online overlay, the next
// start at the panned position, every map kind in layer 0, a dropped file,
// what the maps page's menus offer for a shown offline map and an online map,
// the deletion's question for a map file of the user's and for a copy the
// program made, a held Escape key, and two reloads in quick succession.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "CommandLineRequests.h"
#include "DroppedFiles.h"
#include "ExternalRequestEvent.h"
#include "LoopbackHttpServer.h"
#include "MainAppObject.h"
#include "MainWindowTestSupport.h"
#include "MapManagerObject.h"
#include "MapViewTestSupport.h"
#include "TestTiles.h"
#include "TileFileFixtures.h"
#include "WarningRecorder.h"

#include <DatabaseManager.h>

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

#include <cmath>
#include <functional>
#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using MapViewTestSupport::tileCorner;
using namespace MainWindowTestSupport;
using namespace TileFileFixtures;

namespace {

/// The map root of @p window drawn into an image, kept as @p name in the test output folder.
QImage grab(QQuickWindow *window, const QString &name)
{
    return MapViewTestSupport::grabItem(window->findChild<QQuickItem *>(QStringLiteral("mapRoot")), name);
}

bool near(QRgb actual, const QColor &expected, int tolerance)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

/// Whether the square of @p side pixels around @p centre has more than one colour.
bool drawn(const QImage &image, const QPoint &centre, int side = 200)
{
    const QRgb first = image.pixel(centre);
    for (int y = centre.y() - side / 2; y < centre.y() + side / 2; y += 3) {
        for (int x = centre.x() - side / 2; x < centre.x() + side / 2; x += 3) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

/**
 * The whole window, once two grabs in a row agree, kept as @p name in the
 * test output folder and compared with the golden of that name: at most 1 %
 * of the pixels may differ by more than 8 % (ImageMagick's compare). With
 * OMBRELIN_UPDATE_GOLDENS set the screenshot becomes the golden instead.
 */
bool matchesGolden(QQuickWindow *window, const QString &name, QString *message)
{
    QImage shot = window->grabWindow();
    const bool settled = QTest::qWaitFor([&] {
        QTest::qWait(300);
        const QImage again = window->grabWindow();
        const bool same = again == shot;
        shot = again;
        return same;
    }, BusyMachine::TimeoutMs);
    if (!settled)
        qWarning("%s: the window still changes; compared as it is now", qPrintable(name));
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    const QString actual = QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name);
    const QString golden = QStringLiteral(OMBRELIN_TEST_DATA_DIR "/goldens/%1.png").arg(name);
    if (!shot.save(actual)) {
        *message = QStringLiteral("cannot write ") + actual;
        return false;
    }
    if (qEnvironmentVariableIsSet("OMBRELIN_UPDATE_GOLDENS")) {
        QFile::remove(golden);
        return QFile::copy(actual, golden);
    }
    if (!QFile::exists(golden)) {
        *message = QStringLiteral("no golden %1; run with OMBRELIN_UPDATE_GOLDENS=1 to take %2 as it").arg(golden, actual);
        return false;
    }
    QProcess compare;
    compare.start(QStringLiteral(IMAGEMAGICK_COMPARE),
                  {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("8%"), golden,
                   actual, QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1-diff.png").arg(name)});
    if (!compare.waitForFinished(BusyMachine::TimeoutMs)) {
        *message = QStringLiteral("compare did not run");
        return false;
    }
    // The count of differing pixels goes to stderr; exit code 2 is an error.
    bool counted = false;
    const qint64 differing = QString::fromLatin1(compare.readAllStandardError()).trimmed().toLongLong(&counted);
    const qint64 allowed = qint64(shot.width()) * shot.height() / 100;
    *message = QStringLiteral("%1: %2 pixels differ from the golden, %3 allowed")
                   .arg(name).arg(counted ? QString::number(differing) : QStringLiteral("?")).arg(allowed);
    return compare.exitCode() != 2 && counted && differing <= allowed;
}

/// Sees the requests before the handler does and lets them pass.
class RequestObserver : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == ExternalRequestEvent::type()) {
            auto *request = static_cast<ExternalRequestEvent *>(event);
            requests.append({int(request->getRequestType()), request->getText()});
        }
        return QObject::eventFilter(watched, event);
    }
    QList<QPair<int, QString>> requests;
};

} // namespace

class TestMainWindowMaps : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    LoopbackHttpServer m_server;
    GlobalSettings *m_settings = nullptr;
    QPair<int, int> m_cityTile;

    QQuickWindow *start() { return MainWindowTestSupport::start(m_app); }

    static QQuickItem *mapItem(QQuickWindow *window, const char *name) { return itemNamed(window, name); }

    /// A stored map of @p type at @p path, named @p name; the record, owned by the caller.
    MapFileObject *storedMap(DatabaseManager &database, MapFileObject::MapType type, const QString &path)
    {
        auto *map = new MapFileObject(-1, type);
        map->set_name(QFileInfo(path).fileName());
        map->set_mapFilePath(path);
        map->set_supportsCaching(false);
        map->set_userAgent(QStringLiteral("OmbrelinTest/1.0"));
        database.addMap(map);
        return map;
    }

    /// The window's view moved so that the corner of tile (@p x, @p y) at @p zoom lies in its middle.
    void centreOnTileCorner(QQuickWindow *window, int zoom, int x, int y)
    {
        QQuickItem *map = mapItem(window, "mapNormal");
        map->setProperty("zoomLevel", zoom);
        map->setProperty("center", QVariant::fromValue(tileCorner(zoom, x, y)));
    }

    /// The window pixel in the middle of the tile that lies up and left of the window's centre.
    QPoint upLeftTileCentre(QQuickWindow *window) const
    {
        auto *root = window->findChild<QQuickItem *>(QStringLiteral("mapRoot"));
        return QPoint(int(root->width()) / 2 - 128, int(root->height()) / 2 - 128);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_settings = GlobalSettings::getInstance();
        // Every control that the screenshots show.
        m_settings->set_showCenterCross(true);
        m_settings->set_showCurrentGeoPosition(true);
        QVERIFY(m_server.start());
        m_server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/")));
        // One colour for every WMS box.
        m_server.route(QStringLiteral("/wms"), LoopbackHttpServer::Response::withBody("image/png", TestTiles::png(3, 2, 1)));
        QVERIFY(writeCity(m_files.filePath(QStringLiteral("city.map"))));
        QVERIFY(writeCitySplit(m_files.filePath(QStringLiteral("west.map")), m_files.filePath(QStringLiteral("east.map"))));
        const QVector<QPair<int, int>> tiles = cityTiles(15);
        m_cityTile = tiles.at(tiles.size() / 2);

        // The remembered layers of the last run: the city, under an online overlay.
        // A last run means that the first start's tuning is behind.
        m_settings->set_firstStart(false);
        DatabaseManager database(m_settings->mainDatabasePath());
        std::unique_ptr<MapFileObject> city(
            storedMap(database, MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("city.map"))));
        const QGeoCoordinate corner = tileCorner(15, m_cityTile.first + 1, m_cityTile.second + 1);
        city->set_lastLatitude(corner.latitude());
        city->set_lastLongitude(corner.longitude());
        city->set_lastZoom(15);
        database.addMap(city.get());
        std::unique_ptr<MapFileObject> overlay(storedMap(database, MapFileObject::MapType_Online,
                                                         m_server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png")));
        m_settings->set_lastMapId(city->dbRowId());
        m_settings->set_lastOverlayMapId(overlay->dbRowId());
        m_settings->saveSettings();
    }

    void cleanupTestCase() { m_app.reset(); }

    void init()
    {
        // Some test functions start a window of their own.
        if (QQuickWindow *window = mainWindow())
            CHECKED(bringToKnownState(window));
    }

    void startShowsBothLayersAndTheNextStartOpensWhereItWasLeft()
    {
        QQuickWindow *window = start();
        QVERIFY(window);
        GlobalMapHandler *handler = handlerOf(window);
        QTRY_VERIFY(mapItem(window, "mapOverlay"));
        QVERIFY(mapItem(window, "mapOverlay")->isVisible());
        QCOMPARE(mapItem(window, "mapOverlay")->opacity(), 0.5);

        // Both layers: the overlay's tile colours blended half over the city.
        const QPoint probe = upLeftTileCentre(window);
        const QColor overlayColour = TestTiles::colour(15, m_cityTile.first, m_cityTile.second);
        QImage both;
        QVERIFY(QTest::qWaitFor([&] {
            both = grab(window, QStringLiteral("window-both-layers"));
            return drawn(both, probe) && !near(both.pixel(probe), overlayColour, 8);
        }, BusyMachine::TimeoutMs));
        both = grabWhenSettled([window] { return grab(window, QStringLiteral("window-both-layers")); });
        QString message;
        QVERIFY2(matchesGolden(window, QStringLiteral("window-overlay"), &message), qPrintable(message));

        handler->unloadMap(1);
        QTRY_VERIFY(!mapItem(window, "mapOverlay")->isVisible());
        QImage base;
        QVERIFY(QTest::qWaitFor([&] { return drawn(base = grab(window, QStringLiteral("window-layer-0")), probe); },
                                BusyMachine::TimeoutMs));
        int blended = 0;
        int probes = 0;
        for (int dy = -100; dy <= 100; dy += 25) {
            for (int dx = -100; dx <= 100; dx += 25) {
                const QPoint point = probe + QPoint(dx, dy);
                const QRgb under = base.pixel(point);
                const QColor expected((qRed(under) + overlayColour.red()) / 2, (qGreen(under) + overlayColour.green()) / 2,
                                      (qBlue(under) + overlayColour.blue()) / 2);
                blended += near(both.pixel(point), expected, 6) ? 1 : 0;
                ++probes;
            }
        }
        QVERIFY2(blended >= probes * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(blended).arg(probes)));

        // Panned, closed: the next start opens there.
        const QGeoCoordinate panned = tileCorner(15, m_cityTile.first + 0.5, m_cityTile.second + 1.25);
        mapItem(window, "mapNormal")->setProperty("center", QVariant::fromValue(panned));
        mapItem(window, "mapNormal")->setProperty("zoomLevel", 16);
        window->close();
        m_app.reset();

        window = start();
        QVERIFY(window);
        // Stored with six significant digits: some metres off.
        const auto centreDistance = [&] {
            return mapItem(window, "mapNormal")->property("center").value<QGeoCoordinate>().distanceTo(panned);
        };
        QTRY_VERIFY2(centreDistance() < 20.0, qPrintable(QString::number(centreDistance())));
        QCOMPARE(mapItem(window, "mapNormal")->property("zoomLevel").toInt(), 16);
        QVERIFY(!mapItem(window, "mapOverlay")->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return drawn(grab(window, QStringLiteral("window-next-start")), probe); },
                                BusyMachine::TimeoutMs));
    }

    void eachMapKindShowsInLayerZero_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("online") << "online";
        QTest::newRow("WMS") << "wms";
        QTest::newRow("Mapsforge") << "mapsforge";
        QTest::newRow("multi-map") << "multimap";
        QTest::newRow("MBTiles by GDAL") << "mbtiles";
        QTest::newRow("Locus") << "locus";
    }

    void eachMapKindShowsInLayerZero()
    {
        QFETCH(QString, kind);
        QQuickWindow *window = mainWindow();
        if (!window)
            window = start();
        QVERIFY(window);
        QVERIFY(waitForMapLayers(window));
        GlobalMapHandler *handler = handlerOf(window);
        DatabaseManager &database = *handler->getDatabaseManager();
        MapManagerObject *maps = handler->getMapManager();
        const QPoint probe = upLeftTileCentre(window);
        const auto add = [&](MapFileObject::MapType type, const QString &path) {
            MapFileObject *map = storedMap(database, type, path);
            maps->append(map);
            return map;
        };

        MapFileObject *map = nullptr;
        int zoom = 15;
        QPair<int, int> tile = m_cityTile;
        std::function<bool(const QImage &)> shows = [&](const QImage &image) { return drawn(image, probe); };
        const QString server = m_server.url().toString();
        if (kind == QLatin1String("online")) {
            map = add(MapFileObject::MapType_Online, server + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
            shows = [&](const QImage &image) {
                return near(image.pixel(probe), TestTiles::colour(zoom, tile.first, tile.second), 2);
            };
        } else if (kind == QLatin1String("wms")) {
            map = add(MapFileObject::MapType_WMS,
                      server + QStringLiteral("/wms?bbox={minlon},{minlat},{maxlon},{maxlat}&size={ts}"));
            shows = [&](const QImage &image) { return near(image.pixel(probe), TestTiles::colour(3, 2, 1), 2); };
        } else if (kind == QLatin1String("mapsforge")) {
            map = add(MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("city.map")));
        } else if (kind == QLatin1String("multimap")) {
            MapFileObject *west = add(MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("west.map")));
            MapFileObject *east = add(MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("east.map")));
            map = add(MapFileObject::MapType_MapsforgeMultimap,
                      QStringLiteral("%1,%2").arg(west->dbRowId()).arg(east->dbRowId()));
        } else {
            QString error;
            const QString gdal = writeGdalMBTiles(m_files.path(), QStringLiteral("grid"), &error);
            QVERIFY2(!gdal.isEmpty(), qPrintable(error));
            const QVector<StoredTile> stored = readMBTiles(gdal);
            QString path = gdal;
            if (kind == QLatin1String("locus")) {
                path = m_files.filePath(QStringLiteral("grid.sqlitedb"));
                QFile::remove(path);
                QVERIFY(writeLocus(path, asLocusTiles(stored)));
            }
            // A tile whose middle the grid covers, as the sqlite3 program reads it (rows from the south).
            QColor middle;
            for (const StoredTile &candidate : stored) {
                const QImage image = QImage::fromData(sqlite3Blob(
                    gdal, QStringLiteral("SELECT hex(tile_data) FROM tiles WHERE zoom_level=%1 AND tile_column=%2 "
                                         "AND tile_row=%3;")
                              .arg(candidate.zoom.toInt()).arg(candidate.column.toInt()).arg(candidate.row.toInt())));
                if (!image.isNull() && image.pixelColor(128, 128).alpha() == 255) {
                    zoom = candidate.zoom.toInt();
                    tile = {candidate.column.toInt(), (1 << zoom) - 1 - candidate.row.toInt()};
                    middle = image.pixelColor(128, 128);
                    break;
                }
            }
            QVERIFY(middle.isValid());
            map = add(kind == QLatin1String("locus") ? MapFileObject::MapType_Sqlite_Locus
                                                     : MapFileObject::MapType_Sqlite_MBTiles,
                      path);
            shows = [&, middle](const QImage &image) { return near(image.pixel(probe), middle, 2); };
        }

        handler->loadMap(map, 0);
        QCOMPARE(handler->mapNormal(), map);
        centreOnTileCorner(window, zoom, tile.first + 1, tile.second + 1);
        QVERIFY2(QTest::qWaitFor([&] { return shows(grab(window, QStringLiteral("window-kind-") + kind)); },
                                 BusyMachine::TimeoutMs),
                 qPrintable(kind));
        QString message;
        QVERIFY2(matchesGolden(window, QStringLiteral("window-") + kind, &message), qPrintable(message));
    }

    void aDroppedFileStartsItsRequest()
    {
        QQuickWindow *window = mainWindow();
        QVERIFY(window);
        RequestObserver observer;
        qApp->installEventFilter(&observer);

        QVERIFY(dropOnWindow(window, {QUrl::fromLocalFile(QStringLiteral("/data/notes.txt")),
                                      QUrl::fromLocalFile(QStringLiteral("/data/trip.gpx")),
                                      QUrl::fromLocalFile(QStringLiteral("/data/city.map"))}));
        QTRY_COMPARE(observer.requests.size(), 1);
        QCOMPARE(observer.requests.first(),
                 qMakePair(int(ExternalRequestEvent::RequestType_Track), QStringLiteral("/data/trip.gpx")));
        // Time for a second request that must not come.
        QTest::qWait(100);
        QCOMPARE(observer.requests.size(), 1);
        qApp->removeEventFilter(&observer);
        // The track import takes the file, which is not there, and says so.
        auto *dialog = window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY2(dialog->property("text").toString().contains(QLatin1String("/data/trip.gpx")),
                 qPrintable(dialog->property("text").toString()));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &escape);
        QTRY_VERIFY(!dialog->isVisible());
    }

    void mapMenusOfferWhatTheMapTakesAndOpenInTheWindow()
    {
        // The map in layer 0 (the last kind loaded above), an offline map
        // without tile cache, can only be edited, as no clone is made of an
        // offline map and a map shown in a layer stays; the online map offers
        // more.
        QQuickWindow *window = mainWindow();
        QVERIFY(window);
        GlobalMapHandler *handler = handlerOf(window);
        MapFileObject *current = handler->mapNormal();
        QVERIFY(current);
        QCOMPARE(current->mapType(), MapFileObject::MapType_Sqlite_Locus);
        QVariant opened;
        QMetaObject::invokeMethod(window, "openPage", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/MapsManagerPage.qml")), Q_ARG(QVariant, false));
        QQuickItem *currentRow = nullptr;
        QQuickItem *onlineRow = nullptr;
        // Every row made, also those below the list's visible end.
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = itemNamed(window, "mapList")) != nullptr);
        list->setProperty("cacheBuffer", 100000);
        QMetaObject::invokeMethod(list, "forceLayout");
        QVERIFY(QTest::qWaitFor([&] {
            QList<QQuickItem *> pending = {window->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *next = pending.takeFirst();
                if (next->objectName() == QLatin1String("mapRow")) {
                    auto *map = next->property("map").value<MapFileObject *>();
                    if (map == current)
                        currentRow = next;
                    else if (map && map->mapType() == MapFileObject::MapType_Online
                             && (!onlineRow || next->y() < onlineRow->y()))
                        onlineRow = next;
                }
                pending += next->childItems();
            }
            return currentRow && onlineRow;
        }, BusyMachine::TimeoutMs));

        // Opens the menu of @p row, scrolled into view as a user would; the menu and its shown entries.
        const auto openMenu = [&](QQuickItem *row, QStringList *shown) {
            list->setProperty("contentY", std::max(0.0, std::min(row->y(), list->property("contentHeight").toReal()
                                                                               - list->height())));
            QQuickItem *button = itemNamed(window, "mapActionsButton", row);
            QVERIFY(button->isVisible());
            QTRY_VERIFY(QRectF(list->mapToScene(QPointF(0, 0)), QSizeF(list->width(), list->height()))
                            .contains(button->mapToScene(QPointF(button->width() / 2, button->height() / 2))));
            CHECKED(click(button));
            QObject *menu = row->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("visible").toBool());
            for (QQuickItem *entry : popupMenuEntries(menu)) {
                if (entry->isVisible() && entry->height() > 0)
                    shown->append(entry->property("text").toString());
            }
        };

        QStringList shown;
        CHECKED(openMenu(onlineRow, &shown));
        QObject *menu = onlineRow->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
        for (const QString &action : {QStringLiteral("Edit"), QStringLiteral("Clone"), QStringLiteral("Delete")})
            QVERIFY2(shown.contains(action), qPrintable(shown.join(QLatin1String(", "))));
        // Opened at the window's right edge, the menu stays inside it.
        auto *frame = menu->property("background").value<QQuickItem *>();
        const auto shape = [frame] {
            return QRectF(frame->mapToScene(QPointF(0, 0)), frame->mapToScene(QPointF(frame->width(), frame->height())));
        };
        QTRY_VERIFY2(QRectF(0, 0, window->width(), window->height()).contains(shape()),
                     qPrintable(QStringLiteral("menu at (%1, %2) to (%3, %4) in %5 x %6")
                                    .arg(shape().left()).arg(shape().top()).arg(shape().right()).arg(shape().bottom())
                                    .arg(window->width()).arg(window->height())));
        grabWhenSettled(window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/window-map-actions-menu.png"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        shown.clear();
        CHECKED(openMenu(currentRow, &shown));
        QCOMPARE(shown, QStringList{QStringLiteral("Edit")});
        // Its editor picks among the offline types; a Locus file has no metadata to refresh.
        QQuickItem *edit = popupMenuEntry(currentRow->findChild<QObject *>(QStringLiteral("mapActionsMenu")),
                                          QStringLiteral("Edit"));
        CHECKED(click(edit));
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = itemNamed(window, "offlineMapEditor")) && editor->isVisible());
        QCOMPARE(itemNamed(window, "mapTypeBox", editor)->property("currentText").toString(),
                 QStringLiteral("Locus SQLite map"));
        QVERIFY(!itemNamed(window, "refreshMapButton", editor)->isVisible());

        QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &back);
        QTRY_COMPARE(window->findChild<QQuickItem *>(QStringLiteral("pageStack"))->property("depth").toInt(), 1);
    }

    void theDeleteQuestionSaysWhetherTheMapFileStays_data()
    {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("question");
        QTest::newRow("a map file of the user's, used where it lies")
            << false << "Delete the map \"Question map 1\" from the list? Its map file stays where it is.";
        QTest::newRow("a copy the program made") << true << "Delete the map \"Question map 2\" with its files?";
    }

    /**
     * A map file handed over as a second start hands it over, used where it
     * lies or copied into the offline maps folder: the question of its row's
     * "Delete" says whether its file stays, and "Delete" keeps or removes
     * the file as it said.
     */
    void theDeleteQuestionSaysWhetherTheMapFileStays()
    {
        QFETCH(bool, copied);
        QFETCH(QString, question);
        QQuickWindow *window = mainWindow();
        QVERIFY(window);
        GlobalMapHandler *handler = handlerOf(window);
        MapManagerObject *maps = handler->getMapManager();
        // The settings of the interface now running: the tests before started it anew.
        GlobalSettings *settings = GlobalSettings::getInstance();
        const QString name = QStringLiteral("Question map %1").arg(copied ? 2 : 1);
        const QString file = m_files.filePath(name + QStringLiteral(".mbtiles"));
        QVERIFY(writeMBTiles(file, {{13, 4270, 5190, pngTile(Qt::darkGreen)}},
                             {{QStringLiteral("name"), name}, {QStringLiteral("format"), QStringLiteral("png")}}));
        settings->set_copyFilesAlwaysToLocalDirectory(copied);
        const auto listed = [maps, &name]() -> MapFileObject * {
            for (MapFileObject *map : maps->toList()) {
                if (map->name() == name)
                    return map;
            }
            return nullptr;
        };
        CommandLineRequests::post({file});
        QTRY_VERIFY_WITH_TIMEOUT(listed(), BusyMachine::TimeoutMs);
        QTRY_VERIFY(!handler->showProgressIndicator());
        settings->set_copyFilesAlwaysToLocalDirectory(false);
        const QString copy = QDir(settings->offlineMapsPath()).filePath(QFileInfo(file).fileName());
        QCOMPARE(QFileInfo::exists(copy), copied);

        QVariant opened;
        QMetaObject::invokeMethod(window, "openPage", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/MapsManagerPage.qml")), Q_ARG(QVariant, false));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = itemNamed(window, "mapList")) != nullptr);
        // The imported map is the first row.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith(list, "mapRow", "map", QVariant::fromValue<QObject *>(listed()))));
        CHECKED(click(itemNamed(window, "mapActionsButton", row)));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *entry = popupMenuEntry(menu, QStringLiteral("Delete"));
        QVERIFY(entry && waitUntilSettled(entry));
        CHECKED(click(entry));
        QQuickItem *dialog = itemNamed(window, "messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Delete map"));
        QCOMPARE(dialog->property("text").toString(), question);

        CHECKED(click(itemNamed(window, "messageAcceptButton", dialog)));
        QTRY_VERIFY(!listed());
        QTRY_VERIFY(!handler->showProgressIndicator());
        QVERIFY(!dialog->isVisible());
        // The user's file stays where it lies; the program's copy goes.
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(copy));
    }

    void aHeldEscapeActsOnce()
    {
        QQuickWindow *window = mainWindow();
        QVERIFY(window);
        GlobalMapHandler *handler = handlerOf(window);
        auto *dialog = window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        QVERIFY(dialog);

        handler->showMessagebox(QStringLiteral("first"), QStringLiteral("Info"));
        QTRY_VERIFY(dialog->isVisible());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QTRY_VERIFY(!dialog->isVisible());

        // The key is still held: its repetitions reach neither the window's Back function nor the window.
        handler->showMessagebox(QStringLiteral("second"), QStringLiteral("Info"));
        QTRY_VERIFY(dialog->isVisible());
        for (int repeat = 0; repeat < 5; ++repeat) {
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(window, &held);
        }
        // Time for a late reaction to the repetitions, which must not come.
        QTest::qWait(100);
        QVERIFY(dialog->isVisible());
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &again);
        QTRY_VERIFY(!dialog->isVisible());
    }

    void twoQuickReloadsRegisterOnlyLiveEngines()
    {
        QVERIFY(mainWindow());
        // The second reload comes before the first interface's engines were announced.
        m_app->requestAppReload();
        m_app->requestAppReload();
        QQuickWindow *window = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (window = mainWindow()) != nullptr; }, BusyMachine::TimeoutMs));
        // The overlay map comes once the main map is ready.
        QVERIFY(waitForMapLayers(window));
        GlobalMapHandler *handler = handlerOf(window);
        MapFileObject *map = handler->getMapManager()->at(0);
        WarningRecorder warnings;
        handler->loadMap(map, 2);
        QCOMPARE(warnings.warnings(), QStringList{"loadMap: invalid layer id 2. Available layers: 2"});
        handler->loadMap(map, 1);
        QCOMPARE(handler->mapOverlay(), map);
    }
};

QTEST_MAIN(TestMainWindowMaps)
#include "tst_mainwindowmaps.moc"
