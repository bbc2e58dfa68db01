#pragma once

#include "BusyMachine.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QVector>

#include <atomic>

/**
 * The one way the tests press the mouse in a Qt Quick window, as a user
 * does: on an item that shows, its lists scrolled until it shows whole,
 * once it has come to rest. A press that cannot be made so fails the
 * running test at once, naming its target, and presses nothing: a click
 * outside the window reaches no item, and the test would fail later, far
 * from its cause. Every wait is long enough for a busy machine
 * (BusyMachine::TimeoutMs).
 */
namespace QuickClicks {

/// The target's name in a failure: its object name or QML type, and its text.
inline QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("no item");
    if (item->window() && item == item->window()->contentItem())
        return QStringLiteral("the window");
    static const QRegularExpression qmlSuffix(QStringLiteral("_QML(?:TYPE)?_\\d+$"));
    QString name = item->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className()).remove(qmlSuffix);
    for (const char *key : {"text", "label", "title", "placeholderText"}) {
        const QVariant text = item->property(key);
        if (text.userType() == QMetaType::QString && !text.toString().isEmpty())
            return QStringLiteral("%1 \"%2\"").arg(name, text.toString());
    }
    return name;
}

/**
 * Whether a page stack holding @p item is between pages: it takes no clicks
 * then, and its slide runs on the render thread, out of sight of the place
 * the item reports.
 */
inline bool inPageTransition(const QQuickItem *item)
{
    for (QQuickItem *level = item->parentItem(); level; level = level->parentItem()) {
        if (level->inherits("QQuickStackView") && level->property("busy").toBool())
            return true;
    }
    return false;
}

/// Counts the frames a window has shown, from its render thread.
class FrameCounter : public QObject
{
public:
    /// The counter of @p window, made on first use.
    static const FrameCounter *of(QQuickWindow *window)
    {
        QObject *counter = window->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly);
        return counter ? static_cast<FrameCounter *>(counter) : new FrameCounter(window);
    }

    int frames() const { return m_frames; }

private:
    // Found by its name: a class without a meta-object of its own cannot be told apart by its type.
    static QString name() { return QStringLiteral("quickClicksFrameCounter"); }

    explicit FrameCounter(QQuickWindow *window)
        : QObject(window)
    {
        setObjectName(name());
        // Frames are swapped on the render thread.
        connect(window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::DirectConnection);
    }

    std::atomic<int> m_frames{0};
};

/// Where @p item shows in its window and how much of it: its place and size in the window, and its opacity.
inline QVector<qreal> pose(const QQuickItem *item)
{
    qreal opacity = 1;
    for (const QQuickItem *level = item; level; level = level->parentItem())
        opacity *= level->opacity();
    const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return {place.x(), place.y(), place.width(), place.height(), opacity};
}

/// The item last found at rest, where it rested and the frames its window had shown then.
struct RestingItem
{
    QPointer<const QQuickItem> item;
    QVector<qreal> pose;
    int frames = -1;
};

inline RestingItem &lastResting()
{
    static RestingItem resting;
    return resting;
}

/// How a press reaches its target.
enum class Reach {
    /// Scrolled into view, shown, enabled and at rest, as a user clicks.
    InViewAtRest,
    /// The same, disabled or not: a press on a disabled control, which must do nothing.
    InViewAtRestEvenDisabled,
    /// Where it is now, moving or hidden, as a second press lands on what was there; only inside the window.
    AsItIs,
};

/**
 * Whether @p item shows and takes clicks as @p reach wants them: visible,
 * enabled (unless even disabled will do), not transparent, in a shown
 * window, no page moving.
 */
inline bool usable(const QQuickItem *item, Reach reach = Reach::InViewAtRest)
{
    return item->isVisible() && (item->isEnabled() || reach == Reach::InViewAtRestEvenDisabled)
        && pose(item).last() > 0 && item->window() && item->window()->isExposed() && !inPageTransition(item);
}

/**
 * Whether the QML engine of @p item still makes objects in the background:
 * the rows a list makes beyond its view, or what an asynchronous loader
 * loads. Until they are made the rows around them may still move, and a
 * list ends short of them.
 */
inline bool objectsBeingMade(const QQuickItem *item)
{
    const QQmlEngine *engine = qmlEngine(item);
    const QQmlIncubationController *controller = engine ? engine->incubationController() : nullptr;
    return controller && controller->incubatingObjectCount() > 0;
}

/**
 * Waits until @p item can take a click as a user's would: shown, enabled (or
 * not, as @p reach says) and at rest. At rest means its place, size and
 * opacity in the window stayed the same over two frames in a row, with no
 * object being made in the background meanwhile: an opening menu, a pushed
 * page, a pop-up still moving or a list still making rows would take the
 * click somewhere else. The window is asked for frames meanwhile, as animations
 * move from frame to frame: a window that draws nothing moves nothing, and
 * a busy machine that draws slowly is waited for. An item found at rest
 * before, in the same place with no frame drawn since, still rests. False
 * when it does not come to rest within @p timeoutMs.
 */
inline bool waitUntilAtRest(QQuickItem *item, int timeoutMs, Reach reach)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    // A row of a list can go while it is waited for.
    const QPointer<QQuickItem> guard(item);
    const FrameCounter *counter = FrameCounter::of(window);
    RestingItem &resting = lastResting();
    if (resting.item == item && resting.frames == counter->frames() && resting.pose == pose(item)
        && usable(item, reach) && !objectsBeingMade(item))
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QVector<qreal> last;
    int framesAtLast = 0;
    bool settled = false;
    while (!settled && !deadline.hasExpired()) {
        if (!guard)
            return false;
        const QVector<qreal> now = pose(item);
        const int swapped = counter->frames();
        if (!usable(item, reach) || now != last || objectsBeingMade(item)) {
            last = now;
            framesAtLast = swapped;
        } else {
            settled = swapped - framesAtLast >= 2;
        }
        if (!settled) {
            window->update();
            QTest::qWait(10);
        }
    }
    if (settled)
        resting = {item, last, counter->frames()};
    return settled;
}

/**
 * Waits until @p item can take a click as a user's would: shown, enabled and
 * at rest (see waitUntilAtRest()). False when it does not come to rest
 * within @p timeoutMs.
 */
inline bool waitUntilSettled(QQuickItem *item, int timeoutMs = BusyMachine::TimeoutMs)
{
    return waitUntilAtRest(item, timeoutMs, Reach::InViewAtRest);
}

/**
 * The part of @p item that shows in its window, in the window's
 * coordinates: cut by the window's edges, by every list or other Flickable
 * it lies in and by every item above it that clips.
 */
inline QRectF shownPart(const QQuickItem *item)
{
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *level = item->parentItem(); level; level = level->parentItem()) {
        if (level->clip() || level->inherits("QQuickFlickable"))
            shown &= level->mapRectToScene(QRectF(0, 0, level->width(), level->height()));
    }
    if (const QQuickWindow *window = item->window())
        shown &= QRectF(0, 0, window->width(), window->height());
    return shown;
}

/// Where a scroll puts an item in its list.
enum class Scroll {
    /// Only when it does not show whole, then at the list's start (its top), as far as the list goes.
    IntoView,
    /// At the list's start in any case, as far as the list goes.
    ToStart,
};

/**
 * The scroll along one axis that brings the span @p from..@p to (with the
 * point @p at) of a view of @p size to the view's start, as @p scroll says;
 * a span longer than the view is shown around @p at.
 */
inline qreal scrollToShow(qreal from, qreal to, qreal at, qreal size, Scroll scroll)
{
    if (to - from > size)
        return at - size / 2;
    if (scroll == Scroll::IntoView && from >= 0 && to <= size)
        return 0;
    return from;
}

/**
 * Scrolls every list or other Flickable that @p item lies in, innermost
 * first, as far as it scrolls, as @p scroll says: so that the item shows
 * whole in it (an item larger than the list: around its point @p point).
 * Whether any of them moved.
 */
inline bool scrollIntoView(QQuickItem *item, const QPointF &point, Scroll scroll = Scroll::IntoView)
{
    bool moved = false;
    for (QQuickItem *flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
        if (!flickable->inherits("QQuickFlickable"))
            continue;
        const QRectF place = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
        const QPointF at = item->mapToItem(flickable, point);
        const auto move = [&](const char *content, qreal by, const char *origin, const char *extent,
                              const char *before, const char *after, qreal size) {
            const qreal lowest = flickable->property(origin).toReal() - flickable->property(before).toReal();
            const qreal highest = qMax(lowest, flickable->property(origin).toReal()
                                                   + flickable->property(extent).toReal()
                                                   + flickable->property(after).toReal() - size);
            const qreal now = flickable->property(content).toReal();
            const qreal wanted = qBound(lowest, now + by, highest);
            if (qAbs(wanted - now) < 0.5)
                return;
            // A flick still running would carry the list on past the place.
            QMetaObject::invokeMethod(flickable, "cancelFlick");
            flickable->setProperty(content, wanted);
            moved = true;
        };
        move("contentY", scrollToShow(place.top(), place.bottom(), at.y(), flickable->height(), scroll), "originY",
             "contentHeight", "topMargin", "bottomMargin", flickable->height());
        move("contentX", scrollToShow(place.left(), place.right(), at.x(), flickable->width(), scroll), "originX",
             "contentWidth", "leftMargin", "rightMargin", flickable->width());
    }
    return moved;
}

/// Why the point @p point of @p item is no pixel of its window; empty when it is one.
inline QString outsideWindow(const QQuickItem *item, const QPointF &point)
{
    const QQuickWindow *window = item->window();
    if (!window)
        return QStringLiteral("it is in no window");
    // The pixel that the press goes to.
    const QPoint at = item->mapToScene(point).toPoint();
    if (QRect(0, 0, window->width(), window->height()).contains(at))
        return QString();
    return QStringLiteral("its point (%1, %2) lies outside the window (%3 x %4)")
        .arg(at.x()).arg(at.y()).arg(window->width()).arg(window->height());
}

/// What keeps @p item from taking clicks now, wherever it is; empty when nothing does.
inline QString stateProblem(const QQuickItem *item, Reach reach)
{
    const QQuickWindow *window = item->window();
    if (!window)
        return QStringLiteral("it is in no window");
    if (!window->isExposed())
        return QStringLiteral("its window is not shown");
    if (!item->isVisible())
        return QStringLiteral("it is hidden");
    if (!item->isEnabled() && reach != Reach::InViewAtRestEvenDisabled)
        return QStringLiteral("it is disabled");
    if (pose(item).last() <= 0)
        return QStringLiteral("it is transparent");
    if (inPageTransition(item))
        return QStringLiteral("its page is still moving");
    return QString();
}

/// Why the point @p point of @p item does not show in the window; empty when it does.
inline QString placeProblem(const QQuickItem *item, const QPointF &point)
{
    const QString outside = outsideWindow(item, point);
    if (!outside.isEmpty())
        return outside;
    const QPointF at = item->mapToScene(point);
    const QRectF shown = shownPart(item);
    if (!shown.contains(at))
        return QStringLiteral("its point (%1, %2) is scrolled or cut out of view (it shows at %3, %4, %5 x %6)")
            .arg(at.x()).arg(at.y()).arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
    return QString();
}

/// What keeps the point @p point of @p item from taking a click now; empty when nothing does.
inline QString reachProblem(const QQuickItem *item, const QPointF &point, Reach reach)
{
    const QString state = stateProblem(item, reach);
    return state.isEmpty() ? placeProblem(item, point) : state;
}

/**
 * The mouse action @p action (a click, a double click, a press, a release,
 * a move) with @p button and @p modifiers at the point @p point of @p item,
 * reached as @p reach says. Fails the running test naming the item, and
 * sends nothing, when the point cannot be reached: at once when the item
 * rests with it out of view where no list scrolls it in (outside the
 * window, say), else after BusyMachine::TimeoutMs.
 */
inline void mouseAt(QTest::MouseAction action, QQuickItem *item, const QPointF &point,
                    Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    Reach reach = Reach::InViewAtRest)
{
    if (!item) {
        QTest::qFail("no item to press the mouse on", __FILE__, __LINE__);
        return;
    }
    const QString name = describe(item);
    const QPointer<QQuickItem> target(item);
    QString problem;
    if (reach != Reach::AsItIs) {
        const QDeadlineTimer deadline(BusyMachine::TimeoutMs);
        int stuckPasses = 0;
        for (;;) {
            if (!target) {
                problem = QStringLiteral("it went away");
                break;
            }
            // A scroll can move rows and the list's end with them: scrolled
            // again until nothing moves, the item shows as far as its lists let it.
            const bool moved = scrollIntoView(target, point);
            const bool rests = waitUntilAtRest(target, int(qMax<qint64>(1, deadline.remainingTime())), reach);
            if (!target) {
                problem = QStringLiteral("it went away");
                break;
            }
            const QString state = stateProblem(target, reach);
            problem = state.isEmpty() ? placeProblem(target, point) : state;
            if (!rests)
                problem = QStringLiteral("it does not come to rest")
                    + (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
            // At rest where no list scrolls it any further, a target out of view
            // stays there. Its list may have grown while it came to rest (rows
            // made meanwhile), so the scroll is tried once more before that counts.
            const bool stuck = !moved && (problem.isEmpty() || (rests && state.isEmpty()));
            stuckPasses = stuck ? stuckPasses + 1 : 0;
            if ((stuck && (problem.isEmpty() || stuckPasses > 1)) || deadline.hasExpired())
                break;
            QTest::qWait(10);
        }
    } else {
        problem = outsideWindow(item, point);
    }
    if (!problem.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("cannot press the mouse on %1: %2").arg(name, problem)), __FILE__,
                     __LINE__);
        return;
    }
    QTest::mouseEvent(action, target->window(), button, modifiers, target->mapToScene(point).toPoint());
}

/**
 * The mouse action @p action with @p button and @p modifiers at the point
 * @p point of @p window, whatever shows there: a press that lands where a
 * control was a moment ago, as a hand's second press does. Fails the
 * running test, sending nothing, when the point lies outside the window.
 */
inline void mouseAtWindowPoint(QTest::MouseAction action, QQuickWindow *window, const QPoint &point,
                               Qt::MouseButton button = Qt::LeftButton,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouseAt(action, window->contentItem(), point, button, modifiers, Reach::AsItIs);
}

/// A left click in the middle of @p item, brought into view and at rest.
inline void click(QQuickItem *item)
{
    mouseAt(QTest::MouseClick, item, item ? QPointF(item->width() / 2, item->height() / 2) : QPointF());
}

/// A click with @p button at the point @p point of @p item (in its coordinates), brought into view and at rest.
inline void clickAt(QQuickItem *item, const QPointF &point, Qt::MouseButton button = Qt::LeftButton)
{
    mouseAt(QTest::MouseClick, item, point, button);
}

} // namespace QuickClicks
