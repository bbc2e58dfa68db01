#pragma once

#include <CancelableProcess.h>

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>
#include <utility>

class GlobalMapHandler;

/**
 * The one way the map handler runs long work: the progress overlay goes on,
 * the work runs as a job on the global thread pool, and its closing steps run
 * on the GUI thread, where the overlay goes off and the outcome is announced.
 *
 * Every job of the handler starts here (startJob() or run()), so that the
 * handler's teardown can wait for all of them before the objects they use
 * go (waitForJobs()). A job therefore must never wait for the GUI thread,
 * which may be waiting for the job: it hands results back by queued calls
 * or futures only.
 *
 * The runner belongs to one handler and is used on the GUI thread.
 */
class LongOperationRunner
{
public:
    explicit LongOperationRunner(GlobalMapHandler *handler);
    /// Waits for the jobs that are still running.
    ~LongOperationRunner();

    LongOperationRunner(const LongOperationRunner &) = delete;
    LongOperationRunner &operator=(const LongOperationRunner &) = delete;

    /// Covers the window: the overlay shows @p text; when @p cancelable, a click cancels.
    void showOverlay(const QString &text, bool cancelable = false);
    /// Uncovers the window.
    void hideOverlay();

    /**
     * Starts @p job on the global thread pool and keeps track of it. Use the
     * returned future, for example with a QFutureWatcher, to collect the
     * result on the GUI thread.
     */
    template <class Job>
    QFuture<std::invoke_result_t<Job &>> startJob(Job job)
    {
        auto future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(job));
        track(future);
        return future;
    }

    /**
     * The whole pattern for work that cannot be cancelled: shows the overlay
     * with @p text, runs @p job on the pool and then, on the GUI thread,
     * hides the overlay and calls @p finish with the job's result (with
     * nothing for a job without result). When the handler is gone by then,
     * the closing steps are dropped.
     */
    template <class Job, class Finish>
    void run(const QString &text, Job job, Finish finish)
    {
        showOverlay(text);
        runThenClose(std::move(job), std::move(finish), [this] { hideOverlay(); });
    }

    /**
     * As run(), for operations that may arrive while another one of them
     * runs (imports handed over together): they run one after another, in
     * the order they arrived, and each one's @p finish has run before the
     * next job starts. Two of them therefore never decide at once which file
     * is whose. The overlay shows the running one's @p text and stays on
     * until the last of them has finished.
     */
    template <class Job, class Finish>
    void runInTurn(const QString &text, Job job, Finish finish)
    {
        m_turns.append([this, text, job = std::move(job), finish = std::move(finish)]() mutable {
            showOverlay(text);
            runThenClose(
                std::move(job),
                [this, finish = std::move(finish)](auto &&...result) mutable {
                    finish(std::forward<decltype(result)>(result)...);
                    startNextTurn();
                },
                [] {});
        });
        if (m_turns.size() == 1)
            m_turns.first()();
    }

    /**
     * Makes @p process, an object derived from QObject and from
     * CancelableProcess, the one that a cancel request reaches. It is held
     * weakly: a process destroyed meanwhile is simply no longer there.
     */
    template <class Process>
    void setCancelableProcess(Process *process)
    {
        static_assert(std::is_base_of_v<QObject, Process> && std::is_base_of_v<CancelableProcess, Process>,
                      "a cancelable process is a QObject and a CancelableProcess");
        m_processObject = process;
        m_process = process;
    }
    /// Forgets the current cancelable process without cancelling it.
    void forgetCancelableProcess();
    /// Asks the current cancelable process, if it still lives, to cancel, and
    /// forgets it. Returns whether a process was asked.
    bool cancelCurrentOperation();

    /// Waits until every job started so far has finished. A job still queued
    /// in the pool runs on the calling thread meanwhile.
    void waitForJobs();

private:
    void track(const QFuture<void> &job);
    /// Drops the operation of runInTurn() that has finished and starts the next one, if any.
    void startNextTurn();
    /// Runs @p job on the pool; then, on the GUI thread, @p close and @p finish with its result.
    template <class Job, class Finish, class Close>
    void runThenClose(Job job, Finish finish, Close close)
    {
        startJob([this, job = std::move(job), finish = std::move(finish), close]() mutable {
            if constexpr (std::is_void_v<std::invoke_result_t<Job &>>) {
                job();
                closeOnGuiThread([finish, close]() mutable {
                    close();
                    finish();
                });
            } else {
                auto result = job();
                closeOnGuiThread([finish, close, result]() mutable {
                    close();
                    finish(std::move(result));
                });
            }
        });
    }
    /// Queues @p steps to the GUI thread, in the context of the handler.
    template <class Steps>
    void closeOnGuiThread(Steps steps)
    {
        QMetaObject::invokeMethod(m_context, std::move(steps), Qt::QueuedConnection);
    }

    GlobalMapHandler *m_handler;
    QObject *m_context;
    QList<QFuture<void>> m_jobs;
    QPointer<QObject> m_processObject;
    CancelableProcess *m_process = nullptr;
    /// The operations of runInTurn() that have not finished, the running one first.
    QList<std::function<void()>> m_turns;
};
