// Reading (with decoding) and storing map tiles through DatabaseCache, against
// the floor of the same SQL and the same decoding on a raw SQLite connection.
//
// Each side has its own cache file, filled with the same 2,000 tiles of 256
// pixels (PNG, about the size of real map tiles). A get reads and decodes one
// stored tile; an insert stores one new tile the way the disk cache does it:
// a lookup of the tile's key, then the row, one transaction each, in
// write-ahead-log mode without a disk sync per transaction. The report
// ends with tiles per second (best of six runs, the two sides taking turns)
// and the ratio of each operation to its floor.

#include "BenchHome.h"
#include "DatabaseCache.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtLocation/private/qabstractgeotilecache_p.h>
#include <QtLocation/private/qgeotilespec_p.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int StoredTiles = 2000;
constexpr int TileVersion = 1;
constexpr qint64 MapId = 1;

QTemporaryDir &workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Tiles with gradients, lines and noise, so that PNG neither collapses them nor decodes them for free.
const std::vector<QByteArray> &tileImages()
{
    static const std::vector<QByteArray> images = [] {
        std::vector<QByteArray> result;
        QRandomGenerator random(42);
        for (int i = 0; i < 32; ++i) {
            QImage image(256, 256, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 256, 256);
            gradient.setColorAt(0, QColor::fromHsv(i * 11 % 360, 80, 230));
            gradient.setColorAt(1, QColor::fromHsv(i * 23 % 360, 120, 200));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(QPen(Qt::darkGray, 3));
            for (int l = 0; l < 40; ++l)
                painter.drawLine(random.bounded(256), random.bounded(256), random.bounded(256), random.bounded(256));
            painter.end();
            for (int n = 0; n < 800; ++n)
                image.setPixel(random.bounded(256), random.bounded(256), random.generate() | 0xff000000);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            result.push_back(bytes);
        }
        return result;
    }();
    return images;
}

const QByteArray &imageFor(int tile)
{
    return tileImages()[size_t(tile) % tileImages().size()];
}

QGeoTileSpec spec(int index)
{
    return QGeoTileSpec(QStringLiteral("genericonlinemap"), 1, 14, 8000 + index % 100, 5000 + index / 100, TileVersion);
}

MapFileObject &benchmarkMap()
{
    static MapFileObject map(MapId, MapFileObject::MapType_Online);
    map.set_cacheDatabaseFile(QStringLiteral("bench-databasecache.sqlite"));
    map.set_cacheSize(100000000);
    map.set_supportsCaching(true);
    return map;
}

// The cache file of DatabaseCache, filled once.
DatabaseCache &databaseCache()
{
    static const std::unique_ptr<DatabaseCache> cache = [] {
        auto created = std::make_unique<DatabaseCache>(GlobalSettings::getInstance(), &benchmarkMap(), 0, TileVersion);
        for (int i = 0; i < StoredTiles; ++i)
            created->insert(spec(i), imageFor(i));
        return created;
    }();
    return *cache;
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        std::fprintf(stderr, "SQLite: %s\n", sqlite3_errmsg(db));
}

// The floor: one raw connection per direction on a file of the same schema and rows.
struct RawCache
{
    sqlite3 *write = nullptr;
    sqlite3 *read = nullptr;
    sqlite3_stmt *select = nullptr;
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *insert = nullptr;

    RawCache()
    {
        const QByteArray path = QDir(workFolder().path()).filePath(QStringLiteral("raw.sqlite")).toUtf8();
        check(sqlite3_open_v2(path.constData(), &write, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr), write);
        check(sqlite3_exec(write,
                           "PRAGMA journal_mode=WAL;"
                           "PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE DB_SETTINGS (id INTEGER PRIMARY KEY, app_key TEXT, app_value TEXT);"
                           "CREATE TABLE TILES (tile_id INTEGER PRIMARY KEY AUTOINCREMENT, map_id INTEGER, "
                           "style_id INTEGER, tile_x INTEGER, tile_y INTEGER, tile_z INTEGER, tile_format TEXT, "
                           "tile_data BLOB);"
                           "CREATE UNIQUE INDEX index_tileslookup ON TILES (map_id, style_id, tile_x, tile_y, tile_z);",
                           nullptr, nullptr, nullptr),
              write);
        check(sqlite3_open_v2(path.constData(), &read, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr), read);
        check(sqlite3_prepare_v2(read, "SELECT tile_data FROM TILES WHERE map_id = ? AND style_id = ? AND tile_x = ? "
                                       "AND tile_y = ? AND tile_z = ?", -1, &select, nullptr), read);
        check(sqlite3_prepare_v2(write, "SELECT COUNT(*) FROM TILES WHERE map_id = ? AND style_id = ? AND tile_x = ? "
                                        "AND tile_y = ? AND tile_z = ?", -1, &count, nullptr), write);
        check(sqlite3_prepare_v2(write, "INSERT INTO TILES (map_id, style_id, tile_x, tile_y, tile_z, tile_data) "
                                        "VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), write);
        for (int i = 0; i < StoredTiles; ++i)
            store(spec(i), imageFor(i));
    }

    ~RawCache()
    {
        sqlite3_finalize(select);
        sqlite3_finalize(count);
        sqlite3_finalize(insert);
        sqlite3_close(read);
        sqlite3_close(write);
    }

    static void bindKey(sqlite3_stmt *statement, const QGeoTileSpec &tile)
    {
        sqlite3_bind_int64(statement, 1, MapId);
        sqlite3_bind_int64(statement, 2, 0);
        sqlite3_bind_int(statement, 3, tile.x());
        sqlite3_bind_int(statement, 4, tile.y());
        sqlite3_bind_int(statement, 5, tile.zoom());
    }

    QImage load(const QGeoTileSpec &tile)
    {
        bindKey(select, tile);
        QByteArray bytes;
        if (sqlite3_step(select) == SQLITE_ROW)
            bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 0)), sqlite3_column_bytes(select, 0));
        sqlite3_reset(select);
        return QImage::fromData(bytes);
    }

    void store(const QGeoTileSpec &tile, const QByteArray &bytes)
    {
        bindKey(count, tile);
        const bool exists = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) > 0;
        sqlite3_reset(count);
        if (exists)
            return;
        bindKey(insert, tile);
        sqlite3_bind_blob(insert, 6, bytes.constData(), bytes.size(), SQLITE_STATIC);
        check(sqlite3_step(insert), write);
        sqlite3_reset(insert);
    }
};

RawCache &rawCache()
{
    static RawCache cache;
    return cache;
}

QMap<QString, double> &tilesPerSecond()
{
    static QMap<QString, double> rates;
    return rates;
}

// Runs @p operation once per iteration with the running tile number and keeps
// the best rate of the repetitions for the ratios printed at the end: disk
// syncs of other processes slow single runs down at random.
template<typename Operation>
void measure(benchmark::State &state, const char *name, Operation operation)
{
    qint64 tiles = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        if (!operation(tiles))
            state.SkipWithError("no tile was read");
        ++tiles;
    }
    state.SetItemsProcessed(tiles);
    double &best = tilesPerSecond()[QLatin1String(name)];
    best = qMax(best, double(tiles) * 1e9 / double(timer.nsecsElapsed()));
}

QGeoTileSpec storedTile(qint64 n)
{
    return spec(int(n * 7 % StoredTiles));
}

// New tiles for the inserts, shared by both sides so that each stores tiles it has not seen.
int nextNewTile()
{
    static int next = StoredTiles;
    return next++;
}

void BM_FloorGet(benchmark::State &state)
{
    measure(state, "floor get", [](qint64 n) {
        const QImage image = rawCache().load(storedTile(n));
        benchmark::DoNotOptimize(image.constBits());
        return !image.isNull();
    });
}

void BM_DatabaseCacheGet(benchmark::State &state)
{
    measure(state, "DatabaseCache get", [](qint64 n) {
        const QSharedPointer<QGeoTileTexture> texture = databaseCache().get(storedTile(n));
        benchmark::DoNotOptimize(texture.data());
        return !texture.isNull();
    });
}

void BM_FloorInsert(benchmark::State &state)
{
    measure(state, "floor insert", [](qint64) {
        const int tile = nextNewTile();
        rawCache().store(spec(tile), imageFor(tile));
        return true;
    });
}

void BM_DatabaseCacheInsert(benchmark::State &state)
{
    measure(state, "DatabaseCache insert", [](qint64) {
        const int tile = nextNewTile();
        databaseCache().insert(spec(tile), imageFor(tile));
        return true;
    });
}

BENCHMARK(BM_FloorGet)->MinTime(0.5)->Repetitions(6)->UseRealTime();
BENCHMARK(BM_DatabaseCacheGet)->MinTime(0.5)->Repetitions(6)->UseRealTime();
BENCHMARK(BM_FloorInsert)->MinTime(0.5)->Repetitions(6)->UseRealTime();
BENCHMARK(BM_DatabaseCacheInsert)->MinTime(0.5)->Repetitions(6)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // A settings store and tile-cache folder of the benchmark's own.
    useOwnHome(workFolder().path());
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    GlobalSettings::getInstance()->set_cacheDatabasePath(workFolder().path());

    // Disk syncs of other processes come and go: the floor and DatabaseCache
    // take turns, so that both meet the same disk. Later options still win.
    std::vector<char *> arguments(argv, argv + argc);
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving);
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    databaseCache();
    rawCache();
    benchmark::RunSpecifiedBenchmarks();
    const QMap<QString, double> &rates = tilesPerSecond();
    qint64 totalBytes = 0;
    for (const QByteArray &image : tileImages())
        totalBytes += image.size();
    std::printf("\nmean tile size %lld bytes\n", totalBytes / qint64(tileImages().size()));
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        std::printf("%-22s %10.0f tiles/s\n", qPrintable(it.key()), it.value());
    if (rates.contains(QStringLiteral("floor get")) && rates.contains(QStringLiteral("DatabaseCache get")))
        std::printf("get, time per tile, DatabaseCache / floor:    %.2fx\n",
                    rates.value(QStringLiteral("floor get")) / rates.value(QStringLiteral("DatabaseCache get")));
    if (rates.contains(QStringLiteral("floor insert")) && rates.contains(QStringLiteral("DatabaseCache insert")))
        std::printf("insert, time per tile, DatabaseCache / floor: %.2fx\n",
                    rates.value(QStringLiteral("floor insert")) / rates.value(QStringLiteral("DatabaseCache insert")));
    benchmark::Shutdown();
    return 0;
}
