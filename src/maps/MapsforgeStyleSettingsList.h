#pragma once

#include "MapsforgeStyleSettingsEntry.h"

#include <QQmlObjectListModel.h>

/**
 * The overlays of one style-menu layer for the style editor; a QML delegate
 * reads the roles "key", "value" and "checked" and writes "checked".
 */
class MapsforgeStyleSettingsList : public QQmlObjectListModel<MapsforgeStyleSettingsEntry>
{
    Q_OBJECT

public:
    explicit MapsforgeStyleSettingsList(QObject *parent = nullptr);
};
