// The elevation bridge: the current elevation provider, the altitude of a
// point or of a track, and the SRTM height files on disk.

#include "GlobalMapHandler.h"

#include <AbstractAltitudeDataProvider.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <QQmlObjectListModel.h>
#include <SRTMAltitudeProvider.h>
#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <cmath>

namespace {

/// The first SRTM provider of @p providers; null for none.
SRTMAltitudeProvider *firstSRTMProvider(const QQmlObjectListModel<AbstractAltitudeDataProvider> *providers)
{
    for (AbstractAltitudeDataProvider *provider : providers->toList()) {
        if (auto *srtm = qobject_cast<SRTMAltitudeProvider *>(provider))
            return srtm;
    }
    return nullptr;
}

/// Latitude and longitude of every point of @p track, segment by segment.
QList<QGeoCoordinate> pointsOf(const GpsTrack *track)
{
    QList<QGeoCoordinate> points;
    for (const TrackSegment *segment : track->segments) {
        for (const TrackPoint *point : segment->points)
            points.append(QGeoCoordinate(point->latitude, point->longitude));
    }
    return points;
}

/// Whether @p height is one: NoHeight and below, and NaN, are none.
bool isHeight(float height)
{
    return height > AbstractAltitudeDataProvider::NoHeight;
}

/**
 * The height files of the @p points that got no height in @p heights, each
 * once, in order, when @p provider reads height files; else none.
 */
QStringList missingHeightFiles(const QObject *provider, const QVector<float> &heights,
                               const QList<QGeoCoordinate> &points)
{
    QStringList names;
    if (!qobject_cast<const SRTMAltitudeProvider *>(provider))
        return names;
    for (int i = 0; i < points.size() && i < heights.size(); ++i) {
        const QString name = SRTMAltitudeProvider::getFilename(points.at(i));
        if (!isHeight(heights.at(i)) && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

void GlobalMapHandler::initializeElevationProvider(AbstractAltitudeDataProvider *provider)
{
    m_elevationProviders->append(provider);
    connect(provider, &AbstractAltitudeDataProvider::altitudeReady, this, &GlobalMapHandler::altitudeReady);
    connect(provider, &AbstractAltitudeDataProvider::processingCanceled, this, &GlobalMapHandler::processingCanceled);
    connect(provider, &AbstractAltitudeDataProvider::progressMessage, this, &GlobalMapHandler::progressMessage);
    m_database->fillDatabaseParameterItem(provider);
}

AbstractAltitudeDataProvider *GlobalMapHandler::getCurrentElevationDataProvider() const
{
    for (AbstractAltitudeDataProvider *provider : m_elevationProviders->toList()) {
        if (provider->hash() == m_settings->lastElevationDataProviderId())
            return provider;
    }
    return m_elevationProviders->isEmpty() ? nullptr : m_elevationProviders->at(0);
}

void GlobalMapHandler::setCurrentElevationDataProvider(AbstractAltitudeDataProvider *provider)
{
    if (provider)
        m_settings->set_lastElevationDataProviderId(provider->hash());
}

bool GlobalMapHandler::sendElevationRequest(AbstractAltitudeDataProvider *provider, ElevationRequest kind,
                                            const QList<QGeoCoordinate> &points, const NamedWork &work)
{
    if (!provider)
        return false;
    m_elevationOperation = m_longOperations.begin(work, provider);
    m_elevationRequestType = kind;
    m_elevationRequestPoints = points;
    return true;
}

void GlobalMapHandler::getAltitude(const QGeoCoordinate &coordinate)
{
    if (elevationRequestRuns())
        return;
    AbstractAltitudeDataProvider *provider = getCurrentElevationDataProvider();
    if (sendElevationRequest(
            provider, ElevationRequest::Point, {coordinate},
            NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Getting altitude data..."))))
        provider->getAltitude(coordinate);
}

void GlobalMapHandler::getAltitudeDataForTrack(GpsTrack *track)
{
    if (!track) {
        qWarning("GlobalMapHandler::getAltitudeDataForTrack: no track given");
        return;
    }
    if (elevationRequestRuns())
        return;
    if (track->loaded()) {
        track->update_requiresUnload(false);
    } else {
        m_database->fillTrack(track, true);
        track->finializeTrack();
        track->update_requiresUnload(true);
    }
    const QList<QGeoCoordinate> points = pointsOf(track);
    AbstractAltitudeDataProvider *provider = getCurrentElevationDataProvider();
    if (!sendElevationRequest(
            provider, ElevationRequest::Track, points,
            NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Getting altitude data..."))))
        return;
    m_elevationTrack = track;
    provider->getAltitude(points);
}

void GlobalMapHandler::downloadSRTMDataForRegion(const QGeoShape &boundingBox)
{
    if (elevationRequestRuns())
        return;
    SRTMAltitudeProvider *provider = firstSRTMProvider(m_elevationProviders);
    // The provider that downloads is the one a cancel has to reach, whichever provider is current.
    const QList<QGeoCoordinate> points = boundingBox.type() == QGeoShape::RectangleType
        ? SRTMAltitudeProvider::pointsForRegion(QGeoRectangle(boundingBox))
        : QList<QGeoCoordinate>();
    if (sendElevationRequest(
            provider, ElevationRequest::Download, points,
            NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Downloading SRTM data..."))))
        provider->downloadData(boundingBox);
}

void GlobalMapHandler::deleteDownloadedSRTMData()
{
    if (SRTMAltitudeProvider *provider = firstSRTMProvider(m_elevationProviders))
        provider->deleteDownloadedData();
}

QString GlobalMapHandler::getSpaceConsumedByOfflineElevationDataAsString() const
{
    qint64 bytes = 0;
    const QFileInfoList files = QDir(m_settings->elevationDataCachePath())
                                    .entryInfoList({QStringLiteral("*.hgt")}, QDir::Files);
    for (const QFileInfo &file : files)
        bytes += file.size();
    return m_settings->interfaceNotation().fileSize(bytes);
}

void GlobalMapHandler::altitudeReady(const QVector<float> &altitude, const QList<QGeoCoordinate> &coordinates,
                                     const QString &error)
{
    // One slot answers every kind of request: an answer to an earlier request
    // (its points differ from the newest one's) must not be taken for the
    // newest, least of all written into a track.
    if (!altitude.isEmpty() && coordinates != m_elevationRequestPoints) {
        qWarning() << "Dropping an elevation answer for" << coordinates.size()
                   << "points that belongs to an earlier request";
        return;
    }
    m_longOperations.end(m_elevationOperation);
    GlobalLanguageHandler *language = GlobalLanguageHandler::getInstance();
    if (altitude.isEmpty()) {
        showError(error.isEmpty() ? tr("Nothing found.") : error);
        return;
    }
    // An answer without heights is no success: the message names the height files that were missing.
    const QStringList missing = missingHeightFiles(sender(), altitude, coordinates);
    // Beside the heights the answer may tell why files are missing (their downloads failed).
    QString missingText = missing.isEmpty()
                              ? QString()
                              : tr("Missing height files: %1.").arg(GlobalLanguageHandler::quotedNames(missing));
    if (!missingText.isEmpty() && !error.isEmpty())
        missingText += QLatin1Char('\n') + error;
    const auto withMissing = [&missingText](const QString &message) {
        return missingText.isEmpty() ? message : message + QLatin1Char('\n') + missingText;
    };
    switch (m_elevationRequestType) {
    case ElevationRequest::Point:
        if (!isHeight(altitude.first())) {
            showError(withMissing(tr("No altitude is known for this point.")));
            break;
        }
        showMessagebox(tr("Altitude: %1%2")
                           .arg(m_unitsHandler->notation().significant(
                                    m_unitsHandler->convertFromMeters(altitude.first()), 6),
                                m_unitsHandler->getShortDistanceString()),
                       language->successTitle());
        break;
    case ElevationRequest::Track:
        if (m_elevationTrack)
            fixTrackAltitudesInternal(altitude, m_elevationTrack, missingText);
        break;
    case ElevationRequest::Download:
        if (!missing.isEmpty())
            showError(withMissing(tr("Not all height data could be downloaded.")));
        else if (!error.isEmpty())
            showError(tr("Download finished with status: '%1'.").arg(error));
        else
            showMessagebox(tr("Downloaded data."), language->successTitle());
        break;
    }
}

void GlobalMapHandler::fixTrackAltitudesInternal(const QVector<float> &altitudes, GpsTrack *track,
                                                 const QString &missingText)
{
    int i = 0;
    int written = 0;
    int points = 0;
    // The points' altitudes before, for a store the database refuses.
    QVector<QPair<TrackPoint *, float>> before;
    for (TrackSegment *segment : track->segments) {
        points += segment->points.size();
        for (TrackPoint *point : segment->points) {
            if (i >= altitudes.size()) {
                qWarning("fixTrackAltitudesInternal(): altitude and number of points do not match!");
                break;
            }
            // No height (-20000 and below) and NaN leave the point as it was.
            if (isHeight(altitudes[i])) {
                before.append({point, point->altitude});
                point->altitude = altitudes[i];
                ++written;
            }
            ++i;
        }
    }
    const bool stored = m_database->fullAddTrack(track);
    if (!stored) {
        for (const auto &[point, altitude] : qAsConst(before))
            point->altitude = altitude;
    }
    if (track->requiresUnload())
        track->unload();
    m_elevationTrack.clear();
    m_elevationRequestPoints.clear();
    if (!stored) {
        showRefusedWrite(tr("The altitudes of the track \"%1\" were not saved.").arg(track->name()));
        return;
    }

    // Either way the user learns what became of the track.
    QString message = written == 0 ? tr("No altitude is known for the points of this track.")
                                   : tr("The altitudes of %L1 of %Ln point(s) were updated.", "", points).arg(written);
    if (!missingText.isEmpty())
        message += QLatin1Char('\n') + missingText;
    if (written == 0)
        showError(message);
    else
        showMessagebox(message, GlobalLanguageHandler::getInstance()->successTitle());
}

void GlobalMapHandler::endElevationTrackFix()
{
    if (m_elevationTrack && m_elevationTrack->requiresUnload())
        m_elevationTrack->unload();
    m_elevationTrack.clear();
}
