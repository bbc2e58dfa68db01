/*
 * Holds one overlay's id, title and switch; the switch alone has a setter.
 */
#include "MapsforgeStyleSettingsEntry.h"

#include "PropertyAssign.h"

MapsforgeStyleSettingsEntry::MapsforgeStyleSettingsEntry(const QString &key, const QString &value,
                                                         bool checked, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_value(value)
    , m_checked(checked)
{
}

bool MapsforgeStyleSettingsEntry::set_checked(bool checked)
{
    // Switching an entry does not touch the stored choice;
    // MapsforgeStyleSettings::updateSelectedSettings() collects the checked entries later.
    return PropertyAssign::assign(this, m_checked, checked,
                                   &MapsforgeStyleSettingsEntry::checkedChanged);
}
