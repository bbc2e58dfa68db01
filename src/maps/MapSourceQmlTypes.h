#pragma once

/**
 * Registers the map and style records and the style-menu settings with the
 * QML module eu.ombrelin 1.0: MapFileObject and MapStyleObject as creatable
 * types, MapsforgeStyleSettings, MapsforgeStyleSettingsEntry and
 * MapsforgeStyleSettingsList as uncreatable ones, and the map type and
 * projection enumerations with the meta-type system. Call it before the QML
 * engine loads anything that uses them.
 */
void registerMapSourceQmlTypes();
