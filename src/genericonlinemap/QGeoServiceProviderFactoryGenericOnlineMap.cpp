/*
 * Builds a new mapping engine on request and answers null for geocoding, routing and places.
 */
#include "QGeoServiceProviderFactoryGenericOnlineMap.h"

#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"

QGeoCodingManagerEngine *QGeoServiceProviderFactoryGenericOnlineMap::createGeocodingManagerEngine(
    const QVariantMap &, QGeoServiceProvider::Error *, QString *) const
{
    return nullptr;
}

QGeoMappingManagerEngine *QGeoServiceProviderFactoryGenericOnlineMap::createMappingManagerEngine(
    const QVariantMap &parameters, QGeoServiceProvider::Error *error, QString *errorString) const
{
    // Both out-pointers may be null: the engine's constructor checks each before writing NoError
    // and an empty string. It reads nothing from the parameters, so their content has no effect on
    // the engine.
    return new QGeoTiledMappingManagerEngineGenericOnlineMap(parameters, error, errorString);
}

QGeoRoutingManagerEngine *QGeoServiceProviderFactoryGenericOnlineMap::createRoutingManagerEngine(
    const QVariantMap &, QGeoServiceProvider::Error *, QString *) const
{
    return nullptr;
}

QPlaceManagerEngine *QGeoServiceProviderFactoryGenericOnlineMap::createPlaceManagerEngine(
    const QVariantMap &, QGeoServiceProvider::Error *, QString *) const
{
    return nullptr;
}
