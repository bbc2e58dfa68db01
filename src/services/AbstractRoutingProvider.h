#pragma once

#include <CancelableProcess.h>
#include <DatabaseParameterInterface.h>

#include <GpsTrack.h>

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

/**
 * A routing service: turns an ordered list of anchor points into a route,
 * written as track points into a track that the caller prepared (one empty
 * segment).
 *
 * After calculateRoute() exactly one answer follows on the GUI thread:
 * routeCalculationFinished() with the target track and an empty message on
 * success, with a null track and a message (possibly empty) on failure, or
 * processingCanceled() after cancelRequest(). Only the checks made before
 * anything is sent answer from inside calculateRoute().
 *
 * Route points get latitude and longitude, every other value 0, row id -1,
 * and times one second apart from the moment the reply is read; distances
 * and statistics are the caller's to compute.
 */
class AbstractRoutingProvider : public QObject, public DatabaseParameterInterface, public CancelableProcess
{
    Q_OBJECT
    Q_INTERFACES(DatabaseParameterInterface CancelableProcess)

public:
    /**
     * @p name is the display name's source text, marked with QT_TR_NOOP in the
     * subclass and translated in its context whenever it is read, so that it
     * follows a language switch; @p identifier is the fixed text hash() is
     * computed from.
     */
    AbstractRoutingProvider(const QString &name, const QString &identifier, bool requiresOnlineAccess,
                            QObject *parent = nullptr);

    /// Starts the calculation of a route through @p coordinates into @p targetTrack.
    Q_INVOKABLE virtual void calculateRoute(const QList<QGeoCoordinate> &coordinates, GpsTrack *targetTrack) = 0;
    /// The QML component with the options of one calculation, shown on the route page.
    Q_INVOKABLE virtual QString getRoutingOptionsQmlComponentUrl() = 0;
    unsigned int hash() const override;
    /// Releases what the provider holds before another provider becomes current.
    Q_INVOKABLE virtual void deinitialize() {}

    /// The display name, translated in the language installed now.
    Q_INVOKABLE QString getProviderName() const;
    Q_INVOKABLE bool requiresOnlineAccess() const { return m_requiresOnlineAccess; }

    /// The most points a route may have: one every 100 m over 10,000 km.
    static constexpr int maxRoutePoints = 100000;

    /// Whether @p a's name sorts before @p b's, case-sensitively.
    static bool compare_name_asc(const AbstractRoutingProvider *a, const AbstractRoutingProvider *b);

Q_SIGNALS:
    void progressMessage(const QString &message);
    void processingCanceled();
    void routeCalculationFinished(GpsTrack *track, const QString &message);

protected:
    /// The track of the running calculation; null when it went meanwhile.
    GpsTrack *targetTrack() const { return m_targetTrack; }
    void setTargetTrack(GpsTrack *track) { m_targetTrack = track; }
    /**
     * Appends @p route to the first segment of the target track, timed one
     * second apart from now, and emits routeCalculationFinished() with the
     * track. A target that went meanwhile, or has no segment, gets no points
     * and the signal carries null. A route of more than maxRoutePoints is
     * refused with an error naming the provider.
     */
    void finishWithRoute(const QList<QGeoCoordinate> &route);
    /**
     * Ends the calculation with routeCalculationFinished() carrying null and
     * @p message, after one warning naming the provider and @p problem: a
     * reply that holds something other than a route.
     */
    void refuseRoute(const QString &message, const QString &problem);


private:
    const QString m_name;
    const QString m_identifier;
    const bool m_requiresOnlineAccess;
    QPointer<GpsTrack> m_targetTrack;
};
