#pragma once

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

#include <QString>
#include <QVector>

/**
 * Runs the one-parameter statement @p deleteById once for every stored row
 * id of @p rowIds (ids below 1 name no row and are passed over), prepared
 * once. Opens no transaction: the caller's holds the rows of one piece of
 * work together.
 */
inline void deleteRowsById(sqlite::SqliteDatabase &database, const QString &deleteById, const QVector<qint64> &rowIds)
{
    sqlite::SqliteStatement remove(database, deleteById);
    for (const qint64 rowId : rowIds) {
        if (rowId < 1)
            continue;
        remove.bindInt64(1, rowId);
        remove.execute();
        remove.reset();
    }
}
