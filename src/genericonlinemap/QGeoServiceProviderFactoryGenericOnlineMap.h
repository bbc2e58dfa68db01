#pragma once

#include <QGeoServiceProviderFactory>
#include <QObject>

/**
 * The geo-service plugin "genericonlinemap", compiled in as a static plugin
 * (import it with Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)).
 * It offers mapping only: one tiled engine per QML Map item. Geocoding,
 * routing and places yield no engine and leave the error untouched.
 */
class QGeoServiceProviderFactoryGenericOnlineMap : public QObject, public QGeoServiceProviderFactory
{
    Q_OBJECT
    Q_INTERFACES(QGeoServiceProviderFactory)
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.geoservice.serviceproviderfactory/5.0" FILE "genericonlinemap_plugin.json")

public:
    QGeoCodingManagerEngine *createGeocodingManagerEngine(const QVariantMap &parameters,
                                                          QGeoServiceProvider::Error *error,
                                                          QString *errorString) const override;
    /// A new engine, owned by the caller (Qt Location).
    QGeoMappingManagerEngine *createMappingManagerEngine(const QVariantMap &parameters,
                                                         QGeoServiceProvider::Error *error,
                                                         QString *errorString) const override;
    QGeoRoutingManagerEngine *createRoutingManagerEngine(const QVariantMap &parameters,
                                                         QGeoServiceProvider::Error *error,
                                                         QString *errorString) const override;
    QPlaceManagerEngine *createPlaceManagerEngine(const QVariantMap &parameters, QGeoServiceProvider::Error *error,
                                                  QString *errorString) const override;
};
