/*
 * Loads a small QML page into a window, attaches a StylePalette to it and checks the colours that
 * the controls of its list rows report. Each data row picks a style and whether three further rows
 * are made while the page is disabled or after it is enabled again. The stale state is checked
 * before and after renewStaleControls(), and then the palettes of the ticks and buttons are
 * compared with the one the style gives.
 */
#include "StylePalette.h"

#include <GlobalAppStyle.h>
#include <QmlWarningGuard.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// A page like the window's: disabled while a long operation runs, its rows
// in a list inside a control; addRows() adds rows and makes them at once,
// as a list does when the row it follows moves.
const char *const PageSource = R"(
import QtQuick 2.12
import QtQuick.Controls 2.12

ApplicationWindow {
    width: 400
    height: 400
    visible: true
    property bool busy: false
    property alias list: rows

    function addRows(count) {
        for (var row = 0; row < count; ++row)
            rowModel.insert(0, {"name": "Row " + rowModel.count})
        rows.currentIndex = rowModel.count - 1
    }

    ListModel { id: rowModel }
    Item {
        anchors.fill: parent
        enabled: !busy
        Control {
            anchors.fill: parent
            contentItem: ListView {
                id: rows
                model: rowModel
                delegate: Item {
                    objectName: "row"
                    width: 400
                    height: 40
                    CheckBox { objectName: "rowTick"; text: model.name }
                    Button { objectName: "rowButton"; x: 200; text: "Open" }
                    // Disabled on its own: it keeps the disabled colours.
                    Button { objectName: "rowDisabledButton"; x: 300; text: "Off"; enabled: false }
                }
            }
        }
    }
}
)";

// Walks the visual tree breadth first through childItems(), because a list's rows hang there and
// need not be QObject children of the window's content. The start item is tested too, and must not
// be null.
QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &name)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{from};
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeFirst();
        if (next->objectName() == name)
            found << next;
        pending += next->childItems();
    }
    return found;
}

} // namespace

class TestStylePalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void controlsMadeWhileDisabledShowTheirColoursOnceEnabled_data()
    {
        QTest::addColumn<int>("style");
        // The style travels as an int and is cast back in the test, so the enum needs no metatype
        // declaration here.
        QTest::addColumn<bool>("madeWhileBusy");
        QTest::newRow("light, rows made while the page waits") << int(GlobalAppStyle::LightStyle) << true;
        QTest::newRow("dark, rows made while the page waits") << int(GlobalAppStyle::DarkStyle) << true;
        // The counter-case: rows made on the enabled page must not be reported as stale.
        QTest::newRow("light, rows made on the enabled page") << int(GlobalAppStyle::LightStyle) << false;
    }

    void controlsMadeWhileDisabledShowTheirColoursOnceEnabled()
    {
        QFETCH(int, style);
        QFETCH(bool, madeWhileBusy);
        // Declared before the engine and so destroyed after it: the StylePalette made below is
        // given a pointer to this object.
        GlobalAppStyle appStyle(static_cast<GlobalAppStyle::AppStyle>(style));
        QQmlApplicationEngine engine;
        QmlWarningGuard::watch(&engine);
        engine.loadData(PageSource);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        auto *palette = new StylePalette(&appStyle, window);
        // An untyped parameter of a QML function is a QVariant to the meta-object system, hence
        // the Q_ARG type.
        QMetaObject::invokeMethod(window, "addRows", Q_ARG(QVariant, 2));
        // These rows already hold a button that is disabled on its own, so this also checks that
        // such a button does not count as stale.
        QVERIFY(!StylePalette::hasStaleControl(window->contentItem()));

        window->setProperty("busy", true);
        if (madeWhileBusy)
            QMetaObject::invokeMethod(window, "addRows", Q_ARG(QVariant, 3));
        window->setProperty("busy", false);
        if (!madeWhileBusy)
            QMetaObject::invokeMethod(window, "addRows", Q_ARG(QVariant, 3));
        // 2 + 3 rows of 40 pixels take 200 of the window's 400, so the list creates them all; rows
        // beyond its height might never be made.
        QTRY_COMPARE(itemsNamed(window->contentItem(), QStringLiteral("row")).size(), 5);
        // Qt hands the rows made while the page waited the disabled colour group.
        QCOMPARE(StylePalette::hasStaleControl(window->contentItem()), madeWhileBusy);

        palette->renewStaleControls();
        QVERIFY(!StylePalette::hasStaleControl(window->contentItem()));
        const QPalette shown = StylePalette::paletteOf(appStyle);
        for (const QString &name : {QStringLiteral("rowTick"), QStringLiteral("rowButton")}) {
            for (QQuickItem *control : itemsNamed(window->contentItem(), name)) {
                const QPalette drawn = control->property("palette").value<QPalette>();
                // color() without a group reads the palette's current group, so a control still in
                // the disabled group would give its disabled colour here.
                QCOMPARE(drawn.color(QPalette::Base), shown.color(QPalette::Active, QPalette::Base));
                QCOMPARE(drawn.color(QPalette::ButtonText), shown.color(QPalette::Active, QPalette::ButtonText));
            }
        }
        // Renewing must not make everything active: a button with enabled: false still shows the
        // disabled text colour.
        for (QQuickItem *control : itemsNamed(window->contentItem(), QStringLiteral("rowDisabledButton"))) {
            const QPalette drawn = control->property("palette").value<QPalette>();
            QCOMPARE(drawn.color(QPalette::ButtonText), shown.color(QPalette::Disabled, QPalette::ButtonText));
        }
    }
};

QTEST_MAIN(TestStylePalette)
#include "tst_stylepalette.moc"
