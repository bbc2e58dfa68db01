/*
 * Supplies what concrete tracking services need to turn a point into a queued request: option
 * handling, a checked and configured request, and number formatting. A subclass builds its URL
 * with the text helpers and passes it to newRequest(), which returns an object for the background
 * queue and sends nothing.
 */
#include "AbstractLiveTrackingService.h"

#include "BackgroundNetworkRequest.h"
#include "InteractiveRequests.h"
#include "WebAddress.h"

#include <GlobalSettings.h>
#include <TrackPoint.h>

#include <QNetworkRequest>
#include <QUrl>
#include <QtDebug>

AbstractLiveTrackingService::AbstractLiveTrackingService(const QString &serviceId, GlobalSettings *settings,
                                                         QObject *parent)
    : AbstractLiveService(serviceId, parent)
    , m_settings(settings)
{
}

void AbstractLiveTrackingService::setOptions(const QHash<QString, QString> &options)
{
    setServiceOptions(options);
    applyNameAndInterval(options);
    // Enabling comes last, so that whoever reacts to isEnabledChanged() finds the address, name
    // and interval in place.
    applyEnabled(options);
}

QHash<QString, QString> AbstractLiveTrackingService::getOptions()
{
    QHash<QString, QString> options = sharedOptions();
    addServiceOptions(options);
    return options;
}

BackgroundNetworkRequest *AbstractLiveTrackingService::newRequest(const QUrl &url, const TrackPoint *point) const
{
    // Qt would read "file:", "qrc:" and "data:" addresses as well.
    if (!WebAddress::isWeb(url)) {
        // Only the name and the scheme are logged, because the rest of the address can carry the
        // user's position or credentials.
        qWarning().noquote() << QStringLiteral("Live tracking: the address of \"%1\" is no http or https address "
                                               "(scheme \"%2\"); nothing is sent.")
                                    .arg(name(), url.scheme());
        return nullptr;
    }
    QNetworkRequest request = InteractiveRequests::newRequest(url);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    // Created without a parent; the caller has to take it over or delete it.
    auto *queued = new BackgroundNetworkRequest(request, m_settings->maxBackgroundRequestRetryCount());
    // A point older than now is due at once.
    queued->dueTime = point->time;
    return queued;
}

QString AbstractLiveTrackingService::coordinateText(double degrees)
{
    // The 'f' format rules out exponents, and QString::number() writes a decimal point in any
    // locale: 0.00001 becomes "0.0000100000".
    return QString::number(degrees, 'f', 10);
}

QString AbstractLiveTrackingService::altitudeText(float metres)
{
    return QString::number(double(metres), 'f', 3);
}

QString AbstractLiveTrackingService::secondsText(qint64 milliseconds)
{
    // Integer division drops the fraction: 1999 gives "1".
    return QString::number(milliseconds / 1000);
}
