#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>

class QQuickItem;
class QQuickWindow;

/**
 * Keeps a press meant for a pop-up that is no longer there from reaching
 * what lies under it.
 *
 * A pop-up that is not modal (a list box's list, a menu) closes when the
 * user presses beside it, but Qt Quick hands that press on to the item
 * below: the press meant to close a list would also press the button under
 * it. Installed on a window, the guard closes such pop-ups itself and keeps
 * the press, and the rest of that click, from the window. A press on a
 * pop-up, on the control that opened a pop-up closing only outside it, or
 * with only tool tips open passes as before.
 *
 * Such a pop-up can also close under the pointer without the user's doing:
 * the program disables the page that opened it while a long operation runs,
 * rebuilds that page, or closes the pop-up itself. The press that follows at
 * that place was aimed at the pop-up, so it and the rest of its click reach
 * nothing. That holds until the pointer leaves the place, or a press
 * elsewhere comes first; a pop-up that a press, a release or a key closes
 * (an entry chosen, Escape) was closed by the user and leaves nothing behind.
 */
class PopupPressGuard : public QObject
{
    Q_OBJECT

public:
    /// Guards @p window, by which it is owned.
    explicit PopupPressGuard(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    /// A pop-up followed under the pointer begins to close, or is destroyed.
    void popupGoing();

private:
    /// Where the window shows its pop-ups; null before the first of them.
    QQuickItem *overlay();
    /// Closes the open pop-ups that a press at @p scenePoint closes; whether there were any.
    bool closePopupsBeside(const QPointF &scenePoint);
    /// Follows the pop-up under the pointer, if any, to see whether it closes there.
    void followPopupUnderPointer();
    /// Notes that input of the user is being delivered, until the event loop comes back.
    void noteUserInput();
    /// Whether a press at @p scenePoint was aimed at a pop-up that went from under the pointer.
    bool aimedAtPopupGone(const QPointF &scenePoint);

    QQuickWindow *const m_window;
    // Where the window shows its pop-ups; made with the first of them.
    QPointer<QQuickItem> m_overlay;
    // Between a kept press and its release, the click belongs to no item.
    bool m_swallowing = false;
    // A press, release, key or touch is being delivered: what closes now, the user closed.
    bool m_userInput = false;
    // Where the pointer is in the window's scene; invalid while it is outside.
    QPointF m_pointer;
    bool m_pointerInside = false;
    // The open pop-up under the pointer and the scene area it covers. Only
    // compared with the sender of its signals, never dereferenced: its
    // destroyed signal comes when a weak pointer would be null already.
    const QObject *m_pointedPopupId = nullptr;
    QRectF m_pointedArea;
    // Where a pop-up went from under the pointer; empty when none did.
    QRectF m_goneArea;
};
