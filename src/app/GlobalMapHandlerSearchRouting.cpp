// Place search, "What is here?" and the route workflow of the map handler.

#include "GlobalMapHandler.h"

#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <QQmlObjectListModel.h>
#include <SearchResult.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TripComputerObject.h>
#include <WhatIsHereResult.h>

#include <QDateTime>
#include <QLocale>
#include <QtDebug>

namespace {

/// The first provider of @p providers with the hash @p id, else the first one; null for none.
template <class Provider>
Provider *currentProvider(const QQmlObjectListModel<Provider> *providers, uint id)
{
    for (Provider *provider : providers->toList()) {
        if (provider->hash() == id)
            return provider;
    }
    // Reached when the stored id matches no provider, so the one registered first stands in. The
    // stored id itself is not corrected here.
    return providers->isEmpty() ? nullptr : providers->at(0);
}

} // namespace

// Call this once for each provider: a second call would connect the signals again, and one answer
// would then be handled twice. The order of the calls matters too, as the first provider in the
// list is the fallback of getCurrentSearchProvider.
void GlobalMapHandler::initializeSearchProvider(AbstractSearchProvider *provider)
{
    m_searchProviders->append(provider);
    connect(provider, &AbstractSearchProvider::searchFinished, this, &GlobalMapHandler::searchFinished);
    connect(provider, &AbstractSearchProvider::whatIsHereFinished, this, &GlobalMapHandler::whatIsHereFinished);
    connect(provider, &AbstractSearchProvider::processingCanceled, this, &GlobalMapHandler::processingCanceled);
    connect(provider, &AbstractSearchProvider::progressMessage, this, &GlobalMapHandler::progressMessage);
    m_database->fillDatabaseParameterItem(provider);
}

void GlobalMapHandler::initializeRoutingProvider(AbstractRoutingProvider *provider)
{
    m_routingProviders->append(provider);
    connect(provider, &AbstractRoutingProvider::routeCalculationFinished, this,
            &GlobalMapHandler::routeCalculationFinished);
    // The same two slots serve search and routing providers. They tell them apart by sender(), so
    // the signals have to come straight from the provider and not through a lambda or a relay.
    connect(provider, &AbstractRoutingProvider::processingCanceled, this, &GlobalMapHandler::processingCanceled);
    connect(provider, &AbstractRoutingProvider::progressMessage, this, &GlobalMapHandler::progressMessage);
    m_database->fillDatabaseParameterItem(provider);
}

AbstractSearchProvider *GlobalMapHandler::getCurrentSearchProvider() const
{
    return currentProvider(m_searchProviders, m_settings->lastSearchProviderId());
}

void GlobalMapHandler::setCurrentSearchProvider(AbstractSearchProvider *provider)
{
    // Null is ignored, so the earlier choice stays in the settings.
    if (provider)
        m_settings->set_lastSearchProviderId(provider->hash());
}

AbstractRoutingProvider *GlobalMapHandler::getCurrentRoutingProvider() const
{
    return currentProvider(m_routingProviders, m_settings->lastRoutingProviderId());
}

void GlobalMapHandler::setCurrentRoutingProvider(AbstractRoutingProvider *provider)
{
    if (provider)
        m_settings->set_lastRoutingProviderId(provider->hash());
}

// Starts a search whose answer arrives later in searchFinished. The operation is begun under the
// provider, which is how the answering slot finds it again through sender().
void GlobalMapHandler::searchAddress(const QString &query, const QGeoCoordinate &currentPosition,
                                     const QGeoShape &boundingBox, bool boundToBoundingBox)
{
    AbstractSearchProvider *provider = getCurrentSearchProvider();
    // Refused while the provider still searches: its answer is that search's.
    if (!provider
        || !m_longOperations.begin(NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Searching...")),
                                   provider))
        return;
    // Cleared only after the operation has begun: a refused request must leave the list to the
    // search that is still running.
    m_addressSearchResults->clear();
    // Only a valid rectangle limits the search. A circle, another shape or an invalid rectangle
    // becomes a default QGeoRectangle, which is invalid.
    const QGeoRectangle viewBox = boundingBox.type() == QGeoShape::RectangleType && boundingBox.isValid()
        ? QGeoRectangle(boundingBox)
        : QGeoRectangle();

    // The newest term stands first and ten are kept: with ten stored, the new query makes eleven
    // and the oldest drops out. Repeated queries are not merged, so the same text can fill several
    // places.
    QStringList terms = m_settings->lastSearchTerms();
    terms.prepend(query);
    while (terms.size() > 10)
        terms.removeLast();
    m_settings->set_lastSearchTerms(terms);

    provider->search(query, m_settings->preferedLanguage(), m_settings->nrSearchResults(), currentPosition,
                     viewBox, boundToBoundingBox);
}

QString GlobalMapHandler::getLastSearchQuery() const
{
    // With no terms stored, value(0) yields an empty string where at(0) would be out of range.
    return m_settings->lastSearchTerms().value(0);
}

// Begins its operation under the same provider as searchAddress does, so one provider runs either
// a search or this query, not both. The address results of an earlier search stay as they are.
void GlobalMapHandler::whatIsHere(const QGeoCoordinate &coordinate, int zoom)
{
    AbstractSearchProvider *provider = getCurrentSearchProvider();
    if (!provider
        || !m_longOperations.begin(NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Searching...")),
                                   provider))
        return;
    provider->whatIsHere(coordinate, zoom, m_settings->preferedLanguage());
}

void GlobalMapHandler::searchFinished(const QList<SearchResult *> &results, const QString &message)
{
    // Ended before the outcome is looked at, so that the error paths below release the provider as
    // well.
    m_longOperations.endOperationOf(sender());
    // A message outweighs results: this slot owns the list it receives, so results that came with
    // an error are deleted here. Without an error they pass to m_addressSearchResults.
    if (!message.isEmpty()) {
        qDeleteAll(results);
        showError(message);
        return;
    }
    if (results.isEmpty()) {
        showError(tr("Nothing found."));
        return;
    }
    m_addressSearchResults->append(results);
    Q_EMIT addressSearchFinished();
}

void GlobalMapHandler::whatIsHereFinished(WhatIsHereResult *result, const QString &message)
{
    m_longOperations.endOperationOf(sender());
    // Unlike in searchFinished, a result counts even if a message came with it; the message is
    // only used when there is none.
    if (result) {
        showMessagebox(result->description(), tr("Result"));
        // Deleted by the event loop, not at once, because the signal that delivered the result may
        // still be running.
        result->deleteLater();
    } else {
        showError(message.isEmpty() ? tr("Nothing found.") : message);
    }
}

// Returns the one track that providers fill, reusing it while m_calculatedRoute still points to
// it. A reused track loses its old content and row id and gets a new time; a new one is parented
// to this handler, which holds until storeCalculatedRoute gives it away.
GpsTrack *GlobalMapHandler::prepareRouteTrack()
{
    GpsTrack *route = m_calculatedRoute;
    if (route) {
        route->unload();
        // A negative id stands for a track without a row, which is also how startRecording
        // recognises a new one.
        route->set_dbRowId(-1);
        route->set_time(QDateTime::currentMSecsSinceEpoch());
    } else {
        route = m_trackManager->createNewEmptyTrack(-1);
        route->setParent(this);
        m_calculatedRoute = route;
    }
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(route->time());
    route->set_name(tr("Route ") + QLocale::system().toString(time, QLocale::ShortFormat));
    route->segments.append(new TrackSegment());
    route->set_isTransient(true);
    return route;
}

void GlobalMapHandler::startRouteCalculation(GpsTrack *anchorPoints)
{
    AbstractRoutingProvider *provider = getCurrentRoutingProvider();
    // Refused while the provider still calculates: it fills the one route track.
    if (provider && m_longOperations.operationOf(provider))
        return;
    // Segment borders do not count: segments of three and two points give five anchors, in track
    // order.
    QList<QGeoCoordinate> anchors;
    if (anchorPoints) {
        for (const TrackSegment *segment : anchorPoints->segments) {
            for (const TrackPoint *point : segment->points)
                anchors.append(QGeoCoordinate(point->latitude, point->longitude));
        }
    }
    // Prepared before the anchors are counted, so a request with too few of them still unloads the
    // previous route. It must come after the test for a running calculation, which would otherwise
    // lose the track it is filling.
    GpsTrack *route = prepareRouteTrack();
    if (anchors.size() < 2 || !provider) {
        routeCalculationFinished(nullptr, tr("At least two anchor points are required to calculate a route."));
        return;
    }
    // Begun before the provider is called, so that a provider answering within calculateRoute
    // already has an operation to end. A refusal need not be handled, since the test at the top
    // found none running.
    m_longOperations.begin(NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Searching route...")),
                           provider);
    provider->calculateRoute(anchors, route);
}

// Takes the provider's answer and also the direct call from startRouteCalculation. Success needs
// both a track and an empty message; a track that comes with a message is treated as a failure and
// is not shown.
void GlobalMapHandler::routeCalculationFinished(GpsTrack *track, const QString &message)
{
    m_longOperations.endOperationOf(sender());
    if (!track || !message.isEmpty()) {
        Q_EMIT routeSearchFinished(false);
        showError(message.isEmpty() ? tr("Error while querying route.") : message);
        return;
    }
    // From here on this is the track that saveCalculatedRoute and endRouteInProgress would store.
    m_calculatedRoute = track;
    track->fixTrackDistance();
    track->updateTrackStats(true);
    Q_EMIT routeSearchFinished(true);
    m_trackManager->openGpsTrackInMap(track, true, true);
    m_tripComputer->setCurrentTrack(track);
}

bool GlobalMapHandler::saveCalculatedRoute()
{
    // A local copy is needed because storeCalculatedRoute clears m_calculatedRoute when it
    // succeeds, and the route is still to be opened afterwards.
    GpsTrack *route = m_calculatedRoute;
    if (!route || !storeCalculatedRoute())
        return false;
    m_trackManager->openGpsTrackInMap(route, true, false);
    m_tripComputer->setCurrentTrack(m_trackManager->getCurrentTrack());
    return true;
}

// Needs a calculated route: the pointer is used without a test, and both callers check it first.
// True means the route has a row and belongs to the track list; false means m_calculatedRoute
// still holds it for another try.
bool GlobalMapHandler::storeCalculatedRoute()
{
    GpsTrack *route = m_calculatedRoute;
    // One transaction: a refused store leaves the route as it was, and the next try stores it once.
    if (!storeTracks({route}, {routeNamed(route)},
                     [this, route] { return m_database->fullAddTrack(route); })) {
        showRefusedWrite(tr("Error while storing the route '%1'. The route stays on the map; press the check "
                            "button again to store it.")
                             .arg(route->name()));
        return false;
    }
    // From now on the track list owns the route.
    route->setParent(nullptr);
    m_trackManager->append(route);
    m_trackManager->sortTracks();
    route->set_isTransient(false);
    route->set_isRoute(true);
    // Without this the next calculation would take the stored route for its work track, unload it
    // and reset its row id.
    m_calculatedRoute.clear();
    return true;
}

// False means only that the database refused the route. Having nothing to store counts as success,
// so a caller can read true as leave to go on.
bool GlobalMapHandler::endRouteInProgress()
{
    GpsTrack *route = m_calculatedRoute;
    // Only a route on the map: one taken back to its anchor points was left by the user.
    if (!route || !route->loaded())
        return true;
    if (!storeCalculatedRoute()) {
        qWarning().noquote() << "The route" << route->name() << "is not stored: the database refused it.";
        return false;
    }
    // The next interface shows it as the route, as the check button leaves it.
    m_settings->set_loadedRouteId(route->dbRowId());
    return true;
}

void GlobalMapHandler::unloadCalculatedRouteAndShowRouteAnchorPoints(GpsTrack *anchorTrack)
{
    if (!m_calculatedRoute)
        return;
    // The track is emptied but kept: the next calculation reuses it, and endRouteInProgress sees
    // that it is not loaded and does not store it.
    m_calculatedRoute->unload();
    if (anchorTrack)
        m_trackManager->openGpsTrackInMap(anchorTrack, false, false);
    m_tripComputer->setCurrentTrack(m_trackManager->getCurrentTrack());
}

void GlobalMapHandler::processingCanceled()
{
    // Looked up before it is ended, since the comparison below still needs it. Testing it for
    // being set keeps a sender without an operation from matching an m_elevationOperation that is
    // unset too.
    const LongOperationRunner::Operation cancelled = m_longOperations.operationOf(sender());
    m_longOperations.end(cancelled);
    // A search or a route that was cancelled leaves the altitudes of a track alone.
    if (cancelled && cancelled == m_elevationOperation)
        endElevationTrackFix();
}

void GlobalMapHandler::progressMessage(const QString &message)
{
    // A provider's progress, in its words: no job does it, so the end never names it.
    m_longOperations.setWork(m_longOperations.operationOf(sender()), NamedWork::asWritten(message));
}
