// Reading and writing a device-like GPX file of 100,000 points (each with
// elevation, time and a heart-rate extension) and the same track as KML,
// against gpsbabel reading the same GPX file in the same run.
//
// The report ends with points per second each way, our GPX read speed as a
// ratio to gpsbabel's (gpsbabel's median time over ours: above 1 is faster
// than gpsbabel), and the peak memory of one GPX read.

#include "TrackBenchSupport.h"

#include <GpsTrack.h>
#include <GpxTrackReader.h>
#include <KMLTrackReader.h>
#include <TrackSegment.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace TrackBenchSupport;

namespace {

// Times GPX and KML reading and writing through the track readers, and sets the GPX read beside an
// external gpsbabel process. main() first writes the device GPX file, reads it once to measure
// memory and saves that track as KML; the benchmarks then work on these files, so this order must
// stay. The paths are shared through files(), whose temporary folder lives until the program ends.
// Read benchmarks load a file in each iteration, while write benchmarks load the GPX track once
// and save it repeatedly.
constexpr int PointCount = 100000;

struct Files
{
    // Declared first because the paths below are initialised from it; QTemporaryDir deletes the
    // folder on destruction.
    QTemporaryDir folder;
    QString gpx = folder.filePath(QStringLiteral("device.gpx"));
    QString kml = folder.filePath(QStringLiteral("device.kml"));
    QString written = folder.filePath(QStringLiteral("written"));
};

Files &files()
{
    static Files instance;
    return instance;
}

// Takes ownership of the raw pointer from loadTrack(); the result is null when the file does not
// open.
std::unique_ptr<GpsTrack> load(AbstractTrackReader &reader, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::unique_ptr<GpsTrack>(reader.loadTrack(&file, false));
}

int pointCount(const GpsTrack &track)
{
    int count = 0;
    for (const TrackSegment *segment : track.segments)
        count += segment->points.size();
    return count;
}

void reportPoints(benchmark::State &state)
{
    // The library multiplies this by the iterations and divides by the run's time: 5 passes in 2 s
    // give 100,000 * 5 / 2 = 250,000 points/s.
    state.counters["points/s"] =
        benchmark::Counter(double(PointCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MB"] = double(peakResidentKilobytes()) / 1024.0;
}

template <class Reader>
void readBenchmark(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        Reader reader;
        std::unique_ptr<GpsTrack> track = load(reader, path);
        // The null test must come first, as pointCount() takes a reference to the track.
        if (!track || pointCount(*track) != PointCount)
            state.SkipWithError("the file did not read whole");
        // Destroying the track is kept off the clock, so that reading is measured and not freeing.
        state.PauseTiming();
        track.reset();
        state.ResumeTiming();
    }
    reportPoints(state);
}

template <class Reader>
void writeBenchmark(benchmark::State &state)
{
    GpxTrackReader gpx;
    const std::unique_ptr<GpsTrack> track = load(gpx, files().gpx);
    for (auto _ : state) {
        // WriteOnly truncates, so each pass starts from an empty file. The file closes as it
        // leaves scope, inside the timing, so the last flush counts.
        QFile file(files().written);
        Reader writer;
        if (!file.open(QIODevice::WriteOnly) || !writer.saveTrack(&file, track.get()))
            state.SkipWithError("writing failed");
    }
    reportPoints(state);
}

void BM_ReadGpx(benchmark::State &state)
{
    readBenchmark<GpxTrackReader>(state, files().gpx);
}

void BM_WriteGpx(benchmark::State &state)
{
    writeBenchmark<GpxTrackReader>(state);
}

void BM_ReadKml(benchmark::State &state)
{
    readBenchmark<KMLTrackReader>(state, files().kml);
}

void BM_WriteKml(benchmark::State &state)
{
    writeBenchmark<KMLTrackReader>(state);
}

// gpsbabel reading the same file and writing GPX to nowhere.
void BM_GpsbabelGpx(benchmark::State &state)
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty()) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(gpsbabel, {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"),
                                 files().gpx, QStringLiteral("-o"), QStringLiteral("gpx"),
                                 QStringLiteral("-F"), QStringLiteral("/dev/null")});
        // Waits at most 600,000 ms, ten minutes. A process that does not start or overruns gives
        // false.
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("gpsbabel failed");
    }
    reportPoints(state);
}

BENCHMARK(BM_ReadGpx)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteGpx)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadKml)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteKml)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// Real time matters here: the work runs in a child process, whose CPU time the benchmark thread's
// clock does not see. The repetitions yield the median that main() looks up.
BENCHMARK(BM_GpsbabelGpx)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    writeDeviceGpx(files().gpx, PointCount);
    const double megabytes = double(QFile(files().gpx).size()) / 1e6;
    // One read measured alone: the peak it adds to the process.
    const long before = peakResidentKilobytes();
    {
        GpxTrackReader reader;
        const std::unique_ptr<GpsTrack> track = load(reader, files().gpx);
        if (!track)
            return 1;
        // The peak is a high-water mark, so this read has to precede the benchmarks; after them it
        // could seem to add nothing.
        const double grown = double(peakResidentKilobytes() - before) / 1024.0;
        std::printf("GPX file: %.1f MB, %d points; one read adds %.1f MB to the peak memory\n",
                    megabytes, pointCount(*track), grown);
        // BM_ReadKml needs this file; the end of the block closes it before the benchmarks start.
        QFile kml(files().kml);
        KMLTrackReader writer;
        if (!kml.open(QIODevice::WriteOnly) || !writer.saveTrack(&kml, track.get()))
            return 1;
    }

    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.time("BM_ReadGpx");
    const double theirs = reporter.time("BM_GpsbabelGpx", "_median");
    if (ours > 0 && theirs > 0) {
        std::printf("\ngpsbabel GPX read and write, median of 3: %.0f ms\n", theirs * 1000);
        std::printf("our GPX read:                             %.0f ms\n", ours * 1000);
        std::printf("our read speed / gpsbabel's:              %.2fx\n", theirs / ours);
    }
    std::printf("peak resident memory:                     %.1f MB\n",
                peakResidentKilobytes() / 1024.0);
    benchmark::Shutdown();
    return 0;
}
