/*
 * Gives routing providers their identity and translated name, and turns a finished list of
 * coordinates into track points. A subclass ends a calculation with finishWithRoute() or
 * refuseRoute(); both report through routeCalculationFinished(), with the track on success and
 * null otherwise.
 */
#include "AbstractRoutingProvider.h"

#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QtDebug>

AbstractRoutingProvider::AbstractRoutingProvider(const QString &name, const QString &identifier,
                                                 bool requiresOnlineAccess, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_identifier(identifier)
    , m_requiresOnlineAccess(requiresOnlineAccess)
{
}

unsigned int AbstractRoutingProvider::hash() const
{
    return identifierHash(m_identifier);
}

bool AbstractRoutingProvider::compare_name_asc(const AbstractRoutingProvider *a, const AbstractRoutingProvider *b)
{
    // Compares the translated names, so a sorted list has to be sorted again after a language
    // switch.
    return a->getProviderName() < b->getProviderName();
}

QString AbstractRoutingProvider::getProviderName() const
{
    // m_name is the source text of the translation, looked up at each call in the context of the
    // object's own class.
    return QCoreApplication::translate(metaObject()->className(), m_name.toUtf8().constData());
}

void AbstractRoutingProvider::finishWithRoute(const QList<QGeoCoordinate> &route)
{
    // Each point becomes a track point, is measured and drawn on the map.
    if (route.size() > maxRoutePoints) {
        // tr() fills %Ln with the limit, then arg() puts the provider's name in place of %1. The
        // actual size goes to the log alone.
        refuseRoute(tr("The route of %1 has more than %Ln point(s).", "", maxRoutePoints).arg(getProviderName()),
                    QStringLiteral("%1 points").arg(route.size()));
        return;
    }
    GpsTrack *track = m_targetTrack;
    // Without a track or a segment to fill, the calculation still ends, with no route and no error
    // text.
    if (!track || track->segments.isEmpty()) {
        Q_EMIT routeCalculationFinished(nullptr, QString());
        return;
    }
    // A reference, so the points go straight into the track's first segment, after those it
    // already holds.
    QList<TrackPoint *> &points = track->segments.first()->points;
    qint64 time = QDateTime::currentMSecsSinceEpoch();
    for (const QGeoCoordinate &coordinate : route) {
        points.append(new TrackPoint(coordinate.latitude(), coordinate.longitude(), 0, time, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, -1));
        // The times are made up, one second apart, to keep the points in ascending order: the
        // third point gets the start time plus 2000 ms.
        time += 1000;
    }
    Q_EMIT routeCalculationFinished(track, QString());
}

void AbstractRoutingProvider::refuseRoute(const QString &message, const QString &problem)
{
    qWarning().noquote() << QStringLiteral("Routing with %1: the reply holds no usable route (%2).")
                                .arg(m_identifier, problem);
    Q_EMIT routeCalculationFinished(nullptr, message);
}
