// Terrain: heights of a 100,000-point track through the SRTM elevation
// provider (request, pool job, mapped height files, queued answer), against
// the same lookup on the height files held in memory in a plain loop, over
// four synthetic height files. Each iteration runs one pass of ours and one
// of the floor. Reported: the median heights per second of both, their ratio
// (ours / floor), and the median milliseconds a whole track takes through
// the provider (aim: below 1000). The hillshade tiles are in HillshadeBench.cpp.

#include "BenchHome.h"
#include "HeightFiles.h"

#include <HillshadeSRTMProvider.h>
#include <SRTMAltitudeProvider.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

/// The height files of N46E010 to N47E011, and a 100,000-point track wandering across them.
struct SrtmScene
{
    QString folder;
    QHash<QString, QByteArray> files;
    QList<QGeoCoordinate> track;

    SrtmScene()
    {
        folder = workDir().filePath(QStringLiteral("srtm"));
        QDir().mkpath(folder);
        int base = 500;
        for (const char *name : {"N46E010", "N46E011", "N47E010", "N47E011"}) {
            const QByteArray bytes = HeightFiles::grid(HeightFiles::plane(base += 100));
            HeightFiles::writeFile(folder + QLatin1Char('/') + name + ".hgt", bytes);
            files.insert(QLatin1String(name), bytes);
        }
        // A loop around the corner the four tiles share, a few metres a step.
        for (int i = 0; i < 100000; ++i) {
            const double angle = i * 2 * M_PI / 100000;
            track.append(QGeoCoordinate(47.0 + 0.4 * std::sin(angle) + 0.001 * std::sin(i / 37.0),
                                        11.0 + 0.6 * std::cos(angle) + 0.001 * std::cos(i / 53.0)));
        }
    }
};

/// Seconds for the whole track through @p provider, from the request to the answer on this thread.
double throughProvider(SRTMAltitudeProvider &provider, const QList<QGeoCoordinate> &track)
{
    QEventLoop loop;
    int answered = 0;
    const auto connection = QObject::connect(
        &provider, &AbstractAltitudeDataProvider::altitudeReady, &loop,
        [&](const QVector<float> &heights) {
            answered = heights.size();
            loop.quit();
        },
        Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    provider.getAltitude(track);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(connection);
    if (answered != track.size())
        qFatal("The provider answered %d of %d points", answered, int(track.size()));
    return seconds;
}

/// Seconds for the same lookup on the files in memory, the file looked up again only when the tile changes.
double inMemory(const SrtmScene &scene)
{
    QVector<float> heights;
    heights.reserve(scene.track.size());
    QElapsedTimer timer;
    timer.start();
    QString lastName;
    QByteArray bytes;
    for (const QGeoCoordinate &point : scene.track) {
        const QString name = SRTMAltitudeProvider::getFilename(point);
        if (name != lastName) {
            bytes = scene.files.value(name);
            lastName = name;
        }
        heights.append(HillshadeSRTMProvider::getHeightForCoordinate(point.latitude(), point.longitude(), bytes));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    benchmark::DoNotOptimize(heights.data());
    return seconds;
}

void srtmTrackHeights(benchmark::State &state)
{
    static const SrtmScene scene;
    SRTMAltitudeProvider provider(scene.folder);
    provider.set_automaticDownloadData(false);
    throughProvider(provider, scene.track);
    inMemory(scene);

    std::vector<double> ours;
    std::vector<double> floor;
    for (auto _ : state) {
        ours.push_back(throughProvider(provider, scene.track));
        floor.push_back(inMemory(scene));
    }
    const double points = scene.track.size();
    state.counters["points"] = points;
    state.counters["track_ms"] = median(ours) * 1000;
    state.counters["heights_per_s"] = points / median(ours);
    state.counters["floor_heights_per_s"] = points / median(floor);
    state.counters["ratio"] = median(floor) / median(ours);
}

} // namespace

BENCHMARK(srtmTrackHeights)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    useOwnHome(workDir().path());
    QGuiApplication application(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
