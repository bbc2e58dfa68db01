/*
 * Sends place searches and reverse lookups to a Nominatim server and turns the JSON replies into
 * result objects or an error text. Both request methods first set the request kind and prepare the
 * network manager, then build a percent-encoded query that serviceRequest() joins to the
 * configured address. The two processReceived methods handle the replies, and each path through
 * them ends in one finished signal. search() leaves its limit in m_resultLimit, against which the
 * length of the reply is checked.
 */
#include "NominatimSearchProvider.h"

#include "InteractiveRequests.h"
#include "SearchResult.h"
#include "ServiceAddress.h"
#include "ShownText.h"
#include "WhatIsHereResult.h"

#include <GlobalSettings.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace {

const QString DefaultUserAgent = QStringLiteral("Ombrelin App");
const QString UserAgentOption = QStringLiteral("UserAgent");

QByteArray encoded(const QString &text)
{
    // Escapes everything but letters, digits and "-._~", so that typed text cannot end its
    // parameter or start another: "a&b" becomes "a%26b".
    return QUrl::toPercentEncoding(text);
}

QByteArray number(double value)
{
    return InteractiveRequests::generalNumber(value).toLatin1();
}

/// The number in a JSON text such as "52.5170365"; false for anything else.
bool numberText(const QJsonValue &value, double &number)
{
    bool ok = false;
    number = value.toString().toDouble(&ok);
    return value.isString() && ok && qIsFinite(number);
}

/// The box of a "boundingbox" array of texts: south, north, west, east.
QGeoRectangle boundingBox(const QJsonValue &value)
{
    const QJsonArray box = value.toArray();
    double south, north, west, east;
    // One missing or unreadable side discards the whole box; the invalid rectangle returned then
    // stands for "no box".
    if (box.size() < 4 || !numberText(box.at(0), south) || !numberText(box.at(1), north)
        || !numberText(box.at(2), west) || !numberText(box.at(3), east))
        return QGeoRectangle();
    // The service lists sides, the rectangle wants corners: "48.8", "48.9", "2.2", "2.4" give the
    // top left corner (48.9, 2.2) and the bottom right corner (48.8, 2.4).
    return QGeoRectangle(QGeoCoordinate(north, west), QGeoCoordinate(south, east));
}

QString parseErrorMessage()
{
    return NominatimSearchProvider::tr("Error parsing result from webserver. Please try again in a few "
                                       "minutes and contact us if the problem persists.");
}

} // namespace

NominatimSearchProvider::NominatimSearchProvider(QObject *parent)
    : AbstractOnlineSearchProvider(QT_TR_NOOP("OpenStreetMap Nominatim (online)"), QStringLiteral("osm_nominatim"),
                                   parent)
    , m_userAgent(DefaultUserAgent)
{
}

QString NominatimSearchProvider::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/OSMNominatimSearchProviderOptions.qml");
}

void NominatimSearchProvider::setOptions(const QHash<QString, QString> &options)
{
    // Options without this key keep the current user agent instead of clearing it.
    if (options.contains(UserAgentOption))
        set_userAgent(options.value(UserAgentOption));
}

QHash<QString, QString> NominatimSearchProvider::getOptions()
{
    return {{UserAgentOption, m_userAgent}};
}

bool NominatimSearchProvider::set_userAgent(const QString &userAgent)
{
    if (m_userAgent == userAgent)
        return false;
    m_userAgent = userAgent;
    Q_EMIT userAgentChanged(m_userAgent);
    return true;
}

QNetworkRequest NominatimSearchProvider::serviceRequest(const QByteArray &pathAndQuery,
                                                        const QString &userAgent) const
{
    // The address is read from the settings for each request, so a changed server takes effect
    // with the next one.
    QNetworkRequest request = ServiceAddress::request(GlobalSettings::getInstance()->nominatimServerAddress(),
                                                      QStringLiteral("nominatim"), pathAndQuery);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    return request;
}

void NominatimSearchProvider::search(const QString &text, const QString &language, int limit,
                                     const QGeoCoordinate &, const QGeoRectangle &viewBox, bool bounded)
{
    setRequestKind(SearchRequest);
    initializeNetworkmanager();
    // Remembered for checking the reply. The query below carries the limit as given, so for 0 or
    // less the reply is measured against the default of 10.
    m_resultLimit = limit > 0 ? limit : defaultResultLimit;
    QByteArray query = "/search?q=" + encoded(text) + "&format=json&addressdetails=1&limit="
        + QByteArray::number(limit) + "&accept-language=" + encoded(language);
    if (viewBox.isValid()) {
        // The service reads the box's two longitudes in either order, so a box across the antimeridian
        // would stand for the rest of the world; it takes the band of every longitude instead.
        const bool acrossAntimeridian = viewBox.topLeft().longitude() > viewBox.bottomRight().longitude();
        // A box from 170 to -170 has its west above its east and is sent as -180 to 180 with its
        // latitudes unchanged; a box from 5 to 10 is sent as it is.
        const double west = acrossAntimeridian ? -180.0 : viewBox.topLeft().longitude();
        const double east = acrossAntimeridian ? 180.0 : viewBox.bottomRight().longitude();
        query += "&viewbox=" + number(west) + ',' + number(viewBox.topLeft().latitude()) + ',' + number(east) + ','
            + number(viewBox.bottomRight().latitude());
    }
    if (bounded)
        query += "&bounded=1";
    get(serviceRequest(query, m_userAgent));
}

void NominatimSearchProvider::whatIsHere(const QGeoCoordinate &point, int zoom, const QString &language)
{
    setRequestKind(WhatIsHereRequest);
    initializeNetworkmanager();
    const QByteArray query = "/reverse?format=json&lat=" + InteractiveRequests::coordinateText(point.latitude()).toLatin1()
        + "&lon=" + InteractiveRequests::coordinateText(point.longitude()).toLatin1() + "&zoom="
        + QByteArray::number(zoom) + "&addressdetails=1&accept-language=" + encoded(language);
    get(serviceRequest(query, DefaultUserAgent));
}

void NominatimSearchProvider::processReceivedSearchData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        Q_EMIT searchFinished({}, parseErrorMessage());
        return;
    }
    // A document that is valid JSON but holds no array gives an empty list here, and so ends as a
    // search without results and without an error text.
    const QJsonArray entries = document.array();
    // Comes before any result is created, so a refusal leaves no objects behind. With a limit of
    // 5, five entries pass and a sixth refuses the whole reply.
    if (entries.size() > m_resultLimit) {
        Q_EMIT searchFinished({}, tr("The Nominatim server sent more than the %Ln result(s) asked for.", "",
                                     m_resultLimit));
        return;
    }
    QList<SearchResult *> results;
    for (const QJsonValue &entry : entries) {
        const QJsonObject place = entry.toObject();
        double latitude, longitude;
        if (!place.contains(QLatin1String("display_name")) || !numberText(place.value(QLatin1String("lat")), latitude)
            || !numberText(place.value(QLatin1String("lon")), longitude))
            continue;
        const QGeoCoordinate position(latitude, longitude);
        // Numbers can be finite and still lie off the globe, such as a latitude of 95; such an
        // entry is skipped like one without a position.
        if (!position.isValid())
            continue;
        // Created without a parent, so no QObject parent will delete it; the pointer is passed on
        // in the list of searchFinished().
        auto *result = new SearchResult(
            ShownText::cut(place.value(QLatin1String("display_name")).toString(), ShownText::DescriptionLength),
            position);
        if (place.contains(QLatin1String("icon")))
            result->update_iconUrl(place.value(QLatin1String("icon")).toString());
        // A missing or malformed box leaves the result's box invalid, but the place is still
        // listed.
        result->update_boundingBox(boundingBox(place.value(QLatin1String("boundingbox"))));
        results.append(result);
    }
    Q_EMIT searchFinished(results, QString());
}

void NominatimSearchProvider::processReceivedWhatIsHereData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        Q_EMIT whatIsHereFinished(nullptr, parseErrorMessage());
        return;
    }
    const QJsonObject place = document.object();
    // Stays null when the reply names no place. Receivers tell that from a failure by the error
    // text, which is empty here and filled after a parse error.
    WhatIsHereResult *result = nullptr;
    if (place.contains(QLatin1String("display_name"))) {
        result = new WhatIsHereResult();
        result->update_description(
            ShownText::cut(place.value(QLatin1String("display_name")).toString(), ShownText::DescriptionLength));
    }
    Q_EMIT whatIsHereFinished(result, QString());
}
