// Storage of the overlay library (table OVERLAYS).

#include "DatabaseManager.h"

#include "sqlite/SqliteStatement.h"

#include <AbstractOverlayProvider.h>
#include <DBOverlayProvider.h>

#include <QtDebug>

namespace {

// The OVERLAYS columns after row_id, in table order.
const QString overlayColumns = QStringLiteral(
    "overlay_name, overlay_internal_id, overlay_version, overlay_time, overlay_type, overlay_description");

// The places 1 to 6 follow the order of overlayColumns. The INSERT and the UPDATE of
// storeOverlay() both list their columns in that order, so one binding serves either. The UPDATE
// has a seventh place for the row id, which storeOverlay() binds itself. A new column has to enter
// overlayColumns, both statements and readOverlay() together, or values land in the wrong column.
void bindOverlay(sqlite::SqliteStatement &statement, const AbstractOverlayProvider &overlay)
{
    statement.bindText(1, DatabaseManager::quoteQuotes(overlay.name()));
    statement.bindText(2, DatabaseManager::quoteQuotes(overlay.providerId()));
    statement.bindText(3, DatabaseManager::quoteQuotes(overlay.version()));
    statement.bindInt64(4, overlay.time());
    statement.bindInt(5, overlay.overlayType());
    statement.bindText(6, DatabaseManager::quoteQuotes(overlay.description()));
}

/// A new source without parent from the current row, or null for a kind without source.
AbstractOverlayProvider *readOverlay(const sqlite::SqliteStatement &row, GlobalSettings *settings,
                                     GlobalImageProvider *imageProvider)
{
    // Result columns count from 0 with row_id first, so overlay_type, the fifth name in
    // overlayColumns, is column 5. The kind is tested before anything is allocated, and
    // getOverlays() passes over the null that other kinds give.
    if (row.columnInt(5) != AbstractOverlayProvider::OverlayType_OmbrelinDatabase)
        return nullptr;
    const auto text = [&row](int column) { return DatabaseManager::unquoteQuotes(row.columnText(column)); };
    auto *overlay = new DBOverlayProvider(settings, imageProvider);
    overlay->update_dbRowId(row.columnInt64(0));
    overlay->update_name(text(1));
    overlay->update_providerId(text(2));
    overlay->update_version(text(3));
    overlay->update_time(row.columnInt64(4));
    overlay->update_description(text(6));
    return overlay;
}

} // namespace

bool DatabaseManager::addOverlay(AbstractOverlayProvider *overlay)
{
    return storeOverlay(overlay, false);
}

bool DatabaseManager::addOverlayWithOptions(AbstractOverlayProvider *overlay)
{
    return storeOverlay(overlay, true);
}

// An id above 0 updates that row; otherwise a row is inserted and its id reaches the source after
// success. With options, the row and its parameters share one transaction, so that neither is kept
// without the other.
bool DatabaseManager::storeOverlay(AbstractOverlayProvider *overlay, bool withOptions)
{
    if (!overlay) {
        qWarning("DatabaseManager: no overlay given");
        return false;
    }
    const qlonglong id = overlay->dbRowId();
    // Asked before taking the mutex, so that the source may use the manager.
    const QHash<QString, QString> options = withOptions ? overlay->getOptions() : QHash<QString, QString>();
    // The options are written under this hash, and removeOverlay() finds them again by the same
    // call.
    const unsigned int key = overlay->hash();
    qlonglong insertedId = 0;
    const bool stored = runLocked([&] {
        if (withOptions)
            m_database.beginTransaction();
        if (id > 0) {
            sqlite::SqliteStatement update(
                m_database,
                QStringLiteral("UPDATE OVERLAYS SET overlay_name = ?, overlay_internal_id = ?, "
                               "overlay_version = ?, overlay_time = ?, overlay_type = ?, "
                               "overlay_description = ? WHERE row_id = ?"));
            bindOverlay(update, *overlay);
            update.bindInt64(7, id);
            update.execute();
        } else {
            sqlite::SqliteStatement insert(
                m_database, QStringLiteral("INSERT INTO OVERLAYS (%1) VALUES (?, ?, ?, ?, ?, ?)").arg(overlayColumns));
            bindOverlay(insert, *overlay);
            insert.execute();
            // Read directly after the INSERT and under the lock, because SQLite reports the id of
            // the connection's latest insert. Read after writeParameters(), it could be the id of
            // a parameter row.
            insertedId = m_database.lastInsertRowId();
        }
        if (withOptions) {
            writeParameters(key, options);
            m_database.commitTransaction();
        }
    });
    // Outside the mutex, so that receivers of the change may use the manager.
    if (stored && id <= 0)
        overlay->update_dbRowId(insertedId);
    return stored;
}

bool DatabaseManager::deleteOverlay(AbstractOverlayProvider *overlay)
{
    return removeOverlay(overlay, false);
}

bool DatabaseManager::deleteOverlayWithOptions(AbstractOverlayProvider *overlay)
{
    return removeOverlay(overlay, true);
}

// Removes the row and, with options, the parameters under the source's hash in the same
// transaction. An id that names no row deletes nothing and is no error. The source object itself
// stays with the caller.
bool DatabaseManager::removeOverlay(AbstractOverlayProvider *overlay, bool withOptions)
{
    if (!overlay) {
        qWarning("DatabaseManager: no overlay given");
        return false;
    }
    const qlonglong id = overlay->dbRowId();
    const unsigned int key = overlay->hash();
    const bool deleted = runLocked([&] {
        if (withOptions)
            m_database.beginTransaction();
        sqlite::SqliteStatement remove(m_database, QStringLiteral("DELETE FROM OVERLAYS WHERE row_id = ?"));
        remove.bindInt64(1, id);
        remove.execute();
        if (withOptions) {
            removeParameters(key);
            m_database.commitTransaction();
        }
    });
    // The source is unstored now: a later addOverlay() inserts it again
    // instead of updating a row that is gone.
    if (deleted)
        overlay->update_dbRowId(-1);
    return deleted;
}

// An id below 1 asks for all sources, sorted by name without regard to ASCII case. From 1 on it
// asks for a single row: id 0 takes the ORDER BY branch, id 7 the WHERE branch with 7 bound to its
// one place.
bool DatabaseManager::getOverlays(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                                  QList<AbstractOverlayProvider *> &overlays, qlonglong id)
{
    return runRead(overlays, [&](QList<AbstractOverlayProvider *> &read) {
        QString sql = QStringLiteral("SELECT row_id, %1 FROM OVERLAYS").arg(overlayColumns);
        sql += id < 1 ? QStringLiteral(" ORDER BY overlay_name COLLATE NOCASE ASC")
                      : QStringLiteral(" WHERE row_id = ?");
        sqlite::SqliteStatement select(m_database, sql);
        if (id >= 1)
            select.bindInt64(1, id);
        while (select.fetchRow()) {
            if (AbstractOverlayProvider *overlay = readOverlay(select, settings, imageProvider))
                read.append(overlay);
        }
    });
}

// Whatever the list overload leaves in overlays goes in front of the model's present entries, also
// when the result is false.
bool DatabaseManager::getOverlays(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                                  QQmlObjectListModel<AbstractOverlayProvider> &model, qlonglong id)
{
    QList<AbstractOverlayProvider *> overlays;
    const bool read = getOverlays(settings, imageProvider, overlays, id);
    model.prepend(overlays);
    return read;
}
