/*
 * Makes the map and style classes known to Qt's meta-type system and to QML, all under one module
 * name and version.
 */
#include "MapSourceQmlTypes.h"

#include "MapFileObject.h"
#include "MapStyleObject.h"
#include "MapsforgeStyleSettings.h"
#include "MapsforgeStyleSettingsEntry.h"
#include "MapsforgeStyleSettingsList.h"

#include <QQmlEngine>

void registerMapSourceQmlTypes()
{
    // The enumerations travel in queued signals between threads too.
    qRegisterMetaType<MapFileObject::MapType>();
    qRegisterMetaType<MapFileObject::MapProjection>();

    const char *const uri = "eu.ombrelin";
    qmlRegisterType<MapFileObject>(uri, 1, 0, "MapFileObject");
    qmlRegisterType<MapStyleObject>(uri, 1, 0, "MapStyleObject");
    // The settings types are uncreatable: QML can use their properties and invokable methods, but
    // instances come from C++, as with the settings object that a MapStyleObject makes for itself.
    qmlRegisterUncreatableType<MapsforgeStyleSettings>(uri, 1, 0, "MapsforgeStyleSettings",
                                                       QString());
    qmlRegisterUncreatableType<MapsforgeStyleSettingsEntry>(uri, 1, 0,
                                                            "MapsforgeStyleSettingsEntry", QString());
    qmlRegisterUncreatableType<MapsforgeStyleSettingsList>(uri, 1, 0, "MapsforgeStyleSettingsList",
                                                           QString());
}
