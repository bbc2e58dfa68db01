/*
 * Asks a web service for the heights of a list of points and turns its JSON reply into heights or
 * an error text. getAltitude() chooses the key, writes the points into the request body and hands
 * the reply over together with the points. processReceivedData() later gives the body and the
 * requested points to parseReply(), which touches no member, and emits the result.
 */
#include "MapQuestAltitudeProvider.h"

#include <GlobalSettings.h>
#include <MapQuestStatus.h>
#include <PropertyAssign.h>
#include <ServiceAddress.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <cmath>

namespace {

// setOptions() and getOptions() share this name, so options that were read out can be put back.
const QString ApiKeyOption = QStringLiteral("APIKey");

} // namespace

MapQuestAltitudeProvider::MapQuestAltitudeProvider(QObject *parent)
    : AbstractOnlineAltitudeProvider(QT_TR_NOOP("MapQuest elevation service"), QStringLiteral("mapquest_elevation"),
                                     parent)
{
}

QString MapQuestAltitudeProvider::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/MapQuestElevationProviderOptions.qml");
}

void MapQuestAltitudeProvider::setOptions(const QHash<QString, QString> &options)
{
    // A missing entry leaves the current key as it is; an entry with an empty value clears it, and
    // getAltitude() then falls back to the key in the settings.
    if (auto it = options.constFind(ApiKeyOption); it != options.cend())
        set_apiKey(*it);
}

QHash<QString, QString> MapQuestAltitudeProvider::getOptions()
{
    return {{ApiKeyOption, m_apiKey}};
}

bool MapQuestAltitudeProvider::set_apiKey(const QString &apiKey)
{
    return PropertyAssign::assign(this, m_apiKey, apiKey, &MapQuestAltitudeProvider::apiKeyChanged);
}

void MapQuestAltitudeProvider::getAltitude(const QList<QGeoCoordinate> &coordinates)
{
    initializeNetworkmanager();
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Chosen anew for each request, so a changed key applies from the next call on.
    const QString key = m_apiKey.isEmpty() ? settings->mapQuestApiKey() : m_apiKey;
    if (key.isEmpty()) {
        answerError(tr("No API key found. Please go to the MapQuest elevation settings and enter a valid API key."));
        return;
    }

    // One flat list with latitude first: lat1,lon1,lat2,lon2. The comma is added only once
    // something precedes it.
    QByteArray points;
    for (const QGeoCoordinate &coordinate : coordinates) {
        if (!points.isEmpty())
            points += ',';
        points += InteractiveRequests::generalNumber(coordinate.latitude()).toLatin1() + ','
            + InteractiveRequests::generalNumber(coordinate.longitude()).toLatin1();
    }
    // Percent-encoding keeps a character such as & in the key from starting another query
    // parameter. The points travel in the body, so a long list does not lengthen the URL.
    QNetworkRequest request = ServiceAddress::request(
        settings->mapQuestServerAddress(), QStringLiteral("mapquest"),
        "/elevation/v1/profile?inFormat=kvp&shapeFormat=raw&outShapeFormat=none&key=" + QUrl::toPercentEncoding(key));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    handleNetworkReply(networkManager()->post(request, "latLngCollection=" + points), coordinates);
}

MapQuestAltitudeProvider::Answer MapQuestAltitudeProvider::parseReply(const QByteArray &data,
                                                                      const QList<QGeoCoordinate> &coordinates)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {{}, {}, tr("Error while fetching elevation data from the MapQuest server.")};
    const QJsonObject root = document.object();
    // The failure checks come before the one for a missing profile, which returns no error text
    // and would otherwise hide the reason.
    if (const QString messages = MapQuestStatus::failureMessages(root); !messages.isEmpty())
        return {{}, {}, messages};
    // A failure without messages is still a failure: its profile, if any, is not to be trusted.
    if (const int code = MapQuestStatus::statusCode(root); code != 0)
        return {{}, {}, tr("The MapQuest server answered with the status code %1.").arg(code)};
    // Without a profile the answer is empty throughout: no heights, no points and no error.
    if (!root.contains(QLatin1String("elevationProfile")))
        return {};

    const QJsonArray profile = root.value(QLatin1String("elevationProfile")).toArray();
    // Surplus heights could not be matched to a point. Fewer are accepted: two heights for three
    // points give two heights beside three coordinates, so the lists can differ in length.
    if (profile.size() > coordinates.size()) {
        return {{}, {}, tr("The MapQuest server sent more heights than the %Ln point(s) asked for.", "",
                           coordinates.size())};
    }
    Answer answer;
    answer.coordinates = coordinates;
    for (const QJsonValue &entry : profile) {
        const QJsonValue height = entry.toObject().value(QLatin1String("height"));
        // Only a number is a height; a null or a value beyond single precision is none.
        const float value = height.isDouble() ? float(height.toDouble()) : -1.0f;
        // Each entry adds exactly one value, even an unusable one, so that later heights keep the
        // index of their point.
        answer.heights.append(std::isfinite(value) ? value : -1.0f);
    }
    return answer;
}

void MapQuestAltitudeProvider::processReceivedData(const QByteArray &data)
{
    const Answer answer = parseReply(data, requestedPoints());
    // Emitted for failures as well, so a receiver waiting for this reply gets an answer either
    // way.
    Q_EMIT altitudeReady(answer.heights, answer.coordinates, answer.error);
}
