#pragma once

#include <QGeoPositionInfoSource>
#include <QGeoPositionInfoSourceFactory>

/**
 * A position source the test drives itself: it counts the calls it gets and
 * sends the positions and errors the test hands it. Reached by name through
 * Qt's plugin path as "ombrelin-scripted"; not offered as a default source.
 */
class ScriptedPositionSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    explicit ScriptedPositionSource(QObject *parent = nullptr);

    int startCount = 0;
    int stopCount = 0;
    /// Every interval set, in order.
    QList<int> intervals;

    /// Sends @p position as the source's next update.
    void deliver(const QGeoPositionInfo &position);
    /// Reports @p error as the source's failure.
    void fail(Error error);

    void setUpdateInterval(int msec) override;
    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;

public Q_SLOTS:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

private:
    QGeoPositionInfo m_last;
    Error m_error = NoError;
};

class ScriptedPositionSourceFactory : public QObject, public QGeoPositionInfoSourceFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.position.sourcefactory/5.0" FILE "scripted.json")
    Q_INTERFACES(QGeoPositionInfoSourceFactory)

public:
    QGeoPositionInfoSource *positionInfoSource(QObject *parent) override;
    QGeoSatelliteInfoSource *satelliteInfoSource(QObject *parent) override;
    QGeoAreaMonitorSource *areaMonitor(QObject *parent) override;
};
