#pragma once

#include "AbstractTileProviderThread.h"

#include <memory>

namespace sqlite {
class SqliteDatabase;
class SqliteStatement;
} // namespace sqlite

/**
 * The tile provider thread of MBTiles and Locus files: its worker opens the
 * map's file read-only as an untrusted SQLite database, prepares the tile
 * query of the file's format once and answers each job with the tile's bytes
 * as the file holds them. A tile the file lacks is answered with an error.
 *
 * MBTiles rows count from the south (row = 2^z − 1 − y); Locus files store
 * the zoom level as 17 − zoom. Styles are taken over and ignored.
 *
 * A tile query ends after 5 s with an error answer, and at once when the
 * thread is being stopped: a file can make its queries endless.
 */
class SQLiteProviderThread : public AbstractTileProviderThread
{
    Q_OBJECT

public:
    explicit SQLiteProviderThread(GlobalSettings *settings, QObject *parent = nullptr);
    ~SQLiteProviderThread() override;

protected:
    void run() override;

private:
    /// The open file of one run of the worker.
    struct Worker;

    void openMap(Worker &worker, const TileMapSource &map);
    void loadTile(Worker &worker, const TileJob &job);
    void loadMBTilesTile(sqlite::SqliteStatement &statement, const TileJob &job);
    void loadLocusTile(sqlite::SqliteStatement &statement, const TileJob &job);
    /**
     * Runs the tile query with @p row, the job's column and @p level bound, in
     * the order of both formats' queries, and answers @p job with the tile's
     * bytes, or with @p failure when the file lacks the tile or the query fails.
     */
    void readTile(sqlite::SqliteStatement &statement, const TileJob &job, qint64 row, int level,
                  const QString &failure);
};
