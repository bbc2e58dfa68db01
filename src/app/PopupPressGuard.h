#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>

class QQuickItem;
class QQuickWindow;

/**
 * Keeps a press that closes an open pop-up from reaching what lies under it.
 *
 * A pop-up that is not modal (a list box's list, a menu) closes when the
 * user presses beside it, but Qt Quick hands that press on to the item
 * below: the press meant to close a list would also press the button under
 * it. Installed on a window, the guard closes such pop-ups itself and keeps
 * the press, and the rest of that click, from the window. A press on a
 * pop-up, on the control that opened a pop-up closing only outside it, or
 * with only tool tips open passes as before.
 */
class PopupPressGuard : public QObject
{
    Q_OBJECT

public:
    /// Guards @p window, by which it is owned.
    explicit PopupPressGuard(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Where the window shows its pop-ups; null before the first of them.
    QQuickItem *overlay();
    /// Closes the open pop-ups that a press at @p scenePoint closes; whether there were any.
    bool closePopupsBeside(const QPointF &scenePoint);

    QQuickWindow *const m_window;
    // Where the window shows its pop-ups; made with the first of them.
    QPointer<QQuickItem> m_overlay;
    // Between a kept press and its release, the click belongs to no item.
    bool m_swallowing = false;
};
