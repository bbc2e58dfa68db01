#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>

class DatabaseManager;
class GlobalSettings;
class GpsTrack;

/**
 * The position manager as the rest of the program sees it: whether the user
 * follows the position (`isTracking`), whether a track is recording
 * (`isRecording`), the current heading and position, and the messages about
 * the position source (locationError()).
 *
 * All properties are read-only for QML; each change signal carries the new
 * value. The manager lives on the GUI thread.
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
    /// Degrees, as the source last reported.
    int heading() const { return m_heading; }
    /// The last position the source reported, valid or not.
    QGeoCoordinate lastPosition() const { return m_lastPosition; }

    /// Follows the position: the map centres on it.
    Q_INVOKABLE virtual void startTracking() = 0;
    Q_INVOKABLE virtual void stopTracking() = 0;
    /// Records positions into @p track, which has at least one segment.
    Q_INVOKABLE virtual void startRecording(GpsTrack *track) = 0;
    Q_INVOKABLE virtual void stopRecording() = 0;

Q_SIGNALS:
    void isTrackingChanged(bool isTracking);
    void isRecordingChanged(bool isRecording);
    void headingChanged(int heading);
    void lastPositionChanged(const QGeoCoordinate &lastPosition);
    /// A message for the user about the position source.
    void locationError(const QString &message);

protected:
    /// Sets `isTracking` and emits isTrackingChanged, also when it was set already.
    void announceTracking(bool isTracking);
    /// Sets `isRecording` and emits isRecordingChanged, also when it was set already.
    void announceRecording(bool isRecording);

    GlobalSettings *m_settings;
    DatabaseManager *m_database;

private:
    bool m_isTracking = false;
    bool m_isRecording = false;
    int m_heading = 0;
    QGeoCoordinate m_lastPosition;
};
