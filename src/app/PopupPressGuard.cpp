#include "PopupPressGuard.h"

#include "PressTargets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTouchEvent>

#include <algorithm>

namespace {

// The close policies of QQuickPopup (Qt Quick Controls 2) that a press beside the pop-up triggers.
constexpr int CloseOnPressOutside = 0x01;
constexpr int CloseOnPressOutsideParent = 0x02;

bool contains(const QQuickItem *item, const QPointF &scenePoint)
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

/// Whether the pointer at @p to has moved from @p from, as a hand that moves it on purpose does.
bool movedFrom(const QPointF &from, const QPointF &to)
{
    // A hand resting on the mouse wobbles it by a pixel or two: Qt's own measure of a pointer that has not moved.
    return (to - from).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance();
}

/**
 * Appends to @p shown the items from @p root down to the one that takes a
 * press at @p scenePoint, the tree of @p leftOut passed over; down to the
 * outermost list or other Flickable only: what it shows inside, its rows,
 * comes and goes with its model, with nothing new opened.
 */
void appendPathToTaker(QQuickItem *root, const QPointF &scenePoint, const QQuickItem *leftOut,
                       QVector<QPointer<QObject>> &shown)
{
    const PressTargets::Items taker = PressTargets::under(root, scenePoint, 1, leftOut);
    QVector<QPointer<QObject>> path;
    for (QQuickItem *level = taker.isEmpty() ? nullptr : taker.first().data(); level; level = level->parentItem()) {
        if (level->inherits("QQuickFlickable"))
            path.clear();
        path.prepend(level);
        if (level == root)
            break;
    }
    shown += path;
}

} // namespace

PopupPressGuard::PopupPressGuard(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    // On the GUI thread, after the items are laid out and before the frame takes them.
    connect(window, &QQuickWindow::afterAnimating, this, &PopupPressGuard::frameLaidOut);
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
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // The user, acting anew, aims what follows at what shows now. A key
        // comes first as a ShortcutOverride, and a pop-up closes on Escape
        // through the shortcut it leads to, with no KeyPress after it.
        m_gone = false;
        noteUserInput();
        return false;
    case QEvent::WindowBlocked:
        // A modal window (a file dialog) opened over the window.
        closePopupsCovered(true);
        return false;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::KeyRelease:
        noteUserInput();
        return false;
    case QEvent::MouseMove:
        m_pointer = static_cast<QMouseEvent *>(event)->windowPos();
        m_pointerInside = true;
        if (m_gone && movedFrom(m_gonePoint, m_pointer))
            m_gone = false;
        followPopupUnderPointer(true);
        return m_swallowing;
    case QEvent::Leave:
        m_pointerInside = false;
        m_gone = false;
        followPopupUnderPointer(true);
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

void PopupPressGuard::closePopupsCovered(bool all)
{
    QQuickItem *shownIn = overlay();
    if (!shownIn)
        return;
    m_opened.erase(std::remove_if(m_opened.begin(), m_opened.end(),
                                  [](const Opened &opened) {
                                      return !opened.popup || !opened.popup->property("opened").toBool();
                                  }),
                   m_opened.end());
    QList<QObject *> closing;
    for (QQuickItem *shown : shownIn->childItems()) {
        QObject *popup = openPopupShownAs(shown);
        if (!popup || !closesBeside(popup))
            continue;
        // What shows at the item it was opened from, as a press there would find it.
        const auto *opener = popup->property("parent").value<QQuickItem *>();
        const Shown atOpener =
            opener ? shownAt(opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)), shown) : Shown();
        const auto known = std::find_if(m_opened.cbegin(), m_opened.cend(),
                                        [popup](const Opened &opened) { return opened.popup == popup; });
        if (all || (known != m_opened.cend() && known->atOpener != atOpener))
            closing.append(popup);
        else if (known == m_opened.cend())
            m_opened.append({popup, atOpener});
    }
    for (QObject *popup : closing)
        QMetaObject::invokeMethod(popup, "close");
}

void PopupPressGuard::followPopupUnderPointer(bool pointerMoved)
{
    QObject *pointed = nullptr;
    QQuickItem *pointedRoot = nullptr;
    QQuickItem *shownIn = m_pointerInside ? overlay() : nullptr;
    if (shownIn) {
        const QList<QQuickItem *> shown = shownIn->childItems();
        // The topmost first: the one the pointer is seen on.
        for (auto root = shown.crbegin(); root != shown.crend() && !pointedRoot; ++root) {
            QObject *popup = openPopupShownAs(*root);
            if (popup && contains(*root, m_pointer)) {
                pointed = closesBeside(popup) ? popup : nullptr;
                pointedRoot = pointed ? *root : nullptr;
                if (!pointed)
                    break;
            }
        }
    }
    if (pointed && pointed != m_pointedPopupId) {
        connect(pointed, SIGNAL(aboutToHide()), this, SLOT(popupGoing()), Qt::UniqueConnection);
        connect(pointed, &QObject::destroyed, this, &PopupPressGuard::popupGoing, Qt::UniqueConnection);
    }
    // What shows under it as the user came to point at it: what shows later
    // (the progress of an import that goes on) the user did not aim at.
    if (!pointed)
        m_shownUnderPointed.clear();
    else if (pointerMoved || pointed != m_pointedPopupId)
        m_shownUnderPointed = shownAt(m_pointer, pointedRoot);
    m_pointedPopupId = pointed;
    m_pointedPopup = pointed;
    m_pointedRoot = pointedRoot;
    m_pointedArea = pointedRoot ? sceneAreaOf(pointedRoot) : QRectF();
}

void PopupPressGuard::frameLaidOut()
{
    closePopupsCovered(false);
    if (!m_pointerInside || !overlay() || !m_overlay->isVisible())
        return;
    // What the user saw under the pointer moves: the press now aimed at it was aimed at what it showed there.
    if (m_pointedPopup && m_pointedRoot && !m_userInput && sceneAreaOf(m_pointedRoot) != m_pointedArea) {
        QMetaObject::invokeMethod(m_pointedPopup, "close");
        return;
    }
    // A pop-up can also open under a pointer that does not move.
    followPopupUnderPointer(false);
}

PopupPressGuard::Shown PopupPressGuard::shownAt(const QPointF &scenePoint, const QQuickItem *leftOut)
{
    Shown shown;
    if (QQuickItem *shownIn = overlay()) {
        const QList<QQuickItem *> roots = shownIn->childItems();
        for (auto root = roots.crbegin(); root != roots.crend(); ++root) {
            QObject *popup = *root != leftOut ? openPopupShownAs(*root) : nullptr;
            if (popup && (popup->property("modal").toBool() || contains(*root, scenePoint)))
                shown.append(popup);
        }
    }
    appendPathToTaker(m_window->contentItem(), scenePoint, overlay(), shown);
    return shown;
}

void PopupPressGuard::popupGoing()
{
    const QObject *going = sender();
    if (!going || going != m_pointedPopupId)
        return;
    if (!m_userInput) {
        m_gone = true;
        m_gonePoint = m_pointer;
        m_goneAt = std::chrono::steady_clock::now();
        m_shownAtGone = m_shownUnderPointed;
    }
    m_pointedPopupId = nullptr;
    m_pointedPopup = nullptr;
    m_pointedRoot = nullptr;
    m_pointedArea = QRectF();
    m_shownUnderPointed.clear();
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
    // A press seeing what shows now, or something opened there since (a dialog, a message, a page), takes it.
    const bool aimed = m_gone && !movedFrom(m_gonePoint, scenePoint)
        && std::chrono::steady_clock::now() - m_goneAt < KeptPressTime && shownAt(scenePoint, nullptr) == m_shownAtGone;
    m_gone = false;
    m_shownAtGone.clear();
    return aimed;
}
