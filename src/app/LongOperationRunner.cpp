/*
 * Keeps the list of running operations, mirrors the newest of them on the overlay and brings the
 * closing steps of finished jobs back to the GUI thread. Beginning, renaming and ending an
 * operation each republish the overlay. A job is recorded by track(); when it finishes, its thread
 * queues its steps with closeOnGuiThread(), and runClosings() runs them, which normally ends the
 * operation. Only the list of closings is shared with the jobs' threads and guarded by the mutex;
 * the other lists rely on staying on the GUI thread.
 */
#include "LongOperationRunner.h"

#include "GlobalMapHandler.h"

#include <QThread>

#include <algorithm>

LongOperationRunner::LongOperationRunner(GlobalMapHandler *handler)
    : m_handler(handler)
    , m_context(handler)
{
}

LongOperationRunner::~LongOperationRunner()
{
    // Jobs capture this runner and append to its closings, so its members must outlive them.
    waitForJobs();
}

LongOperationRunner::Operation LongOperationRunner::begin(const NamedWork &work)
{
    return beginWith(work, nullptr, nullptr);
}

LongOperationRunner::Operation LongOperationRunner::beginWith(const NamedWork &work, QObject *processObject,
                                                              CancelableProcess *process)
{
    if (processObject && operationOf(processObject))
        return 0;
    Running running;
    // Incremented before use, so the first operation is 1 and 0 stays free to mean none.
    running.operation = ++m_lastOperation;
    running.work = work;
    running.processObject = processObject;
    running.process = process;
    if (processObject) {
        // A process that goes ends what it did; nothing else would.
        const Operation operation = running.operation;
        // Ends by number, not by process: QPointers to the object are already null when
        // destroyed() is emitted, so operationOf() would no longer find it.
        running.processGone =
            QObject::connect(processObject, &QObject::destroyed, m_context, [this, operation] { end(operation); });
    }
    m_running.append(running);
    publish();
    return running.operation;
}

LongOperationRunner::Operation LongOperationRunner::operationOf(const QObject *process) const
{
    // Null would otherwise match an operation without a process, whose pointer is null too.
    if (!process)
        return 0;
    for (const Running &running : m_running) {
        if (running.processObject == process)
            return running.operation;
    }
    return 0;
}

bool LongOperationRunner::isRunning(Operation operation) const
{
    return std::any_of(m_running.cbegin(), m_running.cend(),
                       [operation](const Running &running) { return running.operation == operation; });
}

void LongOperationRunner::setWork(Operation operation, const NamedWork &work)
{
    for (Running &running : m_running) {
        if (running.operation == operation) {
            running.work = work;
            publish();
            return;
        }
    }
}

void LongOperationRunner::end(Operation operation)
{
    const auto ended = std::remove_if(m_running.begin(), m_running.end(),
                                      [operation](const Running &running) { return running.operation == operation; });
    if (ended == m_running.end())
        return;
    for (auto running = ended; running != m_running.end(); ++running)
        QObject::disconnect(running->processGone);
    m_running.erase(ended, m_running.end());
    // With 1, 2 and 3 running, ending 2 leaves 3 shown; ending 3 then brings back 1.
    publish();
}

void LongOperationRunner::publish()
{
    // Shown first, then what it shows, as the overlay takes them; when none
    // runs, the overlay goes and keeps its last text.
    if (m_running.isEmpty()) {
        m_handler->update_showProgressIndicator(false);
        return;
    }
    const Running &shown = m_running.last();
    m_handler->update_showProgressIndicator(true);
    m_handler->update_progressIndicatorText(shown.work.text());
    m_handler->update_progressIndicatorCancelable(shown.processObject && !shown.cancelAsked);
}

void LongOperationRunner::forgetCancelableProcess()
{
    m_processObject.clear();
    m_process = nullptr;
}

bool LongOperationRunner::cancelCurrentOperation()
{
    // Only the newest operation counts: if it has no process, an older cancelable one is not
    // asked, and the request goes to the separately set process.
    if (!m_running.isEmpty() && m_running.last().processObject) {
        Running &shown = m_running.last();
        if (shown.cancelAsked)
            return false;
        shown.cancelAsked = true;
        // Copied out because cancelRequest() may lead to end(), which erases the entry that the
        // reference points to.
        CancelableProcess *process = shown.process;
        publish();
        // The process may report the cancel, and so end the operation, before it returns.
        process->cancelRequest();
        return true;
    }
    // Read before forgetting clears the pointer; the raw process pointer may be used only while
    // this object lives.
    const bool alive = !m_processObject.isNull();
    CancelableProcess *process = m_process;
    forgetCancelableProcess();
    if (alive)
        process->cancelRequest();
    return alive;
}

void LongOperationRunner::waitForJobs()
{
    // Jobs are only started on this thread, so none is added while we wait.
    for (Job &job : m_jobs)
        job.future.waitForFinished();
    m_jobs.clear();
}

QList<LongOperationRunner::Job> LongOperationRunner::unfinishedJobs() const
{
    QList<Job> unfinished;
    for (const Job &job : m_jobs) {
        if (!job.future.isFinished())
            unfinished.append(job);
    }
    return unfinished;
}

bool LongOperationRunner::waitFor(const QList<Job> &jobs, std::chrono::steady_clock::time_point deadline)
{
    // A future has no wait that ends by itself: the end may wait for no job longer than for the database.
    for (const Job &job : jobs) {
        // The deadline is checked only for an unfinished job, so jobs that are all done give true
        // even after it has passed.
        while (!job.future.isFinished()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            QThread::msleep(20);
        }
    }
    return true;
}

void LongOperationRunner::closeOnGuiThread(Operation operation, bool refused, std::function<void()> steps)
{
    {
        QMutexLocker locker(&m_closingsMutex);
        // Appended before the call is queued, so that call finds the steps unless an earlier run
        // has taken them.
        m_closings.append({operation, refused, std::move(steps)});
    }
    // Dropped with the handler; at its end, the end runs them itself.
    QMetaObject::invokeMethod(m_context, [this] { runClosings(); }, Qt::QueuedConnection);
}

bool LongOperationRunner::hasClosings() const
{
    QMutexLocker locker(&m_closingsMutex);
    return !m_closings.isEmpty();
}

QVector<NamedWork> LongOperationRunner::runClosings()
{
    QVector<NamedWork> refused;
    for (;;) {
        Closing closing;
        {
            // Held only to take one entry: the steps run unlocked, since they may start jobs or
            // call hasClosings(), which takes this non-recursive mutex.
            QMutexLocker locker(&m_closingsMutex);
            if (m_closings.isEmpty())
                break;
            closing = m_closings.takeFirst();
        }
        // Read before the steps end the operation.
        const NamedWork work = workOf(closing.operation);
        // The count is per thread, so it covers just these steps; refusals on the job's thread
        // arrive in the closing's own flag. A count going from 2 to 3 marks the work as refused.
        const int before = DatabaseManager::busyRefusalsOfThisThread();
        closing.steps();
        if ((closing.refused || DatabaseManager::busyRefusalsOfThisThread() != before) && !work.isEmpty())
            refused << work;
    }
    return refused;
}

QVector<NamedWork> LongOperationRunner::workUnderWay() const
{
    QVector<NamedWork> works;
    for (const Running &running : m_running) {
        if (running.job)
            works << running.work;
    }
    // The first turn runs, and shows among the operations.
    for (int turn = 1; turn < m_turns.size(); ++turn)
        works << m_turns.at(turn).work;
    return works;
}

NamedWork LongOperationRunner::workOf(Operation operation) const
{
    for (const Running &running : m_running) {
        if (running.operation == operation)
            return running.work;
    }
    return NamedWork();
}

void LongOperationRunner::startNextTurn()
{
    // The finished turn stays listed until here, so one added by its finish step makes the list
    // two long and waits.
    m_turns.removeFirst();
    if (!m_turns.isEmpty())
        m_turns.first().start();
}

void LongOperationRunner::track(const QFuture<void> &job, Operation operation)
{
    // Finished jobs are dropped at each start, which keeps the list from growing over a long run.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const Job &old) { return old.future.isFinished(); }),
                 m_jobs.end());
    m_jobs.append({job});
    for (Running &running : m_running) {
        // An operation of 0 matches nothing here: such a job is still waited for, but
        // workUnderWay() does not name it.
        if (running.operation == operation)
            running.job = true;
    }
}
