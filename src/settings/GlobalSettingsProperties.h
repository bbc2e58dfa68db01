#pragma once

/*
 * The properties of GlobalSettings, in meta-object order.
 *
 * This table is the single description of every setting: the class
 * declaration expands it into Q_PROPERTY lines, getters, `set_` slots, change
 * signals and members (moc expands the macro as well), and loadSettings and
 * saveSettings expand it into the reads and writes of the settings store.
 *
 * Columns of X(access, type, name, default, codec):
 *  - access:  Writable (a `set_<name>` slot and a WRITE accessor) or ReadOnly.
 *  - type:    the property type, also the type of the member, of the change
 *             signal's argument and of the setter's argument.
 *  - name:    the property name, which is also the key in the settings store.
 *  - default: the value taken when the store holds no value for the key, and
 *             the value that non-stored properties are given at every load.
 *             Evaluated at each load.
 *  - codec:   how the value travels between the member and the store; the
 *             codecs are in GlobalSettingsCodecs.h:
 *               Plain()        stored as the property type
 *               AsInt()        stored as an int, held in the property type
 *               BoolAsInt()    read as a bool, held as 0 or 1, written as int
 *               Factor()       a scale factor; below 0.01 or not finite the
 *                              default applies
 *               PositiveSize() a pixel size; read as a number, truncated, and
 *                              replaced by the default when not positive
 *               Folder(sub)    a data folder; an empty value becomes the
 *                              folder `sub` of the application folder, and the
 *                              folder is created when missing
 *               Language()     stored, but loaded by selectLanguage first
 *               Fixed()        not stored; every load assigns the default
 *               Derived()      not stored; set by the object itself
 *
 * The property `emptyString` and the three list-valued members
 * (loadedTrackIds, loadedOverlayHashes, tripComputerValues) are written out
 * by hand in GlobalSettings.
 */
#define OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(X) \
    X(Writable, bool, sandboxed, false, Fixed()) \
    X(Writable, bool, flatGroupBoxStyle, true, Fixed()) \
    X(Writable, bool, supportsAudio, false, Fixed()) \
    X(Writable, bool, supportsCamera, false, Fixed()) \
    X(Writable, QString, preferedLanguage, QString(), Derived()) \
    X(Writable, QString, userSelectedLanguage, QString(), Language()) \
    X(ReadOnly, QString, rootPath, QUrl::fromLocalFile(GlobalSettings::documentsFolder()).toString(), Fixed()) \
    X(Writable, int, mapViewMaxMemorySize, 0x300000, Fixed()) \
    X(Writable, int, mapViewMaxTextureMemorySize, 0x600000, Fixed()) \
    X(ReadOnly, bool, supportsBluetooth, true, Fixed()) \
    X(ReadOnly, int, srtmZoomLevelLimit, 6, Fixed()) \
    X(Writable, bool, firstStart, true, Plain()) \
    X(Writable, QPoint, mainWindowPosition, QPoint(0, 0), Plain()) \
    X(Writable, QSize, mainWindowSize, QSize(-1, -1), Plain()) \
    X(Writable, bool, mainWindowMaximized, false, Plain()) \
    X(ReadOnly, QString, mainDatabasePath, QString(), Folder()) \
    X(Writable, QString, cacheDatabasePath, QString(), Folder(QStringLiteral("cached_maps"))) \
    X(Writable, QString, offlineMapsPath, QString(), Folder(QStringLiteral("Offline maps"))) \
    X(Writable, QString, lastOfflineMapsImportPath, QString(), Folder()) \
    X(Writable, QString, mediaCachePath, QString(), Folder(QStringLiteral("cached_media"))) \
    X(Writable, QString, lastTrackImportPath, QString(), Folder(QStringLiteral("Exported tracks"))) \
    X(Writable, QString, lastTrackExportPath, QString(), Folder(QStringLiteral("Exported tracks"))) \
    X(Writable, QString, elevationDataCachePath, QString(), Folder(QStringLiteral("cached_dem"))) \
    X(Writable, QString, offlineOverlaysPath, QString(), Folder(QStringLiteral("Offline overlays"))) \
    X(Writable, QString, lastOfflineOverlaysImportPath, QString(), Folder()) \
    X(Writable, bool, tripComputerVisible, false, Plain()) \
    X(Writable, bool, zoomButtonsVisible, true, Plain()) \
    X(Writable, bool, compassVisible, true, Plain()) \
    X(Writable, bool, scaleBarVisible, true, Plain()) \
    X(Writable, bool, nightModeEnabled, false, Plain()) \
    X(Writable, bool, fadeOutMainMenus, false, Plain()) \
    X(Writable, bool, keepScreenOn, true, Plain()) \
    X(Writable, int, tileSize, 256, PositiveSize()) \
    X(Writable, double, mapScaleFactor, 1.0, Factor()) \
    X(Writable, MapUnitTypes::Type, mapUnit, MapUnitTypes::Metric, AsInt()) \
    X(Writable, TemperatureUnitTypes::Type, temperatureUnit, TemperatureUnitTypes::Celsius, AsInt()) \
    X(ReadOnly, bool, enableHoverEffect, false, Fixed()) \
    X(Writable, bool, openTrackAfterLoading, false, Plain()) \
    X(Writable, bool, trackCombineAsSegment, true, Plain()) \
    X(Writable, qlonglong, defaultTrackCategoryId, -1, Plain()) \
    X(Writable, int, defaultTrackLineWidth, 4, Plain()) \
    X(Writable, qlonglong, defaultTrackColor, Q_INT64_C(0xFF0000FF), Plain()) \
    X(Writable, qlonglong, defaultSelectedTrackColor, Q_INT64_C(0xFFFF0000), Plain()) \
    X(Writable, qlonglong, defaultRouteColor, Q_INT64_C(0xFF00FF00), Plain()) \
    X(Writable, bool, useDateAsTrackExportFilename, false, Plain()) \
    X(Writable, bool, showShareDialogAfterExport, false, Plain()) \
    X(Writable, qlonglong, trackFilterCategoryId, -1, Plain()) \
    X(Writable, QString, trackFilterName, QString(), Plain()) \
    X(Writable, QDateTime, trackFilterFromDate, QDateTime::currentDateTime(), Plain()) \
    X(Writable, QDateTime, trackFilterToDate, QDateTime::currentDateTime(), Plain()) \
    X(Writable, double, trackFilterFromDistance, 0.0, Plain()) \
    X(Writable, double, trackFilterToDistance, 0.0, Plain()) \
    X(Writable, int, trackFilterFromDuration, 0, Plain()) \
    X(Writable, int, trackFilterToDuration, 0, Plain()) \
    X(Writable, bool, trackFilterCategoryIdChecked, false, Plain()) \
    X(Writable, bool, trackFilterNameChecked, false, Plain()) \
    X(Writable, bool, trackFilterDateChecked, false, Plain()) \
    X(Writable, bool, trackFilterDistanceChecked, false, Plain()) \
    X(Writable, bool, trackFilterDurationChecked, false, Plain()) \
    X(Writable, int, trackSortCriteria, 0, Plain()) \
    X(Writable, int, trackSortAscending, 0, BoolAsInt()) \
    X(Writable, bool, showMetadataPageOnCreateNewTrack, false, Plain()) \
    X(Writable, qlonglong, loadedRouteId, -1, Plain()) \
    X(Writable, qlonglong, lastMapId, 1, Plain()) \
    X(Writable, qlonglong, lastOverlayMapId, -1, Plain()) \
    X(Writable, bool, showWaypointDialogOnAdd, true, Plain()) \
    X(Writable, double, waypointScaleFactor, 1.0, Factor()) \
    X(Writable, int, waypointSize, 60, PositiveSize()) \
    X(Writable, QString, defaultWaypointIcon, QStringLiteral("qrc:/caticons/marker_red.png"), Plain()) \
    X(Writable, QString, directionMarkerIcon, QStringLiteral("qrc:/caticons/location_dir_marker.png"), Plain()) \
    X(Writable, QString, defaultIconPath, QString(), Folder(QStringLiteral("cached_icons"))) \
    X(Writable, QString, lastImageImportPath, GlobalSettings::picturesFolder(), Folder()) \
    X(Writable, int, maximumIconSize, 128, Plain()) \
    X(Writable, bool, showPhotoForPhotoWaypoints, true, Plain()) \
    X(Writable, bool, showDirectionMarkerIcon, true, Plain()) \
    X(Writable, double, directionMarkerIconSize, 40.0, Factor()) \
    X(Writable, qlonglong, waypointFilterCategoryId, -1, Plain()) \
    X(Writable, QString, waypointFilterName, QString(), Plain()) \
    X(Writable, QDateTime, waypointFilterFromDate, QDateTime::currentDateTime(), Plain()) \
    X(Writable, QDateTime, waypointFilterToDate, QDateTime::currentDateTime(), Plain()) \
    X(Writable, double, waypointFilterFromDistance, 0.0, Plain()) \
    X(Writable, double, waypointFilterToDistance, 0.0, Plain()) \
    X(Writable, int, waypointFilterFromAltitude, 0, Plain()) \
    X(Writable, int, waypointFilterToAltitude, 0, Plain()) \
    X(Writable, bool, waypointFilterCategoryIdChecked, false, Plain()) \
    X(Writable, bool, waypointFilterNameChecked, false, Plain()) \
    X(Writable, bool, waypointFilterDateChecked, false, Plain()) \
    X(Writable, bool, waypointFilterDistanceChecked, false, Plain()) \
    X(Writable, bool, waypointFilterAltitudeChecked, false, Plain()) \
    X(Writable, int, waypointSortCriteria, 0, Plain()) \
    X(Writable, int, waypointSortAscending, 0, BoolAsInt()) \
    X(Writable, qlonglong, defaultWaypointCategoryId, -1, Plain()) \
    X(Writable, qlonglong, currentTrackId, -1, Plain()) \
    X(Writable, qlonglong, newDrawingTrackId, -1, Plain()) \
    X(Writable, double, overlayMapOpacity, 1.0, Factor()) \
    X(Writable, qlonglong, lastMapStyleId, -1, Plain()) \
    X(Writable, qlonglong, lastOverlayStyleId, -1, Plain()) \
    X(Writable, QString, defaultMapStylesPath, QString(), Folder(QStringLiteral("cached_styles"))) \
    X(Writable, QString, lastMapStyleImportPath, GlobalSettings::documentsFolder(), Folder()) \
    X(Writable, bool, showCurrentGeoPosition, false, Plain()) \
    X(Writable, bool, showCenterCross, false, Plain()) \
    X(Writable, int, mapsforgeTileSize, 256, PositiveSize()) \
    X(Writable, double, mapsforgeTextScaleFactor, 1.0, Factor()) \
    X(Writable, double, mapsforgeUserScaleFactor, 1.0, Factor()) \
    X(Writable, QStringList, lastSearchTerms, QStringList(), Plain()) \
    X(Writable, int, nrSearchResults, 20, Plain()) \
    X(Writable, uint, lastSearchProviderId, 0u, Plain()) \
    X(Writable, bool, limitSearchToBoundingBox, true, Plain()) \
    X(Writable, QString, defaultSearchMarkerIcon, QStringLiteral("qrc:/caticons/marker_search.png"), Plain()) \
    X(Writable, uint, lastElevationDataProviderId, 0u, Plain()) \
    X(Writable, short, chartYAxisType1, 0, AsInt()) \
    X(Writable, short, chartYAxisType2, 0, AsInt()) \
    X(Writable, short, chartXAxisType, 0, AsInt()) \
    X(Writable, QString, lastMapDownloadUrl, QString(), Plain()) \
    X(Writable, uint, lastRoutingProviderId, 0u, Plain()) \
    X(Writable, int, minGpsDistance, 10, Plain()) \
    X(Writable, int, minGpsInterval, 5, Plain()) \
    X(Writable, QString, gpsSource, QStringLiteral("default"), Plain()) \
    X(Writable, QString, gpsCOMPort, QString(), Plain()) \
    X(Writable, int, gpsCOMBaudRate, 115200, Plain()) \
    X(Writable, bool, gpsWebserverAllowRemote, false, Plain()) \
    X(Writable, bool, copyFilesAlwaysToLocalDirectory, false, Plain()) \
    X(Writable, bool, recordAmbientSensorData, false, Plain()) \
    X(Writable, bool, topToolbarVisible, true, Plain()) \
    X(Writable, int, appStyle, 0, Plain()) \
    X(Writable, bool, enableBluetooth, false, Plain()) \
    X(Writable, bool, filterSensorData, false, Plain()) \
    X(Writable, int, maxParallelBackgroundRequests, 5, Plain()) \
    X(Writable, int, maxBackgroundRequestRetryCount, 2, Plain()) \
    X(Writable, int, backgroundRequestRetryDelay, 300, Plain()) \
    X(Writable, int, backgroundBulkUploadInterval, 60, Plain()) \
    X(Writable, int, hillshadingFilterFactor, 32, Plain()) \
    X(Writable, bool, hillshadingAutomaticDownload, false, Plain()) \
    X(Writable, int, map3dGridResolution, 500, Plain()) \
    X(Writable, double, map3dAltitudeScaleFactor, 1.5, Factor()) \
    X(Writable, double, map3dLookSpeedFactor, 4.0, Factor()) \
    X(Writable, double, map3dMoveSpeedFactor, 4.0, Factor()) \
    X(Writable, bool, notPower2TextureFix, false, Plain()) \
    X(Writable, bool, disableMapPopupMenu, false, Plain()) \
    X(Writable, QString, nominatimServerAddress, QString(), Plain()) \
    X(Writable, QString, osrmServerAddress, QString(), Plain()) \
    X(Writable, QString, mapQuestServerAddress, QString(), Plain()) \
    X(Writable, QString, mapQuestApiKey, QString(), Plain()) \
    X(Writable, QString, gpsiesServerAddress, QString(), Plain())
