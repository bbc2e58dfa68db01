/*
 * Builds the GET request that reports one track point and keeps the account values it needs. The
 * name and file id go through the stored options, while the PIN is read from the secret store at
 * construction and written back by set_pin(). getRequestForTrackPoint() joins the values, each
 * encoded by queryItem(), into one query behind the service address.
 */
#include "GpsiesLiveTrackingService.h"

#include "ServiceAddress.h"

#include <DefaultMapServers.h>
#include <GlobalSettings.h>
#include <PropertyAssign.h>
#include <SecretStore.h>
#include <TrackPoint.h>

#include <QDateTime>
#include <QUrl>

namespace {

/// One query item, its value percent-encoded whole.
QByteArray queryItem(const char *key, const QString &value)
{
    // A value such as "a&b+1" becomes "a%26b%2B1", so it cannot split the query.
    return QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

GpsiesLiveTrackingService::GpsiesLiveTrackingService(GlobalSettings *settings, QObject *parent)
    : AbstractLiveTrackingService(QStringLiteral("livetracking_gpsies"), settings, parent)
{
    setDefaultName(QT_TR_NOOP("GPSies live tracking"));
    m_pin = SecretStore().value(pinKey());
}

QString GpsiesLiveTrackingService::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/LiveTrackingGPSiesService.qml");
}

QString GpsiesLiveTrackingService::homePageUrl()
{
    return DefaultMapServers::address(QStringLiteral("gpsies-home"));
}

bool GpsiesLiveTrackingService::set_username(const QString &username)
{
    return PropertyAssign::assign(this, m_username, username, &GpsiesLiveTrackingService::usernameChanged);
}

bool GpsiesLiveTrackingService::set_pin(const QString &pin)
{
    if (pin == m_pin)
        return false;
    // m_pinStored is settled before pinChanged() goes out, so a listener that asks
    // secretOptionKeysHeldElsewhere() gets the answer for the new PIN. If the write fails, the new
    // PIN still holds for this run.
    m_pinStored = SecretStore().setValue(pinKey(), pin);
    m_pin = pin;
    Q_EMIT pinChanged(m_pin);
    return true;
}

bool GpsiesLiveTrackingService::set_fileId(const QString &fileId)
{
    return PropertyAssign::assign(this, m_fileId, fileId, &GpsiesLiveTrackingService::fileIdChanged);
}

void GpsiesLiveTrackingService::setServiceOptions(const QHash<QString, QString> &options)
{
    // A missing key leaves its value alone. addServiceOptions() writes no "pin", so reading its
    // options back must not clear the PIN.
    if (options.contains(QStringLiteral("username")))
        set_username(options.value(QStringLiteral("username")));
    if (options.contains(QStringLiteral("pin")))
        set_pin(options.value(QStringLiteral("pin")));
    if (options.contains(QStringLiteral("fileid")))
        set_fileId(options.value(QStringLiteral("fileid")));
}

void GpsiesLiveTrackingService::addServiceOptions(QHash<QString, QString> &options)
{
    options.insert(QStringLiteral("username"), m_username);
    options.insert(QStringLiteral("fileid"), m_fileId);
}

QStringList GpsiesLiveTrackingService::secretOptionKeysHeldElsewhere() const
{
    if (!m_pinStored)
        return {};
    return {QStringLiteral("pin")};
}

BackgroundNetworkRequest *GpsiesLiveTrackingService::getRequestForTrackPoint(TrackPoint *point)
{
    QByteArrayList items{queryItem("username", m_username), queryItem("pin", m_pin)};
    if (!m_fileId.isEmpty())
        items.append(queryItem("fileId", m_fileId));
    items.append(queryItem("latitude", coordinateText(point->latitude)));
    items.append(queryItem("longitude", coordinateText(point->longitude)));
    items.append(queryItem("locationTimestamp", secondsText(point->time)));
    items.append(queryItem("requestTimestamp", secondsText(QDateTime::currentMSecsSinceEpoch())));

    const QUrl base = ServiceAddress::base(settings()->gpsiesServerAddress(), QStringLiteral("gpsies"));
    // The items are encoded already and must go in unchanged: a second encoding would turn "%26"
    // into "%2526". An invalid base gives an empty URL.
    const QUrl url = base.isValid()
                         ? ServiceAddress::withEncodedPath(base, "/liveTracking.do?" + items.join('&'))
                         : QUrl();
    return newRequest(url, point);
}

QString GpsiesLiveTrackingService::pinKey() const
{
    // hash() must stay the same between runs, or the stored PIN is no longer found.
    return QStringLiteral("livetracking/%1/pin").arg(hash());
}
