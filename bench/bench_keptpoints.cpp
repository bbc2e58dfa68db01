// The start storing the recorded points that an earlier run kept beside the
// database while another program held it: 1,011 records of one recording, a
// point each, as a run killed after 1,011 refused points leaves them, stored by
// DatabaseManager::storeUnstoredWork(); against the database write alone (the
// same 1,011 points written by DatabaseManager::storeRecordedPoints() in one
// transaction) in the same run. The report ends with the ratio. Storing each
// record in a transaction of its own and marking each done with a synced
// write of its own kept the window of the start blank for 20 s and more.
//
// Each iteration works on a new database file in a folder of its own. On a
// busy machine, run it with --benchmark_repetitions=N: the report then
// compares the medians.

#include "TrackBenchSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <UnstoredWork.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace TrackBenchSupport;

namespace {

constexpr int KeptPoints = 1011;

TrackPoint *pointAt(int step)
{
    return new TrackPoint(47.0 + step * 1.234567e-5, 8.0 + step * 2.345678e-5, 400.0f + float(step % 700) * 0.2f,
                          1'700'000'000'000 + step * 1000, 1.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
}

/// A database in a folder of its own with a stored recording of one point, and @p recorded more in memory.
struct Recording
{
    QTemporaryDir folder;
    std::unique_ptr<DatabaseManager> manager{new DatabaseManager(folder.path())};
    std::unique_ptr<GpsTrack> track{new GpsTrack(0, QStringLiteral("Recording"))};

    explicit Recording(int recorded)
    {
        track->appendNewSegment();
        track->segments.last()->points.append(pointAt(0));
        if (!manager->fullAddTrack(track.get()))
            std::abort();
        TrackSegment *segment = track->segments.last();
        for (int step = 1; step <= recorded; ++step) {
            segment->points.append(pointAt(step));
            track->set_duration(qint64(step) * 1000);
        }
    }

    /// The points recorded, each kept as the database refused it, as a run killed then leaves them.
    void keepEachAndEnd()
    {
        TrackSegment *segment = track->segments.last();
        for (int i = 1; i < segment->points.size(); ++i) {
            if (!manager->unstoredWork().keepPoints(*track, *segment, {segment->points.at(i)}))
                std::abort();
        }
        track.reset();
        manager.reset();
        // The next start.
        manager.reset(new DatabaseManager(folder.path()));
    }
};

void reportPoints(benchmark::State &state)
{
    state.counters["points/s"] = benchmark::Counter(double(KeptPoints), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StoreKeptPoints(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto recording = std::make_unique<Recording>(KeptPoints);
        recording->keepEachAndEnd();
        state.ResumeTiming();

        const DatabaseManager::EarlierWork work = recording->manager->storeUnstoredWork();

        state.PauseTiming();
        if (work.stored.size() != 1 || !work.waiting.isEmpty() || !recording->manager->unstoredWork().isEmpty()) {
            state.SkipWithError("the kept points were not stored");
            return;
        }
        recording.reset();
        state.ResumeTiming();
    }
    reportPoints(state);
}

/// The floor: the same points written in one transaction, nothing else.
void BM_DatabaseWrite(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto recording = std::make_unique<Recording>(KeptPoints);
        state.ResumeTiming();

        if (!recording->manager->storeRecordedPoints(recording->track.get())) {
            state.SkipWithError("the database refused the points");
            return;
        }

        state.PauseTiming();
        recording.reset();
        state.ResumeTiming();
    }
    reportPoints(state);
}

BENCHMARK(BM_DatabaseWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoreKeptPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double write = reporter.medianTime("BM_DatabaseWrite");
    const double store = reporter.medianTime("BM_StoreKeptPoints");
    std::printf("\ndatabase write, %d points:                %.3f s\n", KeptPoints, write);
    std::printf("storing %d kept records of a point each:  %.3f s\n", KeptPoints, store);
    if (write > 0)
        std::printf("kept store / database write:               %.1fx\n", store / write);
    benchmark::Shutdown();
    return 0;
}
