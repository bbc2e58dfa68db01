#pragma once

#include <QObject>
#include <QString>

/**
 * One Bluetooth LE sensor in the device list: found by a discovery, or paired
 * by the user and then stored as one row of the table BLUETOOTH.
 *
 * Every property is read-only for QML; its change signal carries the new
 * value and comes only when the value changes. The item belongs to the GUI
 * thread, where all its setters run.
 */
class BluetoothDeviceItem : public QObject
{
    Q_OBJECT
    /// Row id in BLUETOOTH; below 1 while the device is not stored.
    Q_PROPERTY(qlonglong dbRowId READ dbRowId NOTIFY dbRowIdChanged)
    /// The name the device advertises.
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    /// The device address as text.
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    /// The sensor kind, known once one of its services was discovered.
    Q_PROPERTY(BluetoothDeviceItem::DeviceType deviceType READ deviceType NOTIFY deviceTypeChanged)
    /// Seen by the current discovery, or connected.
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    /// One of the user's sensors, stored in the database.
    Q_PROPERTY(bool isPaired READ isPaired NOTIFY isPairedChanged)
    /// The translated text of `deviceType`; follows its changes only.
    Q_PROPERTY(QString deviceTypeString READ deviceTypeString NOTIFY deviceTypeStringChanged)

public:
    /// The sensor kinds, by the standard service that gives them away.
    enum DeviceType : int {
        DeviceType_Unkown = 0,
        DeviceType_HeartRate = 1,
        DeviceType_RunningSpeedAndCadence = 2,
        DeviceType_CyclingSpeedAndCadence = 3,
        DeviceType_CyclingPower = 4,
        DeviceType_LocationAndNavigation = 5,
        DeviceType_EnvironmentalSensing = 6,
    };
    Q_ENUM(DeviceType)

    /// A device neither stored, connected nor paired, of unknown type.
    explicit BluetoothDeviceItem(QObject *parent = nullptr);

    qlonglong dbRowId() const { return m_dbRowId; }
    QString name() const { return m_name; }
    QString address() const { return m_address; }
    DeviceType deviceType() const { return m_deviceType; }
    bool isConnected() const { return m_isConnected; }
    bool isPaired() const { return m_isPaired; }
    QString deviceTypeString() const { return m_deviceTypeString; }

    /// The device's identity: its address followed directly by its name.
    QString getKey() const { return m_address + m_name; }
    /// The translated text of the item's type; "Unknown device type" for any value outside the kinds.
    Q_INVOKABLE QString getDeviceTypeAsString() const;

    /// The flags text stored with the device; devices carry none yet.
    QString getFlags() const { return QString(); }
    /// Takes the stored flags text; devices carry none yet, so it is not kept.
    void setFlags(const QString &) {}

    bool update_dbRowId(qlonglong dbRowId);
    bool update_name(const QString &name);
    bool update_address(const QString &address);
    bool update_deviceType(DeviceType deviceType);
    bool update_isConnected(bool isConnected);
    bool update_isPaired(bool isPaired);

Q_SIGNALS:
    void dbRowIdChanged(qlonglong dbRowId);
    void nameChanged(const QString &name);
    void addressChanged(const QString &address);
    void deviceTypeChanged(BluetoothDeviceItem::DeviceType deviceType);
    void isConnectedChanged(bool isConnected);
    void isPairedChanged(bool isPaired);
    void deviceTypeStringChanged(const QString &deviceTypeString);

private Q_SLOTS:
    void deviceTypeChangedInternally();

private:
    bool update_deviceTypeString(const QString &deviceTypeString);

    qlonglong m_dbRowId = -1;
    QString m_name;
    QString m_address;
    DeviceType m_deviceType = DeviceType_Unkown;
    bool m_isConnected = false;
    bool m_isPaired = false;
    QString m_deviceTypeString;
};
