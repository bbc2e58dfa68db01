#pragma once

#include <CancelableProcess.h>
#include <DatabaseManager.h>
#include <NamedWork.h>

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <functional>
#include <type_traits>
#include <utility>

class GlobalMapHandler;

/**
 * The one way the map handler runs long work, and the one that keeps the
 * progress overlay: the operations that run now, each with its work (shown by its text) and,
 * when a process does it, its cancel.
 *
 * An operation runs from begin() to end(). While any runs, the overlay is
 * shown (the handler's `showProgressIndicator`); it shows the newest
 * operation still running, with the text of that operation's work in the
 * language of the interface, and its cancel, so that
 * an operation that ends never hides one that still runs. A process does one
 * operation at a time: begin() with a process whose operation still runs is
 * refused.
 *
 * Every job of the handler starts here (startJob(), run() or runInTurn()),
 * so that the handler's teardown can wait for all of them before the objects
 * they use go (waitForJobs()). A job therefore must never wait for the GUI
 * thread, which may be waiting for the job: it hands results back by queued
 * calls or futures only.
 *
 * The closing steps of run() and runInTurn() wait for the GUI thread in a
 * list of their own, which a queued call empties (runClosings()). At the
 * end of the handler, which takes no queued call while its last writes
 * wait, the end empties it itself: the work the user started is taken in,
 * and the turns that waited begin, as long as the end's time allows; what
 * is left is named (workUnderWay()): by its work (NamedWork), so that
 * the next start names what the end kept in its own language.
 *
 * The runner belongs to one handler and is used on the GUI thread.
 */
class LongOperationRunner
{
public:
    /// A running operation; 0 is none and is never handed out.
    using Operation = int;

    explicit LongOperationRunner(GlobalMapHandler *handler);
    /// Waits for the jobs that are still running.
    ~LongOperationRunner();

    LongOperationRunner(const LongOperationRunner &) = delete;
    LongOperationRunner &operator=(const LongOperationRunner &) = delete;

    /// Starts an operation that nothing cancels, shown with the text of @p work until end().
    Operation begin(const NamedWork &work);
    /**
     * Starts the operation that @p process, an object derived from QObject
     * and from CancelableProcess, does: shown with the text of @p work and cancelable
     * until end(). Refused with 0 while an operation of @p process runs.
     * The process is held weakly; the operation ends when it is destroyed.
     */
    template <class Process>
    Operation begin(const NamedWork &work, Process *process)
    {
        static_assert(std::is_base_of_v<QObject, Process> && std::is_base_of_v<CancelableProcess, Process>,
                      "a cancelable process is a QObject and a CancelableProcess");
        return beginWith(work, process, process);
    }
    /// The operation that @p process does now; 0 when none.
    Operation operationOf(const QObject *process) const;
    /// Whether @p operation has begun and not ended.
    bool isRunning(Operation operation) const;
    /// The work of @p operation from now on, its text shown while it is the newest.
    void setWork(Operation operation, const NamedWork &work);
    /// Ends @p operation; nothing for 0 or an operation that has ended.
    void end(Operation operation);
    /// Ends the operation of @p process, if one runs.
    void endOperationOf(const QObject *process) { end(operationOf(process)); }

    /**
     * Starts @p job on the global thread pool and keeps track of it. Use the
     * returned future, for example with a QFutureWatcher, to collect the
     * result on the GUI thread.
     */
    template <class Job>
    QFuture<std::invoke_result_t<Job &>> startJob(Job job)
    {
        return startJobOf(0, std::move(job));
    }

    /**
     * The whole pattern for work that cannot be cancelled: an operation
     * shown with the text of @p work, @p job on the pool and then, on the GUI thread,
     * the operation's end and @p finish with the job's result (with nothing
     * for a job without result). When the handler is gone by then, the
     * closing steps are dropped.
     */
    template <class Job, class Finish>
    void run(const NamedWork &work, Job job, Finish finish)
    {
        const Operation operation = begin(work);
        runThenClose(operation, std::move(job), std::move(finish), [this, operation] { end(operation); });
    }

    /**
     * As run(), for operations that may arrive while another one of them
     * runs (imports handed over together): they run one after another, in
     * the order they arrived, and each one's @p finish has run before the
     * next job starts. Two of them therefore never decide at once which file
     * is whose. Each one is shown with the text of its @p work while it runs, and the
     * overlay stays on from the first to the last of them.
     */
    template <class Job, class Finish>
    void runInTurn(const NamedWork &work, Job job, Finish finish)
    {
        m_turns.append({work, [this, work, job = std::move(job), finish = std::move(finish)]() mutable {
            const Operation operation = begin(work);
            runThenClose(
                operation, std::move(job),
                [this, operation, finish = std::move(finish)](auto &&...result) mutable {
                    finish(std::forward<decltype(result)>(result)...);
                    // The next one begins before this one ends: the overlay stays on between them.
                    startNextTurn();
                    end(operation);
                },
                [] {});
        }});
        if (m_turns.size() == 1)
            m_turns.first().start();
    }

    /**
     * Makes @p process, an object derived from QObject and from
     * CancelableProcess, the one that a cancel request reaches while no
     * operation's process is shown: the catalogue of a download page, which
     * shows its requests on its own. It is held weakly: a process destroyed
     * meanwhile is simply no longer there.
     */
    template <class Process>
    void setCancelableProcess(Process *process)
    {
        static_assert(std::is_base_of_v<QObject, Process> && std::is_base_of_v<CancelableProcess, Process>,
                      "a cancelable process is a QObject and a CancelableProcess");
        m_processObject = process;
        m_process = process;
    }
    /// Forgets the process of setCancelableProcess() without cancelling it.
    void forgetCancelableProcess();
    /**
     * Asks the process of the shown operation, once, to cancel; when the
     * shown operation has none, or none runs, the process of
     * setCancelableProcess(), which is then forgotten. The operation ends
     * when its process reports the cancel. Returns whether a process was
     * asked.
     */
    bool cancelCurrentOperation();

    /// Waits until every job started so far has finished. A job still queued
    /// in the pool runs on the calling thread meanwhile.
    void waitForJobs();
    /// A job started on the pool, as the end waits for it.
    struct Job
    {
        QFuture<void> future;
    };
    /// The jobs started so far that have not finished.
    QList<Job> unfinishedJobs() const;
    /**
     * Waits until @p jobs have finished, or until @p deadline; any thread.
     * Whether all of them finished.
     */
    static bool waitFor(const QList<Job> &jobs, std::chrono::steady_clock::time_point deadline);

    /// Whether closing steps of finished jobs wait for runClosings().
    bool hasClosings() const;
    /**
     * Runs the closing steps of the jobs that have finished, in the order
     * they finished. The work of their operations whose job or closing
     * steps met a database that refused a write: the end names it.
     */
    QVector<NamedWork> runClosings();
    /**
     * The work that is not done: the operations whose job runs or whose
     * closing steps wait, and the operations of runInTurn() that wait for
     * their turn; oldest first.
     */
    QVector<NamedWork> workUnderWay() const;

private:
    /// One operation that runs.
    struct Running
    {
        Operation operation = 0;
        NamedWork work;
        /// The process that does it, if any; null once destroyed.
        QPointer<QObject> processObject;
        CancelableProcess *process = nullptr;
        /// Its process has been asked to cancel: it is asked once.
        bool cancelAsked = false;
        /// Ends it when its process is destroyed.
        QMetaObject::Connection processGone;
        /// A job does it: it is work that the end takes in or names.
        bool job = false;
    };
    /// An operation of runInTurn() that has not finished.
    struct Turn
    {
        NamedWork work;
        std::function<void()> start;
    };
    /// The closing steps of a finished job, waiting for the GUI thread.
    struct Closing
    {
        Operation operation = 0;
        /// The database refused a write of the job.
        bool refused = false;
        std::function<void()> steps;
    };

    Operation beginWith(const NamedWork &work, QObject *processObject, CancelableProcess *process);
    /// Shows the newest running operation on the handler's overlay, or none.
    void publish();
    void track(const QFuture<void> &job, Operation operation);
    /// Drops the operation of runInTurn() that has finished and starts the next one, if any.
    void startNextTurn();
    /// startJob() of a job that does @p operation (0 for none).
    template <class Job>
    QFuture<std::invoke_result_t<Job &>> startJobOf(Operation operation, Job job)
    {
        auto future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(job));
        track(future, operation);
        return future;
    }
    /// Runs @p job on the pool for @p operation; then, on the GUI thread, @p close and @p finish with its result.
    template <class Job, class Finish, class Close>
    void runThenClose(Operation operation, Job job, Finish finish, Close close)
    {
        startJobOf(operation, [this, operation, job = std::move(job), finish = std::move(finish), close]() mutable {
            // The end names work that the database refused as not done.
            const int before = DatabaseManager::busyRefusalsOfThisThread();
            if constexpr (std::is_void_v<std::invoke_result_t<Job &>>) {
                job();
                closeOnGuiThread(operation, DatabaseManager::busyRefusalsOfThisThread() != before,
                                 [finish, close]() mutable {
                                     close();
                                     finish();
                                 });
            } else {
                auto result = job();
                closeOnGuiThread(operation, DatabaseManager::busyRefusalsOfThisThread() != before,
                                 [finish, close, result]() mutable {
                                     close();
                                     finish(std::move(result));
                                 });
            }
        });
    }
    /// Hands @p steps, the closing of @p operation, to the GUI thread (runClosings()); any thread.
    void closeOnGuiThread(Operation operation, bool refused, std::function<void()> steps);
    /// The work of the running @p operation; empty when it has ended or is 0.
    NamedWork workOf(Operation operation) const;

    GlobalMapHandler *m_handler;
    QObject *m_context;
    QList<Job> m_jobs;
    /// The running operations, the oldest first.
    QList<Running> m_running;
    Operation m_lastOperation = 0;
    QPointer<QObject> m_processObject;
    CancelableProcess *m_process = nullptr;
    /// The operations of runInTurn() that have not finished, the running one first.
    QList<Turn> m_turns;
    /// The closing steps that wait for runClosings(), the first finished first; filled by the jobs' threads.
    mutable QMutex m_closingsMutex;
    QList<Closing> m_closings;
};
