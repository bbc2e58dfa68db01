// Rendering every tile of the synthetic city at zoom levels 12 to 17 with the
// built-in theme, at 256 and 512 pixels, against two floors: the same tiles'
// decoded geometry drawn straight with QPainter (same antialiasing, no theme
// matching, no labels), and that geometry with the label texts, halos and
// symbols our renderer drew, at its positions, drawn straight with QPainter.
//
// Reported per zoom level and tile size: median and 95th-percentile
// milliseconds per tile, ours and the floors', and the ratios; per tile
// size: tiles per second on one thread and on all cores; and the peak
// resident memory of the process.

#include "CityBench.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace CityBench;

namespace {

/**
 * Every tile of one zoom level, rendered in order by one renderer, then drawn
 * as the two floors: the geometry alone, and the geometry with the label
 * drawings our renderer made for the tile (texts with their halos, names
 * along their segments, symbols) done straight with QPainter, with no cache
 * but Qt's own glyph cache. All run once untimed first, so that the figures
 * are those of a tile provider in use (theme scaled to the zoom level, label
 * outlines laid out, map blocks read); the first tile of that warm-up, a
 * fresh session's first use of the zoom level, is reported on its own as
 * first_use_ms, and the median of the other warm-up tiles, each label met for
 * the first time unless an earlier tile drew it, as first_pass_median_ms.
 */
void renderZoomLevel(benchmark::State &state)
{
    const float scale = float(state.range(0)) / 256;
    const int zoom = int(state.range(1));
    Session session(scale);
    const std::vector<MFTile> tiles = cityTiles(zoom, session.tileSize());
    session.prepare();

    std::vector<TileLabels> labels(tiles.size());
    const double firstUse = timed([&] { benchmark::DoNotOptimize(session.render(tiles.front(), labels.front())); });
    std::vector<double> firstPass;
    for (size_t tile = 1; tile < tiles.size(); ++tile)
        firstPass.push_back(timed([&] { benchmark::DoNotOptimize(session.render(tiles.at(tile), labels.at(tile))); }));
    for (size_t tile = 0; tile < tiles.size(); ++tile) {
        benchmark::DoNotOptimize(session.drawStraight(tiles.at(tile)));
        benchmark::DoNotOptimize(session.drawStraight(tiles.at(tile), labels.at(tile)));
    }

    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> labelsFloor;
    for (auto _ : state) {
        ours.clear();
        floor.clear();
        labelsFloor.clear();
        session.forgetLabels();
        for (const MFTile &tile : tiles)
            ours.push_back(timed([&] { benchmark::DoNotOptimize(session.render(tile)); }));
        for (const MFTile &tile : tiles)
            floor.push_back(timed([&] { benchmark::DoNotOptimize(session.drawStraight(tile)); }));
        for (size_t tile = 0; tile < tiles.size(); ++tile)
            labelsFloor.push_back(
                timed([&] { benchmark::DoNotOptimize(session.drawStraight(tiles.at(tile), labels.at(tile))); }));
    }
    state.counters["tiles"] = double(tiles.size());
    state.counters["first_use_ms"] = firstUse;
    if (!firstPass.empty())
        state.counters["first_pass_median_ms"] = percentile(firstPass, 0.5);
    state.counters["median_ms"] = percentile(ours, 0.5);
    state.counters["p95_ms"] = percentile(ours, 0.95);
    state.counters["floor_median_ms"] = percentile(floor, 0.5);
    state.counters["floor_p95_ms"] = percentile(floor, 0.95);
    state.counters["ratio"] = percentile(ours, 0.5) / percentile(floor, 0.5);
    state.counters["labels_floor_median_ms"] = percentile(labelsFloor, 0.5);
    state.counters["labels_ratio"] = percentile(ours, 0.5) / percentile(labelsFloor, 0.5);
    state.counters["peak_MB"] = peakMemoryMB();
}

/**
 * Tiles per second over zoom levels 12 to 17 with range(1) threads, each
 * owning its own session as a tile provider thread does; the tiles are dealt
 * out row by row.
 */
void throughput(benchmark::State &state)
{
    const float scale = float(state.range(0)) / 256;
    const int threads = int(state.range(1));
    std::vector<MFTile> tiles;
    for (int zoom = 12; zoom <= 17; ++zoom) {
        const std::vector<MFTile> level = cityTiles(zoom, int(state.range(0)));
        tiles.insert(tiles.end(), level.begin(), level.end());
    }
    std::vector<std::unique_ptr<Session>> sessions;
    for (int index = 0; index < threads; ++index) {
        sessions.emplace_back(new Session(scale));
        sessions.back()->prepare();
    }

    double milliseconds = 0;
    for (auto _ : state) {
        std::atomic<size_t> next {0};
        std::vector<QThread *> workers;
        for (int index = 0; index < threads; ++index) {
            Session *session = sessions.at(size_t(index)).get();
            session->forgetLabels();
            workers.push_back(QThread::create([&next, &tiles, session] {
                for (size_t tile = next++; tile < tiles.size(); tile = next++)
                    benchmark::DoNotOptimize(session->render(tiles.at(tile)));
            }));
        }
        milliseconds += timed([&] {
            for (QThread *worker : workers)
                worker->start();
            for (QThread *worker : workers)
                worker->wait();
        });
        qDeleteAll(workers);
    }
    state.counters["tiles"] = double(tiles.size());
    state.counters["tiles_per_s"] = double(tiles.size()) * double(state.iterations()) / (milliseconds / 1000);
    state.counters["peak_MB"] = peakMemoryMB();
}

void zoomLevels(benchmark::internal::Benchmark *benchmark)
{
    for (int size : {256, 512})
        for (int zoom = 12; zoom <= 17; ++zoom)
            benchmark->Args({size, zoom});
}

void threadCounts(benchmark::internal::Benchmark *benchmark)
{
    for (int size : {256, 512})
        for (int threads : {1, std::max(1, QThread::idealThreadCount())})
            benchmark->Args({size, threads});
}

} // namespace

BENCHMARK(renderZoomLevel)->Apply(zoomLevels)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(throughput)->Apply(threadCounts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    const auto running = application(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
