/*
 * Polls a web address made from a template and applies the users in the reply, with their points,
 * to the service's own users. sendPollRequest() and pollRequestFinished() share m_lastPollTime:
 * the first writes it into the address, the second moves it forward after a reply that could be
 * decoded. Each such reply thus sets the time from which the next request asks.
 */
#include "OnlineLivePollingService.h"

#include "InteractiveRequests.h"
#include "LivePollingReply.h"
#include "LivePollingServiceUser.h"
#include "WebAddress.h"

#include <DefaultMapServers.h>
#include <PropertyAssign.h>
#include <TrackPoint.h>

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QtDebug>

OnlineLivePollingService::OnlineLivePollingService(QObject *parent)
    : AbstractLivePollingService(QStringLiteral("polling_livepollingservice"), parent)
    , m_url(defaultUrl())
{
    setDefaultName(QT_TR_NOOP("Custom polling service."));
}

QString OnlineLivePollingService::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/LivePollingService.qml");
}

QString OnlineLivePollingService::defaultUrl()
{
    return DefaultMapServers::address(QStringLiteral("live-services-example"))
           + QStringLiteral("/trackquery.php?tf={tf}");
}

bool OnlineLivePollingService::set_url(const QString &url)
{
    return PropertyAssign::assign(this, m_url, url, &OnlineLivePollingService::urlChanged);
}

void OnlineLivePollingService::setServiceOptions(const QHash<QString, QString> &options)
{
    // Without a "url" entry the present template stays, which after construction is the default
    // one.
    if (options.contains(QStringLiteral("url")))
        set_url(options.value(QStringLiteral("url")));
}

void OnlineLivePollingService::addServiceOptions(QHash<QString, QString> &options)
{
    options.insert(QStringLiteral("url"), m_url);
}

void OnlineLivePollingService::sendPollRequest()
{
    QString address = m_url;
    // Integer division gives whole seconds: the starting value 1 becomes 0, and 1700000000123
    // becomes 1700000000. A template without the placeholder is polled unchanged.
    address.replace(QLatin1String("{tf}"), QString::number(m_lastPollTime / 1000));
    // Tolerant parsing mends small slips of a typed address, such as encoding a space as "%20",
    // where strict parsing would yield an invalid URL.
    const QUrl url(address, QUrl::TolerantMode);
    // Qt would read "file:", "qrc:" and "data:" addresses too, and the reply is parsed.
    if (!WebAddress::isWeb(url)) {
        qWarning().noquote() << QStringLiteral("Live polling: the address is no http or https address "
                                               "(scheme \"%1\"); nothing is sent.")
                                    .arg(url.scheme());
        return;
    }
    QNetworkRequest request = InteractiveRequests::newRequest(url);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    handleNetworkReply(networkManager()->get(request));
}

void OnlineLivePollingService::pollRequestFinished(const QByteArray &body)
{
    const std::optional<QVector<LivePollingReply::User>> users = LivePollingReply::decode(body);
    // Returns before the time is updated, so the next poll asks from the same moment again and
    // nothing is passed over.
    if (!users) {
        qWarning().noquote() << "Error decoding data " + LivePollingReply::loggedPrefix(body);
        return;
    }
    for (const LivePollingReply::User &received : *users) {
        bool isNew = false;
        LivePollingServiceUser *user = userForId(received.uid, &isNew);
        // Name, colour, image and shape are each applied only when the reply has them, so a user
        // already known keeps the earlier values. A server can therefore send the looks once and
        // only points afterwards.
        if (received.name)
            user->set_name(*received.name);
        if (received.color)
            user->set_color(*received.color);
        if (received.imageUrl)
            user->set_imageUrl(*received.imageUrl);
        if (received.shape == LivePollingReply::Shape::Image)
            user->set_shapeType(LivePollingServiceUser::ShapeType_Image);
        else if (received.shape == LivePollingReply::Shape::Circle)
            user->set_shapeType(LivePollingServiceUser::ShapeType_Circle);
        // Before the points, so that the map element made for the user receives them.
        if (isNew)
            announceNewUser(user);
        for (const LivePollingReply::Point &position : received.points) {
            // Never stored: the row id stays -1.
            auto *point = new TrackPoint(position.latitude, position.longitude, position.altitude, position.time, 0,
                                         0, 0, 0, position.heartRate, position.cadence, 0, 0, 0, 0, 0, 0, 0, -1);
            user->addTrackPoint(point);
        }
    }
    // Reached after every decoded reply, even one without users. The value comes from this
    // device's clock once the users are applied, not from the server or the points.
    m_lastPollTime = QDateTime::currentMSecsSinceEpoch();
}
