// The guard that fails window tests on QML warnings: which lines it takes for
// the interface's, and that a script error in a test function really fails
// that test (a child run of this program, whose verdict is read).

#include "ChildTestRun.h"
#include "QmlWarningGuard.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// Checks the guard on two levels: its two classifying functions directly, with tables of sample
// lines, and its effect on a running test through a child process. The child slots hold the QML
// under test and skip themselves in a normal run. The parent tests start this same program again
// for one such slot, with an environment variable set, and judge its exit code and output. In this
// way a failure that is wanted stays inside the child and does not fail this run.
class TestQmlWarningGuard : public QObject
{
    Q_OBJECT

    /// Runs this program on @p function alone; its exit code and output.
    static std::pair<int, QString> runChild(const char *function)
    {
        // The name must match the variable that the child slots look for, or they would skip
        // themselves in the child too.
        return runChildTest(function, "QMLWARNINGGUARD_CHILD");
    }

    /// Runs @p source as a component with the guard installed.
    static void runQml(const QByteArray &source)
    {
        // Comes before the component is created, because a binding error is reported during
        // creation.
        QmlWarningGuard::install();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The source comes from memory; the address serves as the file name in warnings, and
        // aScriptErrorFailsTheTestFunction() looks for it.
        component.setData(source, QUrl(QStringLiteral("qrc:/qml/Probe.qml")));
        std::unique_ptr<QObject> object(component.create());
        // An error in a binding does not stop the creation, so an object is expected in both child
        // slots.
        QVERIFY(object);
    }

private Q_SLOTS:
    // A line counts as QML's by its category, or by a QML or script file named at its start.
    void tellsQmlLinesFromOthers_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("qml");
        QTest::newRow("type error") << "default" << ""
                                    << "qrc:/qml/pages/MapsManagerPage.qml:165: TypeError: Cannot read property 'isOnlineMap' of null"
                                    << true;
        QTest::newRow("unassignable value") << "default" << ""
                                            << "qrc:/qml/components/MainMenuItem.qml:98:9: Unable to assign [undefined] to QString"
                                            << true;
        QTest::newRow("file url") << "default" << "" << "file:///tmp/x/Page.qml:3: ReferenceError: a is not defined" << true;
        QTest::newRow("script file") << "default" << "" << "qrc:/qml/util.js:12: Error: boom" << true;
        // A QML message without a known file starts with this placeholder in place of an address.
        QTest::newRow("no file") << "default" << "" << "<Unknown File>: Cannot assign to non-existent property" << true;
        QTest::newRow("console.warn") << "qml" << "qrc:/qml/main.qml" << "text gone" << true;
        QTest::newRow("console.error in script") << "js" << "" << "oops" << true;
        QTest::newRow("native warning") << "default" << "GlobalMapHandler.cpp" << "Could not open the map file" << false;
        // The address stands inside the text and not at its start, so the line is not taken for
        // one of the interface's.
        QTest::newRow("qml in the middle") << "default" << "" << "Import of qrc:/qml/x.qml: refused" << false;
    }

    void tellsQmlLinesFromOthers()
    {
        QFETCH(QString, category);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, qml);
        QCOMPARE(QmlWarningGuard::isQmlWarning(category.toUtf8().constData(), file.toUtf8().constData(), message), qml);
    }

    // Being harmless takes both the overlay's file and a picture that failed to load. The last two
    // rows each meet one of these conditions and must not pass.
    void namesTheHarmlessLines_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("harmless");
        QTest::newRow("overlay icon not built in")
            << "qrc:/qml/components/OverlayFeatureItems.qml:98:25: QML Image: Cannot open: qrc:/caticons/x.png" << true;
        QTest::newRow("overlay icon on the web")
            << "qrc:/qml/components/OverlayFeatureItems.qml:98:25: QML Image: Host example.org not found" << true;
        QTest::newRow("another page's picture")
            << "qrc:/qml/pages/CategoriesPage.qml:40:9: QML Image: Cannot open: qrc:/caticons/x.png" << false;
        QTest::newRow("overlay script error")
            << "qrc:/qml/components/OverlayFeatureItems.qml:98: TypeError: Cannot read property 'name' of null" << false;
    }

    void namesTheHarmlessLines()
    {
        QFETCH(QString, message);
        QFETCH(bool, harmless);
        QCOMPARE(QmlWarningGuard::isHarmless(message), harmless);
    }

    void aScriptErrorFailsTheTestFunction()
    {
        const auto [code, output] = runChild("childWithScriptError");
        // Qt Test returns the number of failed tests, so 1 means that just this function failed.
        QVERIFY2(code == 1, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("FAIL!  : TestQmlWarningGuard::childWithScriptError() QML warning: qrc:/qml/Probe.qml:")),
                 qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("TypeError: Cannot read property 'name' of null")), qPrintable(output));
    }

    // The counterpart to the test above: with the guard installed, a component that gives no
    // warning must leave the child at exit code 0.
    void aQuietComponentPasses()
    {
        const auto [code, output] = runChild("childWithoutWarnings");
        QVERIFY2(code == 0, qPrintable(output));
    }

    // Run only as children of the tests above.
    void childWithScriptError()
    {
        // True for an unset and for an empty variable, so the child needs a value that is not
        // empty.
        if (qEnvironmentVariableIsEmpty("QMLWARNINGGUARD_CHILD"))
            QSKIP("run as a child of aScriptErrorFailsTheTestFunction");
        // record is null when the binding for shown is first evaluated, so reading its name raises
        // the TypeError that the parent looks for.
        runQml("import QtQuick 2.12\nItem { property var record: null\n property string shown: record.name }\n");
    }

    void childWithoutWarnings()
    {
        if (qEnvironmentVariableIsEmpty("QMLWARNINGGUARD_CHILD"))
            QSKIP("run as a child of aQuietComponentPasses");
        // The same component with a check for null: shown becomes an empty string and no name is
        // read.
        runQml("import QtQuick 2.12\nItem { property var record: null\n property string shown: record ? record.name : \"\" }\n");
    }
};

QTEST_MAIN(TestQmlWarningGuard)
#include "tst_qmlwarningguard.moc"
