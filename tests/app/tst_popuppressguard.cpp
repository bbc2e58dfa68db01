// The pop-up guard on a window of its own under Xvfb: a list box's list or a
// menu that the program closes under the pointer (its page disabled, its page
// rebuilt, closed outright) keeps the next press at that place, meant for
// it, from what lies beneath; one that the user closed, or a pointer that
// left the place, lets presses through as before, and so does something
// opened at the place since (a message, a dialog, a page) or a key the user
// pressed. A menu under the pointer that would move (its row moved, an entry
// gone) closes before it shows moved, and a row's menu closes when its
// list's rows change; the press aimed at either reaches nothing. A press
// that comes after a pop-up went is kept only while the user cannot have seen
// it go: within the kept time, the pointer where it was; a pop-up closed
// with Escape keeps none. What opens over the item a pop-up was opened from
// (a message, a dialog, a page, a modal window) closes it. And the
// interface's sources: every list box and menu is a pop-up of the main
// window, on which the program installs the guard, that closes on a press
// beside it, and every menu of a list's row is a row menu.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "PopupPlaces.h"
#include "QmlSourceWalk.h"
#include "QuickClicks.h"
#include "QuickScene.h"

#include <PopupPressGuard.h>

#include <QWindow>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QHash>
#include <QSet>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// "beneath" lies under everything and counts the presses that reach it. The
// list box "box" sits on a page that the window disables while it is busy,
// "rebuiltBox" on one that a loader makes anew; "menu" is a pop-up menu.
// "heldMenu" is held by "holder" as a row holds its menu, and "rows" is a
// list whose rows have the interface's row menu. "message" (a cover), the
// modal "dialog" and the pages of "pages" open over everything; each counts
// the presses it takes.
const char scene[] = R"(
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12
import "qrc:/qml/components" as Interface

Window {
    id: window
    width: 600
    height: 400
    visible: true

    property bool busy: false

    function openMenu() { menu.popup(40, 150) }
    function openHeldMenu() { heldMenu.popup(0, 0) }

    MouseArea {
        objectName: "beneath"
        property int presses: 0
        anchors.fill: parent
        onPressed: ++presses
    }
    Item {
        objectName: "page"
        anchors.fill: parent
        enabled: !window.busy
        ComboBox {
            objectName: "box"
            x: 20; y: 20; width: 150
            model: ["one", "two", "three", "four", "five"]
        }
    }
    Loader {
        objectName: "rebuilt"
        x: 220; y: 20; width: 150; height: 40
        sourceComponent: ComboBox {
            objectName: "rebuiltBox"
            width: 150
            model: ["one", "two", "three", "four", "five"]
        }
    }
    Menu {
        id: menu
        objectName: "menu"
        MenuItem { text: "one" }
        MenuItem { text: "two" }
        MenuItem { text: "three" }
    }
    Item {
        objectName: "holder"
        x: 420; y: 20; width: 150; height: 40
        Menu {
            id: heldMenu
            objectName: "heldMenu"
            property int triggered: 0
            MenuItem { objectName: "heldOne"; text: "one"; onTriggered: ++heldMenu.triggered }
            MenuItem { text: "two"; onTriggered: ++heldMenu.triggered }
            MenuItem { text: "three"; onTriggered: ++heldMenu.triggered }
        }
    }
    ListView {
        id: rows
        objectName: "rows"
        x: 420; y: 160; width: 160; height: 240
        property int presses: 0
        property int triggered: 0
        model: ListModel {
            objectName: "rowsModel"
            ListElement { name: "a" }
            ListElement { name: "b" }
            ListElement { name: "c" }
            ListElement { name: "d" }
            ListElement { name: "e" }
            ListElement { name: "f" }
        }
        delegate: Rectangle {
            width: 160; height: 40
            function openMenu() { rowMenu.popup(0, 0) }
            MouseArea { anchors.fill: parent; onPressed: ++rows.presses }
            Interface.RowMenu {
                id: rowMenu
                objectName: "rowMenu"
                listView: rows
                MenuItem { text: "one"; onTriggered: ++rows.triggered }
                MenuItem { text: "two"; onTriggered: ++rows.triggered }
                MenuItem { text: "three"; onTriggered: ++rows.triggered }
            }
        }
    }
    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        visible: depth > 1
        initialItem: Item {}
    }
    Component {
        id: pageComponent
        Rectangle {
            objectName: "pushedPage"
            property int presses: 0
            MouseArea { anchors.fill: parent; onPressed: ++parent.presses }
        }
    }
    function pushPage() { pages.push(pageComponent, {}, StackView.Immediate) }
    Rectangle {
        objectName: "elsewhere"
        x: 0; y: 360; width: 40; height: 40
        visible: false
        property int presses: 0
        MouseArea { anchors.fill: parent; onPressed: ++parent.presses }
    }
    Rectangle {
        objectName: "message"
        anchors.fill: parent
        visible: false
        property int presses: 0
        MouseArea { anchors.fill: parent; onPressed: ++parent.presses }
    }
    Popup {
        id: dialog
        objectName: "dialog"
        x: 0; y: 0; width: 600; height: 400
        padding: 0
        modal: true
        property int presses: 0
        MouseArea { anchors.fill: parent; onPressed: ++dialog.presses }
    }
}
)";

} // namespace

class TestPopupPressGuard : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    template <typename T = QQuickItem>
    T *named(const QString &name) const { return m_window->findChild<T *>(name); }
    int pressesBeneath() const { return named("beneath")->property("presses").toInt(); }
    QObject *menu() const { return named<QObject>(QStringLiteral("menu")); }

    /// The pop-up that the test opens in the case @p kind: a list box's list or the menu.
    QObject *popupOf(const QString &kind) const
    {
        if (kind == QLatin1String("menu"))
            return menu();
        return named(kind)->property("popup").value<QObject *>();
    }

    /// The interface's own components, by the type of their root element (of the walk its caller checked).
    static const QHash<QString, QString> &rootTypes()
    {
        static const QHash<QString, QString> types = [] {
            QHash<QString, QString> roots;
            for (const QmlSourceWalk::Element &element : QmlSourceWalk::interfaceElementsWalked()) {
                const QString component = componentOf(element);
                if (!roots.contains(component))
                    roots.insert(component, element.type);
            }
            return roots;
        }();
        return types;
    }

    static QString componentOf(const QmlSourceWalk::Element &element)
    {
        return element.file.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    }

    /// The type of Qt's that @p type is, or derives from through the interface's components.
    static QString baseTypeOf(const QString &type)
    {
        const QString root = rootTypes().value(type);
        return root.isEmpty() || root == type ? type : baseTypeOf(root);
    }

    /// Whether @p element, of the walk its caller checked, is the root of its file: the definition of a component, not a use of it.
    static bool isRootOfItsFile(const QmlSourceWalk::Element &element)
    {
        for (const QmlSourceWalk::Element &first : QmlSourceWalk::interfaceElementsWalked()) {
            if (first.file == element.file)
                return first.line == element.line;
        }
        return false;
    }

    /**
     * Opens @p shown with @p open, puts the pointer on its entry "three" and
     * lets @p change happen; whether the pop-up, until it closed, showed
     * anywhere but where it was. Fails the test when the pop-up stays open.
     */
    bool movedUntilClosed(QObject *shown, const std::function<void()> &open, const std::function<void()> &change,
                          QPoint *point)
    {
        // A row's menu goes with its row.
        const QPointer<QObject> popup(shown);
        CHECKED_OR_RETURN({}, open());
        QQuickItem *aimedAt = QTest::qWaitFor([popup] { return popup->property("opened").toBool(); },
                                              BusyMachine::TimeoutMs)
            ? entryOf(popup, QStringLiteral("three"))
            : nullptr;
        if (!aimedAt) {
            QTest::qFail("the pop-up shows no entry \"three\"", __FILE__, __LINE__);
            return false;
        }
        *point = middleOf(aimedAt);
        // From elsewhere: a pointer already there would not be told to move.
        CHECKED_OR_RETURN({}, at(QTest::MouseMove, QPoint(1, 1)));
        CHECKED_OR_RETURN({}, at(QTest::MouseMove, *point));
        const PopupPlaces places(m_window.get(), popup);
        change();
        // Closed by the frame that would show it moved, if not at once: a pop-up left open stays so.
        CHECKED_OR_RETURN({}, twoFramesShown());
        QTest::qVerify(!popup || !popup->property("opened").toBool(), "!opened", "the pop-up closes", __FILE__,
                       __LINE__);
        return places.moved();
    }

    /// Opens the pop-up of @p kind as the user does, or as the program opens a menu at a place.
    void open(const QString &kind)
    {
        if (kind == QLatin1String("menu"))
            QMetaObject::invokeMethod(m_window.get(), "openMenu");
        else
            CHECKED(QuickClicks::click(named(kind)));
        QTRY_VERIFY_WITH_TIMEOUT(popupOf(kind)->property("opened").toBool(), BusyMachine::TimeoutMs);
    }

    /// The entry of the open pop-up of @p kind whose text is @p text, waited for and at rest.
    QQuickItem *entry(const QString &kind, const QString &text) { return entryOf(popupOf(kind), text); }

    /// The entry of the open pop-up @p popup whose text is @p text, waited for and at rest.
    QQuickItem *entryOf(QObject *popup, const QString &text)
    {
        QQuickItem *found = nullptr;
        const auto find = [&] {
            auto *list = popup->property("contentItem").value<QQuickItem *>();
            auto *rows = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
            for (QQuickItem *row : rows ? rows->childItems() : QList<QQuickItem *>()) {
                if (row->property("text").toString() == text && row->isVisible())
                    found = row;
            }
            return found != nullptr;
        };
        if (!QTest::qWaitFor(find, BusyMachine::TimeoutMs) || !QuickClicks::waitUntilSettled(found))
            return nullptr;
        return found;
    }

    /// Waits until the window has shown two more frames: what the guard does at a frame is done by then.
    void twoFramesShown()
    {
        const QuickClicks::FrameCounter *counter = QuickClicks::FrameCounter::of(m_window.get());
        const int before = counter->frames();
        m_window->update();
        QTRY_VERIFY_WITH_TIMEOUT(counter->frames() >= before + 2 || (m_window->update(), false),
                                 BusyMachine::TimeoutMs);
    }

    /// Opens "menu" and puts the pointer on its entry "three"; where that is.
    QPoint pointAtOpenMenu()
    {
        CHECKED_OR_RETURN({}, open(QStringLiteral("menu")));
        QQuickItem *aimedAt = entry(QStringLiteral("menu"), QStringLiteral("three"));
        if (!aimedAt) {
            QTest::qFail("the menu shows no entry \"three\"", __FILE__, __LINE__);
            return {};
        }
        const QPoint point = middleOf(aimedAt);
        CHECKED_OR_RETURN({}, at(QTest::MouseMove, QPoint(1, 1)));
        CHECKED_OR_RETURN({}, at(QTest::MouseMove, point));
        return point;
    }

    static QPoint middleOf(const QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void at(QTest::MouseAction action, QPoint point)
    {
        QuickClicks::mouseAtWindowPoint(action, m_window.get(), point);
    }

    /// Opens the list of "box" and puts the pointer on its entry "three"; where that is.
    QPoint pointAtOpenList()
    {
        CHECKED_OR_RETURN({}, open(QStringLiteral("box")));
        QQuickItem *aimedAt = entry(QStringLiteral("box"), QStringLiteral("three"));
        if (!aimedAt) {
            QTest::qFail("the list shows no entry \"three\"", __FILE__, __LINE__);
            return {};
        }
        const QPoint point = middleOf(aimedAt);
        CHECKED_OR_RETURN({}, at(QTest::MouseMove, point));
        return point;
    }

private Q_SLOTS:
    void init()
    {
        QuickScene::show(&m_engine, scene, &m_window, [](QQuickWindow *window) { new PopupPressGuard(window); });
    }

    void cleanup() { m_window.reset(); }

    void aPopupClosedUnderThePointerKeepsTheNextPressThereFromWhatLiesBeneath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("closing");
        QTest::newRow("list of a disabled page") << "box" << "busy";
        QTest::newRow("list of a rebuilt page") << "rebuiltBox" << "rebuild";
        QTest::newRow("menu closed") << "menu" << "close";
    }

    void aPopupClosedUnderThePointerKeepsTheNextPressThereFromWhatLiesBeneath()
    {
        QFETCH(QString, kind);
        QFETCH(QString, closing);
        CHECKED(open(kind));
        QPointer<QObject> popup = popupOf(kind);
        QQuickItem *aimedAt = entry(kind, QStringLiteral("three"));
        QVERIFY(aimedAt);
        const QPoint point = middleOf(aimedAt);
        CHECKED(at(QTest::MouseMove, point));

        if (closing == QLatin1String("busy"))
            m_window->setProperty("busy", true);
        else if (closing == QLatin1String("rebuild"))
            named("rebuilt")->setProperty("active", false);
        else
            QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!popup || !popup->property("visible").toBool(), BusyMachine::TimeoutMs);
        m_window->setProperty("busy", false);
        named("rebuilt")->setProperty("active", true);

        // The click meant for the entry reaches nothing.
        CHECKED(at(QTest::MouseClick, point));
        // Test clicks are delivered before they return.
        QCOMPARE(pressesBeneath(), 0);
        if (kind != QLatin1String("menu"))
            QCOMPARE(named(kind)->property("currentIndex").toInt(), 0);
        // The next one is the user's, aimed at what shows there now.
        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(pressesBeneath(), 1);
    }

    void aPopupTheUserClosedLetsTheNextPressThrough_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("entry chosen") << "choose";
        QTest::newRow("Escape") << "escape";
    }

    void aPopupTheUserClosedLetsTheNextPressThrough()
    {
        QFETCH(QString, closing);
        CHECKED_INIT(const QPoint point, pointAtOpenList());
        QObject *popup = popupOf(QStringLiteral("box"));
        if (closing == QLatin1String("choose"))
            CHECKED(at(QTest::MouseClick, point));
        else
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), BusyMachine::TimeoutMs);
        QCOMPARE(named("box")->property("currentIndex").toInt(), closing == QLatin1String("choose") ? 2 : 0);
        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(pressesBeneath(), 1);
    }

    void aPointerThatLeftThePlaceLetsThePressThrough()
    {
        CHECKED_INIT(const QPoint point, pointAtOpenList());
        QObject *popup = popupOf(QStringLiteral("box"));
        m_window->setProperty("busy", true);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), BusyMachine::TimeoutMs);
        m_window->setProperty("busy", false);
        CHECKED(at(QTest::MouseMove, QPoint(380, 380)));
        CHECKED(at(QTest::MouseMove, point));
        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(pressesBeneath(), 1);
    }

    void aMenuThatWouldMoveUnderThePointerClosesWhereItShowedAndKeepsThePress_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("its holder moved down") << "moved";
        QTest::newRow("an entry above gone") << "entry gone";
    }

    /// The pointer on "three" of the held menu: moved down 64 px with its holder, "one" would come under
    /// the pointer; without "one", nothing would.
    void aMenuThatWouldMoveUnderThePointerClosesWhereItShowedAndKeepsThePress()
    {
        QFETCH(QString, change);
        QObject *held = named<QObject>(QStringLiteral("heldMenu"));
        QPoint point;
        CHECKED_INIT(const bool moved, movedUntilClosed(
            held, [&] { QMetaObject::invokeMethod(m_window.get(), "openHeldMenu"); },
            [&] {
                if (change == QLatin1String("moved")) {
                    named("holder")->setY(named("holder")->y() + 64);
                } else {
                    named("heldOne")->setVisible(false);
                    named("heldOne")->setHeight(0);
                }
            },
            &point));
        // Never shown anywhere but where the user saw it.
        QVERIFY(!moved);

        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(held->property("triggered").toInt(), 0);
        QCOMPARE(pressesBeneath(), 0);
        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(pressesBeneath(), 1);
    }

    void aRowMenuClosesWhenTheRowsOfItsListChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a row added below") << "rows.model.append({name: 'g'})";
        QTest::newRow("a row added above") << "rows.model.insert(0, {name: 'g'})";
        QTest::newRow("a row below removed") << "rows.model.remove(5)";
        QTest::newRow("rows moved") << "rows.model.move(0, 5, 1)";
        QTest::newRow("the rows all replaced") << "rows.model.clear(), rows.model.append({name: 'g'})";
    }

    /// The pointer on "three" of the menu of row "b", over row "e".
    void aRowMenuClosesWhenTheRowsOfItsListChange()
    {
        QFETCH(QString, change);
        QQuickItem *rows = named("rows");
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1));
        QVERIFY(row);
        QObject *rowMenu = row->findChild<QObject *>(QStringLiteral("rowMenu"));
        QPoint point;
        CHECKED_INIT(const bool moved, movedUntilClosed(
            rowMenu, [&] { QMetaObject::invokeMethod(row, "openMenu"); },
            [&] {
                QQmlExpression edit(qmlContext(rows), rows, change);
                edit.evaluate();
                QVERIFY2(!edit.hasError(), qPrintable(edit.error().toString()));
            },
            &point));
        QVERIFY(!moved);

        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(rows->property("triggered").toInt(), 0);
        QCOMPARE(rows->property("presses").toInt(), 0);
        QCOMPARE(pressesBeneath(), 0);
    }

    void thePressAfterAMenuWentUnderThePointer_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("kept");
        // Closed by the program: a press right then, where the pointer rested, was aimed at the menu.
        QTest::newRow("at once") << "program" << "" << true;
        QTest::newRow("the pointer wobbling") << "program" << "wobble" << true;
        // The user saw it go and aims anew.
        QTest::newRow("after the kept time") << "program" << "kept time" << false;
        QTest::newRow("after the pointer moved") << "program" << "move" << false;
        QTest::newRow("after the pointer moved within the menu's place") << "program" << "small move" << false;
        // Qt Quick Controls close it on the shortcut that Escape's ShortcutOverride leads to.
        QTest::newRow("closed with Escape") << "escape" << "" << false;
    }

    /// "menu" closed under the pointer resting on its entry "three", then a click there or where the pointer went.
    void thePressAfterAMenuWentUnderThePointer()
    {
        QFETCH(QString, closing);
        QFETCH(QString, before);
        QFETCH(bool, kept);
        if (closing == QLatin1String("escape")) {
            // A pop-up takes Escape as a shortcut of its window, which must have the keys.
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get(), BusyMachine::TimeoutMs));
        }
        CHECKED_INIT(QPoint point, pointAtOpenMenu());
        const auto closed = std::chrono::steady_clock::now();
        if (closing == QLatin1String("escape"))
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            QMetaObject::invokeMethod(menu(), "close");
        // Closed at once, either way: Escape goes to the menu before keyClick() returns.
        QVERIFY(!menu()->property("opened").toBool());

        if (before == QLatin1String("wobble")) {
            point += QPoint(1, 1);
            CHECKED(at(QTest::MouseMove, point));
        } else if (before == QLatin1String("small move")) {
            point += QPoint(20, 0);
            CHECKED(at(QTest::MouseMove, point));
        } else if (before == QLatin1String("move")) {
            CHECKED(at(QTest::MouseMove, QPoint(380, 380)));
            CHECKED(at(QTest::MouseMove, point));
        } else if (before == QLatin1String("kept time")) {
            QTest::qWait(int(PopupPressGuard::KeptPressTime.count()) + 100);
        }
        CHECKED(at(QTest::MouseClick, point));
        // A machine too busy to press within the kept time tells nothing of a press within it.
        if (kept && std::chrono::steady_clock::now() - closed >= PopupPressGuard::KeptPressTime)
            QSKIP("the press took longer than the kept time");
        QCOMPARE(pressesBeneath(), kept ? 0 : 1);
    }

    void somethingOpenedOverTheOpenerOfAMenuClosesIt_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("takenBy");
        QTest::newRow("a message over the window") << "message" << "message";
        QTest::newRow("a modal dialog") << "dialog" << "dialog";
        QTest::newRow("a page") << "page" << "pushedPage";
        // The modal window takes the window's input: the press reaches none of it.
        QTest::newRow("a modal window") << "window" << "";
        // Not over the item the menu was opened from: the menu stays, and its entry runs.
        QTest::newRow("something elsewhere") << "elsewhere" << "heldMenu";
    }

    /// The menu of "holder" open, the pointer on its entry "one"; something opens, and the click there follows.
    void somethingOpenedOverTheOpenerOfAMenuClosesIt()
    {
        QFETCH(QString, opened);
        QFETCH(QString, takenBy);
        QObject *held = named<QObject>(QStringLiteral("heldMenu"));
        QMetaObject::invokeMethod(m_window.get(), "openHeldMenu");
        QTRY_VERIFY_WITH_TIMEOUT(held->property("opened").toBool(), BusyMachine::TimeoutMs);
        QQuickItem *aimedAt = entryOf(held, QStringLiteral("one"));
        QVERIFY(aimedAt);
        const QPoint point = middleOf(aimedAt);
        CHECKED(at(QTest::MouseMove, QPoint(1, 1)));
        CHECKED(at(QTest::MouseMove, point));

        QWindow modal;
        if (opened == QLatin1String("window")) {
            modal.setModality(Qt::ApplicationModal);
            modal.resize(100, 100);
            // Qt blocks the other windows as it shows a modal one.
            modal.show();
        } else {
            if (opened == QLatin1String("message") || opened == QLatin1String("elsewhere"))
                named(opened)->setVisible(true);
            else if (opened == QLatin1String("dialog"))
                QMetaObject::invokeMethod(named<QObject>(QStringLiteral("dialog")), "open");
            else
                QMetaObject::invokeMethod(m_window.get(), "pushPage");
            // The guard looks at each frame as it is laid out.
            CHECKED(twoFramesShown());
        }
        QCOMPARE(held->property("opened").toBool(), takenBy == QLatin1String("heldMenu"));

        CHECKED(at(QTest::MouseClick, point));
        QCOMPARE(held->property("triggered").toInt(), takenBy == QLatin1String("heldMenu") ? 1 : 0);
        for (const char *taker : {"message", "dialog", "pushedPage", "beneath", "elsewhere"}) {
            const QObject *counting = named<QObject>(QLatin1String(taker));
            QCOMPARE(counting ? counting->property("presses").toInt() : 0, takenBy == QLatin1String(taker) ? 1 : 0);
        }
    }

    void somethingOpenedWhereAListClosedTakesThePress_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("takenBy");
        QTest::newRow("a message shown") << "message" << "message";
        QTest::newRow("a dialog opened") << "dialog" << "dialog";
        QTest::newRow("a page opened") << "page" << "pushedPage";
        QTest::newRow("a key pressed") << "key" << "beneath";
        // The cover of a long operation, gone again: the press was aimed at the list.
        QTest::newRow("a cover shown and gone") << "cover" << "";
    }

    /// The list of "box" closed by the program, under the pointer on its entry "three".
    void somethingOpenedWhereAListClosedTakesThePress()
    {
        QFETCH(QString, since);
        QFETCH(QString, takenBy);
        CHECKED_INIT(const QPoint point, pointAtOpenList());
        QObject *list = popupOf(QStringLiteral("box"));
        QQuickItem *message = named("message");
        // Opened, as a refusal's message is, in the moment the list closes.
        if (since == QLatin1String("message") || since == QLatin1String("cover"))
            message->setVisible(true);
        else if (since == QLatin1String("dialog"))
            QMetaObject::invokeMethod(named<QObject>(QStringLiteral("dialog")), "open");
        else if (since == QLatin1String("page"))
            QMetaObject::invokeMethod(m_window.get(), "pushPage");
        m_window->setProperty("busy", true);
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("visible").toBool(), BusyMachine::TimeoutMs);
        m_window->setProperty("busy", false);
        if (since == QLatin1String("cover"))
            message->setVisible(false);
        else if (since == QLatin1String("key"))
            QTest::keyClick(m_window.get(), Qt::Key_A);

        CHECKED(at(QTest::MouseClick, point));
        for (const char *taker : {"message", "dialog", "pushedPage", "beneath"}) {
            const QObject *counting = named<QObject>(QLatin1String(taker));
            QCOMPARE(counting ? counting->property("presses").toInt() : 0, takenBy == QLatin1String(taker) ? 1 : 0);
        }
        QCOMPARE(named("box")->property("currentIndex").toInt(), 0);
    }

    /// The program guards the pop-ups of its main window (its only window) that
    /// close on a press beside them: every list box and menu must be one.
    void everyListBoxAndMenuIsAPopupOfTheWindow()
    {
        QStringList windows;
        QStringList offTheGuard;
        int popups = 0;
        QList<QmlSourceWalk::Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
            const QString base = baseTypeOf(element.type);
            if (base == QLatin1String("Window") || base == QLatin1String("ApplicationWindow"))
                windows.append(element.file);
            if (base != QLatin1String("ComboBox") && base != QLatin1String("Menu"))
                continue;
            ++popups;
            // A pop-up of its own, one that does not close on a press beside it,
            // or one shown elsewhere would slip past the guard.
            for (const char *binding : {"popup", "closePolicy", "modal", "parent", "popup.closePolicy",
                                        "popup.modal", "popup.parent"}) {
                if (element.bindings.contains(QLatin1String(binding)))
                    offTheGuard << element.where() + QLatin1Char(' ') + QLatin1String(binding);
            }
        }
        QVERIFY2(popups > 20, qPrintable(QString::number(popups)));
        QCOMPARE(windows, QStringList{QStringLiteral(":/qml/main.qml")});
        QVERIFY2(offTheGuard.isEmpty(), qPrintable(offTheGuard.join(QLatin1Char('\n'))));
    }

    /**
     * Every menu of the pages is the menu of a row of a list, which closes
     * when the list's rows change: a row menu naming its list, a list of its
     * own file. The window's own menus, opened over the map, are the only others.
     */
    void everyMenuOfAPageIsARowMenu()
    {
        QStringList others;
        int rowMenus = 0;
        QList<QmlSourceWalk::Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        // The lists of each file, by their ids.
        QHash<QString, QSet<QString>> lists;
        for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
            if (baseTypeOf(element.type) == QLatin1String("ListView") && element.bindings.contains(QStringLiteral("id")))
                lists[element.file].insert(element.bindings.value(QStringLiteral("id")).trimmed());
        }
        for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
            if (baseTypeOf(element.type) != QLatin1String("Menu") || isRootOfItsFile(element))
                continue;
            if (element.type == QLatin1String("RowMenu")) {
                ++rowMenus;
                const QString list = element.bindings.value(QStringLiteral("listView")).trimmed();
                if (list.isEmpty())
                    others << element.where() + QStringLiteral(" names no list");
                else if (!lists.value(element.file).contains(list))
                    others << element.where() + QStringLiteral(" names \"%1\", no list of its file").arg(list);
            } else if (element.file != QLatin1String(":/qml/main.qml")) {
                others << element.where();
            }
        }
        QVERIFY2(rowMenus >= 5, qPrintable(QString::number(rowMenus)));
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPopupPressGuard)
#include "tst_popuppressguard.moc"
