// Storage of the persistent download queue (table DOWNLOAD_QUEUE).

#include "DatabaseManager.h"

#include "RowWriter.h"
#include "sqlite/SqliteStatement.h"

#include <BackgroundDownloadItem.h>
#include <QQmlObjectListModel.h>

#include <QtDebug>

using sqlite::SqliteStatement;

namespace {

/// More text than a row of the queue holds (addresses, paths, a server's validator, a reason) is no row of ours.
constexpr qint64 MaxRowTextBytes = 1024 * 1024;

/// SQL that measures the bytes of the texts of a row, without reading them.
QString textBytesOfARow()
{
    QStringList lengths;
    for (const char *column : {"dl_url", "dl_target", "dl_validator", "dl_name", "dl_library_file",
                               "dl_failure_reason"})
        lengths << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0)").arg(QLatin1String(column));
    return lengths.join(QStringLiteral(" + "));
}

} // namespace

bool DatabaseManager::addDownloadItem(BackgroundDownloadItem *item)
{
    if (!checkRecord(item, "addDownloadItem"))
        return false;
    const qint64 id = item->dbRowId();
    qint64 storedId = id;
    const bool stored = runLocked([&] {
        RowWriter writer(m_database,
                         QStringLiteral("INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_target, "
                                        "dl_filesize, dl_bytesdownloaded, dl_state, dl_type, "
                                        "dl_validator, dl_size_from_server, dl_name, dl_library_file, "
                                        "dl_failure_reason) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?12)"),
                         // The column of the earlier form says nothing once the file of the library is stored.
                         QStringLiteral("UPDATE DOWNLOAD_QUEUE SET dl_url = ?1, dl_target = ?2, "
                                        "dl_filesize = ?3, dl_bytesdownloaded = ?4, "
                                        "dl_state = ?5, dl_type = ?6, dl_validator = ?7, "
                                        "dl_size_from_server = ?8, dl_name = ?9, dl_library_file = ?10, "
                                        "dl_replaces_target = NULL, dl_failure_reason = ?12 WHERE dl_id = ?11"),
                         11);
        SqliteStatement &statement = writer.statementFor(id);
        statement.bindText(1, quoteQuotes(item->url()));
        statement.bindText(2, quoteQuotes(item->targetFilename()));
        statement.bindInt64(3, item->fileSize());
        statement.bindInt64(4, item->bytesDownloaded());
        statement.bindInt64(5, item->itemState());
        statement.bindInt64(6, item->downloadType());
        // Header text as the server sent it; the server's quotes are part of an ETag.
        statement.bindText(7, item->validator());
        statement.bindInt64(8, item->sizeFromServer() ? 1 : 0);
        statement.bindText(9, item->chosenName());
        // Never NULL: '' says that the download became no file of the library (none yet, or its rows went).
        const QString libraryFile = quoteQuotes(item->libraryFile());
        statement.bindText(10, libraryFile.isNull() ? QStringLiteral("") : libraryFile);
        // What a failed download said, shown again after a restart.
        statement.bindText(12, item->failureReason());
        storedId = writer.run(statement, id);
    });
    // Outside the mutex, so that receivers of the change may use the manager.
    if (stored)
        item->update_dbRowId(storedId);
    return stored;
}

bool DatabaseManager::deleteDownloadItem(BackgroundDownloadItem *item)
{
    if (!checkRecord(item, "deleteDownloadItem"))
        return false;
    const qint64 id = item->dbRowId();
    const bool deleted = runLocked([&] {
        SqliteStatement remove(m_database,
                               QStringLiteral("DELETE FROM DOWNLOAD_QUEUE WHERE dl_id = ?"));
        remove.bindInt64(1, id);
        remove.execute();
    });
    // The item is unstored now: a later addDownloadItem() queues it anew
    // instead of updating a row that is gone.
    if (deleted)
        item->update_dbRowId(-1);
    return deleted;
}

bool DatabaseManager::getDownloadItems(QList<BackgroundDownloadItem *> &items, qlonglong id)
{
    return runRead(items, [&](QList<BackgroundDownloadItem *> &read) {
        QString sql = QStringLiteral("SELECT dl_url, dl_target, dl_filesize, dl_bytesdownloaded, "
                                     "dl_state, dl_type, dl_id, dl_validator, dl_size_from_server, "
                                     "dl_replaces_target, dl_name, dl_library_file, dl_failure_reason, "
                                     "%1 FROM DOWNLOAD_QUEUE")
                          .arg(textBytesOfARow());
        sql += id < 1 ? QStringLiteral(" ORDER BY dl_id ASC") : QStringLiteral(" WHERE dl_id = ?");
        SqliteStatement select(m_database, sql);
        if (id >= 1)
            select.bindInt64(1, id);
        while (select.fetchRow()) {
            // Measured before a text is taken: a row no run of the program wrote is not read whole.
            if (select.columnInt64(13) > MaxRowTextBytes) {
                qWarning().noquote() << "A row of the download queue with" << select.columnInt64(13)
                                     << "bytes of text, more than the program writes, is skipped: dl_id"
                                     << select.columnInt64(6);
                continue;
            }
            auto *item = new BackgroundDownloadItem(
                unquoteQuotes(select.columnText(0)), unquoteQuotes(select.columnText(1)),
                select.columnInt64(2), select.columnInt64(3),
                BackgroundDownloadItem::ItemState(select.columnInt(4)),
                BackgroundDownloadItem::DownloadType(select.columnInt(5)), select.columnInt64(6));
            item->update_validator(select.columnText(7));
            // NULL in rows of an earlier version: their size counts as stated.
            item->update_sizeFromServer(select.columnInt64(8) == 1);
            item->set_chosenName(select.columnText(10));
            // A row of an earlier form has NULL there: a downloaded target, or one
            // that said it was the download's own earlier file, is the file it became.
            if (!select.isNull(11))
                item->update_libraryFile(unquoteQuotes(select.columnText(11)));
            else if (select.columnInt64(9) == 1 || item->itemState() == BackgroundDownloadItem::State_Downloaded)
                item->update_libraryFile(item->targetFilename());
            // An earlier version changes a row's state and leaves this column as it was.
            if (item->itemState() == BackgroundDownloadItem::State_Failed)
                item->update_failureReason(select.columnText(12));
            read.append(item);
        }
    });
}

bool DatabaseManager::getDownloadItems(QQmlObjectListModel<BackgroundDownloadItem> &model,
                                       qlonglong id)
{
    QList<BackgroundDownloadItem *> items;
    const bool read = getDownloadItems(items, id);
    model.prepend(items);
    return read;
}
