#pragma once

#include <chrono>
#include <optional>

/**
 * When the user asked the program to end: the close of its window, or a
 * termination signal. The end's time counts from then, not from the moment
 * the end begins its work, which a busy machine may put off by seconds: the
 * end is over within its time of the user's request, and its notice counts
 * down what is left of it.
 *
 * The first request counts; forget() makes ready for the next interface
 * lifetime. askedNow() may be called from a signal handler.
 */
namespace EndClock {

/// The end is asked for now, unless it was asked for already.
void askedNow();
/// When the end was first asked for since the last forget(), if it was.
std::optional<std::chrono::steady_clock::time_point> askedAt();
/// A new interface lifetime begins: nobody has asked it to end.
void forget();

} // namespace EndClock
