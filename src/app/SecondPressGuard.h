#pragma once

#include "PressTargets.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QVector>

class QMouseEvent;
class QQuickItem;
class QQuickWindow;

/**
 * Keeps the second press of a quick double press from reaching what the
 * first one brought under the pointer.
 *
 * A press often ends what it lands on: a button closes its view or its
 * question, a menu entry its menu, a pop-up's entry its pop-up. What takes
 * its place appears under the pointer while the hand still finishes its
 * gesture, and the second click of a double-click, or a second press just
 * after the first, would press a list row, the map or a menu that the user
 * has not seen yet: a track opened instead of a second combination, a point
 * drawn where the menu was.
 *
 * Installed on a window, the guard lets a press that follows the release of
 * the last one within the double-click interval, at the same place (both as
 * the platform tells a double-click), reach only what took that press. When
 * that has gone, is hidden or disabled, or something else now lies over it,
 * the guard keeps the press, and the rest of its click, from the window. So
 * it does when what took the press was hidden or disabled meanwhile and
 * shows again: the program shows something new in it (the next question in
 * the message's dialog, say). The interval is counted on the clock of the
 * events themselves, so a program slowed by its work does not shorten it. Presses elsewhere or later pass,
 * and so do presses on what stays under the pointer: a zoom button pressed
 * twice zooms twice, a row double-clicked opens. For that, a button of the
 * controls (which would take no click after it was told of a double-click)
 * is never told of one: its second press is a click of its own.
 */
class SecondPressGuard : public QObject
{
    Q_OBJECT

public:
    /// Guards @p window, by which it is owned.
    explicit SecondPressGuard(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Items = PressTargets::Items;

    /// The items that a press at @p scenePoint reaches, in the order the window offers it to them.
    Items itemsUnder(const QPointF &scenePoint) const;
    /// Whether @p press, over the items @p under, belongs to the gesture of the last press, and what that
    /// press reached is not what it reaches.
    bool pressesSomethingNew(const QMouseEvent *press, const Items &under) const;
    /// Notes the release of a press that reached the window.
    void released(const QMouseEvent *release);
    /// Notes whether @p taker, what took the last press (null: none), is hidden or disabled from now on.
    void watchTaker(QQuickItem *taker);

    QQuickWindow *const m_window;

    // The last press that reached the window: where it was, what lay under
    // it down to the item that took it (all of it when none did), and when
    // it was released.
    QPointF m_pressedAt;
    Items m_pressedItems;
    bool m_takerKnown = false;
    // The item that took it, and whether it was hidden or disabled since.
    QPointer<QQuickItem> m_taker;
    bool m_takerRenewed = false;
    bool m_released = false;
    ulong m_releasedAt = 0;
    // Between a kept press and its release, the click belongs to no item.
    bool m_swallowing = false;
};
