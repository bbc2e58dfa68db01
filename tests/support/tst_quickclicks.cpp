// The one path of the tests' clicks: a row far below a list's end is
// scrolled in whole and clicked, a control sliding in from outside the window
// is clicked where it comes to rest, and a control or a point of the window
// outside it fails the test naming it and gets no press (a child run of this
// program, whose verdict is read).

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "ChildTestRun.h"
#include "QuickClicks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>

#include <memory>

namespace {

/// A window of 200 x 200: a list of 50 rows of 40 that counts clicks per
/// row, a button below the window's edge, and one beyond its right edge
/// that slides in when its place changes.
const QByteArray scene = R"(
import QtQuick 2.15

Item {
    width: 200
    height: 200
    property var rowClicks: []
    property int beyondClicks: 0
    property int slidingClicks: 0

    ListView {
        objectName: "list"
        width: 100
        height: 200
        clip: true
        // Every row made, also those far below the end shown.
        cacheBuffer: 4000
        model: 50
        delegate: Rectangle {
            objectName: "row" + index
            width: 100
            height: 40
            MouseArea {
                anchors.fill: parent
                onClicked: rowClicks = rowClicks.concat([index])
            }
        }
    }
    Rectangle {
        objectName: "beyond"
        x: 120
        y: 400
        width: 40
        height: 40
        MouseArea {
            anchors.fill: parent
            onClicked: beyondClicks++
        }
    }
    Rectangle {
        objectName: "sliding"
        x: 300
        y: 80
        width: 40
        height: 40
        Behavior on x { NumberAnimation { duration: 800 } }
        MouseArea {
            anchors.fill: parent
            onClicked: slidingClicks++
        }
    }
}
)";

} // namespace

class TestQuickClicks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;

    QQuickItem *root() const { return m_view->rootObject(); }
    /// The item named @p name in the window's item tree, the rows a list made included.
    QQuickItem *item(const char *name) const
    {
        QList<QQuickItem *> pending = {root()};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String(name))
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }


private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        QQmlComponent component(m_view->engine());
        component.setData(scene, QUrl(QStringLiteral("qrc:/Scene.qml")));
        m_view->setContent(component.url(), &component, component.create());
        QVERIFY(root());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), BusyMachine::TimeoutMs));
    }

    void cleanup() { m_view.reset(); }

    void aRowBelowTheListsEndIsScrolledInWholeAndClicked()
    {
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = item("row40")));
        QVERIFY(!QuickClicks::reachProblem(row, QPointF(50, 20), QuickClicks::Reach::InViewAtRest).isEmpty());
        CHECKED(QuickClicks::click(row));
        QTRY_COMPARE(root()->property("rowClicks").toList(), QVariantList{40});
        const QRectF shown = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        QVERIFY2(QRectF(0, 0, 100, 200).contains(shown), qPrintable(QStringLiteral("the row shows at %1").arg(shown.y())));
    }

    void aControlSlidingInIsClickedWhereItRests()
    {
        // Through the property, as QML sets it, so that its Behavior slides it.
        item("sliding")->setProperty("x", 140);
        QVERIFY(item("sliding")->x() > 200);
        CHECKED(QuickClicks::click(item("sliding")));
        QCOMPARE(item("sliding")->x(), 140.0);
        QTRY_COMPARE(root()->property("slidingClicks").toInt(), 1);
    }

    void aPressOutsideTheWindowFailsNamingIt_data()
    {
        QTest::addColumn<QByteArray>("child");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("a control") << QByteArray("clickBeyondTheWindow")
                                   << "cannot press the mouse on beyond: its point (140, 420) lies outside the "
                                      "window (200 x 200)"
                                   << "beyond clicked 0 times";
        // Where the sliding control waits beyond the right edge, before it slides in.
        QTest::newRow("a point of the window") << QByteArray("pressAtAWindowPointBeyondIt")
                                               << "cannot press the mouse on the window: its point (320, 100) lies "
                                                  "outside the window (200 x 200)"
                                               << "sliding clicked 0 times";
    }

    /// The press fails the test at once, naming its target and the point, and sends nothing.
    void aPressOutsideTheWindowFailsNamingIt()
    {
        QFETCH(QByteArray, child);
        QFETCH(QString, failure);
        QFETCH(QString, pressed);
        const auto [exitCode, output] = runChildTest(child.constData(), "QUICKCLICKS_CHILD");
        QVERIFY2(output.contains(failure),
                 qPrintable(QStringLiteral("a press outside the window does not fail naming its target:\n") + output));
        QVERIFY2(output.contains(pressed),
                 qPrintable(QStringLiteral("a press outside the window reached an item:\n") + output));
        QVERIFY2(exitCode != 0, qPrintable(output));
    }

    /// Run alone by aPressOutsideTheWindowFailsNamingIt(), whose verdict it is.
    void clickBeyondTheWindow()
    {
        if (!qEnvironmentVariableIsSet("QUICKCLICKS_CHILD"))
            QSKIP("run by aPressOutsideTheWindowFailsNamingIt()");
        QuickClicks::click(item("beyond"));
        QTest::qWait(100);
        qInfo("beyond clicked %d times", root()->property("beyondClicks").toInt());
    }

    /// Run alone by aPressOutsideTheWindowFailsNamingIt(), whose verdict it is.
    void pressAtAWindowPointBeyondIt()
    {
        if (!qEnvironmentVariableIsSet("QUICKCLICKS_CHILD"))
            QSKIP("run by aPressOutsideTheWindowFailsNamingIt()");
        QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_view.get(), QPoint(320, 100));
        QTest::qWait(100);
        qInfo("sliding clicked %d times", root()->property("slidingClicks").toInt());
    }
};

QTEST_MAIN(TestQuickClicks)
#include "tst_quickclicks.moc"
