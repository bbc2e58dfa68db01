#include "PopupPressGuard.h"

#include <QKeyEvent>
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

/// The open pop-up, tool tips aside, whose visual root @p shown is; null when @p shown is none.
QObject *openPopupShownAs(QQuickItem *shown)
{
    // The overlay holds the shown pop-ups' visual roots, children of their
    // pop-ups, and the dimmers behind modal ones.
    QObject *popup = shown->parent();
    if (!shown->isVisible() || !popup || !popup->inherits("QQuickPopup") || popup->inherits("QQuickToolTip")
        || !popup->property("opened").toBool())
        return nullptr;
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content && content->parentItem() == shown ? popup : nullptr;
}

/// Whether a press beside @p popup closes it: a list box's list, a menu.
bool closesBeside(const QObject *popup)
{
    return !popup->property("modal").toBool()
           && (popup->property("closePolicy").toInt() & (CloseOnPressOutside | CloseOnPressOutsideParent));
}

QRectF sceneAreaOf(QQuickItem *shown)
{
    return shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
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
    case QEvent::MouseButtonDblClick: {
        noteUserInput();
        if (m_swallowing)
            return true;
        const QPointF at = static_cast<QMouseEvent *>(event)->windowPos();
        m_swallowing = aimedAtPopupGone(at) || closePopupsBeside(at);
        return m_swallowing;
    }
    case QEvent::TouchBegin: {
        noteUserInput();
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->touchPoints().isEmpty())
            return false;
        const QPointF at = touch->touchPoints().first().scenePos();
        return aimedAtPopupGone(at) || closePopupsBeside(at);
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        noteUserInput();
        return false;
    case QEvent::MouseMove:
        m_pointer = static_cast<QMouseEvent *>(event)->windowPos();
        m_pointerInside = true;
        if (!m_goneArea.contains(m_pointer))
            m_goneArea = QRectF();
        followPopupUnderPointer();
        return m_swallowing;
    case QEvent::Leave:
        m_pointerInside = false;
        m_goneArea = QRectF();
        followPopupUnderPointer();
        return false;
    case QEvent::MouseButtonRelease: {
        noteUserInput();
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
        if (found != children.cend()) {
            m_overlay = *found;
            // A pop-up can open under a pointer that does not move.
            connect(m_overlay, &QQuickItem::childrenChanged, this, &PopupPressGuard::followPopupUnderPointer);
        }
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
        QObject *popup = openPopupShownAs(shown);
        if (!popup)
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

void PopupPressGuard::followPopupUnderPointer()
{
    QObject *pointed = nullptr;
    QRectF area;
    QQuickItem *shownIn = m_pointerInside ? overlay() : nullptr;
    if (shownIn) {
        const QList<QQuickItem *> shown = shownIn->childItems();
        // The topmost first: the one the pointer is seen on.
        for (auto root = shown.crbegin(); root != shown.crend() && !pointed; ++root) {
            QObject *popup = openPopupShownAs(*root);
            if (popup && contains(*root, m_pointer)) {
                pointed = closesBeside(popup) ? popup : nullptr;
                area = sceneAreaOf(*root);
                if (!pointed)
                    break;
            }
        }
    }
    if (pointed && pointed != m_pointedPopupId) {
        connect(pointed, SIGNAL(aboutToHide()), this, SLOT(popupGoing()), Qt::UniqueConnection);
        connect(pointed, &QObject::destroyed, this, &PopupPressGuard::popupGoing, Qt::UniqueConnection);
    }
    m_pointedPopupId = pointed;
    m_pointedArea = area;
}

void PopupPressGuard::popupGoing()
{
    const QObject *going = sender();
    if (!going || going != m_pointedPopupId)
        return;
    if (!m_userInput)
        m_goneArea = m_pointedArea;
    m_pointedPopupId = nullptr;
    m_pointedArea = QRectF();
}

void PopupPressGuard::noteUserInput()
{
    if (m_userInput)
        return;
    m_userInput = true;
    // What the event brings about happens while it is delivered, before the event loop runs again.
    QMetaObject::invokeMethod(this, [this] { m_userInput = false; }, Qt::QueuedConnection);
}

bool PopupPressGuard::aimedAtPopupGone(const QPointF &scenePoint)
{
    const bool aimed = m_goneArea.contains(scenePoint);
    m_goneArea = QRectF();
    return aimed;
}
