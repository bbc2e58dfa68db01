/*
 * Asks an OSRM server for a route through the given points and hands the decoded polyline to the
 * base class. calculateRoute() sets the target track before it sends the request, and
 * processReceivedData() ends in a refusal, a finished signal without a route, or
 * finishWithRoute().
 */
#include "OSRMRoutingProvider.h"

#include "InteractiveRequests.h"
#include "ServiceAddress.h"

#include <GlobalSettings.h>
#include <GlobalUtils.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

OSRMRoutingProvider::OSRMRoutingProvider(QObject *parent)
    : AbstractOnlineRoutingProvider(QT_TR_NOOP("OSRM project"), QStringLiteral("osrm_project"), parent)
{
    // Queued signal connections can carry only types known to Qt's meta-type system, so the point
    // list is registered before any route is calculated.
    qRegisterMetaType<QList<QGeoCoordinate>>();
}

QString OSRMRoutingProvider::getRoutingOptionsQmlComponentUrl()
{
    return QStringLiteral("qrc:/qml/OSRMRoutingComponent.qml");
}

void OSRMRoutingProvider::calculateRoute(const QList<QGeoCoordinate> &coordinates, GpsTrack *targetTrack)
{
    initializeNetworkmanager();
    setTargetTrack(targetTrack);
    QByteArray query = "/viaroute?instructions=false&alt=false";
    for (const QGeoCoordinate &point : coordinates) {
        // The query already has its "?", so each point is appended with "&". The points keep the
        // order of the list, latitude first: 52.5 and 13.4 give "&loc=52.500000,13.400000".
        query += "&loc=" + InteractiveRequests::coordinateText(point.latitude()).toLatin1() + ','
            + InteractiveRequests::coordinateText(point.longitude()).toLatin1();
    }
    QNetworkRequest request =
        ServiceAddress::request(GlobalSettings::getInstance()->osrmServerAddress(), QStringLiteral("osrm"), query);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    handleNetworkReply(networkManager()->get(request));
}

void OSRMRoutingProvider::processReceivedData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        Q_EMIT routeCalculationFinished(nullptr, tr("Error while fetching routing data from the OSRM server."));
        return;
    }
    const GlobalUtils::Polyline route = GlobalUtils::readGooglePolyline(
        document.object().value(QLatin1String("route_geometry")).toString().toUtf8());
    // A route with gaps or a cut-off end would lead the user astray.
    if (const QString problem = route.problem(); !problem.isEmpty()) {
        refuseRoute(tr("The route of the OSRM server is not valid."), problem);
        return;
    }
    // Must follow the check of the polyline: a damaged geometry that yields no points is then
    // refused as invalid and not reported as a missing route.
    if (route.points.isEmpty()) {
        Q_EMIT routeCalculationFinished(nullptr, tr("No route found."));
        return;
    }
    finishWithRoute(route.points);
}
