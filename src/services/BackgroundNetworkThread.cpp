/*
 * Runs the request queue's event loop and passes requests from other threads to the worker made
 * inside it. The constructor blocks until run() releases the semaphore. The destructor ends the
 * loop and waits for run() to return.
 */
#include "BackgroundNetworkThread.h"

#include "BackgroundNetworkRequest.h"
#include "BackgroundNetworkThreadImpl.h"

#include <GlobalSettings.h>

#include <QtDebug>

BackgroundNetworkThread::BackgroundNetworkThread(GlobalSettings *settings, QObject *parent)
    : QThread(parent)
    , m_settings(settings)
{
    start(InheritPriority);
    m_workerMade.acquire();
}

BackgroundNetworkThread::~BackgroundNetworkThread()
{
    exit(0);
    wait();
}

void BackgroundNetworkThread::scheduleRequest(BackgroundNetworkRequest *request)
{
    QSharedPointer<BackgroundNetworkRequest> owned(request);
    if (!owned)
        return;
    // This copy keeps the worker alive through the call even when run() drops m_worker meanwhile.
    QSharedPointer<BackgroundNetworkThreadImpl> worker;
    {
        QMutexLocker locker(&m_workerMutex);
        worker = m_worker;
    }
    if (!worker) {
        qWarning() << "BackgroundNetworkThread impl NULL";
        return;
    }
    worker->scheduleRequest(owned);
}

void BackgroundNetworkThread::run()
{
    // Made here and not in the constructor, so that the worker and its timer live in this thread.
    QSharedPointer<BackgroundNetworkThreadImpl> worker(new BackgroundNetworkThreadImpl(m_settings.data()));
    connect(this, &BackgroundNetworkThread::startTimer, worker.data(), &BackgroundNetworkThreadImpl::slot_startTimer);
    connect(this, &BackgroundNetworkThread::stopTimer, worker.data(), &BackgroundNetworkThreadImpl::slot_stopTimer);
    {
        QMutexLocker locker(&m_workerMutex);
        m_worker = worker;
    }
    m_workerMade.release();
    exec();
    {
        QMutexLocker locker(&m_workerMutex);
        m_worker.reset();
    }
}
