#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QString>

#include <cstdlib>
#include <vector>

// What the track benchmarks share: a device-like GPX file, the peak memory
// and a report that remembers each run's time.
namespace TrackBenchSupport {

/// The peak resident memory of the process so far, in kilobytes.
inline long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// A sports watch's file of @p pointCount points: one track, one segment, a
/// point a second, each with elevation, time and heart rate.
inline void writeDeviceGpx(const QString &path, int pointCount)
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
    for (int i = 0; i < pointCount; ++i) {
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

/// Keeps the console report and remembers each run's real time in seconds.
class TimingReporter : public benchmark::ConsoleReporter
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

    /// The median time of @p name when its runs were repeated, else its time; 0 when it did not run.
    double medianTime(const char *name) const
    {
        const double median = time(name, "_median");
        return median > 0 ? median : time(name);
    }

    QMap<QString, double> seconds;
};

} // namespace TrackBenchSupport
