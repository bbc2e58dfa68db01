#pragma once

/// Name of the SQLite file system whose files are read through QFile.
constexpr const char *SQLiteQFileVFSName = "SQLiteQFileVFS";

/// Registers "SQLiteQFileVFS", an SQLite file system that reads database files
/// through QFile, so that SQLite can read any file Qt can open, resources
/// (":/...") included.
///
/// It is not the default file system: a connection uses it only when it names
/// it when opening. The file system is read-only: every file opens read-only,
/// writing, truncating and write locks fail, and SQLite reports a database
/// opened through it as read-only. It takes no file locks, so a file must not
/// be changed by anyone while it is read through it. Registering again is
/// harmless. Returns whether SQLite accepted the file system.
bool registerCustomSQLiteVFS();
