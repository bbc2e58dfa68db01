// Hillshading: milliseconds per tile through HillshaderProviderThread (file
// check, heights sampled from the height file held in memory, shading,
// smoothing, PNG) at 256 and 512 pixels, over the tiles at zoom 11 that lie
// in one synthetic height file, with the replies answered on this (the GUI)
// thread; against the floor of writing PNGs of the same size and kind alone.
// Each iteration runs one pass of ours and one of the floor. Reported: the
// median milliseconds per tile of both, and the tiles per second of both and
// their ratio (ours / floor) on the wall and CPU clocks.

#include "HeightFiles.h"
#include "HillshadeTileMaker.h"
#include "HillshaderProviderThread.h"
#include "TileProviderBenchSupport.h"

#include <GlobalSettings.h>
#include <MapFileObject.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace {

using namespace TileProviderBench;

/// The tiles at zoom 11 that lie wholly inside the height file N47E011, row after row.
std::vector<TileNumber> tilesInOneFile()
{
    std::vector<TileNumber> tiles;
    for (int y = 712; y <= 719; ++y) {
        for (int x = 1087; x <= 1091; ++x)
            tiles.push_back({x, y, 11});
    }
    return tiles;
}

/// The folder holding N47E011 with a cone on flat ground, written once.
QString heightFileFolder()
{
    static QTemporaryDir folder;
    static const bool written = HeightFiles::writeFile(
        folder.filePath(QStringLiteral("N47E011.hgt")), HeightFiles::grid(HeightFiles::cone(600, 600, 400, 2000, 300)));
    if (!written)
        qFatal("cannot write the height file");
    return folder.path();
}

/// Writes the PNG of a shaded tile of @p tileSize once per tile of @p tiles: the unavoidable part.
Seconds pngFloor(int tileSize, size_t tiles)
{
    QImage tile(tileSize, tileSize, QImage::Format_RGBA8888);
    tile.fill(0);
    for (int y = 0; y < tileSize; ++y) {
        uchar *line = tile.scanLine(y);
        for (int x = 0; x < tileSize; ++x)
            line[4 * x + 3] = uchar((x * 7 + y * 3) % 200);
    }
    std::vector<QByteArray> made;
    made.reserve(tiles);
    return measured([&] {
        for (size_t i = 0; i < tiles; ++i)
            made.push_back(HillshadeTileMaker::encodeTile(tile));
    });
}

void hillshadeTiles(benchmark::State &state)
{
    const int tileSize = int(state.range(0));
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_elevationDataCachePath(heightFileFolder());
    settings->set_hillshadingAutomaticDownload(false);
    settings->set_mapsforgeTileSize(tileSize);
    HillshaderProviderThread thread(settings);
    MapFileObject map(-1, MapFileObject::MapType_Hillshader);
    const int version = 1;
    thread.switchMap(&map, nullptr, version, {});
    const std::vector<TileNumber> tiles = tilesInOneFile();
    throughThread(thread, tiles, version); // reads the file into memory

    std::vector<Seconds> ours;
    std::vector<Seconds> floor;
    for (auto _ : state) {
        ours.push_back(throughThread(thread, tiles, version));
        floor.push_back(pngFloor(tileSize, tiles.size()));
    }
    report(state, tiles.size(), ours, floor);
    state.counters["ms_per_tile"] = 1000 / median(rates(tiles.size(), ours, &Seconds::wall));
    state.counters["floor_ms_per_tile"] = 1000 / median(rates(tiles.size(), floor, &Seconds::wall));
}

} // namespace

BENCHMARK(hillshadeTiles)->Arg(256)->Arg(512)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
