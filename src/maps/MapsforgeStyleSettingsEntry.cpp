#include "MapsforgeStyleSettingsEntry.h"

#include "MapRecordSetter.h"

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
    return MapRecordSetter::assign(this, m_checked, checked,
                                   &MapsforgeStyleSettingsEntry::checkedChanged);
}
