// Deleting ticked waypoints in the real main window: 2,000 of a track's 5,000
// waypoints, ticked all over the list, a picture each for every fourth, with
// the waypoint manager listing them, as the user does with the page's Delete.
// It times from the press to the list showing what is left, against the
// database write alone (the same rows deleted through DatabaseManager in one
// transaction) in the same run; the report ends with the ratio. Removing the
// rows one by one, each a search of the list, a new count that the page
// counts its ticks on anew and a renumbering of the filtered view, took half
// a minute behind the progress overlay, a hundred times the write.
//
// It needs a display with OpenGL, as the map does:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_waypointdeletion
// On a busy machine, run it with --benchmark_repetitions=N: the report then
// compares the medians.

#include "MainWindowBench.h"
#include "TrackBenchSupport.h"

#include <DataFolders.h>
#include <TrackWaypointItemListModel.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QtPlugin>

#include <cstdio>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowBench;
using namespace TrackBenchSupport;

namespace {

constexpr int ListedWaypoints = 5000;
constexpr int TickedWaypoints = 2000;
/// Long enough for the slowest deletion this benchmark has seen, many times over.
constexpr qint64 WaitMs = 600000;

/// The program, with the number of tracks stored so far, which names the next.
struct Window : Program
{
    int tracks = 0;
};

Window &theWindow()
{
    static Window window;
    return window;
}

/// Whether the window shows an item named @p name.
bool shows(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> pending = {window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (item->objectName() == name && item->isVisible())
            return true;
        pending += item->childItems();
    }
    return false;
}

/// Whether the waypoint at @p index is one of those the benchmark ticks: two of every five, all over the list.
bool ticked(int index)
{
    return index % 5 < 2;
}

/**
 * A stored track of ListedWaypoints waypoints (see MainWindowBench::storedTrack());
 * every fourth has a picture of its own in the icon folder.
 */
GpsTrack *storedTrack(GlobalMapHandler &handler)
{
    Window &window = theWindow();
    const QString name = QStringLiteral("Deleted from %1").arg(++window.tracks);
    const DataFolders folders = GlobalSettings::getInstance()->dataFolders();
    return MainWindowBench::storedTrack(handler, name, ListedWaypoints, [&](TrackWaypoint *waypoint, int i) {
        if (i % 4 != 0)
            return;
        const QString picture = QStringLiteral("wpphoto_%1_%2.jpg").arg(window.tracks).arg(i);
        QFile file(folders.toFullPath(DataFolders::Icons, picture, false));
        if (!file.open(QIODevice::WriteOnly) || file.write("picture") != 7)
            std::abort();
        waypoint->set_attachment2(picture);
    });
}

/// Deletes @p track with what is left of its waypoints, so that each run starts on the same database.
void dropTrack(GlobalMapHandler &handler, GpsTrack *track)
{
    if (!handler.getDatabaseManager()->fullDeleteTrack(track))
        std::abort();
    handler.getTrackManager()->remove(track);
}

/// The waypoint manager of @p track, its list shown; false when it did not show.
bool openWaypointManager(QQuickWindow *window, GpsTrack *track)
{
    QVariantMap properties{{QStringLiteral("track"), QVariant::fromValue(track)}};
    if (!QMetaObject::invokeMethod(window, "openPageAt", Q_ARG(QVariant, QStringLiteral("qrc:/qml/pages/WaypointManagerPage.qml")),
                                   Q_ARG(QVariant, properties), Q_ARG(QVariant, QString()), Q_ARG(QVariant, false)))
        return false;
    return waitFor([window] { return shows(window, QStringLiteral("waypointRow")); }, WaitMs)
        && track->qmlWaypoints()->count() == ListedWaypoints;
}

void closePage(QQuickWindow *window)
{
    QVariant consumed;
    QMetaObject::invokeMethod(window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, consumed));
    waitFor([window] { return !shows(window, QStringLiteral("waypointList")); }, WaitMs);
}

void BM_DeleteTickedWaypoints(benchmark::State &state)
{
    Window &window = theWindow();
    for (auto _ : state) {
        state.PauseTiming();
        GpsTrack *track = storedTrack(*window.handler);
        if (!openWaypointManager(window.window, track)) {
            state.SkipWithError("the waypoint manager did not list the waypoints");
            return;
        }
        const QList<TrackWaypoint *> waypoints = track->qmlWaypoints()->toList();
        for (int i = 0; i < waypoints.size(); ++i)
            waypoints.at(i)->set_checked(ticked(i));
        state.ResumeTiming();

        // The page's Delete, its question answered.
        window.handler->deleteWaypoints(nullptr, track);
        const bool done = waitFor([&] {
            return !window.handler->showProgressIndicator()
                && track->qmlWaypoints()->count() == ListedWaypoints - TickedWaypoints;
        }, WaitMs);
        // The first frame of the list that is left.
        const QImage frame = window.window->grabWindow();

        state.PauseTiming();
        if (!done || frame.isNull())
            state.SkipWithError("the ticked waypoints did not leave the list");
        closePage(window.window);
        dropTrack(*window.handler, track);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["waypoints/s"] =
        benchmark::Counter(double(TickedWaypoints), benchmark::Counter::kIsIterationInvariantRate);
}

/// The floor: the same rows deleted through the database manager in one transaction, nothing else.
void BM_DatabaseWrite(benchmark::State &state)
{
    Window &window = theWindow();
    DatabaseManager *database = window.handler->getDatabaseManager();
    for (auto _ : state) {
        state.PauseTiming();
        GpsTrack *track = storedTrack(*window.handler);
        QList<TrackWaypoint *> stored;
        if (!database->getTrackWaypoints(track->dbRowId(), stored) || stored.size() != ListedWaypoints) {
            state.SkipWithError("the stored track has not its waypoints");
            return;
        }
        QVector<qlonglong> rowIds;
        for (int i = 0; i < stored.size(); ++i) {
            if (ticked(i))
                rowIds << stored.at(i)->dbRowId();
        }
        qDeleteAll(stored);
        state.ResumeTiming();

        if (!database->deleteTrackWaypointRows(rowIds))
            state.SkipWithError("the database refused the deletion");

        state.PauseTiming();
        dropTrack(*window.handler, track);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["waypoints/s"] =
        benchmark::Counter(double(TickedWaypoints), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DatabaseWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DeleteTickedWaypoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    Window &window = theWindow();
    return runWithProgram(argc, argv, window, [&window] {
        QDir().mkpath(GlobalSettings::getInstance()->dataFolders().toFullPath(DataFolders::Icons, QString(), false));

        TimingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double write = reporter.medianTime("BM_DatabaseWrite");
        const double deletion = reporter.medianTime("BM_DeleteTickedWaypoints");
        std::printf("\ndatabase write, %d of %d waypoints:   %.3f s\n", TickedWaypoints, ListedWaypoints, write);
        std::printf("deleting them in the window:            %.3f s\n", deletion);
        if (write > 0)
            std::printf("deletion / database write:              %.1fx\n", deletion / write);
        return 0;
    });
}
