// Storage of the paired Bluetooth sensors (table BLUETOOTH).

#include "DatabaseManager.h"

#include "RowWriter.h"
#include "sqlite/SqliteStatement.h"

#include <BluetoothDeviceItem.h>
#include <QQmlObjectListModel.h>

#include <memory>

using sqlite::SqliteStatement;

// Keeps paired Bluetooth sensors in a table, one row per device, with the row id held by the
// object as the link between the two. A store inserts or updates depending on that id and hands
// the resulting id back; a delete resets it to -1. Reads create new objects from the rows, and the
// model overload wraps the list one. Texts are written through quoteQuotes and read through
// unquoteQuotes, so the two must stay paired.
bool DatabaseManager::addBluetoothDevice(BluetoothDeviceItem *item)
{
    if (!checkRecord(item, "addBluetoothDevice"))
        return false;
    const qint64 id = item->dbRowId();
    qint64 storedId = id;
    const bool stored = runLocked([&] {
        // The last argument is the number of the id parameter in the update, ?5. The values take
        // ?1 to ?4 in both statements, so the binds below fit either one.
        RowWriter writer(m_database,
                         QStringLiteral("INSERT INTO BLUETOOTH (bt_name, bt_address, bt_type, "
                                        "bt_flags) VALUES (?1, ?2, ?3, ?4)"),
                         QStringLiteral("UPDATE BLUETOOTH SET bt_name = ?1, bt_address = ?2, "
                                        "bt_type = ?3, bt_flags = ?4 WHERE bt_id = ?5"),
                         5);
        SqliteStatement &statement = writer.statementFor(id);
        statement.bindText(1, quoteQuotes(item->name()));
        statement.bindText(2, quoteQuotes(item->address()));
        // The table holds the enumerator's number, so renumbering the device types would change
        // the meaning of rows already stored.
        statement.bindInt64(3, item->deviceType());
        statement.bindText(4, quoteQuotes(item->getFlags()));
        storedId = writer.run(statement, id);
    });
    // Outside the mutex, so that receivers of the change may use the manager.
    if (stored)
        item->update_dbRowId(storedId);
    return stored;
}

bool DatabaseManager::deleteBluetoothDevice(BluetoothDeviceItem *item)
{
    if (!checkRecord(item, "deleteBluetoothDevice"))
        return false;
    const qint64 id = item->dbRowId();
    const bool deleted = runLocked([&] {
        SqliteStatement remove(m_database, QStringLiteral("DELETE FROM BLUETOOTH WHERE bt_id = ?"));
        remove.bindInt64(1, id);
        remove.execute();
    });
    // Unstored now: pairing the device again inserts a new row instead of
    // updating the one that is gone.
    if (deleted)
        item->update_dbRowId(-1);
    return deleted;
}

bool DatabaseManager::getBluetoothDevices(QList<BluetoothDeviceItem *> &devices)
{
    return runRead(devices, [&](QList<BluetoothDeviceItem *> &read) {
        // NOCASE folds ASCII letters: "apple" comes before "Banana", which plain byte order would
        // reverse.
        SqliteStatement select(m_database,
                               QStringLiteral("SELECT bt_id, bt_name, bt_address, bt_type, bt_flags "
                                              "FROM BLUETOOTH ORDER BY bt_name COLLATE NOCASE"));
        while (select.fetchRow()) {
            // A failure while the item is filled discards it.
            std::unique_ptr<BluetoothDeviceItem> item(new BluetoothDeviceItem);
            item->update_dbRowId(select.columnInt64(0));
            item->update_name(unquoteQuotes(select.columnText(1)));
            item->update_address(unquoteQuotes(select.columnText(2)));
            item->update_deviceType(BluetoothDeviceItem::DeviceType(select.columnInt(3)));
            item->setFlags(unquoteQuotes(select.columnText(4)));
            item->update_isPaired(true);
            read.append(item.release());
        }
    });
}

bool DatabaseManager::getBluetoothDevices(QQmlObjectListModel<BluetoothDeviceItem> &model)
{
    QList<BluetoothDeviceItem *> devices;
    const bool read = getBluetoothDevices(devices);
    // Done whatever the result of the read. Entries already in the model stay, behind the new
    // ones.
    model.prepend(devices);
    return read;
}
