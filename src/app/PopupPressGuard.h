#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <chrono>

class QQuickItem;
class QQuickWindow;

/**
 * Keeps a press meant for a pop-up that is no longer there, or no longer
 * where the user saw it, from reaching what lies under it.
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
 * rebuilds that page, or closes the pop-up itself (a row's menu whose list
 * changed). A press that follows at that place before the user can have
 * seen the pop-up go, within KeptPressTime, with the pointer where it was,
 * was aimed at the pop-up, so it and the rest of its click reach nothing.
 * A later press, one after the pointer moved, or after the user pressed a
 * key or elsewhere, is aimed at what shows now and passes; so does one at a
 * place where something new shows: a dialog, a message or a page opened
 * there since takes the press. Only what shows outside lists counts: the
 * rows a list shows under the place may change without the user having
 * seen them. A pop-up that a press, a release or a key closes (an entry
 * chosen, Escape) was closed by the user and leaves nothing behind; Qt
 * Quick Controls close a pop-up on Escape through the shortcut that the
 * window's ShortcutOverride of the key leads to, with no KeyPress after it.
 *
 * What opens over the item that a pop-up was opened from closes the pop-up,
 * as the program's doing: a message, a dialog (of the window, a modal
 * pop-up, or a modal window over it), a page. Left open, a menu would show
 * over the message, and a press on its entry would still run it.
 *
 * Nor does a pop-up move under the pointer: one under the pointer that would
 * show in another place or size from one frame to the next, with no input of
 * the user (its row moved by a row inserted above, its entries changed), is
 * closed before it shows so, and the press aimed at it reaches nothing as
 * above. Otherwise the press would run the entry that came under the
 * pointer, one the user never pointed at.
 */
class PopupPressGuard : public QObject
{
    Q_OBJECT

public:
    /**
     * How long after a pop-up went without the user's doing a press at its
     * place is still one aimed at it. A user sees a change some tenths of a
     * second after it shows, and a press already on its way comes within
     * about that again; a press later than that was made seeing what shows
     * now, and a press kept then is lost for good: a "…" that opens no menu,
     * a button that does nothing.
     */
    static constexpr std::chrono::milliseconds KeptPressTime{1000};

    /// Guards @p window, by which it is owned.
    explicit PopupPressGuard(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    /// A pop-up followed under the pointer begins to close, or is destroyed.
    void popupGoing();
    /// The window's scene is laid out for its next frame.
    void frameLaidOut();

private:
    /// What shows, as far as a press can tell, at a point: see shownAt().
    using Shown = QVector<QPointer<QObject>>;

    /// Where the window shows its pop-ups; null before the first of them.
    QQuickItem *overlay();
    /// Closes the open pop-ups that a press at @p scenePoint closes; whether there were any.
    bool closePopupsBeside(const QPointF &scenePoint);
    /// Closes the open pop-ups that a press beside them closes and over whose openers something new
    /// shows; all of them when @p all (a modal window blocks the window).
    void closePopupsCovered(bool all);
    /// Follows the pop-up under the pointer, if any, to see whether it closes or moves there; @p pointerMoved
    /// when the pointer has just come to where it is.
    void followPopupUnderPointer(bool pointerMoved);
    /**
     * What shows at @p scenePoint besides the pop-up shown as @p leftOut:
     * the open pop-ups over it and the modal ones, topmost first, then the
     * window's items down to the one that takes presses there or a list.
     */
    Shown shownAt(const QPointF &scenePoint, const QQuickItem *leftOut);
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
    // The pop-up itself and what shows it, to close it and to see it move.
    QPointer<QObject> m_pointedPopup;
    QPointer<QQuickItem> m_pointedRoot;
    // What showed under the pointer besides that pop-up when the user came to point at it.
    Shown m_shownUnderPointed;
    // Where the pointer was when a pop-up went from under it, when it went,
    // and what showed there besides it; while none did, no place.
    QPointF m_gonePoint;
    bool m_gone = false;
    std::chrono::steady_clock::time_point m_goneAt;
    Shown m_shownAtGone;
    // The open pop-ups that close on a press beside them, each with what
    // showed at the item it was opened from when it opened.
    struct Opened
    {
        QPointer<QObject> popup;
        Shown atOpener;
    };
    QVector<Opened> m_opened;
};
