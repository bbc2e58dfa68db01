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

QQuickItem *PopupPressGuard::overlay()
{
    // Qt Quick Controls show every pop-up in the window's overlay, an item
    // made below the content item when the first pop-up opens.
    if (!m_overlay) {
        const QList<QQuickItem *> children = m_window->contentItem()->childItems();
        const auto found = std::find_if(children.cbegin(), children.cend(),
                                        [](const QQuickItem *child) { return child->inherits("QQuickOverlay"); });
        if (found != children.cend())
            m_overlay = *found;
    }
    return m_overlay;
}

bool PopupPressGuard::closePopupsBeside(const QPointF &scenePoint)
{
    QQuickItem *shownIn = overlay();
    if (!shownIn)
        return false;
    QList<QObject *> closing;
    for (QQuickItem *shown : shownIn->childItems()) {
        // The overlay holds the shown pop-ups' visual roots, children of their
        // pop-ups, and the dimmers behind modal ones.
        QObject *popup = shown->parent();
        if (!shown->isVisible() || !popup || !popup->inherits("QQuickPopup") || popup->inherits("QQuickToolTip")
            || !popup->property("opened").toBool())
            continue;
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        if (!content || content->parentItem() != shown)
            continue;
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
