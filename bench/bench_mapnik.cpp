// Our renderer against Mapnik, the renderer most tile servers use, on the same
// tiles of the synthetic city from the same decoded data, with a Mapnik style
// of our own mirroring the built-in theme (bench/mapnik/run.sh prepares the
// data, renders and times Mapnik's tiles, then runs this program with
// --mapnik=FOLDER).
//
// Reported per zoom level 12 to 17, warm (one untimed pass first): on one
// thread our median and 95th-percentile milliseconds per tile, Mapnik's, and
// the ratio of the medians; on all cores, one session per thread as tile
// provider threads have, the median milliseconds per tile while all are busy
// and the tiles per second, ours and Mapnik's, and the ratios; the peak memory
// of this process and of Mapnik's (on all cores, the sum of the peaks of its
// processes). Beside the time on the clock, the median processor time of the
// rendering thread per tile is given with its ratio (cpu_): on a machine that
// other work keeps busy it is the steadier figure.
// The tile over the city centre of each zoom level is written next to
// Mapnik's as side-by-side-Z-X-Y.png in the folder.

#include "CityBench.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace CityBench;

namespace {

/** How often each tile is timed; the median of all passes is reported. */
constexpr int PASSES = 3;

QString mapnikFolder;

QJsonObject mapnikResults()
{
    static const QJsonObject results = [] {
        QFile file(QDir(mapnikFolder).filePath(QStringLiteral("mapnik.json")));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no mapnik.json in %s: run bench/mapnik/run.sh", qPrintable(mapnikFolder));
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return results;
}

double mapnikFigure(int zoom, const char *name)
{
    return mapnikResults().value(QString::number(zoom)).toObject().value(QLatin1String(name)).toDouble();
}

/** Our tile and Mapnik's of the sample tile of @p zoom (over the city centre), side by side, for a look. */
void writeSideBySide(Session &session, int zoom)
{
    QFile listing(QDir(mapnikFolder).filePath(QStringLiteral("tiles.json")));
    if (!listing.open(QIODevice::ReadOnly))
        return;
    const QJsonArray sample = QJsonDocument::fromJson(listing.readAll())
                                  .object()
                                  .value(QLatin1String("samples"))
                                  .toObject()
                                  .value(QString::number(zoom))
                                  .toArray();
    const MFTile tile(sample.at(0).toInt(), sample.at(1).toInt(), zoom, session.tileSize());
    const QString name = QStringLiteral("%1-%2-%3.png").arg(tile.zoomLevel).arg(tile.tileX).arg(tile.tileY);
    const QDir folder(mapnikFolder);
    const QImage mapnik(folder.filePath(QStringLiteral("mapnik-") + name));
    QImage pair(2 * tile.tileSize + 8, tile.tileSize, QImage::Format_ARGB32_Premultiplied);
    pair.fill(Qt::white);
    QPainter painter(&pair);
    session.forgetLabels();
    painter.drawImage(0, 0, Session::imageOf(session.render(tile)));
    painter.drawImage(tile.tileSize + 8, 0, mapnik);
    painter.end();
    pair.save(folder.filePath(QStringLiteral("side-by-side-") + name));
}

/** One thread: every tile of one zoom level in order, warm, PASSES times. */
void oneThread(benchmark::State &state)
{
    const int zoom = int(state.range(0));
    Session session;
    const std::vector<MFTile> tiles = cityTiles(zoom, session.tileSize());
    session.prepare();
    for (const MFTile &tile : tiles)
        benchmark::DoNotOptimize(session.render(tile));

    std::vector<double> ours;
    std::vector<double> processor;
    for (auto _ : state) {
        for (int pass = 0; pass < PASSES; ++pass) {
            session.forgetLabels();
            for (const MFTile &tile : tiles) {
                const Timing timing = timedTwice([&] { benchmark::DoNotOptimize(session.render(tile)); });
                ours.push_back(timing.wall);
                processor.push_back(timing.processor);
            }
        }
    }
    writeSideBySide(session, zoom);
    state.counters["tiles"] = double(tiles.size());
    state.counters["median_ms"] = percentile(ours, 0.5);
    state.counters["p95_ms"] = percentile(ours, 0.95);
    state.counters["mapnik_median_ms"] = mapnikFigure(zoom, "median_ms");
    state.counters["mapnik_p95_ms"] = mapnikFigure(zoom, "p95_ms");
    state.counters["ratio"] = percentile(ours, 0.5) / mapnikFigure(zoom, "median_ms");
    state.counters["cpu_median_ms"] = percentile(processor, 0.5);
    state.counters["mapnik_cpu_median_ms"] = mapnikFigure(zoom, "cpu_median_ms");
    state.counters["cpu_ratio"] = percentile(processor, 0.5) / mapnikFigure(zoom, "cpu_median_ms");
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["mapnik_peak_MB"] = mapnikResults().value(QLatin1String("peak_MB")).toDouble();
}

/**
 * All cores: one session per thread, each taking every n-th tile of the zoom
 * level, all running at once, warm, PASSES times.
 */
void allCores(benchmark::State &state)
{
    const int zoom = int(state.range(0));
    const int threads = std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<Session>> sessions;
    auto times = std::vector<std::vector<Timing>>(size_t(threads));
    for (int index = 0; index < threads; ++index) {
        sessions.emplace_back(new Session);
        sessions.back()->prepare();
    }
    const std::vector<MFTile> tiles = cityTiles(zoom, sessions.front()->tileSize());

    for (auto _ : state) {
        std::vector<QThread *> workers;
        for (int index = 0; index < threads; ++index) {
            Session *session = sessions.at(size_t(index)).get();
            std::vector<Timing> *own = &times.at(size_t(index));
            workers.push_back(QThread::create([index, threads, session, own, &tiles] {
                for (int pass = 0; pass <= PASSES; ++pass) {
                    session->forgetLabels();
                    for (size_t tile = size_t(index); tile < tiles.size(); tile += size_t(threads)) {
                        const Timing timing =
                            timedTwice([&] { benchmark::DoNotOptimize(session->render(tiles.at(tile))); });
                        if (pass > 0) // the first pass warms up
                            own->push_back(timing);
                    }
                }
            }));
        }
        for (QThread *worker : workers)
            worker->start();
        for (QThread *worker : workers)
            worker->wait();
        qDeleteAll(workers);
    }
    std::vector<double> all;
    std::vector<double> processor;
    double sum = 0;
    int busy = 0;
    for (const std::vector<Timing> &own : times) {
        for (const Timing &timing : own) {
            all.push_back(timing.wall);
            processor.push_back(timing.processor);
            sum += timing.wall;
        }
        busy += own.empty() ? 0 : 1;
    }
    const double median = percentile(all, 0.5);
    const double tilesPerSecond = busy * 1000 / (sum / double(all.size()));
    state.counters["threads"] = busy;
    state.counters["median_ms"] = median;
    state.counters["mapnik_median_ms"] = mapnikFigure(zoom, "all_cores_median_ms");
    state.counters["ratio"] = median / mapnikFigure(zoom, "all_cores_median_ms");
    state.counters["cpu_median_ms"] = percentile(processor, 0.5);
    state.counters["mapnik_cpu_median_ms"] = mapnikFigure(zoom, "all_cores_cpu_median_ms");
    state.counters["cpu_ratio"] = percentile(processor, 0.5) / mapnikFigure(zoom, "all_cores_cpu_median_ms");
    state.counters["tiles_per_s"] = tilesPerSecond;
    state.counters["mapnik_tiles_per_s"] = mapnikFigure(zoom, "all_cores_tiles_per_s");
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["mapnik_peak_MB"] = mapnikResults().value(QLatin1String("all_cores_peak_MB")).toDouble();
}

} // namespace

BENCHMARK(oneThread)->DenseRange(12, 17)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(allCores)->DenseRange(12, 17)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    const auto running = application(argc, argv);

    benchmark::Initialize(&argc, argv);
    for (int index = 1; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        if (argument.startsWith(QLatin1String("--mapnik=")))
            mapnikFolder = argument.mid(9);
        else
            return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    }
    if (mapnikFolder.isEmpty()) {
        fprintf(stderr, "usage: %s --mapnik=FOLDER [benchmark options]; see bench/mapnik/run.sh\n", argv[0]);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
