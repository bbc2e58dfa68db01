// Construction, data loading and teardown of the map handler.

#include "GlobalMapHandler.h"

#include "DrawingTrackPoint.h"
#include "EndClock.h"
#include "EndingNotice.h"
#include "IconModelEntry.h"
#include "LeftoverFiles.h"
#include "MapManagerObject.h"
#include "MapOverlayManagerObject.h"
#include "MapStyleManagerObject.h"
#include "TrackManagerObject.h"

#include <BackgroundNetworkThread.h>
#include <BluetoothManager.h>
#include <DatabaseManager.h>
#include <GenericDBCategory.h>
#include <GlobalAppStyle.h>
#include <GlobalImageProvider.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GpsiesLiveTrackingService.h>
#include <LocationManager.h>
#include <MapQuestAltitudeProvider.h>
#include <MapQuestRoutingProvider.h>
#include <NominatimSearchProvider.h>
#include <OSRMRoutingProvider.h>
#include <OnlineLivePollingService.h>
#include <OnlineLiveTrackingService.h>
#include <QQmlObjectListModel.h>
#include <QtBackgroundDownloader.h>
#include <SRTMAltitudeProvider.h>
#include <SearchResult.h>
#include <TripComputerObject.h>
#include <UnstoredWork.h>

#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtDebug>

#include <algorithm>

GlobalMapHandler::GlobalMapHandler(GlobalSettings *settings, MapUnitsHandler *unitsHandler,
                                   QQmlApplicationEngine *engine, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_unitsHandler(unitsHandler)
    , m_engine(engine)
    // Children: their retries wait while the end's last writes do (LastWrites), which store the same tracks.
    , m_refusedTrackStores(this)
    , m_refusedEdits(this)
    , m_earlierWorkStore(this)
    , m_longOperations(this)
    , m_lastWrites(this, qobject_cast<GlobalAppStyle *>(settings->getPtrGlobalAppStyle()))
{
    connect(this, &GlobalMapHandler::signal_mapDeleted, this, &GlobalMapHandler::mapDeleted);

    m_database = new DatabaseManager(m_settings->mainDatabasePath(), this);
    publish("DatabaseManager", m_database);
    // Once, the first time: from then on what the database refuses waits in memory only.
    m_database->unstoredWork().setRefusalHandler([handler = QPointer<GlobalMapHandler>(this)](const QString &why) {
        if (!handler)
            return;
        QMetaObject::invokeMethod(
            handler,
            [handler, why] {
                // At the end, the end's notice names what it could not keep, and why.
                if (handler && !handler->m_lastWrites.hasBegun())
                    handler->showError(
                        tr("Work that the database refuses cannot be kept for the next start: %1 It is held in "
                           "memory only until the database is free; should Ombrelin end before, the next start "
                           "names what was lost.")
                            .arg(why));
            },
            Qt::QueuedConnection);
    });

    m_locationManager = new LocationManager(this, m_settings, m_database, this);
    publish("LocationManager", m_locationManager);
    m_locationManager->setGeoSource(m_settings->gpsSource());
    connect(m_locationManager, &AbstractLocationManager::locationError, this, &GlobalMapHandler::locationError);

    m_imageProvider = new GlobalImageProvider();
    m_engine->addImageProvider(QStringLiteral("buffered"), m_imageProvider);

    // Continues the downloads of the last run at once.
    m_backgroundDownloader = new QtBackgroundDownloader(m_database, this);
    connect(m_backgroundDownloader, &AbstractBackgroundDownloader::downloadItemFinished, this,
            &GlobalMapHandler::backgroundDownloadItemFinished);

    m_tripComputer = new TripComputerObject(this, m_settings, this);
    publish("TripComputerObject", m_tripComputer);

    m_trackCategories = createCategoryModel("trackCategoryModel", QString());
    m_waypointCategories =
        createCategoryModel("waypointCategoryModel", m_settings->defaultWaypointIcon());
    connect(m_trackCategories, &QQmlObjectListModelBase::countChanged, this,
            &GlobalMapHandler::repopulateTrackCategoryLookupTable);
    connect(m_waypointCategories, &QQmlObjectListModelBase::countChanged, this,
            &GlobalMapHandler::repopulateWaypointCategoryLookupTable);
    // Filled now, so that a lookup finds "Undefined" even while no category is stored.
    repopulateTrackCategoryLookupTable();
    repopulateWaypointCategoryLookupTable();

    m_trackManager = new TrackManagerObject(this, this);
    publish("gpsTracks", m_trackManager);

    m_drawingTrackPoints = new QQmlObjectListModel<DrawingTrackPoint>(this);
    publish("drawingTrackPoints", m_drawingTrackPoints);

    m_mapManager = new MapManagerObject(this);
    publish("mapsList", m_mapManager);

    m_styleManager = new MapStyleManagerObject(this);
    publish("mapStyles", m_styleManager);

    m_searchProviders = new QQmlObjectListModel<AbstractSearchProvider>(this);
    publish("searchProviders", m_searchProviders);
    m_addressSearchResults = new QQmlObjectListModel<SearchResult>(this);
    publish("addressSearchResults", m_addressSearchResults);
    m_elevationProviders = new QQmlObjectListModel<AbstractAltitudeDataProvider>(this);
    publish("elevationProviders", m_elevationProviders);
    m_routingProviders = new QQmlObjectListModel<AbstractRoutingProvider>(this);
    publish("routingProviders", m_routingProviders);

    m_overlayManager = new MapOverlayManagerObject(this);
    publish("overlayProviders", m_overlayManager);

    m_liveTrackingServices = new QQmlObjectListModel<AbstractLiveTrackingService>(this);
    publish("liveTrackingServices", m_liveTrackingServices);
    m_livePollingServices = new QQmlObjectListModel<AbstractLivePollingService>(this);
    publish("livePollingServices", m_livePollingServices);

    initializeData();

    m_iconsModel = new QQmlObjectListModel<IconModelEntry>(this);
    publish("iconsModel", m_iconsModel);
    m_iconListing = m_longOperations.startJob(
        [iconFolder = m_settings->defaultIconPath()] { return fillIconList(iconFolder); });
    m_iconListingPending = true;

    m_bluetoothManager = new BluetoothManager(m_settings, m_locationManager, m_database, m_engine.data(), this);
    connect(m_bluetoothManager, &BluetoothManager::showMessageBox, this,
            &GlobalMapHandler::showGlobalMessageBox);
    connect(m_settings, &GlobalSettings::enableBluetoothChanged, m_bluetoothManager,
            &BluetoothManager::changeBluetoothState);
    m_backgroundNetworkThread = new BackgroundNetworkThread(m_settings, this);
    connect(m_settings, &GlobalSettings::backgroundBulkUploadIntervalChanged, this,
            &GlobalMapHandler::checkAndStartLiveTracking);
    connect(m_locationManager, &AbstractLocationManager::isRecordingChanged, this,
            &GlobalMapHandler::checkAndStartLiveTracking);
    // A recording that ends without the Stop button (its source failed) is stored as the button stores it.
    connect(m_locationManager, &AbstractLocationManager::isRecordingChanged, this, [this](bool recording) {
        if (recording)
            m_recordingNotStopped = true;
        else if (m_recordingNotStopped)
            storeEndedRecording();
    });
    connect(m_settings, &GlobalSettings::languageChanged, this, &GlobalMapHandler::retranslateDefaultNames);
    // The filters' distances are numbers of the unit that the filter pages name, whichever it is.
    // The units handler, made before this handler, has taken the new unit when this runs.
    connect(m_settings, &GlobalSettings::mapUnitChanged, this, &GlobalMapHandler::refreshFiltersInForce);
}

GlobalMapHandler::~GlobalMapHandler()
{
    const bool drawingEnded = endWorkInProgress();
    // The sensor thread calls the location manager and the database, which
    // as older children would otherwise go first.
    delete m_bluetoothManager;
    // The engine owned the image provider: when it went first, the overlay
    // sources, which go with this handler, must not use it.
    if (!m_engine)
        removeGlobalImageProvider();
    m_longOperations.waitForJobs();

    if (databaseReplaced()) {
        qDebug() << "The database was replaced: unsaved track changes are dropped.";
        return;
    }
    const QList<GpsTrack *> unsaved = unsavedTracks();
    QVector<NamedWork> stored;
    for (const GpsTrack *track : unsaved)
        stored << changesOf(track);
    m_lastWrites.setStored(NamedWork::texts(stored));
    // One write for all of them: stored together, or each kept for the next start.
    if (!unsaved.isEmpty())
        storeTracks(unsaved, stored, [this, unsaved] { return m_database->fullAddTracks(unsaved); });
    if (!drawingEnded && m_drawingTrack)
        qWarning().noquote() << "The drawing of the track" << m_drawingTrack->name()
                             << "is not stored: the database refused it.";
    keepNotesOfTheEnd();
    m_lastWrites.showResult(m_database->unstoredWork().refusal());
}

void GlobalMapHandler::keepNotesOfTheEnd()
{
    // The next start tells what was not done, with what it stores; each as
    // soon as it is known, so that a process ended before its teardown keeps it.
    UnstoredWork &unstored = m_database->unstoredWork();
    const QVector<NamedWork> notDone = m_lastWrites.notDone();
    for (; m_notesKept.refused < notDone.size(); ++m_notesKept.refused)
        unstored.keepNote(notDone.at(m_notesKept.refused));
    const QVector<NamedWork> unfinished = m_lastWrites.unfinished();
    for (; m_notesKept.unfinished < unfinished.size(); ++m_notesKept.unfinished)
        unstored.keepNote(unfinished.at(m_notesKept.unfinished), UnstoredWork::NoteReason::Unfinished);
}

bool GlobalMapHandler::storeTracks(const QList<GpsTrack *> &tracks, const QVector<NamedWork> &what,
                                   const std::function<bool()> &write)
{
    UnstoredWork &unstored = m_database->unstoredWork();
    // Taken before a write at the end, which runs apart and gives the records their ids meanwhile.
    QVector<UnstoredWork::TrackRecord> records;
    for (int i = 0; m_lastWrites.hasBegun() && i < tracks.size(); ++i)
        records << UnstoredWork::recordOf(*tracks.at(i), what.value(i));
    QVector<bool> kept(tracks.size(), false);
    const bool stored = m_lastWrites.write(write, [&] {
        for (int i = 0; i < tracks.size(); ++i)
            kept[i] = unstored.keep(records.isEmpty() ? UnstoredWork::recordOf(*tracks.at(i), what.value(i))
                                                      : records.at(i));
    });
    if (stored) {
        // Kept while the write was under way: the database has it all the same.
        for (const GpsTrack *track : tracks)
            unstored.trackStored(*track);
    } else if (m_lastWrites.hasBegun()) {
        for (int i = 0; i < tracks.size(); ++i) {
            m_lastWrites.notStored(what.value(i), kept.at(i));
            if (!kept.at(i))
                qWarning().noquote() << "Lost, the database refused it and it could not be kept:"
                                     << what.value(i).text();
        }
    }
    return stored;
}

bool GlobalMapHandler::endWorkInProgress()
{
    // What was read before the database was replaced is not written into the new content.
    if (databaseReplaced()) {
        endTrackDrawing();
        return true;
    }
    // The end's time, from the user's request: the writes wait for the
    // database for the most of it, and the notice names what they could not
    // store in the rest (LastWrites).
    m_lastWrites.begin(EndClock::askedAt().value_or(std::chrono::steady_clock::now()),
                       DatabaseManager::lockWaits().ending);
    m_database->beginFinalWrites(m_lastWrites.deadline());
    endRequestsUnderWay();
    takeInHandedOverFiles();
    m_lastWrites.setStored(workInProgressToStore() + NamedWork::texts(workUnderWay()));
    if (m_locationManager->isRecording())
        stopRecording();
    endRouteInProgress();
    const bool drawingEnded = endDrawingInProgress();
    if (m_mapPositionKeptForEnd)
        storeLastMapPosition();
    m_refusedEdits.storeAtEnd(m_lastWrites);
    finishJobsUnderWay();
    keepNotesOfTheEnd();
    return drawingEnded;
}

QVector<NamedWork> GlobalMapHandler::workUnderWay() const
{
    QVector<NamedWork> underWay;
    for (const NamedWork &work : m_longOperations.workUnderWay() + m_trackManager->waitingWork()) {
        if (!work.isEmpty() && !underWay.contains(work))
            underWay << work;
    }
    return underWay;
}

void GlobalMapHandler::finishJobsUnderWay()
{
    // Once: a later call of the same end finds it done or named.
    if (std::exchange(m_workUnderWayEnded, true))
        return;
    const auto deadline = m_lastWrites.deadline();
    // A job's own wait for the database ends with the writes' (beginFinalWrites()); it is told a moment later.
    const auto collected = deadline + LastWrites::resultTime(DatabaseManager::lockWaits().ending) / 4;
    for (;;) {
        if (m_longOperations.hasClosings()) {
            // Their writes are the window's: they come once the database is
            // free, so that this thread does not wait in them, and the notice
            // counts down meanwhile.
            m_lastWrites.write([database = m_database] { return database->awaitWritable(); });
            for (const NamedWork &refused : m_longOperations.runClosings())
                m_lastWrites.notStored(refused, false);
        }
        // Taking in a result begins the work that waited its turn.
        const QList<LongOperationRunner::Job> jobs = m_longOperations.unfinishedJobs();
        if (jobs.isEmpty() || std::chrono::steady_clock::now() >= collected)
            break;
        m_lastWrites.setStored(NamedWork::texts(workUnderWay()));
        m_lastWrites.write([jobs, collected] { return LongOperationRunner::waitFor(jobs, collected); });
    }
    // What is left, running or waiting its turn, is not done.
    for (const NamedWork &work : workUnderWay())
        m_lastWrites.notFinished(work);
}

QStringList GlobalMapHandler::workInProgressToStore() const
{
    QStringList stored;
    const GpsTrack *recorded = m_locationManager->isRecording() ? m_trackManager->getCurrentTrack() : nullptr;
    if (recorded)
        stored << recordedTrack(recorded).text();
    if (m_drawingTrack && !m_drawingTrack->isTransient())
        stored << drawingOf(m_drawingTrack).text();
    if (m_calculatedRoute && m_calculatedRoute->loaded())
        stored << routeNamed(m_calculatedRoute).text();
    const QList<MapFileObject *> maps = m_mapManager->toList();
    if (m_mapPositionKeptForEnd && std::any_of(maps.cbegin(), maps.cend(), [this](const MapFileObject *map) {
            return isShownInALayer(map);
        }))
        stored << mapView().text();
    stored << NamedWork::texts(m_refusedEdits.waiting());
    // Stored by the teardown, in the same time: the user learns of them while the end waits.
    for (const GpsTrack *track : unsavedTracks()) {
        if (track != recorded)
            stored << changesOf(track).text();
    }
    return stored;
}

QList<GpsTrack *> GlobalMapHandler::unsavedTracks() const
{
    QList<GpsTrack *> unsaved;
    for (GpsTrack *track : m_trackManager->toList()) {
        // A drawing refused by the database holds removed points whose rows only its finish deletes.
        if (track->loaded() && track->unsafedChanges() && track != m_drawingTrack)
            unsaved << track;
    }
    return unsaved;
}

NamedWork GlobalMapHandler::changesOf(const GpsTrack *track)
{
    return {"GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "the changes of the track \"%1\""),
            {track->name()}};
}

NamedWork GlobalMapHandler::recordedTrack(const GpsTrack *track)
{
    return {"GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "the recorded track \"%1\""), {track->name()}};
}

NamedWork GlobalMapHandler::drawingOf(const GpsTrack *track)
{
    return {"GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "the drawing of the track \"%1\""),
            {track->name()}};
}

NamedWork GlobalMapHandler::routeNamed(const GpsTrack *route)
{
    return {"GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "the route \"%1\""), {route->name()}};
}

NamedWork GlobalMapHandler::mapView()
{
    return {"GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "the view of the map")};
}

void GlobalMapHandler::endRequestsUnderWay()
{
    for (AbstractSearchProvider *provider : m_searchProviders->toList())
        provider->cancelRequest();
    for (AbstractRoutingProvider *provider : m_routingProviders->toList())
        provider->cancelRequest();
    for (AbstractAltitudeDataProvider *provider : m_elevationProviders->toList())
        provider->cancelRequest();
    endElevationTrackFix();
}

bool GlobalMapHandler::databaseReplaced() const
{
    // A track read before the database was replaced by an import belongs to
    // the old content: writing it now would put it into the new one.
    return m_database->contentGeneration() != m_loadedContentGeneration;
}

QQmlObjectListModel<GenericDBCategory> *
GlobalMapHandler::createCategoryModel(const char *name, const QString &undefinedIcon)
{
    auto *model = new QQmlObjectListModel<GenericDBCategory>(this);
    // Stands for "no category": never stored, never deleted.
    m_undefinedCategoryName = tr("Undefined");
    model->append(new GenericDBCategory(m_undefinedCategoryName, undefinedIcon, -1));
    publish(name, model);
    return model;
}

void GlobalMapHandler::retranslateDefaultNames()
{
    const QString undefined = tr("Undefined");
    for (const QQmlObjectListModel<GenericDBCategory> *model : {m_trackCategories, m_waypointCategories}) {
        for (GenericDBCategory *category : model->toList()) {
            if (category->dbRowId() < 0 && category->name() == m_undefinedCategoryName)
                category->set_name(undefined);
        }
    }
    m_undefinedCategoryName = undefined;
    for (AbstractLiveTrackingService *service : m_liveTrackingServices->toList())
        service->retranslateDefaultName();
    for (AbstractLivePollingService *service : m_livePollingServices->toList())
        service->retranslateDefaultName();
}

void GlobalMapHandler::publish(const char *name, QObject *object)
{
    m_engine->rootContext()->setContextProperty(QLatin1String(name), object);
}

void GlobalMapHandler::initializeData()
{
    m_loadedContentGeneration = m_database->contentGeneration();

    // In the database's order (by name), above the pseudo-category.
    QList<GenericDBCategory *> categories;
    bool categoriesRead = m_database->getGenericCategories(categories, DatabaseManager::CategoryTrack);
    m_trackCategories->prepend(categories);
    categories.clear();
    categoriesRead = m_database->getGenericCategories(categories, DatabaseManager::CategoryWaypoint) && categoriesRead;
    m_waypointCategories->prepend(categories);
    // Lists that could not be read say nothing about what is gone.
    if (categoriesRead)
        forgetMissingCategories();

    // Before the tracks are read: they are read with it.
    storeEarlierWork();
    m_database->getTracks(*m_trackManager, -1);
    m_trackManager->sortTracks();
    m_trackManager->removeDrawingLeftEmpty();

    // What the end of an earlier run left half done belongs to nothing.
    LeftoverFiles::removeAll(m_settings->dataFolders(),
                             {m_settings->getDefaultExportDirectory(), m_settings->lastTrackExportPath(),
                              QFileInfo(m_database->databaseFilePath()).absolutePath()},
                             *m_database);
    m_database->getMapStyles(*m_styleManager, -1);
    if (m_styleManager->isEmpty())
        m_styleManager->append(builtInStyle());

    if (m_database->getMaps(*m_mapManager, -1))
        dropGoneMultiMapMembers();

    // The order of the lists is the order of the fallback to the first provider.
    initializeSearchProvider(new NominatimSearchProvider());
    initializeElevationProvider(new SRTMAltitudeProvider(m_settings->elevationDataCachePath()));
    initializeElevationProvider(new MapQuestAltitudeProvider());
    initializeRoutingProvider(new OSRMRoutingProvider());
    initializeRoutingProvider(new MapQuestRoutingProvider());

    // The list order is the order in which the position manager offers points.
    initializeLiveTrackingService(new OnlineLiveTrackingService(m_settings));
    initializeLiveTrackingService(new GpsiesLiveTrackingService(m_settings));
    loadOverlayLibrary();
}

void GlobalMapHandler::storeEarlierWork()
{
    const DatabaseManager::EarlierWork work = m_database->storeUnstoredWork();
    m_earlierRunKeptWork =
        !work.stored.isEmpty() || !work.notDone.isEmpty() || !work.unfinished.isEmpty() || !work.waiting.isEmpty()
        || !work.dropped.isEmpty() || !work.unreadable.isEmpty();
    const QString success = GlobalLanguageHandler::getInstance()->successTitle();
    const QString error = GlobalLanguageHandler::getInstance()->errorTitle();
    tellEarlierWork(tr("Stored what the last run of Ombrelin could not store:"), work.stored, success);
    tellEarlierWork(tr("Not done by the last run of Ombrelin, the database refused it:"), work.notDone, error);
    tellEarlierWork(tr("Not done by the last run of Ombrelin, it was still running when that run ended:"),
                    work.unfinished, error);
    tellDroppedWork(work.dropped);
    const QString unreadable = tr("Kept by an earlier run of Ombrelin but unreadable in its file, and dropped:");
    tellEarlierWork(unreadable, work.unreadable, error);
    tellEarlierWork(tr("Not stored yet, another program holds the database. Kept beside the database and stored "
                       "as soon as it is free:"),
                    work.waiting, error);
    if (work.waiting.isEmpty())
        return;
    m_earlierWorkStore.write(m_database, QStringLiteral("the work that earlier runs kept"),
                             [this, success, error, unreadable] {
        const DatabaseManager::EarlierWork later = m_database->storeUnstoredWork();
        tellEarlierWork(tr("Stored now that the database is free:"), later.stored, success);
        tellDroppedWork(later.dropped);
        tellEarlierWork(unreadable, later.unreadable, error);
        if (!later.stored.isEmpty())
            showStoredTracksAnew();
        if (m_windowIsThere)
            showEarlierWorkMessages();
        return later.waiting.isEmpty();
    });
}

void GlobalMapHandler::tellDroppedWork(const QStringList &lines)
{
    tellEarlierWork(tr("Not stored by the last run of Ombrelin: what it changed has been deleted since:"), lines,
                    GlobalLanguageHandler::getInstance()->errorTitle());
}

void GlobalMapHandler::tellEarlierWork(const QString &heading, const QStringList &lines, const QString &title)
{
    if (!lines.isEmpty())
        m_earlierWorkMessages.append({EndingNotice::listed(heading, lines), title});
}

void GlobalMapHandler::showStoredTracksAnew()
{
    QList<GpsTrack *> read;
    if (!m_database->getTracks(read, -1)) {
        qDeleteAll(read);
        return;
    }
    QHash<qlonglong, GpsTrack *> listed;
    for (GpsTrack *track : m_trackManager->toList()) {
        if (track->dbRowId() > 0)
            listed.insert(track->dbRowId(), track);
    }
    const GpsTrack *recorded = m_locationManager->isRecording() ? m_trackManager->getCurrentTrack() : nullptr;
    QList<GpsTrack *> added;
    for (GpsTrack *stored : qAsConst(read)) {
        GpsTrack *track = listed.value(stored->dbRowId());
        if (!track) {
            added.append(stored);
            continue;
        }
        // Its fields as the kept changes made them, unless the user changed them again in this run.
        if (!m_refusedEdits.isWaiting(track) && !track->unsafedChanges()) {
            track->set_name(stored->name());
            track->set_description(stored->description());
            track->set_cat_activity_id(stored->cat_activity_id());
            track->set_color(stored->color());
            track->set_line_width(stored->line_width());
            track->set_opacity(stored->opacity());
        }
        const bool differs = track->duration() != stored->duration() || track->distance() != stored->distance();
        if (differs && track != recorded && track != m_drawingTrack && !track->unsafedChanges()) {
            track->set_duration(stored->duration());
            track->set_distance(stored->distance());
            // Its points too, as stored now.
            if (track->loaded())
                m_trackManager->openGpsTrackInMap(track, track->isRoute());
        }
        delete stored;
    }
    if (!added.isEmpty()) {
        m_trackManager->prepend(added);
        m_trackManager->sortTracks();
    }
}

void GlobalMapHandler::showEarlierWorkMessages()
{
    for (const auto &message : qAsConst(m_earlierWorkMessages))
        showMessagebox(message.first, message.second);
    m_earlierWorkMessages.clear();
}

void GlobalMapHandler::uiIsInitialized()
{
    reopenTracksOfLastSession();
    reloadOverlaysOfLastSession();
    m_windowIsThere = true;
    showEarlierWorkMessages();

    {
        QMutexLocker locker(&s_mutex);
        s_isInitialized = true;
        releaseWaitingEvents();
    }

    // Now, so that the main window is there to draw the users of a service its options enable.
    initializeLivePollingService(new OnlineLivePollingService());
}

bool GlobalMapHandler::requestAppReload()
{
    // The position source goes with the interface: the recording would end unasked.
    if (m_locationManager->isRecording()) {
        showError(tr("The window is not built anew while a track is being recorded. Stop the recording first."));
        return false;
    }
    // The drawing and the calculated route would end with the interface; when the database refuses them, they go
    // on here.
    if (!databaseReplaced() && (!endDrawingInProgress() || !endRouteInProgress()))
        return false;
    m_settings->saveSettings();
    Q_EMIT requestAppReloadSignal();
    return true;
}

void GlobalMapHandler::removeGlobalImageProvider()
{
    for (AbstractOverlayProvider *provider : m_overlayManager->toList())
        provider->removeGlobalImageProvider();
}
