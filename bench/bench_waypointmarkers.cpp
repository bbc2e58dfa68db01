// Opening and closing a track with many waypoints in the real main window.
// Opening reads the track, the window's QML puts a marker on the map for every
// waypoint, and the window renders; closing unloads the waypoints, whose
// markers and list rows go. Tracks of 500 and of 5,000 waypoints are opened
// and closed in the same run; the report ends with the time per waypoint of
// both and their ratio, which stays near 1 while both are linear (a walk over
// the map's items for every marker made opening grow with the count, 26 s for
// 1,000 waypoints; a look through all the list's connections for every
// changed waypoint did the same to closing).
//
// It needs a display with OpenGL, as the map does:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_waypointmarkers
// On a busy machine, run it with --benchmark_repetitions=N: the report then
// compares the medians.

#include "MainWindowBench.h"
#include "TrackBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QQuickItem>
#include <QtPlugin>

#include <cstdio>
#include <utility>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowBench;
using namespace TrackBenchSupport;

namespace {

constexpr int FewWaypoints = 500;
constexpr int ManyWaypoints = 5000;

/// The program, with its stored tracks by their number of waypoints.
struct Window : Program
{
    QHash<int, GpsTrack *> tracks;
};

Window &theWindow()
{
    static Window window;
    return window;
}

/// The waypoint markers in the window.
int markerCount(QQuickWindow *window)
{
    int count = 0;
    QList<QQuickItem *> pending = {window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        count += item->objectName() == QLatin1String("waypointMarker") ? 1 : 0;
        pending += item->childItems();
    }
    return count;
}

void BM_OpenTrack(benchmark::State &state)
{
    Window &window = theWindow();
    const int count = int(state.range(0));
    GpsTrack *track = window.tracks.value(count);
    for (auto _ : state) {
        window.handler->getTrackManager()->openGpsTrackInMap(track);
        // The first frame with the markers.
        const QImage frame = window.window->grabWindow();
        state.PauseTiming();
        if (frame.isNull() || markerCount(window.window) != count)
            state.SkipWithError("the markers were not shown");
        track->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["markers/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CloseTrack(benchmark::State &state)
{
    Window &window = theWindow();
    const int count = int(state.range(0));
    GpsTrack *track = window.tracks.value(count);
    for (auto _ : state) {
        state.PauseTiming();
        window.handler->getTrackManager()->openGpsTrackInMap(track);
        if (markerCount(window.window) != count)
            state.SkipWithError("the markers were not shown");
        state.ResumeTiming();
        track->unload();
        const QImage frame = window.window->grabWindow();
        state.PauseTiming();
        if (frame.isNull() || markerCount(window.window) != 0)
            state.SkipWithError("the markers stayed");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["waypoints/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_OpenTrack)->Arg(FewWaypoints)->Arg(ManyWaypoints)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_CloseTrack)->Arg(FewWaypoints)->Arg(ManyWaypoints)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    Window &window = theWindow();
    return runWithProgram(argc, argv, window, [&window] {
        for (const int count : {FewWaypoints, ManyWaypoints}) {
            const QString name = QStringLiteral("%1 waypoints").arg(count);
            window.tracks.insert(count, storedTrack(*window.handler, name, count));
        }

        TimingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The time per waypoint of @p benchmark for a track of @p count waypoints; the median when repeated.
        const auto perWaypoint = [&reporter](const char *benchmark, int count) {
            const QByteArray name = QByteArray(benchmark) + '/' + QByteArray::number(count) + '/';
            return reporter.medianTime(name.constData()) / count;
        };
        for (const auto &[benchmark, what] : {std::pair{"BM_OpenTrack", "opening"}, std::pair{"BM_CloseTrack", "closing"}}) {
            const double few = perWaypoint(benchmark, FewWaypoints);
            const double many = perWaypoint(benchmark, ManyWaypoints);
            std::printf("\n%s, per waypoint of %d:    %.1f us\n", what, FewWaypoints, few * 1e6);
            std::printf("%s, per waypoint of %d:   %.1f us\n", what, ManyWaypoints, many * 1e6);
            if (few > 0)
                std::printf("%s, %d / %d per waypoint: %.2fx\n", what, ManyWaypoints, FewWaypoints, many / few);
            std::printf("%s %d waypoints:          %.2f s\n", what, ManyWaypoints, many * ManyWaypoints);
        }
        return 0;
    });
}
