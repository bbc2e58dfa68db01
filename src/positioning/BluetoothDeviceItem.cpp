/*
 * Holds what is known of one Bluetooth device and tells its observers about changes. The setters
 * share one helper, which stores a value and emits its signal when it differs. The readable type
 * text is derived: a change of the type triggers a slot that recomputes it.
 */
#include "BluetoothDeviceItem.h"

#include <PropertyAssign.h>

using PropertyAssign::assign;

BluetoothDeviceItem::BluetoothDeviceItem(QObject *parent)
    : QObject(parent)
{
    // Connected in the constructor, ahead of any outside receiver. Direct slots run in the order
    // of connection, so later ones already find the text matching the new type.
    connect(this, &BluetoothDeviceItem::deviceTypeChanged, this,
            &BluetoothDeviceItem::deviceTypeChangedInternally);
}

QString BluetoothDeviceItem::getDeviceTypeAsString() const
{
    // Without a default label, compilers can warn when a new type has no case here; a value
    // outside the enum falls through to the unknown text.
    switch (m_deviceType) {
    case DeviceType_HeartRate:
        return tr("Heart rate");
    case DeviceType_RunningSpeedAndCadence:
        return tr("Running sensor");
    case DeviceType_CyclingSpeedAndCadence:
        return tr("Cycling speed/cadence");
    case DeviceType_CyclingPower:
        return tr("Cycling power");
    case DeviceType_LocationAndNavigation:
        return tr("Location");
    case DeviceType_EnvironmentalSensing:
        return tr("Environmental sensor");
    case DeviceType_Unkown:
        break;
    }
    return tr("Unknown device type");
}

bool BluetoothDeviceItem::update_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &BluetoothDeviceItem::dbRowIdChanged);
}

bool BluetoothDeviceItem::update_name(const QString &name)
{
    return assign(this, m_name, name, &BluetoothDeviceItem::nameChanged);
}

bool BluetoothDeviceItem::update_address(const QString &address)
{
    return assign(this, m_address, address, &BluetoothDeviceItem::addressChanged);
}

bool BluetoothDeviceItem::update_deviceType(DeviceType deviceType)
{
    return assign(this, m_deviceType, deviceType, &BluetoothDeviceItem::deviceTypeChanged);
}

bool BluetoothDeviceItem::update_isConnected(bool isConnected)
{
    return assign(this, m_isConnected, isConnected, &BluetoothDeviceItem::isConnectedChanged);
}

bool BluetoothDeviceItem::update_isPaired(bool isPaired)
{
    return assign(this, m_isPaired, isPaired, &BluetoothDeviceItem::isPairedChanged);
}

bool BluetoothDeviceItem::update_deviceTypeString(const QString &deviceTypeString)
{
    return assign(this, m_deviceTypeString, deviceTypeString,
                  &BluetoothDeviceItem::deviceTypeStringChanged);
}

void BluetoothDeviceItem::deviceTypeChangedInternally()
{
    // Emits deviceTypeStringChanged only if the text differs.
    update_deviceTypeString(getDeviceTypeAsString());
}
