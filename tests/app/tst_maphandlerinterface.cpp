// The QML face of the application core, typed out by hand: the map handler's
// meta-object, the context properties of one interface lifetime and the
// registered QML types. QML finds all of these by name and signature, so a
// renamed method or a type registered in another place breaks the pages
// without a compiler error; these tables make it fail here instead. Each
// later part of the handler adds its rows.

#include "AppTestSupport.h"
#include "DatabaseTestSupport.h"
#include "MapManagerObject.h"
#include "MapOverlayManagerObject.h"
#include "MapStyleManagerObject.h"
#include "QmlTypeRegistration.h"
#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GenericDBCategory.h>
#include <GlobalLanguageHandler.h>
#include <LocationManager.h>
#include <QtBackgroundDownloader.h>

#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns the signatures in meta-object order. moc writes signals first, then slots, then
// invokables, each group as declared, so an unsorted comparison also checks the declaration order.
// A method with default arguments has one entry for each argument a caller may leave out, placed
// right after the full form.
QStringList methodSignatures(const QMetaObject *meta, QMetaMethod::MethodType type, QMetaMethod::Access access)
{
    QStringList signatures;
    // methodOffset() is the index of the first method this class declares itself. Starting at 0
    // would mix in what QObject brings along, such as deleteLater(), and no expected list would
    // match.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Type and access are both needed: public and private slots share the type Slot and are
        // compared as separate lists. The return type is put in front of the signature, so a
        // change from bool to void is noticed as well.
        if (method.methodType() == type && method.access() == access)
            signatures << QString::fromLatin1(method.typeName()) + QLatin1Char(' ')
                              + QString::fromLatin1(method.methodSignature());
    }
    return signatures;
}

// Takes its argument by value, so the copy is sorted and the caller's list keeps its order. Used
// where an expected list is grouped by topic instead of following the declarations.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

/// Calls the slot @p name of @p object with one argument, as QML does.
bool callSetter(QObject *object, const QByteArray &name, const QVariant &value, bool *changed)
{
    // The call goes through the meta-object and not through a C++ member, so it works for the
    // handler and for the managers alike, whatever their class.
    const QMetaObject *meta = object->metaObject();
    // The signature is built from the type held in the variant: "set_screenWidth" with an int
    // becomes "set_screenWidth(int)", and a MapFileObject* gives "set_mapNormal(MapFileObject*)".
    // The lookup converts nothing, so the variant must hold exactly the type the slot takes.
    const int index = meta->indexOfSlot(QMetaObject::normalizedSignature(
        name + '(' + QMetaType::typeName(value.userType()) + ')'));
    // No such slot. *changed stays as it was, so callers have to check the return value before
    // they look at it.
    if (index < 0)
        return false;
    // A direct connection runs the slot before invoke() returns, so *changed is filled by then.
    // The generic argument points into the variant's own storage, which the caller keeps alive
    // during the call. The result here says whether the call was made; the setter's own answer is
    // in *changed.
    return meta->method(index).invoke(object, Qt::DirectConnection, Q_RETURN_ARG(bool, *changed),
                                      QGenericArgument(value.typeName(), value.constData()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test function and around each row of a data-driven one. Functions ending in _data fill the
// table for the test of the same name and are not tests themselves.
class TestMapHandlerInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void properties();
    void signalsInDeclarationOrder();
    void slotsAndInvokables();
    void argumentDefaults();
    void trackManagerInterface();
    void contextProperties();
    void registeredTypes_data();
    void registeredTypes();
    void setterRule_data();
    void setterRule();
    void categoryModelsEndWithUndefined();
    void emptyStyleTableGetsTheBuiltInStyle();
    void messagesAndReloadRequest();
    void positionMessagesAreShown();
    void conversionsForQml();

private:
    // Holds the user folders for the whole run. It is declared before the fixture and therefore
    // destroyed after it, so the directory is still there while a handler shuts down.
    QTemporaryDir m_home;
    // One interface lifetime: the handler together with the QML engine it publishes to. Set
    // between init() and cleanup(), null outside of them.
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

// Runs once, before the first init(). If the check fails, Qt Test runs no test function, so no
// fixture is built on folders that were not set up. The QML registration belongs here because it
// is process-wide, while fixtures come and go; registeredTypes() relies on the ids of this single
// pass.
void TestMapHandlerInterface::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    registerOmbrelinQmlTypes();
}

// Gives each test, and each data row, a new handler with its initial values. properties() and
// setterRule() depend on that: a value left by an earlier row would spoil their first reading.
void TestMapHandlerInterface::init()
{
    m_fixture = std::make_unique<MapHandlerFixture>();
}

// Runs after a failed test too. The old lifetime has to end here: assigning a new fixture in
// init() over a living one would construct the second handler before the first is destroyed.
// Resetting an empty pointer is harmless, for example when a test stopped after it had dropped the
// fixture itself.
void TestMapHandlerInterface::cleanup()
{
    m_fixture.reset();
}

// Compares the handler's own properties with the table position by position, so a property that is
// added, dropped, renamed or moved makes a row fail. A new property needs its row at the place
// where it is declared.
void TestMapHandlerInterface::properties()
{
    struct Row
    {
        const char *name;
        // Spelled as moc records it, without a space before the asterisk. The same text is used to
        // build the setter's signature below.
        const char *type;
        // Decides two things: whether the property has a write accessor, and whether a matching
        // set_ slot has to exist.
        bool writable;
        // The normalized signature with its parameter. A notify signal that no longer carries the
        // new value fails the comparison.
        const char *notify;
        // An invalid variant, written {} in the table, stands for a null map pointer. QString() is
        // different: it makes a valid variant holding an empty string and is compared as a value.
        QVariant initial;
    };
    const Row table[] = {
        {"screenWidth", "int", true, "screenWidthChanged(int)", 0},
        {"screenHeight", "int", true, "screenHeightChanged(int)", 0},
        // The long operations that run write these three, nobody else.
        {"showProgressIndicator", "bool", false, "showProgressIndicatorChanged(bool)", false},
        {"progressIndicatorText", "QString", false, "progressIndicatorTextChanged(QString)", QString()},
        {"progressIndicatorCancelable", "bool", false, "progressIndicatorCancelableChanged(bool)", false},
        {"mapNormal", "MapFileObject*", true, "mapNormalChanged(MapFileObject*)", {}},
        {"mapOverlay", "MapFileObject*", true, "mapOverlayChanged(MapFileObject*)", {}},
        {"selectedSearchResultIndex", "int", true, "selectedSearchResultIndexChanged(int)", -1},
        {"appIsInForeground", "bool", false, "appIsInForegroundChanged(bool)", true},
        {"liveTrackingActive", "bool", false, "liveTrackingActiveChanged(bool)", false},
        {"livePollingActive", "bool", false, "livePollingActiveChanged(bool)", false},
    };
    GlobalMapHandler &handler = m_fixture->handler;
    const QMetaObject *meta = handler.metaObject();
    // Checked before the loop, so the loop neither reads past the last property nor leaves a new
    // one without a row. propertyOffset() leaves out QObject's objectName.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), int(std::size(table)));
    for (int i = 0; i < int(std::size(table)); ++i) {
        const Row &row = table[i];
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        // For two C strings QCOMPARE compares the text, not the addresses.
        QCOMPARE(property.name(), row.name);
        QCOMPARE(property.typeName(), row.type);
        QCOMPARE(property.isWritable(), row.writable);
        QCOMPARE(property.notifySignal().methodSignature(), QByteArray(row.notify));
        // Read from a handler that no call has touched yet, so this is the state a page finds when
        // it binds first.
        const QVariant value = property.read(&handler);
        // Pointer properties take the other branch: the value is unpacked as MapFileObject* and
        // must be null.
        if (row.initial.isValid())
            QCOMPARE(value, row.initial);
        else
            QCOMPARE(value.value<MapFileObject *>(), nullptr);
        // Ties the writable flag to the slot in both directions. For screenWidth the lookup
        // "set_screenWidth(int)" must succeed; for showProgressIndicator
        // "set_showProgressIndicator(bool)" must give -1. Giving a read-only property a set_ slot
        // therefore fails here even if its declaration stays the same.
        const int setter = meta->indexOfSlot(QByteArray("set_") + row.name + '(' + row.type + ')');
        QCOMPARE(setter >= 0, row.writable);
    }
}

// The comparison is not sorted, so a new signal must be entered at its place in the class. The
// list opens with the notify signals, in the same order as the rows of properties().
void TestMapHandlerInterface::signalsInDeclarationOrder()
{
    const QStringList expected = {
        "void screenWidthChanged(int)",
        "void screenHeightChanged(int)",
        "void showProgressIndicatorChanged(bool)",
        "void progressIndicatorTextChanged(QString)",
        "void progressIndicatorCancelableChanged(bool)",
        "void mapNormalChanged(MapFileObject*)",
        "void mapOverlayChanged(MapFileObject*)",
        "void selectedSearchResultIndexChanged(int)",
        "void appIsInForegroundChanged(bool)",
        "void liveTrackingActiveChanged(bool)",
        "void livePollingActiveChanged(bool)",
        "void requestAppReloadSignal()",
        "void showGlobalMessageBox(QString,QString)",
        "void vacuumDatabaseFinished()",
        "void exportDatabaseFinished()",
        "void importDatabaseFinished()",
        "void waypointAdded(GpsTrack*,TrackWaypoint*)",
        "void waypointsCopied(GpsTrack*)",
        "void waypointImagePicked(QString,QString)",
        "void requestWaypointIconsReevaluation()",
        "void mapLoaded(MapFileObject*,QGeoCoordinate,int,QGeoRectangle)",
        "void offlineMapImportFinished(MapFileObject*)",
        "void offlineMapImportFailed(QString)",
        "void mapStyleLoaded(MapStyleObject*)",
        "void mapStyleImportFailed(QString)",
        "void mapStylesImported()",
        "void signal_mapDeleted(MapFileObject*)",
        "void addressSearchFinished()",
        "void selectedDrawingTrackPointChanged(int)",
        "void routeSearchFinished(bool)",
        "void offlineOverlayProviderImported(AbstractOverlayProvider*)",
        "void offlineOverlayImportFailed(QString)",
        "void newOverlayObjectReady(MapOverlayObject*)",
        "void recordingStateChanged(bool)",
        "void externalDownloadAdded(int,QString)",
        "void screenshotFor3DMap(QImage)",
        "void addNewLivePollingUser(LivePollingServiceUser*)",
    };
    // Signals count as public in the meta-object, so this access value leaves none of them out.
    QCOMPARE(methodSignatures(m_fixture->handler.metaObject(), QMetaMethod::Signal, QMetaMethod::Public),
             expected);
}

// Covers the rest of the handler's meta-object in three steps. Public and private slots are
// compared in declaration order, and the Q_INVOKABLE methods, which moc reports with the type
// Method, are compared as a sorted set.
void TestMapHandlerInterface::slotsAndInvokables()
{
    const QMetaObject *meta = m_fixture->handler.metaObject();
    // Each writable property of properties() has its set_ slot here, returning bool. setterRule()
    // checks what that bool means.
    const QStringList publicSlots = {
        "bool set_screenWidth(int)",
        "bool set_screenHeight(int)",
        "bool set_mapNormal(MapFileObject*)",
        "bool set_mapOverlay(MapFileObject*)",
        "bool set_selectedSearchResultIndex(int)",
        "void showMessagebox(QString,QString)",
        "void showRefusedWrite(QString)",
    };
    QCOMPARE(methodSignatures(meta, QMetaMethod::Slot, QMetaMethod::Public), publicSlots);
    // moc records private slots as well, and connections made by signature find them by these
    // strings, so a changed parameter type matters here just as it does for a public slot.
    const QStringList privateSlots = {
        // Waypoint tools
        "void openImagePickerInternal(QString)",
        // Map layers
        "void handleMapError(QString)",
        "void mapDeleted(MapFileObject*)",
        // Search and routing
        "void searchFinished(QList<SearchResult*>,QString)",
        "void whatIsHereFinished(WhatIsHereResult*,QString)",
        "void routeCalculationFinished(GpsTrack*,QString)",
        "void processingCanceled()",
        "void altitudeReady(QVector<float>,QList<QGeoCoordinate>,QString)",
        "void progressMessage(QString)",
        // Positioning
        "void locationError(QString)",
        // Screenshots
        "void screenshotCaptureReady()",
        "void screenshotFor3DMapCaptureReady()",
        // Downloads and live services
        "void backgroundDownloadItemFinished(BackgroundDownloadItem*)",
        "void checkAndStartLiveTracking()",
        "void checkLivePollingState()",
        // Categories
        "void repopulateTrackCategoryLookupTable()",
        "void repopulateWaypointCategoryLookupTable()",
    };
    QCOMPARE(methodSignatures(meta, QMetaMethod::Slot, QMetaMethod::Private), privateSlots);

    // Forms with left-out arguments are rows of their own. loadMap stands here four times, with
    // five, four, three and two arguments, because its last three have defaults. Removing a
    // default removes a row, and with it the short call a page may be using.
    const QStringList invokables = {
        // Part of the lifetime
        "void uiIsInitialized()",
        "bool requestAppReload()",
        // Libraries: offline maps, styles, icons
        "void openOfflineMapImport()",
        "void openOfflineMapImport(QString)",
        "QStringList getSupportedMapExtensions(bool,bool)",
        "QStringList getSupportedMapExtensions(bool)",
        "QStringList getSupportedMapExtensions()",
        "void importMapStyle()",
        "void importMapStyle(QString)",
        "void deleteStyle(MapStyleObject*)",
        "bool deletingStyleRemovesFiles(MapStyleObject*)",
        "void removeEmptyStyles()",
        "void cloneStyle(MapStyleObject*)",
        "void initStyleSettings(MapStyleObject*)",
        "bool saveStyle(MapStyleObject*)",
        "void populateIconModelList()",
        "void deleteSelectedIcons()",
        "void importNewIcons()",
        // Waypoint tools
        "TrackWaypoint* createNewEmptyWaypoint(qlonglong)",
        "TrackWaypoint* createNewEmptyWaypoint()",
        "bool addWaypointPoint(TrackWaypoint*,GpsTrack*)",
        "bool addWaypointPoint(TrackWaypoint*)",
        "void cloneWaypoint(TrackWaypoint*,GpsTrack*)",
        "void importWaypointsBetweenTracks(GpsTrack*,GpsTrack*)",
        "bool loadWaypointsForPage(GpsTrack*)",
        "void unloadWaypointsOfPage(GpsTrack*)",
        "void deleteWaypoints(TrackWaypoint*,GpsTrack*)",
        "void sortWaypoints(GpsTrack*)",
        "void applyWaypointFilter(GpsTrack*)",
        "void removeWaypointFilter(GpsTrack*)",
        "QStringList getSupportedWaypointSortCriteria()",
        "QString getRandomString()",
        "QString getNextAvailableAudioFilename(QString)",
        "QString getNextAvailableAudioFilename()",
        "void openImagePicker()",
        "void openCameraPicker()",
        // Overlay library
        "void openOfflineOverlayImport()",
        "void openOfflineOverlayImport(QString)",
        "QStringList getSupportedOverlayExtensions(bool,bool)",
        "QStringList getSupportedOverlayExtensions(bool)",
        "QStringList getSupportedOverlayExtensions()",
        "void deleteOverlay(AbstractOverlayProvider*)",
        "bool deletingOverlayKeepsItsFile(AbstractOverlayProvider*)",
        "void loadOverlay(AbstractOverlayProvider*)",
        "void unloadOverlay(AbstractOverlayProvider*)",
        "void updateMapOverlays(QGeoRectangle,int)",
        "void createOverlayFromFile(QUrl,QString)",
        // Long operations and database tools
        "void requestToCancelCurrentOperation()",
        "int beginProgress(QString)",
        "void endProgress(int)",
        "void vacuumDatabase()",
        "void exportDatabase()",
        "void importDatabase()",
        // Options of providers, services and overlay sources
        "bool storeOptions(QObject*,QJSValue)",
        "QString getFilesizeStringFromBytes(qlonglong)",
        "QString convertLocalFileToUrlString(QString)",
        "bool deleteFile(QString)",
        "QString getDateStringFromTime(qlonglong,bool)",
        "QString getDateStringFromTime(qlonglong)",
        "qlonglong getTimeFromDateString(QString)",
        "QString getDurationAsString(qlonglong)",
        "QColor getColorFromInt(qlonglong)",
        "qlonglong getIntFromColor(QColor)",
        "qlonglong getIntFromColorString(QString)",
        "QString getFilenameFromUrl(QString)",
        "QString validateFilename(QString)",
        "QGeoRectangle viewBox(QGeoShape)",
        // Events and requests from outside
        "bool setDropUrls(QList<QUrl>)",
        "void processDroppedUrls()",
        // Map layers
        "void loadMap(MapFileObject*,int,QGeoCoordinate,int,QGeoRectangle)",
        "void loadMap(MapFileObject*,int,QGeoCoordinate,int)",
        "void loadMap(MapFileObject*,int,QGeoCoordinate)",
        "void loadMap(MapFileObject*,int)",
        "void unloadMap(int)",
        "void openMapStyle(MapStyleObject*,int)",
        "void resetStyle(int)",
        "void resetMap(int)",
        "void saveLastMapPositionForLoadedMap(QGeoCoordinate,float)",
        "void keepLastMapPositionForEnd(QGeoCoordinate,float)",
        "void refreshMap(MapFileObject*)",
        // Map library records
        "QStringList getSupportedMapTypes(bool)",
        "QStringList getSupportedMapTypes()",
        "int getIndexForMapType(int,bool)",
        "int getIndexForMapType(int)",
        "QStringList getSupportedMapProjections()",
        "MapFileObject* createNewEmptyOnlineMapFileObject(qlonglong)",
        "MapFileObject* createNewEmptyOnlineMapFileObject()",
        "MapFileObject* createNewEmptyMapsforgeMultiFileObject(qlonglong)",
        "MapFileObject* createNewEmptyMapsforgeMultiFileObject()",
        "void cloneMap(MapFileObject*)",
        "void deleteMap(MapFileObject*)",
        "bool deletingMapKeepsItsFile(MapFileObject*)",
        "void clearMapCache(MapFileObject*,bool)",
        "void clearMapCache(MapFileObject*)",
        "void clearMapCache()",
        "bool saveMapObject(MapFileObject*)",
        "void updateCheckedStateForMultimapList(QString)",
        "QString getMultimapListFromCheckedState()",
        // Downloads and the update check
        "QmlFileDownloaderHelper* createFileDownloaderHelper()",
        "MapInfoDownloader* createMapInfoDownloader()",
        "OverlayInfoDownloader* createOverlayInfoDownloader()",
        "MapStyleDownloader* createMapStyleDownloader()",
        "MapsforgeServerBrowser* createMapsforgeServerBrowser()",
        "void setCancelableProcessNull()",
        "void checkForAppUpdates()",
        // Track statistics and charts
        "TrackStatsObject* createTrackStats(GpsTrack*)",
        "TrackChartObject* createTrackChartObject(GpsTrack*)",
        // Recording
        "void startRecording(GpsTrack*,bool)",
        "void startRecording(GpsTrack*)",
        "void stopRecording()",
        // Screenshots and sharing
        "void takeScreenshot()",
        "void takeScreenshotFor3DMap()",
        "void copyToClipboard(QGeoCoordinate)",
        "void openFileIn(QString)",
        "void emailFile(QString)",
        // Categories
        "GenericDBCategory* getTrackCategoryForId(qlonglong)",
        "GenericDBCategory* getWaypointCategoryForId(qlonglong)",
        "GenericDBCategory* saveGenericDBCategory(QString,QString,int,GenericDBCategory*)",
        "GenericDBCategory* saveGenericDBCategory(QString,QString,int)",
        "void deleteGenericDBCategory(GenericDBCategory*)",
        "QStringList getStringListForGenericCategoryList(int)",
        // Track drawing
        "void prepareForTrackDrawing(GpsTrack*)",
        "void addDrawingPointAtIndex(QGeoCoordinate,GpsTrack*,int)",
        "void updateDrawingTrackPoint(QGeoCoordinate,GpsTrack*,int)",
        "void updateDrawingTrackPoint(QGeoCoordinate,GpsTrack*)",
        "void changeDrawingSelectedTrackPoint(GpsTrack*,int)",
        "void deleteDrawingPointAtIndex(GpsTrack*,int)",
        "void deleteSelectedDrawingPoints(GpsTrack*)",
        "bool finishTrackDrawing(GpsTrack*)",
        // Search and routing
        "AbstractSearchProvider* getCurrentSearchProvider()",
        "void setCurrentSearchProvider(AbstractSearchProvider*)",
        "void searchAddress(QString,QGeoCoordinate,QGeoShape,bool)",
        "QString getLastSearchQuery()",
        "void whatIsHere(QGeoCoordinate,int)",
        "AbstractRoutingProvider* getCurrentRoutingProvider()",
        "void setCurrentRoutingProvider(AbstractRoutingProvider*)",
        "void startRouteCalculation(GpsTrack*)",
        "bool saveCalculatedRoute()",
        "bool storeChangesOf(GpsTrack*)",
        "bool storeTrackFields(GpsTrack*)",
        "void unloadCalculatedRouteAndShowRouteAnchorPoints(GpsTrack*)",
        // Elevation
        "AbstractAltitudeDataProvider* getCurrentElevationDataProvider()",
        "void setCurrentElevationDataProvider(AbstractAltitudeDataProvider*)",
        "void getAltitude(QGeoCoordinate)",
        "void getAltitudeDataForTrack(GpsTrack*)",
        "void downloadSRTMDataForRegion(QGeoShape)",
        "void deleteDownloadedSRTMData()",
        "QString getSpaceConsumedByOfflineElevationDataAsString()",
        // Web pages
        "void openUrlExternal(QString)",
        "QString contactPageUrl()",
        "QString permalinkUrl(QGeoCoordinate,double)",
        "QString servicePageUrl(QString)",
    };
    // Both sides are sorted, so the topic groups above may be arranged freely. Sorting keeps
    // duplicates, so a signature entered twice still shows up as a difference.
    QCOMPARE(sorted(methodSignatures(meta, QMetaMethod::Method, QMetaMethod::Public)), sorted(invokables));
}

// slotsAndInvokables() shows that the short forms exist; this test calls them by name, with fewer
// arguments, and checks which value the missing argument takes. The usual pattern is to compare
// the short call with a full call that spells the default out.
void TestMapHandlerInterface::argumentDefaults()
{
    GlobalMapHandler &handler = m_fixture->handler;
    // The type has to be qlonglong, because Q_ARG passes the type name along and the lookup by
    // name matches it against the signature.
    const qlonglong time = 1234567890123;
    QString shortForm;
    QString fullForm;
    // With one argument given, the lookup finds the entry "getDateStringFromTime(qlonglong)", and
    // the default is filled in on the C++ side.
    QVERIFY(QMetaObject::invokeMethod(&handler, "getDateStringFromTime", Q_RETURN_ARG(QString, shortForm),
                                      Q_ARG(qlonglong, time)));
    QVERIFY(QMetaObject::invokeMethod(&handler, "getDateStringFromTime", Q_RETURN_ARG(QString, fullForm),
                                      Q_ARG(qlonglong, time), Q_ARG(bool, true)));
    // Equal texts mean that the left-out bool stands for true.
    QCOMPARE(shortForm, fullForm);
    // Needed to give the comparison above its weight: if the flag had no effect on the text, the
    // two forms would be equal whatever the default was.
    QVERIFY(shortForm != handler.getDateStringFromTime(time, false));

    // The short forms of the map operations: no layer engine, so each is refused
    // with its warning, which shows that the call reached the full form.
    MapFileObject map;
    // Must be announced before the call that causes it. Qt Test also fails the function when an
    // announced message does not arrive, so this line is the actual check that loadMap ran. With 0
    // layers even id 0 is out of range.
    QTest::ignoreMessage(QtWarningMsg, "loadMap: invalid layer id 0. Available layers: 0");
    QVERIFY(QMetaObject::invokeMethod(&handler, "loadMap", Q_ARG(MapFileObject *, &map), Q_ARG(int, 0)));
    QStringList types;
    QVERIFY(QMetaObject::invokeMethod(&handler, "getSupportedMapTypes", Q_RETURN_ARG(QStringList, types)));
    // The default of the bool is false here, unlike in getDateStringFromTime().
    QCOMPARE(types, handler.getSupportedMapTypes(false));
    int index = 0;
    // The enum value goes in as a plain int, which is the parameter type in the signature. The
    // expected index of 1 holds for the form without the second argument.
    QVERIFY(QMetaObject::invokeMethod(&handler, "getIndexForMapType", Q_RETURN_ARG(int, index),
                                      Q_ARG(int, MapFileObject::MapType_Sqlite_MBTiles)));
    QCOMPARE(index, 1);
    MapFileObject *created = nullptr;
    QVERIFY(QMetaObject::invokeMethod(&handler, "createNewEmptyOnlineMapFileObject",
                                      Q_RETURN_ARG(MapFileObject *, created)));
    // The same id of -1 marks the "Undefined" category in categoryModelsEndWithUndefined(),
    // whereas rows that are stored have ids above 0.
    QCOMPARE(created->dbRowId(), qlonglong(-1));
    // The object was made for the caller, and no page takes it over in this test, so it is deleted
    // by hand.
    delete created;
    // Leaves out both arguments, the map and the flag.
    QVERIFY(QMetaObject::invokeMethod(&handler, "clearMapCache"));
    // The indicator has to be on as soon as the call returns, before any event is processed.
    QVERIFY(handler.showProgressIndicator());
    // QTRY_VERIFY keeps the event loop running until the condition holds or its timeout passes,
    // which lets the operation report its end. Waiting also means that cleanup() does not destroy
    // the handler while the operation is still running.
    QTRY_VERIFY(!handler.showProgressIndicator());
}

// The same checks as for the handler, made on the class's static meta-object, so no manager
// instance is needed. Values are not looked at here; the behaviour of selectedIndex is covered by
// a row of setterRule().
void TestMapHandlerInterface::trackManagerInterface()
{
    const QMetaObject *meta = &TrackManagerObject::staticMetaObject;
    // Fixes the number of properties first, so the two fixed positions read below are all there
    // are.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    const QMetaProperty selected = meta->property(meta->propertyOffset());
    QCOMPARE(selected.name(), "selectedIndex");
    QCOMPARE(selected.typeName(), "int");
    QVERIFY(selected.isWritable());
    QCOMPARE(selected.notifySignal().methodSignature(), QByteArray("selectedIndexChanged(int)"));
    const QMetaProperty current = meta->property(meta->propertyOffset() + 1);
    QCOMPARE(current.name(), "currentTrack");
    QCOMPARE(current.typeName(), "GpsTrack*");
    // Pages can read and bind currentTrack but not assign it.
    QVERIFY(!current.isWritable());
    QCOMPARE(current.notifySignal().methodSignature(), QByteArray("currentTrackChanged(GpsTrack*)"));

    // Signals with default arguments are listed twice, like invokables:
    // trackImportFinished(bool,QString) is followed directly by trackImportFinished(bool). A
    // connection by signature can name either form.
    const QStringList signalList = {
        "void selectedIndexChanged(int)",
        "void trackImportFinished(bool,QString)",
        "void trackImportFinished(bool)",
        "void trackCombined()",
        "void trackExportFinished(bool,QString)",
        "void trackExportFinished(bool)",
        "void trackLoaded(GpsTrack*,QJSValue,bool,bool)",
        "void currentTrackChanged(GpsTrack*)",
    };
    QCOMPARE(methodSignatures(meta, QMetaMethod::Signal, QMetaMethod::Public), signalList);
    // Sorting and filtering are slots here, while the handler offers the same kind of operation
    // for waypoints as invokables. The two are told apart by type, so turning one into the other
    // makes the lists differ although the name stays callable.
    const QStringList publicSlots = {
        "bool set_selectedIndex(int)",
        "void sortTracks()",
        "void applyTrackFilter()",
        "void removeTrackFilter()",
    };
    QCOMPARE(methodSignatures(meta, QMetaMethod::Slot, QMetaMethod::Public), publicSlots);
    // The results of its jobs come back through the map handler's long operations, not through slots.
    QCOMPARE(methodSignatures(meta, QMetaMethod::Slot, QMetaMethod::Private), QStringList());
    const QStringList invokables = {
        "QStringList getSupportedTrackFileTypes(bool)",
        "QStringList getSupportedTrackFileTypes()",
        "QStringList getSupportedTrackSortCriteria()",
        "int getIndexForTrack(GpsTrack*,bool)",
        "int getIndexForTrack(GpsTrack*)",
        "QStringList getTrackNamesAsList()",
        "void setTrackAsCurrentTrack(GpsTrack*)",
        "GpsTrack* getCurrentTrack()",
        "GpsTrack* getTrackForId(qlonglong)",
        "void deleteTracks(GpsTrack*)",
        "void deleteTracks()",
        "void importTrack(QString)",
        "void importTracks(QStringList)",
        "void importTracks()",
        "void combineTracks(qlonglong,bool,QString)",
        "void exportTracks(GpsTrack*,QString,QString)",
        "void exportTracks(GpsTrack*,QString)",
        "void exportTracks(GpsTrack*)",
        "void exportTracks()",
        "void cloneTrack(GpsTrack*)",
        "QString selectTrackExportPath()",
        "QString getDefaultMultiTrackExportPath()",
        "void openGpsTrackInMap(GpsTrack*,bool,bool)",
        "void openGpsTrackInMap(GpsTrack*,bool)",
        "void openGpsTrackInMap(GpsTrack*)",
        "void openGpsTracksInMap(QList<GpsTrack*>,qlonglong,bool)",
        "void openGpsTracksInMap(QList<GpsTrack*>,qlonglong)",
        "void openGpsTracksInMap(QList<GpsTrack*>)",
        "GpsTrack* createNewEmptyTrack(qlonglong)",
        "GpsTrack* createNewEmptyTrack()",
        "GpsTrack* createTrackForDrawing()",
        "GpsTrack* createTransientTrack()",
    };
    // Sorted on both sides for the same reason as in slotsAndInvokables().
    QCOMPARE(sorted(methodSignatures(meta, QMetaMethod::Method, QMetaMethod::Public)), sorted(invokables));
}

// Checks that each name a page uses leads to an object of the expected class that belongs to the
// handler. The rows are looked up by name, so a missing row is not noticed: a new context property
// has to be added here by hand.
void TestMapHandlerInterface::contextProperties()
{
    struct Row
    {
        const char *name;
        // The name the object's own meta-object reports, that is, the most derived class with its
        // own Q_OBJECT. The list models with different contents all report their common base, so
        // this column cannot tell one of them from another.
        const char *className;
    };
    // In the order the handler's constructor publishes them.
    const Row table[] = {
        {"DatabaseManager", "DatabaseManager"},
        {"LocationManager", "LocationManager"},
        {"TripComputerObject", "TripComputerObject"},
        {"trackCategoryModel", "QQmlObjectListModelBase"},
        {"waypointCategoryModel", "QQmlObjectListModelBase"},
        {"gpsTracks", "TrackManagerObject"},
        {"drawingTrackPoints", "QQmlObjectListModelBase"},
        {"mapsList", "MapManagerObject"},
        {"mapStyles", "MapStyleManagerObject"},
        {"searchProviders", "QQmlObjectListModelBase"},
        {"addressSearchResults", "QQmlObjectListModelBase"},
        {"elevationProviders", "QQmlObjectListModelBase"},
        {"routingProviders", "QQmlObjectListModelBase"},
        {"overlayProviders", "MapOverlayManagerObject"},
        {"liveTrackingServices", "QQmlObjectListModelBase"},
        {"livePollingServices", "QQmlObjectListModelBase"},
    };
    QQmlContext *context = m_fixture->engine.rootContext();
    for (const Row &row : table) {
        // An unknown name gives an invalid variant, which unpacks to a null pointer. The check on
        // the next line catches that and prints the name of the row.
        auto *object = context->contextProperty(QLatin1String(row.name)).value<QObject *>();
        QVERIFY2(object, row.name);
        QCOMPARE(object->metaObject()->className(), row.className);
        // As children of the handler these objects are deleted together with it, so none of them
        // outlives its interface lifetime.
        QCOMPARE(object->parent(), &m_fixture->handler);
    }
    GlobalMapHandler &handler = m_fixture->handler;
    // The download queue is the handler's child and no context property: QML reaches it through the
    // objects the handler makes for the pages.
    const QList<QtBackgroundDownloader *> queues =
        handler.findChildren<QtBackgroundDownloader *>(QString(), Qt::FindDirectChildrenOnly);
    // The search is limited to direct children, so a downloader owned by some other object would
    // not be counted. A second queue next to this one fails.
    QCOMPARE(queues.size(), 1);
    QCOMPARE(handler.getBackgroundDownloader(), queues.first());
    // Pages and C++ code must work on the same instance. A second manager published under this
    // name would pass the class and parent checks above but not this one.
    QCOMPARE(context->contextProperty(QStringLiteral("gpsTracks")).value<QObject *>(), handler.getTrackManager());
    QCOMPARE(context->contextProperty(QStringLiteral("mapsList")).value<QObject *>(), handler.getMapManager());
}

// One row for each QML type. The order of the rows is part of the test, because registeredTypes()
// compares each type id with that of the row before it; a new type goes to the place where it is
// registered.
void TestMapHandlerInterface::registeredTypes_data()
{
    QTest::addColumn<QString>("qmlName");
    // Compared for the rows that get an instance. For an uncreatable type, and for
    // DatabaseManagerClass, it just records which class stands behind the name.
    QTest::addColumn<QString>("className");
    // False means that pages may use the name, for enums or property types for instance, while
    // writing it as an element has to be an error.
    QTest::addColumn<bool>("creatable");
    // Creatable, in registration order.
    QTest::newRow("BaseMenuItem") << "BaseMenuItem" << "BaseMenuItem" << true;
    QTest::newRow("MainMenuIds") << "MainMenuIds" << "MainMenuIds" << true;
    QTest::newRow("MapUnitTypes") << "MapUnitTypes" << "MapUnitTypes" << true;
    QTest::newRow("TemperatureUnitTypes") << "TemperatureUnitTypes" << "TemperatureUnitTypes" << true;
    QTest::newRow("GenericDBCategory") << "GenericDBCategory" << "GenericDBCategory" << true;
    QTest::newRow("GpsTrack") << "GpsTrack" << "GpsTrack" << true;
    QTest::newRow("TrackWaypoint") << "TrackWaypoint" << "TrackWaypoint" << true;
    QTest::newRow("BaseMenuItemListModel") << "BaseMenuItemListModel" << "BaseMenuItemListModel" << true;
    QTest::newRow("TrackWaypointItemListModel") << "TrackWaypointItemListModel" << "TrackWaypointItemListModel" << true;
    QTest::newRow("MapFileObject") << "MapFileObject" << "MapFileObject" << true;
    QTest::newRow("MapStyleObject") << "MapStyleObject" << "MapStyleObject" << true;
    QTest::newRow("BackgroundDownloadItem") << "BackgroundDownloadItem" << "BackgroundDownloadItem" << true;
    QTest::newRow("BackgroundDownloadItemModel") << "BackgroundDownloadItemModel" << "BackgroundDownloadItemModel"
                                                 << true;
    QTest::newRow("TripComputerField") << "TripComputerField" << "TripComputerField" << true;
    // Here the QML name and the C++ class differ, which is why the table has a column for each.
    QTest::newRow("TextHandle") << "TextHandle" << "QQuickTextHandle" << true;
    QTest::newRow("SearchResult") << "SearchResult" << "SearchResult" << true;
    QTest::newRow("QmlAudioRecorder") << "QmlAudioRecorder" << "QmlAudioRecorder" << true;
    QTest::newRow("TrackStatsObject") << "TrackStatsObject" << "TrackStatsObject" << true;
    QTest::newRow("TrackSectionStatsModel") << "TrackSectionStatsModel" << "TrackSectionStatsModel" << true;
    QTest::newRow("TrackSection") << "TrackSection" << "TrackSection" << true;
    QTest::newRow("TrackChartObject") << "TrackChartObject" << "TrackChartObject" << true;
    QTest::newRow("LivePollingServiceUser") << "LivePollingServiceUser" << "LivePollingServiceUser" << true;
    QTest::newRow("MapOverlayObject") << "MapOverlayObject" << "MapOverlayObject" << true;
    QTest::newRow("Map3DObject") << "Map3DObject" << "Map3DObject" << true;
    // Uncreatable, in registration order.
    QTest::newRow("AbstractTrackSharingProvider") << "AbstractTrackSharingProvider" << "AbstractTrackSharingProvider"
                                                  << false;
    // Registered without a way to create it from QML; the test expects the component to fail with
    // an error.
    QTest::newRow("MapsforgeStyleSettings") << "MapsforgeStyleSettings" << "MapsforgeStyleSettings" << false;
    QTest::newRow("MapsforgeStyleSettingsEntry") << "MapsforgeStyleSettingsEntry" << "MapsforgeStyleSettingsEntry" << false;
    QTest::newRow("MapsforgeStyleSettingsList") << "MapsforgeStyleSettingsList" << "MapsforgeStyleSettingsList" << false;
    QTest::newRow("AbstractBackgroundDownloader") << "AbstractBackgroundDownloader" << "AbstractBackgroundDownloader"
                                                  << false;
    QTest::newRow("QmlFileDownloaderHelper") << "QmlFileDownloaderHelper" << "QmlFileDownloaderHelper" << false;
    QTest::newRow("AbstractOverlayProvider") << "AbstractOverlayProvider" << "AbstractOverlayProvider" << false;
    QTest::newRow("DBOverlayProvider") << "DBOverlayProvider" << "DBOverlayProvider" << false;
    QTest::newRow("AbstractSearchProvider") << "AbstractSearchProvider" << "AbstractSearchProvider" << false;
    QTest::newRow("AbstractRoutingProvider") << "AbstractRoutingProvider" << "AbstractRoutingProvider" << false;
    QTest::newRow("AbstractAltitudeDataProvider") << "AbstractAltitudeDataProvider" << "AbstractAltitudeDataProvider"
                                                  << false;
    QTest::newRow("AbstractLiveTrackingService") << "AbstractLiveTrackingService" << "AbstractLiveTrackingService"
                                                 << false;
    QTest::newRow("AbstractLivePollingService") << "AbstractLivePollingService" << "AbstractLivePollingService"
                                                << false;
    // Registered by the database.
    QTest::newRow("DatabaseManagerClass") << "DatabaseManagerClass" << "DatabaseManager" << true;
}

// Checks in three steps that the name is registered, that it comes in the expected order, and that
// an element of this type can or cannot be created.
void TestMapHandlerInterface::registeredTypes()
{
    QFETCH(QString, qmlName);
    QFETCH(QString, className);
    QFETCH(bool, creatable);
    // Static, because the function runs anew for each row and the id has to be carried over from
    // the previous one. It starts at -1, below any valid id, so the first row passes, and so does
    // a single row selected on the command line.
    static int previousId = -1;

    // Looks the name up in version 1.0 of the module and gives -1 if it is not there, for example
    // when the type went into another module.
    const int id = qmlTypeId("eu.ombrelin", 1, 0, qmlName.toLatin1().constData());
    QVERIFY2(id >= 0, qPrintable(qmlName));
    // This type is registered by the database and not in the sequence of the others, so its id
    // says nothing about the order. It is neither compared nor remembered.
    if (qmlName != QLatin1String("DatabaseManagerClass")) {
        // Ids grow with each registration, so a type registered earlier than the one in the row
        // above has the smaller id and fails here.
        QVERIFY2(id > previousId, "registered out of order");
        previousId = id;
    }
    if (qmlName == QLatin1String("DatabaseManagerClass"))
        return; // an instance would open a database of its own

    QQmlComponent component(&m_fixture->engine);
    // For GpsTrack this gives a two-line document: the import, then "GpsTrack {}". The text comes
    // from memory, so there is no file to load, and the URL can stay empty because nothing
    // relative is resolved.
    component.setData(QStringLiteral("import eu.ombrelin 1.0\n%1 {}\n").arg(qmlName).toUtf8(), QUrl());
    // create() hands the object to the caller, hence the unique_ptr. It is declared after the
    // component and so destroyed before it. On an error the pointer is null.
    std::unique_ptr<QObject> object(component.create());
    if (creatable) {
        // Prints QML's own error text, which names the cause, such as a type that is missing or
        // cannot be created.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    } else {
        // The id check above has already shown that the name is known, so the failure comes from
        // the type being uncreatable and not from a misspelt name.
        QVERIFY(!object);
        QVERIFY(component.isError());
    }
}

// Lists the writable properties of the handler and the selectedIndex of each manager. A row must
// offer a value that differs from the initial one, since the test counts on a real change: 800
// against 0 for screenWidth, 3 against -1 for selectedSearchResultIndex.
void TestMapHandlerInterface::setterRule_data()
{
    // Either the name of a context property or "GlobalMapHandler", which stands for the handler
    // itself, as that is not looked up in the context.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QByteArray>("property");
    // Has to hold the exact type of the property, because callSetter() builds the slot's signature
    // from it.
    QTest::addColumn<QVariant>("other");

    // Static, because the rows keep its address and are used after this function has returned.
    static MapFileObject map;
    QTest::newRow("screenWidth") << "GlobalMapHandler" << QByteArray("screenWidth") << QVariant(800);
    QTest::newRow("screenHeight") << "GlobalMapHandler" << QByteArray("screenHeight") << QVariant(600);
    // fromValue() keeps the type MapFileObject*. A variant holding a plain QObject* would lead to
    // a signature that no slot has.
    QTest::newRow("mapNormal") << "GlobalMapHandler" << QByteArray("mapNormal") << QVariant::fromValue(&map);
    QTest::newRow("mapOverlay") << "GlobalMapHandler" << QByteArray("mapOverlay") << QVariant::fromValue(&map);
    QTest::newRow("selectedSearchResultIndex") << "GlobalMapHandler" << QByteArray("selectedSearchResultIndex")
                                               << QVariant(3);
    QTest::newRow("gpsTracks.selectedIndex") << "gpsTracks" << QByteArray("selectedIndex") << QVariant(2);
    QTest::newRow("mapsList.selectedIndex") << "mapsList" << QByteArray("selectedIndex") << QVariant(2);
    QTest::newRow("mapStyles.selectedIndex") << "mapStyles" << QByteArray("selectedIndex") << QVariant(2);
    QTest::newRow("overlayProviders.selectedIndex") << "overlayProviders" << QByteArray("selectedIndex")
                                                    << QVariant(2);
}

// The rule for all set_ slots: they return true and emit the notify signal once if the value
// changes; otherwise they return false and stay silent. Three calls show it: the current value, a
// new value, and the same new value again. Without the silence on equal values, two properties
// bound to each other could keep triggering one another.
void TestMapHandlerInterface::setterRule()
{
    QFETCH(QString, objectName);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, other);
    QObject *object = objectName == QLatin1String("GlobalMapHandler")
        ? &m_fixture->handler
        : m_fixture->engine.rootContext()->contextProperty(objectName).value<QObject *>();
    QVERIFY(object);
    const QMetaProperty meta = object->metaObject()->property(object->metaObject()->indexOfProperty(property));
    // Read before the first call and passed back unchanged. This also gives the variant the
    // property's own type, so callSetter() finds the slot even for a null map pointer.
    const QVariant initial = meta.read(object);
    // Created before the first call, so that a signal emitted for an unchanged value is counted
    // too. Taking the signal from the property lets one test serve all rows.
    QSignalSpy changes(object, meta.notifySignal());

    // Set to the opposite of the expected answer, so the false checked below must come from the
    // setter.
    bool changed = true;
    QVERIFY(callSetter(object, "set_" + property, initial, &changed));
    QVERIFY(!changed);
    QCOMPARE(changes.count(), 0);

    // changed is false at this point, so the true checked next is again the setter's own answer.
    QVERIFY(callSetter(object, "set_" + property, other, &changed));
    QVERIFY(changed);
    QCOMPARE(changes.count(), 1);
    // The signal must carry the new value, because handlers in the pages may use its argument
    // instead of reading the property again.
    QCOMPARE(changes.first().first(), other);
    QCOMPARE(meta.read(object), other);

    // The comparison has to be made with the value set last, not with the initial one; a setter
    // that forgot to store the value would fail here or in the reading before it.
    QVERIFY(callSetter(object, "set_" + property, other, &changed));
    QVERIFY(!changed);
    // Still the one signal of the second call.
    QCOMPARE(changes.count(), 1);
}

// Both category models hold the stored categories first and close with one entry that has no row
// in the database. Code that takes the last row for "Undefined" depends on this order.
void TestMapHandlerInterface::categoryModelsEndWithUndefined()
{
    for (const char *name : {"trackCategoryModel", "waypointCategoryModel"}) {
        auto *model = qobject_cast<QQmlObjectListModelBase *>(
            m_fixture->engine.rootContext()->contextProperty(QLatin1String(name)).value<QObject *>());
        QVERIFY(model);
        // At least two entries are required. With the closing entry alone, the loop over the
        // stored ones would run zero times and prove nothing.
        QVERIFY2(model->count() > 1, name); // the stored default categories follow
        // With five entries this is index 4, and the loop below looks at indexes 0 to 3.
        auto *undefined = qobject_cast<GenericDBCategory *>(model->get(model->count() - 1));
        QCOMPARE(undefined->name(), QStringLiteral("Undefined"));
        QCOMPARE(undefined->dbRowId(), qlonglong(-1));
        // Stops before the last entry, whose id of -1 would fail the check. An unsaved category
        // among the stored ones is found here.
        for (int row = 0; row < model->count() - 1; ++row)
            QVERIFY(qobject_cast<GenericDBCategory *>(model->get(row))->dbRowId() > 0);
    }
    auto *waypointModel = qobject_cast<QQmlObjectListModelBase *>(
        m_fixture->engine.rootContext()->contextProperty(QStringLiteral("waypointCategoryModel")).value<QObject *>());
    // A waypoint without a category takes its icon from this entry, so the entry has to carry the
    // icon from the settings. The track model has no such check.
    QCOMPARE(qobject_cast<GenericDBCategory *>(waypointModel->get(waypointModel->count() - 1))->defaultIcon(),
             GlobalSettings::getInstance()->defaultWaypointIcon());
}

// Needs two lifetimes: the first yields the path of the database, the second starts on a style
// table that was emptied in between and has to fill it again.
void TestMapHandlerInterface::emptyStyleTableGetsTheBuiltInStyle()
{
    // Has to be read now, as the handler that knows it is gone after the next line.
    const QString path = m_fixture->handler.getDatabaseManager()->databaseFilePath();
    // The running handler must end before its table is changed from outside. Its style list is
    // already loaded, and the new handler should not be built beside it.
    m_fixture.reset();
    DatabaseTestSupport::execute(path, QStringLiteral("DELETE FROM MAPSTYLES"));

    m_fixture = std::make_unique<MapHandlerFixture>();
    MapStyleManagerObject *styles = m_fixture->handler.getStyleManager();
    // Exactly one style: an empty table leads neither to an empty list nor to a second copy of the
    // built-in one.
    QCOMPARE(styles->count(), 1);
    // The leading ":/" makes it a Qt resource path, so the style is compiled into the program and
    // does not depend on a file on disk.
    QCOMPARE(styles->at(0)->filename(), QStringLiteral(":/osmarender/osmarender.xml"));
    // An id above 0 means that the style was stored as a row and not just added to the list in
    // memory.
    QVERIFY(styles->at(0)->dbRowId() > 0);
    // Reads the table directly, past the manager. A row comes back as its columns joined by a bar,
    // so a style with id 1 would read "1|:/osmarender/osmarender.xml". The id must be the one the
    // object in the list carries, otherwise later changes would go to another row.
    QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT style_id, style_filename FROM MAPSTYLES")),
             QStringList{QStringLiteral("%1|:/osmarender/osmarender.xml").arg(styles->at(0)->dbRowId())});
    // The stored maps are there as well, by name.
    QCOMPARE(m_fixture->handler.getMapManager()->count(), 8);
}

// Two ways from the handler to the pages: a message box is passed on as a signal with the text
// first and the title second, and a reload request saves the settings before the interface is
// rebuilt.
void TestMapHandlerInterface::messagesAndReloadRequest()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    handler.showMessagebox(QStringLiteral("Text"), QStringLiteral("Title"));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first(), (QVariantList{QStringLiteral("Text"), QStringLiteral("Title")}));

    GlobalSettings *settings = GlobalSettings::getInstance();
    // Removes the settings file, so the value found at the end must have been written by the
    // request and not by an earlier test.
    QFile::remove(QSettings().fileName());
    // Changes the value through the settings object; the request that follows must bring it to the
    // store.
    settings->set_trackFilterName(QStringLiteral("stored by the reload request"));
    QSignalSpy reloads(&handler, &GlobalMapHandler::requestAppReloadSignal);
    QVERIFY(handler.requestAppReload());
    QCOMPARE(reloads.count(), 1);
    // Read through a separate QSettings object. Asking GlobalSettings would prove nothing, since
    // it holds the text from the moment it was set.
    QCOMPARE(QSettings().value(QStringLiteral("trackFilterName")).toString(),
             QStringLiteral("stored by the reload request"));
}

// Follows a message from the location manager through the handler to the signal the pages listen
// to. The manager has no message box of its own, so without this connection the user would see
// nothing.
void TestMapHandlerInterface::positionMessagesAreShown()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    // Tests have no default position source: following the position says so.
    handler.getLocationManager()->startTracking();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first(),
             (QVariantList{QStringLiteral("No GPS source found or setup. Make sure that GPS is enabled and setup "
                                          "correctly."),
                           GlobalLanguageHandler::getInstance()->errorTitle()}));
}

// The small helpers pages call for display. The inputs are picked at the edges where a change of
// rounding, integer width or format would show.
void TestMapHandlerInterface::conversionsForQml()
{
    GlobalMapHandler &handler = m_fixture->handler;
    // 1073741824 is 1024 * 1024 * 1024, the first size shown in GB; 1048576 is 1024 * 1024, which
    // gives exactly one MB.
    QCOMPARE(handler.getFilesizeStringFromBytes(1073741824), QStringLiteral("1.00GB"));
    QCOMPARE(handler.getFilesizeStringFromBytes(1048576), QStringLiteral("1.00MB"));
    // One byte below a GB. 1073741823 / 1048576 is 1023.999999, which rounds to 1024.00 with two
    // decimals. The unit is chosen from the byte count before rounding, so the text stays in MB.
    QCOMPARE(handler.getFilesizeStringFromBytes(1073741823), QStringLiteral("1024.00MB"));
    // Opaque red is 0xffff0000, with alpha in the top byte, which is 4294901760. The value does
    // not fit a signed 32-bit int, where it would turn into -65536, so the helpers work with
    // qlonglong.
    QCOMPARE(handler.getIntFromColor(QColor(Qt::red)), Q_INT64_C(4294901760));
    // The lower 32 bits of -1 are 0xffffffff: full alpha and full red, green and blue, that is,
    // opaque white. Negative numbers are therefore valid input.
    QCOMPARE(handler.getColorFromInt(-1), QColor(Qt::white));
    // A colour text without alpha counts as opaque, so the result equals that of QColor(Qt::red)
    // above.
    QCOMPARE(handler.getIntFromColorString(QStringLiteral("#ff0000")), Q_INT64_C(4294901760));
    // The duration is in milliseconds: 3723000 ms are 3723 s, or 3600 + 120 + 3, giving one hour,
    // two minutes and three seconds, each padded to two digits.
    QCOMPARE(handler.getDurationAsString(3723000), QStringLiteral("01:02:03"));
    QCOMPARE(handler.convertLocalFileToUrlString(QStringLiteral("/tmp/x.gpx")), QStringLiteral("file:///tmp/x.gpx"));

    // A full minute in local time, with no seconds or milliseconds. The round trip through text
    // below can return the same number even if the text shows no seconds.
    const qlonglong minute = QDateTime(QDate(2031, 3, 4), QTime(5, 6)).toMSecsSinceEpoch();
    QCOMPARE(handler.getTimeFromDateString(handler.getDateStringFromTime(minute)), minute);
    // Without the time part the date remains. Month and day differ and have one digit each, so
    // swapped fields or missing padding would show.
    QCOMPARE(handler.getDateStringFromTime(minute, false), QStringLiteral("2031-03-04"));

    // Lies in the test's own temporary directory, which is removed at the end even if the deletion
    // below does not work.
    const QString file = m_home.filePath(QStringLiteral("delete-me.txt"));
    QFile created(file);
    QVERIFY(created.open(QIODevice::WriteOnly));
    // Closed before it is deleted, because some platforms refuse to remove a file that is still
    // open.
    created.close();
    QVERIFY(handler.deleteFile(file));
    QVERIFY(!QFile::exists(file));
    // The second call finds no file and must return false, so the result tells a page whether a
    // file was really removed.
    QVERIFY(!handler.deleteFile(file));
}

// Supplies main() with an application object, which the QML engine and the event loop need, and
// runs the class. The moc output is included after it because the class with Q_OBJECT is defined
// in a source file and not in a header.
QTEST_MAIN(TestMapHandlerInterface)
#include "tst_maphandlerinterface.moc"
