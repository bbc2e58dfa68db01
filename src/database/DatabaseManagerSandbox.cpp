// Storage of the sandbox bookmarks (table SANDBOXING): opaque bytes under the
// path they were made for. The key is stored as given, not escaped.

#include "DatabaseManager.h"

#include "sqlite/SqliteStatement.h"

using sqlite::SqliteStatement;

// An empty result can mean that the key has no row, that the stored value is empty or that the
// read failed; a caller cannot tell these apart.
QByteArray DatabaseManager::getSandboxDataForKey(const QString &key)
{
    QByteArray data;
    const bool read = runLocked([&] {
        data.clear();
        SqliteStatement select(m_database,
                               QStringLiteral("SELECT sandbox_value FROM SANDBOXING WHERE sandbox_key = ?"));
        select.bindText(1, key);
        if (select.fetchRow())
            data = select.columnBlob(0);
    });
    return read ? data : QByteArray();
}

// With OR REPLACE, a row that a uniqueness rule of the table sets against the new one is removed
// first instead of failing the insert.
bool DatabaseManager::addSandboxDataForKey(const QString &key, const QByteArray &data)
{
    return runLocked([&] {
        SqliteStatement insert(m_database, QStringLiteral("INSERT OR REPLACE INTO SANDBOXING "
                                                          "(sandbox_key, sandbox_value) VALUES (?, ?)"));
        insert.bindText(1, key);
        insert.bindBlob(2, data);
        insert.execute();
    });
}

// A key without a row counts as success, since the DELETE then just matches nothing.
bool DatabaseManager::deleteSandboxDataForKey(const QString &key)
{
    return runLocked([&] {
        SqliteStatement remove(m_database, QStringLiteral("DELETE FROM SANDBOXING WHERE sandbox_key = ?"));
        remove.bindText(1, key);
        remove.execute();
    });
}
