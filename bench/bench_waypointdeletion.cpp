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

#include "BenchHome.h"
#include "TrackBenchSupport.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <MainAppObject.h>
#include <TrackManagerObject.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cstdio>
#include <functional>
#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace TrackBenchSupport;

namespace {

constexpr int ListedWaypoints = 5000;
constexpr int TickedWaypoints = 2000;
/// Long enough for the slowest deletion this benchmark has seen, many times over.
constexpr qint64 WaitMs = 600000;

struct Window
{
    std::unique_ptr<MainAppObject> app;
    QQuickWindow *window = nullptr;
    GlobalMapHandler *handler = nullptr;
    int tracks = 0;
};

Window &theWindow()
{
    static Window window;
    return window;
}

/// Runs the window's events until @p done holds; false when it did not within WaitMs.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > WaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// The main window, shown and exposed; null when it did not come.
QQuickWindow *startWindow(MainAppObject &app)
{
    app.requestAppReload();
    QQuickWindow *found = nullptr;
    waitFor([&found] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            if (quickWindow && quickWindow->title() == QLatin1String("Ombrelin") && quickWindow->isExposed())
                found = quickWindow;
        }
        return found != nullptr;
    });
    return found;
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
 * A stored, closed track of two points and ListedWaypoints waypoints on a
 * grid a hundredth of a degree apart; every fourth has a picture of its own
 * in the icon folder. Listed in the track manager.
 */
GpsTrack *storedTrack(GlobalMapHandler &handler)
{
    Window &window = theWindow();
    const QString name = QStringLiteral("Deleted from %1").arg(++window.tracks);
    auto *track = new GpsTrack(1714550400000, name);
    auto *segment = new TrackSegment();
    segment->points = {new TrackPoint(47.0, 8.0, 400, 1714550400000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1),
                       new TrackPoint(47.5, 9.0, 400, 1714554000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1)};
    track->segments.append(segment);
    const DataFolders folders = GlobalSettings::getInstance()->dataFolders();
    for (int i = 0; i < ListedWaypoints; ++i) {
        auto *waypoint = new TrackWaypoint(47.0 + (i / 100) * 0.01, 8.0 + (i % 100) * 0.01, -1,
                                           QStringLiteral("GC%1").arg(i));
        if (i % 4 == 0) {
            const QString picture = QStringLiteral("wpphoto_%1_%2.jpg").arg(window.tracks).arg(i);
            QFile file(folders.toFullPath(DataFolders::Icons, picture, false));
            if (!file.open(QIODevice::WriteOnly) || file.write("picture") != 7)
                std::abort();
            waypoint->set_attachment2(picture);
        }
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
    return waitFor([window] { return shows(window, QStringLiteral("waypointRow")); })
        && track->qmlWaypoints()->count() == ListedWaypoints;
}

void closePage(QQuickWindow *window)
{
    QVariant consumed;
    QMetaObject::invokeMethod(window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, consumed));
    waitFor([window] { return !shows(window, QStringLiteral("waypointList")); });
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
        });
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
    QTemporaryDir home;
    useOwnHome(home.path());
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    application.setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);

    Window &window = theWindow();
    GlobalSettings::getInstance()->set_lastMapId(-1);
    window.app = std::make_unique<MainAppObject>();
    window.window = startWindow(*window.app);
    if (!window.window) {
        std::fprintf(stderr, "The main window did not show.\n");
        return 1;
    }
    window.handler = qmlEngine(window.window)->rootContext()->contextProperty(QStringLiteral("GlobalMapHandler"))
                         .value<GlobalMapHandler *>();
    QDir().mkpath(GlobalSettings::getInstance()->dataFolders().toFullPath(DataFolders::Icons, QString(), false));

    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The time of @p benchmark; the median when repeated.
    const auto timeOf = [&reporter](const char *benchmark) {
        const double median = reporter.time(benchmark, "_median");
        return median > 0 ? median : reporter.time(benchmark);
    };
    const double write = timeOf("BM_DatabaseWrite");
    const double deletion = timeOf("BM_DeleteTickedWaypoints");
    std::printf("\ndatabase write, %d of %d waypoints:   %.3f s\n", TickedWaypoints, ListedWaypoints, write);
    std::printf("deleting them in the window:            %.3f s\n", deletion);
    if (write > 0)
        std::printf("deletion / database write:              %.1fx\n", deletion / write);
    benchmark::Shutdown();
    window.app.reset();
    return 0;
}
