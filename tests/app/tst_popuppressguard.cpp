// The pop-up guard on a window of its own under Xvfb: a list box's list or a
// menu that the program closes under the pointer (its page disabled, its page
// rebuilt, closed outright) keeps the next press at that place, meant for
// it, from what lies beneath; one that the user closed, or a pointer that
// left the place, lets presses through as before. And the interface's
// sources: every list box and menu is a pop-up of the main window, on which
// the program installs the guard, that closes on a press beside it.

#include "BusyMachine.h"
#include "QmlSourceWalk.h"
#include "QuickClicks.h"
#include "QuickScene.h"

#include <PopupPressGuard.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// "beneath" lies under everything and counts the presses that reach it. The
// list box "box" sits on a page that the window disables while it is busy,
// "rebuiltBox" on one that a loader makes anew; "menu" is a pop-up menu.
const char scene[] = R"(
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12

Window {
    id: window
    width: 400
    height: 400
    visible: true

    property bool busy: false

    function openMenu() { menu.popup(40, 150) }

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

    /// Opens the pop-up of @p kind as the user does, or as the program opens a menu at a place.
    void open(const QString &kind)
    {
        if (kind == QLatin1String("menu"))
            QMetaObject::invokeMethod(m_window.get(), "openMenu");
        else
            QuickClicks::click(named(kind));
        QTRY_VERIFY_WITH_TIMEOUT(popupOf(kind)->property("opened").toBool(), BusyMachine::TimeoutMs);
    }

    /// The entry of the open pop-up of @p kind whose text is @p text, waited for and at rest.
    QQuickItem *entry(const QString &kind, const QString &text)
    {
        QQuickItem *found = nullptr;
        const auto find = [&] {
            auto *list = popupOf(kind)->property("contentItem").value<QQuickItem *>();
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
        open(QStringLiteral("box"));
        QQuickItem *aimedAt = entry(QStringLiteral("box"), QStringLiteral("three"));
        if (!aimedAt) {
            QTest::qFail("the list shows no entry \"three\"", __FILE__, __LINE__);
            return {};
        }
        const QPoint point = middleOf(aimedAt);
        at(QTest::MouseMove, point);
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
        open(kind);
        QPointer<QObject> popup = popupOf(kind);
        QQuickItem *aimedAt = entry(kind, QStringLiteral("three"));
        QVERIFY(aimedAt);
        const QPoint point = middleOf(aimedAt);
        at(QTest::MouseMove, point);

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
        at(QTest::MouseClick, point);
        // Test clicks are delivered before they return.
        QCOMPARE(pressesBeneath(), 0);
        if (kind != QLatin1String("menu"))
            QCOMPARE(named(kind)->property("currentIndex").toInt(), 0);
        // The next one is the user's, aimed at what shows there now.
        at(QTest::MouseClick, point);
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
        const QPoint point = pointAtOpenList();
        QVERIFY(!QTest::currentTestFailed());
        QObject *popup = popupOf(QStringLiteral("box"));
        if (closing == QLatin1String("choose"))
            at(QTest::MouseClick, point);
        else
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), BusyMachine::TimeoutMs);
        QCOMPARE(named("box")->property("currentIndex").toInt(), closing == QLatin1String("choose") ? 2 : 0);
        at(QTest::MouseClick, point);
        QCOMPARE(pressesBeneath(), 1);
    }

    void aPointerThatLeftThePlaceLetsThePressThrough()
    {
        const QPoint point = pointAtOpenList();
        QVERIFY(!QTest::currentTestFailed());
        QObject *popup = popupOf(QStringLiteral("box"));
        m_window->setProperty("busy", true);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), BusyMachine::TimeoutMs);
        m_window->setProperty("busy", false);
        at(QTest::MouseMove, QPoint(380, 380));
        at(QTest::MouseMove, point);
        at(QTest::MouseClick, point);
        QCOMPARE(pressesBeneath(), 1);
    }

    /// The program guards the pop-ups of its main window (its only window) that
    /// close on a press beside them: every list box and menu must be one.
    void everyListBoxAndMenuIsAPopupOfTheWindow()
    {
        const QList<QmlSourceWalk::Element> &elements = QmlSourceWalk::interfaceElementsOnce();
        // The interface's own components, by the type of their root element.
        QHash<QString, QString> rootTypes;
        for (const QmlSourceWalk::Element &element : elements) {
            const QString component = element.file.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
            if (!rootTypes.contains(component))
                rootTypes.insert(component, element.type);
        }
        const std::function<QString(const QString &)> baseOf = [&](const QString &type) {
            const QString root = rootTypes.value(type);
            return root.isEmpty() || root == type ? type : baseOf(root);
        };
        QStringList windows;
        QStringList offTheGuard;
        int popups = 0;
        for (const QmlSourceWalk::Element &element : elements) {
            const QString base = baseOf(element.type);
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
};

QTEST_MAIN(TestPopupPressGuard)
#include "tst_popuppressguard.moc"
