// The second-press guard on a window of its own under Xvfb: controls that
// hide or disable themselves, or bring something up over them, when clicked,
// pressed twice at one place in the ways a hand presses twice; what the
// second press reaches, counted by the controls and by the area under them.
// A button of the controls that stays takes both presses as clicks. And the
// interface's sources: the main window, on which the program installs the
// guard, is the only window they make, and only their mouse areas handle
// double-clicks.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "QmlSourceWalk.h"
#include "QuickClicks.h"
#include "QuickScene.h"

#include <SecondPressGuard.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <memory>

namespace {

// Every area counts its presses and clicks. Under all of them but "plain"
// lies "beneath", which takes what the others leave. "hiding", "disabling" and "covering"
// end what they are on, as the buttons of a closing view or menu do;
// "renewing" is shown anew; "staying" stays.
const char scene[] = R"(
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12

Window {
    width: 400
    height: 300
    visible: true

    component Counting: MouseArea {
        property int presses: 0
        property int clicks: 0
        property int doubleClicks: 0
        onPressed: ++presses
        onClicked: ++clicks
        onDoubleClicked: ++doubleClicks
    }

    Counting {
        objectName: "beneath"
        anchors.fill: parent
        anchors.bottomMargin: 60
    }
    Counting {
        objectName: "hiding"
        x: 20; y: 20; width: 100; height: 40
        onClicked: visible = false
    }
    Counting {
        objectName: "disabling"
        x: 140; y: 20; width: 100; height: 40
        onClicked: enabled = false
    }
    Counting {
        objectName: "covering"
        x: 260; y: 20; width: 100; height: 40
        onClicked: cover.visible = true
    }
    Counting {
        objectName: "staying"
        x: 20; y: 100; width: 100; height: 40
    }
    // A button of the controls that stays, as a zoom button does.
    Button {
        objectName: "stayingButton"
        property int presses: 0
        property int clicks: 0
        property int doubleClicks: 0
        x: 260; y: 100; width: 100; height: 40
        focusPolicy: Qt.NoFocus
        onPressed: ++presses
        onClicked: ++clicks
        onDoubleClicked: ++doubleClicks
    }
    // Shows something new in itself, as a dialog shows its next question.
    Counting {
        objectName: "renewing"
        x: 140; y: 100; width: 100; height: 40
        onClicked: {
            visible = false
            visible = true
        }
    }
    // Declared before what it covers, stacked over it by its z.
    Counting {
        id: cover
        objectName: "cover"
        z: 1
        visible: false
        x: 250; y: 10; width: 120; height: 60
    }
    // Beside "beneath", over nothing that takes a press: a press here reaches no area at first.
    Rectangle {
        objectName: "plain"
        x: 20; y: 250; width: 100; height: 40
        Counting {
            id: late
            objectName: "late"
            anchors.fill: parent
            visible: false
        }
    }
}
)";

} // namespace

class TestSecondPressGuard : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem *area(const QString &name) const { return m_window->findChild<QQuickItem *>(name); }
    int count(const QString &name, const char *what) const { return area(name)->property(what).toInt(); }
    QPoint middleOf(const QString &name) const
    {
        QQuickItem *item = area(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    static int doubleClickTime() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    /// A click at @p point whose press comes @p afterRelease ms after the release of the click before.
    void clickAfter(QPoint point, int afterRelease)
    {
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - afterRelease;
        QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window.get(), point);
    }

private Q_SLOTS:
    void init()
    {
        CHECKED(QuickScene::show(&m_engine, scene, &m_window, [](QQuickWindow *window) { new SecondPressGuard(window); }));
        QVERIFY(doubleClickTime() >= 100);
    }

    void cleanup() { m_window.reset(); }

    void aSecondPressReachesNothingThatTookTheFirstOnesPlace_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("appeared");
        QTest::newRow("hidden") << "hiding" << "beneath";
        QTest::newRow("disabled") << "disabling" << "beneath";
        QTest::newRow("covered") << "covering" << "cover";
    }
    void aSecondPressReachesNothingThatTookTheFirstOnesPlace()
    {
        QFETCH(QString, control);
        QFETCH(QString, appeared);
        // A double-click, then once more within the double-click time of the kept click: a hand hammering.
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseDClick, m_window.get(), middleOf(control)));
        CHECKED(clickAfter(middleOf(control), doubleClickTime() / 2));
        QCOMPARE(count(control, "clicks"), 1);
        QCOMPARE(count(control, "presses"), 1);
        QCOMPARE(count(appeared, "presses"), 0);
        QCOMPARE(count(appeared, "clicks"), 0);
        QCOMPARE(count(appeared, "doubleClicks"), 0);
    }

    void whatIsShownAnewTakesNoPressOfTheSameGesture()
    {
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseDClick, m_window.get(), middleOf("renewing")));
        QCOMPARE(count("renewing", "presses"), 1);
        QCOMPARE(count("renewing", "doubleClicks"), 0);
        CHECKED(clickAfter(middleOf("renewing"), doubleClickTime() / 2));
        QCOMPARE(count("renewing", "presses"), 1);
        CHECKED(clickAfter(middleOf("renewing"), doubleClickTime()));
        QCOMPARE(count("renewing", "presses"), 2);
        QCOMPARE(count("beneath", "presses"), 0);
    }

    void aControlThatStaysTakesBothPresses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("counted");
        QTest::addColumn<int>("doubleClicks");
        // A mouse area takes the second press and the double-click (a row double-clicked opens); a
        // button of the controls takes the second press as a click of its own (a zoom button zooms twice).
        QTest::newRow("mouse area") << "staying" << QByteArray("presses") << 1;
        QTest::newRow("button of the controls") << "stayingButton" << QByteArray("clicks") << 0;
    }
    void aControlThatStaysTakesBothPresses()
    {
        QFETCH(QString, control);
        QFETCH(QByteArray, counted);
        QFETCH(int, doubleClicks);
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseDClick, m_window.get(), middleOf(control)));
        QCOMPARE(count(control, counted.constData()), 2);
        QCOMPARE(count(control, "doubleClicks"), doubleClicks);
        CHECKED(clickAfter(middleOf(control), 1));
        QCOMPARE(count(control, counted.constData()), 3);
        QCOMPARE(count("beneath", "presses"), 0);
    }

    void whatAppearedTakesPressesOfANewGesture_data()
    {
        QTest::addColumn<int>("afterRelease");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("once the double-click time is over") << doubleClickTime() << QPoint();
        QTest::newRow("long after") << 10 * doubleClickTime() << QPoint();
        const int beside = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 1;
        QTest::newRow("beside the first press") << 1 << QPoint(beside, 0);
        QTest::newRow("above the first press") << 1 << QPoint(0, -beside);
    }
    void whatAppearedTakesPressesOfANewGesture()
    {
        QFETCH(int, afterRelease);
        QFETCH(QPoint, offset);
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window.get(), middleOf("covering")));
        CHECKED(clickAfter(middleOf("covering") + offset, afterRelease));
        QCOMPARE(count("covering", "clicks"), 1);
        QCOMPARE(count("cover", "clicks"), 1);
    }

    void aDragIsNoClickThatASecondPressFollows()
    {
        const QPoint start = middleOf("covering");
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MousePress, m_window.get(), start));
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window.get(), start + QPoint(30, 10)));
        // Released away from the press, still on the area: the area clicks.
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseRelease, m_window.get(), start + QPoint(30, 10)));
        QTRY_VERIFY(area("cover")->isVisible());
        CHECKED(clickAfter(start, 1));
        QCOMPARE(count("cover", "presses"), 1);
    }

    void aPressThatNoItemTookLetsNothingNewTakeTheNext()
    {
        // Nothing takes the first press; what appears there meanwhile does not get the second.
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window.get(), middleOf("plain")));
        QCOMPARE(count("beneath", "presses"), 0);
        area("late")->setVisible(true);
        CHECKED(clickAfter(middleOf("plain"), 1));
        QCOMPARE(count("late", "presses"), 0);
        // The next gesture reaches it.
        CHECKED(clickAfter(middleOf("plain"), doubleClickTime()));
        QCOMPARE(count("late", "presses"), 1);
    }

    void onlyMouseAreasHandleDoubleClicks()
    {
        // The guard tells no button of the controls of a double-click (its second press is a click of its
        // own): a handler of a button's doubleClicked would never run.
        QStringList handlers;
        QList<QmlSourceWalk::Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
            if (element.bindings.contains(QStringLiteral("onDoubleClicked"))
                && element.type != QLatin1String("MouseArea"))
                handlers.append(element.where());
        }
        QVERIFY2(handlers.isEmpty(), qPrintable(handlers.join(QStringLiteral(", "))));
    }

    void theMainWindowIsTheInterfacesOnlyWindow()
    {
        // Presses in a window of another file would reach no guard.
        QStringList windows;
        QList<QmlSourceWalk::Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
            if (element.type == QLatin1String("Window") || element.type == QLatin1String("ApplicationWindow"))
                windows.append(element.file);
        }
        QCOMPARE(windows, QStringList{QStringLiteral(":/qml/main.qml")});
    }
};

QTEST_MAIN(TestSecondPressGuard)
#include "tst_secondpressguard.moc"
