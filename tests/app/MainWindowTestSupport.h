#pragma once

#include "CheckedCalls.h"
#include "QmlWarningGuard.h"
#include "QuickClicks.h"
#include "SettingsTestSupport.h"

#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <LocationManager.h>
#include <MainAppObject.h>
#include <MapFileObject.h>

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVector>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>

/// The real main window as the program builds it, for tests under Xvfb.
namespace MainWindowTestSupport {

/// The visible main window, or null.
inline QQuickWindow *mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (quickWindow && quickWindow->title() == QLatin1String("Ombrelin") && quickWindow->isVisible())
            return quickWindow;
    }
    return nullptr;
}

/**
 * The size the interface gives its window: the stored one, else 800 x 600;
 * empty for a maximised window, whose size the screen decides.
 */
inline QSize intendedWindowSize()
{
    const GlobalSettings *settings = GlobalSettings::getInstance();
    if (settings->mainWindowMaximized())
        return QSize();
    const QSize stored = settings->mainWindowSize();
    return stored.width() > 0 && stored.height() > 0 ? stored : QSize(800, 600);
}

/**
 * Waits until @p window has the size the interface gave it (see
 * intendedWindowSize()): the window and its content agree on it and kept
 * it over two frames, so that every page is laid out
 * for it. On a busy machine the window can show first at another size and
 * take its own a while later: a click meanwhile would go to a place of the
 * old layout, outside the window.
 */
inline bool waitUntilSized(QQuickWindow *window)
{
    const QSize intended = intendedWindowSize();
    const QuickClicks::FrameCounter *counter = QuickClicks::FrameCounter::of(window);
    QSize last;
    int framesAtLast = 0;
    return QTest::qWaitFor(
        [&] {
            const QSize size = window->size();
            const bool agree =
                window->contentItem()->size().toSize() == size && (intended.isEmpty() || size == intended);
            if (!agree || size != last) {
                last = agree ? size : QSize();
                framesAtLast = counter->frames();
                window->update();
                return false;
            }
            window->update();
            return counter->frames() - framesAtLast >= 2;
        },
        BusyMachine::TimeoutMs);
}

/**
 * Builds the interface with @p app, as the program starts; the exposed window
 * at its size, or null. From then on any QML warning fails the running test
 * (QmlWarningGuard).
 */
inline QQuickWindow *start(std::unique_ptr<MainAppObject> &app)
{
    QmlWarningGuard::install();
    app = std::make_unique<MainAppObject>();
    app->requestAppReload();
    QQuickWindow *window = nullptr;
    if (!QTest::qWaitFor([&] { return (window = mainWindow()) != nullptr; }, BusyMachine::TimeoutMs))
        return nullptr;
    if (!QTest::qWaitForWindowExposed(window, BusyMachine::TimeoutMs))
        return nullptr;
    if (!waitUntilSized(window)) {
        qWarning() << "The main window did not come to its size" << intendedWindowSize() << "but is" << window->size();
        return nullptr;
    }
    return window;
}

inline GlobalMapHandler *handlerOf(QQuickWindow *window)
{
    return qmlEngine(window)->rootContext()->contextProperty(QStringLiteral("GlobalMapHandler")).value<GlobalMapHandler *>();
}

/**
 * Builds the interface of @p window anew, as its own reload request does;
 * the new window, exposed at its size, or null when the request is refused
 * or no window shows. The old window is followed by a guard, never by its
 * address: the new one may be made where the old one lay.
 */
inline QQuickWindow *rebuilt(QQuickWindow *window)
{
    const QPointer<QQuickWindow> old = window;
    if (!handlerOf(window)->requestAppReload())
        return nullptr;
    QQuickWindow *current = nullptr;
    if (!QTest::qWaitFor([&] { return !old && (current = mainWindow()) != nullptr; }, BusyMachine::TimeoutMs))
        return nullptr;
    if (!QTest::qWaitForWindowExposed(current, BusyMachine::TimeoutMs) || !waitUntilSized(current))
        return nullptr;
    return current;
}

/// The location manager that the QML of @p window reads positions from; null when it has none.
inline LocationManager *locationManagerOf(QQuickWindow *window)
{
    return qobject_cast<LocationManager *>(
        qmlEngine(window)->rootContext()->contextProperty(QStringLiteral("LocationManager")).value<QObject *>());
}

/**
 * What each window test holds: user folders of its own, the interface
 * lifetime, its main window and the window's map handler. A window test
 * derives from it and ends the lifetime in its cleanupTestCase().
 */
class MainWindowTest : public QObject
{
protected:
    QTemporaryDir m_home;
    std::unique_ptr<MainAppObject> m_app;
    // Guarded: a test that fails half-way through a rebuild leaves the next
    // one no dangling window or handler.
    QPointer<QQuickWindow> m_window;
    QPointer<GlobalMapHandler> m_handler;

    /**
     * Isolates the user's folders in m_home and keeps the program running
     * when its window goes, as a rebuilt window does; false when the folders
     * cannot be made. Called first in initTestCase(), before any setting is read.
     */
    bool prepareUserFolders()
    {
        if (!isolateUserFolders(m_home))
            return false;
        qApp->setQuitOnLastWindowClosed(false);
        return true;
    }

    /// Builds the interface with the stored settings as start() does; false when no window shows.
    bool startMainWindow()
    {
        m_window = start(m_app);
        if (!m_window)
            return false;
        m_handler = handlerOf(m_window);
        return true;
    }

    /**
     * The interface a test begins with: the living one, or a new one when a
     * test ended it or, failing half-way, left a window that is no longer
     * the program's; false when none shows.
     */
    bool keepAnInterface()
    {
        if (m_app && (!m_window || m_window != mainWindow()))
            m_app.reset();
        return m_app || startMainWindow();
    }

    /**
     * Closes the window as its close button does, then ends the interface's
     * lifetime as the program's end does; false when the window stays.
     */
    bool closeInterface()
    {
        m_window->close();
        const bool closed = QTest::qWaitFor([this] { return !m_window || !m_window->isVisible(); }, BusyMachine::TimeoutMs);
        m_app.reset();
        return closed;
    }

    /// Builds the interface anew as its reload request does; false when no new window shows.
    bool rebuildInterface()
    {
        m_window = rebuilt(m_window);
        m_handler = m_window ? handlerOf(m_window) : nullptr;
        return m_window;
    }
};

/**
 * A free port on this machine for the program's own position server; 0 when
 * none can be had.
 */
inline quint16 freePositionPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

/**
 * Sets the program's position source to its own position server on @p port,
 * taking every position it is sent however close in time and place.
 */
inline void takePositionsFromServer(GlobalSettings *settings, quint16 port)
{
    settings->set_gpsSource(QStringLiteral("webserver_source"));
    settings->set_gpsCOMPort(QString::number(port));
    settings->set_minGpsDistance(0);
    settings->set_minGpsInterval(0);
}

/**
 * An online map named @p name of the tiles at @p tileUrl (with "{z}", "{x}"
 * and "{y}"), stored through @p handler, which owns it.
 */
inline MapFileObject *storedOnlineMap(GlobalMapHandler *handler, const QString &name, const QString &tileUrl)
{
    auto *map = new MapFileObject(-1, MapFileObject::MapType_Online);
    map->set_name(name);
    map->set_mapFilePath(tileUrl);
    map->set_userAgent(QStringLiteral("OmbrelinTest/1.0"));
    handler->saveMapObject(map);
    return map;
}

/// The first item named @p name in the window's item tree (items that loaders and views make included).
inline QQuickItem *itemNamed(QQuickWindow *window, const char *name, QQuickItem *from = nullptr)
{
    QList<QQuickItem *> pending = {from ? from : window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QLatin1String(name))
            return item;
        pending += item->childItems();
    }
    return nullptr;
}

/**
 * Waits until both map layers of @p window have engines the map handler knows:
 * each engine announces itself with an event it posts when it is made, before
 * its map item is ready. False when a layer's map is not ready within
 * @p timeoutMs.
 */
inline bool waitForMapLayers(QQuickWindow *window, int timeoutMs = BusyMachine::TimeoutMs)
{
    const bool ready = QTest::qWaitFor([window] {
        QQuickItem *base = itemNamed(window, "mapNormal");
        QQuickItem *overlay = itemNamed(window, "mapOverlay");
        return base && overlay && base->property("mapReady").toBool() && overlay->property("mapReady").toBool();
    }, timeoutMs);
    QCoreApplication::sendPostedEvents();
    return ready;
}

/**
 * Stores the settings of a known window, in the interface language
 * @p language and the colour style @p style with no map in the layers, and
 * builds it with @p app as start() does; the window once its map layers are
 * ready, or null. The program keeps running without a window.
 */
inline QQuickWindow *startKnownWindow(std::unique_ptr<MainAppObject> &app, const QString &language, int style)
{
    QSettings().setValue(QStringLiteral("userSelectedLanguage"), language);
    QSettings().setValue(QStringLiteral("appStyle"), style);
    QSettings().setValue(QStringLiteral("lastMapId"), -1);
    QSettings().sync();
    qApp->setQuitOnLastWindowClosed(false);
    QQuickWindow *window = start(app);
    return window && waitForMapLayers(window) ? window : nullptr;
}

/// Whether the page stack of @p window holds @p depth pages and no page is moving in or out.
inline bool pageStackAt(QQuickWindow *window, int depth)
{
    QQuickItem *stack = itemNamed(window, "pageStack");
    return stack->property("depth").toInt() == depth && !stack->property("busy").toBool();
}

/// The first item named @p name below @p from whose property @p key reads @p value; null when none.
inline QQuickItem *itemWith(QQuickItem *from, const char *name, const char *key, const QVariant &value)
{
    QList<QQuickItem *> pending = {from};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (candidate && candidate->objectName() == QLatin1String(name) && candidate->property(key) == value)
            return candidate;
        if (candidate)
            pending += candidate->childItems();
    }
    return nullptr;
}

/**
 * A left click in the middle of @p item, scrolled into view and at rest;
 * fails the test naming the item when it cannot be clicked (see QuickClicks).
 */
using QuickClicks::click;
/// A click with a button at a point of an item (in its coordinates), scrolled into view and at rest.
using QuickClicks::clickAt;

/// Lets the lists under @p from make the rows below their visible end too, so that a row can be
/// found before it is scrolled to.
inline void makeAllRows(QQuickItem *from)
{
    QList<QQuickItem *> pending = {from};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (candidate->inherits("QQuickListView") && candidate->property("cacheBuffer").toInt() < 100000) {
            candidate->setProperty("cacheBuffer", 100000);
            QMetaObject::invokeMethod(candidate, "forceLayout");
        }
        pending += candidate->childItems();
    }
}

/// Scrolls the lists holding @p row so that the row shows at their top, as a user would before clicking it.
inline QQuickItem *scrolledTo(QQuickItem *row)
{
    QuickClicks::scrollIntoView(row, QPointF(row->width() / 2, row->height() / 2), QuickClicks::Scroll::ToStart);
    return row;
}

/**
 * Whether the middle of @p row shows once its lists are scrolled to it (see
 * scrolledTo()): a list still laying out the rows it has just made scrolls
 * less far than the row lies, so a test asks again until it does.
 */
inline bool scrolledIntoSight(QQuickItem *row)
{
    const QPointF middle(row->width() / 2, row->height() / 2);
    return QuickClicks::shownPart(scrolledTo(row)).contains(row->mapToScene(middle));
}

/// The row labelled @p label of the menu panel @p menu, scrolled into view; null when it has none.
inline QQuickItem *menuRow(QQuickItem *menu, const QString &label)
{
    // No menu, as when the page that has it is not open: no row.
    if (!menu)
        return nullptr;
    makeAllRows(menu);
    QList<QQuickItem *> pending = {menu};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (candidate->objectName() == QLatin1String("menuEntry") && candidate->property("label") == label)
            return scrolledTo(candidate);
        pending += candidate->childItems();
    }
    return nullptr;
}

/// Whether a page stack holding an item is between pages, taking no clicks.
using QuickClicks::inPageTransition;

/// Waits until an item can take a click as a user's would: shown, enabled and at rest.
using QuickClicks::waitUntilSettled;

/**
 * Types @p text into the text field @p field as a user does, over what it
 * holds: scrolled into view and at rest, clicked, all its text selected with
 * Ctrl+A and typed over key by key. Fails the test unless the field then
 * holds @p text.
 */
inline void typeInto(QQuickItem *field, const QString &text)
{
    QVERIFY2(field, "no field to type into");
    CHECKED(click(field));
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(field->window(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : text)
        QTest::keyClick(field->window(), character.toLatin1());
    QTRY_COMPARE(field->property("text").toString(), text);
}

/**
 * What @p grab returns once the picture has come to rest: two grabs in a row
 * that agree, so that a screenshot does not catch a page or a menu on its
 * way, or images still loading. The last grab, with a note in the log, when
 * it does not come to rest within @p timeoutMs (a busy indicator never does).
 */
template<typename Grab, typename = std::enable_if_t<std::is_invocable_r_v<QImage, Grab>>>
QImage grabWhenSettled(Grab grab, int timeoutMs = 10000)
{
    QImage shot = grab();
    const bool settled = QTest::qWaitFor([&] {
        // Some frames apart, so that a running animation moves between them.
        QTest::qWait(100);
        const QImage again = grab();
        const bool same = !again.isNull() && again == shot;
        shot = again;
        return same;
    }, timeoutMs);
    if (!settled)
        qInfo("the picture still changes after %d ms; taken as it is now", timeoutMs);
    return shot;
}

/// The whole of @p window once it has come to rest.
inline QImage grabWhenSettled(QQuickWindow *window, int timeoutMs = 10000)
{
    return grabWhenSettled([window] { return window->grabWindow(); }, timeoutMs);
}

/**
 * The pixels in which @p a and @p b differ by more than a glyph's edge drawn
 * anew does (an eighth of the range in a colour channel); all of them when
 * the sizes differ.
 */
inline int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qMax(a.width() * a.height(), b.width() * b.height());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            if (qAbs(qRed(pa) - qRed(pb)) > 32 || qAbs(qGreen(pa) - qGreen(pb)) > 32
                || qAbs(qBlue(pa) - qBlue(pb)) > 32)
                ++differing;
        }
    }
    return differing;
}

/// The colour @p name of the window's colour style, as its QML reads it from GlobalAppStyle.
inline QColor styleColour(QQuickWindow *window, const char *name)
{
    QObject *style = qmlEngine(window)->rootContext()->contextProperty(QStringLiteral("GlobalAppStyle")).value<QObject *>();
    return style->property(name).value<QColor>();
}

/// The colour that the window, at rest, shows at @p point of @p item (in the item's coordinates).
inline QColor shownColour(QQuickItem *item, const QPointF &point)
{
    const QImage shot = grabWhenSettled(item->window());
    return shot.pixelColor((item->mapToScene(point) * shot.devicePixelRatio()).toPoint());
}

/**
 * What is wrong with the list @p list, whose rows are SelectableRow items (the
 * lists of maps, styles, overlays, tracks and waypoints), showing its row
 * @p index as the only selected one: its current row, in view, highlighted in
 * the style's colour. Empty when it does.
 */
inline QString selectedRowProblem(QQuickItem *list, int index)
{
    const int current = list->property("currentIndex").toInt();
    if (current != index)
        return QStringLiteral("current row %1, not %2").arg(current).arg(index);
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    if (!row)
        return QStringLiteral("row %1 is not made").arg(index);
    const QRectF shown = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
    if (shown.top() < -0.5 || shown.bottom() > list->height() + 0.5)
        return QStringLiteral("row %1 is out of view at %2").arg(index).arg(shown.top());
    // Beside the top of its texts, away from its buttons and from the shadow of a menu panel at its left.
    const QColor colour = shownColour(row, QPointF(row->width() / 3, 3));
    if (colour.rgb() != styleColour(list->window(), "styleColor").rgb())
        return QStringLiteral("row %1 shows %2").arg(index).arg(colour.name());
    for (QQuickItem *other : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (other != row && other->property("selected").toBool())
            return QStringLiteral("row %1 is highlighted too").arg(other->property("rowIndex").toInt());
    }
    return QString();
}

/// The entries of the pop-up menu @p menu, in their places: entries added
/// just before it opened are otherwise placed at the list's next layout.
inline QList<QQuickItem *> popupMenuEntries(QObject *menu)
{
    QMetaObject::invokeMethod(menu->property("contentItem").value<QObject *>(), "forceLayout");
    QList<QQuickItem *> entries;
    const int count = menu->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
        entries.append(entry);
    }
    return entries;
}

/// The texts of the pop-up menu @p menu's entries.
inline QStringList popupMenuTexts(QObject *menu)
{
    QStringList texts;
    for (QQuickItem *entry : popupMenuEntries(menu))
        texts.append(entry->property("text").toString());
    return texts;
}

/// The entry of the pop-up menu @p menu labelled @p text, or null.
inline QQuickItem *popupMenuEntry(QObject *menu, const QString &text)
{
    for (QQuickItem *entry : popupMenuEntries(menu)) {
        if (entry->property("text").toString() == text)
            return entry;
    }
    return nullptr;
}

/// The window's side menus, by their value of its `currentMenu`.
enum class SideMenu { Left = 0, Right = 1 };

/// Opens the side menu @p side of @p window when it is closed and clicks its entry @p label.
inline void sideMenuClick(QQuickWindow *window, SideMenu side, const QString &label)
{
    const bool left = side == SideMenu::Left;
    QQuickItem *menu = itemNamed(window, left ? "leftMenu" : "rightMenu");
    if (window->property("currentMenu").toInt() != int(side))
        CHECKED(click(itemNamed(window, left ? "leftMenuButton" : "rightMenuButton")));
    QTRY_COMPARE(menu->x(), left ? 0.0 : qreal(window->width()) - menu->width());
    QQuickItem *row = menuRow(menu, label);
    QVERIFY2(row && row->height() > 0, qPrintable(label));
    // Rows shown or hidden just before may still be moving, the list's end
    // with them: the click scrolls to the row until it rests in view.
    click(row);
}

/**
 * Clicks the entry @p label of the menu of @p page, the page's own
 * "managerMenu" (its sections, as a manager or the settings show them),
 * once the entry is there; the click scrolls it into view. Fails the test,
 * naming the entry, when the page shows no such entry.
 */
inline void pageMenuClick(QQuickItem *page, const QString &label)
{
    QVERIFY2(page, qPrintable(QStringLiteral("no page for the menu entry ") + label));
    QQuickItem *row = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT((row = menuRow(itemNamed(page->window(), "managerMenu", page), label))
                                  && row->height() > 0,
                              qPrintable(QStringLiteral("no menu entry ") + label), BusyMachine::TimeoutMs);
    click(row);
}

/**
 * Opens the pop-up menu named @p name of @p window with @p open (a click on
 * what has the menu) and clicks its entry @p text once it rests; the menu
 * then closes.
 */
inline void popupMenuClick(QQuickWindow *window, const char *name, const std::function<void()> &open,
                           const QString &text)
{
    QObject *menu = window->findChild<QObject *>(QLatin1String(name));
    QVERIFY2(menu, name);
    CHECKED(open());
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *entry = popupMenuEntry(menu, text);
    QVERIFY2(entry, qPrintable(text));
    CHECKED(click(entry));
    QTRY_VERIFY(!menu->property("visible").toBool());
}

/**
 * Clicks the entry @p text of the pop-up menu of the loaded track named
 * @p track, opened from the track's row in the right menu of @p window, and
 * closes the right menu, which a track's row leaves open.
 */
inline void trackMenuClick(QQuickWindow *window, const QString &track, const QString &text)
{
    CHECKED(popupMenuClick(window, "trackPopupMenu", [&] { sideMenuClick(window, SideMenu::Right, track); }, text));
    window->setProperty("currentMenu", -1);
}

/**
 * Chooses the entry @p text of the list box @p box with the mouse, as a user
 * does: a click on the box, then one on the entry in its opened list.
 */
inline void chooseInBox(QQuickItem *box, const QString &text)
{
    QVERIFY(box);
    CHECKED(click(box));
    QObject *popup = box->property("popup").value<QObject *>();
    QTRY_VERIFY(popup->property("opened").toBool());
    int chosen = -1;
    for (int index = 0; index < box->property("count").toInt() && chosen < 0; ++index) {
        QString shown;
        QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, shown), Q_ARG(int, index));
        if (shown == text)
            chosen = index;
    }
    QVERIFY2(chosen >= 0, qPrintable(text));
    // A long list shows only some of its entries at a time.
    auto *list = popup->property("contentItem").value<QQuickItem *>();
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, chosen), Q_ARG(int, 4 /* Contain */));
    QQuickItem *choice = nullptr;
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, choice), Q_ARG(int, chosen))
                && choice);
    QVERIFY(waitUntilSettled(choice));
    // The choice may rebuild the window (a language, say), the box with it.
    const QPointer<QQuickItem> chosenIn(box);
    CHECKED(click(choice));
    QTRY_VERIFY(!chosenIn || !popup->property("visible").toBool());
    if (chosenIn)
        QTRY_COMPARE(chosenIn->property("currentIndex").toInt(), chosen);
}

/// A user's press and where its effect is checked: the problem seen there, empty once the effect is there.
struct Step
{
    QString does;
    std::function<void()> press;
    std::function<QString()> problem;
};

/**
 * Runs @p steps in order, each effect awaited up to @p timeoutMs after its
 * press: empty when every effect came, else which step went wrong and how.
 * A press that fails a check of its own fails the running test as well.
 */
inline QString runSteps(const QVector<Step> &steps, int timeoutMs = BusyMachine::TimeoutMs)
{
    for (int index = 0; index < steps.size(); ++index) {
        const Step &step = steps.at(index);
        const QString which = QStringLiteral("step %1, %2").arg(index + 1).arg(step.does);
        step.press();
        if (QTest::currentTestFailed())
            return which + QStringLiteral(": the press failed");
        QString problem;
        if (!QTest::qWaitFor([&] { return (problem = step.problem()).isEmpty(); }, timeoutMs))
            return which + QStringLiteral(": ") + problem;
    }
    return QString();
}

/// The pop-ups (menus, lists of list boxes, tool tips) open in @p window.
inline QList<QObject *> openPopups(QQuickWindow *window)
{
    QList<QObject *> open;
    // Qt Quick Controls show every pop-up in the window's overlay, below its
    // content item, as a visual root whose parent is the pop-up.
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *shown : layer->childItems()) {
            QObject *popup = shown->parent();
            if (popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool() && !open.contains(popup))
                open.append(popup);
        }
    }
    return open;
}

/// The dialogs of @p window that are open.
inline QStringList openDialogs(QQuickWindow *window)
{
    QStringList open;
    for (const char *name : {"messageDialog", "coordinateDialog", "recordingOptionsDialog"}) {
        QQuickItem *dialog = itemNamed(window, name);
        if (dialog && dialog->isVisible())
            open.append(QLatin1String(name));
    }
    return open;
}

/// Where answerMessage() looks for the text it expects in the message.
enum class MessageText {
    /// Anywhere among its words.
    Contains,
    /// At its start.
    Begins,
};

/// What answerMessage() lets follow the message it answers.
enum class NextMessage {
    /// Nothing: the dialog closes.
    None,
    /// The next message waiting, shown in its place.
    Allowed,
};

/**
 * Waits for the message of @p window, which is to say @p text where
 * @p match says, and answers it with its button as a user does; the dialog
 * then closes or, when @p next allows it, shows the next message waiting.
 * Empty when it went so, else what went otherwise; a button that cannot be
 * clicked fails the running test as well.
 */
inline QString answerMessage(QQuickWindow *window, const QString &text, MessageText match = MessageText::Contains,
                             NextMessage next = NextMessage::Allowed)
{
    QQuickItem *message = itemNamed(window, "messageDialog");
    if (!QTest::qWaitFor([message] { return message->isVisible(); }, BusyMachine::TimeoutMs))
        return QStringLiteral("no message");
    const QString shown = message->property("text").toString();
    if (match == MessageText::Contains ? !shown.contains(text) : !shown.startsWith(text))
        return QStringLiteral("the message says: ") + shown;
    CHECKED_OR_RETURN(QStringLiteral("its button could not be clicked"),
                      click(itemNamed(window, "messageAcceptButton", message)));
    // Gone, or followed by the next one, which never says the same (the dialog shows a repeat once).
    if (!QTest::qWaitFor([&] { return !message->isVisible() || message->property("text").toString() != shown; },
                         BusyMachine::TimeoutMs))
        return QStringLiteral("the message stays after its button");
    if (next == NextMessage::None && message->isVisible())
        return QStringLiteral("another message follows: ") + message->property("text").toString();
    return QString();
}

/**
 * What keeps @p window from the state each window test starts from: no long
 * operation running, no dialog, pop-up or side menu open, no page over the
 * map, no track or route drawn, no distance measured, and the keys with the
 * map. Empty when the window is there.
 */
inline QString knownStateProblem(QQuickWindow *window)
{
    if (handlerOf(window)->showProgressIndicator())
        return QStringLiteral("a long operation runs");
    if (!openDialogs(window).isEmpty())
        return QStringLiteral("the dialogs %1 are open").arg(openDialogs(window).join(QStringLiteral(", ")));
    const QList<QObject *> popups = openPopups(window);
    if (!popups.isEmpty())
        return QStringLiteral("the pop-up %1 is open").arg(popups.first()->objectName());
    if (window->property("currentMenu").toInt() != -1)
        return QStringLiteral("the side menu %1 is open").arg(window->property("currentMenu").toInt());
    if (itemNamed(window, "leftMenu")->isVisible() || itemNamed(window, "rightMenu")->isVisible())
        return QStringLiteral("a side menu is still closing");
    QQuickItem *stack = itemNamed(window, "pageStack");
    if (!pageStackAt(window, 1))
        return QStringLiteral("%1 pages over the map").arg(stack->property("depth").toInt() - 1);
    if (window->property("routeDrawingEnabled").toBool())
        return QStringLiteral("a route is being drawn");
    if (window->property("trackDrawingEnabled").toBool())
        return QStringLiteral("a track is being drawn");
    if (window->property("measuring").toBool())
        return QStringLiteral("a distance is being measured");
    QQuickItem *map = itemNamed(window, "mapNormal");
    if (!map->hasActiveFocus()) {
        QQuickItem *keys = window->activeFocusItem();
        return QStringLiteral("the keys go to %1")
            .arg(keys ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(keys->metaObject()->className()), keys->objectName())
                      : QStringLiteral("nothing"));
    }
    return QString();
}

/**
 * Brings @p window, the main window shown, to the state each window test
 * starts from (see knownStateProblem()), whatever the test before left open
 * or failed in: it waits for a long operation to end, closes the pop-ups,
 * presses Back until the dialogs, the side menus and the pages are gone,
 * ends a drawing and a measuring and gives the map the keys. Fails the
 * running test, naming what stays, when the window does not get there.
 * Called from each window test's init(), before each test function and each
 * data row.
 */
inline void bringToKnownState(QQuickWindow *window)
{
    // A test that failed after rebuilding the window may have left the test a window that has gone.
    QVERIFY2(window && window == mainWindow(), "the window held is not the main window shown");
    GlobalMapHandler *handler = handlerOf(window);
    if (!QTest::qWaitFor([handler] { return !handler->showProgressIndicator(); }, BusyMachine::TimeoutMs))
        handler->requestToCancelCurrentOperation();
    QTRY_VERIFY2_WITH_TIMEOUT(!handler->showProgressIndicator(), "a long operation does not end", BusyMachine::TimeoutMs);

    for (QObject *popup : openPopups(window))
        QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY2_WITH_TIMEOUT(openPopups(window).isEmpty(), "a pop-up does not close", BusyMachine::TimeoutMs);

    // Back closes a dialog, a side menu, a page's own menu or a page, one at a time.
    QQuickItem *stack = itemNamed(window, "pageStack");
    const auto backCloses = [&] {
        return !openDialogs(window).isEmpty() || window->property("currentMenu").toInt() != -1
            || stack->property("depth").toInt() > 1;
    };
    for (int press = 0; press < 20 && backCloses(); ++press) {
        // The page stack takes no Back press while a page moves.
        QTRY_VERIFY2_WITH_TIMEOUT(!stack->property("busy").toBool(), "a page keeps moving", BusyMachine::TimeoutMs);
        QVariant used;
        QMetaObject::invokeMethod(window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));
    }

    // A route's drawing is cancelled, back from its calculated route first; a track's is stored.
    for (int press = 0; press < 3 && window->property("routeDrawingEnabled").toBool(); ++press)
        QMetaObject::invokeMethod(itemNamed(window, "cancelDrawingButton"), "clicked");
    if (window->property("trackDrawingEnabled").toBool())
        QMetaObject::invokeMethod(itemNamed(window, "drawingFinishButton"), "clicked");
    window->setProperty("measuring", false);

    itemNamed(window, "mapNormal")->forceActiveFocus();
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT((problem = knownStateProblem(window)).isEmpty(), qPrintable(problem),
                              BusyMachine::TimeoutMs);
}

/**
 * Watches the end's notice (the window EndingNotice shows while the end waits
 * for the database) from its construction until stop() or its destruction:
 * said() is what the notice said last while it showed on the screen, and
 * each look at it then goes to the look given, with the notice's window.
 * The program's end runs on the test's thread, so the watch looks whenever
 * the end lets events through, as the notice itself is drawn.
 */
class EndingNoticeWatch
{
public:
    using Look = std::function<void(QWindow *notice)>;

    explicit EndingNoticeWatch(std::chrono::milliseconds every = std::chrono::milliseconds(20), Look look = {})
        : m_look(std::move(look))
    {
        m_timer.setInterval(every);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                // Shown means on the screen: a notice shown but not yet exposed has said nothing to the user.
                if (window->objectName() != QLatin1String("endingNotice") || !window->isExposed())
                    continue;
                m_said = window->property("text").toString();
                if (m_look)
                    m_look(window);
            }
        });
        m_timer.start();
    }

    EndingNoticeWatch(const EndingNoticeWatch &) = delete;
    EndingNoticeWatch &operator=(const EndingNoticeWatch &) = delete;

    /// Looks no more.
    void stop() { m_timer.stop(); }

    /// What the notice said last while it showed; empty when it never showed.
    QString said() const { return m_said; }

private:
    Look m_look;
    QTimer m_timer;
    QString m_said;
};

} // namespace MainWindowTestSupport

/// Waits until the list @p list shows its row @p index as the selected one (see selectedRowProblem()).
#define QTRY_SELECTED_ROW(list, index)                                                                    \
    do {                                                                                                  \
        QString problem_;                                                                                 \
        QTRY_VERIFY2((problem_ = MainWindowTestSupport::selectedRowProblem((list), (index))).isEmpty(),   \
                     qPrintable(problem_));                                                               \
    } while (false)
