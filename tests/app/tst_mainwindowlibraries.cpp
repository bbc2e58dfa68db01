// The libraries and catalogues in the main window of the real start-up under
// Xvfb: the maps page imports an offline map through its file dialog (which
// Escape leaves without taking the page with it), edits an offline map and
// refreshes its metadata from its grown file, the styles page imports,
// edits, clones and deletes styles and removes those whose theme is gone,
// failed imports show their message, the lists highlight the selected row
// and move it with a click and the keys, and the catalogue entries open
// their pages, which read our server's catalogue on loopback and give their
// catalogue up when they close. Every control of the maps page and of its
// map catalogue is pressed once more in a user's order, one table row each:
// imports, new online maps and multi-maps with their member picker, editing,
// cloning, showing maps in both layers, clearing caches, deleting, and
// searching, downloading, pausing and cancelling in the catalogue.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "FileDialogAnswer.h"
#include "LibraryPageTestSupport.h"
#include "LibraryTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "MapFixtureWriter.h"
#include "MapManagerObject.h"
#include "MapStyleManagerObject.h"
#include "TestTiles.h"
#include "TileFileFixtures.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <BackgroundDownloadItem.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>
#include <ProductInfoDownloadItem.h>

#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtPlugin>

#include <algorithm>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

class TestMainWindowLibraries : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    MapManagerObject *m_maps = nullptr;
    MapStyleManagerObject *m_styles = nullptr;
    // The maps that the steps of mapsPageEveryControl() made, by their names in the steps.
    QHash<QString, qint64> m_mapIds;

    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    void openPage(const QString &url)
    {
        QVariant page;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// Opens the actions menu of @p row with its button and clicks its entry @p entryName.
    void chooseAction(QQuickItem *row, const char *entryName)
    {
        // The menu and its entries are the row's children, shown in the window's overlay while open.
        QQuickItem *entry = row->findChild<QQuickItem *>(QLatin1String(entryName));
        QVERIFY(entry);
        CHECKED(click(item("styleActionsButton", row)));
        QTRY_VERIFY(entry->isVisible() && entry->height() > 0 && entry->window());
        click(entry);
    }

    /// Opens the actions menu of the map row @p row and clicks its entry labelled @p text.
    void chooseMapAction(QQuickItem *row, const QString &text)
    {
        QQuickItem *button = item("mapActionsButton", row);
        CHECKED(click(button));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
        QVERIFY(menu);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = popupMenuEntry(menu, text)) && entry->isVisible() && entry->height() > 0);
        click(entry);
    }

    /// The stored row of @p map in the table MAPS, as the sqlite3 program reads it: @p columns joined by "|".
    QString storedMap(const MapFileObject *map, const QString &columns) const
    {
        if (!map)
            return QStringLiteral("(no map)");
        return DatabaseTestSupport::sqlite3Rows(
                   QDir(m_settings->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite")),
                   QStringLiteral("SELECT %1 FROM MAPS WHERE map_id = %2;").arg(columns).arg(map->dbRowId()))
            .value(0);
    }

    /// The message dialog's title and text once it shows; it is closed then.
    QStringList takeMessage()
    {
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, BusyMachine::TimeoutMs))
            return {};
        const QStringList message{dialog->property("title").toString(), dialog->property("text").toString()};
        QMetaObject::invokeMethod(dialog, "reject");
        return message;
    }

    QString styleTheme(const QString &archiveName, const QString &themeName)
    {
        const QString folder = m_work.filePath(archiveName + QStringLiteral("-content"));
        const QByteArray theme = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rendertheme version=\"5\"/>\n";
        if (!writeFile(folder + QLatin1Char('/') + themeName, theme)
            || !writeFile(folder + QStringLiteral("/symbols/peak.png"), readFile(QStringLiteral(":/caticons/marker_red.png"))))
            return QString();
        const QString archive = m_work.filePath(archiveName);
        return zipFolder(QStringLiteral("python3"), folder, archive) ? archive : QString();
    }

    // The maps page and its map catalogue pressed control by control, in a
    // user's order: mapsPageEveryControl() runs these steps one table row each.

    /// The map with row id @p id of the library; null when none.
    MapFileObject *mapWithId(qint64 id) const
    {
        for (MapFileObject *map : m_maps->toList()) {
            if (map->dbRowId() == id)
                return map;
        }
        return nullptr;
    }

    /// The row of the maps page that shows the map with row id @p id, made and scrolled into view, at rest.
    QQuickItem *mapRowOf(qint64 id)
    {
        QQuickItem *list = item("mapList");
        const int index = m_maps->getIndexForMap(mapWithId(id));
        QQuickItem *row = list && index >= 0 ? rowAt(list, index) : nullptr;
        return row && waitUntilSettled(row) ? row : nullptr;
    }

    /// The maps page, opened from the main window when it is not the page shown.
    void showMapsPage()
    {
        if (!pagesAt(2) || !item("mapList"))
            CHECKED(openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml")));
        backAtTheList();
    }

    /// Opens the editor @p editorName of the map @p name with "Edit" in its row's menu; the editor, or null.
    QQuickItem *openEditor(const char *name, const char *editorName)
    {
        CHECKED_OR_RETURN({}, showMapsPage());
        QQuickItem *editor = nullptr;
        CHECKED_OR_RETURN({}, [&] {
            CHECKED(chooseMapAction(mapRowOf(m_mapIds[name]), QStringLiteral("Edit")));
            QTRY_VERIFY((editor = item(editorName)) && editor->isVisible());
        }());
        return editor;
    }

    /// Waits for the page's list, which an editor's "Save" shows again.
    void backAtTheList() { QTRY_VERIFY(item("mapList") && item("mapList")->isVisible()); }

    /// The value of @p key in the settings file as an independent reader sees it.
    QString storedSetting(const char *key) const
    {
        bool ok = false;
        const QJsonObject settings = readIniWithPython(QSettings().fileName(), &ok);
        return ok ? settings.value(QLatin1String(key)).toString() : QStringLiteral("(unreadable)");
    }

    /// The tile-cache database of the map with row id @p id and its two side files.
    QStringList cacheFiles(qint64 id) const
    {
        if (!mapWithId(id))
            return {};
        const QString base = QDir(m_settings->cacheDatabasePath()).filePath(mapWithId(id)->cacheDatabaseFile());
        return {base, base + QStringLiteral("-shm"), base + QStringLiteral("-wal")};
    }

    /// The main map's view: its centre and zoom.
    QGeoCoordinate viewCentre() const { return item("mapNormal")->property("center").value<QGeoCoordinate>(); }
    qreal viewZoom() const { return item("mapNormal")->property("zoomLevel").toReal(); }

    /// The view stored in the map with row id @p id, as the sqlite3 program reads it.
    QGeoCoordinate storedView(qint64 id) const
    {
        if (!mapWithId(id))
            return QGeoCoordinate();
        const QStringList view = storedMap(mapWithId(id), QStringLiteral("map_last_latitude, map_last_longitude"))
                                     .split(QLatin1Char('|'));
        return QGeoCoordinate(view.value(0).toDouble(), view.value(1).toDouble());
    }

    /// Presses the button @p button ("loadAsMapButton", "loadAsOverlayButton") of the map with row id @p id;
    /// the page closes over the map.
    void showInLayer(qint64 id, const char *button)
    {
        CHECKED(showMapsPage());
        CHECKED(press(item(button, mapRowOf(id))));
        QTRY_VERIFY(pagesAt(1));
    }

    /// Home and End move the selection of the maps page's list, highlighted on screen.
    void keysMoveTheSelection()
    {
        QQuickItem *list = item("mapList");
        QTRY_VERIFY(list->isEnabled() && list->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE(m_maps->selectedIndex(), m_maps->count() - 1);
        QTRY_SELECTED_ROW(list, m_maps->count() - 1);
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(m_maps->selectedIndex(), 0);
        QTRY_SELECTED_ROW(list, 0);
    }

    void importMapsFromTheDialog()
    {
        CHECKED(showMapsPage());
        // Two zipped maps, extracted into the offline maps folder, and the halves of a city used where they lie.
        for (const QString &name : {QStringLiteral("town"), QStringLiteral("hamlet")}) {
            const QString folder = m_work.filePath(name + QStringLiteral("-zip"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(TileFileFixtures::writeCity(folder + QLatin1Char('/') + name + QStringLiteral(".map")));
            QVERIFY(zipFolder(QStringLiteral("python3"), folder, m_work.filePath(name + QStringLiteral(".zip"))));
        }
        QVERIFY(TileFileFixtures::writeCitySplit(m_work.filePath(QStringLiteral("west.map")),
                                                 m_work.filePath(QStringLiteral("east.map"))));
        const QStringList files{QStringLiteral("town.zip"), QStringLiteral("hamlet.zip"), QStringLiteral("west.map"),
                                QStringLiteral("east.map")};
        for (const QString &file : files) {
            const int before = m_maps->count();
            answerFileDialog(m_work.filePath(file));
            CHECKED(clickEntry(QStringLiteral("Import offline map")));
            QTRY_COMPARE(m_maps->count(), before + 1);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            m_mapIds[QFileInfo(file).baseName()] = m_maps->at(0)->dbRowId();
        }
        const QDir offline(m_settings->offlineMapsPath());
        QCOMPARE(storedMap(mapWithId(m_mapIds["town"]), QStringLiteral("map_type, map_name, map_filename")),
                 QStringLiteral("1|town|town.map"));
        QVERIFY(offline.exists(QStringLiteral("town.map")) && offline.exists(QStringLiteral("hamlet.map")));
        QCOMPARE(storedMap(mapWithId(m_mapIds["east"]), QStringLiteral("map_type, map_filename")),
                 QStringLiteral("1|") + m_work.filePath(QStringLiteral("east.map")));
        // The last import on top, selected, the others below it.
        QTRY_SELECTED_ROW(item("mapList"), 0);
        QCOMPARE(m_maps->at(0)->dbRowId(), m_mapIds["east"]);
        QVERIFY(itemWith("mapName", "text", QStringLiteral("town")));
    }

    void addAnOnlineMap()
    {
        m_server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/")));
        CHECKED(showMapsPage());
        CHECKED(clickEntry(QStringLiteral("Add online map")));
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = item("onlineMapEditor")) && editor->isVisible());
        QQuickItem *save = item("mapSaveButton", editor);
        QVERIFY(!save->isEnabled());
        CHECKED(typeInto(item("mapNameField", editor), QStringLiteral("Loopback tiles")));
        const QString url = m_server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        CHECKED(typeInto(item("mapUrlField", editor), url));
        CHECKED(press(save));
        CHECKED(backAtTheList());
        MapFileObject *online = m_maps->at(0);
        m_mapIds["online"] = online->dbRowId();
        QVERIFY(online->dbRowId() > 0);
        QCOMPARE(storedMap(online, QStringLiteral("map_type, map_name, map_filename, map_supportscaching")),
                 QStringLiteral("0|Loopback tiles|%1|1").arg(url));
        QTRY_SELECTED_ROW(item("mapList"), 0);
    }

    void editTheOnlineMap()
    {
        CHECKED_INIT(QQuickItem *editor, openEditor("online", "onlineMapEditor"));
        QVERIFY(editor);
        QCOMPARE(item("mapNameField", editor)->property("text").toString(), QStringLiteral("Loopback tiles"));
        CHECKED(typeInto(item("mapNameField", editor), QStringLiteral("Loopback colours")));
        CHECKED(press(item("mapSaveButton", editor)));
        CHECKED(backAtTheList());
        QCOMPARE(storedMap(mapWithId(m_mapIds["online"]), QStringLiteral("map_name")), QStringLiteral("Loopback colours"));
        // Stored in place: its row stays where it was and is selected.
        QCOMPARE(m_maps->at(0)->dbRowId(), m_mapIds["online"]);
        QTRY_SELECTED_ROW(item("mapList"), 0);
    }

    void cloneTheOnlineMap()
    {
        CHECKED(showMapsPage());
        const int before = m_maps->count();
        CHECKED(chooseMapAction(mapRowOf(m_mapIds["online"]), QStringLiteral("Clone")));
        QTRY_COMPARE(m_maps->count(), before + 1);
        MapFileObject *clone = m_maps->at(0);
        m_mapIds["clone"] = clone->dbRowId();
        QCOMPARE(storedMap(clone, QStringLiteral("map_type, map_name")), QStringLiteral("0|Loopback colours (Clone)"));
        QVERIFY(clone->cacheDatabaseFile() != mapWithId(m_mapIds["online"])->cacheDatabaseFile());
        QTRY_SELECTED_ROW(item("mapList"), 0);
    }

    /**
     * In the open multi-map editor: picks the maps named @p members as its
     * maps, the picker kept as the screenshot @p screenshot; the names the
     * picker offered.
     */
    QStringList pickMembers(const QStringList &members, const QString &screenshot)
    {
        QQuickItem *editor = item("multimapEditor");
        CHECKED_OR_RETURN({}, press(item("pickMembersButton", editor)));
        QQuickItem *picker = nullptr;
        CHECKED_OR_RETURN({}, [&] { QTRY_VERIFY((picker = item("memberList", editor)) && picker->isVisible()); }());
        if (!picker)
            return {};
        makeAllRows(picker);
        QStringList offered;
        for (QQuickItem *box : picker->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (box->objectName() != QLatin1String("memberBox") || !box->isVisible() || box->height() <= 0)
                continue;
            const QString name = box->property("text").toString();
            offered << name;
            if (box->property("checked").toBool() != members.contains(name)) {
                CHECKED_OR_RETURN({}, press(box));
                CHECKED_OR_RETURN({}, [&] { QTRY_COMPARE(box->property("checked").toBool(), members.contains(name)); }());
            }
        }
        CHECKED_OR_RETURN({}, this->screenshot(screenshot));
        CHECKED_OR_RETURN({}, press(item("membersSaveButton", editor)));
        return offered;
    }

    /// The ids of the maps named @p names, in the library's order, joined by ",".
    QString idsInListOrder(const QStringList &names) const
    {
        QStringList ids;
        for (MapFileObject *map : m_maps->toList()) {
            if (names.contains(map->name()))
                ids << QString::number(map->dbRowId());
        }
        return ids.join(QLatin1Char(','));
    }

    /// The names of the library's Mapsforge maps, in its order.
    QStringList mapsforgeNames() const
    {
        QStringList names;
        for (MapFileObject *map : m_maps->toList()) {
            if (map->mapType() == MapFileObject::MapType_Mapsforge)
                names << map->name();
        }
        return names;
    }

    void addAMultiMap()
    {
        CHECKED(showMapsPage());
        CHECKED(clickEntry(QStringLiteral("Add mapsforge multi-map")));
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = item("multimapEditor")) && editor->isVisible());
        QVERIFY(!item("multimapSaveButton", editor)->isEnabled());
        // Every Mapsforge map of the library, and only those, to pick from.
        CHECKED_INIT(const QStringList picked, pickMembers({QStringLiteral("west"), QStringLiteral("east")}, QStringLiteral("window-multimap-picker")));
        QCOMPARE(picked, mapsforgeNames());
        QTRY_VERIFY(item("pickMembersButton", editor)->isVisible());
        QCOMPARE(item("memberCount", editor)->property("text").toString(),
                 QCoreApplication::translate("MapsManagerPage", "%Ln map(s)", nullptr, 2));
        CHECKED(typeInto(item("mapNameField", editor), QStringLiteral("City halves")));
        CHECKED(press(item("multimapSaveButton", editor)));
        CHECKED(backAtTheList());
        MapFileObject *multimap = m_maps->at(0);
        m_mapIds["multimap"] = multimap->dbRowId();
        QCOMPARE(storedMap(multimap, QStringLiteral("map_type, map_name, map_filename")),
                 QStringLiteral("4|City halves|") + idsInListOrder({QStringLiteral("west"), QStringLiteral("east")}));
        QTRY_SELECTED_ROW(item("mapList"), 0);
    }

    void editTheMultiMapsMaps()
    {
        CHECKED_INIT(QQuickItem *editor, openEditor("multimap", "multimapEditor"));
        QVERIFY(editor);
        // The picker shows the stored maps checked; east goes, the town comes.
        CHECKED_INIT(const QStringList picked, pickMembers({QStringLiteral("west"), QStringLiteral("town")},
                             QStringLiteral("window-multimap-picker-edit")));
        QCOMPARE(picked,
                 mapsforgeNames());
        CHECKED(press(item("multimapSaveButton", editor)));
        CHECKED(backAtTheList());
        QCOMPARE(storedMap(mapWithId(m_mapIds["multimap"]), QStringLiteral("map_filename")),
                 idsInListOrder({QStringLiteral("west"), QStringLiteral("town")}));
    }

    void showAMapWhoseStoredViewLiesOffIt()
    {
        const qint64 town = m_mapIds["town"];
        MapFileObject *record = mapWithId(town);
        QVERIFY(record);
        // A view stored four degrees south of the map, where it has nothing to draw, as a view
        // pulled towards the equator was stored.
        const QGeoRectangle area = record->boundingBox();
        record->set_lastLatitude(area.bottomLeft().latitude() - 4);
        QVERIFY(m_handler->getDatabaseManager()->addMap(record));
        CHECKED(showInLayer(town, "loadAsMapButton"));
        QTRY_COMPARE(m_handler->mapNormal(), record);
        QCOMPARE(storedSetting("lastMapId"), QString::number(town));
        // The map's area instead.
        QTRY_VERIFY2(area.contains(viewCentre()), qPrintable(viewCentre().toString()));
        QVERIFY(viewZoom() >= 12);
        screenshot(QStringLiteral("window-maps-page-town"));
    }

    void showAMapAsTheOverlay()
    {
        const qint64 online = m_mapIds["online"];
        CHECKED(showInLayer(online, "loadAsOverlayButton"));
        QTRY_COMPARE(m_handler->mapOverlay(), mapWithId(online));
        QCOMPARE(storedSetting("lastOverlayMapId"), QString::number(online));
        QTRY_VERIFY(item("mapOverlay")->isVisible());
        // The town's view was stored before: the place the window showed, on the map.
        QVERIFY2(storedView(m_mapIds["town"]).distanceTo(viewCentre()) < 50,
                 qPrintable(storedView(m_mapIds["town"]).toString()));
        QVERIFY(mapWithId(m_mapIds["town"])->boundingBox().contains(storedView(m_mapIds["town"])));
        CHECKED(showMapsPage());
        QCOMPARE(item("layerMarks", mapRowOf(m_mapIds["town"]))->property("text").toString(), QStringLiteral("1"));
        QCOMPARE(item("layerMarks", mapRowOf(online))->property("text").toString(), QStringLiteral("2"));
    }

    void showAMapWhereItWasLeftFromFarOut()
    {
        const qint64 town = m_mapIds["town"];
        const QGeoCoordinate left = storedView(town);
        const int leftZoom = qRound(storedMap(mapWithId(town), QStringLiteral("map_last_zoom")).toDouble());
        // Another map in layer 0, the view zoomed out as far as it goes.
        CHECKED(showInLayer(m_mapIds["clone"], "loadAsMapButton"));
        QTRY_COMPARE(m_handler->mapNormal(), mapWithId(m_mapIds["clone"]));
        QQuickItem *map = item("mapNormal");
        map->setProperty("zoomLevel", map->property("minimumZoomLevel"));
        QVERIFY(map->height() > 400);

        CHECKED(showInLayer(town, "loadAsMapButton"));
        QTRY_COMPARE(m_handler->mapNormal(), mapWithId(town));
        QTRY_COMPARE(qRound(viewZoom()), leftZoom);
        QTRY_VERIFY2(viewCentre().distanceTo(left) < 50, qPrintable(viewCentre().toString()));
        // What the next load stores is what the window showed.
        CHECKED(showInLayer(m_mapIds["online"], "loadAsOverlayButton"));
        QVERIFY2(storedView(town).distanceTo(left) < 50, qPrintable(storedView(town).toString()));
        QCOMPARE(storedSetting("lastMapId"), QString::number(town));
        screenshot(QStringLiteral("window-maps-page-town-again"));
    }

    void clearOneMapsCache()
    {
        CHECKED(showMapsPage());
        const QStringList files = cacheFiles(m_mapIds["clone"]);
        for (const QString &file : files)
            QVERIFY(writeFile(file, "tiles"));
        CHECKED(chooseMapAction(mapRowOf(m_mapIds["clone"]), QStringLiteral("Clear cache")));
        QTRY_VERIFY(!QFileInfo::exists(files.at(0)) && !QFileInfo::exists(files.at(1)) && !QFileInfo::exists(files.at(2)));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QVERIFY(mapWithId(m_mapIds["clone"]));
        keysMoveTheSelection();
    }

    void clearTheCachesOfAllUnloadedMaps()
    {
        CHECKED(showMapsPage());
        QStringList cleared;
        QStringList kept;
        for (const char *name : {"clone", "multimap", "hamlet"})
            cleared += cacheFiles(m_mapIds[name]);
        // The maps of both layers keep theirs.
        for (const char *name : {"town", "online"})
            kept += cacheFiles(m_mapIds[name]);
        for (const QString &file : cleared + kept)
            QVERIFY(writeFile(file, "tiles"));
        CHECKED(press(item("clearAllCachesButton")));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QTRY_VERIFY(std::none_of(cleared.begin(), cleared.end(), [](const QString &file) { return QFileInfo::exists(file); }));
        QVERIFY(std::all_of(kept.begin(), kept.end(), [](const QString &file) { return QFileInfo::exists(file); }));
        // No map file goes with the caches.
        QVERIFY(QDir(m_settings->offlineMapsPath()).exists(QStringLiteral("hamlet.map")));
        keysMoveTheSelection();
    }

    /// What the question before a deletion says of the map's file.
    enum class MapFile { Goes, Stays };

    /**
     * Deletes the map with row id @p id with its row menu, answering the
     * question, which names the map and says whether its file goes, with "Delete".
     */
    void deleteMap(qint64 id, MapFile file)
    {
        const int before = m_maps->count();
        const QString name = mapWithId(id)->name();
        CHECKED(chooseMapAction(mapRowOf(id), QStringLiteral("Delete")));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("text").toString(),
                 (file == MapFile::Goes ? QStringLiteral("Delete the map \"%1\" with its files?")
                                        : QStringLiteral("Delete the map \"%1\" from the list? Its map file stays "
                                                         "where it is."))
                     .arg(name));
        CHECKED(press(item("messageAcceptButton", dialog)));
        QTRY_COMPARE(m_maps->count(), before - 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        // The list takes the keys back from the closed question.
        CHECKED(keysReachTheList(item("mapList")));
        QVERIFY(!mapWithId(id));
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(
                     QDir(m_settings->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite")),
                     QStringLiteral("SELECT count(*) FROM MAPS WHERE map_id = %1;").arg(id)),
                 QStringList{QStringLiteral("0")});
        // Gone from the screen too.
        QTRY_VERIFY(!itemWith("mapName", "text", name));
    }

    void deleteMaps()
    {
        CHECKED(showMapsPage());
        // An online map: its row and its caches.
        const QStringList cloneCaches = cacheFiles(m_mapIds["clone"]);
        for (const QString &file : cloneCaches)
            QVERIFY(writeFile(file, "tiles"));
        CHECKED(deleteMap(m_mapIds["clone"], MapFile::Goes));
        QVERIFY(std::none_of(cloneCaches.begin(), cloneCaches.end(), [](const QString &file) { return QFileInfo::exists(file); }));
        // A map in the offline maps folder goes with its file; one used where it lies leaves its file there.
        CHECKED(deleteMap(m_mapIds["hamlet"], MapFile::Goes));
        QVERIFY(!QDir(m_settings->offlineMapsPath()).exists(QStringLiteral("hamlet.map")));
        CHECKED(deleteMap(m_mapIds["east"], MapFile::Stays));
        QVERIFY(QFileInfo::exists(m_work.filePath(QStringLiteral("east.map"))));
        // Shown maps offer no deletion.
        QStringList offered;
        QQuickItem *row = mapRowOf(m_mapIds["town"]);
        CHECKED(press(item("mapActionsButton", row)));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
        QTRY_VERIFY(menu->property("visible").toBool());
        QVERIFY(!popupMenuEntry(menu, QStringLiteral("Delete"))->isVisible());
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
        keysMoveTheSelection();
    }

    /// The product row of the open catalogue page named @p name; null when none.
    QQuickItem *productRow(const QString &name) const
    {
        QQuickItem *label = itemWith("productName", "text", name);
        QQuickItem *row = label;
        while (row && row->objectName() != QLatin1String("productRow"))
            row = row->parentItem();
        return row;
    }

    /// The product named @p name of the open catalogue page's catalogue; null when none.
    ProductInfoDownloadItem *product(const QString &name) const
    {
        auto *catalogue = item("mapCataloguePage")->property("catalogue").value<ProductInfoDownloader *>();
        for (ProductInfoDownloadItem *candidate : catalogue->remoteProductsList()->toList()) {
            if (candidate->name() == name)
                return candidate;
        }
        return nullptr;
    }

    /// Opens the menu of the product named @p name; its entries' texts, and then clicks the entry @p choice.
    QStringList chooseProductAction(const QString &name, const QString &choice)
    {
        QStringList texts;
        CHECKED_OR_RETURN({}, [&] {
            // A search shown or cleared a moment ago lays the rows and their
            // headings out anew: the press goes where the row lies once the
            // list has laid them out.
            QQuickItem *list = item("productList", item("mapCataloguePage"));
            QVERIFY(list);
            QMetaObject::invokeMethod(list, "forceLayout");
            QQuickItem *row = productRow(name);
            QVERIFY2(row && waitUntilSettled(row), qPrintable(name));
            CHECKED(press(row));
            QObject *menu = item("mapCataloguePage")->findChild<QObject *>(QStringLiteral("rowMenu"));
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("opened").toBool());
            // The menu of the row meant, not of one that moved under the click.
            const auto *chosen = item("mapCataloguePage")->property("selectedProduct").value<ProductInfoDownloadItem *>();
            QCOMPARE(chosen ? chosen->name() : QString(), name);
            texts = popupMenuTexts(menu);
            CHECKED(press(popupMenuEntry(menu, choice)));
            QTRY_VERIFY(!menu->property("visible").toBool());
        }());
        return texts;
    }

    /// The state stored in the download queue for the address @p url.
    QString storedDownloadState(const QString &url) const
    {
        return DatabaseTestSupport::sqlite3Rows(
                   QDir(m_settings->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite")),
                   QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_url = '%1';").arg(url))
            .value(0);
    }

    void downloadMapsFromTheCatalogue()
    {
        // Our server's catalogue: a small map that comes at once, and a large one that comes slowly.
        const QString alpsPath = m_work.filePath(QStringLiteral("served/alps.map"));
        QVERIFY(QDir().mkpath(QFileInfo(alpsPath).path()));
        QVERIFY(TileFileFixtures::writeCity(alpsPath));
        LoopbackHttpServer::FileRoute alps;
        alps.content = readFile(alpsPath);
        LoopbackHttpServer::FileRoute japan;
        japan.content = QByteArray(400000, 'j');
        japan.shape.chunkSize = 2000;
        japan.shape.chunkDelayMs = 50;
        m_server.route(QStringLiteral("/maps/mapsforge/alps.map"), LoopbackHttpServer::fileHandler(alps));
        m_server.route(QStringLiteral("/maps/mapsforge/japan.map"), LoopbackHttpServer::fileHandler(japan));
        const QJsonArray products{
            QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"k", "Alps"}, {"fn", "alps.map"}, {"d", "2024-05-01"}},
            QJsonObject{{"cat", "asia"}, {"pid", "Japan"}, {"fn", "japan.map"}, {"d", "2024-05-01"}},
        };
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(products).toJson(QJsonDocument::Compact)));
        const QString alpsUrl = m_server.url().toString() + QStringLiteral("/maps/mapsforge/alps.map");
        const QString japanUrl = m_server.url().toString() + QStringLiteral("/maps/mapsforge/japan.map");

        CHECKED(showMapsPage());
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = item("mapCataloguePage")) && productRow(QStringLiteral("Japan")));
        QTRY_VERIFY(!item("progress", page)->isVisible());

        // "Search" hides what does not match, without headings; "Clear" shows all under them again.
        CHECKED(typeInto(item("searchField", page), QStringLiteral("jap")));
        CHECKED(press(item("searchButton", page)));
        QTRY_VERIFY(!productRow(QStringLiteral("Alps"))->isVisible());
        QVERIFY(productRow(QStringLiteral("Japan"))->isVisible());
        QTRY_VERIFY(!itemWith("sectionHeading", "visible", true));
        CHECKED(press(item("clearButton", page)));
        QTRY_VERIFY(productRow(QStringLiteral("Alps"))->isVisible());
        QCOMPARE(item("searchField", page)->property("text").toString(), QString());
        QTRY_VERIFY(itemWith("sectionHeading", "text", QStringLiteral("Europe")));

        // "Details" of a product that has them.
        CHECKED_INIT(const QStringList offered, chooseProductAction(QStringLiteral("Alps"), QStringLiteral("Details")));
        QCOMPARE(offered,
                 (QStringList{QStringLiteral("Download"), QStringLiteral("Details"), QStringLiteral("Cancel all"),
                              QStringLiteral("Pause all")}));
        QObject *details = page->findChild<QObject *>(QStringLiteral("detailsDialog"));
        QVERIFY(details);
        QTRY_VERIFY(details->property("opened").toBool());
        QCOMPARE(details->property("text").toString(), QStringLiteral("Vector map of: Alps."));
        QList<QQuickItem *> pending = {details->property("footer").value<QQuickItem *>()};
        QQuickItem *ok = nullptr;
        while (!pending.isEmpty() && !ok) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->inherits("QQuickAbstractButton") && candidate->isVisible())
                ok = candidate;
            pending += candidate->childItems();
        }
        CHECKED(press(ok));
        QTRY_VERIFY(!details->property("visible").toBool());

        // "Download": the file comes into the offline maps folder and the library.
        const int before = m_maps->count();
        CHECKED(chooseProductAction(QStringLiteral("Alps"), QStringLiteral("Download")));
        QTRY_COMPARE(m_maps->count(), before + 1);
        QCOMPARE(m_maps->at(0)->name(), QStringLiteral("alps"));
        QCOMPARE(storedMap(m_maps->at(0), QStringLiteral("map_type, map_filename")), QStringLiteral("1|alps.map"));
        QCOMPARE(readFile(QDir(m_settings->offlineMapsPath()).filePath(QStringLiteral("alps.map"))), alps.content);
        QTRY_COMPARE(storedDownloadState(alpsUrl), QString::number(BackgroundDownloadItem::State_Downloaded));

        // The slow one, entry by entry: each leaves its queue entry in its state, stored.
        const QVector<QPair<QString, BackgroundDownloadItem::ItemState>> japanSteps{
            {QStringLiteral("Download"), BackgroundDownloadItem::State_Downloading},
            {QStringLiteral("Pause"), BackgroundDownloadItem::State_Paused},
            {QStringLiteral("Download"), BackgroundDownloadItem::State_Downloading},
            {QStringLiteral("Pause all"), BackgroundDownloadItem::State_Paused},
            {QStringLiteral("Download"), BackgroundDownloadItem::State_Downloading},
            {QStringLiteral("Cancel all"), BackgroundDownloadItem::State_Canceled},
            {QStringLiteral("Download"), BackgroundDownloadItem::State_Downloading},
            {QStringLiteral("Cancel"), BackgroundDownloadItem::State_Canceled},
        };
        // While it downloads, its menu offers no second download.
        const QStringList whileRunning{QStringLiteral("Cancel"), QStringLiteral("Pause"), QStringLiteral("Cancel all"),
                                       QStringLiteral("Pause all")};
        for (const auto &step : japanSteps) {
            CHECKED_INIT(const QStringList offered, chooseProductAction(QStringLiteral("Japan"), step.first));
            if (!offered.contains(QStringLiteral("Download")))
                QCOMPARE(offered, whileRunning);
            QTRY_COMPARE(product(QStringLiteral("Japan"))->ptrDownloadItem()->itemState(), step.second);
            QTRY_COMPARE(storedDownloadState(japanUrl), QString::number(step.second));
        }
        QCOMPARE(m_maps->count(), before + 1);
        CHECKED(screenshot(QStringLiteral("window-map-catalogue")));

        CHECKED(clickEntry(QStringLiteral("Maps")));
        backAtTheList();
    }

    void downloadMapsOfOnesOwn()
    {
        // A folder index as web servers write it, linking to @p links besides the usual extras.
        const auto index = [](const QStringList &links) {
            QByteArray html = "<html><body><h1>Index</h1><pre><a href=\"?C=N;O=D\">Name</a>\n"
                              "<a href=\"../\">Parent Directory</a>\n<a href=\"/icons/\">icons</a>\n";
            for (const QString &link : links)
                html += "<a href=\"" + link.toUtf8() + "\">" + link.toUtf8() + "</a>  2024-01-01 10:00  12M\n";
            html += "<a href=\"readme.txt\">readme.txt</a>\n</pre></body></html>";
            return LoopbackHttpServer::Response::withBody("text/html", html);
        };
        m_server.route(QStringLiteral("/maps/v5/"), index({QStringLiteral("europe/"), QStringLiteral("world.map")}));
        m_server.route(QStringLiteral("/maps/v5/europe/"), index({QStringLiteral("germany/"), QStringLiteral("ando%20rra.map")}));
        const QString served = m_work.filePath(QStringLiteral("served/andorra.map"));
        QVERIFY(QDir().mkpath(QFileInfo(served).path()));
        QVERIFY(TileFileFixtures::writeCity(served));
        LoopbackHttpServer::FileRoute file;
        file.content = readFile(served);
        m_server.route(QStringLiteral("/maps/v5/europe/ando rra.map"), LoopbackHttpServer::fileHandler(file));
        const int before = m_maps->count();

        CHECKED(showMapsPage());
        CHECKED(clickEntry(QStringLiteral("Mapsforge advanced")));
        const auto entry = [&](const QString &name) -> QQuickItem * {
            QQuickItem *list = item("mapsforgeEntryList");
            if (!list)
                return nullptr;
            for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (row->objectName() == QLatin1String("mapsforgeEntry") && row->property("name") == name)
                    return row;
            }
            return nullptr;
        };
        // The server's folders and maps, without its other links; a folder opens with a click.
        QTRY_VERIFY(entry(QStringLiteral("europe")));
        QVERIFY(entry(QStringLiteral("world.map")));
        QCOMPARE(item("mapsforgeEntryList")->property("count").toInt(), 2);
        CHECKED(press(entry(QStringLiteral("europe"))));
        QTRY_VERIFY(entry(QStringLiteral("ando rra.map")));
        QCOMPARE(item("mapsforgeFolder")->property("text").toString(), QStringLiteral("/europe/"));
        CHECKED(screenshot(QStringLiteral("window-mapsforge-advanced")));

        // A map: queued, downloaded into the offline maps folder and the library; the queue is shown.
        CHECKED(press(entry(QStringLiteral("ando rra.map"))));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("File download"));
        QTRY_COMPARE(m_maps->count(), before + 1);
        const QString stored = QDir(m_settings->offlineMapsPath()).filePath(QStringLiteral("ando rra.map"));
        QTRY_COMPARE(readFile(stored), file.content);
        QCOMPARE(storedMap(m_maps->at(0), QStringLiteral("map_type, map_filename")), QStringLiteral("1|ando rra.map"));
        // A download of one's own leaves the queue once its map is in the library.
        QTRY_COMPARE(storedDownloadState(m_server.url().toString() + QStringLiteral("/maps/v5/europe/ando rra.map")),
                     QString());

        // "File download": an address typed, the map downloaded and imported like the first.
        m_server.route(QStringLiteral("/maps/v5/world.map"), LoopbackHttpServer::fileHandler(file));
        CHECKED(clickEntry(QStringLiteral("Maps")));
        CHECKED(backAtTheList());
        CHECKED(clickEntry(QStringLiteral("File download")));
        QQuickItem *address = nullptr;
        QTRY_VERIFY((address = item("downloadUrlField")) && address->isVisible());
        CHECKED(typeInto(address, m_server.url().toString() + QStringLiteral("/maps/v5/world.map")));
        CHECKED(press(item("downloadUrlButton")));
        QTRY_COMPARE(m_maps->count(), before + 2);
        QTRY_COMPARE(readFile(QDir(m_settings->offlineMapsPath()).filePath(QStringLiteral("world.map"))), file.content);
        QCOMPARE(storedMap(m_maps->at(0), QStringLiteral("map_type, map_filename")), QStringLiteral("1|world.map"));
        CHECKED(clickEntry(QStringLiteral("Maps")));
        backAtTheList();
    }

    using Step = void (TestMainWindowLibraries::*)();
    /// What mapsPageEveryControl() presses, in a user's order: the control, and the step that presses it.
    static const QVector<QPair<const char *, Step>> &mapsPageSteps()
    {
        static const QVector<QPair<const char *, Step>> steps{
            {"Import offline map", &TestMainWindowLibraries::importMapsFromTheDialog},
            {"Add online map", &TestMainWindowLibraries::addAnOnlineMap},
            {"Edit", &TestMainWindowLibraries::editTheOnlineMap},
            {"Clone", &TestMainWindowLibraries::cloneTheOnlineMap},
            {"Add mapsforge multi-map, Select mapsforge maps", &TestMainWindowLibraries::addAMultiMap},
            {"Edit a multi-map, Select mapsforge maps", &TestMainWindowLibraries::editTheMultiMapsMaps},
            {"Map, for a map whose stored view lies off it", &TestMainWindowLibraries::showAMapWhoseStoredViewLiesOffIt},
            {"Overlay", &TestMainWindowLibraries::showAMapAsTheOverlay},
            {"Map, from far out", &TestMainWindowLibraries::showAMapWhereItWasLeftFromFarOut},
            {"Clear cache", &TestMainWindowLibraries::clearOneMapsCache},
            {"Clear cache of all unloaded maps", &TestMainWindowLibraries::clearTheCachesOfAllUnloadedMaps},
            {"Delete", &TestMainWindowLibraries::deleteMaps},
            {"Mapsforge basic: Search, Clear, Details, Download, Pause, Cancel, Pause all, Cancel all",
             &TestMainWindowLibraries::downloadMapsFromTheCatalogue},
            {"Mapsforge advanced: a folder, a map; File download: a typed address",
             &TestMainWindowLibraries::downloadMapsOfOnesOwn},
        };
        return steps;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        qputenv("OMBRELIN_MAPSFORGE_SERVER", m_server.url().toString().toUtf8());
        QVERIFY(startWindow());
        m_maps = contextObject<MapManagerObject>("mapsList");
        m_styles = contextObject<MapStyleManagerObject>("mapStyles");
        QVERIFY(m_maps && m_styles);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void mapsPageImportsAZippedMapThroughItsDialog()
    {
        const QString folder = m_work.filePath(QStringLiteral("zipped"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(TileFileFixtures::writeCity(folder + QStringLiteral("/city.map")));
        const QString archive = m_work.filePath(QStringLiteral("city.zip"));
        QVERIFY(zipFolder(QStringLiteral("python3"), folder, archive));

        CHECKED(openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml")));
        QCOMPARE(pageEntries(), (QStringList{QStringLiteral("Maps: Maps"), QStringLiteral("Maps: Import offline map"),
                                             QStringLiteral("Maps: Add online map"),
                                             QStringLiteral("Maps: Add mapsforge multi-map"),
                                             QStringLiteral("Downloads: Mapsforge basic"),
                                             QStringLiteral("Downloads: Mapsforge advanced"),
                                             QStringLiteral("Downloads: File download")}));
        const int before = m_maps->count();
        answerFileDialog(archive);
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        QTRY_COMPARE(m_maps->count(), before + 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        MapFileObject *imported = m_maps->at(0);
        QCOMPARE(imported->mapType(), MapFileObject::MapType_Mapsforge);
        QCOMPARE(QFileInfo(imported->mapFilePath()).fileName(), QStringLiteral("city.map"));
        QCOMPARE(m_maps->selectedIndex(), 0);
        // The page shows the list again, the new map on top, highlighted.
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Maps"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("mapRow", "map", QVariant::fromValue(imported))) && row->isVisible());
        QTRY_SELECTED_ROW(item("mapList"), 0);

        // A file no handler reads: the message, with the error title.
        const QString notes = m_work.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(notes, "not a map"));
        answerFileDialog(notes);
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        const QStringList message = takeMessage();
        QCOMPARE(message.value(0), GlobalLanguageHandler::getInstance()->errorTitle());
        QVERIFY2(message.value(1).startsWith(
                     QStringLiteral("The format of the offline map '%1' could not be detected").arg(notes)),
                 qPrintable(message.value(1)));
        QCOMPARE(m_maps->count(), before + 1);

        // A cancelled dialog does nothing.
        answerFileDialog(QString());
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        // Time for an import or a message that must not come.
        QTest::qWait(300);
        QCOMPARE(m_maps->count(), before + 1);
        QVERIFY(!item("messageDialog")->isVisible());

        // Escape closes the dialog alone: the page that opened it stays.
        escapeFileDialog();
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Time for the window's Back, which must not come.
        QTest::qWait(300);
        QVERIFY(pagesAt(2));
        QCOMPARE(currentPage()->property("title").toString(), QStringLiteral("Maps"));
        QCOMPARE(m_maps->count(), before + 1);
    }

    void mapListMovesTheSelectionByClickAndKeys()
    {
        CHECKED(showMapsPage());
        QQuickItem *list = item("mapList");
        QVERIFY(list);
        // Enough maps for Page Up and Page Down to go ten rows: online maps stored below the others.
        for (int number = m_maps->count(); number < 14; ++number) {
            MapFileObject *map = m_handler->createNewEmptyOnlineMapFileObject();
            map->set_name(QStringLiteral("Tiles %1").arg(number));
            map->set_mapFilePath(QStringLiteral("http://127.0.0.1:9/%1/{z}/{x}/{y}.png").arg(number));
            QVERIFY(m_handler->getDatabaseManager()->addMap(map));
            m_maps->append(map);
        }
        const int count = m_maps->count();
        QCOMPARE(m_maps->selectedIndex(), 0);

        // A click on the third row, away from its texts and buttons.
        QQuickItem *third = rowAt(list, 2);
        QVERIFY(third);
        CHECKED(clickAt(third, QPointF(third->width() / 3, 6)));
        QTRY_COMPARE(m_maps->selectedIndex(), 2);
        QTRY_SELECTED_ROW(list, 2);
        QVERIFY(list->hasActiveFocus());

        // The keys from there: pages of ten rows, kept within the list.
        const QVector<QPair<Qt::Key, int>> steps = {
            {Qt::Key_PageDown, 12}, {Qt::Key_PageUp, 2},          {Qt::Key_PageUp, 0},
            {Qt::Key_End, count - 1}, {Qt::Key_PageDown, count - 1}, {Qt::Key_PageUp, count - 11},
            {Qt::Key_Home, 0},
        };
        for (const auto &step : steps) {
            QTest::keyClick(m_window, step.first);
            QTRY_COMPARE(m_maps->selectedIndex(), step.second);
            QTRY_SELECTED_ROW(list, step.second);
        }
    }

    void offlineMapEditorRefreshesTheMetadataAndStoresItOnSave()
    {
        // A Mapsforge map outside the offline maps folder, used where it lies.
        MapFixture::MapDescription first;
        first.languagesPreference = QStringLiteral("en");
        first.pois.append({{52.52, 13.4}, 5, {QStringLiteral("amenity=cafe")}, {}, {}});
        const QString path = m_work.filePath(QStringLiteral("valley.map"));
        QVERIFY(MapFixture::writeFile(first, path));
        const qint64 firstSize = QFileInfo(path).size();
        CHECKED(showMapsPage());
        const int before = m_maps->count();
        answerFileDialog(path);
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        QTRY_COMPARE(m_maps->count(), before + 1);
        MapFileObject *valley = m_maps->at(0);
        QCOMPARE(valley->name(), QStringLiteral("valley"));
        // Selected on top as the map before it was: the highlight stays on the top row.
        QTRY_SELECTED_ROW(item("mapList"), 0);
        const QString columns = QStringLiteral("map_name, map_type, map_comment, map_filename, map_filesize, map_timeadded, "
                                               "map_minzoom, map_maxzoom, map_bb_tl_latitude, map_bb_tl_longitude, "
                                               "map_bb_br_latitude, map_bb_br_longitude, map_languages");
        const QString imported = QStringLiteral("valley|1||%1|%2|1700000000000|12|21|52.55|13.3|52.5|13.45|en")
                                     .arg(path).arg(firstSize);
        QCOMPARE(storedMap(valley, columns), imported);

        // A newer, larger edition of the file over another area.
        MapFixture::MapDescription second;
        second.mapDate = 1710000000000;
        second.minLatitude = 47.1;
        second.maxLatitude = 47.3;
        second.minLongitude = 11.2;
        second.maxLongitude = 11.6;
        second.subFiles = {MapFixture::subFile(7, 3, 11), MapFixture::subFile(14, 12, 19)};
        second.languagesPreference = QStringLiteral("de,en");
        for (int index = 0; index < 50; ++index)
            second.pois.append({{47.15 + index * 0.002, 11.25 + index * 0.006}, 5, {QStringLiteral("amenity=cafe")}, {}, {}});
        QVERIFY(MapFixture::writeFile(second, path));
        const qint64 secondSize = QFileInfo(path).size();
        QVERIFY(secondSize > firstSize);

        // "Edit" in the row's menu: the offline type picker and what the file told at the import.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("mapRow", "map", QVariant::fromValue(valley))) && row->isVisible());
        CHECKED(chooseMapAction(row, QStringLiteral("Edit")));
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = item("offlineMapEditor")) && editor->isVisible());
        QQuickItem *types = item("mapTypeBox", editor);
        QCOMPARE(types->property("model").toStringList(),
                 (QStringList{QStringLiteral("Mapsforge map"), QStringLiteral("MBTiles SQLite map"),
                              QStringLiteral("Mapsforge multi-map"), QStringLiteral("Locus SQLite map"),
                              QStringLiteral("Offline hillshader (EXPERIMENTAL!)")}));
        QCOMPARE(types->property("currentText").toString(), QStringLiteral("Mapsforge map"));
        const auto fact = [&](const char *name) { return item(name, editor)->property("value").toString(); };
        QCOMPARE(fact("mapSize"), m_handler->getFilesizeStringFromBytes(firstSize));
        QCOMPARE(fact("mapZoom"), QStringLiteral("12 – 21"));

        // The refresh: a background job under its text; the record and the editor show the file anew.
        // The text that showed, taken as the indicator goes; the watch ends with this function.
        QStringList progress;
        QObject watch;
        connect(m_handler, &GlobalMapHandler::showProgressIndicatorChanged, &watch, [&](bool shown) {
            if (!shown)
                progress << m_handler->progressIndicatorText();
        });
        QQuickItem *refresh = item("refreshMapButton", editor);
        QVERIFY(refresh && waitUntilSettled(refresh));
        CHECKED(click(refresh));
        QTRY_COMPARE(valley->filesize(), secondSize);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(progress, QStringList{QStringLiteral("Refreshing map metadata...")});
        QCOMPARE(fact("mapSize"), m_handler->getFilesizeStringFromBytes(secondSize));
        QCOMPARE(fact("mapDate"), GlobalSettings::getInstance()->interfaceNotation().dateTime(1710000000000));
        QCOMPARE(fact("mapZoom"), QStringLiteral("3 – 19"));
        QCOMPARE(fact("mapArea"), QStringLiteral("47.30000, 11.20000 – 47.10000, 11.60000"));
        QCOMPARE(fact("mapLanguages"), QStringLiteral("de,en"));
        // Not stored before "Save".
        QCOMPARE(storedMap(valley, columns), imported);

        // A new name and description, then "Save": the refreshed and edited record is stored.
        item("mapNameField", editor)->setProperty("text", QStringLiteral("Valley 2024"));
        item("mapCommentsField", editor)->setProperty("text", QStringLiteral("the spring edition"));
        QQuickItem *save = item("mapSaveButton", editor);
        CHECKED(click(save));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Maps"));
        QCOMPARE(storedMap(valley, columns),
                 QStringLiteral("Valley 2024|1|the spring edition|%1|%2|1710000000000|3|19|47.3|11.2|47.1|11.6|de,en")
                     .arg(path).arg(secondSize));
        QCOMPARE(m_maps->at(0), valley);
        QTRY_SELECTED_ROW(item("mapList"), 0);
    }

    void mapCatalogueReadsTheOwnServerAndGoesWithItsPage()
    {
        const QJsonArray products{
            QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}, {"fs", "1000"}},
            QJsonObject{{"cat", "asia"}, {"pid", "Japan"}, {"fn", "japan.map"}, {"fs", "2000"}},
        };
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(products).toJson(QJsonDocument::Compact)));
        m_server.clearRequests();
        QCOMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 0);
        CHECKED(showMapsPage());
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        QQuickItem *cataloguePage = nullptr;
        QTRY_VERIFY((cataloguePage = item("mapCataloguePage")));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Mapsforge basic"));
        QCOMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 1);
        QTRY_VERIFY(itemWith("productName", "text", QStringLiteral("Japan")));
        QVERIFY(itemWith("productName", "text", QStringLiteral("Alps")));
        QVERIFY(itemWith("sectionHeading", "text", QStringLiteral("Europe")));
        QCOMPARE(m_server.requests(QStringLiteral("/iap/getProducts")).first().query.queryItemValue("product"),
                 QStringLiteral("mapsforge"));
        QTRY_VERIFY(!item("progress", cataloguePage)->isVisible());

        // The list again: the catalogue goes with its page, and a cancel finds nothing.
        CHECKED(clickEntry(QStringLiteral("Maps")));
        QTRY_COMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 0);
        m_handler->requestToCancelCurrentOperation();

        // A page that closes while its list is on the way: the same.
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", "[]");
        slow.delayMs = 2000;
        m_server.route(QStringLiteral("/iap/getProducts"), slow);
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        QTRY_VERIFY(item("mapCataloguePage") && item("progress", item("mapCataloguePage"))->isVisible());
        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pagesAt(1));
        QTRY_COMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 0);
        m_handler->requestToCancelCurrentOperation();
        // The late answer arrives after its catalogue has gone, and must find nothing to touch.
        QTest::qWait(2500);
    }

    // Every control of the maps page and of its map catalogue, one row each,
    // the rows in a user's order on one library: each row's effect is checked
    // in the database, the settings file or the folders, and in the window.
    void mapsPageEveryControl_data()
    {
        QTest::addColumn<int>("step");
        for (int step = 0; step < mapsPageSteps().size(); ++step)
            QTest::newRow(mapsPageSteps().at(step).first) << step;
    }

    void mapsPageEveryControl()
    {
        QFETCH(int, step);
        (this->*mapsPageSteps().at(step).second)();
    }

    void stylesPageImportsEditsClonesAndDeletes()
    {
        const QString archive = styleTheme(QStringLiteral("alpine.zip"), QStringLiteral("alpine/alpine.xml"));
        QVERIFY(!archive.isEmpty());
        CHECKED(openPage(QStringLiteral("qrc:/qml/StylesManagerPage.qml")));
        QCOMPARE(pageEntries(), (QStringList{QStringLiteral("Styles: Styles"), QStringLiteral("Styles: Import style"),
                                             QStringLiteral("Styles: Download styles")}));
        const int before = m_styles->count();
        answerFileDialog(archive);
        CHECKED(clickEntry(QStringLiteral("Import style")));
        QTRY_COMPARE(m_styles->count(), before + 1);
        MapStyleObject *alpine = m_styles->at(0);
        QCOMPARE(alpine->name(), QStringLiteral("alpine"));
        const QString stylesFolder = m_settings->defaultMapStylesPath();
        const QString themePath = QDir(stylesFolder).filePath(alpine->filename());
        QVERIFY(QFileInfo::exists(themePath));
        QVERIFY(QFileInfo::exists(QFileInfo(themePath).dir().filePath(QStringLiteral("../symbols/peak.png")))
                || QFileInfo::exists(QFileInfo(themePath).dir().filePath(QStringLiteral("symbols/peak.png"))));

        // Edited: a new name, stored.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(alpine))) && row->isVisible());
        CHECKED(chooseAction(row, "editStyleEntry"));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = item("styleNameField")) && name->isVisible());
        name->setProperty("text", QStringLiteral("Alpine summer"));
        CHECKED(click(item("styleSaveButton")));
        QTRY_COMPARE(alpine->name(), QStringLiteral("Alpine summer"));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Styles"));

        // Cloned: a copy of the theme beside it, first in the list.
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(alpine))) && row->isVisible());
        CHECKED(chooseAction(row, "cloneStyleEntry"));
        QTRY_COMPARE(m_styles->count(), before + 2);
        MapStyleObject *clone = m_styles->at(0);
        QCOMPARE(clone->name(), QStringLiteral("Alpine summer (Clone)"));
        // On top, highlighted; a click on the original moves the highlight there.
        QQuickItem *list = item("styleList");
        QTRY_SELECTED_ROW(list, 0);
        // The keys reach the list although the row's menu had the focus.
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE(m_styles->selectedIndex(), m_styles->count() - 1);
        QTRY_SELECTED_ROW(list, m_styles->count() - 1);
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(alpine))) && row->isVisible());
        CHECKED(clickAt(row, QPointF(row->width() / 3, 6)));
        QTRY_COMPARE(m_styles->selectedIndex(), 1);
        QTRY_SELECTED_ROW(list, 1);
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(m_styles->selectedIndex(), 0);
        QTRY_SELECTED_ROW(list, 0);
        const QString clonePath = QDir(stylesFolder).filePath(clone->filename());
        QVERIFY(clonePath != themePath);
        QVERIFY(QFileInfo::exists(clonePath));

        // Deleted after the question: the clone's theme goes, the original's stays.
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(clone))) && row->isVisible());
        CHECKED(chooseAction(row, "deleteStyleEntry"));
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered.value(0), QStringLiteral("Delete style"));
        QTRY_COMPARE(m_styles->count(), before + 1);
        // The list takes the keys back from the closed question.
        CHECKED(keysReachTheList(list));
        QVERIFY(!QFileInfo::exists(clonePath));
        QVERIFY(QFileInfo::exists(themePath));

        // A style whose theme is gone is removed by the page's button; the others stay.
        QVERIFY(QFile::remove(themePath));
        CHECKED(click(item("removeEmptyStylesButton")));
        QTRY_COMPARE(m_styles->count(), before);
        QVERIFY(!m_styles->toList().contains(alpine));

        // An archive without a theme or symbol: the extraction message, no style.
        const QString folder = m_work.filePath(QStringLiteral("empty-style"));
        QVERIFY(writeFile(folder + QStringLiteral("/readme.txt"), "nothing to draw"));
        const QString empty = m_work.filePath(QStringLiteral("empty.zip"));
        QVERIFY(zipFolder(QStringLiteral("python3"), folder, empty));
        answerFileDialog(empty);
        CHECKED(clickEntry(QStringLiteral("Import style")));
        const QStringList message = takeMessage();
        QCOMPARE(message.value(0), GlobalLanguageHandler::getInstance()->errorTitle());
        QCOMPARE(message.value(1), QStringLiteral("Error extracting zip file '%1'.").arg(empty));
        QCOMPARE(m_styles->count(), before);
    }

    void styleCatalogueDownloadsAndImports()
    {
        const QString archive = styleTheme(QStringLiteral("hiking.zip"), QStringLiteral("hiking.xml"));
        QVERIFY(!archive.isEmpty());
        LoopbackHttpServer::FileRoute file;
        file.content = readFile(archive);
        m_server.route(QStringLiteral("/styles/hiking.zip"), LoopbackHttpServer::fileHandler(file));
        const QJsonArray styles{QJsonObject{{"cat", "Hiking"},
                                            {"pid", "Hiking"},
                                            {"zip_fn", m_server.url(QStringLiteral("/styles/hiking.zip")).toString()},
                                            {"d", "2024-05-01"}}};
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(styles).toJson(QJsonDocument::Compact)));
        CHECKED(openPage(QStringLiteral("qrc:/qml/StylesManagerPage.qml")));
        CHECKED(clickEntry(QStringLiteral("Download styles")));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = item("styleCataloguePage")));
        QCOMPARE(m_handler->findChildren<MapStyleDownloader *>().size(), 1);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = item("styleRow", page)) && row->isVisible() && row->isEnabled());
        QTRY_VERIFY(!item("progress", page)->isVisible());

        const int before = m_styles->count();
        CHECKED(click(row));
        QTRY_COMPARE(m_styles->count(), before + 1);
        QCOMPARE(m_styles->at(0)->name(), QStringLiteral("hiking"));
        QVERIFY(QFileInfo::exists(QDir(m_settings->defaultMapStylesPath()).filePath(m_styles->at(0)->filename())));

        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pagesAt(1));
        QTRY_COMPARE(m_handler->findChildren<MapStyleDownloader *>().size(), 0);
        m_handler->requestToCancelCurrentOperation();
    }

    /**
     * The maps a user keeps in "Offline maps" are the user's: imported from
     * the maps page's dialog they are used where they lie, a map cut short
     * is refused and stays, a zip archive stays once unpacked, and deleting
     * a map with "…", Delete, Delete takes its row and its caches but leaves
     * its file. Only the map the program unpacked from the archive goes with
     * its row.
     */
    void mapsOfTheUsersInOfflineMapsStay()
    {
        const QString offline = m_settings->offlineMapsPath();
        QVERIFY(QDir().mkpath(offline));
        const QString harbour = offline + QStringLiteral("/harbour.map");
        QVERIFY(TileFileFixtures::writeCity(harbour));
        const QByteArray harbourBytes = readFile(harbour);
        // As `head -c 5000 harbour.map > cut.map` leaves it.
        const QString cut = offline + QStringLiteral("/cut.map");
        QVERIFY(writeFile(cut, harbourBytes.left(5000)));
        const QString zipped = m_work.filePath(QStringLiteral("bay-zip"));
        QVERIFY(QDir().mkpath(zipped));
        QVERIFY(TileFileFixtures::writeCity(zipped + QStringLiteral("/bay.map")));
        const QString archive = offline + QStringLiteral("/bay.zip");
        QVERIFY(zipFolder(QStringLiteral("python3"), zipped, archive));
        const QByteArray archiveBytes = readFile(archive);
        const auto rowsOf = [this](const QString &file) {
            return stored(QStringLiteral("SELECT COUNT(*) FROM MAPS WHERE map_filename = '%1';").arg(file)).value(0);
        };

        CHECKED(showMapsPage());
        answerFileDialog(cut);
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        const QStringList message = takeMessage();
        QVERIFY2(message.value(1).startsWith(
                     QStringLiteral("The format of the offline map '%1' could not be detected").arg(cut)),
                 qPrintable(message.value(1)));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(readFile(cut), harbourBytes.left(5000));
        QCOMPARE(rowsOf(QStringLiteral("cut.map")), QStringLiteral("0"));

        for (const QString &file : {archive, harbour}) {
            const int before = m_maps->count();
            answerFileDialog(file);
            CHECKED(clickEntry(QStringLiteral("Import offline map")));
            QTRY_COMPARE(m_maps->count(), before + 1);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            m_mapIds[QFileInfo(file).fileName()] = m_maps->at(0)->dbRowId();
        }
        QCOMPARE(rowsOf(QStringLiteral("harbour.map")), QStringLiteral("1"));
        QCOMPARE(rowsOf(QStringLiteral("bay.map")), QStringLiteral("1"));
        QCOMPARE(readFile(archive), archiveBytes);

        CHECKED(deleteMap(m_mapIds["harbour.map"], MapFile::Stays));
        QCOMPARE(rowsOf(QStringLiteral("harbour.map")), QStringLiteral("0"));
        QCOMPARE(readFile(harbour), harbourBytes);
        CHECKED(deleteMap(m_mapIds["bay.zip"], MapFile::Goes));
        QTRY_VERIFY(!QFileInfo::exists(offline + QStringLiteral("/bay.map")));
        QCOMPARE(readFile(archive), archiveBytes);
        QCOMPARE(readFile(cut), harbourBytes.left(5000));
    }
};

QTEST_MAIN(TestMainWindowLibraries)
#include "tst_mainwindowlibraries.moc"
