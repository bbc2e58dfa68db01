// Storage of the paired Bluetooth sensors, read back by the sqlite3 program.

#include "DatabaseTestSupport.h"

#include <BluetoothDeviceItem.h>
#include <DatabaseManager.h>
#include <QQmlObjectListModel.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Sets no row id, so the first addBluetoothDevice() with the item inserts a row. The caller keeps
// ownership and hands the database a raw pointer.
std::unique_ptr<BluetoothDeviceItem> device(const QString &name, const QString &address,
                                            BluetoothDeviceItem::DeviceType type)
{
    auto item = std::make_unique<BluetoothDeviceItem>();
    item->update_name(name);
    item->update_address(address);
    item->update_deviceType(type);
    return item;
}

} // namespace

class TestDatabaseBluetooth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function. The new folder gives an empty database, which
    // the tests rely on when they expect row ids counted from 1.
    void init()
    {
        m_folder.reset(new QTemporaryDir);
        m_database.reset(new DatabaseManager(m_folder->path()));
    }

    void cleanup()
    {
        // The database goes first because its file lies in the folder, which QTemporaryDir removes
        // when it is destroyed.
        m_database.reset();
        m_folder.reset();
    }

    void storesInsertsThenUpdates()
    {
        auto belt = device(QStringLiteral("Belt"), QStringLiteral("00:11:22:33:44:55"),
                           BluetoothDeviceItem::DeviceType_HeartRate);
        // Watches both stores: the insert changes the id once, and the update must leave the count
        // at 1.
        QSignalSpy idChanged(belt.get(), &BluetoothDeviceItem::dbRowIdChanged);
        QVERIFY(m_database->addBluetoothDevice(belt.get()));
        QCOMPARE(belt->dbRowId(), 1);
        QCOMPARE(idChanged.count(), 1);

        belt->update_deviceType(BluetoothDeviceItem::DeviceType_CyclingSpeedAndCadence);
        QVERIFY(m_database->addBluetoothDevice(belt.get()));
        QCOMPARE(belt->dbRowId(), 1);
        QCOMPARE(idChanged.count(), 1);
        // A single row shows that the second store inserted nothing. Its type, 3, is the one set
        // between the two stores, and the closing bar stands before an empty last column.
        QCOMPARE(sqlite3(QStringLiteral("SELECT * FROM BLUETOOTH")),
                 QStringList{QStringLiteral("1|Belt|00:11:22:33:44:55|3|")});
    }

    void namesKeepQuotesAndPercentSigns()
    {
        auto odd = device(QStringLiteral("Joe's 100% belt"), QStringLiteral("AA:BB"),
                          BluetoothDeviceItem::DeviceType_HeartRate);
        QVERIFY(m_database->addBluetoothDevice(odd.get()));
        // The escaped form is the file format.
        QCOMPARE(sqlite3(QStringLiteral("SELECT bt_name FROM BLUETOOTH")),
                 QStringList{QStringLiteral("Joe\\''s 100\\%\\ belt")});

        QList<BluetoothDeviceItem *> loaded;
        QVERIFY(m_database->getBluetoothDevices(loaded));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first()->name(), odd->name());
        // Items loaded into a plain list have to be deleted here, unlike those of the model in the
        // next test.
        qDeleteAll(loaded);
    }

    void loadsSortedWithoutCaseAsPaired()
    {
        // Stored in this order, the names get the ids 1, 2 and 3. A sort that minds case would put
        // "Beta" before "alpha". The shared address must not merge the three into one row.
        for (const QString &name : {QStringLiteral("Beta"), QStringLiteral("gamma"), QStringLiteral("alpha")}) {
            auto item = device(name, QStringLiteral("11:22"), BluetoothDeviceItem::DeviceType_CyclingPower);
            QVERIFY(m_database->addBluetoothDevice(item.get()));
        }
        QQmlObjectListModel<BluetoothDeviceItem> model;
        QVERIFY(m_database->getBluetoothDevices(model));
        QStringList names;
        for (BluetoothDeviceItem *item : model.toList()) {
            names << item->name();
            QVERIFY(item->isPaired());
            QVERIFY(!item->isConnected());
            QCOMPARE(item->deviceType(), BluetoothDeviceItem::DeviceType_CyclingPower);
            QCOMPARE(item->deviceTypeString(), QStringLiteral("Cycling power"));
            // The model is the parent of the items and deletes them with itself.
            QCOMPARE(item->parent(), &model);
        }
        QCOMPARE(names, (QStringList{"alpha", "Beta", "gamma"}));
        // "gamma" was stored second but sorts last, so the id 2 at index 2 shows that ids stay
        // with their names.
        QCOMPARE(model.toList().at(2)->dbRowId(), 2);
    }

    void deletedDeviceIsStoredAnewWhenPairedAgain()
    {
        auto belt = device(QStringLiteral("Belt"), QStringLiteral("00:11"),
                           BluetoothDeviceItem::DeviceType_HeartRate);
        QVERIFY(m_database->addBluetoothDevice(belt.get()));
        QVERIFY(m_database->deleteBluetoothDevice(belt.get()));
        // With the id back at -1, the next store inserts instead of updating a row that is gone.
        QCOMPARE(belt->dbRowId(), -1);
        QVERIFY(sqlite3(QStringLiteral("SELECT * FROM BLUETOOTH")).isEmpty());

        QVERIFY(m_database->addBluetoothDevice(belt.get()));
        // The number of the deleted row is not given out again.
        QCOMPARE(belt->dbRowId(), 2);
        QCOMPARE(sqlite3(QStringLiteral("SELECT bt_id, bt_name FROM BLUETOOTH")),
                 QStringList{QStringLiteral("2|Belt")});
    }

    void failureLeavesTheItemUnstored()
    {
        // Dropped behind the manager's back, after it has set up its tables, so that the store
        // itself fails.
        DatabaseTestSupport::execute(m_database->databaseFilePath(), QStringLiteral("DROP TABLE BLUETOOTH"));
        auto belt = device(QStringLiteral("Belt"), QStringLiteral("00:11"),
                           BluetoothDeviceItem::DeviceType_HeartRate);
        // Has to be announced before the call. The test also fails if no warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
        QVERIFY(!m_database->addBluetoothDevice(belt.get()));
        QCOMPARE(belt->dbRowId(), -1);
    }

    void itemTypeText()
    {
        BluetoothDeviceItem item;
        // The text property stays empty until a type is set, while getDeviceTypeAsString() already
        // answers for the untouched item.
        QCOMPARE(item.deviceTypeString(), QString());
        QCOMPARE(item.getDeviceTypeAsString(), QStringLiteral("Unknown device type"));
        item.update_deviceType(BluetoothDeviceItem::DeviceType_EnvironmentalSensing);
        QCOMPARE(item.deviceTypeString(), QStringLiteral("Environmental sensor"));
        item.update_deviceType(BluetoothDeviceItem::DeviceType(42));
        QCOMPARE(item.deviceTypeString(), QStringLiteral("Unknown device type"));
        item.update_address(QStringLiteral("00:11"));
        item.update_name(QStringLiteral("Belt"));
        // The key is the address followed by the name, with nothing between them.
        QCOMPARE(item.getKey(), QStringLiteral("00:11Belt"));
    }

private:
    // Reads the database file from outside the manager, so the tests see what was really
    // committed.
    QStringList sqlite3(const QString &sql) const
    {
        return DatabaseTestSupport::sqlite3Rows(m_database->databaseFilePath(), sql);
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DatabaseManager> m_database;
};

QTEST_GUILESS_MAIN(TestDatabaseBluetooth)
#include "tst_databasebluetooth.moc"
