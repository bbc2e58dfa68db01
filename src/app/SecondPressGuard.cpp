#include "SecondPressGuard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>

#include <algorithm>

namespace {

/// Whether @p item is a button of the controls, which knows clicks only: none of the window's buttons
/// tells a double-click from two clicks.
bool takesClicksOnly(const QQuickItem *item)
{
    return item && item->inherits("QQuickAbstractButton");
}

/// Whether two presses at @p a and @p b are at one place, as the platform tells a double-click.
bool samePlace(const QPointF &a, const QPointF &b)
{
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    return qAbs(a.x() - b.x()) <= distance && qAbs(a.y() - b.y()) <= distance;
}

} // namespace

SecondPressGuard::SecondPressGuard(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool SecondPressGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (m_swallowing)
            return true;
        const auto *press = static_cast<QMouseEvent *>(event);
        const Items under = itemsUnder(press->windowPos());
        if (pressesSomethingNew(press, under)) {
            m_swallowing = true;
            return true;
        }
        m_pressedAt = press->windowPos();
        m_pressedItems = under;
        m_released = false;
        watchTaker(nullptr);
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // A button told of a double-click takes no click on its release: a
        // button that stays, a zoom button say, would act once for two presses.
        return m_swallowing || takesClicksOnly(m_window->mouseGrabberItem());
    case QEvent::MouseMove:
        return m_swallowing;
    case QEvent::MouseButtonRelease: {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->buttons() != Qt::NoButton)
            return m_swallowing;
        const bool swallowed = m_swallowing;
        m_swallowing = false;
        if (swallowed) {
            // A hand still pressing there: the gesture goes on from this release.
            m_releasedAt = release->timestamp();
            return true;
        }
        released(release);
        return false;
    }
    default:
        return false;
    }
}

SecondPressGuard::Items SecondPressGuard::itemsUnder(const QPointF &scenePoint) const
{
    return PressTargets::under(m_window->contentItem(), scenePoint);
}

bool SecondPressGuard::pressesSomethingNew(const QMouseEvent *press, const Items &under) const
{
    const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // Unsigned: a clock that went back starts a new gesture.
    if (!m_released || press->timestamp() - m_releasedAt >= interval || !samePlace(press->windowPos(), m_pressedAt))
        return false;
    if (m_takerRenewed)
        return true;
    if (under.size() < m_pressedItems.size() || (!m_takerKnown && under.size() != m_pressedItems.size()))
        return true;
    for (int index = 0; index < m_pressedItems.size(); ++index) {
        if (!m_pressedItems.at(index) || under.at(index) != m_pressedItems.at(index))
            return true;
    }
    return false;
}

void SecondPressGuard::released(const QMouseEvent *release)
{
    // A drag is no click that a second one could follow.
    m_released = samePlace(release->windowPos(), m_pressedAt);
    m_releasedAt = release->timestamp();
    // What took the press still has the mouse. The next press reaches it
    // again while it and what lies over it stay; what lies under it does
    // not matter. A press that no item took reaches the same only while all
    // stays as it was.
    QQuickItem *grabber = m_window->mouseGrabberItem();
    const int taker = m_pressedItems.indexOf(grabber);
    m_takerKnown = taker >= 0;
    if (m_takerKnown)
        m_pressedItems.resize(taker + 1);
    watchTaker(m_takerKnown ? grabber : nullptr);
}

void SecondPressGuard::watchTaker(QQuickItem *taker)
{
    if (m_taker)
        disconnect(m_taker, nullptr, this, nullptr);
    m_taker = taker;
    m_takerRenewed = false;
    if (!taker)
        return;
    // Both signals come also when an item around it is hidden or disabled.
    const auto renewed = [this] { m_takerRenewed = true; };
    connect(taker, &QQuickItem::visibleChanged, this, renewed);
    connect(taker, &QQuickItem::enabledChanged, this, renewed);
}
