// Reading and writing a device-like GPX file of 100,000 points (each with
// elevation, time and a heart-rate extension) and the same track as KML,
// against gpsbabel reading the same GPX file in the same run.
//
// The report ends with points per second each way, our GPX read speed as a
// ratio to gpsbabel's (gpsbabel's median time over ours: above 1 is faster
// than gpsbabel), and the peak memory of one GPX read.

#include <GpsTrack.h>
#include <GpxTrackReader.h>
#include <KMLTrackReader.h>
#include <TrackSegment.h>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int PointCount = 100000;

struct Files
{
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

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A sports watch's file: one track, one segment, a point a second.
void writeDeviceGpx(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"watch\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
               "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
               " <metadata><time>2024-05-01T08:00:00Z</time></metadata>\n"
               " <trk>\n  <name>Morning run</name>\n  <trkseg>\n");
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1714550400000, Qt::UTC);
    QByteArray chunk;
    for (int i = 0; i < PointCount; ++i) {
        chunk += "   <trkpt lat=\"" + QByteArray::number(47.0 + i * 1.234567e-5, 'f', 7)
            + "\" lon=\"" + QByteArray::number(8.0 + i * 2.345678e-5, 'f', 7) + "\">\n    <ele>"
            + QByteArray::number(400.0 + (i % 700) * 0.2, 'f', 1) + "</ele>\n    <time>"
            + start.addSecs(i).toString(Qt::ISODate).toLatin1()
            + "</time>\n    <extensions>\n     <gpxtpx:TrackPointExtension>\n      <gpxtpx:hr>"
            + QByteArray::number(120 + i % 40)
            + "</gpxtpx:hr>\n     </gpxtpx:TrackPointExtension>\n    </extensions>\n   </trkpt>\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "  </trkseg>\n </trk>\n</gpx>\n";
    file.write(chunk);
}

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
        if (!track || pointCount(*track) != PointCount)
            state.SkipWithError("the file did not read whole");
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
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("gpsbabel failed");
    }
    reportPoints(state);
}

BENCHMARK(BM_ReadGpx)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteGpx)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadKml)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteKml)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_GpsbabelGpx)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// Keeps the console report and remembers each run's real time in seconds.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            seconds[QString::fromStdString(run.benchmark_name())] =
                run.GetAdjustedRealTime() / 1000.0;
        }
    }

    /// The time of the first run whose name starts with @p prefix and ends
    /// with @p suffix; 0 when none ran.
    double time(const char *prefix, const char *suffix = "") const
    {
        for (auto it = seconds.cbegin(); it != seconds.cend(); ++it) {
            if (it.key().startsWith(QLatin1String(prefix))
                && it.key().endsWith(QLatin1String(suffix)))
                return it.value();
        }
        return 0;
    }

    QMap<QString, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    writeDeviceGpx(files().gpx);
    const double megabytes = double(QFile(files().gpx).size()) / 1e6;
    // One read measured alone: the peak it adds to the process.
    const long before = peakResidentKilobytes();
    {
        GpxTrackReader reader;
        const std::unique_ptr<GpsTrack> track = load(reader, files().gpx);
        if (!track)
            return 1;
        const double grown = double(peakResidentKilobytes() - before) / 1024.0;
        std::printf("GPX file: %.1f MB, %d points; one read adds %.1f MB to the peak memory\n",
                    megabytes, pointCount(*track), grown);
        QFile kml(files().kml);
        KMLTrackReader writer;
        if (!kml.open(QIODevice::WriteOnly) || !writer.saveTrack(&kml, track.get()))
            return 1;
    }

    RatioReporter reporter;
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
