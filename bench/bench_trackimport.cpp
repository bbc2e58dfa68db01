// Importing and opening a device-like GPX file of 100,000 points through the
// track manager, against its parts alone in the same run: the GPX read plus
// DatabaseManager::fullAddTrack into a fresh database for the import, and
// DatabaseManager::fillTrack for the opening.
//
// The import runs as the application runs it: a job on the thread pool under
// the progress overlay, its result taken in by the event loop. The opening
// reads the track and builds the path handed to the map. The report ends
// with both times, their ratios to the parts, and what one import and one
// opening add to the peak memory of the process. On a busy machine, run it
// with --benchmark_repetitions=N: the report then compares the medians.

#include "BenchHome.h"
#include "TrackBenchSupport.h"

#include <DatabaseManager.h>
#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <GpxTrackReader.h>
#include <MapUnitsHandler.h>
#include <TrackManagerObject.h>
#include <TrackSegment.h>

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace TrackBenchSupport;

namespace {

constexpr int PointCount = 100000;

QString &gpxPath()
{
    static QString path;
    return path;
}

/// One interface lifetime without a window, on a new database.
struct Interface
{
    Interface()
    {
        QFile::remove(GlobalSettings::getInstance()->mainDatabasePath() + QStringLiteral("/maindb.sqlite"));
        handler = std::make_unique<GlobalMapHandler>(GlobalSettings::getInstance(), &units, &engine);
    }

    TrackManagerObject *tracks() const { return handler->getTrackManager(); }

    /// Imports the benchmark file and waits for the end; the new track.
    GpsTrack *import() const
    {
        QEventLoop loop;
        QObject::connect(tracks(), &TrackManagerObject::trackImportFinished, &loop, &QEventLoop::quit);
        tracks()->importTrack(gpxPath());
        loop.exec();
        return tracks()->count() == 1 ? tracks()->at(0) : nullptr;
    }

    QQmlApplicationEngine engine;
    MapUnitsHandler units{GlobalSettings::getInstance()};
    std::unique_ptr<GlobalMapHandler> handler;
};

int pathLength(const QJSValue &path)
{
    return path.property(QStringLiteral("length")).toInt();
}

void reportPoints(benchmark::State &state)
{
    state.counters["points/s"] =
        benchmark::Counter(double(PointCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Import(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto interface = std::make_unique<Interface>();
        state.ResumeTiming();
        if (!interface->import())
            state.SkipWithError("the import failed");
        state.PauseTiming();
        interface.reset();
        state.ResumeTiming();
    }
    reportPoints(state);
}

void BM_ReadAndStore(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        auto database = std::make_unique<DatabaseManager>(folder->path());
        state.ResumeTiming();
        QFile file(gpxPath());
        GpxTrackReader reader;
        std::unique_ptr<GpsTrack> track(file.open(QIODevice::ReadOnly) ? reader.loadTrack(&file, true) : nullptr);
        if (!track || !database->fullAddTrack(track.get()))
            state.SkipWithError("reading or storing failed");
        state.PauseTiming();
        track.reset();
        database.reset();
        folder.reset();
        state.ResumeTiming();
    }
    reportPoints(state);
}

/**
 * Times @p step (which returns whether it did its work) on a track imported
 * once, unloading the track after each run.
 */
template <class Step>
void onImportedTrack(benchmark::State &state, Step step)
{
    Interface interface;
    GpsTrack *track = interface.import();
    if (!track) {
        state.SkipWithError("the import failed");
        return;
    }
    for (auto _ : state) {
        const bool done = step(interface, track);
        state.PauseTiming();
        if (!done)
            state.SkipWithError("the track was not read whole");
        track->unload();
        state.ResumeTiming();
    }
    reportPoints(state);
}

void BM_Open(benchmark::State &state)
{
    onImportedTrack(state, [](Interface &interface, GpsTrack *track) {
        int length = 0;
        const QMetaObject::Connection connection = QObject::connect(
            interface.tracks(), &TrackManagerObject::trackLoaded,
            [&length](GpsTrack *, const QJSValue &path) { length = pathLength(path); });
        interface.tracks()->openGpsTrackInMap(track);
        QObject::disconnect(connection);
        return length == PointCount;
    });
}

void BM_Fill(benchmark::State &state)
{
    onImportedTrack(state, [](Interface &interface, GpsTrack *track) {
        return interface.handler->getDatabaseManager()->fillTrack(track, true);
    });
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadAndStore)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// What one import and one opening add to the peak memory, in MB.
QPair<double, double> peakGrowth()
{
    Interface interface;
    const long before = peakResidentKilobytes();
    GpsTrack *track = interface.import();
    const long imported = peakResidentKilobytes();
    if (track)
        interface.tracks()->openGpsTrackInMap(track);
    return {double(imported - before) / 1024.0, double(peakResidentKilobytes() - imported) / 1024.0};
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useOwnProgramHome(home.path());
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    gpxPath() = home.filePath(QStringLiteral("device.gpx"));
    writeDeviceGpx(gpxPath(), PointCount);

    const QPair<double, double> growth = peakGrowth();
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double import = reporter.medianTime("BM_Import");
    const double parts = reporter.medianTime("BM_ReadAndStore");
    const double open = reporter.medianTime("BM_Open");
    const double fill = reporter.medianTime("BM_Fill");
    std::printf("\nimport of %d points:        %.2f s\n", PointCount, import);
    std::printf("its parts (read + store):    %.2f s\n", parts);
    if (parts > 0)
        std::printf("import / parts:              %.2fx\n", import / parts);
    std::printf("opening:                     %.2f s\n", open);
    std::printf("its part (fillTrack):        %.2f s\n", fill);
    if (fill > 0)
        std::printf("opening / fillTrack:         %.2fx\n", open / fill);
    std::printf("one import adds %.1f MB, one opening %.1f MB to the peak memory\n", growth.first, growth.second);
    std::printf("peak resident memory:        %.1f MB\n", peakResidentKilobytes() / 1024.0);
    benchmark::Shutdown();
    return 0;
}
