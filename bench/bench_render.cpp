// Rendering every tile of the synthetic city at zoom levels 12 to 17 with the
// built-in theme, at 256 and 512 pixels, against a floor: the same tiles'
// decoded geometry drawn straight with QPainter (same antialiasing, no theme
// matching, no labels).
//
// Reported per zoom level and tile size: median and 95th-percentile
// milliseconds per tile, ours and the floor's, and their ratio; per tile
// size: tiles per second on one thread and on all cores; and the peak
// resident memory of the process.

#include "CityMap.h"
#include "MFBuiltInRenderTheme.h"
#include "MFDatabaseRenderer.h"
#include "MFDisplayModel.h"
#include "MFExternalRenderTheme.h"
#include "MFMapFile.h"
#include "MFMapReadResult.h"
#include "MFMercatorProjection.h"
#include "MFPointOfInterest.h"
#include "MFRenderThemeFuture.h"
#include "MFRendererJob.h"
#include "MFWay.h"
#include "QMFGraphicFactory.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

/** The city map, written once for the whole run. */
const QString &cityMapPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("city.map"));
        if (!MapFixture::writeFile(CityMap::describe(), file))
            qFatal("cannot write the city map");
        return file;
    }();
    return path;
}

/** Every tile of @p zoom covering the city, row by row. */
std::vector<MFTile> cityTiles(int zoom, int tileSize)
{
    static const MapFixture::MapDescription city = CityMap::describe();
    std::vector<MFTile> tiles;
    for (int y = MFMercatorProjection::latitudeToTileY(city.maxLatitude, zoom);
         y <= MFMercatorProjection::latitudeToTileY(city.minLatitude, zoom); ++y)
        for (int x = MFMercatorProjection::longitudeToTileX(city.minLongitude, zoom);
             x <= MFMercatorProjection::longitudeToTileX(city.maxLongitude, zoom); ++x)
            tiles.emplace_back(x, y, zoom, tileSize);
    return tiles;
}

/** What one tile provider thread owns: map file, theme, display model and renderer. */
struct Session
{
    explicit Session(float scale)
        : factory(new QMFGraphicFactory)
        , displayModel(new MFDisplayModel)
        , mapFile(new MFMapFile(new QFile(cityMapPath()), QString()))
    {
        displayModel->setUserScaleFactor(scale);
        if (!mapFile->openFile())
            qFatal("cannot open the city map");
        themeFuture.reset(new MFRenderThemeFuture(
            factory,
            QSharedPointer<MFXmlRenderTheme>(new MFExternalRenderTheme(new QFile(MFBuiltInRenderTheme::fileName()), nullptr)),
            displayModel));
        renderer.reset(new MFDatabaseRenderer(mapFile, factory, QSharedPointer<MFTileCache>(), true, true));
    }

    int tileSize() const { return displayModel->getTileSize(); }

    QSharedPointer<MFTileBitmap> render(const MFTile &tile)
    {
        return renderer->executeJob(QSharedPointer<MFRendererJob>(
            new MFRendererJob(tile, mapFile, themeFuture, displayModel, 1.0f, false, false)));
    }

    /** The floor: the tile's ways and points read and drawn straight with QPainter. */
    QImage drawStraight(const MFTile &tile)
    {
        QImage image(tile.tileSize, tile.tileSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xf4, 0xf1, 0xea));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSharedPointer<MFMapReadResult> data = mapFile->readMapData(tile);
        if (!data)
            return image;
        const MFPoint &origin = tile.getOrigin();
        const QPen pen(QColor(0x80, 0x80, 0x80), 2 * displayModel->getScaleFactor());
        const QBrush brush(QColor(0xd9, 0xd0, 0xc9));
        for (const QSharedPointer<MFWay> &way : qAsConst(data->ways)) {
            QPainterPath path;
            for (const QVector<MFLatLong> &list : way->latLongs) {
                for (int index = 0; index < list.size(); ++index) {
                    const MFPoint point = MFMercatorProjection::getPixelAbsolute(list.at(index), tile.mapSize);
                    const QPointF pixel(point.x - origin.x, point.y - origin.y);
                    index == 0 ? path.moveTo(pixel) : path.lineTo(pixel);
                }
            }
            const bool closed = !way->latLongs.isEmpty() && way->latLongs.first().size() > 2
                && way->latLongs.first().first() == way->latLongs.first().last();
            if (closed)
                painter.fillPath(path, brush);
            painter.strokePath(path, pen);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::darkGray);
        for (const QSharedPointer<MFPointOfInterest> &poi : qAsConst(data->pois)) {
            const MFPoint point = MFMercatorProjection::getPixelAbsolute(poi->position, tile.mapSize);
            painter.drawEllipse(QPointF(point.x - origin.x, point.y - origin.y), 3, 3);
        }
        return image;
    }

    QSharedPointer<MFGraphicFactory> factory;
    QSharedPointer<MFDisplayModel> displayModel;
    QSharedPointer<MFMapFile> mapFile;
    QSharedPointer<MFRenderThemeFuture> themeFuture;
    QSharedPointer<MFDatabaseRenderer> renderer;
};

/** The @p share quantile of @p values, interpolated between the two nearest ranks. */
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const double rank = share * double(values.size() - 1);
    const size_t below = size_t(rank);
    const size_t above = std::min(values.size() - 1, below + 1);
    return values.at(below) + (rank - double(below)) * (values.at(above) - values.at(below));
}

double peakMemoryMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

/** Milliseconds of @p work. */
template<class Work>
double timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/**
 * Every tile of one zoom level, rendered in order by one renderer, then drawn
 * as the floor. Both run once untimed first, so that the figures are those of
 * a tile provider in use (theme scaled to the zoom level, label outlines laid
 * out, map blocks read); the first tile of that warm-up, a fresh session's
 * first use of the zoom level, is reported on its own as first_use_ms, and
 * the median of the other warm-up tiles, each label met for the first time
 * unless an earlier tile drew it, as first_pass_median_ms.
 */
void renderZoomLevel(benchmark::State &state)
{
    const float scale = float(state.range(0)) / 256;
    const int zoom = int(state.range(1));
    Session session(scale);
    const std::vector<MFTile> tiles = cityTiles(zoom, session.tileSize());
    session.themeFuture->get(); // parses the theme

    const double firstUse = timed([&] { benchmark::DoNotOptimize(session.render(tiles.front())); });
    std::vector<double> firstPass;
    for (size_t tile = 1; tile < tiles.size(); ++tile)
        firstPass.push_back(timed([&] { benchmark::DoNotOptimize(session.render(tiles.at(tile))); }));
    for (const MFTile &tile : tiles)
        benchmark::DoNotOptimize(session.drawStraight(tile));

    std::vector<double> ours;
    std::vector<double> floor;
    for (auto _ : state) {
        ours.clear();
        floor.clear();
        session.renderer->clearTileDependencyCache();
        for (const MFTile &tile : tiles)
            ours.push_back(timed([&] { benchmark::DoNotOptimize(session.render(tile)); }));
        for (const MFTile &tile : tiles)
            floor.push_back(timed([&] { benchmark::DoNotOptimize(session.drawStraight(tile)); }));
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
        sessions.back()->themeFuture->get();
    }

    double milliseconds = 0;
    for (auto _ : state) {
        std::atomic<size_t> next {0};
        std::vector<QThread *> workers;
        for (int index = 0; index < threads; ++index) {
            Session *session = sessions.at(size_t(index)).get();
            session->renderer->clearTileDependencyCache();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The pinned fonts of the tests, so that the figures compare across machines.
    for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    MFBuiltInRenderTheme::initResources();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
