#pragma once

#include "BenchHome.h"

#include <DatabaseManager.h>
#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <MainAppObject.h>
#include <TrackManagerObject.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

// What the benchmarks in the real main window share: the process run with
// the program started and its window shown, waiting on the window, and a
// stored track of many waypoints.
namespace MainWindowBench {

/// The program as the benchmark runs it: the interface lifetime, its main window and the window's map handler.
struct Program
{
    std::unique_ptr<MainAppObject> app;
    QQuickWindow *window = nullptr;
    GlobalMapHandler *handler = nullptr;
};

/// Runs the events until @p done holds; false when it did not within @p waitMs.
inline bool waitFor(const std::function<bool()> &done, qint64 waitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > waitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/**
 * Starts the program into @p program, with no map in its layers, and waits
 * a minute at most for its main window to show, exposed. False, with a
 * word on the console, when it did not.
 */
inline bool startProgram(Program &program)
{
    GlobalSettings::getInstance()->set_lastMapId(-1);
    program.app = std::make_unique<MainAppObject>();
    program.app->requestAppReload();
    waitFor(
        [&program] {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                auto *quickWindow = qobject_cast<QQuickWindow *>(window);
                if (quickWindow && quickWindow->title() == QLatin1String("Ombrelin") && quickWindow->isExposed())
                    program.window = quickWindow;
            }
            return program.window != nullptr;
        },
        60000);
    if (!program.window) {
        std::fprintf(stderr, "The main window did not show.\n");
        return false;
    }
    program.handler = qmlEngine(program.window)->rootContext()->contextProperty(QStringLiteral("GlobalMapHandler"))
                          .value<GlobalMapHandler *>();
    return true;
}

/**
 * The main() of a benchmark in the real main window: the process given a
 * home of its own and the application, Google Benchmark's options taken
 * from @p argc and @p argv, and the program started into @p program; then
 * @p run (the benchmarks and their report), whose result it returns once
 * the program has ended. 1 when the window did not show.
 */
inline int runWithProgram(int argc, char **argv, Program &program, const std::function<int()> &run)
{
    QTemporaryDir home;
    useOwnProgramHome(home.path());
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (!startProgram(program))
        return 1;
    const int result = run();
    benchmark::Shutdown();
    program.app.reset();
    return result;
}

/**
 * A stored, closed track named @p name of two points and @p count waypoints
 * on a grid a hundredth of a degree apart, listed in the track manager of
 * @p handler; @p dress makes each waypoint, with its index, what the
 * benchmark needs before it is stored.
 */
inline GpsTrack *storedTrack(GlobalMapHandler &handler, const QString &name, int count,
                             const std::function<void(TrackWaypoint *, int)> &dress = {})
{
    auto *track = new GpsTrack(1714550400000, name);
    auto *segment = new TrackSegment();
    segment->points = {new TrackPoint(47.0, 8.0, 400, 1714550400000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1),
                       new TrackPoint(47.5, 9.0, 400, 1714554000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1)};
    track->segments.append(segment);
    for (int i = 0; i < count; ++i) {
        auto *waypoint = new TrackWaypoint(47.0 + (i / 100) * 0.01, 8.0 + (i % 100) * 0.01, -1,
                                           QStringLiteral("GC%1").arg(i));
        if (dress)
            dress(waypoint, i);
        track->waypoints.append(waypoint);
    }
    track->fixTrackDistance();
    track->updateTrackStats(true);
    if (!handler.getDatabaseManager()->fullAddTrack(track))
        std::abort();
    track->unload();
    handler.getTrackManager()->append(track);
    return track;
}

} // namespace MainWindowBench
