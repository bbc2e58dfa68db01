/*
 * Builds the web request that reports one track point to the user's own server. The address
 * template is an option of the service, starting as defaultUrl(), and getRequestForTrackPoint()
 * fills a copy of it for each point.
 */
#include "OnlineLiveTrackingService.h"

#include <DefaultMapServers.h>
#include <PropertyAssign.h>
#include <TrackPoint.h>

#include <QDateTime>
#include <QUrl>

OnlineLiveTrackingService::OnlineLiveTrackingService(GlobalSettings *settings, QObject *parent)
    : AbstractLiveTrackingService(QStringLiteral("livetrackingservice_general"), settings, parent)
{
    setDefaultName(QT_TR_NOOP("Custom tracking service"));
    m_url = defaultUrl();
}

QString OnlineLiveTrackingService::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/LiveTrackingGeneralService.qml");
}

QString OnlineLiveTrackingService::defaultUrl()
{
    return DefaultMapServers::address(QStringLiteral("live-services-example"))
           + QStringLiteral("/tracklogger.php?uid=1&lat={lat}&lon={lon}&alt={alt}&cad={cad}&hf={hf}&pt={pt}&st={st}");
}

bool OnlineLiveTrackingService::set_url(const QString &url)
{
    return PropertyAssign::assign(this, m_url, url, &OnlineLiveTrackingService::urlChanged);
}

void OnlineLiveTrackingService::setServiceOptions(const QHash<QString, QString> &options)
{
    // Options without a "url" entry leave the present template in place.
    if (options.contains(QStringLiteral("url")))
        set_url(options.value(QStringLiteral("url")));
}

void OnlineLiveTrackingService::addServiceOptions(QHash<QString, QString> &options)
{
    options.insert(QStringLiteral("url"), m_url);
}

BackgroundNetworkRequest *OnlineLiveTrackingService::getRequestForTrackPoint(TrackPoint *point)
{
    // Works on a copy, since the placeholders in m_url are needed again for the next point. A
    // placeholder that the template lacks is simply not replaced, so the template decides which
    // values are sent.
    QString address = m_url;
    address.replace(QLatin1String("{lat}"), coordinateText(point->latitude));
    address.replace(QLatin1String("{lon}"), coordinateText(point->longitude));
    address.replace(QLatin1String("{alt}"), altitudeText(point->altitude));
    address.replace(QLatin1String("{hf}"), QString::number(point->bpm));
    address.replace(QLatin1String("{cad}"), QString::number(point->cadence));
    address.replace(QLatin1String("{pt}"), secondsText(point->time));
    // Read when the request is built, apart from the point's own time: a point recorded at second
    // 100 and turned into a request at second 130 has 100 for "{pt}" and 130 for "{st}".
    address.replace(QLatin1String("{st}"), secondsText(QDateTime::currentMSecsSinceEpoch()));
    return newRequest(QUrl(address, QUrl::TolerantMode), point);
}
