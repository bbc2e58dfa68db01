// Reading speed of the map file reader: every tile of a dense fixture map at the
// base zoom level of each of its sub-files, as the renderer reads them.

#include "MFMapFile.h"
#include "MFMapFileInfo.h"
#include "MFTile.h"
#include "MapFixtureWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

/** The dense fixture map, written once per run. */
const QString &denseMapPath()
{
    // Both statics are set up on the first call and kept until the program ends, so the map is
    // written once however often the benchmark function runs. The folder is declared first because
    // the lambda below writes into it, and being destroyed last it outlives the path.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("dense.map"));
        MapFixture::writeFile(MapFixture::denseMap(8), file);
        return file;
    }();
    return path;
}

// The high-water mark of the whole process, in kilobytes on Linux. It never falls, so it also
// covers writing the fixture and not just the reads.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void readEveryBaseTile(benchmark::State &state)
{
    const MapFixture::MapDescription map = MapFixture::denseMap(8);
    MFMapFile mapFile(new QFile(denseMapPath()), QStringLiteral("de"));
    if (!mapFile.openFile()) {
        state.SkipWithError("cannot open the fixture map");
        return;
    }

    QVector<MFTile> tiles;
    for (const MapFixture::SubFile &subFile : map.subFiles) {
        const int zoom = subFile.baseZoomLevel;
        for (int x = MapFixture::longitudeToTileX(map.minLongitude, zoom);
             x <= MapFixture::longitudeToTileX(map.maxLongitude, zoom); ++x) {
            // Tile rows count from north to south, so the maximum latitude gives the first row and
            // the minimum latitude the last.
            for (int y = MapFixture::latitudeToTileY(map.maxLatitude, zoom);
                 y <= MapFixture::latitudeToTileY(map.minLatitude, zoom); ++y)
                tiles.append(MFTile(x, y, zoom, 256));
        }
    }

    // These totals run over all iterations, as kIsRate divides them by the whole measured time.
    // The tile count reported beside them is that of a single iteration.
    qint64 pois = 0;
    qint64 ways = 0;
    for (auto _ : state) {
        for (const MFTile &tile : qAsConst(tiles)) {
            const QSharedPointer<MFMapReadResult> result = mapFile.readMapData(tile);
            pois += result->pois.size();
            ways += result->ways.size();
            benchmark::DoNotOptimize(result.data());
        }
    }

    state.counters["tiles"] = tiles.size();
    state.counters["ways/s"] = benchmark::Counter(double(ways), benchmark::Counter::kIsRate);
    state.counters["POIs/s"] = benchmark::Counter(double(pois), benchmark::Counter::kIsRate);
    state.counters["records/s"] = benchmark::Counter(double(pois + ways), benchmark::Counter::kIsRate);
    state.counters["file_kB"] = double(QFile(denseMapPath()).size()) / 1024;
    state.counters["peak_rss_kB"] = double(peakResidentKilobytes());
}

} // namespace

BENCHMARK(readEveryBaseTile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
