#include "SQLiteQFileVFS.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QtDebug>

#include <sqlite3.h>

#include <cstring>

namespace {

// The per-file record SQLite allocates for us (szOsFile bytes).
struct QFileSqliteFile
{
    sqlite3_file base;
    QFile *file;
};

QFile *openFile(sqlite3_file *sqliteFile)
{
    QFile *file = reinterpret_cast<QFileSqliteFile *>(sqliteFile)->file;
    if (!file || !file->isOpen()) {
        qWarning("SQLiteQFileVFS Exception: SQLite database file already closed");
        return nullptr;
    }
    return file;
}

int SQLiteQFileClose(sqlite3_file *sqliteFile)
{
    auto *record = reinterpret_cast<QFileSqliteFile *>(sqliteFile);
    delete record->file; // closes it
    record->file = nullptr;
    record->base.pMethods = nullptr;
    return SQLITE_OK;
}

int SQLiteQFileRead(sqlite3_file *sqliteFile, void *buffer, int amount, sqlite3_int64 offset)
{
    QFile *file = openFile(sqliteFile);
    if (!file)
        return SQLITE_IOERR_ACCESS;
    auto *bytes = static_cast<char *>(buffer);
    if (file->pos() != offset && !file->seek(offset)) {
        qWarning().nospace() << "SQLite database: error seeking " << offset << " for reading";
        // Never hand out bytes from another offset than the one asked for.
        std::memset(bytes, 0, size_t(amount));
        return SQLITE_IOERR_READ;
    }
    const qint64 count = file->read(bytes, amount);
    if (count == amount)
        return SQLITE_OK;
    const qint64 delivered = qMax<qint64>(count, 0);
    // SQLite expects the part not read to be zeroed.
    std::memset(bytes + delivered, 0, size_t(amount - delivered));
    return SQLITE_IOERR_SHORT_READ;
}

int SQLiteQFileWrite(sqlite3_file *, const void *, int, sqlite3_int64)
{
    qWarning("SQLiteQFileVFS: files are read-only, writing refused");
    return SQLITE_IOERR_WRITE;
}

int SQLiteQFileTruncate(sqlite3_file *, sqlite3_int64)
{
    qWarning("SQLiteQFileVFS: files are read-only, truncating refused");
    return SQLITE_IOERR_TRUNCATE;
}

int SQLiteQFileSync(sqlite3_file *sqliteFile, int)
{
    // Nothing is ever written, so there is nothing to flush.
    return openFile(sqliteFile) ? SQLITE_OK : SQLITE_IOERR_ACCESS;
}

int SQLiteQFileSize(sqlite3_file *sqliteFile, sqlite3_int64 *size)
{
    QFile *file = reinterpret_cast<QFileSqliteFile *>(sqliteFile)->file;
    if (!file) {
        qWarning("SQLiteQFileVFS Exception: SQLite database NULL");
        return SQLITE_IOERR_ACCESS;
    }
    *size = file->size();
    return SQLITE_OK;
}

int SQLiteQFileLock(sqlite3_file *, int level)
{
    // Reading needs the shared lock, which costs nothing here; the locks
    // that lead to writing are refused.
    return level <= SQLITE_LOCK_SHARED ? SQLITE_OK : SQLITE_IOERR_LOCK;
}

int SQLiteQFileUnlock(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int SQLiteQFileCheckReservedLock(sqlite3_file *, int *result)
{
    *result = 0;
    return SQLITE_OK;
}

int SQLiteQFileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

int SQLiteQFileSectorSize(sqlite3_file *)
{
    return 0;
}

int SQLiteQFileDeviceCharacteristics(sqlite3_file *)
{
    return 0;
}

const sqlite3_io_methods ioMethods = {
    1, // iVersion
    SQLiteQFileClose,
    SQLiteQFileRead,
    SQLiteQFileWrite,
    SQLiteQFileTruncate,
    SQLiteQFileSync,
    SQLiteQFileSize,
    SQLiteQFileLock,
    SQLiteQFileUnlock,
    SQLiteQFileCheckReservedLock,
    SQLiteQFileControl,
    SQLiteQFileSectorSize,
    SQLiteQFileDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // entries of later interface versions
};

int SQLiteQFileOpen(sqlite3_vfs *, const char *name, sqlite3_file *sqliteFile, int flags,
                    int *outFlags)
{
    auto *record = reinterpret_cast<QFileSqliteFile *>(sqliteFile);
    record->base.pMethods = nullptr;
    record->file = nullptr;
    if (!name)
        return SQLITE_IOERR; // temporary files need writing

    auto *file = new QFile(QString::fromUtf8(name));
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Error opening" << QString::fromUtf8(name);
        delete file;
        return SQLITE_IOERR_ACCESS;
    }
    record->base.pMethods = &ioMethods;
    record->file = file;
    if (outFlags) {
        // Told that the file is read-only, SQLite refuses every change itself.
        *outFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    return SQLITE_OK;
}

int SQLiteQFileDelete(sqlite3_vfs *, const char *, int)
{
    qWarning("SQLiteQFileVFS: files are read-only, deleting refused");
    return SQLITE_IOERR_DELETE;
}

int SQLiteQFileAccess(sqlite3_vfs *, const char *, int, int *result)
{
    // Nothing beside a database file is ever used: no journal exists for this
    // file system, and nothing is writable.
    *result = 0;
    return SQLITE_OK;
}

int SQLiteQFileFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    const size_t length = std::strlen(name);
    if (size <= 0 || length >= size_t(size))
        return SQLITE_CANTOPEN; // a cut path would name another file
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

void *SQLiteQFileDlOpen(sqlite3_vfs *, const char *)
{
    return nullptr;
}

void SQLiteQFileDlError(sqlite3_vfs *, int size, char *message)
{
    if (size > 0)
        qstrncpy(message, "loadable extensions are not supported", uint(size));
}

void (*SQLiteQFileDlSym(sqlite3_vfs *, void *, const char *))(void)
{
    return nullptr;
}

void SQLiteQFileDlClose(sqlite3_vfs *, void *)
{
}

int SQLiteQFileRandomness(sqlite3_vfs *, int size, char *out)
{
    if (size <= 0)
        return 0;
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < size; ++i)
        out[i] = char(generator->bounded(256));
    return size;
}

int SQLiteQFileSleep(sqlite3_vfs *, int microseconds)
{
    QThread::usleep(static_cast<unsigned long>(qMax(microseconds, 0)));
    return microseconds;
}

int SQLiteQFileCurrentTime(sqlite3_vfs *, double *julianDay)
{
    // Julian day number of the Unix epoch, plus the days since then (UTC).
    *julianDay = 2440587.5 + double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0;
    return SQLITE_OK;
}

sqlite3_vfs *fileSystem()
{
    static sqlite3_vfs vfs = {
        1, // iVersion
        int(sizeof(QFileSqliteFile)),
        512, // mxPathname
        nullptr, // pNext, set by SQLite
        SQLiteQFileVFSName,
        nullptr, // pAppData
        SQLiteQFileOpen,
        SQLiteQFileDelete,
        SQLiteQFileAccess,
        SQLiteQFileFullPathname,
        SQLiteQFileDlOpen,
        SQLiteQFileDlError,
        SQLiteQFileDlSym,
        SQLiteQFileDlClose,
        SQLiteQFileRandomness,
        SQLiteQFileSleep,
        SQLiteQFileCurrentTime,
        nullptr, // xGetLastError
        nullptr, nullptr, nullptr, nullptr, // entries of later interface versions
    };
    return &vfs;
}

} // namespace

bool registerCustomSQLiteVFS()
{
    // Registering the same record again only moves it in SQLite's list.
    return sqlite3_vfs_register(fileSystem(), 0) == SQLITE_OK;
}
