#include "QmlTypeRegistration.h"

#include "AbstractTrackSharingProvider.h"

#include <AbstractBackgroundDownloader.h>
#include <AbstractLivePollingService.h>
#include <AbstractLiveTrackingService.h>
#include <AbstractOverlayProvider.h>
#include <DBOverlayProvider.h>
#include <MapOverlayObject.h>
#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <AbstractAltitudeDataProvider.h>
#include <AbstractRoutingProvider.h>
#include <AbstractSearchProvider.h>
#include <BackgroundDownloadItem.h>
#include <BackgroundDownloadItemModel.h>
#include <BluetoothDeviceItem.h>
#include <GenericDBCategory.h>
#include <GpsTrack.h>
#include <LivePollingServiceUser.h>
#include <Map3DObject.h>
#include <MapInfoDownloader.h>
#include <MapsforgeServerBrowser.h>
#include <MapFileObject.h>
#include <MapStyleDownloadItem.h>
#include <MapStyleDownloadItemModel.h>
#include <MapStyleDownloader.h>
#include <MapStyleObject.h>
#include <MapsforgeStyleSettings.h>
#include <MapsforgeStyleSettingsEntry.h>
#include <MapsforgeStyleSettingsList.h>
#include <OverlayInfoDownloader.h>
#include <ProductInfoDownloadItem.h>
#include <ProductInfoDownloadItemModel.h>
#include <ProductInfoDownloader.h>
#include <QQuickTextHandle.h>
#include <QmlAudioRecorder.h>
#include <QmlFileDownloaderHelper.h>
#include <SearchResult.h>
#include <ShownRowsModel.h>
#include <TrackChartObject.h>
#include <TrackSection.h>
#include <TrackSectionStatsModel.h>
#include <TrackStatsObject.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>
#include <TripComputerField.h>
#include <UnitTypes.h>

#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QQmlEngine>
#include <QUrl>

namespace {

const char *const uri = "eu.ombrelin";

template <class T>
void creatable(const char *qmlName)
{
    qmlRegisterType<T>(uri, 1, 0, qmlName);
}

template <class T>
void uncreatable(const char *qmlName)
{
    qmlRegisterUncreatableType<T>(uri, 1, 0, qmlName, QString());
}

struct QmlType
{
    const char *qmlName;
    void (*registerType)(const char *qmlName);
};

// The module's types in registration order. DatabaseManagerClass is
// registered by the database itself.
const QmlType qmlTypes[] = {
    // creatable
    {"BaseMenuItem", &creatable<BaseMenuItem>},
    {"MainMenuIds", &creatable<MainMenuIds>},
    {"MapUnitTypes", &creatable<MapUnitTypes>},
    {"TemperatureUnitTypes", &creatable<TemperatureUnitTypes>},
    {"GenericDBCategory", &creatable<GenericDBCategory>},
    {"GpsTrack", &creatable<GpsTrack>},
    {"TrackWaypoint", &creatable<TrackWaypoint>},
    {"BaseMenuItemListModel", &creatable<BaseMenuItemListModel>},
    {"TrackWaypointItemListModel", &creatable<TrackWaypointItemListModel>},
    {"MapFileObject", &creatable<MapFileObject>},
    {"MapStyleObject", &creatable<MapStyleObject>},
    {"BackgroundDownloadItem", &creatable<BackgroundDownloadItem>},
    {"BackgroundDownloadItemModel", &creatable<BackgroundDownloadItemModel>},
    {"TripComputerField", &creatable<TripComputerField>},
    {"TextHandle", &creatable<QQuickTextHandle>},
    {"MapStyleDownloadItem", &creatable<MapStyleDownloadItem>},
    {"MapStyleDownloadItemModel", &creatable<MapStyleDownloadItemModel>},
    {"ProductInfoDownloadItem", &creatable<ProductInfoDownloadItem>},
    {"ProductInfoDownloadItemModel", &creatable<ProductInfoDownloadItemModel>},
    {"SearchResult", &creatable<SearchResult>},
    {"QmlAudioRecorder", &creatable<QmlAudioRecorder>},
    // Statistics and charts: made by the map handler for a track; made by QML they compute nothing.
    {"TrackStatsObject", &creatable<TrackStatsObject>},
    {"TrackSectionStatsModel", &creatable<TrackSectionStatsModel>},
    {"TrackSection", &creatable<TrackSection>},
    {"TrackChartObject", &creatable<TrackChartObject>},
    {"LivePollingServiceUser", &creatable<LivePollingServiceUser>},
    // Overlay features: QML declares typed properties and reads the shape enum; it never makes them.
    {"MapOverlayObject", &creatable<MapOverlayObject>},
    // The 3D view's item.
    {"Map3DObject", &creatable<Map3DObject>},
    // The rows of a list that its filter shows, for the lists of the pages.
    {"ShownRowsModel", &creatable<ShownRowsModel>},
    // uncreatable
    {"AbstractTrackSharingProvider", &uncreatable<AbstractTrackSharingProvider>},
    {"MapsforgeStyleSettings", &uncreatable<MapsforgeStyleSettings>},
    {"MapsforgeStyleSettingsEntry", &uncreatable<MapsforgeStyleSettingsEntry>},
    {"MapsforgeStyleSettingsList", &uncreatable<MapsforgeStyleSettingsList>},
    {"AbstractBackgroundDownloader", &uncreatable<AbstractBackgroundDownloader>},
    // Made by the map handler on the application's download queue.
    {"QmlFileDownloaderHelper", &uncreatable<QmlFileDownloaderHelper>},
    {"AbstractOverlayProvider", &uncreatable<AbstractOverlayProvider>},
    {"DBOverlayProvider", &uncreatable<DBOverlayProvider>},
    // The catalogues need the settings and the download queue: the map handler makes them.
    {"ProductInfoDownloader", &uncreatable<ProductInfoDownloader>},
    {"MapInfoDownloader", &uncreatable<MapInfoDownloader>},
    {"OverlayInfoDownloader", &uncreatable<OverlayInfoDownloader>},
    {"MapStyleDownloader", &uncreatable<MapStyleDownloader>},
    {"MapsforgeServerBrowser", &uncreatable<MapsforgeServerBrowser>},
    {"AbstractSearchProvider", &uncreatable<AbstractSearchProvider>},
    {"AbstractRoutingProvider", &uncreatable<AbstractRoutingProvider>},
    {"AbstractAltitudeDataProvider", &uncreatable<AbstractAltitudeDataProvider>},
    {"AbstractLiveTrackingService", &uncreatable<AbstractLiveTrackingService>},
    {"AbstractLivePollingService", &uncreatable<AbstractLivePollingService>},
    {"BluetoothDeviceItem", &uncreatable<BluetoothDeviceItem>},
};

} // namespace

void registerOmbrelinQmlTypes()
{
    // Values of the map handler's signals and invokables.
    qRegisterMetaType<QGeoCoordinate>();
    qRegisterMetaType<QGeoRectangle>();
    // Enumerations that travel in queued signals between threads.
    qRegisterMetaType<MapFileObject::MapType>();
    qRegisterMetaType<MapFileObject::MapProjection>();
    qRegisterMetaType<AbstractOverlayProvider::OverlayType>();
    qRegisterMetaType<MapOverlayShapeGeometry>();
    qRegisterMetaType<MapOverlayObject::MapOverlayShapeType>();

    for (const QmlType &type : qmlTypes)
        type.registerType(type.qmlName);

    // What the pages share, such as the live service whose options page is open.
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/qml/QmlSharedSingleton.qml")), uri, 1, 0,
                             "QmlSharedSingleton");
}
