/*
 * Passes the parent on; the list behaviour comes from the base template.
 */
#include "MapsforgeStyleSettingsList.h"

MapsforgeStyleSettingsList::MapsforgeStyleSettingsList(QObject *parent)
    : QQmlObjectListModel<MapsforgeStyleSettingsEntry>(parent)
{
}
