#pragma once

#include "SensorInfo.h"

#include <GpsTrack.h>

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DatabaseManager;
class GlobalSettings;

/**
 * The position manager as the rest of the program sees it: whether the user
 * follows the position (`isTracking`), whether a track is recording
 * (`isRecording`), the current heading and position, the positions a source
 * delivers (positionUpdated()), the heart rate and cadence of the Bluetooth
 * sensors, and the messages about the position source (locationError()).
 *
 * All properties are read-only for QML; each change signal carries the new
 * value. The manager lives on the GUI thread; only heartRateUpdated() and
 * cadenceUpdated() are called from another thread, the Bluetooth sensor
 * thread.
 */
class AbstractLocationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTracking READ isTracking NOTIFY isTrackingChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(int heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(QGeoCoordinate lastPosition READ lastPosition NOTIFY lastPositionChanged)

public:
    /// Neither @p settings nor @p database is owned.
    AbstractLocationManager(GlobalSettings *settings, DatabaseManager *database,
                            QObject *parent = nullptr);

    bool isTracking() const { return m_isTracking; }
    bool isRecording() const { return m_isRecording; }
    /// Direction of travel in whole degrees, as the source last reported it.
    int heading() const { return m_heading; }
    /// The last position the source reported, valid or not.
    QGeoCoordinate lastPosition() const { return m_lastPosition; }

    /// Follows the position: the map centres on it.
    virtual void startTracking() = 0;
    virtual void stopTracking() = 0;
    /// Records positions into the last segment of @p track.
    virtual void startRecording(GpsTrack *track) = 0;
    virtual void stopRecording() = 0;
    /// The coordinate of the last recorded point; invalid before the first one.
    virtual QGeoCoordinate getLastPosition() = 0;
    /// Replaces the position source by the one called @p name; whether one exists now.
    virtual bool setGeoSource(const QString &name) = 0;
    /// The source names a user may choose.
    virtual QStringList getGeoSources() const = 0;

public Q_SLOTS:
    /// Takes one position of the source, with the sensor readings of its moment.
    virtual void positionUpdated(const QGeoPositionInfo &update,
                                 const SensorInfo &sensorInfo = SensorInfo()) = 0;
    /// The heart rate in beats per minute; may be called from any thread.
    virtual void heartRateUpdated(short value) = 0;
    /// The cadence in revolutions per minute; may be called from any thread.
    virtual void cadenceUpdated(short value) = 0;

Q_SIGNALS:
    void isTrackingChanged(bool isTracking);
    void isRecordingChanged(bool isRecording);
    void headingChanged(int heading);
    void lastPositionChanged(const QGeoCoordinate &lastPosition);
    /// Every position the source reports, with its horizontal accuracy in whole metres.
    void locationUpdated(const QGeoCoordinate &coordinate, int accuracy);
    /// A message for the user about the position source.
    void locationError(const QString &message);

protected:
    /// Sets `isTracking` and emits isTrackingChanged, also when it was set already.
    void announceTracking(bool isTracking);
    /// Sets `isRecording` and emits isRecordingChanged, also when it was set already.
    void announceRecording(bool isRecording);
    /// Sets `heading`, emitting headingChanged when it differs.
    bool update_heading(int heading);
    /// Sets `lastPosition`, emitting lastPositionChanged when it differs.
    bool update_lastPosition(const QGeoCoordinate &lastPosition);

    GlobalSettings *m_settings;
    DatabaseManager *m_database;
    /// The track that receives recorded points; recording is active while it lives.
    QPointer<GpsTrack> m_recordingTrack;

private:
    bool m_isTracking = false;
    bool m_isRecording = false;
    int m_heading = 0;
    QGeoCoordinate m_lastPosition;
};
