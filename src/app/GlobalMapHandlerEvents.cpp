// Requests that wait for the interface: the queue shared by all handlers.

#include "GlobalMapHandler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>

QMutex GlobalMapHandler::s_mutex;
bool GlobalMapHandler::s_isInitialized = false;
QList<QEvent *> GlobalMapHandler::s_unprocessedEvents;

void GlobalMapHandler::addGlobalEvent(QEvent *event)
{
    QMutexLocker locker(&s_mutex);
    if (s_isInitialized)
        QCoreApplication::postEvent(QCoreApplication::instance(), event);
    else
        s_unprocessedEvents.append(event);
}

bool GlobalMapHandler::isInitiallized()
{
    QMutexLocker locker(&s_mutex);
    return s_isInitialized;
}

void GlobalMapHandler::clearInitialized()
{
    QMutexLocker locker(&s_mutex);
    s_isInitialized = false;
}

void GlobalMapHandler::releaseWaitingEvents()
{
    // Posted in arrival order; the event loop delivers them in that order.
    for (QEvent *event : qAsConst(s_unprocessedEvents))
        QCoreApplication::postEvent(QCoreApplication::instance(), event);
    s_unprocessedEvents.clear();
}
