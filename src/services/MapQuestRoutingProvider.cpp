/*
 * Requests a route from the directions service and reads its answer. calculateRoute() checks the
 * key and the number of points, puts the points into a form body and the options, through
 * pathAndQuery(), into the address, then gives the reply to the base class. processReceivedData()
 * turns the answer into coordinates for finishWithRoute() or reports why there is no route. The
 * options are plain members, which setOptions() and getOptions() convert from and to texts.
 */
#include "MapQuestRoutingProvider.h"

#include "InteractiveRequests.h"
#include "MapQuestStatus.h"
#include "ServiceAddress.h"

#include <GlobalSettings.h>
#include <PropertyAssign.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

using PropertyAssign::assign;

namespace {

// The order must match getRoadGrades(), since the index is what gets stored: 3 is "Avoid all
// hills" there and AVOID_ALL_HILLS here. Reordering would change the meaning of saved options.
const char *const RoadGradeValues[] = {"DEFAULT_STRATEGY", "AVOID_UP_HILL", "AVOID_DOWN_HILL", "AVOID_ALL_HILLS",
                                       "FAVOR_UP_HILL", "FAVOR_DOWN_HILL", "FAVOR_ALL_HILLS"};
// Bound in the same way to the order of getRouteTypes(): index 2 is the bicycle in both.
const char *const RouteTypeValues[] = {"fastest", "shortest", "bicycle", "pedestrian", "multimodal"};

// The entry at the index, or the first one when the index is out of range. The setters accept any
// number, so a stored road grade of -1 or 7 is sent as DEFAULT_STRATEGY.
template <size_t N>
QByteArray valueAt(const char *const (&values)[N], int index)
{
    return index >= 0 && size_t(index) < N ? values[index] : values[0];
}

// Latitude comes first, as in "48.137154,11.6".
QByteArray point(const QGeoCoordinate &coordinate)
{
    return InteractiveRequests::coordinateText(coordinate.latitude()).toLatin1() + ','
        + InteractiveRequests::coordinateText(coordinate.longitude()).toLatin1();
}

/// A boolean option by its name, with the provider's getter and setter.
struct FlagOption
{
    // The key in the stored options; renaming it would leave saved values unread.
    const char *name;
    bool (MapQuestRoutingProvider::*get)() const;
    bool (MapQuestRoutingProvider::*set)(bool);
};

// An entry here is loaded and saved without further code, but its effect on the request is written
// separately in pathAndQuery().
const FlagOption FlagOptions[] = {
    {"optimizedRoute", &MapQuestRoutingProvider::optimizedRoute, &MapQuestRoutingProvider::set_optimizedRoute},
    {"avoidLimitedAccess", &MapQuestRoutingProvider::avoidLimitedAccess,
     &MapQuestRoutingProvider::set_avoidLimitedAccess},
    {"avoidTollRoads", &MapQuestRoutingProvider::avoidTollRoads, &MapQuestRoutingProvider::set_avoidTollRoads},
    {"avoidFerry", &MapQuestRoutingProvider::avoidFerry, &MapQuestRoutingProvider::set_avoidFerry},
    {"avoidUnpaved", &MapQuestRoutingProvider::avoidUnpaved, &MapQuestRoutingProvider::set_avoidUnpaved},
    {"avoidSeasonalClosure", &MapQuestRoutingProvider::avoidSeasonalClosure,
     &MapQuestRoutingProvider::set_avoidSeasonalClosure},
    {"avoidCountryCrossing", &MapQuestRoutingProvider::avoidCountryCrossing,
     &MapQuestRoutingProvider::set_avoidCountryCrossing},
};

} // namespace

// QT_TR_NOOP only marks the name for translation; the base class receives the untranslated text.
MapQuestRoutingProvider::MapQuestRoutingProvider(QObject *parent)
    : AbstractOnlineRoutingProvider(QT_TR_NOOP("MapQuest routing"), QStringLiteral("mapquest_routing"), parent)
{
}

QString MapQuestRoutingProvider::getRoutingOptionsQmlComponentUrl()
{
    return QStringLiteral("qrc:/qml/MapQuestRoutingComponent.qml");
}

QString MapQuestRoutingProvider::getQmlOptionsPageUrl()
{
    return QStringLiteral("qrc:/qml/MapQuestRoutingProviderOptions.qml");
}

QStringList MapQuestRoutingProvider::getRoadGrades() const
{
    return {tr("Default"),       tr("Avoid up hill"),   tr("Avoid down hill"), tr("Avoid all hills"),
            tr("Favor up hill"), tr("Favor down hill"), tr("Favor all hills")};
}

QStringList MapQuestRoutingProvider::getRouteTypes() const
{
    return {tr("Fastest"), tr("Shortest"), tr("Bicycle"), tr("Pedestrian"), tr("Multimodal")};
}

void MapQuestRoutingProvider::setOptions(const QHash<QString, QString> &options)
{
    // The setters run only for keys that are present, so a partial set of options leaves the other
    // values as they are.
    const auto option = [&options](const char *name) { return options.constFind(QLatin1String(name)); };
    if (auto it = option("APIKey"); it != options.cend())
        set_apiKey(*it);
    for (const FlagOption &flag : FlagOptions) {
        if (auto it = option(flag.name); it != options.cend())
            (this->*flag.set)(convertToBool(*it));
    }
    if (auto it = option("cyclingFactor"); it != options.cend())
        set_cyclingFactor(it->toFloat());
    // A text that is no number reads as 0, which for this index and the route type is the first
    // entry.
    if (auto it = option("roadGrade"); it != options.cend())
        set_roadGrade(it->toInt());
    if (auto it = option("routeType"); it != options.cend())
        set_routeType(it->toInt());
}

QHash<QString, QString> MapQuestRoutingProvider::getOptions()
{
    // Six significant digits hide what widening a float to double adds: 0.1f becomes 0.10000000149
    // and is still stored as "0.1".
    QHash<QString, QString> options{
        {QStringLiteral("APIKey"), m_apiKey},
        {QStringLiteral("cyclingFactor"), InteractiveRequests::generalNumber(m_cyclingFactor)},
        {QStringLiteral("roadGrade"), QString::number(m_roadGrade)},
        {QStringLiteral("routeType"), QString::number(m_routeType)},
    };
    for (const FlagOption &flag : FlagOptions)
        options.insert(QLatin1String(flag.name), convertToString((this->*flag.get)()));
    return options;
}

QByteArray MapQuestRoutingProvider::pathAndQuery(const QString &key) const
{
    // The key may be any text a user typed; unencoded, an "&" in it would start another parameter.
    // The optimised route is a different path of the service, not a parameter.
    QByteArray query = QByteArrayLiteral("/directions/v2/") + (m_optimizedRoute ? "optimizedroute" : "route")
        + "?&ambiguities=ignore&inFormat=kvp&outFormat=json&key=" + QUrl::toPercentEncoding(key)
        + "&doReverseGeocode=false&narrativeType=none&manMaps=false&fullShape=true";
    // These values are already in query form, with "+" for the space, and are appended without
    // further encoding.
    const std::pair<bool, const char *> avoids[] = {
        {m_avoidLimitedAccess, "Limited+Access"}, {m_avoidTollRoads, "Toll+Road"},
        {m_avoidFerry, "Ferry"},                  {m_avoidUnpaved, "Unpaved"},
        {m_avoidSeasonalClosure, "Seasonal+Closure"}, {m_avoidCountryCrossing, "Country+Crossing"},
    };
    // The parameter is repeated for each kind: toll roads and ferries together give
    // "&avoids=Toll+Road&avoids=Ferry".
    for (const auto &[avoid, value] : avoids) {
        if (avoid)
            query += QByteArrayLiteral("&avoids=") + value;
    }
    return query + "&cyclingRoadFactor=" + InteractiveRequests::generalNumber(m_cyclingFactor).toLatin1()
        + "&roadGradeStrategy=" + valueAt(RoadGradeValues, m_roadGrade)
        + "&routeType=" + valueAt(RouteTypeValues, m_routeType);
}

void MapQuestRoutingProvider::calculateRoute(const QList<QGeoCoordinate> &coordinates, GpsTrack *targetTrack)
{
    initializeNetworkmanager();
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Read on every call, so a changed setting counts from the next route on.
    const QString key = m_apiKey.isEmpty() ? settings->mapQuestApiKey() : m_apiKey;
    if (key.isEmpty()) {
        Q_EMIT routeCalculationFinished(nullptr, tr("No API key found. Please go to the MapQuest routing settings "
                                                    "and enter a valid API key."));
        return;
    }
    // Both bounds are allowed: 2 and 50 points are sent, 1 and 51 are refused.
    if (coordinates.size() < 2 || coordinates.size() > 50) {
        // The count fills %Ln in the user's number format and selects the plural form of the
        // translation.
        Q_EMIT routeCalculationFinished(nullptr, tr("Only between two and 50 anchor points are allowed (current "
                                                    "number of points: %Ln).",
                                                    "", coordinates.size()));
        return;
    }
    // Comes after the checks, so a refused call does not touch the target track.
    setTargetTrack(targetTrack);

    QByteArray body = "from=" + point(coordinates.first());
    for (const QGeoCoordinate &coordinate : coordinates.mid(1)) {
        // For a round trip A, B, A the body is "from=A&to=B", without the return to A. The
        // comparison includes the altitude, so the same place at another height is still sent.
        if (coordinate != coordinates.first())
            body += "&to=" + point(coordinate);
    }
    QNetworkRequest request = ServiceAddress::request(settings->mapQuestServerAddress(), QStringLiteral("mapquest"),
                                                      pathAndQuery(key));
    // The body consists of form items, and the content type has to say so.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    handleNetworkReply(networkManager()->post(request, body));
}

void MapQuestRoutingProvider::processReceivedData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // An empty body is a parse error as well and ends here.
    if (error.error != QJsonParseError::NoError) {
        Q_EMIT routeCalculationFinished(nullptr, tr("Error while fetching routing data from the MapQuest server."));
        return;
    }
    const QJsonObject root = document.object();
    if (const QString messages = MapQuestStatus::failureMessages(root); !messages.isEmpty()) {
        Q_EMIT routeCalculationFinished(nullptr, messages);
        return;
    }
    // A missing or differently typed level reads as an empty object, so a gap anywhere in this
    // chain is caught by the one test below.
    const QJsonObject shape = root.value(QLatin1String("route")).toObject().value(QLatin1String("shape")).toObject();
    if (!shape.contains(QLatin1String("shapePoints"))) {
        Q_EMIT routeCalculationFinished(nullptr, QString());
        return;
    }
    const QJsonArray shapePoints = shape.value(QLatin1String("shapePoints")).toArray();
    QList<QGeoCoordinate> route;
    int invalidPoints = 0;
    // Two values make one point. With an odd count, such as 5, the last step reads index 5, which
    // QJsonArray answers with an undefined value, and that point counts as invalid.
    for (int i = 0; i < shapePoints.size(); i += 2) {
        const QJsonValue latitude = shapePoints.at(i);
        const QJsonValue longitude = shapePoints.at(i + 1);
        const QGeoCoordinate coordinate(latitude.toDouble(), longitude.toDouble());
        // A text or a missing longitude read as 0 would put the route through 0°, 0°.
        if (latitude.isDouble() && longitude.isDouble() && coordinate.isValid())
            route.append(coordinate);
        else
            ++invalidPoints;
    }
    // One bad point refuses the whole route; leaving it out would join its neighbours directly and
    // change the line unnoticed.
    if (invalidPoints > 0) {
        // The first text is for the user, the second has the counts. Rounding up includes a point
        // without longitude: 5 values are 3 points.
        refuseRoute(tr("The route of the MapQuest server is not valid."),
                    QStringLiteral("%1 of %2 shape points are no coordinates")
                        .arg(invalidPoints)
                        .arg((shapePoints.size() + 1) / 2));
        return;
    }
    // An empty list of shape points also arrives here, as the loop then finds nothing invalid.
    finishWithRoute(route);
}

// An empty key is accepted and makes calculateRoute() use the one from the settings.
bool MapQuestRoutingProvider::set_apiKey(const QString &apiKey)
{
    return assign(this, m_apiKey, apiKey, &MapQuestRoutingProvider::apiKeyChanged);
}

bool MapQuestRoutingProvider::set_optimizedRoute(bool optimizedRoute)
{
    return assign(this, m_optimizedRoute, optimizedRoute, &MapQuestRoutingProvider::optimizedRouteChanged);
}

// Like the other options, this counts from the next calculateRoute() on; a request already sent
// carries the old values in its address.
bool MapQuestRoutingProvider::set_avoidLimitedAccess(bool avoidLimitedAccess)
{
    return assign(this, m_avoidLimitedAccess, avoidLimitedAccess,
                  &MapQuestRoutingProvider::avoidLimitedAccessChanged);
}

bool MapQuestRoutingProvider::set_avoidTollRoads(bool avoidTollRoads)
{
    return assign(this, m_avoidTollRoads, avoidTollRoads, &MapQuestRoutingProvider::avoidTollRoadsChanged);
}

bool MapQuestRoutingProvider::set_avoidFerry(bool avoidFerry)
{
    return assign(this, m_avoidFerry, avoidFerry, &MapQuestRoutingProvider::avoidFerryChanged);
}

bool MapQuestRoutingProvider::set_avoidUnpaved(bool avoidUnpaved)
{
    return assign(this, m_avoidUnpaved, avoidUnpaved, &MapQuestRoutingProvider::avoidUnpavedChanged);
}

bool MapQuestRoutingProvider::set_avoidSeasonalClosure(bool avoidSeasonalClosure)
{
    return assign(this, m_avoidSeasonalClosure, avoidSeasonalClosure,
                  &MapQuestRoutingProvider::avoidSeasonalClosureChanged);
}

bool MapQuestRoutingProvider::set_avoidCountryCrossing(bool avoidCountryCrossing)
{
    return assign(this, m_avoidCountryCrossing, avoidCountryCrossing,
                  &MapQuestRoutingProvider::avoidCountryCrossingChanged);
}

bool MapQuestRoutingProvider::set_cyclingFactor(float cyclingFactor)
{
    return assign(this, m_cyclingFactor, cyclingFactor, &MapQuestRoutingProvider::cyclingFactorChanged);
}

// The index is stored unchecked and getOptions() saves it as it is; only valueAt() replaces one
// out of range, when the request is built.
bool MapQuestRoutingProvider::set_roadGrade(int roadGrade)
{
    return assign(this, m_roadGrade, roadGrade, &MapQuestRoutingProvider::roadGradeChanged);
}

bool MapQuestRoutingProvider::set_routeType(int routeType)
{
    return assign(this, m_routeType, routeType, &MapQuestRoutingProvider::routeTypeChanged);
}
