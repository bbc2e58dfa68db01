#include "ProcessEnd.h"

#include <sqlite/SqliteDatabase.h>

#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

/// The ticks of the time at which endBy() ends the process; 0 while none is set.
std::atomic<Clock::rep> overTicks{0};

/// What the teardown after the background work needs of the end's time, at least.
constexpr std::chrono::milliseconds teardownAfterWork{1000};

} // namespace

void ProcessEnd::keepThreadsOfLowestPriorityAway()
{
    static const char cacheSwitch[] = "MESA_SHADER_CACHE_DISABLE";
    if (!qEnvironmentVariableIsSet(cacheSwitch))
        qputenv(cacheSwitch, "true");
}

void ProcessEnd::endBackgroundWork(int exitCode, std::chrono::milliseconds grace)
{
    sqlite::SqliteDatabase::stopUntrustedStatements();
    if (const Clock::rep over = overTicks.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock::time_point(Clock::duration(over)) - teardownAfterWork - Clock::now());
        grace = std::clamp(left, std::chrono::milliseconds(0), grace);
    }
    if (QThreadPool::globalInstance()->waitForDone(int(grace.count())))
        return;
    // The teardown would wait for the work, and so would the pool at exit.
    qWarning("Background work did not end within %lld ms: the program ends without it.",
             static_cast<long long>(grace.count()));
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void ProcessEnd::endBy(Clock::time_point over)
{
    const Clock::time_point ended = over - exitTime;
    Clock::rep unset = 0;
    if (!overTicks.compare_exchange_strong(unset, ended.time_since_epoch().count()))
        return;
    std::thread([ended] {
        std::this_thread::sleep_until(ended);
        std::fputs("The end of Ombrelin took longer than its time: it ends without the rest of its teardown.\n", stderr);
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();
}
