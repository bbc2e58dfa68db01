#pragma once

#include <chrono>

/**
 * The end of the process when background work does not end by itself.
 *
 * The teardown of the interface waits for the jobs on the global thread
 * pool, and the pool waits for them once more when the process exits. A job
 * that reads a file from outside may never end on its own (a query that the
 * file makes endless), and the process would stay after its window has gone,
 * holding the lock that keeps later starts out. So once the event loop has
 * ended, reads of files from outside are ended at once, and the rest of the
 * background work gets a bounded time; what still runs after it is left
 * behind: the process ends without the teardown, with what it has stored.
 *
 * The end promises the user to be over within its time (its notice counts
 * it down): once that time is known, endBy() holds the process to it,
 * however slow its teardown on a busy machine.
 */
namespace ProcessEnd {

/// How long background work may take to end once the event loop has ended.
constexpr std::chrono::milliseconds defaultGrace = std::chrono::seconds(5);

/**
 * How long the system takes to release the process once it has ended: it
 * frees the memory of all its threads, which on a machine whose cores are
 * busy four times over takes up to a second. The process is ended this
 * long before the time of endBy(), so that it has gone by then.
 */
constexpr std::chrono::milliseconds exitTime{1500};

/**
 * Keeps the graphics driver from starting a thread of the lowest priority,
 * its writer of compiled shaders to a cache on disk: the process ends only
 * once all its threads have, and on a machine whose cores are busy such a
 * thread gets no time for many seconds, at the end of the teardown and in
 * the system's release of the process alike. The window's few shaders
 * are compiled in a moment at each start instead. A choice of the user's
 * in the environment holds. For main(), before the application object.
 */
void keepThreadsOfLowestPriorityAway();

/**
 * Ends every SQLite statement on a file from outside, now and from now on,
 * and waits up to @p grace until the global thread pool is idle, and no
 * longer than until a little before the time of endBy(). Returns when it
 * is; otherwise warns and ends the process at once with @p exitCode,
 * without returning. For the GUI thread after the event loop, once the
 * settings are saved.
 */
void endBackgroundWork(int exitCode, std::chrono::milliseconds grace = defaultGrace);

/**
 * The process has gone by @p over: if it still runs exitTime before, it
 * warns and ends at once with the exit code 0, without the rest of its
 * teardown (what the end could not store is kept beside the database by
 * then). The first call counts; any thread. For the program, never for a
 * test that builds interfaces in its own process.
 */
void endBy(std::chrono::steady_clock::time_point over);

} // namespace ProcessEnd
