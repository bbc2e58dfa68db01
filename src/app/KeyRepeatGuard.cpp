/*
 * Filters the application's events, remembering the last key release of one window and comparing
 * the next press with it. A press that follows too closely is swallowed and sent again as an
 * auto-repeat.
 */
#include "KeyRepeatGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

KeyRepeatGuard::KeyRepeatGuard(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    // The filter installed last sees an event first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyRepeatGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::KeyRelease) {
        const auto *release = static_cast<QKeyEvent *>(event);
        m_releasedKey = release->key();
        m_releasedAt = release->timestamp();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *press = static_cast<QKeyEvent *>(event);
    const bool repetition = isUnmarkedRepetition(press);
    // Any press uses up the release, so one release marks at most one press.
    m_releasedKey = 0;
    if (!repetition)
        return false;
    QKeyEvent marked(press->type(), press->key(), press->modifiers(), press->nativeScanCode(),
                     press->nativeVirtualKey(), press->nativeModifiers(), press->text(), true, press->count());
    marked.setTimestamp(press->timestamp());
    // The copy passes this filter again, where its auto-repeat flag lets it through.
    QCoreApplication::sendEvent(m_window, &marked);
    // The sender looks at its own event, so it needs the copy's outcome.
    press->setAccepted(marked.isAccepted());
    return true;
}

// After a release at 1000, a press at 1004 counts, one at 1005 does not.
bool KeyRepeatGuard::isUnmarkedRepetition(const QKeyEvent *press) const
{
    // Unsigned: a clock that went back makes no repetition.
    return !press->isAutoRepeat() && press->key() != 0 && press->key() == m_releasedKey
        && press->timestamp() - m_releasedAt < ImmediateMs;
}
