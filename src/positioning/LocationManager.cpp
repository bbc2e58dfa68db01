/*
 * Runs one position source while the position is followed or a track records, and turns what it
 * sends into published positions and track points. setGeoSource() must have made a source before
 * either start has an effect; it connects the source to positionUpdated(), which publishes,
 * filters and hands passing positions to recordPosition(). That method appends the point, stores
 * it, offers it to live tracking and then announces it. The last recorded position ties these
 * steps together: both filter steps are measured from it, and while it is invalid the next
 * position counts as the first of a recording.
 */
#include "LocationManager.h"

#include "AbstractPositioningHost.h"
#include "SerialPositionSource.h"
#include "TruncatedToInt.h"
#include "WebserverPositionSource.h"

#include <AbstractLiveTrackingService.h>
#include <BackgroundNetworkThread.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <QQmlObjectListModel.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <UnstoredWork.h>

#include <QHostAddress>
#include <QtDebug>

#include <limits>
#include <optional>

namespace {

const QString defaultSourceName = QStringLiteral("default");
const QString serialSourceName = QStringLiteral("serial_device");
const QString webserverSourceName = QStringLiteral("webserver_source");

/// Accuracy reported for a position that carries none, in metres.
const int unknownAccuracy = 100;

/// @p value as a float when it lies within [low, high] (so never NaN), else 0.
float withinOrZero(double value, double low, double high)
{
    // A value out of range becomes 0 instead of the nearest limit: an altitude of 200000 with the
    // limit 100000 gives 0.
    return value >= low && value <= high ? static_cast<float>(value) : 0.0f;
}

/// A setting in seconds as milliseconds for a source's update interval.
int intervalMilliseconds(int seconds)
{
    // Widened before the multiplication, which would overflow an int: 3000000 s gives 3000000000
    // ms, cut to 2147483647. A negative setting gives 0.
    return int(qBound<qint64>(0, qint64(seconds) * 1000, std::numeric_limits<int>::max()));
}

} // namespace

LocationManager::LocationManager(AbstractPositioningHost *host, GlobalSettings *settings,
                                 DatabaseManager *database, QObject *parent)
    : AbstractLocationManager(settings, database, parent)
    , m_host(host)
    // Below the manager, as the window's other retries lie below their owners.
    , m_recordedPoints(this)
{
    connect(m_settings, &GlobalSettings::minGpsIntervalChanged, this, &LocationManager::updateRequestInterval);
}

void LocationManager::startTracking()
{
    if (!m_source) {
        sendNotInitializedError();
        return;
    }
    // The flags are read before announceTracking() changes them; a source that already runs for a
    // recording is not started a second time.
    if (!isTracking() && !isRecording())
        m_source->startUpdates();
    announceTracking(true);
}

void LocationManager::stopTracking()
{
    // Nothing is left to announce here: setGeoSource() has ended both states whenever it leaves no
    // source behind.
    if (!m_source)
        return;
    if (isTracking() && !isRecording())
        m_source->stopUpdates();
    announceTracking(false);
}

void LocationManager::startRecording(GpsTrack *track)
{
    if (!m_source) {
        sendNotInitializedError();
        return;
    }
    // A call during a running recording exchanges the track without starting the source again.
    m_recordingTrack = track;
    if (!isRecording() && !isTracking())
        m_source->startUpdates();
    // Sensor values from before the recording do not belong to its points.
    m_lastHeartRate.store(0, std::memory_order_relaxed);
    m_lastCadence.store(0, std::memory_order_relaxed);
    // An invalid position marks the next one as the first: it skips the filter and adds neither
    // distance nor duration, so the gap since an earlier recording does not count.
    m_lastRecordedPosition = QGeoPositionInfo();
    announceRecording(true);
}

void LocationManager::stopRecording()
{
    // Comes before the test for a source, so the track is let go of even when none exists.
    releaseRecordingTrack();
    if (!m_source)
        return;
    if (isRecording() && !isTracking())
        m_source->stopUpdates();
    announceRecording(false);
}

QGeoCoordinate LocationManager::getLastPosition()
{
    // This is the last recorded point, not the last published position: it lags behind while the
    // filter holds positions back, survives stopRecording() and is invalid from startRecording()
    // until the first point.
    return m_lastRecordedPosition.coordinate();
}

bool LocationManager::setGeoSource(const QString &name)
{
    // Updates that run go on with the new source: a change of source never ends them unseen.
    const bool updating = isTracking() || isRecording();
    if (m_source) {
        // Whatever the old source still sends is no longer the user's choice.
        m_source->disconnect(this);
        // What the old source holds (the server's port, the receiver) is let go of now, not with
        // its deletion from the event loop, so that the new source can take it.
        if (updating)
            m_source->stopUpdates();
        if (auto *serial = qobject_cast<SerialPositionSource *>(m_source))
            serial->closePort();
        // The object lives on until the event loop deletes it, so the pointer is cleared at once
        // and a failed creation below leaves null, not the old source.
        m_source->deleteLater();
        m_source = nullptr;
    }
    QString failure;
    m_source = createSource(name, failure);
    if (!m_source) {
        // The user gets one message at most: the general one when there is no specific reason and
        // updates were running, else the specific one. With neither, the return value alone tells
        // of the failure.
        if (updating)
            endUpdatesWithoutSource(failure.isEmpty());
        if (!failure.isEmpty())
            Q_EMIT locationError(failure);
        return false;
    }

    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    m_source->setUpdateInterval(intervalMilliseconds(m_settings->minGpsInterval()));
    // The overload is named because error is both a signal and a getter of the source.
    connect(m_source, QOverload<QGeoPositionInfoSource::Error>::of(&QGeoPositionInfoSource::error), this,
            &LocationManager::positionError);
    // The signal carries one argument, and a default argument is not filled in through a pointer
    // to the slot; the lambda supplies the empty sensor values.
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo &update) { positionUpdated(update); });
    // Last, so that the first position or an error at the start already finds the interval set and
    // the slots connected.
    if (updating)
        m_source->startUpdates();
    return true;
}

void LocationManager::releaseRecordingTrack()
{
    // Before the pointer is cleared, as the pending store is looked up by the track.
    m_recordedPoints.forget(m_recordingTrack.data());
    m_recordingTrack.clear();
}

void LocationManager::endUpdatesWithoutSource(bool tellWhy)
{
    releaseRecordingTrack();
    // sendNotInitializedError() switches both flags off itself, hence the early return.
    if (tellWhy) {
        sendNotInitializedError();
        return;
    }
    announceRecording(false);
    announceTracking(false);
}

QGeoPositionInfoSource *LocationManager::createSource(const QString &name, QString &failure)
{
    // May give null where the platform offers no source; the reason then stays empty, as for an
    // unknown plugin name.
    if (name.isEmpty() || name == defaultSourceName)
        return QGeoPositionInfoSource::createDefaultSource(this);

    if (name == serialSourceName) {
        const int baudRate = m_settings->gpsCOMBaudRate();
        auto *serial = new SerialPositionSource(baudRate, m_settings->gpsCOMPort(), this);
        if (serial->isValid())
            return serial;
        serial->deleteLater();
        failure = tr("Error while connecting to GPS tracker (BAUD: %1, COM-Port: %2).")
                      .arg(m_settings->interfaceNotation().number(baudRate, 0), m_settings->gpsCOMPort());
        return nullptr;
    }

    if (name == webserverSourceName) {
        // A text that is not a number reads as 0.
        const int port = m_settings->gpsCOMPort().toInt();
        // The setting that names the serial port is read as a TCP port number here, from 1 to
        // 65535: "8080" passes, "COM3" reads as 0 and "70000" is too large.
        if (port > 0 && port <= std::numeric_limits<quint16>::max()) {
            const QHostAddress address(m_settings->gpsWebserverAllowRemote() ? QHostAddress::Any
                                                                             : QHostAddress::LocalHost);
            return new WebserverPositionSource(port, this, address);
        }
        failure = tr("Error while starting position webserver. The port '%1' is not a valid port.")
                      .arg(m_settings->gpsCOMPort());
        return nullptr;
    }

    return QGeoPositionInfoSource::createSource(name, this);
}

QStringList LocationManager::getGeoSources() const
{
    return QStringList{defaultSourceName} + QGeoPositionInfoSource::availableSources()
        + QStringList{serialSourceName, webserverSourceName};
}

void LocationManager::positionUpdated(const QGeoPositionInfo &update, const SensorInfo &sensorInfo)
{
    QMutexLocker locker(&m_mutex);

    const QGeoCoordinate coordinate = update.coordinate();
    update_lastPosition(coordinate);
    if (update.hasAttribute(QGeoPositionInfo::Direction)) {
        if (const std::optional<int> heading = truncatedToInt(update.attribute(QGeoPositionInfo::Direction)))
            update_heading(*heading);
    }

    GpsTrack *track = m_recordingTrack.data();
    if (track && update.isValid()) {
        const bool first = !m_lastRecordedPosition.isValid();
        // Negative when the source's clock steps back; the filter then refuses the position unless
        // the interval setting is negative too.
        const qint64 timeStep =
            first ? 0 : update.timestamp().toMSecsSinceEpoch() - m_lastRecordedPosition.timestamp().toMSecsSinceEpoch();
        // Measured from the last recorded point, not the last received position, so slow movement
        // adds up: with a minimum of 10 m, positions 4, 8 and 12 m away are refused, refused and
        // recorded with a step of 12 m.
        const double distanceStep = first ? 0 : m_lastRecordedPosition.coordinate().distanceTo(coordinate);
        if (first || passesRecordingFilter(distanceStep, timeStep))
            recordPosition(track, update, sensorInfo, distanceStep, timeStep);
    }

    std::optional<int> accuracy;
    if (update.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        accuracy = truncatedToInt(update.attribute(QGeoPositionInfo::HorizontalAccuracy));
    // Sent for refused positions too, and after the recording, so that a directly connected slot
    // finds the new point in the track.
    Q_EMIT locationUpdated(coordinate, accuracy.value_or(unknownAccuracy));
}

// Both limits must be met and each includes its bound: with an interval of 5 s, a step of 4999 ms
// fails and one of 5000 ms passes.
bool LocationManager::passesRecordingFilter(double distanceStep, qint64 timeStep) const
{
    // NaN fails the distance test.
    return distanceStep >= double(m_settings->minGpsDistance())
        && timeStep >= qint64(m_settings->minGpsInterval()) * 1000;
}

void LocationManager::recordPosition(GpsTrack *track, const QGeoPositionInfo &update, const SensorInfo &sensorInfo,
                                     double distanceStep, qint64 timeStep)
{
    // The last recorded position stays as it was, so the next position is measured from the same
    // place.
    if (track->segments.isEmpty()) {
        qWarning("LocationManager: the recording track has no segment; the position is not recorded");
        return;
    }
    const bool first = !m_lastRecordedPosition.isValid();
    const QGeoCoordinate coordinate = update.coordinate();

    float speed = 0;
    // Metres per second become km/h: 10 gives 36. NaN or a value out of range gives 0.
    if (update.hasAttribute(QGeoPositionInfo::GroundSpeed))
        speed = withinOrZero(update.attribute(QGeoPositionInfo::GroundSpeed) * 3.6, 0, 10000);
    float course = 0;
    if (update.hasAttribute(QGeoPositionInfo::Direction))
        course = withinOrZero(update.attribute(QGeoPositionInfo::Direction), -360, 360);

    // A position without altitude carries NaN, which is stored as 0. Heart rate and cadence are
    // the latest values the sensor thread left, however old within this recording.
    auto *point = new TrackPoint(coordinate.latitude(), coordinate.longitude(),
                                 withinOrZero(coordinate.altitude(), -10000, 100000),
                                 update.timestamp().toMSecsSinceEpoch(), speed, course,
                                 float(distanceStep), 0, m_lastHeartRate.load(std::memory_order_relaxed),
                                 m_lastCadence.load(std::memory_order_relaxed), sensorInfo.temperature,
                                 sensorInfo.lightintensity, sensorInfo.humidity, 0, 0,
                                 truncatedToInt(sensorInfo.airpressure).value_or(0), 0, -1);
    if (!first) {
        track->set_distance(track->distance() + float(distanceStep));
        track->set_duration(track->duration() + timeStep);
    }
    // A track from a file without times has had no date: its first recorded point gives it one.
    if (!track->hasRecordedTimes() && TrackSegment::isRecordedTime(point->time))
        track->set_time(point->time);

    track->segments.last()->points.append(point);
    // With the figures: a program that is killed leaves them as its stored points give them. A point the
    // database refuses keeps no row; the next point, a retry or the store at the recording's end stores it.
    // One that it refuses is also kept beside it at once, for a start after a kill.
    if (!m_recordedPoints.write(track, QStringLiteral("the recorded points of the track \"%1\"").arg(track->name()),
                                [database = m_database, recorded = QPointer<GpsTrack>(track)] {
                                    // The store may run again later as a retry, when the track may
                                    // be gone; the guarded pointer then reads null and the
                                    // database is not called.
                                    return recorded && database->storeRecordedPoints(recorded);
                                }))
        m_database->unstoredWork().keepPoints(*track, *track->segments.last(), {point});
    offerToLiveTracking(point);

    track->lockTrack();
    Q_EMIT track->trackPointAdded(coordinate, -1);
    track->unlockTrack();
    // Set last, because validity tells the steps above whether this is the first point; from here
    // on the next steps are measured from this position.
    m_lastRecordedPosition = update;
}

void LocationManager::offerToLiveTracking(TrackPoint *point)
{
    QQmlObjectListModel<AbstractLiveTrackingService> *services = m_host ? m_host->getLiveTrackingServices() : nullptr;
    BackgroundNetworkThread *queue = m_host ? m_host->getBackgroundNetworkThread() : nullptr;
    if (!services || !queue)
        return;
    for (AbstractLiveTrackingService *service : services->toList()) {
        // Compares the times of points, not the wall clock: with an interval of 10 s and a last
        // point at 100000 ms, one at 109999 is skipped and one at 110000 is sent.
        if (!service->isEnabled() || point->time - service->lastTrackPointTime < qint64(service->minInterval()) * 1000)
            continue;
        // A service whose address cannot be sent gives none; the queue ignores that.
        queue->scheduleRequest(service->getRequestForTrackPoint(point));
        // Set even when the service gave no usable request, so it is asked again only after its
        // interval.
        service->lastTrackPointTime = point->time;
    }
}

void LocationManager::heartRateUpdated(short value)
{
    // Relaxed order is enough, as no other data is published along with the value. It stays in use
    // for following points until the next value or the next startRecording().
    m_lastHeartRate.store(value, std::memory_order_relaxed);
}

void LocationManager::cadenceUpdated(short value)
{
    m_lastCadence.store(value, std::memory_order_relaxed);
}

void LocationManager::positionError(QGeoPositionInfoSource::Error error)
{
    if (!m_source)
        return;
    // The order does not matter to the source: if both run, the first call leaves it running for
    // the recording and the second, finding tracking off, stops it.
    stopTracking();
    stopRecording();
    Q_EMIT locationError(tr("GPS error: %1. Make sure that GPS and Location Services are enabled and setup "
                            "correctly.")
                             .arg(int(error)));
}

void LocationManager::updateRequestInterval(int s)
{
    // A change without a source is not lost, since setGeoSource() reads the setting for each
    // source it makes.
    if (m_source)
        m_source->setUpdateInterval(intervalMilliseconds(s));
}

void LocationManager::sendNotInitializedError()
{
    // The flags go off before the message, so a slot that reacts to the error by starting again is
    // not overruled afterwards.
    announceRecording(false);
    announceTracking(false);
    Q_EMIT locationError(
        tr("No GPS source found or setup. Make sure that GPS is enabled and setup correctly."));
}
