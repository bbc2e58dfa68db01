#include "ExternalRequestEvent.h"

#include <QMutex>
#include <QMutexLocker>

int ExternalRequestEvent::customEventType = 0;

ExternalRequestEvent::ExternalRequestEvent(RequestType requestType, const QString &text)
    : QEvent(type())
    , m_requestType(requestType)
    , m_text(text)
{
}

ExternalRequestEvent::~ExternalRequestEvent() = default;

QEvent::Type ExternalRequestEvent::type()
{
    // Requests may be made on any thread; the number is registered once.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (customEventType == 0)
        customEventType = QEvent::registerEventType();
    return static_cast<QEvent::Type>(customEventType);
}
