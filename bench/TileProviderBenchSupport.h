#pragma once

// What the tile provider benchmarks share: timing a pass on the wall and CPU
// clocks, handing tiles to a provider thread with the replies answered on
// this (the GUI) thread, and reporting the medians against a floor.

#include "AbstractTileProviderThread.h"
#include "GenericGeoTiledMapReply.h"
#include "MapRequestQueue.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace TileProviderBench {

/// Wall-clock and process CPU seconds of one pass.
struct Seconds
{
    double wall = 0;
    double cpu = 0;
};

/// Process CPU time, every thread, user and system.
inline double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Measures @p work.
template<class Work>
Seconds measured(Work work)
{
    const double cpu = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, processCpuSeconds() - cpu};
}

struct TileNumber
{
    int x;
    int y;
    int zoom;
};


/// Hands every tile to @p thread at @p version and runs the event loop until all replies have finished.
inline Seconds throughThread(AbstractTileProviderThread &thread, const std::vector<TileNumber> &tiles, int version)
{
    MapRequestQueue queue;
    std::vector<std::unique_ptr<GenericGeoTiledMapReply>> replies;
    replies.reserve(tiles.size());
    QEventLoop loop;
    size_t left = tiles.size();
    const Seconds seconds = measured([&] {
        for (const TileNumber &tile : tiles) {
            replies.emplace_back(new GenericGeoTiledMapReply(
                &queue, QGeoTileSpec(QStringLiteral("genericonlinemap"), 1, tile.zoom, tile.x, tile.y, version)));
            QObject::connect(replies.back().get(), &QGeoTiledMapReply::finished, &loop, [&left, &loop] {
                if (--left == 0)
                    loop.quit();
            });
            thread.addJob(replies.back().get());
        }
        if (left > 0)
            loop.exec();
    });
    for (const auto &reply : replies) {
        if (reply->error() != QGeoTiledMapReply::NoError || reply->mapImageData().isEmpty())
            qFatal("tile %d/%d/%d failed: %s", reply->tileSpec().zoom(), reply->tileSpec().x(), reply->tileSpec().y(),
                   qPrintable(reply->errorString()));
    }
    return seconds;
}


inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

/// Tiles per second of every pass, on the wall clock or the CPU clock.
inline std::vector<double> rates(size_t tiles, const std::vector<Seconds> &passes, double Seconds::*clock)
{
    std::vector<double> result;
    for (const Seconds &pass : passes)
        result.push_back(double(tiles) / (pass.*clock));
    return result;
}

inline void report(benchmark::State &state, size_t tiles, const std::vector<Seconds> &ours, const std::vector<Seconds> &floor)
{
    state.counters["tiles"] = double(tiles);
    for (const auto &clock : {std::make_pair("", &Seconds::wall), std::make_pair("cpu_", &Seconds::cpu)}) {
        const double our = median(rates(tiles, ours, clock.second));
        const double floorRate = median(rates(tiles, floor, clock.second));
        state.counters[std::string("tiles_per_") + clock.first + "s"] = our;
        state.counters[std::string("floor_tiles_per_") + clock.first + "s"] = floorRate;
        state.counters[std::string(clock.first) + "ratio"] = our / floorRate;
    }
}


} // namespace TileProviderBench
