#include "SQLiteProviderThread.h"

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteException.h"
#include "sqlite/SqliteStatement.h"

#include <QDebug>

namespace {

/// The highest zoom level whose row numbers the MBTiles flip can compute.
constexpr int maxMBTilesZoom = 30;
/// Locus files keep zoom levels as this number minus the zoom.
constexpr int locusZoomBase = 17;
/// A tile query that takes longer is ended: the file makes it endless.
constexpr std::chrono::seconds tileTimeLimit(5);

} // namespace

struct SQLiteProviderThread::Worker
{
    void close()
    {
        tileQuery.reset();
        database.reset();
    }

    std::unique_ptr<sqlite::SqliteDatabase> database;
    /// Prepared once per opened file on `database`.
    std::unique_ptr<sqlite::SqliteStatement> tileQuery;
    MapFileObject::MapType mapType = MapFileObject::MapType_Online;
    /// Why there is no tile query: the error of every tile asked for meanwhile.
    QString missingMap = SQLiteProviderThread::tr("No map file is open.");
};

SQLiteProviderThread::SQLiteProviderThread(GlobalSettings *settings, QObject *parent)
    : AbstractTileProviderThread(settings, parent)
{
}

SQLiteProviderThread::~SQLiteProviderThread()
{
    stopWorker();
}

void SQLiteProviderThread::run()
{
    Worker worker;
    while (!isStopRequested()) {
        const WorkerPass pass = takeWork();
        if (pass.map)
            openMap(worker, *pass.map);
        if (const std::optional<TileJob> job = servableJob(pass))
            loadTile(worker, *job);
        waitForWork();
    }
}

void SQLiteProviderThread::openMap(Worker &worker, const TileMapSource &map)
{
    worker.close();
    worker.mapType = map.mapType;
    if (!map.hasMap) {
        worker.missingMap = tr("No map file is open.");
        return;
    }
    if (map.mapType != MapFileObject::MapType_Sqlite_MBTiles && map.mapType != MapFileObject::MapType_Sqlite_Locus) {
        qWarning() << "SQLiteProviderThread: unsupported map type" << int(map.mapType);
        worker.missingMap = tr("Unsupported map type %1.").arg(int(map.mapType));
        return;
    }

    const QString query = map.mapType == MapFileObject::MapType_Sqlite_MBTiles
        ? QStringLiteral("SELECT tile_data FROM tiles WHERE tile_row = ? AND tile_column = ? AND zoom_level = ? LIMIT 1;")
        : QStringLiteral("SELECT image FROM tiles WHERE y = ? AND x = ? AND z = ? LIMIT 1;");
    try {
        auto database = std::make_unique<sqlite::SqliteDatabase>();
        // Ended by the time limit, or at once when the thread stops, so that
        // switching maps or ending the program never waits for the file.
        database->openUntrusted(map.filePath, {tileTimeLimit, [this] { return isStopRequested(); }});
        worker.tileQuery = std::make_unique<sqlite::SqliteStatement>(*database, query);
        worker.database = std::move(database);
    } catch (const sqlite::SqliteException &exception) {
        exception.warn("Exception Occured in MHSQLiteMaps:", __FILE__, __LINE__);
        worker.close();
        qDebug().noquote() << "Error opening file" << map.filePath;
        worker.missingMap = tr("Error opening file '%1'.").arg(map.filePath);
        Q_EMIT mapfileOpenError(worker.missingMap);
    }
}

void SQLiteProviderThread::loadTile(Worker &worker, const TileJob &job)
{
    if (!worker.tileQuery)
        answerError(job, worker.missingMap);
    else if (worker.mapType == MapFileObject::MapType_Sqlite_MBTiles)
        loadMBTilesTile(*worker.tileQuery, job);
    else
        loadLocusTile(*worker.tileQuery, job);
}

void SQLiteProviderThread::loadMBTilesTile(sqlite::SqliteStatement &statement, const TileJob &job)
{
    const QString failure = tr("Error while loading MBTiles tile.");
    if (job.zoom < 0 || job.zoom > maxMBTilesZoom) {
        answerError(job, failure);
        return;
    }
    readTile(statement, job, (qint64(1) << job.zoom) - 1 - job.y, job.zoom, failure);
}

void SQLiteProviderThread::loadLocusTile(sqlite::SqliteStatement &statement, const TileJob &job)
{
    readTile(statement, job, job.y, locusZoomBase - job.zoom, tr("Error while loading Locus tile."));
}

void SQLiteProviderThread::readTile(sqlite::SqliteStatement &statement, const TileJob &job, qint64 row, int level,
                                    const QString &failure)
{
    try {
        statement.reset();
        statement.bindInt64(1, row);
        statement.bindInt(2, job.x);
        statement.bindInt(3, level);
        const bool found = statement.fetchRow();
        const QByteArray data = found ? statement.columnBlob(0) : QByteArray();
        // Ends the read, so that the file is not held locked between tiles.
        statement.reset();
        if (found)
            answerData(job, data);
        else
            answerError(job, failure);
    } catch (const sqlite::SqliteException &exception) {
        exception.warn("Exception Occured in MHSQLiteMaps:", __FILE__, __LINE__);
        answerError(job, failure);
    }
}
