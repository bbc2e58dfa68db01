// The tile provider threads against their floors, on the same tiles in the
// same order:
//  - Mapsforge: the synthetic city at zoom 14 to 16, 256-pixel tiles, built-in
//    theme, through MapsforgeTileProviderThread with the replies answered on
//    this (the GUI) thread, against MFDatabaseRenderer::executeJob plus PNG
//    compression in a loop on one thread (TileRendering of the renderer tests);
//  - SQLite: 4096 tiles of an MBTiles file through SQLiteProviderThread
//    against a loop of the same prepared SELECT on a raw connection.
// Each iteration runs one pass of ours and one of the floor, alternately.
// Reported: the median over the passes of tiles per second of both and their
// ratio (ours / floor), in wall-clock time and per second of the process's
// CPU time (all threads), which a machine busy with other work disturbs less.

#include "BenchHome.h"
#include "MapsforgeTileProviderThread.h"
#include "TileProviderBenchSupport.h"
#include "MapRequestQueue.h"
#include "TileFileFixtures.h"
#include "TileRendering.h"
#include "sqlite/SQLiteProviderThread.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

#include <GlobalSettings.h>
#include <MFBuiltInRenderTheme.h>
#include <MapStyleObject.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>


#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TileProviderBench;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &cityPath()
{
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("city.map"));
        if (!TileFileFixtures::writeCity(file))
            qFatal("cannot write the city map");
        return file;
    }();
    return path;
}

std::vector<TileNumber> cityTiles()
{
    std::vector<TileNumber> tiles;
    for (int zoom = 14; zoom <= 16; ++zoom)
        for (const auto &tile : TileFileFixtures::cityTiles(zoom))
            tiles.push_back({tile.first, tile.second, zoom});
    return tiles;
}

/// 64 × 64 tiles at zoom 6, each a PNG of its own colour.
const QString &mbtilesPath()
{
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("tiles.mbtiles"));
        QVector<TileFileFixtures::StoredTile> tiles;
        for (int x = 0; x < 64; ++x)
            for (int row = 0; row < 64; ++row)
                tiles.append({6, x, row, TileFileFixtures::pngTile(QColor(x * 4, row * 4, (x + row) * 2))});
        if (!TileFileFixtures::writeMBTiles(file, tiles, {}))
            qFatal("cannot write the MBTiles file");
        return file;
    }();
    return path;
}

std::vector<TileNumber> mbtilesTiles()
{
    std::vector<TileNumber> tiles;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tiles.push_back({x, y, 6});
    return tiles;
}

/**
 * The floor: the engine's renderer and the tile bitmap's PNG compression (at
 * quality 100, as MFTileBitmap::compress writes it) in a loop on one thread.
 * The tiles are kept until the pass ends, as the thread's replies keep theirs.
 */
Seconds renderStraight(TileRendering &engine, const std::vector<TileNumber> &tiles)
{
    engine.renderer->clearTileDependencyCache();
    std::vector<QByteArray> made;
    made.reserve(tiles.size());
    return measured([&] {
        for (const TileNumber &tile : tiles) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!engine.render(tile.x, tile.y, tile.zoom).save(&buffer, "PNG", 100))
                qFatal("floor tile failed");
            made.push_back(png);
        }
    });
}

/// The floor of the SQLite thread: the same query on a raw read-only connection, the tiles kept like the replies'.
Seconds rawSelects(const std::vector<TileNumber> &tiles)
{
    std::vector<QByteArray> made;
    made.reserve(tiles.size());
    sqlite::SqliteDatabase database;
    database.open(mbtilesPath(), SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
    sqlite::SqliteStatement select(database, QStringLiteral(
        "SELECT tile_data FROM tiles WHERE tile_row = ? AND tile_column = ? AND zoom_level = ? LIMIT 1;"));
    return measured([&] {
        for (const TileNumber &tile : tiles) {
            select.reset();
            select.bindInt64(1, (qint64(1) << tile.zoom) - 1 - tile.y);
            select.bindInt(2, tile.x);
            select.bindInt(3, tile.zoom);
            if (!select.fetchRow())
                qFatal("raw tile missing");
            made.push_back(select.columnBlob(0));
            select.reset();
        }
    });
}

void mapsforgeTiles(benchmark::State &state)
{
    const std::vector<TileNumber> tiles = cityTiles();
    std::unique_ptr<MapFileObject> map(new MapFileObject(1, MapFileObject::MapType_Mapsforge));
    map->set_mapFilePath(cityPath());
    std::unique_ptr<MapStyleObject> style(MapStyleObject::getDefaultMapsforgeStyle());
    GlobalSettings::getInstance()->set_mapsforgeTileSize(256);
    MapsforgeTileProviderThread thread(GlobalSettings::getInstance());
    TileRendering floor(cityPath());

    // Untimed first passes: themes parsed and scaled, label outlines laid out, map blocks read.
    int version = 1;
    thread.switchMap(map.get(), style.get(), version, {});
    throughThread(thread, tiles, version);
    renderStraight(floor, tiles);

    std::vector<Seconds> ours;
    std::vector<Seconds> floorSeconds;
    for (auto _ : state) {
        thread.updateTileVersion(++version);
        ours.push_back(throughThread(thread, tiles, version));
        floorSeconds.push_back(renderStraight(floor, tiles));
    }
    report(state, tiles.size(), ours, floorSeconds);
}

void sqliteTiles(benchmark::State &state)
{
    const std::vector<TileNumber> tiles = mbtilesTiles();
    std::unique_ptr<MapFileObject> map(new MapFileObject(1, MapFileObject::MapType_Sqlite_MBTiles));
    map->set_mapFilePath(mbtilesPath());
    SQLiteProviderThread thread(GlobalSettings::getInstance());
    int version = 1;
    thread.switchMap(map.get(), nullptr, version, {});
    throughThread(thread, tiles, version);
    rawSelects(tiles);

    std::vector<Seconds> ours;
    std::vector<Seconds> floor;
    for (auto _ : state) {
        ours.push_back(throughThread(thread, tiles, version));
        floor.push_back(rawSelects(tiles));
    }
    report(state, tiles.size(), ours, floor);
}

} // namespace

BENCHMARK(mapsforgeTiles)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sqliteTiles)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    useOwnHome(workDir().path());
    QGuiApplication application(argc, argv);
    TileRendering::pinFonts();
    MFBuiltInRenderTheme::initResources();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
