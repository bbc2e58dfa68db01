#pragma once

#include "AbstractOnlineRoutingProvider.h"

/**
 * Routing with an OSRM server's "viaroute" service (the HTTP interface of
 * OSRM before version 5): one GET with the anchor points, answered by the
 * route as a polyline with six decimals in "route_geometry".
 *
 * The server's base address is the setting osrmServerAddress, else the
 * default address "osrm". The provider has no options.
 */
class OSRMRoutingProvider : public AbstractOnlineRoutingProvider
{
    Q_OBJECT

public:
    explicit OSRMRoutingProvider(QObject *parent = nullptr);

    /// GET /viaroute?instructions=false&alt=false with one "loc=LAT,LON" per point, in six decimals.
    Q_INVOKABLE void calculateRoute(const QList<QGeoCoordinate> &coordinates, GpsTrack *targetTrack) override;
    Q_INVOKABLE QString getRoutingOptionsQmlComponentUrl() override;
    Q_INVOKABLE bool hasOptions() override { return false; }
    void setOptions(const QHash<QString, QString> &) override {}
    QHash<QString, QString> getOptions() override { return {}; }
    Q_INVOKABLE QString getQmlOptionsPageUrl() override { return QString(); }

protected:
    /**
     * The points of "route_geometry"; "No route found." without any, an
     * error with one warning for a polyline with points outside ±90/±180 or
     * cut off inside a value.
     */
    void processReceivedData(const QByteArray &data) override;
};
