#pragma once

#include "LastWrites.h"
#include "LongOperationRunner.h"
#include "MapStyleImporter.h"
#include "OfflineMapImporter.h"
#include "RefusedEdits.h"

#include <AbstractOverlayProvider.h>
#include <AbstractPositioningHost.h>
#include <AbstractRoutingProvider.h>
#include <AbstractSearchProvider.h>
#include <GpsTrack.h>
#include <MapFileObject.h>
#include <MapOverlayObject.h>
#include <MapStyleObject.h>
#include <PendingWrites.h>
#include <TrackWaypoint.h>
#include <WholeFile.h>

#include <QColor>
#include <QFuture>
#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QGeoShape>
#include <QHash>
#include <QImage>
#include <QJSValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class AbstractAltitudeDataProvider;
class AppUpdateChecker;
class AbstractBackgroundDownloader;
class BackgroundDownloadItem;
class AbstractLivePollingService;
class AbstractLiveTrackingService;
class LivePollingServiceUser;
class DBOverlayProvider;
class GlobalImageProvider;
struct ImportChoice;
class BackgroundNetworkThread;
class BluetoothManager;
class DatabaseManager;
class DrawingTrackPoint;
class GenericDBCategory;
class GlobalSettings;
class IconModelEntry;
class LocationManager;
class MapManagerObject;
class MapOverlayManagerObject;
class MapStyleManagerObject;
class MapUnitsHandler;
class MapInfoDownloader;
class MapStyleDownloader;
class MapsforgeServerBrowser;
class OverlayInfoDownloader;
class QmlFileDownloaderHelper;
class SearchResult;
class WhatIsHereResult;
class QEvent;
class QQuickItem;
class QGeoTiledMappingManagerEngineGenericOnlineMap;
class TrackChartObject;
class TrackManagerObject;
class TrackStatsObject;
class TripComputerObject;
template <typename T>
class QQmlObjectListModel;

/**
 * The controller behind the QML interface, published as "GlobalMapHandler".
 *
 * One handler exists per interface lifetime (MainAppObject builds and tears
 * it down). Its constructor builds the object graph of that lifetime, opens
 * the database, publishes the objects as context properties of the engine and
 * loads the stored lists; uiIsInitialized(), which the main window calls when
 * it is complete, releases the requests that waited for the interface.
 *
 * Long operations run through longOperations(): every job of the handler
 * starts there, and the handler waits for all of them before it goes. It
 * keeps the operations that run and shows the newest of them on the progress
 * overlay through the read-only properties `showProgressIndicator`,
 * `progressIndicatorText` and `progressIndicatorCancelable`, which nothing
 * else writes.
 *
 * Every writable property `name` has the slot `set_name`, which assigns only
 * a different value, then emits `nameChanged(newValue)` and returns true.
 * Everything runs on the GUI thread except the static addGlobalEvent().
 */
class GlobalMapHandler : public QObject, public AbstractPositioningHost
{
    Q_OBJECT
    /// Logical width of the map container: window width / mapScaleFactor.
    Q_PROPERTY(int screenWidth READ screenWidth WRITE set_screenWidth NOTIFY screenWidthChanged)
    /// Logical height of the map container.
    Q_PROPERTY(int screenHeight READ screenHeight WRITE set_screenHeight NOTIFY screenHeightChanged)
    /// Whether the modal progress overlay covers the main window: while a long operation runs.
    Q_PROPERTY(bool showProgressIndicator READ showProgressIndicator NOTIFY showProgressIndicatorChanged)
    /// The text under the overlay's busy indicator: the newest running operation's.
    Q_PROPERTY(QString progressIndicatorText READ progressIndicatorText NOTIFY progressIndicatorTextChanged)
    /// Whether a click on the overlay asks to cancel the newest running operation.
    Q_PROPERTY(bool progressIndicatorCancelable READ progressIndicatorCancelable
                   NOTIFY progressIndicatorCancelableChanged)
    /// The map of layer 0, the main map; not owned.
    Q_PROPERTY(MapFileObject *mapNormal READ mapNormal WRITE set_mapNormal NOTIFY mapNormalChanged)
    /// The map of layer 1, the semi-transparent overlay map; not owned.
    Q_PROPERTY(MapFileObject *mapOverlay READ mapOverlay WRITE set_mapOverlay NOTIFY mapOverlayChanged)
    /// Row of the selected search result; -1 for none. Written by the interface.
    Q_PROPERTY(int selectedSearchResultIndex READ selectedSearchResultIndex
                   WRITE set_selectedSearchResultIndex NOTIFY selectedSearchResultIndexChanged)
    /// Always true on the desktop; the compass runs only while it is.
    Q_PROPERTY(bool appIsInForeground READ appIsInForeground NOTIFY appIsInForegroundChanged)
    /// Whether the periodic upload of the live-tracking services runs.
    Q_PROPERTY(bool liveTrackingActive READ liveTrackingActive NOTIFY liveTrackingActiveChanged)
    /// Whether live polling of other users runs.
    Q_PROPERTY(bool livePollingActive READ livePollingActive NOTIFY livePollingActiveChanged)

public:
    /**
     * Builds the interface lifetime's object graph around @p engine: opens or
     * creates the database in the settings' mainDatabasePath, creates the
     * lists and managers, publishes them as context properties of the
     * engine's root context and loads them from the database. None of the
     * three arguments is owned.
     */
    GlobalMapHandler(GlobalSettings *settings, MapUnitsHandler *unitsHandler,
                     QQmlApplicationEngine *engine, QObject *parent = nullptr);
    /**
     * Ends the work in progress (endWorkInProgress()), waits for every job
     * of the handler, then stores the loaded tracks that have unsaved
     * changes as last writes of the end, unless the database has been
     * replaced by an import since they were read. What the database still
     * refuses then is kept for the next start; the notice of the end names
     * it, and what was not done.
     */
    ~GlobalMapHandler() override;

    /**
     * Ends what the user has under way the way its own control ends it: a
     * recording as the Stop button does (stopRecording()), a drawing as its
     * check button does (finishTrackDrawing()). A track made for drawing
     * that has got neither a point nor a waypoint goes instead, so that no
     * empty track is left to open at the next start. The view the window
     * kept for the end (keepLastMapPositionForEnd()) is stored with them.
     * Requests under way (searches, routes, altitudes) end unanswered.
     * Nothing is written into a database replaced by an import since the
     * lists were read. These are the last writes of the handler: from now on
     * they all share the one time the end waits for a lock that another
     * program holds on the database (DatabaseManager::beginFinalWrites()),
     * and they run apart from this thread, which meanwhile shows what they
     * store (LastWrites). A store the database refuses leaves the
     * recording's track with unsaved changes and the drawing going on, and
     * the destructor tries once more; a refused view is logged. For the end
     * of the interface's lifetime, at the program's end and before the
     * interface is built again; a second call finds nothing left to end but
     * what was refused. Whether the drawing, if any, has ended.
     */
    bool endWorkInProgress();
    /// Whether the start found work that earlier runs kept because the database refused it (storeEarlierWork()).
    bool earlierRunKeptWork() const { return m_earlierRunKeptWork; }

    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    bool showProgressIndicator() const { return m_showProgressIndicator; }
    QString progressIndicatorText() const { return m_progressIndicatorText; }
    bool progressIndicatorCancelable() const { return m_progressIndicatorCancelable; }
    MapFileObject *mapNormal() const { return m_mapNormal; }
    MapFileObject *mapOverlay() const { return m_mapOverlay; }
    int selectedSearchResultIndex() const { return m_selectedSearchResultIndex; }
    bool appIsInForeground() const { return m_appIsInForeground; }
    bool liveTrackingActive() const { return m_liveTrackingActive; }
    bool livePollingActive() const { return m_livePollingActive; }

    /// @name The objects of the lifetime, for the C++ side
    ///@{
    GlobalSettings *getSettings() const { return m_settings; }
    MapUnitsHandler *getMapUnitsHandler() const override { return m_unitsHandler; }
    DatabaseManager *getDatabaseManager() const { return m_database; }
    LocationManager *getLocationManager() const { return m_locationManager; }
    /// The persistent download queue; not published to QML.
    AbstractBackgroundDownloader *getBackgroundDownloader() const { return m_backgroundDownloader; }
    TripComputerObject *getTripComputer() const { return m_tripComputer; }
    /// The Bluetooth sensors, published as "BluetoothManager".
    BluetoothManager *getBluetoothManager() const { return m_bluetoothManager; }
    TrackManagerObject *getTrackManager() const { return m_trackManager; }
    MapManagerObject *getMapManager() const { return m_mapManager; }
    MapStyleManagerObject *getStyleManager() const { return m_styleManager; }
    /// The engine of the interface lifetime, which makes the script values handed to QML.
    QQmlApplicationEngine *getQmlEngine() const { return m_engine; }
    QQmlObjectListModel<GenericDBCategory> *getTrackCategories() const { return m_trackCategories; }
    QQmlObjectListModel<GenericDBCategory> *getWaypointCategories() const { return m_waypointCategories; }
    QQmlObjectListModel<DrawingTrackPoint> *getDrawingTrackPoints() const { return m_drawingTrackPoints; }
    QQmlObjectListModel<AbstractSearchProvider> *getSearchProviders() const { return m_searchProviders; }
    QQmlObjectListModel<SearchResult> *getAddressSearchResults() const { return m_addressSearchResults; }
    QQmlObjectListModel<AbstractRoutingProvider> *getRoutingProviders() const { return m_routingProviders; }
    QQmlObjectListModel<AbstractAltitudeDataProvider> *getElevationProviders() const { return m_elevationProviders; }
    /// The queue of the live-tracking uploads; not published to QML.
    BackgroundNetworkThread *getBackgroundNetworkThread() const override { return m_backgroundNetworkThread; }
    /// "liveTrackingServices": the services the position manager offers each recorded point.
    QQmlObjectListModel<AbstractLiveTrackingService> *getLiveTrackingServices() const override
    {
        return m_liveTrackingServices;
    }
    /// "livePollingServices": filled when the interface is ready.
    QQmlObjectListModel<AbstractLivePollingService> *getLivePollingServices() const { return m_livePollingServices; }
    /// The runner through which every long operation and job of the handler starts.
    LongOperationRunner &longOperations() { return m_longOperations; }
    ///@}

    /**
     * @name Requests that wait for the interface
     * Events handed to addGlobalEvent() go to the application object: at
     * once while an interface is ready, else they wait, in order, until the
     * next interface calls uiIsInitialized(). The queue and its flag are
     * shared by all handlers and outlive interface reloads.
     */
    ///@{
    /// Takes ownership of @p event; may be called from any thread.
    static void addGlobalEvent(QEvent *event);
    /// Whether an interface is ready to take requests.
    static bool isInitiallized();
    /// From now on requests wait again; called when an interface is torn down.
    static void clearInitialized();
    ///@}

    /**
     * @name Events, deferred requests and requests from outside
     * The handler is the application's event filter: it registers the map
     * engines as layers, hands the Back and Escape keys to the window
     * (unless a modal file dialog is in front) and carries out
     * ExternalRequestEvent requests.
     */
    ///@{
    bool eventFilter(QObject *watched, QEvent *event) override;
    /**
     * Posts the import request that the local file at @p path needs by its
     * suffix and size (see ExternalRequestRules::requestTypeForFile); nothing
     * for other files. Uses no handler state: callable before any interface.
     */
    static void processFileBasedOnType(const QString &path);
    /**
     * Follows the link @p link: a local file is taken by its suffix 500 ms
     * later; a map, style or overlay link is announced with
     * externalDownloadAdded(); other schemes, and links without a safe file
     * or web address, are refused with a warning.
     */
    void importFromUrl(const QString &link);
    /**
     * Keeps the URLs of the drag that entered the window; true when one of
     * them is a file that can be dropped.
     */
    Q_INVOKABLE bool setDropUrls(const QList<QUrl> &urls);
    /// Imports the first file of the drop that can be dropped, and forgets the drag.
    Q_INVOKABLE void processDroppedUrls();
    ///@}

    /**
     * @name Map layers
     * Layer 0 is the main map, layer 1 the semi-transparent overlay map: the
     * engines in the order they announced themselves. An operation on any
     * other layer, or on a layer whose engine is gone, is refused with the
     * warning "<operation>: invalid layer id <id>. Available layers: <n>".
     */
    ///@{
    /**
     * Shows @p map in @p layer, with its style for Mapsforge maps and
     * multi-maps (the layer's remembered style, else the first Mapsforge
     * style, else a new built-in one), remembers it and emits mapLoaded()
     * with the view arguments. A null map is refused with a warning.
     */
    Q_INVOKABLE void loadMap(MapFileObject *map, int layer, const QGeoCoordinate &coordinate = QGeoCoordinate(),
                             int zoom = -1, const QGeoRectangle &boundingBox = QGeoRectangle());
    /// Empties @p layer; its remembered style stays.
    Q_INVOKABLE void unloadMap(int layer);
    /// Draws the map of @p layer with @p style and remembers it.
    Q_INVOKABLE void openMapStyle(MapStyleObject *style, int layer);
    /// Drops the cached tiles of the current style of @p layer, in a background job.
    Q_INVOKABLE void resetStyle(int layer);
    /// Drops every cached tile of the map of @p layer, in a background job.
    Q_INVOKABLE void resetMap(int layer);
    /**
     * Stores @p pos and @p zoom as the last view of the maps shown in the
     * layers. The store does not wait for the database: while another
     * program holds it, the view is stored by a retry once the lock has ended
     * (PendingWrites).
     */
    Q_INVOKABLE void saveLastMapPositionForLoadedMap(const QGeoCoordinate &pos, float zoom);
    /**
     * Gives the maps shown in the layers @p pos and @p zoom as their last
     * view, as saveLastMapPositionForLoadedMap() does, but leaves storing
     * them to the last writes of the end (endWorkInProgress()), which wait
     * for a database that another program holds within the end's one time.
     * For the window as it closes.
     */
    Q_INVOKABLE void keepLastMapPositionForEnd(const QGeoCoordinate &pos, float zoom);
    /// Reads a Mapsforge map's header into its record again, in a background job; not stored.
    Q_INVOKABLE void refreshMap(MapFileObject *map);
    ///@}

    /**
     * @name Map library records
     * The records of "mapsList": pickers of the map editor, new, cloned,
     * stored and deleted records, tile caches and multi-map members.
     */
    ///@{
    /// The type names of the map editor's picker: online or offline types.
    Q_INVOKABLE QStringList getSupportedMapTypes(bool online = false) const;
    /// The picker index of @p mapType; -1 when it is not a type of that kind.
    Q_INVOKABLE int getIndexForMapType(int mapType, bool online = false) const;
    /// "EPSG:4326", "EPSG:900913".
    Q_INVOKABLE QStringList getSupportedMapProjections() const;
    /// A new online map record with a cache file of its own; not stored, not listed, without parent.
    Q_INVOKABLE MapFileObject *createNewEmptyOnlineMapFileObject(qlonglong dbRowId = -1);
    /// A new multi-map record with a cache file of its own; not stored, not listed, without parent.
    Q_INVOKABLE MapFileObject *createNewEmptyMapsforgeMultiFileObject(qlonglong dbRowId = -1);
    /// Stores a copy of @p map named "… (Clone)" at the front of the library and selects it; when
    /// the database refuses the copy, the library stays as it was and the user is told.
    Q_INVOKABLE void cloneMap(MapFileObject *map);
    /**
     * Deletes @p map's row, then in the background its offline file (inside
     * the offline maps folder) and cache files, each unless another map uses
     * it, and last its record. The map leaves every multi-map that holds it,
     * in the same transaction as its row, and their cached tiles go. When
     * the database refuses, nothing changes and the user is told. A map
     * shown in a layer is refused with a warning.
     */
    Q_INVOKABLE void deleteMap(MapFileObject *map);
    /**
     * Whether deleteMap() of @p map would leave its offline map file, for the
     * question that asks first: a file of the user's, used where it lies, or
     * one another map uses. False for a map without file (online maps,
     * multi-maps).
     */
    Q_INVOKABLE bool deletingMapKeepsItsFile(MapFileObject *map) const;
    /**
     * Deletes the cache files of @p map, or of every map when null, in the
     * background; maps shown in a layer are left alone. With @p deleteMap
     * also the maps' offline files, and the records leave the library.
     */
    Q_INVOKABLE void clearMapCache(MapFileObject *map = nullptr, bool deleteMap = false);
    /**
     * Stores @p map; a new record goes to the front of the library. Selects
     * it. Whether it was stored: when the database refuses, the user is told
     * and the library stays as it was.
     */
    Q_INVOKABLE bool saveMapObject(MapFileObject *map);
    /// Checks exactly the maps whose row ids the comma-separated @p maplistString names.
    Q_INVOKABLE void updateCheckedStateForMultimapList(const QString &maplistString);
    /// The row ids of the checked maps, in library order, joined by ",".
    Q_INVOKABLE QString getMultimapListFromCheckedState() const;
    ///@}

    /**
     * @name Offline map import
     * A map file (Mapsforge, MBTiles, Locus) or a zip archive holding one
     * enters the library in a background job under the progress overlay:
     * offlineMapImportFinished() follows with the new record, stored, first
     * in "mapsList" and selected, or offlineMapImportFailed() with a message.
     * Imports that arrive while another runs wait their turn; each result
     * reaches the library.
     *
     * One file, one row: a file the library holds already (the same file, a
     * copy or an unpacked file with the same bytes as the listed file of its
     * name, or a download of a new edition placed beside the file the same
     * download brought before, which it replaces once the row is stored,
     * when the program placed that file) keeps its row.
     * The row takes what the file says (size, date, area, zoom range,
     * languages) and keeps the user's settings; its cached tiles go.
     * offlineMapImportFinished() then names it, first in the list and
     * selected. A file of the user's that differs from the listed file of
     * its name is copied or unpacked under a free name, a map of its own. A
     * refused row changes no file: what the import placed goes.
     */
    ///@{
    /// Asks for a map file (openOfflineMapImportFileOpenDialog) and imports it.
    Q_INVOKABLE void openOfflineMapImport();
    /**
     * Imports the user's file @p filename: a zip is unpacked into the offline
     * maps folder, a map elsewhere is used in place or, with the setting
     * copyFilesAlwaysToLocalDirectory, copied there. A failed import removes
     * only what it placed (and a zip in the offline maps folder).
     */
    Q_INVOKABLE void openOfflineMapImport(const QString &filename);
    /// The dialog behind openOfflineMapImport(); a cancelled dialog does nothing.
    void openOfflineMapImportFileOpenDialog();
    /**
     * Imports @p filename, a finished download in the offline maps folder
     * that the import owns from now on: a failed import removes it, unless a
     * listed map uses it. It is a map of its own, or a new edition of the
     * file @p choice renews (ImportChoice::renews), which it replaces once
     * the rows are stored. @p choice names it in the messages and is the
     * queue's download, if any, whose import this is.
     */
    void importDownloadedOfflineMap(const QString &filename, const ImportChoice &choice);
    /// "map", "mbtiles", "db", "sqlitedb" (and "zip"), each with "*." in front for QML's file dialog.
    Q_INVOKABLE QStringList getSupportedMapExtensions(bool includeCompressed = false, bool qmlList = false) const;
    ///@}

    /**
     * @name Style library
     * The render styles of "mapStyles": imported from a theme file or a zip
     * archive of themes and symbols, cloned, edited and deleted with their files.
     */
    ///@{
    /// Asks for a theme or archive and imports it.
    Q_INVOKABLE void importMapStyle();
    /**
     * Imports @p filename in a background job: a theme is used where it
     * lies; an archive is unpacked into a new folder of the map-styles
     * folder. mapStylesImported() follows, the last style first in the
     * list and selected, or mapStyleImportFailed() with a message. Imports
     * that arrive while another runs wait their turn; each result reaches
     * the library.
     *
     * One theme file, one row: a theme the library holds already keeps its
     * row and settings. Each archive gets a folder of its own; only the same
     * archive arriving again (the same bytes, or a download from the same
     * address) renews the folder of its earlier arrival once the rows are
     * stored: its files replace those that arrival placed there, files of
     * the user's there stay, and only its themes new there get rows. A
     * layer drawing with a replaced theme draws anew.
     */
    Q_INVOKABLE void importMapStyle(const QString &filename);
    /**
     * Deletes @p style's row and, once it is gone, its record and (in the
     * background) what the program placed for it and no other style uses
     * (see MapStyleImporter::ownFiles()): what it unpacked from the style's
     * archive, when no other style's theme lies in its folder, else what it
     * unpacked into the theme's own sub-folder of it or the theme file; a
     * clone's theme copy. Files the user put in such a folder stay, and
     * with them the folders that hold them. A theme of the user's, its
     * folder and everything beside it stay: deleting such a style removes
     * its row only. When the database
     * refuses, nothing changes and the user is told.
     */
    Q_INVOKABLE void deleteStyle(MapStyleObject *style);
    /// Whether deleteStyle() of @p style would remove files, for the question that asks first.
    Q_INVOKABLE bool deletingStyleRemovesFiles(MapStyleObject *style) const;
    /**
     * Deletes the rows and records of the styles whose theme file is gone,
     * and what the program placed for them that no other style uses (an
     * archive's folder). The styles whose rows the database keeps stay
     * listed, and the user is told which.
     */
    Q_INVOKABLE void removeEmptyStyles();
    /**
     * Puts an unstored copy of @p style named "… (Clone)" first in the list
     * and selects it; a theme in the map-styles folder is copied beside the
     * original. When that copy fails, no clone is made and a message says so.
     */
    Q_INVOKABLE void cloneStyle(MapStyleObject *style);
    /// Reads the style menu of a Mapsforge @p style's theme, once per record.
    Q_INVOKABLE void initStyleSettings(MapStyleObject *style);
    /**
     * Stores @p style, a Mapsforge style with its style-menu choice as flags.
     * Whether it was stored: when the database refuses, the user is told and
     * the style keeps the flags it had.
     */
    Q_INVOKABLE bool saveStyle(MapStyleObject *style);
    ///@}

    /**
     * @name Icon library
     * The icons of "iconsModel": the user's icons in the icon folder (bare
     * names beginning with "icons") and the built-in ones ("qrc:/caticons/…").
     * The list is read once, in the background, at start.
     */
    ///@{
    /// Rebuilds "iconsModel" from the icon list; called by the icon picker.
    Q_INVOKABLE void populateIconModelList();
    /// Removes the checked icons from the list, and the files of user icons.
    Q_INVOKABLE void deleteSelectedIcons();
    /// Asks for image files and imports them (importNewIconsInternal).
    Q_INVOKABLE void importNewIcons();
    /// Stores a scaled copy of each image of @p files as a user icon and lists it.
    void importNewIconsInternal(const QStringList &files);
    /**
     * Stores the image @p imagePath, scaled down to fit @p maxSize × @p maxSize
     * (never enlarged), in @p folder under the first free name of
     * @p baseName. A ".png" or ".jpg" source keeps its suffix, ".jpeg"
     * becomes ".jpg", anything else is stored as PNG with ".png". Returns the
     * new file's full path, or an empty string when the image cannot be read
     * or saved (nothing is stored then). A waypoint's picture arrives
     * awaiting the waypoint's row (@p arrival).
     */
    static QString scaleAndSaveIconForImage(const QString &folder, const QString &imagePath, int maxSize,
                                            const QString &baseName,
                                            WholeFile::Arrival arrival = WholeFile::Arrival::Named);
    ///@}

    /**
     * @name Waypoint tools
     * Create, store, clone, copy, delete, sort and filter the waypoints of a
     * track's waypoint list, and the helpers of the waypoint page. A change
     * reaches the list (and the map) only once the database has stored it;
     * otherwise a message says so and the list stays as it was. Reordering,
     * filtering and deleting keep the selection on the same waypoint.
     */
    ///@{
    /// A new waypoint, not stored, without position or parent: of the
    /// default waypoint category, stamped and named with the current time.
    Q_INVOKABLE TrackWaypoint *createNewEmptyWaypoint(qlonglong dbRowId = -1);
    /**
     * Stores @p waypoint, new or edited, into @p track, whether the track is
     * open in the map or not. A new one joins the track's list while that
     * holds the track's waypoints (the track is open, or a page has read
     * them); a track without its waypoints in memory gets it from the
     * database with the others when they are next read. In a loaded track
     * it is announced (waypointAdded) and selected. Whether it was stored:
     * when the database refuses, the user is told and nothing changes.
     */
    Q_INVOKABLE bool addWaypointPoint(TrackWaypoint *waypoint, GpsTrack *track = nullptr);
    /// Stores a copy of @p waypoint named "… (Clone)", with its own media files, at the top of the list.
    Q_INVOKABLE void cloneWaypoint(TrackWaypoint *waypoint, GpsTrack *waypointTrack);
    /**
     * Stores copies of the checked waypoints of @p source, with their own
     * media files, in @p dest, all in one transaction in the background under
     * the progress overlay; then they join its list and waypointsCopied()
     * follows. When the database refuses, none is stored, the source keeps
     * its ticks and one message names them all.
     */
    Q_INVOKABLE void importWaypointsBetweenTracks(GpsTrack *source, GpsTrack *dest);
    /**
     * Reads the waypoints of @p track into its list for a page that shows
     * them, when the track is not open in the map (an open track holds them
     * already), and marks it to be closed again (`requiresUnload`) with
     * unloadWaypointsOfPage(). False, with a message, when they cannot be read.
     */
    Q_INVOKABLE bool loadWaypointsForPage(GpsTrack *track);
    /// Frees the waypoints that loadWaypointsForPage() read for a page, unless
    /// @p track has been opened in the map since.
    Q_INVOKABLE void unloadWaypointsOfPage(GpsTrack *track);
    /**
     * Deletes @p waypoint, or with null every checked waypoint, of
     * @p waypointTrack, in the background under the progress overlay: their
     * rows in one transaction, all or none, then their pictures and their
     * media files when they lie in the media folder (files elsewhere are the
     * user's), and then their rows in the list. When the database refuses,
     * every waypoint stays, ticked as it was, and one message names them all.
     */
    Q_INVOKABLE void deleteWaypoints(TrackWaypoint *waypoint, GpsTrack *waypointTrack);
    /// Orders the list by the settings waypointSortCriteria and waypointSortAscending.
    Q_INVOKABLE void sortWaypoints(GpsTrack *waypointTrack);
    /// Shows only the waypoints that pass the enabled conditions of the waypoint
    /// filter settings; dates count in local minutes, the last minute whole, and
    /// a waypoint without a recorded time passes no date range. The filter stays
    /// in force on the list (see refreshFiltersInForce()).
    Q_INVOKABLE void applyWaypointFilter(GpsTrack *waypointTrack);
    /// Shows every waypoint again; the filter is no longer in force on the list.
    Q_INVOKABLE void removeWaypointFilter(GpsTrack *waypointTrack);
    /// The sort criteria's texts; the index is the waypointSortCriteria value.
    Q_INVOKABLE QStringList getSupportedWaypointSortCriteria() const;
    Q_INVOKABLE QString getRandomString() const;
    /**
     * A new file "audio_<random>.<ext>" in the media folder, created empty
     * so that no other note takes the name; empty when it cannot be created.
     */
    Q_INVOKABLE QString getNextAvailableAudioFilename(const QString &ext = QStringLiteral("audio"));
    /// Asks for a photo and makes its picture (openImagePickerInternal()).
    Q_INVOKABLE void openImagePicker();
    /// No camera on the desktop: a debug line.
    Q_INVOKABLE void openCameraPicker();

private:
    /// Announces @p waypoint, just stored into @p track, to the map and selects it, when the track is open.
    void showAndSelectWaypoint(GpsTrack *track, TrackWaypoint *waypoint);
    /**
     * Imports the track file @p path handed over from outside (the command
     * line, a second start, a drop) together with the other track files
     * handed over with it: their requests arrive one after the other, and
     * one import takes them all.
     */
    void importHandedOverTrack(const QString &path);
    /// Lists the stored @p copies in @p dest, which owns them from now on, and announces them.
    void takeCopiedWaypoints(GpsTrack *dest, const QList<TrackWaypoint *> &copies);

private Q_SLOTS:
    /**
     * Makes a picture of at most 400 × 400 pixels of the photo @p filepath in
     * the icon folder, in the background; waypointImagePicked() follows.
     */
    void openImagePickerInternal(const QString &filepath);

public:
    ///@}

    /**
     * Tells every overlay source to forget the image provider, which belongs
     * to the QML engine; called before the engine is deleted.
     */
    void removeGlobalImageProvider();

    /**
     * @name Overlay library
     * The overlay sources of "overlayProviders": overlay databases imported
     * (plain or zipped, in a background job under the progress overlay) or
     * created from the waypoints of a track file, loaded onto the map and
     * remembered across restarts (the settings' loadedOverlayHashes), fed
     * the view by updateMapOverlays(), deleted with their file. The features
     * of loaded sources arrive by newOverlayObjectReady().
     */
    ///@{
    /// Asks for an overlay file and imports it.
    Q_INVOKABLE void openOfflineOverlayImport();
    /**
     * Imports @p filename: a zip is unpacked into the overlays folder, a file
     * elsewhere is used in place or, with copyFilesAlwaysToLocalDirectory,
     * copied there. offlineOverlayProviderImported() follows with the new
     * source, stored, first in the list, selected and not loaded, or
     * offlineOverlayImportFailed() with a message. The import of the
     * listed overlay's own file renews its row; any other file with the
     * identifier of a listed overlay, copied or not, is refused as already
     * imported, and neither the listed file nor its row changes. A refused file of the user's stays where it
     * lies; only a file the import placed is removed.
     */
    Q_INVOKABLE void openOfflineOverlayImport(const QString &filename);
    /// "overlaydb", "db" (and "zip"), each with "*." in front for QML's file dialog.
    Q_INVOKABLE QStringList getSupportedOverlayExtensions(bool includeCompressed = false,
                                                          bool qmlList = false) const;
    /**
     * Deletes @p overlay's row with its options, then takes it off the map
     * and deletes its file when the program placed it and no other overlay
     * uses it, and the source. When the database refuses, nothing
     * changes and the user is told.
     */
    Q_INVOKABLE void deleteOverlay(AbstractOverlayProvider *overlay);
    /**
     * Whether deleteOverlay() of @p overlay would leave its file, for the
     * question that asks first: a file of the user's, used where it lies, or
     * one another overlay uses.
     */
    Q_INVOKABLE bool deletingOverlayKeepsItsFile(AbstractOverlayProvider *overlay) const;
    /// Shows @p overlay on the map, now and after a restart.
    Q_INVOKABLE void loadOverlay(AbstractOverlayProvider *overlay);
    /// Takes @p overlay and its features off the map.
    Q_INVOKABLE void unloadOverlay(AbstractOverlayProvider *overlay);
    /// Hands the map's view @p boundingBox at @p zoom to every loaded source.
    Q_INVOKABLE void updateMapOverlays(const QGeoRectangle &boundingBox, int zoom);
    /**
     * Asks for a track file and makes its waypoints a new overlay named
     * @p overlayName whose markers show the icon @p iconUrl ("qrc:" or a
     * local file); the new overlay is then imported.
     */
    Q_INVOKABLE void createOverlayFromFile(const QUrl &iconUrl, const QString &overlayName);
    /// createOverlayFromFile() once the track file @p trackFile is chosen.
    void createOverlayFromTrackFile(const QString &trackFile, const QUrl &iconUrl, const QString &overlayName);
    /// The image provider "buffered" of the engine, which owns it.
    GlobalImageProvider *getImageProvider() const { return m_imageProvider; }
    ///@}

    /// Called by the main window once it is complete: releases the waiting requests.
    Q_INVOKABLE void uiIsInitialized();
    /**
     * Saves the settings and asks for the interface to be rebuilt
     * (requestAppReloadSignal), after storing a drawing and a calculated
     * route on the map as their check buttons do. The position source and
     * the recording belong to this interface: while a track is being
     * recorded, and when the drawing or the route cannot be stored, nothing
     * is rebuilt and a message says why. Whether the rebuild comes.
     */
    Q_INVOKABLE bool requestAppReload();

    /// @name Long operations and database tools
    ///@{
    /// Cancels the operation the overlay shows, if a process does it (see LongOperationRunner).
    Q_INVOKABLE void requestToCancelCurrentOperation();
    /**
     * For work that the interface does itself (a page being made, the 3D
     * view's heights): an operation that the overlay shows with @p text
     * until endProgress() with the number returned.
     */
    Q_INVOKABLE int beginProgress(const QString &text);
    /// Ends the operation @p operation of beginProgress(); nothing for 0 or one that has ended.
    Q_INVOKABLE void endProgress(int operation);
    /// Compacts the database in the background; vacuumDatabaseFinished() follows,
    /// or a message when the database refuses.
    Q_INVOKABLE void vacuumDatabase();
    /// Asks for a target file and exports the database there (exportDatabaseToFile).
    Q_INVOKABLE void exportDatabase();
    /// Asks for a database file and imports it (importDatabaseFromFile).
    Q_INVOKABLE void importDatabase();
    /**
     * Copies the database to the new file @p targetPath in the background;
     * exportDatabaseFinished() follows, or the message "Error while copying
     * database file." when it fails (also when the file exists).
     */
    void exportDatabaseToFile(const QString &targetPath);
    /**
     * Replaces the database with the file at @p sourcePath in the
     * background; importDatabaseFinished() follows, or the message "Error
     * while importing database file." when the file is refused or the
     * replacement fails, in which case the old database stays in use. After
     * an import, nothing this handler read from the old database is written
     * back into the new one.
     */
    void importDatabaseFromFile(const QString &sourcePath);
    ///@}

    /// @name Options of providers, services and overlay sources
    ///@{
    /**
     * Runs @p change, a function that writes what the options page holds
     * into @p object (a provider, service or overlay source: it declares
     * DatabaseParameterInterface), and stores the object's options. When
     * the database refuses, the object takes back the options it had before
     * @p change and the user is told. Whether they were stored.
     */
    Q_INVOKABLE bool storeOptions(QObject *object, const QJSValue &change);
    ///@}

    /// @name Downloads and the update check
    ///@{
    /**
     * A new download manager on the download queue and the settings' folders,
     * child of the handler, whose messages reach showGlobalMessageBox(); the
     * download page keeps it while it is open, and links to files are queued
     * through one.
     */
    Q_INVOKABLE QmlFileDownloaderHelper *createFileDownloaderHelper();
    /**
     * The catalogues of the download pages, each a new object, child of the
     * handler, whose messages reach showGlobalMessageBox(); the page keeps it
     * while it is open, then calls setCancelableProcessNull() and destroys
     * it. The new catalogue becomes the current cancelable process, held
     * weakly: a catalogue destroyed without setCancelableProcessNull() is
     * forgotten, never cancelled through a dangling pointer.
     */
    Q_INVOKABLE MapInfoDownloader *createMapInfoDownloader();
    /// As createMapInfoDownloader(), for the overlay catalogue.
    Q_INVOKABLE OverlayInfoDownloader *createOverlayInfoDownloader();
    /**
     * As createMapInfoDownloader(), for the style catalogue on the map-styles
     * folder; a downloaded style archive goes to importMapStyle().
     */
    Q_INVOKABLE MapStyleDownloader *createMapStyleDownloader();
    /// As createMapInfoDownloader(), for the folders of the Mapsforge download server.
    Q_INVOKABLE MapsforgeServerBrowser *createMapsforgeServerBrowser();
    /// Forgets the current cancelable process without cancelling it.
    Q_INVOKABLE void setCancelableProcessNull();
    /**
     * Asks the program's server for a newer release, under the progress
     * overlay "Checking for updates...": the page of a newer release opens in
     * the web browser; otherwise a message says that the latest version is
     * installed, or that the check failed.
     */
    Q_INVOKABLE void checkForAppUpdates();
    ///@}

    /// @name Recording
    ///@{
    /**
     * Records into @p track: gives a track without segments an empty one, or
     * with @p inNewSegment any track a new one to record into, stores it
     * whole, lists, selects and opens a new track, makes it the current track
     * and starts the position manager's recording. A track that cannot be
     * stored is not listed and does not record; the error is shown, and the
     * segment added for the recording goes again, so that no later store of
     * the track leaves it behind empty. recordingStateChanged() tells the
     * record button the outcome: true, then false again when the position
     * manager has no source.
     */
    Q_INVOKABLE void startRecording(GpsTrack *track, bool inNewSegment = false);
    /**
     * Stops the recording and stores the current track, if any, with the
     * figures recording gave it. A recording that ends without it (its
     * source failed) is stored by it all the same.
     */
    Q_INVOKABLE void stopRecording();
    ///@}

    /// @name Track statistics and charts
    ///@{
    /**
     * The statistics of @p track, computed at once under the progress
     * overlay; a track not open in the map is read for them and closed again
     * by the object. No parent: the page destroys the object.
     */
    Q_INVOKABLE TrackStatsObject *createTrackStats(GpsTrack *track);
    /// The chart series of @p track, read as for createTrackStats(); the chart page destroys the object.
    Q_INVOKABLE TrackChartObject *createTrackChartObject(GpsTrack *track);
    ///@}

    /// @name Screenshots and sharing
    ///@{
    /**
     * Grabs the map area (the item "mapRoot") at its own size and, once the
     * picture is ready, asks for a file to save it in: PNG or JPEG by the
     * name's suffix, PNG for a name without a known one. A failed write keeps
     * any file that was there and is shown to the user.
     */
    Q_INVOKABLE void takeScreenshot();
    /**
     * Grabs the map area under the progress indicator ("Loading image...")
     * for the 3D view, which receives it with screenshotFor3DMap(). When no
     * picture can be taken the indicator goes and "Error while starting 3D
     * view." is shown.
     */
    Q_INVOKABLE void takeScreenshotFor3DMap();
    /// Puts "latitude,longitude" of @p coordinate on the clipboard, six significant digits each.
    Q_INVOKABLE void copyToClipboard(const QGeoCoordinate &coordinate) const;
    /// Opening a file in another program exists only on mobile systems: does nothing here.
    Q_INVOKABLE void openFileIn(const QString &filepath) const;
    /**
     * Sending a file by e-mail exists only on mobile systems: here only the
     * size test runs, and a file over the limit gets the message that it is
     * too big.
     */
    Q_INVOKABLE void emailFile(const QString &filepath);
    ///@}

    /// @name Web pages in the browser
    ///@{
    /// Opens @p url in the web browser; only http and https addresses, anything else gets a warning.
    Q_INVOKABLE void openUrlExternal(const QString &url) const;
    /// The address of the product's contact page.
    Q_INVOKABLE QString contactPageUrl() const;
    /// The OpenStreetMap web map's address for @p coordinate at @p zoom.
    Q_INVOKABLE QString permalinkUrl(const QGeoCoordinate &coordinate, double zoom) const;
    /// The address of the search or routing service's web page @p page ("osrm-project-page" …).
    Q_INVOKABLE QString servicePageUrl(const QString &page) const;
    ///@}

    /// @name Conversions for QML
    ///@{
    /// @p size bytes as "12.34MB" below 1024 MiB, else as "1.23GB".
    Q_INVOKABLE QString getFilesizeStringFromBytes(qlonglong size) const;
    /// The file URL of the local path @p localFilename.
    Q_INVOKABLE QString convertLocalFileToUrlString(const QString &localFilename) const;
    /**
     * Removes the file, with its note when it waited for a row (PendingFiles);
     * false when it does not exist or cannot be removed.
     */
    Q_INVOKABLE bool deleteFile(const QString &fullPath) const;
    /**
     * @p time (milliseconds since the epoch) in local time: with @p includeTime
     * in the system locale's short date and time format, its year always
     * with four digits; else as "yyyy-MM-dd".
     */
    Q_INVOKABLE QString getDateStringFromTime(qlonglong time, bool includeTime = true) const;
    /// The reverse of getDateStringFromTime(time, true); -1 for a text that is no such date.
    Q_INVOKABLE qlonglong getTimeFromDateString(const QString &dateString) const;
    /// @p duration in milliseconds as the units handler writes durations.
    Q_INVOKABLE QString getDurationAsString(qlonglong duration) const;
    /// The colour of the ARGB value in the low 32 bits of @p color.
    Q_INVOKABLE QColor getColorFromInt(qlonglong color) const;
    /// The colour's 32-bit ARGB value, never negative.
    Q_INVOKABLE qlonglong getIntFromColor(const QColor &color) const;
    /// The ARGB value of a colour name or hexadecimal colour text, never negative.
    Q_INVOKABLE qlonglong getIntFromColorString(const QString &color) const;
    /// The last path segment of @p url, read tolerantly and fully decoded; empty after a final slash.
    Q_INVOKABLE QString getFilenameFromUrl(const QString &url) const;
    /// @p filename as a valid file name (see GlobalUtils::makeFilenameValid()).
    Q_INVOKABLE QString validateFilename(const QString &filename) const;
    /// The box a map's @p visibleRegion covers, never wider than the world (see ViewBox::ofVisibleRegion()).
    Q_INVOKABLE QGeoRectangle viewBox(const QGeoShape &visibleRegion) const;
    ///@}

    /**
     * @name Categories
     * The lists "trackCategoryModel" and "waypointCategoryModel" hold the
     * stored categories followed by the pseudo-category "Undefined" (row id
     * -1, never stored). Categories are shown as saved or deleted only
     * once the database has done it; otherwise a message tells so.
     */
    ///@{
    /// The track category with row id @p catId, else "Undefined"; never null.
    Q_INVOKABLE GenericDBCategory *getTrackCategoryForId(qlonglong catId) const;
    /// The waypoint category with row id @p catId, else "Undefined"; never null.
    Q_INVOKABLE GenericDBCategory *getWaypointCategoryForId(qlonglong catId) const;
    /**
     * Renames and re-icons @p cat, or with null stores a new category of
     * @p categoryType (0 waypoint, 1 track, 2 unspecified, which goes with
     * the waypoint categories) inserted before the first category whose
     * name does not sort before @p name. @p icon is kept in its stored form.
     * "Undefined" is never stored: its waypoint icon becomes the setting
     * defaultWaypointIcon. Waypoint categories make the markers read their
     * icons again. Returns the category; null when the database refused
     * the new one or the change, which is then told and leaves the category
     * as it was.
     */
    Q_INVOKABLE GenericDBCategory *saveGenericDBCategory(const QString &name, const QString &icon,
                                                         int categoryType, GenericDBCategory *cat = nullptr);
    /// Deletes @p cat; "Undefined" stays. Tracks and waypoints keep its id
    /// and show as "Undefined".
    Q_INVOKABLE void deleteGenericDBCategory(GenericDBCategory *cat);
    /// The names of the waypoint (0) or track (1) categories in list order;
    /// empty for any other type.
    Q_INVOKABLE QStringList getStringListForGenericCategoryList(int categoryType) const;
    /**
     * The row id of the category that a track of the category @p catId
     * shows: @p catId while that category exists, else -1, "Undefined".
     * The filters compare these, so that "Undefined" finds what the lists
     * show as "Undefined".
     */
    qlonglong shownTrackCategoryId(qlonglong catId) const;
    /// As shownTrackCategoryId(), for a waypoint of the category @p catId.
    qlonglong shownWaypointCategoryId(qlonglong catId) const;
    ///@}

    /**
     * @name Track drawing
     * One track is drawn at a time: prepareForTrackDrawing() fills the list
     * "drawingTrackPoints" with its points, the other operations edit its
     * segments in memory (the map follows through the track's point
     * signals), and finishTrackDrawing() stores the result. Each operation
     * takes the track being drawn; a null or another track is refused with a
     * warning. The drawing ends without storing when its track is unloaded
     * or destroyed; when the interface ends it is stored as by
     * finishTrackDrawing() (endWorkInProgress()).
     */
    ///@{
    /// Starts drawing @p track; the last point is selected.
    Q_INVOKABLE void prepareForTrackDrawing(GpsTrack *track);
    /**
     * Adds a point at @p coordinate at @p index, or right after the selected
     * point when @p index is negative, into the segment of the point it
     * precedes (timed between its neighbours), else at the end of the last
     * segment (timed now); the new point is selected.
     */
    Q_INVOKABLE void addDrawingPointAtIndex(const QGeoCoordinate &coordinate, GpsTrack *track, int index);
    /// Moves the point at @p index (the selected one when negative) to @p coordinate.
    Q_INVOKABLE void updateDrawingTrackPoint(const QGeoCoordinate &coordinate, GpsTrack *track,
                                             int index = -1);
    /// Selects the point at @p index; an index outside the list is ignored.
    Q_INVOKABLE void changeDrawingSelectedTrackPoint(GpsTrack *track, int index);
    /// Removes the point at @p index: the selected one when negative, the
    /// last one when there is no such point.
    Q_INVOKABLE void deleteDrawingPointAtIndex(GpsTrack *track, int index);
    /// Removes every checked point; one point always stays.
    Q_INVOKABLE void deleteSelectedDrawingPoints(GpsTrack *track);
    /**
     * Stores the drawn track: deletes the rows of the removed points, then
     * writes the track whole, and ends the drawing. When the database fails,
     * the drawing goes on unchanged, with a message, and can be finished
     * again. Whether the drawing ended: the window leaves drawing mode only
     * then.
     */
    Q_INVOKABLE bool finishTrackDrawing(GpsTrack *track);
    ///@}

    /**
     * @name Search and routing
     * Searches and "What is here?" go to the current search provider, routes
     * to the current routing provider: the first of its list whose hash()
     * the settings remember, else the first. While a request runs its
     * provider is the current cancelable process; a cancel ends it silently.
     */
    ///@{
    Q_INVOKABLE AbstractSearchProvider *getCurrentSearchProvider() const;
    /// Remembers @p provider as the current search provider.
    Q_INVOKABLE void setCurrentSearchProvider(AbstractSearchProvider *provider);
    /**
     * Empties "addressSearchResults", puts @p query at the front of the ten
     * last search terms and starts the search, inside @p boundingBox when it
     * is a rectangle (kept to it when @p boundToBoundingBox). The results
     * fill "addressSearchResults" (addressSearchFinished()); failures and
     * "Nothing found." are shown as messages.
     */
    Q_INVOKABLE void searchAddress(const QString &query, const QGeoCoordinate &currentPosition,
                                   const QGeoShape &boundingBox, bool boundToBoundingBox);
    /// The newest search term; empty when there is none.
    Q_INVOKABLE QString getLastSearchQuery() const;
    /// Looks up the name of the place at @p coordinate, seen at @p zoom; shown as a message.
    Q_INVOKABLE void whatIsHere(const QGeoCoordinate &coordinate, int zoom);
    Q_INVOKABLE AbstractRoutingProvider *getCurrentRoutingProvider() const;
    /// Remembers @p provider as the current routing provider.
    Q_INVOKABLE void setCurrentRoutingProvider(AbstractRoutingProvider *provider);
    /**
     * Calculates the route through the points of @p anchorPoints into the
     * route track, a transient track made for the first calculation and
     * refilled by the next ones. On success the route is opened in the map
     * and routeSearchFinished(true) follows; a failure shows its message
     * after routeSearchFinished(false).
     */
    Q_INVOKABLE void startRouteCalculation(GpsTrack *anchorPoints);
    /**
     * Stores the calculated route as a route of the track list and shows it
     * as the route. When the database refuses it, the route stays
     * calculated and on the map, with a message, and can be saved again.
     * Whether it was stored: the window leaves route mode only then; false
     * without a calculated route.
     */
    Q_INVOKABLE bool saveCalculatedRoute();
    /**
     * Stores the unsaved changes of @p track, as its closing does: what the
     * database refuses stays in the track and is kept for the next start
     * too. Whether they were stored.
     */
    Q_INVOKABLE bool storeChangesOf(GpsTrack *track);
    /**
     * Stores the fields of @p track that its editor changes (name,
     * description, category, line), whose new values it holds. A new track
     * is stored and joins nothing else. The changes of a stored track that
     * the database refuses while another program holds it stay in the track:
     * they are kept for the next start and stored as soon as the database is
     * free (RefusedEdits), and the window says so. Whether the track keeps
     * its new values: false, with a message, when nothing was stored or kept.
     */
    Q_INVOKABLE bool storeTrackFields(GpsTrack *track);
    /**
     * What the end and the next start name of a track's work that the end
     * stores, keeps or could not do; also for the tools that keep it.
     */
    static NamedWork changesOf(const GpsTrack *track);
    static NamedWork recordedTrack(const GpsTrack *track);
    static NamedWork drawingOf(const GpsTrack *track);
    static NamedWork routeNamed(const GpsTrack *route);
    static NamedWork mapView();
    /// Unloads the calculated route (it is refilled by the next calculation) and shows @p anchorTrack again.
    Q_INVOKABLE void unloadCalculatedRouteAndShowRouteAnchorPoints(GpsTrack *anchorTrack);
    ///@}

    /**
     * @name Elevation
     * Altitudes come from the current elevation provider: the first of
     * "elevationProviders" whose hash() the settings remember, else the first.
     * While a request runs the progress overlay shows with a cancel button and
     * the asked provider is the current cancelable process. One answer slot
     * serves every kind of request; an answer whose points are not those of
     * the newest request is dropped, so that it never lands in a track.
     */
    ///@{
    Q_INVOKABLE AbstractAltitudeDataProvider *getCurrentElevationDataProvider() const;
    /// Remembers @p provider as the current elevation provider.
    Q_INVOKABLE void setCurrentElevationDataProvider(AbstractAltitudeDataProvider *provider);
    /// Shows the altitude of @p coordinate in a message ("Altitude: 123.4m").
    Q_INVOKABLE void getAltitude(const QGeoCoordinate &coordinate);
    /**
     * Fetches the altitudes of every point of @p track, writes the valid ones
     * into the points and stores the track. A track that is not open is read
     * for it and closed again afterwards.
     */
    Q_INVOKABLE void getAltitudeDataForTrack(GpsTrack *track);
    /**
     * Has the first SRTM provider download the height files of the region
     * @p boundingBox (a rectangle); "Downloaded data." or the failure follows.
     */
    Q_INVOKABLE void downloadSRTMDataForRegion(const QGeoShape &boundingBox);
    /// Has the first SRTM provider delete its height files.
    Q_INVOKABLE void deleteDownloadedSRTMData();
    /// The size of the height files in the folder elevationDataCachePath, as "%0.2fMB" or "%0.2fGB".
    Q_INVOKABLE QString getSpaceConsumedByOfflineElevationDataAsString() const;
    ///@}

public Q_SLOTS:
    bool set_screenWidth(int screenWidth);
    bool set_screenHeight(int screenHeight);
    bool set_mapNormal(MapFileObject *mapNormal);
    bool set_mapOverlay(MapFileObject *mapOverlay);
    bool set_selectedSearchResultIndex(int selectedSearchResultIndex);
    /// Emits showGlobalMessageBox with @p message and @p title.
    void showMessagebox(const QString &message, const QString &title);
    /**
     * Tells the user, with the error title, that a write the database
     * refused left @p notDone undone (a sentence such as that the map "X"
     * was not deleted), and why: every refused write of the interface is
     * told this way (GlobalLanguageHandler::refusedWriteMessage()).
     */
    void showRefusedWrite(const QString &notDone);

private Q_SLOTS:
    /// Shows an engine's error message with the error title.
    void handleMapError(const QString &message);
    /// Takes @p map, whose files are deleted, out of the library.
    void mapDeleted(MapFileObject *map);

Q_SIGNALS:
    void screenWidthChanged(int screenWidth);
    void screenHeightChanged(int screenHeight);
    void showProgressIndicatorChanged(bool showProgressIndicator);
    void progressIndicatorTextChanged(const QString &progressIndicatorText);
    void progressIndicatorCancelableChanged(bool progressIndicatorCancelable);
    void mapNormalChanged(MapFileObject *mapNormal);
    void mapOverlayChanged(MapFileObject *mapOverlay);
    void selectedSearchResultIndexChanged(int selectedSearchResultIndex);
    void appIsInForegroundChanged(bool appIsInForeground);
    void liveTrackingActiveChanged(bool liveTrackingActive);
    void livePollingActiveChanged(bool livePollingActive);
    /// The interface asked to be rebuilt; MainAppObject does so 100 ms later.
    void requestAppReloadSignal();
    /// A message for the user; the main window shows it in its message dialog.
    void showGlobalMessageBox(const QString &message, const QString &title);
    void vacuumDatabaseFinished();
    void exportDatabaseFinished();
    void importDatabaseFinished();
    void waypointAdded(GpsTrack *track, TrackWaypoint *waypoint);
    /// The copies of importWaypointsBetweenTracks() are stored in @p track and listed.
    void waypointsCopied(GpsTrack *track);
    void waypointImagePicked(const QString &imagePathFullPath, const QString &iconFilename);
    void requestWaypointIconsReevaluation();
    void mapLoaded(MapFileObject *map, const QGeoCoordinate &coordinate, int zoom,
                   const QGeoRectangle &boundingBox);
    void offlineMapImportFinished(MapFileObject *mapFile);
    void offlineMapImportFailed(const QString &message);
    void mapStyleLoaded(MapStyleObject *style);
    void mapStyleImportFailed(const QString &message);
    void mapStylesImported();
    void signal_mapDeleted(MapFileObject *map);
    void addressSearchFinished();
    void selectedDrawingTrackPointChanged(int index);
    void routeSearchFinished(bool success);
    void offlineOverlayProviderImported(AbstractOverlayProvider *provider);
    void offlineOverlayImportFailed(const QString &message);
    /// A feature of a loaded overlay source for the map; the receiver must not delete it.
    void newOverlayObjectReady(MapOverlayObject *overlay);
    void recordingStateChanged(bool recording);
    void externalDownloadAdded(int downloadType, const QString &url);
    void screenshotFor3DMap(const QImage &image);
    /// A live polling service received @p user for the first time; the main window draws it.
    void addNewLivePollingUser(LivePollingServiceUser *user);

private Q_SLOTS:
    /// Takes the answer of a search: results into "addressSearchResults", or a message.
    void searchFinished(const QList<SearchResult *> &results, const QString &message);
    /// Shows the name of the place, or a message, and deletes @p result.
    void whatIsHereFinished(WhatIsHereResult *result, const QString &message);
    /// Shows a calculated route, or the failure.
    void routeCalculationFinished(GpsTrack *track, const QString &message);
    /// A provider's request was cancelled: the progress indicator goes, and a pending track fix ends.
    void processingCanceled();
    /// Takes the answer of the newest elevation request: a message, or the altitudes of a track.
    void altitudeReady(const QVector<float> &altitude, const QList<QGeoCoordinate> &coordinates,
                       const QString &error);
    /// A provider's status text goes into the progress indicator.
    void progressMessage(const QString &message);
    /// Shows a message of the position manager under the error title.
    void locationError(const QString &message);
    /// The screenshot's picture is ready: asks for the file and writes it.
    void screenshotCaptureReady();
    /// The picture for the 3D view is ready: it goes out with screenshotFor3DMap().
    void screenshotFor3DMapCaptureReady();
    /**
     * A queued download is complete: its file goes to the import of its
     * kind, which owns it from then on and whose end ends the download
     * (AbstractBackgroundDownloader::importEnded()): a custom item then
     * leaves the queue; catalogue and style items stay listed, downloaded
     * once the library holds the file, else failed.
     */
    void backgroundDownloadItemFinished(BackgroundDownloadItem *item);
    /**
     * Live tracking uploads while a track records and a live-tracking
     * service is enabled: the upload timer of the network thread runs then,
     * at the bulk-upload interval, and liveTrackingActive says so.
     */
    void checkAndStartLiveTracking();
    /// Starts the enabled live polling services that stop, stops the disabled ones that run.
    void checkLivePollingState();
    void repopulateTrackCategoryLookupTable();
    void repopulateWaypointCategoryLookupTable();

private:
    /**
     * After a language switch: the names given by default, "Undefined" and the
     * live services', in the new language; names given by the user stay.
     */
    void retranslateDefaultNames();
    /// Fills the lists from the database.
    void initializeData();
    /**
     * Sets every setting that names a category (the categories of new
     * tracks and waypoints, the filters' categories) that its list does not
     * hold to "Undefined", -1: after a deletion, and at the start for a
     * category deleted meanwhile.
     */
    void forgetMissingCategories();
    /**
     * Applies the track filter and the waypoint filter anew to the lists
     * that show what they select, for a change of what the filters read (a
     * category gone, the distance unit switched): those lists show what
     * the filters now select at once, without a new Apply.
     */
    void refreshFiltersInForce();
    /// @name The overlay's properties, written by the long operations only
    ///@{
    friend class LongOperationRunner;
    bool update_showProgressIndicator(bool showProgressIndicator);
    bool update_progressIndicatorText(const QString &progressIndicatorText);
    bool update_progressIndicatorCancelable(bool progressIndicatorCancelable);
    ///@}
    /// Stores the current track with the figures its recording gave it, as Stop stores it.
    void storeEndedRecording();
    /// The category model published as @p name, holding the pseudo-category "Undefined".
    QQmlObjectListModel<GenericDBCategory> *createCategoryModel(const char *name,
                                                                const QString &undefinedIcon);
    /// Publishes @p object as the context property @p name of the engine's root context.
    void publish(const char *name, QObject *object);
    /// Lists @p provider as a search provider, connects it and gives it its stored options.
    void initializeSearchProvider(AbstractSearchProvider *provider);
    /// Lists @p provider as a routing provider, connects it and gives it its stored options.
    void initializeRoutingProvider(AbstractRoutingProvider *provider);
    /// Lists @p provider as an elevation provider, connects it and gives it its stored options.
    void initializeElevationProvider(AbstractAltitudeDataProvider *provider);

    /// The kinds of elevation request, by the number the answer is read with.
    enum class ElevationRequest { Point = 0, Track = 1, Download = 2 };
    /**
     * Makes @p kind for @p points the elevation request that runs, shown
     * with the text of @p work and cancelled through @p provider; false
     * without a provider, which nothing would answer.
     */
    bool sendElevationRequest(AbstractAltitudeDataProvider *provider, ElevationRequest kind,
                              const QList<QGeoCoordinate> &points, const NamedWork &work);
    /// Whether an elevation request runs: one at a time, as one answer slot serves them all.
    bool elevationRequestRuns() const { return m_longOperations.isRunning(m_elevationOperation); }
    /**
     * Writes the valid @p altitudes into the points of @p track in order,
     * stores it and tells how many points got one, adding @p missingText
     * (the height files that were missing, or empty).
     */
    void fixTrackAltitudesInternal(const QVector<float> &altitudes, GpsTrack *track, const QString &missingText);
    /// Forgets the track of a pending fix, closing it when it was read only for the fix.
    void endElevationTrackFix();
    /**
     * Lists @p service as a live-tracking service and gives it its stored
     * options; the rows of secrets it has taken into the secret store go.
     */
    void initializeLiveTrackingService(AbstractLiveTrackingService *service);
    /// Lists @p service as a live polling service, relays its new users and gives it its stored options.
    void initializeLivePollingService(AbstractLivePollingService *service);
    /// The route track of the next calculation: the last one emptied, else a new one.
    GpsTrack *prepareRouteTrack();
    /**
     * Writes the calculated route whole and hands it to the track list as a
     * stored route. A refusal is told, and leaves the route calculated.
     * Whether it was stored.
     */
    bool storeCalculatedRoute();
    /**
     * Stores the calculated route on the map as its check button does, for
     * the end of the interface (endWorkInProgress()); the next interface
     * shows it as the route. A route taken back to its anchor points is
     * left. Whether no calculated route is left on the map: false when the
     * database refused it.
     */
    bool endRouteInProgress();
    /// Opens the tracks and the route that were open at the last exit.
    void reopenTracksOfLastSession();
    /// Shows @p message with the error title.
    void showError(const QString &message);
    /// The main window's map area (the item "mapRoot"), or null.
    QQuickItem *mapRootItem() const;
    /**
     * Starts grabbing the map area as the pending grab, with @p whenReady
     * called once it is ready; false when there is no map area to grab.
     */
    bool grabMapRoot(void (GlobalMapHandler::*whenReady)());
    /// The pending grab, no longer pending; null when there is none.
    QSharedPointer<QQuickItemGrabResult> takePendingGrab();
    /// Reads @p track for a figure object when it is not open, marking it to be closed again.
    void loadTrackForFigures(GpsTrack *track);

    /**
     * Starts the import of @p filename, which is @p choice to the user and
     * belongs to @p source: the user's own, or a download handed over, which
     * the import owns.
     */
    void startOfflineMapImport(const QString &filename, OfflineMapImporter::Source source, const ImportChoice &choice);
    /// Lists the map of a finished import of @p choice, or keeps the rows that hold its file already.
    void offlineMapArrived(const OfflineMapImporter::Result &result, const ImportChoice &choice);
    /**
     * The import of @p choice failed with @p message, and the library holds
     * no row of its file: its download, if any, fails with the message in
     * the queue (a custom one leaves it), and no catalogue shows it as
     * downloaded.
     */
    void failDownloadedImport(const ImportChoice &choice, const QString &message);
    /**
     * The import of @p choice is stored, in the library's file @p libraryFile
     * (for a map or an overlay): its download, if any, is downloaded in the
     * queue, and a download again renews that file.
     */
    void downloadedImportStored(const ImportChoice &choice, const QString &libraryFile = QString());
    /// The stored maps whose file is the one at @p path.
    QList<MapFileObject *> mapsUsingFile(const QString &path) const;
    /**
     * The listed file that the download of @p result, chosen as @p choice,
     * is a new edition of: the file the same download brought before
     * (ImportChoice::renews), when a stored map uses it and the program
     * placed it, or it has gone (PendingFiles::isGone(): the user deleted or
     * renamed it outside the program; the arrival takes its name). Empty for
     * anything else: a file of the user's, or a file of another download or
     * import under the name the download wanted, stays, and the download is
     * a map of its own.
     */
    QString fileRenewedBy(const OfflineMapImporter::Result &result, const ImportChoice &choice) const;
    /**
     * Gives @p holders the file facts of the map of @p result and stores
     * them; with @p renewed, the file of @p result then takes that file's
     * place, or its name when it has gone (PendingFiles::renewPlaced()).
     * Only once the rows are stored do the records change; then their
     * cached tiles and those of the multi-maps holding them are renewed.
     * Refused, the records and the listed file stay as they were, and a file
     * placed beside it goes. The first of @p holders goes first in the
     * library, selected.
     */
    void keepArrivedMap(const QList<MapFileObject *> &holders, const OfflineMapImporter::Result &result,
                        const QString &renewed, const ImportChoice &choice);
    /// The icon names: the user's icons of @p iconFolder and the built-in ones, sorted.
    static QStringList fillIconList(const QString &iconFolder);

    /**
     * importMapStyle() of @p filename, which is @p choice to the user;
     * @p handedOver: a style archive the download queue finished in the
     * styles folder, which the import owns and removes once unpacked.
     */
    void startMapStyleImport(const QString &filename, const ImportChoice &choice, bool handedOver);
    /// Lists the styles of a finished import of @p choice, or keeps the rows that hold its themes already.
    void mapStyleArrived(const MapStyleImporter::Result &result, const ImportChoice &choice);
    /// The stored styles whose theme is the file @p theme.
    QList<MapStyleObject *> stylesUsingTheme(const QString &theme) const;
    /**
     * The folder that an earlier arrival of the archive known by one of
     * @p sources was unpacked into, where a listed style's theme lies;
     * empty when none.
     */
    QString archiveFolderFrom(const QStringList &sources) const;
    /// What deleting @p style would remove, while the other listed styles keep theirs.
    MapStyleImporter::OwnFiles ownStyleFiles(const MapStyleObject *style) const;
    /// Removes @p files, each what the program placed for a deleted style, in the background.
    void removeStyleFiles(const QList<MapStyleImporter::OwnFiles> &files);
    /**
     * openOfflineOverlayImport() of @p filename, which is @p choice to the
     * user; @p handedOver: a finished download of the queue, or a database
     * the program created, in the overlays folder, which the import owns
     * from now on. A download of a new edition of the overlay that the same
     * download brought before (ImportChoice::renews) is that overlay again:
     * its row stays and takes the new file (see keepArrivedOverlay()).
     */
    void startOverlayImport(const QString &filename, const ImportChoice &choice, bool handedOver);
    /// The work of an overlay's creation from a track file, its import included: as shown, and named by the end.
    static NamedWork creatingOverlay();
    /**
     * Stores and lists the source of a finished import of @p choice, or keeps
     * the listed one of its identifier when the arrival is its own file or,
     * @p handedOver, a download the program placed of a new edition of the
     * file the same download brought before; any other file of a listed
     * identifier (the user's, a copy of it, another download, one the
     * program created) is refused, and what the import placed goes.
     */
    void offlineOverlayImportFinished(DBOverlayProvider *provider, const ImportChoice &choice, bool handedOver);
    /**
     * @p held, listed, takes what @p arrived (of its identifier, then
     * deleted) brings: its file, put in the place of the held one once the
     * row is stored when the program placed both, or else used where it
     * lies, and its name, version, time and description. Its row and whether
     * it is loaded stay; it goes first in the list, selected. The held file
     * goes only once the row names the new one; when the database refuses,
     * the source keeps what its row holds, the held file is untouched and
     * the arrived one goes when the program placed it.
     */
    void keepArrivedOverlay(DBOverlayProvider *held, DBOverlayProvider *arrived, const ImportChoice &choice);
    /// The full path of @p overlay's file; empty for a source without file.
    QString overlayFile(const AbstractOverlayProvider *overlay) const;
    /// Whether a listed overlay other than @p except uses the file at @p path.
    bool overlaysUseFile(const QString &path, const AbstractOverlayProvider *except = nullptr) const;
    /// Deletes @p file, @p owner's, when the program placed it and no other listed overlay uses it.
    void removeOverlayFile(const QString &file, const AbstractOverlayProvider *owner);
    /// Reads the overlay library from the database, with the sources' options, by name.
    void loadOverlayLibrary();
    /// Loads the sources that were loaded at the last exit.
    void reloadOverlaysOfLastSession();
    /// The icon names, taken over from the listing job at the first use.
    QStringList &iconNames();

    /// Whether @p track may be edited by the drawing operation @p operation.
    bool isDrawingTrack(const GpsTrack *track, const char *operation) const;
    /// Removes @p points from the drawn @p track and the list.
    void deleteDrawingTrackPointsInternal(const QList<DrawingTrackPoint *> &points, GpsTrack *track);
    /// Ends the drawing: empties the list and forgets the track.
    void endTrackDrawing();
    /// Ends the drawing of a stored track as its check button does; a track
    /// made for it that got nothing is deleted instead (endWorkInProgress()).
    /// Whether no drawing is left: false when the database refused it.
    bool endDrawingInProgress();
    /// What the end's last writes store, one line each, for the notice of the end.
    QStringList workInProgressToStore() const;
    /**
     * Stores @p tracks with @p write, as a last write at the end
     * (LastWrites). What the database refuses is kept for the next start
     * (UnstoredWork), each track told as the line of @p what of its place;
     * at the end the notice names it. Whether they were stored.
     */
    bool storeTracks(const QList<GpsTrack *> &tracks, const QVector<NamedWork> &what,
                     const std::function<bool()> &write);
    /**
     * At the end: the work the user started (a deletion, a copy, an import)
     * is done within the end's time: its jobs are waited for, their results
     * taken in, and the work that waited its turn begins, as long as the
     * end's writes may wait, while the notice names it. What the database
     * refused then is named as not done, and so is what is still running or
     * waiting when that time is over. Once per end.
     */
    void finishJobsUnderWay();
    /// The work the user started that is not done (LongOperationRunner::workUnderWay()), each once.
    QVector<NamedWork> workUnderWay() const;
    /// Keeps what the end has named as not done so far for the next start (UnstoredWork::keepNote()).
    void keepNotesOfTheEnd();
    /**
     * Stores what earlier runs kept because the database refused it
     * (DatabaseManager::storeUnstoredWork()); what still waits is stored as
     * soon as the database is free. The window says what was stored, what
     * waits and what was not done.
     */
    void storeEarlierWork();
    /// Tells how @p outcome went for @p what, changes the user saved; whether they are stored or wait.
    bool tellRefusedEdit(RefusedEdits::Outcome outcome, const NamedWork &what);
    /// Shows the messages of storeEarlierWork() once the window is there.
    void showEarlierWorkMessages();
    /**
     * Adds a message of storeEarlierWork(), titled @p title: @p heading,
     * which says what became of the work and why, over @p lines, one line
     * each; nothing when @p lines is empty.
     */
    void tellEarlierWork(const QString &heading, const QStringList &lines, const QString &title);
    /// tellEarlierWork() of @p lines, changes that earlier runs kept of tracks and waypoints deleted since.
    void tellDroppedWork(const QStringList &lines);
    /**
     * Shows the tracks as stored after the start stored kept work once the
     * database was free: the list was read before. A listed track takes the
     * stored figures (a loaded one is read again) and fields, a stored track
     * not listed yet joins the list; a track being recorded or drawn, or
     * changed in this run, keeps what it shows.
     */
    void showStoredTracksAnew();
    /// The loaded tracks with unsaved changes that the end stores, the drawing's track apart.
    QList<GpsTrack *> unsavedTracks() const;
    /// Ends the searches, routes and altitude look-ups under way: their answers would change what the end stores.
    void endRequestsUnderWay();
    /**
     * Begins the imports of the files handed over before the end that wait
     * for the event loop, which has ended: the end does them within its
     * time, or names them as not done.
     */
    void takeInHandedOverFiles();
    /// Imports the track files of importHandedOverTrack() that wait, as one import; nothing when none waits.
    void importHandedOverTracks();
    /// Gives the maps shown in the layers @p pos and @p zoom as their last view.
    void setLastMapPosition(const QGeoCoordinate &pos, float zoom);
    /// Stores the maps shown in the layers with their view; a refusal is logged, the view is no work of the user's.
    void storeLastMapPosition();
    /// Whether an import has replaced the database since the lists were read.
    bool databaseReplaced() const;

    /// Releases the requests that waited for the interface; under the event mutex.
    static void releaseWaitingEvents();

    /// Registers @p engine as the next layer and loads that layer's remembered map.
    void registerMapEngine(QGeoTiledMappingManagerEngineGenericOnlineMap *engine);
    /// The engine of @p layer, or null after the warning of @p operation.
    QGeoTiledMappingManagerEngineGenericOnlineMap *layerEngine(const char *operation, int layer) const;
    /// The style for a Mapsforge map in @p layer, stored and listed if it had to be created.
    MapStyleObject *styleForLayer(int layer);
    /// A new record of the built-in style, stored when the database takes it; without parent.
    MapStyleObject *builtInStyle();
    /// Whether the stored @p map is the map of a layer, by the row ids that the settings remember.
    bool isShownInALayer(const MapFileObject *map) const;
    /// The layer that shows @p map, -1 for none.
    int layerShowing(const MapFileObject *map) const;
    /**
     * Hands @p map to @p engine, the engine of @p layer, with the layer's
     * style for a map that takes styles. A multi-map without installed
     * members draws nothing: the user is told so. Returns whether the layer
     * draws anything.
     */
    bool switchEngineMap(QGeoTiledMappingManagerEngineGenericOnlineMap *engine, MapFileObject *map, int layer);
    /**
     * Forgets the tiles drawn of @p maps, whose file or members changed: a
     * layer showing one of them takes it anew and drops its cached tiles;
     * the cache files of the others are deleted in the background.
     */
    void renewCachedTiles(const QList<MapFileObject *> &maps);
    /// The multi-maps whose member list names @p member.
    QList<MapFileObject *> multiMapsHolding(const MapFileObject *member) const;
    /**
     * Takes the ids of maps that are gone out of the multi-maps that still
     * name them (deleted before multi-maps let go of their members), stored,
     * and deletes those multi-maps' cache files. At start, before any layer
     * shows a map.
     */
    void dropGoneMultiMapMembers();
    /**
     * Deletes the cache files of @p maps in the background, with
     * @p deleteMaps also their map files and then their records, which leave
     * the library. A file another map uses stays.
     */
    void removeMapFiles(const QList<MapFileObject *> &maps, bool deleteMaps);

    static QMutex s_mutex;
    static bool s_isInitialized;
    static QList<QEvent *> s_unprocessedEvents;

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_showProgressIndicator = false;
    QString m_progressIndicatorText;
    bool m_progressIndicatorCancelable = false;
    QPointer<MapFileObject> m_mapNormal;
    QPointer<MapFileObject> m_mapOverlay;
    int m_selectedSearchResultIndex = -1;
    bool m_appIsInForeground = true;
    bool m_liveTrackingActive = false;
    bool m_livePollingActive = false;

    GlobalSettings *m_settings;
    MapUnitsHandler *m_unitsHandler;
    // Deleted before this handler at teardown; the key filter may run in between.
    QPointer<QQmlApplicationEngine> m_engine;

    DatabaseManager *m_database = nullptr;
    /// The stores of map views that the database refused while busy.
    PendingWrites m_mapViewWrites;
    /// The stores of whole tracks that the database refused while busy (a recording's stop).
    PendingWrites m_refusedTrackStores;
    /// The changes of tracks' and waypoints' fields that the database refused while busy.
    RefusedEdits m_refusedEdits;
    /// The store of what earlier runs kept, while the database refuses it.
    PendingWrites m_earlierWorkStore;
    /// What the start stored of earlier runs' work, or what of it waits, for the window once it is there.
    QList<QPair<QString, QString>> m_earlierWorkMessages;
    /// The window has called uiIsInitialized().
    bool m_windowIsThere = false;
    /// The start found work that earlier runs kept (earlierRunKeptWork()).
    bool m_earlierRunKeptWork = false;
    /// The import count of the database when the lists were read.
    int m_loadedContentGeneration = 0;
    LocationManager *m_locationManager = nullptr;
    /// A recording ran and storeEndedRecording() has not stored it since.
    bool m_recordingNotStopped = false;
    AbstractBackgroundDownloader *m_backgroundDownloader = nullptr;
    TripComputerObject *m_tripComputer = nullptr;
    /// Destroyed first, so that its sensor thread ends before the location manager and the database go.
    BluetoothManager *m_bluetoothManager = nullptr;
    QQmlObjectListModel<GenericDBCategory> *m_trackCategories = nullptr;
    QQmlObjectListModel<GenericDBCategory> *m_waypointCategories = nullptr;
    QHash<qlonglong, GenericDBCategory *> m_trackCategoryLookup;
    QHash<qlonglong, GenericDBCategory *> m_waypointCategoryLookup;
    /// The name the "Undefined" entries were given, in the language of that moment.
    QString m_undefinedCategoryName;
    TrackManagerObject *m_trackManager = nullptr;
    QQmlObjectListModel<DrawingTrackPoint> *m_drawingTrackPoints = nullptr;
    /// The track being drawn; its point list holds the points of the list's entries.
    QPointer<GpsTrack> m_drawingTrack;
    /// The track being drawn was made for the drawing: it holds nothing stored but its row.
    bool m_drawingTrackIsNew = false;
    /// The drawing ends when the drawn track is unloaded or destroyed.
    QMetaObject::Connection m_drawingTrackUnloaded;
    QMetaObject::Connection m_drawingTrackDestroyed;
    MapManagerObject *m_mapManager = nullptr;
    MapStyleManagerObject *m_styleManager = nullptr;
    MapOverlayManagerObject *m_overlayManager = nullptr;
    /// Registered with the engine, which owns it.
    GlobalImageProvider *m_imageProvider = nullptr;
    /// The loaded overlay sources, in load order.
    QList<QPointer<AbstractOverlayProvider>> m_loadedOverlays;
    /// The view the loaded overlays were last fed, for one loaded anew.
    QGeoRectangle m_overlayView;
    int m_overlayZoom = 0;
    QQmlObjectListModel<IconModelEntry> *m_iconsModel = nullptr;
    /// The icon list being built at start; taken over by iconNames().
    QFuture<QStringList> m_iconListing;
    bool m_iconListingPending = false;
    QStringList m_iconNames;
    QQmlObjectListModel<AbstractSearchProvider> *m_searchProviders = nullptr;
    QQmlObjectListModel<SearchResult> *m_addressSearchResults = nullptr;
    QQmlObjectListModel<AbstractRoutingProvider> *m_routingProviders = nullptr;
    QQmlObjectListModel<AbstractAltitudeDataProvider> *m_elevationProviders = nullptr;
    ElevationRequest m_elevationRequestType = ElevationRequest::Point;
    /// The overlay's operation of the elevation request.
    LongOperationRunner::Operation m_elevationOperation = 0;
    /// The points of the newest elevation request, as sent.
    QList<QGeoCoordinate> m_elevationRequestPoints;
    /// The track whose altitudes are being fetched.
    QPointer<GpsTrack> m_elevationTrack;
    /// The track of the last calculated route while it is not saved; a child of the handler.
    QPointer<GpsTrack> m_calculatedRoute;
    BackgroundNetworkThread *m_backgroundNetworkThread = nullptr;
    QQmlObjectListModel<AbstractLiveTrackingService> *m_liveTrackingServices = nullptr;
    QQmlObjectListModel<AbstractLivePollingService> *m_livePollingServices = nullptr;

    /// The engines of the layers, in the order they announced themselves.
    QList<QPointer<QGeoTiledMappingManagerEngineGenericOnlineMap>> m_mapEngines;
    /// The URLs of the drag over the window.
    QList<QUrl> m_dropUrls;
    /// Track files handed over together whose import is queued (importHandedOverTrack()).
    QStringList m_handedOverTracks;
    /// The update check that runs, if any.
    QPointer<AppUpdateChecker> m_updateCheck;
    /// The grab of the map area in progress, if any; a new grab replaces it.
    QSharedPointer<QQuickItemGrabResult> m_pendingGrab;
    /// The overlay's operation while the picture for the 3D view is taken.
    LongOperationRunner::Operation m_grabFor3DMap = 0;

    /// The view of keepLastMapPositionForEnd(), not stored yet.
    bool m_mapPositionKeptForEnd = false;
    /// The end has finished or named the work under way (finishJobsUnderWay()).
    bool m_workUnderWayEnded = false;
    /// How many of the end's lists of what was not done are kept for the next start (keepNotesOfTheEnd()).
    struct
    {
        int refused = 0;
        int unfinished = 0;
    } m_notesKept;

    // Destroyed before the children above, it waits for the jobs that use them.
    LongOperationRunner m_longOperations;
    /// The writes of the end; not a child: the objects below the handler take no events while they wait.
    LastWrites m_lastWrites;
};
