#pragma once

#include <QString>
#include <QStringList>

namespace sqlite {
class SqliteDatabase;
}

/// The file format of the application database "maindb.sqlite".
///
/// Thirteen tables at schema version 2. The names are the file format, so
/// they stay as they have always been written (TRACKS.tack_texture,
/// MAPS.map_prefered_language). Every function throws sqlite::SqliteException
/// on failure and runs in whatever transaction the caller has begun.
namespace DatabaseSchema {

/// The schema version this program writes.
constexpr int CurrentVersion = 2;

/// Brings the version row up to date. A version row of another value, or no
/// APP_SETTINGS at all, marks the older form, whose POI lacks
/// poi_special_fields: the column is added when POI exists and lacks it, and
/// the current version is written (creating APP_SETTINGS when missing).
/// Without a version row in an existing APP_SETTINGS nothing changes.
void updateVersion(sqlite::SqliteDatabase &database);

/// Adds the columns that tables of the current version gained later, to a
/// file that lacks them; its rows hold NULL there. So far six, all of
/// DOWNLOAD_QUEUE: dl_validator, the validator of a partly downloaded file;
/// dl_size_from_server, whether dl_filesize came from the server;
/// dl_replaces_target, read only in rows written before dl_library_file,
/// where 1 says that the target was the download's own earlier file;
/// dl_name, the catalogue entry the download was chosen by; and
/// dl_library_file, the file of the library the download became, which
/// downloading it again renews ('' for none; NULL in rows of the earlier
/// forms); and dl_failure_reason, why a failed download failed (NULL in rows
/// of the earlier forms, and read only in a row that says it failed, since
/// an earlier version changes the state alone). The version row stays as it
/// is.
void addMissingColumns(sqlite::SqliteDatabase &database);

/// Creates every missing application table but APP_SETTINGS, each followed by
/// its indexes; existing tables stay as they are. Returns the names of the
/// tables created, in order of creation.
QStringList createMissingTables(sqlite::SqliteDatabase &database);

/// Whether the database has a table called exactly @p name.
bool existsTable(sqlite::SqliteDatabase &database, const QString &name);

/// Whether table @p table has a column called @p column.
bool existsColumn(sqlite::SqliteDatabase &database, const QString &table, const QString &column);

} // namespace DatabaseSchema
