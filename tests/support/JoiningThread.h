#pragma once

#include <thread>
#include <utility>

/**
 * A thread of a test that is joined when it goes out of scope, as C++20's
 * std::jthread is. A check that fails returns from the test function at
 * once; a std::thread still running then ends the whole test program
 * (std::terminate, "Aborted"), and the functions after it never run. This
 * one is joined first, so the failure is reported and the next function
 * starts with nothing of it left running. What the thread does must end on
 * its own within a bounded time (its waits have limits): the end of the
 * scope waits for it.
 *
 * Every thread a test starts is one of these; tests_end_at_once.sh keeps it so.
 */
class JoiningThread
{
public:
    JoiningThread() = default;

    template<typename Function>
    explicit JoiningThread(Function &&function)
        : m_thread(std::forward<Function>(function))
    {
    }

    JoiningThread(JoiningThread &&) = default;
    JoiningThread &operator=(JoiningThread &&other) noexcept
    {
        join();
        m_thread = std::move(other.m_thread);
        return *this;
    }
    JoiningThread(const JoiningThread &) = delete;
    JoiningThread &operator=(const JoiningThread &) = delete;

    ~JoiningThread() { join(); }

    /// Waits for the thread's end; nothing when it has none or has been joined.
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    /// The system's handle of the thread, to name it or pin it to a core.
    std::thread::native_handle_type nativeHandle() { return m_thread.native_handle(); }

private:
    std::thread m_thread;
};
