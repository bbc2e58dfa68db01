#include "LongOperationRunner.h"

#include "GlobalMapHandler.h"

#include <algorithm>

LongOperationRunner::LongOperationRunner(GlobalMapHandler *handler)
    : m_handler(handler)
    , m_context(handler)
{
}

LongOperationRunner::~LongOperationRunner()
{
    waitForJobs();
}

void LongOperationRunner::showOverlay(const QString &text, bool cancelable)
{
    m_handler->set_showProgressIndicator(true);
    m_handler->set_progressIndicatorText(text);
    m_handler->set_progressIndicatorCancelable(cancelable);
}

void LongOperationRunner::hideOverlay()
{
    m_handler->set_showProgressIndicator(false);
}

void LongOperationRunner::forgetCancelableProcess()
{
    m_processObject.clear();
    m_process = nullptr;
}

bool LongOperationRunner::cancelCurrentOperation()
{
    const bool alive = !m_processObject.isNull();
    if (alive)
        m_process->cancelRequest();
    forgetCancelableProcess();
    return alive;
}

void LongOperationRunner::waitForJobs()
{
    // Jobs are only started on this thread, so none is added while we wait.
    for (QFuture<void> &job : m_jobs)
        job.waitForFinished();
    m_jobs.clear();
}

void LongOperationRunner::startNextTurn()
{
    m_turns.removeFirst();
    if (m_turns.isEmpty())
        hideOverlay();
    else
        m_turns.first()();
}

void LongOperationRunner::track(const QFuture<void> &job)
{
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                [](const QFuture<void> &old) { return old.isFinished(); }),
                 m_jobs.end());
    m_jobs.append(job);
}
