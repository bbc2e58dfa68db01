#pragma once

#include "AbstractLocationManager.h"

#include <PendingWrites.h>

#include <QGeoPositionInfoSource>
#include <QMutex>

#include <atomic>

class AbstractPositioningHost;
class TrackPoint;

/**
 * The one position manager, published as "LocationManager".
 *
 * Owns the current position source, chosen by name with setGeoSource():
 * "default" (the platform's service), "serial_device" (an NMEA receiver on
 * the serial port of the setting gpsCOMPort, at gpsCOMBaudRate),
 * "webserver_source" (positions sent as HTTP requests to the TCP port in
 * gpsCOMPort) or the name of a Qt position plugin. Updates run while the user
 * follows the position or a track records; whichever of the two starts
 * first starts them, whichever of the two ends last stops them.
 *
 * Every position is published (lastPosition, heading, locationUpdated()).
 * While a track records, a position that is the first since
 * startRecording() or lies at least minGpsDistance metres and minGpsInterval
 * seconds after the last recorded one becomes a point of the track's last
 * segment, written to the database at once together with the track's
 * distance and duration (DatabaseManager::storeRecordedPoints(), which also
 * stores points an earlier refused write left behind), handed to the enabled
 * live-tracking services of the host, and the track announces it. The write
 * never waits for the database: while another program holds it, the points
 * stay in the track and are stored with the next one, or by a retry once the
 * lock has ended (PendingWrites); the stop of the recording stores the whole
 * track in any case.
 *
 * Runs on the GUI thread, except heartRateUpdated() and cadenceUpdated(),
 * which the Bluetooth sensor thread calls directly: they only store a 16-bit
 * value atomically. positionUpdated() holds a non-recursive mutex from its
 * first step to its last, including every signal it emits: no slot
 * connected directly to those signals may hand it another position.
 */
class LocationManager : public AbstractLocationManager
{
    Q_OBJECT

public:
    /**
     * @p host is the application core's face for positioning; it outlives the
     * manager and may be null where there is none (a headless recorder).
     * Nothing is owned. Without a source until setGeoSource().
     */
    LocationManager(AbstractPositioningHost *host, GlobalSettings *settings, DatabaseManager *database,
                    QObject *parent = nullptr);

    Q_INVOKABLE void startTracking() override;
    Q_INVOKABLE void stopTracking() override;
    /// @p track must have a segment: points go to its last one.
    Q_INVOKABLE void startRecording(GpsTrack *track) override;
    Q_INVOKABLE void stopRecording() override;
    Q_INVOKABLE QGeoCoordinate getLastPosition() override;
    /**
     * Schedules the current source for deletion and creates the source
     * called @p name; returns whether a source exists now. A serial receiver
     * that cannot be opened and a port that is not a TCP port are reported
     * through locationError(); a name Qt has no plugin for is not.
     *
     * While the position is followed or a track records, the old source is
     * stopped first, so that it lets go of its port or receiver, and the new
     * one starts at once; without a new source both end, with the reason.
     * Otherwise the new source waits for startTracking() or startRecording().
     */
    Q_INVOKABLE bool setGeoSource(const QString &name) override;
    /// "default", the Qt position plugins, "serial_device" and "webserver_source".
    Q_INVOKABLE QStringList getGeoSources() const override;

public Q_SLOTS:
    void positionUpdated(const QGeoPositionInfo &update,
                         const SensorInfo &sensorInfo = SensorInfo()) override;
    void heartRateUpdated(short value) override;
    void cadenceUpdated(short value) override;

private Q_SLOTS:
    /// Stops tracking and recording and tells the user about the source's error.
    void positionError(QGeoPositionInfoSource::Error error);
    /// The source's update interval follows the setting minGpsInterval (seconds).
    void updateRequestInterval(int s);
    /// Both flags off, then the message that no source is set up.
    void sendNotInitializedError();

private:
    /**
     * The source of @p name, or null with the reason for the user in
     * @p failure; @p failure stays empty when Qt has no source of that name.
     */
    QGeoPositionInfoSource *createSource(const QString &name, QString &failure);
    /**
     * Tracking and recording end because no source is left to run them; with
     * @p tellWhy the user hears that no source is set up.
     */
    void endUpdatesWithoutSource(bool tellWhy);
    /// Whether steps from the last recorded point pass the distance and time filter.
    bool passesRecordingFilter(double distanceStep, qint64 timeStep) const;
    /**
     * Hands @p point to every enabled live-tracking service of the host whose
     * interval has passed since the last point it took, as a request for the
     * background queue.
     */
    void offerToLiveTracking(TrackPoint *point);
    /// Builds the point of @p update, appends it to @p track and stores it.
    void recordPosition(GpsTrack *track, const QGeoPositionInfo &update, const SensorInfo &sensorInfo,
                        double distanceStep, qint64 timeStep);
    /// Recording ends: the track is let go, and with it the retry of its points, which the store of its end takes.
    void releaseRecordingTrack();

    AbstractPositioningHost *const m_host;
    QMutex m_mutex;
    /// The position of the last point appended to the recording track.
    QGeoPositionInfo m_lastRecordedPosition;
    /// The current source, a child of the manager.
    QGeoPositionInfoSource *m_source = nullptr;
    /// The stores of recorded points that the database refused while busy.
    PendingWrites m_recordedPoints;
    std::atomic<qint16> m_lastHeartRate{0};
    std::atomic<qint16> m_lastCadence{0};
};
