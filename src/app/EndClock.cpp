#include "EndClock.h"

#include <algorithm>
#include <atomic>

namespace {

using Clock = std::chrono::steady_clock;

// The ticks of the first request; 0 for none. Lock-free, for the signal handler.
std::atomic<Clock::rep> askedTicks{0};
static_assert(std::atomic<Clock::rep>::is_always_lock_free, "a signal handler may only use lock-free atomics");

} // namespace

void EndClock::askedNow()
{
    Clock::rep none = 0;
    // A clock whose count is 0 now would read as no request.
    const Clock::rep now = std::max<Clock::rep>(1, Clock::now().time_since_epoch().count());
    askedTicks.compare_exchange_strong(none, now);
}

std::optional<Clock::time_point> EndClock::askedAt()
{
    const Clock::rep ticks = askedTicks.load();
    if (ticks == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(ticks));
}

void EndClock::forget()
{
    askedTicks.store(0);
}
