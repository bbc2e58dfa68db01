#pragma once

#include "AbstractBluetoothPlatform.h"

/// The sensor platform over Qt Bluetooth: the system's adapter through BlueZ.
class QtBluetoothPlatform : public AbstractBluetoothPlatform
{
public:
    AbstractBluetoothDiscovery *createDiscovery() override;
    AbstractBluetoothLeLink *createCentral(const QBluetoothDeviceInfo &device) override;
};
