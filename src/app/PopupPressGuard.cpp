#include "PopupPressGuard.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

#include <algorithm>

namespace {

// The close policies of QQuickPopup (Qt Quick Controls 2) that a press beside the pop-up triggers.
constexpr int CloseOnPressOutside = 0x01;
constexpr int CloseOnPressOutsideParent = 0x02;

bool contains(QQuickItem *item, const QPointF &scenePoint)
{
    return item && item->isVisible() && item->contains(item->mapFromScene(scenePoint));
}

} // namespace

PopupPressGuard::PopupPressGuard(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool PopupPressGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_swallowing)
            return true;
        m_swallowing = closePopupsBeside(static_cast<QMouseEvent *>(event)->windowPos());
        return m_swallowing;
    case QEvent::TouchBegin: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        return !touch->touchPoints().isEmpty() && closePopupsBeside(touch->touchPoints().first().scenePos());
    }
    case QEvent::MouseMove:
        return m_swallowing;
    case QEvent::MouseButtonRelease: {
        const bool swallowed = m_swallowing;
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            m_swallowing = false;
        return swallowed;
    }
    default:
        return false;
    }
}

bool PopupPressGuard::anyPopupShown()
{
    // Qt Quick Controls show every pop-up in the window's overlay, an item
    // made below the content item when the first pop-up opens.
    if (!m_overlay) {
        const QList<QQuickItem *> children = m_window->contentItem()->childItems();
        const auto found = std::find_if(children.cbegin(), children.cend(),
                                        [](const QQuickItem *child) { return child->inherits("QQuickOverlay"); });
        if (found == children.cend())
            return false;
        m_overlay = *found;
    }
    const QList<QQuickItem *> shown = m_overlay->childItems();
    return std::any_of(shown.cbegin(), shown.cend(), [](const QQuickItem *item) { return item->isVisible(); });
}

bool PopupPressGuard::closePopupsBeside(const QPointF &scenePoint)
{
    // Most presses meet no pop-up: the window's objects are looked through only when one shows.
    if (!anyPopupShown())
        return false;
    QList<QObject *> closing;
    for (QObject *popup : m_window->findChildren<QObject *>()) {
        if (!popup->inherits("QQuickPopup") || popup->inherits("QQuickToolTip") || !popup->property("opened").toBool())
            continue;
        // Its visual root holds the content, the frame and the padding.
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *shown = content ? content->parentItem() : nullptr;
        // A press on any open pop-up belongs to it.
        if (contains(shown, scenePoint))
            return false;
        if (popup->property("modal").toBool())
            continue;
        const int policy = popup->property("closePolicy").toInt();
        if (policy & CloseOnPressOutside)
            closing.append(popup);
        else if ((policy & CloseOnPressOutsideParent)
                 && !contains(popup->property("parent").value<QQuickItem *>(), scenePoint))
            closing.append(popup);
    }
    for (QObject *popup : closing)
        QMetaObject::invokeMethod(popup, "close");
    return !closing.isEmpty();
}
