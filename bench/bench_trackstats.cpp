// The statistics of a 100,000-point track (TrackStatsObject::updateStats:
// one pass with a great-circle distance per point, the section table and the
// distances of the points rewritten), against the floor of a bare loop of
// QGeoCoordinate::distanceTo over the same points. Aim: within 2x the floor.

#include "TrackBenchSupport.h"

#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <MapUnitsHandler.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackStatsObject.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGeoCoordinate>

#include <cstdio>
#include <memory>

namespace {

constexpr int PointCount = 100000;

/// A ride of 10 segments, a point a second, about 6 m apart, with sensor values.
GpsTrack &track()
{
    static const std::unique_ptr<GpsTrack> ride = [] {
        auto result = std::make_unique<GpsTrack>(1700000000000, QStringLiteral("Benchmark"));
        for (int s = 0; s < 10; ++s) {
            auto *segment = new TrackSegment();
            for (int p = 0; p < PointCount / 10; ++p) {
                const int i = s * PointCount / 10 + p;
                segment->points.append(new TrackPoint(47.0 + i * 5.0e-5, 11.0 + i * 3.0e-5 + (i % 3) * 1.0e-5,
                                                      500.0f + float(i % 700) * 0.37f, 1700000000000 + i * 1000LL,
                                                      25.0f + float(i % 17), 0, 0, 200.0f + float(i % 50),
                                                      qint16(120 + i % 40), qint16(80 + i % 20), 18.5f, 1000.0f,
                                                      45.0f, 1, 1, 95000 + i % 100, 1, -1));
            }
            result->segments.append(segment);
        }
        return result;
    }();
    return *ride;
}

void BM_DistanceLoop(benchmark::State &state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const TrackSegment *segment : qAsConst(track().segments)) {
            QGeoCoordinate previous;
            for (const TrackPoint *point : segment->points) {
                const QGeoCoordinate position = point->getAsGeoCoordinate();
                if (previous.isValid())
                    sum += previous.distanceTo(position);
                previous = position;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_UpdateStats(benchmark::State &state)
{
    MapUnitsHandler units(GlobalSettings::getInstance());
    TrackStatsObject stats(&units, &track());
    for (auto _ : state) {
        stats.updateStats();
        // The section rows of the previous pass go with deleteLater(): the program's event loop
        // deletes them, so the benchmark does too, inside the timing. Left pending, they would
        // pile up across iterations and slow down every posted event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    benchmark::DoNotOptimize(stats.distanceUp());
}

BENCHMARK(BM_DistanceLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_UpdateStats)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    track();
    TrackBenchSupport::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.time("BM_DistanceLoop", "_median");
    const double ours = reporter.time("BM_UpdateStats", "_median");
    if (floor > 0 && ours > 0) {
        std::printf("\nbare distanceTo loop, median of 5: %.1f ms\n", floor * 1000);
        std::printf("updateStats, median of 5:         %.1f ms\n", ours * 1000);
        std::printf("updateStats / floor:               %.2fx (aim: at most 2x)\n", ours / floor);
    }
    benchmark::Shutdown();
    return 0;
}
