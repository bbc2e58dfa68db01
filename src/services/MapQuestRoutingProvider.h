#pragma once

#include "AbstractOnlineRoutingProvider.h"

#include <QStringList>

/**
 * Routing through 2 to 50 anchor points with version 2 of the MapQuest
 * directions service: one POST with the points as form items, answered by
 * the route shape in JSON.
 *
 * The service's base address is the setting mapQuestServerAddress, else the
 * default address "mapquest". Without a key of the user's own (`apiKey`) the
 * key of the setting mapQuestApiKey is used; without either nothing is sent.
 * The options are stored under the names given with each property.
 */
class MapQuestRoutingProvider : public AbstractOnlineRoutingProvider
{
    Q_OBJECT
    /// The user's key for the service; option "APIKey".
    Q_PROPERTY(QString apiKey READ apiKey WRITE set_apiKey NOTIFY apiKeyChanged)
    /// Asks for the optimised route, whose stops may be reordered; option "optimizedRoute".
    Q_PROPERTY(bool optimizedRoute READ optimizedRoute WRITE set_optimizedRoute NOTIFY optimizedRouteChanged)
    Q_PROPERTY(bool avoidLimitedAccess READ avoidLimitedAccess WRITE set_avoidLimitedAccess
                   NOTIFY avoidLimitedAccessChanged)
    Q_PROPERTY(bool avoidTollRoads READ avoidTollRoads WRITE set_avoidTollRoads NOTIFY avoidTollRoadsChanged)
    Q_PROPERTY(bool avoidFerry READ avoidFerry WRITE set_avoidFerry NOTIFY avoidFerryChanged)
    Q_PROPERTY(bool avoidUnpaved READ avoidUnpaved WRITE set_avoidUnpaved NOTIFY avoidUnpavedChanged)
    Q_PROPERTY(bool avoidSeasonalClosure READ avoidSeasonalClosure WRITE set_avoidSeasonalClosure
                   NOTIFY avoidSeasonalClosureChanged)
    Q_PROPERTY(bool avoidCountryCrossing READ avoidCountryCrossing WRITE set_avoidCountryCrossing
                   NOTIFY avoidCountryCrossingChanged)
    /// Below 1 favours roads without bike lanes; option "cyclingFactor".
    Q_PROPERTY(float cyclingFactor READ cyclingFactor WRITE set_cyclingFactor NOTIFY cyclingFactorChanged)
    /// Index into getRoadGrades(); option "roadGrade".
    Q_PROPERTY(int roadGrade READ roadGrade WRITE set_roadGrade NOTIFY roadGradeChanged)
    /// Index into getRouteTypes(); option "routeType".
    Q_PROPERTY(int routeType READ routeType WRITE set_routeType NOTIFY routeTypeChanged)

public:
    explicit MapQuestRoutingProvider(QObject *parent = nullptr);

    QString apiKey() const { return m_apiKey; }
    bool optimizedRoute() const { return m_optimizedRoute; }
    bool avoidLimitedAccess() const { return m_avoidLimitedAccess; }
    bool avoidTollRoads() const { return m_avoidTollRoads; }
    bool avoidFerry() const { return m_avoidFerry; }
    bool avoidUnpaved() const { return m_avoidUnpaved; }
    bool avoidSeasonalClosure() const { return m_avoidSeasonalClosure; }
    bool avoidCountryCrossing() const { return m_avoidCountryCrossing; }
    float cyclingFactor() const { return m_cyclingFactor; }
    int roadGrade() const { return m_roadGrade; }
    int routeType() const { return m_routeType; }

    /**
     * Refuses, from inside the call, a missing key and fewer than 2 or more
     * than 50 points; else POSTs the points (the first as "from", every later
     * one that differs from it as "to", in six decimals).
     */
    Q_INVOKABLE void calculateRoute(const QList<QGeoCoordinate> &coordinates, GpsTrack *targetTrack) override;
    Q_INVOKABLE QString getRoutingOptionsQmlComponentUrl() override;
    Q_INVOKABLE bool hasOptions() override { return true; }
    void setOptions(const QHash<QString, QString> &options) override;
    QHash<QString, QString> getOptions() override;
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;

    /// The translated names of the road grade strategies, by index.
    Q_INVOKABLE QStringList getRoadGrades() const;
    /// The translated names of the route types, by index.
    Q_INVOKABLE QStringList getRouteTypes() const;

public Q_SLOTS:
    bool set_apiKey(const QString &apiKey);
    bool set_optimizedRoute(bool optimizedRoute);
    bool set_avoidLimitedAccess(bool avoidLimitedAccess);
    bool set_avoidTollRoads(bool avoidTollRoads);
    bool set_avoidFerry(bool avoidFerry);
    bool set_avoidUnpaved(bool avoidUnpaved);
    bool set_avoidSeasonalClosure(bool avoidSeasonalClosure);
    bool set_avoidCountryCrossing(bool avoidCountryCrossing);
    bool set_cyclingFactor(float cyclingFactor);
    bool set_roadGrade(int roadGrade);
    bool set_routeType(int routeType);

Q_SIGNALS:
    void apiKeyChanged(const QString &apiKey);
    void optimizedRouteChanged(bool optimizedRoute);
    void avoidLimitedAccessChanged(bool avoidLimitedAccess);
    void avoidTollRoadsChanged(bool avoidTollRoads);
    void avoidFerryChanged(bool avoidFerry);
    void avoidUnpavedChanged(bool avoidUnpaved);
    void avoidSeasonalClosureChanged(bool avoidSeasonalClosure);
    void avoidCountryCrossingChanged(bool avoidCountryCrossing);
    void cyclingFactorChanged(float cyclingFactor);
    void roadGradeChanged(int roadGrade);
    void routeTypeChanged(int routeType);

protected:
    /**
     * The service's messages when "info" has a "statuscode" other than 0
     * and "messages"; else the points of "route"/"shape"/"shapePoints"
     * (latitude and longitude alternately), an error with one warning when
     * any of them is no number, lacks its longitude or lies outside
     * ±90/±180.
     */
    void processReceivedData(const QByteArray &data) override;

private:
    /// The path and query of a request with @p key, percent-encoded.
    QByteArray pathAndQuery(const QString &key) const;

    QString m_apiKey;
    bool m_optimizedRoute = false;
    bool m_avoidLimitedAccess = false;
    bool m_avoidTollRoads = false;
    bool m_avoidFerry = false;
    bool m_avoidUnpaved = false;
    bool m_avoidSeasonalClosure = false;
    bool m_avoidCountryCrossing = false;
    float m_cyclingFactor = 1.0f;
    int m_roadGrade = 0;
    int m_routeType = 0;
};
