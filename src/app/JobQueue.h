#pragma once

#include <NamedWork.h>

#include <QQueue>
#include <QVector>

#include <functional>
#include <utility>

/**
 * Lets the background jobs of one kind run one after the other.
 *
 * A request made while a job of the kind is running waits until that job's
 * result has been taken in (finished()), so that no result is overwritten by
 * a later job and no two jobs of the kind work on the same data at once.
 * Requests start in the order they were made. Used on the GUI thread only.
 */
class JobQueue
{
public:
    /**
     * Calls @p start now when no job of the kind runs, else once the jobs
     * before it have finished. @p start either starts a job, whose taking in
     * ends with finished(), or calls finished() itself when there turns out
     * to be nothing to do. @p work names it while it waits.
     */
    void request(const NamedWork &work, std::function<void()> start)
    {
        if (m_busy) {
            m_waiting.enqueue({work, std::move(start)});
            return;
        }
        m_busy = true;
        start();
    }

    /// The running job's result has been taken in; the next request starts.
    void finished()
    {
        m_busy = false;
        if (!m_waiting.isEmpty()) {
            Request next = m_waiting.dequeue();
            request(next.work, std::move(next.start));
        }
    }

    /// The work of the requests that wait, the first one first.
    QVector<NamedWork> waiting() const
    {
        QVector<NamedWork> works;
        for (const Request &request : m_waiting)
            works << request.work;
        return works;
    }

    /// Whether a job of the kind runs or is being taken in.
    bool isBusy() const { return m_busy; }

private:
    struct Request
    {
        NamedWork work;
        std::function<void()> start;
    };
    QQueue<Request> m_waiting;
    bool m_busy = false;
};
