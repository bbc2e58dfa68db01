// Writes the database refuses, in the real window under Xvfb: the sqlite3
// program holds the database in a transaction begun with "begin immediate;"
// longer than the program waits for the lock (a wait shortened here), as a
// user's database browser may. Delete on the maps page (a map in "Offline
// maps" with its cache files, held by a multi-map), on the styles page (a
// style unpacked from an archive) and on the overlays page (an overlay in
// the overlays folder) leaves the row, the files, the list and the
// multi-map as they were and says what was not done. Save in the online map
// editor, the style editor, a provider's options page and a live service's
// options page keeps the editor open with what was typed, and the record and
// its row as they were. Save in the waypoint editor and the track editor
// closes the editor: the waypoint or track holds what was typed, the window
// says it is kept beside the database, and once the other program lets go
// its row takes it without another press.
// An import stores nothing and its message names what the user chose: a
// map from a zip names the zip, a map and a style from their catalogues
// (on loopback) the catalogue's entry, a style from a link handed to the
// program its archive, a track its file, a combination its new track; the
// catalogue row of the map then says its download failed, not that it was
// downloaded, and so do the queue's rows of the map and of the style. A map
// its catalogue brought before and downloaded again keeps its row and its
// file as they were; only the new edition, which arrived beside it, goes,
// and the queue's row says the download failed. Every
// message says what was not done and why, in the one wording. The message is
// answered with Return, as every message is, and the keys come back to the
// page. Once the other program lets go, the same press goes through: the row
// first, then the files.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "LibraryPageTestSupport.h"
#include "LibraryTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "MapManagerObject.h"
#include "MapOverlayManagerObject.h"
#include "MapStyleManagerObject.h"
#include "OverlayFixtures.h"
#include "TileFileFixtures.h"
#include "TrackManagerObject.h"
#include "TrackManagerTestSupport.h"

#include <AbstractBackgroundDownloader.h>
#include <AbstractLiveTrackingService.h>
#include <AbstractSearchProvider.h>
#include <BackgroundDownloadItem.h>
#include <DatabaseParameterInterface.h>
#include <GpsTrack.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtPlugin>

#include <algorithm>
#include <chrono>
#include <functional>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// How long the program waits for a held database here: long enough for a
/// write that meets no lock, short enough for a test that meets it often.
constexpr std::chrono::milliseconds LockWait{400};

const QByteArray walkGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"46.600000\" lon=\"8.300000\"><time>2024-06-01T10:00:00Z</time>"
    "<name>Well</name><desc>Cold water</desc></wpt>\n"
    "<trk><name>Held walk</name><trkseg>\n"
    "<trkpt lat=\"46.600000\" lon=\"8.300000\"><time>2024-06-01T09:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"46.601000\" lon=\"8.300000\"><time>2024-06-01T09:01:00Z</time></trkpt>\n"
    "</trkseg></trk></gpx>\n";

} // namespace

class TestMainWindowRefusedWrites : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    MapManagerObject *m_maps = nullptr;
    MapStyleManagerObject *m_styles = nullptr;
    MapOverlayManagerObject *m_overlays = nullptr;
    GpsTrack *m_walk = nullptr;

    /// What one deletion leaves: its rows, its files that exist, whether it is listed, and more.
    struct Left
    {
        QStringList rows;
        QStringList files;
        bool listed = false;
        QStringList more;

        bool operator==(const Left &other) const
        {
            return rows == other.rows && files == other.files && listed == other.listed && more == other.more;
        }
    };

    /// One thing that a page deletes with its files.
    struct Deletion
    {
        /// The page; the thing to delete made and shown on it; its name.
        std::function<QString()> prepare;
        /// Presses Delete for it and answers the question with "Delete".
        std::function<void(const QString &)> press;
        /// What of it is left.
        std::function<Left(const QString &)> left;
        /// What the message says was not done.
        QString notDone;
    };
    QHash<QString, Deletion> m_deletions;

    /// One editor and what its Save stores.
    struct Edit
    {
        /// The editor opened with the values typed; the editor.
        std::function<QQuickItem *()> open;
        /// The record's values and their rows, as the editor found them before the typing or as typed.
        std::function<QStringList()> stored;
        /// The values of the editor's fields.
        std::function<QStringList(QQuickItem *)> shown;
        QString notDone;
        /// The editor's "Save".
        const char *saveButton;
    };
    QHash<QString, Edit> m_edits;

    /// One import the database refuses.
    struct Import
    {
        /// Makes what is imported and opens the page it is imported from, which keeps the keys.
        std::function<QQuickItem *()> prepare;
        /// Imports it.
        std::function<void()> start;
        /// What the message says was not done, naming what the user chose.
        QString notDone;
        /// The rows the import would have stored, and for a map brought again the files it would have changed.
        std::function<QStringList()> stored;
        /// The end of the address of its row in the download queue; empty when it has none.
        QString queued;
    };
    QHash<QString, Import> m_imports;

    /// The download queue's item whose address ends in @p address; null when the queue has none.
    BackgroundDownloadItem *queuedItem(const QString &address) const
    {
        for (BackgroundDownloadItem *download : m_handler->getBackgroundDownloader()->downloads()->toList()) {
            if (download->url().endsWith(address))
                return download;
        }
        return nullptr;
    }

    /// The catalogue the server gives now; each catalogue page asks for it when it opens.
    void serveCatalogue(const QJsonArray &products)
    {
        const QByteArray json = QJsonDocument(products).toJson(QJsonDocument::Compact);
        m_server.route(QStringLiteral("/iap/getProducts"), LoopbackHttpServer::Response::withBody("application/json", json));
    }

    /// The state line of the map catalogue's row of the product @p name ("Downloaded", "Failed", …).
    QString catalogueState(const QString &name) const
    {
        QQuickItem *shown = itemWith("productName", "text", name, item("mapCataloguePage"));
        return shown ? item("productDate", shown->parentItem())->property("text").toString() : QStringLiteral("(no row)");
    }

    /**
     * The map catalogue's page, opened from the maps page, listing the entry
     * @p name, whose file @p file the server gives as @p content.
     */
    void openMapCatalogueWith(const QString &name, const QString &file, const QByteArray &content)
    {
        m_server.routeFile(QStringLiteral("/maps/mapsforge/") + file, content);
        serveCatalogue({QJsonObject{{"cat", "europe"}, {"pid", name}, {"fn", file}}});
        CHECKED(openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml")));
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        QTRY_VERIFY2(catalogueState(name) != QLatin1String("(no row)"), qPrintable(name + QStringLiteral(" is not listed")));
    }

    /// The page at @p url over the map.
    void openPage(const QString &url)
    {
        if (currentPage() && currentPage()->property("pageUrl").toString() == url)
            return;
        QVariant page;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, false));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// The library row whose record, in its property @p key, has the name @p name; scrolled into view.
    QQuickItem *libraryRow(const char *list, const char *key, const QString &name)
    {
        for (QQuickItem *row : listRows(item(list))) {
            auto *record = row->property(key).value<QObject *>();
            if (record && record->property("name").toString() == name)
                return waitUntilSettled(row) ? row : nullptr;
        }
        return nullptr;
    }

    /// Opens the "…" menu of @p row with its button @p button and clicks its entry @p text.
    void chooseRowAction(QQuickItem *row, const char *button, const char *menuName, const QString &text)
    {
        QVERIFY2(row, qPrintable(text));
        CHECKED(press(item(button, row)));
        QObject *menu = row->findChild<QObject *>(QLatin1String(menuName));
        QVERIFY(menu);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = popupMenuEntry(menu, text)) && entry->isVisible() && entry->height() > 0);
        press(entry);
    }

    /// Answers the question that shows with its button "Delete".
    void acceptQuestion()
    {
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible() && !dialog->property("rejectText").toString().isEmpty());
        press(item("messageAcceptButton", dialog));
    }

    /**
     * The message that says the database refused to do @p notDone: it
     * shows with the keys on its button, Return answers it, and the keys go
     * back to what had them before, below @p keeper.
     */
    void refusalToldAndAnsweredWithReturn(const QString &notDone, const QPointer<QQuickItem> &keeper)
    {
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Error"));
        QCOMPARE(dialog->property("text").toString(),
                 notDone + QStringLiteral(" The database could not be written: another program may be using it."));
        CHECKED(screenshot(QStringLiteral("refused-write-%1").arg(QLatin1String(QTest::currentDataTag()))));
        QTRY_VERIFY(item("messageAcceptButton", dialog)->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        // The keys are back with the page, not with a closed message.
        QVERIFY2(keeper, "the page or editor closed");
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY2(focused && keeper->isAncestorOf(focused),
                 qPrintable(QStringLiteral("the keys are with %1").arg(focused ? focused->objectName() : QString("nothing"))));
        QVERIFY(!dialog->isAncestorOf(focused));
    }

    /**
     * The rows of @p sql as the sqlite3 program reads them. A failed read
     * gives one line that names the failure and no other read gives, so that
     * every check of rows fails on it, showing why: even one that compares
     * two reads.
     */
    QStringList stored(const QString &sql) const
    {
        static int failedReads = 0;
        const QStringList rows = DatabaseTestSupport::sqlite3Rows(databasePath(), sql);
        if (!rows.value(0).startsWith(QLatin1String("sqlite3 failed")))
            return rows;
        return {QStringLiteral("(failed read %1) %2").arg(++failedReads).arg(rows.value(0))};
    }

    static QStringList existing(const QStringList &files)
    {
        QStringList found;
        std::copy_if(files.cbegin(), files.cend(), std::back_inserter(found),
                     [](const QString &file) { return QFileInfo::exists(file); });
        return found;
    }

    MapFileObject *mapNamed(const QString &name) const
    {
        for (MapFileObject *map : m_maps->toList()) {
            if (map->name() == name)
                return map;
        }
        return nullptr;
    }

    void buildDeletions()
    {
        const QDir offline(m_settings->offlineMapsPath());
        const QDir caches(m_settings->cacheDatabasePath());
        // A map unpacked into "Offline maps", with its cache files, held by a multi-map.
        m_deletions.insert(QStringLiteral("map"), {
            [this] {
                const QString folder = m_work.filePath(QStringLiteral("harbour-zip"));
                const QString zip = m_work.filePath(QStringLiteral("harbour.zip"));
                if (!QDir().mkpath(folder) || !TileFileFixtures::writeCity(folder + QStringLiteral("/harbour.map"))
                    || !zipFolder(QStringLiteral("python3"), folder, zip))
                    return QString();
                const int before = m_maps->count();
                m_handler->openOfflineMapImport(zip);
                if (!QTest::qWaitFor([&] { return m_maps->count() == before + 1; }, BusyMachine::TimeoutMs))
                    return QString();
                MapFileObject *map = m_maps->at(0);
                const QString cache = QDir(m_settings->cacheDatabasePath()).filePath(map->cacheDatabaseFile());
                for (const QString &file : {cache, cache + QStringLiteral("-shm"), cache + QStringLiteral("-wal")})
                    writeFile(file, "tiles");
                MapFileObject *multiMap = m_handler->createNewEmptyMapsforgeMultiFileObject();
                multiMap->set_name(QStringLiteral("Coast"));
                multiMap->set_mapFilePath(QString::number(map->dbRowId()));
                if (!m_handler->saveMapObject(multiMap))
                    return QString();
                CHECKED_OR_RETURN(QString(), openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml")));
                return map->name();
            },
            [this](const QString &name) {
                CHECKED(chooseRowAction(libraryRow("mapList", "map", name), "mapActionsButton", "mapActionsMenu",
                                        QStringLiteral("Delete")));
                acceptQuestion();
            },
            [this, offline, caches](const QString &name) {
                Left left;
                left.rows = stored(QStringLiteral("SELECT map_name, map_filename FROM MAPS WHERE map_name = '%1'").arg(name));
                left.files = existing({offline.filePath(QStringLiteral("harbour.map"))});
                for (const QString &cache : caches.entryList({QStringLiteral("db_*")}, QDir::Files))
                    left.files << cache;
                left.listed = mapNamed(name) != nullptr;
                // The multi-map, stored and in memory, holds the map while its row is there.
                MapFileObject *multiMap = mapNamed(QStringLiteral("Coast"));
                left.more << stored(QStringLiteral("SELECT map_filename FROM MAPS WHERE map_name = 'Coast'"))
                          << (multiMap ? multiMap->mapFilePath() : QStringLiteral("(no multi-map)"));
                return left;
            },
            QStringLiteral("The map \"harbour\" was not deleted.")});

        // A style unpacked from an archive into a folder of its own.
        m_deletions.insert(QStringLiteral("style"), {
            [this] {
                const QString folder = m_work.filePath(QStringLiteral("dusk-zip"));
                const QString zip = m_work.filePath(QStringLiteral("dusk.zip"));
                if (!writeFile(folder + QStringLiteral("/dusk/dusk.xml"), linesTheme(Qt::darkBlue))
                    || !writeFile(folder + QStringLiteral("/dusk/symbols/peak.png"),
                                  readFile(QStringLiteral(":/caticons/marker_red.png")))
                    || !zipFolder(QStringLiteral("python3"), folder, zip))
                    return QString();
                const int before = m_styles->count();
                m_handler->importMapStyle(zip);
                if (!QTest::qWaitFor([&] { return m_styles->count() == before + 1; }, BusyMachine::TimeoutMs))
                    return QString();
                CHECKED_OR_RETURN(QString(), openPage(QStringLiteral("qrc:/qml/StylesManagerPage.qml")));
                return QStringLiteral("dusk");
            },
            [this](const QString &name) {
                QQuickItem *row = libraryRow("styleList", "style", name);
                QVERIFY(row);
                // The menu and its entries are the row's children, shown in the window's overlay while open.
                QQuickItem *entry = row->findChild<QQuickItem *>(QStringLiteral("deleteStyleEntry"));
                QVERIFY(entry);
                CHECKED(press(item("styleActionsButton", row)));
                QTRY_VERIFY(entry->isVisible() && entry->height() > 0 && entry->window());
                CHECKED(press(entry));
                acceptQuestion();
            },
            [this](const QString &name) {
                Left left;
                left.rows = stored(QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_name = '%1'").arg(name));
                left.files = folderListing(m_settings->defaultMapStylesPath());
                left.listed = std::any_of(m_styles->toList().cbegin(), m_styles->toList().cend(),
                                          [&](const MapStyleObject *style) { return style->name() == name; });
                return left;
            },
            QStringLiteral("The style \"dusk\" was not deleted.")});

        // An overlay that its import copied into the overlays folder, with its options.
        m_deletions.insert(QStringLiteral("overlay"), {
            [this] {
                const QString copy = OverlayFixtures::copy(m_work, QStringLiteral("basic"), QStringLiteral("alps.overlaydb"));
                if (copy.isEmpty())
                    return QString();
                const int before = m_overlays->count();
                m_settings->set_copyFilesAlwaysToLocalDirectory(true);
                m_handler->openOfflineOverlayImport(copy);
                const bool imported =
                    QTest::qWaitFor([&] { return m_overlays->count() == before + 1; }, BusyMachine::TimeoutMs);
                m_settings->set_copyFilesAlwaysToLocalDirectory(false);
                if (!imported)
                    return QString();
                CHECKED_OR_RETURN(QString(), openPage(QStringLiteral("qrc:/qml/OverlayManagerPage.qml")));
                return m_overlays->at(0)->name();
            },
            [this](const QString &name) {
                QQuickItem *row = libraryRow("overlayList", "overlay", name);
                QVERIFY(row);
                CHECKED(press(item("deleteOverlayButton", row)));
                acceptQuestion();
            },
            [this](const QString &name) {
                Left left;
                left.rows = stored(QStringLiteral("SELECT overlay_name FROM OVERLAYS WHERE overlay_name = '%1'").arg(name))
                    + stored(QStringLiteral("SELECT par_key, par_value FROM APP_PARAMETERS WHERE par_key = 'filepath'"));
                left.files = existing({QDir(m_settings->offlineOverlaysPath()).filePath(QStringLiteral("alps.overlaydb"))});
                left.listed = std::any_of(m_overlays->toList().cbegin(), m_overlays->toList().cend(),
                                          [&](const AbstractOverlayProvider *overlay) { return overlay->name() == name; });
                return left;
            },
            QStringLiteral("The overlay \"Alps\" was not deleted.")});
    }

    /// Clicks @p field and types @p text over what it holds, as a user does.
    void typeInto(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        CHECKED(press(field));
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar letter : text)
            QTest::keyClick(m_window, letter.toLatin1());
        QTRY_COMPARE(field->property("text").toString(), text);
    }

    void buildEdits()
    {
        // The waypoint editor of the walk's waypoint, from the waypoint manager.
        m_edits.insert(QStringLiteral("waypoint"), {
            [this]() -> QQuickItem * {
                CHECKED_OR_RETURN(nullptr, trackMenuClick(m_window, m_walk->name(), QStringLiteral("Waypoints")));
                QQuickItem *list = nullptr;
                if (!QTest::qWaitFor([&] { return (list = item("waypointList", currentPage())) != nullptr; },
                                     BusyMachine::TimeoutMs))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, press(item("waypointEditButton", list)));
                QQuickItem *editor = shownItem("waypointMetadataView");
                if (!editor)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, typeInto(item("waypointName", editor), QStringLiteral("Spring")));
                CHECKED_OR_RETURN(nullptr, typeInto(item("waypointDescription", editor), QStringLiteral("Fresh water")));
                return editor;
            },
            [this] {
                TrackWaypoint *waypoint = m_walk->qmlWaypoints()->at(0);
                return QStringList{waypoint->name(), waypoint->description()}
                    + stored(QStringLiteral("SELECT poi_name, poi_desc FROM POI WHERE track_id = %1").arg(m_walk->dbRowId()));
            },
            [this](QQuickItem *editor) {
                return QStringList{item("waypointName", editor)->property("text").toString(),
                                   item("waypointDescription", editor)->property("text").toString()};
            },
            QStringLiteral("Not stored yet: the changes of the waypoint \"Spring\". Kept beside the database, they are "
                           "stored as soon as it is free."),
            "waypointSave"});

        // The track editor of the walk, from the track manager.
        m_edits.insert(QStringLiteral("track"), {
            [this]() -> QQuickItem * {
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/TrackManagerPage.qml")));
                QMetaObject::invokeMethod(currentPage(), "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_walk)),
                                          Q_ARG(QVariant, QStringLiteral("Edit")));
                QQuickItem *editor = shownItem("trackMetadataView");
                if (!editor)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, typeInto(item("trackNameField", editor), QStringLiteral("Held tour")));
                return editor;
            },
            [this] {
                return QStringList{m_walk->name()}
                    + stored(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(m_walk->dbRowId()));
            },
            [this](QQuickItem *editor) { return QStringList{item("trackNameField", editor)->property("text").toString()}; },
            QStringLiteral("Not stored yet: the changes of the track \"Held tour\". Kept beside the database, they are "
                           "stored as soon as it is free."),
            "trackSaveButton"});

        // The editor of an online map, with "Edit" in its row's menu.
        m_edits.insert(QStringLiteral("online map"), {
            [this]() -> QQuickItem * {
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml")));
                CHECKED_OR_RETURN(nullptr, chooseRowAction(libraryRow("mapList", "map", QStringLiteral("Tiles")), "mapActionsButton",
                                                           "mapActionsMenu", QStringLiteral("Edit")));
                QQuickItem *editor = shownItem("onlineMapEditor");
                if (!editor)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, typeInto(item("mapNameField", editor), QStringLiteral("Night tiles")));
                CHECKED_OR_RETURN(nullptr, typeInto(item("mapUrlField", editor), QStringLiteral("http://127.0.0.1:9/night/{z}/{x}/{y}.png")));
                return editor;
            },
            [this] {
                MapFileObject *map = m_maps->at(m_maps->getIndexForMap(mapWithRow(m_tilesId)));
                return QStringList{map->name(), map->mapFilePath()}
                    + stored(QStringLiteral("SELECT map_name, map_filename FROM MAPS WHERE map_id = %1").arg(m_tilesId));
            },
            [this](QQuickItem *editor) {
                return QStringList{item("mapNameField", editor)->property("text").toString(),
                                   item("mapUrlField", editor)->property("text").toString()};
            },
            QStringLiteral("The map \"Night tiles\" was not saved."), "mapSaveButton"});

        // The options of the place search, from the search page's providers.
        m_edits.insert(QStringLiteral("provider options"), {
            [this]() -> QQuickItem * {
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/SearchPage.qml")));
                CHECKED_OR_RETURN(nullptr, clickEntry(QStringLiteral("Search providers")));
                QQuickItem *list = shownItem("searchProviderList");
                if (!list)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, press(item("providerOptionsButton", list)));
                QQuickItem *editor = shownItem("nominatimOptions");
                if (!editor)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, typeInto(item("userAgentField", editor), QStringLiteral("Held agent")));
                return editor;
            },
            [this] {
                QObject *provider = contextObject<QQmlObjectListModelBase>("searchProviders")->get(0);
                return QStringList{provider->property("userAgent").toString()}
                    + stored(QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_key = 'UserAgent'"));
            },
            [this](QQuickItem *editor) { return QStringList{item("userAgentField", editor)->property("text").toString()}; },
            QStringLiteral("The options of \"OpenStreetMap Nominatim (online)\" were not saved."), "optionsSaveButton"});

        // The style editor of the built-in style, with "Edit" in its row's menu.
        m_edits.insert(QStringLiteral("style"), {
            [this]() -> QQuickItem * {
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/StylesManagerPage.qml")));
                QQuickItem *row = libraryRow("styleList", "style", QStringLiteral("Default mapsforge style"));
                QQuickItem *entry = row ? row->findChild<QQuickItem *>(QStringLiteral("editStyleEntry")) : nullptr;
                if (!entry)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, press(item("styleActionsButton", row)));
                if (!QTest::qWaitFor([&] { return entry->isVisible() && entry->height() > 0 && entry->window(); },
                                     BusyMachine::TimeoutMs))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, press(entry));
                QQuickItem *editor = shownItem("styleEditor");
                if (!editor)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, typeInto(item("styleNameField", editor), QStringLiteral("Held style")));
                return editor;
            },
            [this] {
                const MapStyleObject *style = m_styles->at(m_styles->getIndexForStyle(m_builtInStyle));
                return QStringList{style->name()}
                    + stored(QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_id = %1").arg(style->dbRowId()));
            },
            [this](QQuickItem *editor) { return QStringList{item("styleNameField", editor)->property("text").toString()}; },
            QStringLiteral("The style \"Held style\" was not saved."), "styleSaveButton"});

        // The options of the custom tracking service, from its row's menu on the live tracking page.
        m_edits.insert(QStringLiteral("live service options"), {
            [this]() -> QQuickItem * {
                CHECKED_OR_RETURN(nullptr, sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Live tracking")));
                QQuickItem *list = shownItem("liveTrackingServiceList");
                if (!list)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, press(rowAt(list, 0)));
                QObject *menu = list->findChild<QObject *>(QStringLiteral("liveServiceMenu"));
                QQuickItem *entry = menu ? popupMenuEntry(menu, QStringLiteral("Options")) : nullptr;
                if (!entry || !QTest::qWaitFor([&] { return entry->isVisible() && entry->height() > 0; },
                                               BusyMachine::TimeoutMs))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, press(entry));
                QQuickItem *editor = shownItem("liveTrackingGeneralService");
                if (!editor)
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, typeInto(item("urlField", editor), QStringLiteral("http://127.0.0.1:9/held?lat={lat}")));
                return editor;
            },
            [this] {
                QObject *service = m_handler->getLiveTrackingServices()->toList().at(0);
                const unsigned int key = qobject_cast<DatabaseParameterInterface *>(service)->hash();
                return QStringList{service->property("url").toString()}
                    + stored(QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_hash = %1 AND par_key = 'url'")
                                 .arg(key));
            },
            [this](QQuickItem *editor) { return QStringList{item("urlField", editor)->property("text").toString()}; },
            QStringLiteral("The options of \"Custom tracking service\" were not saved."), "saveButton"});
    }

    void buildImports()
    {
        TrackManagerObject *tracks = m_handler->getTrackManager();
        const QString zip = m_work.filePath(QStringLiteral("quay.zip"));
        m_imports.insert(QStringLiteral("map from a zip"), {
            [this, zip]() -> QQuickItem * {
                const QString folder = m_work.filePath(QStringLiteral("quay-zip"));
                if (!QDir().mkpath(folder) || !TileFileFixtures::writeCity(folder + QStringLiteral("/quay.map"))
                    || !zipFolder(QStringLiteral("python3"), folder, zip))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml")));
                return currentPage();
            },
            [this, zip] { m_handler->openOfflineMapImport(zip); },
            QStringLiteral("The map \"%1\" was not imported.").arg(zip),
            [this] { return stored(QStringLiteral("SELECT map_filename FROM MAPS WHERE map_filename LIKE 'quay%'")); },
            QString()});

        m_imports.insert(QStringLiteral("map from its catalogue"), {
            [this]() -> QQuickItem * {
                const QString city = m_work.filePath(QStringLiteral("bay.map"));
                if (!TileFileFixtures::writeCity(city))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, openMapCatalogueWith(QStringLiteral("Bay"), QStringLiteral("bay.map"), readFile(city)));
                return currentPage();
            },
            [this] { chooseProduct("mapCataloguePage", QStringLiteral("Bay"), QStringLiteral("Download")); },
            // Named as the catalogue names the entry chosen, not by the file it came in.
            QStringLiteral("The map \"Bay\" was not imported."),
            [this] { return stored(QStringLiteral("SELECT map_filename FROM MAPS WHERE map_filename LIKE 'bay%'")); },
            QStringLiteral("/bay.map")});

        // A map its catalogue brought before, downloaded again: the new edition arrives beside the listed
        // file and takes its place only once the rows are stored. Refused, only the arrival goes.
        m_imports.insert(QStringLiteral("map downloaded again from its catalogue"), {
            [this]() -> QQuickItem * {
                const QString west = m_work.filePath(QStringLiteral("cove-west.map"));
                const QString east = m_work.filePath(QStringLiteral("cove-east.map"));
                if (!TileFileFixtures::writeCitySplit(west, east))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, openMapCatalogueWith(QStringLiteral("Cove"), QStringLiteral("cove.map"), readFile(west)));
                CHECKED_OR_RETURN(nullptr, chooseProduct("mapCataloguePage", QStringLiteral("Cove"), QStringLiteral("Download")));
                if (!QTest::qWaitFor(
                        [this] {
                            const BackgroundDownloadItem *download = queuedItem(QStringLiteral("/cove.map"));
                            return download && download->itemState() == BackgroundDownloadItem::State_Downloaded
                                && !m_handler->showProgressIndicator();
                        },
                        BusyMachine::TimeoutMs))
                    return nullptr;
                // The server holds a new edition now.
                m_server.routeFile(QStringLiteral("/maps/mapsforge/cove.map"), readFile(east));
                return currentPage();
            },
            [this] { chooseProduct("mapCataloguePage", QStringLiteral("Cove"), QStringLiteral("Download")); },
            QStringLiteral("The map \"Cove\" was not imported."),
            [this] {
                // The rows, and every file of the map with what it holds, the program's notes included.
                QStringList left = stored(QStringLiteral("SELECT map_filename, map_filesize FROM MAPS "
                                                         "WHERE map_filename LIKE 'cove%'"));
                const QDir maps(m_settings->offlineMapsPath());
                for (const QString &name : maps.entryList({QStringLiteral("*cove*")}, QDir::Files | QDir::Hidden))
                    left << name + QLatin1Char(' ') + QString::number(qHash(readFile(maps.filePath(name))));
                return left;
            },
            QStringLiteral("/cove.map")});

        m_imports.insert(QStringLiteral("style from its catalogue"), {
            [this]() -> QQuickItem * {
                const QString folder = m_work.filePath(QStringLiteral("reef-zip"));
                const QString archive = m_work.filePath(QStringLiteral("reef.zip"));
                if (!writeFile(folder + QStringLiteral("/reef/reef.xml"), linesTheme(Qt::darkCyan))
                    || !zipFolder(QStringLiteral("python3"), folder, archive))
                    return nullptr;
                m_server.routeFile(QStringLiteral("/styles/reef.zip"), readFile(archive));
                serveCatalogue({QJsonObject{{"cat", "Sea"},
                                            {"pid", "Reef"},
                                            {"zip_fn", m_server.url(QStringLiteral("/styles/reef.zip")).toString()}}});
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/StylesManagerPage.qml")));
                CHECKED_OR_RETURN(nullptr, clickEntry(QStringLiteral("Download styles")));
                QQuickItem *page = nullptr;
                QQuickItem *row = nullptr;
                if (!QTest::qWaitFor(
                        [&] {
                            return (page = item("styleCataloguePage")) && (row = item("styleRow", page))
                                && row->isVisible() && row->isEnabled() && !item("progress", page)->isVisible();
                        },
                        BusyMachine::TimeoutMs))
                    return nullptr;
                return currentPage();
            },
            [this] { press(item("styleRow", item("styleCataloguePage"))); },
            QStringLiteral("The style \"Reef\" was not imported."),
            [this] { return stored(QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_name = 'reef'")); },
            QString()});

        // A style archive from a link handed to the program: a download of the queue, which keeps its row.
        m_imports.insert(QStringLiteral("style from a link"), {
            [this]() -> QQuickItem * {
                const QString folder = m_work.filePath(QStringLiteral("tide-zip"));
                const QString archive = m_work.filePath(QStringLiteral("tide.zip"));
                if (!writeFile(folder + QStringLiteral("/tide/tide.xml"), linesTheme(Qt::darkBlue))
                    || !zipFolder(QStringLiteral("python3"), folder, archive))
                    return nullptr;
                m_server.routeFile(QStringLiteral("/styles/tide.zip"), readFile(archive));
                // The link opens the styles page itself; the keys stay with the window.
                return m_window->contentItem();
            },
            [this] {
                QUrl link = m_server.url(QStringLiteral("/styles/tide.zip"));
                link.setScheme(QStringLiteral("ombrelin-theme"));
                m_handler->importFromUrl(link.toString());
            },
            QStringLiteral("The style \"tide.zip\" was not imported."),
            [this] { return stored(QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_name = 'tide'")); },
            QStringLiteral("/styles/tide.zip")});

        const QString gpx = m_work.filePath(QStringLiteral("harbour walk.gpx"));
        m_imports.insert(QStringLiteral("track"), {
            [this, gpx]() -> QQuickItem * {
                if (!writeFile(gpx, QByteArray(walkGpx).replace("Held walk", "Harbour walk")))
                    return nullptr;
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/TrackManagerPage.qml")));
                // Handed over from outside, as a file manager does: the keys stay with the window.
                return m_window->contentItem();
            },
            [tracks, gpx] { tracks->importTracks({gpx}); },
            QStringLiteral("The track of the file \"%1\" was not imported.").arg(gpx),
            [this] { return stored(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_name = 'Harbour walk'")); },
            QString()});

        m_imports.insert(QStringLiteral("combination"), {
            [this, tracks]() -> QQuickItem * {
                for (GpsTrack *track : tracks->toList())
                    track->set_checked(track == m_walk);
                CHECKED_OR_RETURN(nullptr, openPage(QStringLiteral("qrc:/qml/TrackManagerPage.qml")));
                return m_window->contentItem();
            },
            [this, tracks] { tracks->combineTracks(m_settings->defaultTrackCategoryId(), true, QStringLiteral("Held pair")); },
            QStringLiteral("The combined track \"Held pair\" was not saved."),
            [this] { return stored(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_name = 'Held pair'")); },
            QString()});
    }

    qint64 m_tilesId = -1;
    MapStyleObject *m_builtInStyle = nullptr;
    MapFileObject *mapWithRow(qint64 id) const
    {
        for (MapFileObject *map : m_maps->toList()) {
            if (map->dbRowId() == id)
                return map;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        // Before the window opens its database.
        DatabaseManager::setLockWaits({LockWait, LockWait});
        QVERIFY(startWindow());
        m_maps = contextObject<MapManagerObject>("mapsList");
        m_styles = contextObject<MapStyleManagerObject>("mapStyles");
        m_overlays = contextObject<MapOverlayManagerObject>("overlayProviders");
        QVERIFY(m_maps && m_styles && m_overlays);

        const QString gpx = m_work.filePath(QStringLiteral("walk.gpx"));
        QVERIFY(writeFile(gpx, walkGpx));
        TrackManagerObject *tracks = m_handler->getTrackManager();
        QSignalSpy imported(tracks, &TrackManagerObject::trackImportFinished);
        tracks->importTracks({gpx});
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        m_walk = TrackManagerTestSupport::trackNamed(tracks, QStringLiteral("Held walk"));
        QVERIFY(m_walk);
        tracks->openGpsTrackInMap(m_walk);
        QTRY_VERIFY(m_walk->loaded());

        MapFileObject *tiles = storedOnlineMap(m_handler, QStringLiteral("Tiles"), QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
        m_tilesId = tiles->dbRowId();
        QVERIFY(m_tilesId > 0);
        for (MapStyleObject *style : m_styles->toList()) {
            if (style->name() == QLatin1String("Default mapsforge style"))
                m_builtInStyle = style;
        }
        QVERIFY(m_builtInStyle);
        buildDeletions();
        buildEdits();
        buildImports();
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void aRefusedDeletionLeavesAllAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"map", "style", "overlay"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void aRefusedDeletionLeavesAllAsItWas()
    {
        QFETCH(QString, kind);
        const Deletion &deletion = m_deletions[kind];
        const QString name = deletion.prepare();
        QVERIFY2(!name.isEmpty(), "the thing to delete could not be made");
        const Left before = deletion.left(name);
        QVERIFY(before.listed && !before.rows.isEmpty() && !before.files.isEmpty());

        {
            HeldDatabase hold(databasePath());
            QVERIFY(hold.isHeld());
            deletion.press(name);
            CHECKED(refusalToldAndAnsweredWithReturn(deletion.notDone, currentPage()));
            // Files the job would delete would be gone by now.
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            const Left held = deletion.left(name);
            QCOMPARE(held.rows, before.rows);
            QCOMPARE(held.files, before.files);
            QCOMPARE(held.listed, true);
            QCOMPARE(held.more, before.more);
            QVERIFY(hold.release());
        }

        // Let go: the same press deletes the row, then the files and the entry.
        deletion.press(name);
        QTRY_VERIFY(!deletion.left(name).listed);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QVERIFY(deletion.left(name).rows.isEmpty());
        QTRY_VERIFY2(deletion.left(name).files.size() < before.files.size(),
                     qPrintable(deletion.left(name).files.join(QLatin1Char(';'))));
        QVERIFY(!item("messageDialog")->isVisible());
    }

    void aRefusedImportNamesWhatTheUserChose_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"map from a zip", "map from its catalogue", "map downloaded again from its catalogue",
              "style from its catalogue", "style from a link", "track", "combination"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void aRefusedImportNamesWhatTheUserChose()
    {
        QFETCH(QString, kind);
        const Import &import = m_imports[kind];
        const QPointer<QQuickItem> keeper = import.prepare();
        QVERIFY2(keeper, "what is imported could not be made");
        // What the import finds: nothing, or the rows and files of a map it brings again.
        const QStringList before = import.stored();
        const bool catalogueMap = kind == QLatin1String("map from its catalogue");
        {
            HeldDatabase hold(databasePath());
            QVERIFY(hold.isHeld());
            import.start();
            CHECKED(refusalToldAndAnsweredWithReturn(import.notDone, keeper));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            QCOMPARE(import.stored(), before);
            if (catalogueMap) {
                // No map row: the catalogue does not call it downloaded, and says why.
                const QString state = catalogueState(QStringLiteral("Bay"));
                QVERIFY2(!state.contains(QLatin1String("Downloaded")) && state.contains(QLatin1String("Failed")),
                         qPrintable(state));
                QQuickItem *shown = itemWith("productName", "text", QStringLiteral("Bay"), item("mapCataloguePage"));
                QQuickItem *failure = item("productFailure", shown->parentItem());
                QVERIFY(failure->isVisible());
                QCOMPARE(failure->property("text").toString(),
                         import.notDone + QStringLiteral(" The database could not be written: another program may be using it."));
            }
            if (!import.queued.isEmpty()) {
                // Its download is no download done: the queue's item failed, for the reason told.
                const BackgroundDownloadItem *download = queuedItem(import.queued);
                QVERIFY(download);
                QCOMPARE(download->itemState(), BackgroundDownloadItem::State_Failed);
                QCOMPARE(download->failureReason(),
                         import.notDone + QStringLiteral(" The database could not be written: another program may be using it."));
            }
            QVERIFY(hold.release());
        }
        if (!import.queued.isEmpty()) {
            // The queue's row says so too, once the other program has let go.
            QTRY_COMPARE_WITH_TIMEOUT(
                stored(QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_url LIKE '%%1'").arg(import.queued)),
                QStringList{QString::number(BackgroundDownloadItem::State_Failed)}, BusyMachine::TimeoutMs);
        }
        QCOMPARE(import.stored(), before);
        QVERIFY(!item("messageDialog")->isVisible());
    }

    void aRefusedSaveKeepsTheEditorOpenWithWhatWasTyped_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"online map", "style", "provider options", "live service options"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void aRefusedSaveKeepsTheEditorOpenWithWhatWasTyped()
    {
        QFETCH(QString, kind);
        const Edit &edit = m_edits[kind];
        const char *saveButton = edit.saveButton;
        const QStringList before = edit.stored();
        const QPointer<QQuickItem> editor = edit.open();
        QVERIFY2(editor, "the editor did not open");
        const QStringList typed = edit.shown(editor);
        QCOMPARE(edit.stored(), before);

        {
            HeldDatabase hold(databasePath());
            QVERIFY(hold.isHeld());
            CHECKED(press(item(saveButton, editor)));
            CHECKED(refusalToldAndAnsweredWithReturn(edit.notDone, editor));
            QVERIFY(editor->isVisible());
            QCOMPARE(edit.shown(editor), typed);
            QCOMPARE(edit.stored(), before);
            QVERIFY(hold.release());
        }

        // Let go: the same press stores what was typed and the editor closes.
        CHECKED(press(item(saveButton, editor)));
        QTRY_VERIFY(!editor || !editor->isVisible());
        // The record and its row.
        QCOMPARE(edit.stored(), typed + QStringList{typed.join(QLatin1Char('|'))});
        QVERIFY(!item("messageDialog")->isVisible());
    }

    void aRefusedChangeIsKeptAndStoredOnceTheDatabaseIsFree_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"waypoint", "track"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void aRefusedChangeIsKeptAndStoredOnceTheDatabaseIsFree()
    {
        QFETCH(QString, kind);
        const Edit &edit = m_edits[kind];
        const QString unstored = databasePath() + QStringLiteral("-unstored");
        const QStringList before = edit.stored();
        const QPointer<QQuickItem> editor = edit.open();
        QVERIFY2(editor, "the editor did not open");
        const QStringList typed = edit.shown(editor);
        QQuickItem *dialog = item("messageDialog");

        {
            HeldDatabase hold(databasePath());
            QVERIFY(hold.isHeld());
            CHECKED(press(item(edit.saveButton, editor)));
            QTRY_VERIFY(dialog->isVisible());
            QCOMPARE(dialog->property("title").toString(), QStringLiteral("Error"));
            QCOMPARE(dialog->property("text").toString(),
                     edit.notDone + QStringLiteral(" The database could not be written: another program may be using it."));
            CHECKED(screenshot(QStringLiteral("kept-change-%1").arg(kind)));
            QTRY_VERIFY(item("messageAcceptButton", dialog)->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
            // Saved as far as the user goes: the editor has closed on what was typed, which the record holds;
            // the row waits, and what it waits for is kept beside the database.
            QTRY_VERIFY(!editor || !editor->isVisible());
            QCOMPARE(edit.stored(), typed + QStringList{before.last()});
            QVERIFY(QFileInfo(unstored).isFile());
            QVERIFY(hold.release());
        }

        // Let go: the row takes it by itself, and nothing is left to keep.
        QTRY_COMPARE_WITH_TIMEOUT(edit.stored(), typed + QStringList{typed.join(QLatin1Char('|'))}, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!QFileInfo::exists(unstored));
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestMainWindowRefusedWrites)
#include "tst_mainwindowrefusedwrites.moc"
