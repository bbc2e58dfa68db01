/*
 * Runs a QML list over an object list model in a real window and compares the model with what the
 * list and its delegates show. Before each test init() makes a fresh model of three waypoints and
 * a view on it; cleanup() takes both down again. Changes enter from either side, through a
 * delegate or through the model, and are looked for on the other. Delegates are found by object
 * name, so the tests rely on the QML file naming them by row.
 */
#include "BusyMachine.h"
#include "QQmlObjectListModel.h"
#include "TestItems.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <memory>

/// A QML ListView bound to an object list model.
class TestQQmlObjectListModelView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void showsRows();
    void delegateWriteReachesItem();
    void itemChangeUpdatesOneRole();
    void rowChangesReachTheView();

private:
    QQuickItem *delegate(int row) const;

    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QQmlObjectListModel<Waypoint>> model;
};

// The scene graph backend has to be chosen before the first QQuickWindow exists, hence here and
// not in init().
void TestQQmlObjectListModelView::initTestCase()
{
    // The offscreen platform has no OpenGL; the software renderer suffices.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

void TestQQmlObjectListModelView::init()
{
    model = std::make_unique<QQmlObjectListModel<Waypoint>>();
    for (const char *name : {"alpha", "beta", "gamma"})
        model->append(new Waypoint(QString::fromLatin1(name)));
    view = std::make_unique<QQuickView>();
    // Set before the source is loaded, so that the bindings find the name when first evaluated.
    // The context does not own the model.
    view->rootContext()->setContextProperty(QStringLiteral("waypoints"), model.get());
    view->setSource(QUrl::fromLocalFile(QStringLiteral(OMBRELIN_TEST_DATA_DIR "/WaypointList.qml")));
    QCOMPARE(view->status(), QQuickView::Ready);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get(), BusyMachine::TimeoutMs));
}

void TestQQmlObjectListModelView::cleanup()
{
    // The view goes first, since its context still points to the model.
    view.reset();
    model.reset();
}

// For row 2 this looks for a child named "delegate2". Null may merely mean that the list has made
// no delegate for the row.
QQuickItem *TestQQmlObjectListModelView::delegate(int row) const
{
    const auto listView = view->rootObject();
    const auto content = listView->property("contentItem").value<QQuickItem *>();
    const QString name = QStringLiteral("delegate%1").arg(row);
    for (QQuickItem *child : content->childItems()) {
        if (child->objectName() == name)
            return child;
    }
    return nullptr;
}

void TestQQmlObjectListModelView::showsRows()
{
    QCOMPARE(view->rootObject()->property("count").toInt(), 3);
    QCOMPARE(view->rootObject()->property("rows").toInt(), 3);
    QCOMPARE(view->rootObject()->property("firstName").toString(), QStringLiteral("alpha"));
    for (int row = 0; row < 3; ++row) {
        QQuickItem *item = delegate(row);
        QVERIFY(item);
        QCOMPARE(item->property("shownName").toString(), model->at(row)->name());
        QCOMPARE(item->property("item").value<QObject *>(), model->at(row));
    }
}

void TestQQmlObjectListModelView::delegateWriteReachesItem()
{
    QQuickItem *item = delegate(1);
    QVERIFY(item);
    // An untyped parameter of a QML function is a QVariant to the meta-object system; passed as a
    // QString, the method would not be found.
    QVERIFY(QMetaObject::invokeMethod(item, "rename", Q_ARG(QVariant, QStringLiteral("renamed"))));
    QCOMPARE(model->at(1)->name(), QStringLiteral("renamed"));
    QCOMPARE(item->property("shownName").toString(), QStringLiteral("renamed"));
}

void TestQQmlObjectListModelView::itemChangeUpdatesOneRole()
{
    QSignalSpy spy(model.get(), &QAbstractItemModel::dataChanged);
    model->at(2)->setAltitude(1500);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex().row(), 2);
    // An empty role list would tell views that every role may have changed.
    QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), QVector<int>{model->roleForName("altitude")});
    QCOMPARE(delegate(2)->property("shownAltitude").toDouble(), 1500.0);
    QCOMPARE(delegate(1)->property("shownAltitude").toDouble(), 0.0);
}

void TestQQmlObjectListModelView::rowChangesReachTheView()
{
    model->prepend(new Waypoint(QStringLiteral("first")));
    // The list is now first, alpha, beta, gamma, so row 3 is gamma. Three rows remain, as at the
    // start, and only firstName tells the difference.
    model->remove(3);
    QCOMPARE(view->rootObject()->property("rows").toInt(), 3);
    QCOMPARE(view->rootObject()->property("firstName").toString(), QStringLiteral("first"));
    // Delegates may follow the model only at a later layout, so this retries while events run.
    QTRY_VERIFY(delegate(0) && delegate(0)->property("shownName").toString() == QLatin1String("first"));
    QCOMPARE(view->rootObject()->property("count").toInt(), 3);
}

QTEST_MAIN(TestQQmlObjectListModelView)
#include "tst_qqmlobjectlistmodel_view.moc"
