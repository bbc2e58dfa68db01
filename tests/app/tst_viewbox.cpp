// The box of a map's view: as Qt's bounding rectangle where that is one, the
// band of every longitude where the view reaches around the world. The
// interface's QML reads a map's visible region only through it: the bare
// bounding rectangle of the world view is a sliver of no width.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"
#include "ViewBox.h"

#include <QGeoPolygon>
#include <QRegularExpression>
#include <QTest>

namespace {

/// The reads of a map's visible region in @p expression that do not go through the map handler's viewBox().
QStringList bareReadsIn(const QString &expression)
{
    static const QRegularExpression read(QStringLiteral(R"(\bvisibleRegion\b(?!\s*=(?!=)))"));
    static const QRegularExpression boxed(QStringLiteral(R"(GlobalMapHandler\s*\.\s*viewBox\s*\(\s*(?:[\w]+\s*\.\s*)*$)"));
    const QString code = QmlSourceWalk::withoutStrings(expression);
    QStringList bare;
    for (auto match = read.globalMatch(code); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (!boxed.match(code.left(found.capturedStart())).hasMatch())
            bare << code.mid(qMax(0, found.capturedStart() - 40), 40 + found.capturedLength());
    }
    return bare;
}

} // namespace

class TestViewBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxOfTheView_data();
    void boxOfTheView();
    void theCheckSeesBareReads_data();
    void theCheckSeesBareReads();
    void theInterfaceReadsTheViewThroughTheBox();
};

void TestViewBox::boxOfTheView_data()
{
    QTest::addColumn<QGeoShape>("region");
    QTest::addColumn<QGeoRectangle>("box");

    const QGeoRectangle munich(QGeoCoordinate(48.2, 11.4), QGeoCoordinate(48.0, 11.8));
    QTest::newRow("a city") << QGeoShape(munich) << munich;
    // Qt gives the visible region as a polygon through the centre's meridian.
    QGeoPolygon fiji;
    fiji.setPath({QGeoCoordinate(-16, 177), QGeoCoordinate(-16, 180), QGeoCoordinate(-16, -178),
                  QGeoCoordinate(-19, -178), QGeoCoordinate(-19, 180), QGeoCoordinate(-19, 177)});
    QTest::newRow("across the antimeridian")
        << QGeoShape(fiji) << QGeoRectangle(QGeoCoordinate(-16, 177), QGeoCoordinate(-19, -178));
    // The world view: the sides meet on the far side, a hair apart either way.
    QGeoPolygon world;
    world.setPath({QGeoCoordinate(-62.67, -22.628000000008512), QGeoCoordinate(-62.67, 157.372),
                   QGeoCoordinate(-62.67, -22.627999999993165), QGeoCoordinate(80.73, -22.627999999993165),
                   QGeoCoordinate(80.73, 157.372), QGeoCoordinate(80.73, -22.628000000008512)});
    const QGeoRectangle band(QGeoCoordinate(80.73, -180), QGeoCoordinate(-62.67, 180));
    QTest::newRow("the world, sides a hair apart") << QGeoShape(world) << band;
    QTest::newRow("the world, sides on one meridian")
        << QGeoShape(QGeoRectangle(QGeoCoordinate(80.73, 157.372), QGeoCoordinate(-62.67, 157.372))) << band;
    QTest::newRow("every longitude") << QGeoShape(band) << band;
    QTest::newRow("no region") << QGeoShape() << QGeoRectangle();
    QTest::newRow("an invalid polygon") << QGeoShape(QGeoPolygon()) << QGeoRectangle();
}

void TestViewBox::boxOfTheView()
{
    QFETCH(QGeoShape, region);
    QFETCH(QGeoRectangle, box);
    const QGeoRectangle found = ViewBox::ofVisibleRegion(region);
    QCOMPARE(found.isValid(), box.isValid());
    if (!box.isValid())
        return;
    QVERIFY2(qAbs(found.topLeft().latitude() - box.topLeft().latitude()) < 1e-3
                 && qAbs(found.topLeft().longitude() - box.topLeft().longitude()) < 1e-3
                 && qAbs(found.bottomRight().latitude() - box.bottomRight().latitude()) < 1e-3
                 && qAbs(found.bottomRight().longitude() - box.bottomRight().longitude()) < 1e-3,
             qPrintable(found.toString()));
    QVERIFY(found.width() <= 360.0);
}

void TestViewBox::theCheckSeesBareReads_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("bare");
    QTest::newRow("a bounding rectangle") << "map.visibleRegion.boundingGeoRectangle()" << true;
    QTest::newRow("a rectangle of the shape") << "QtPositioning.shapeToRectangle(map.visibleRegion)" << true;
    QTest::newRow("the shape handed on") << "map3d.loadHeightData(page.mainWindow.mapItem.visibleRegion)" << true;
    QTest::newRow("the box") << "GlobalMapHandler.viewBox(page.mainWindow.mapItem.visibleRegion)" << false;
    QTest::newRow("the box, spaced") << "GlobalMapHandler . viewBox( map.visibleRegion )" << false;
    QTest::newRow("the box, then a bare read")
        << "f(GlobalMapHandler.viewBox(map.visibleRegion), map.visibleRegion)" << true;
    QTest::newRow("a move") << "map.visibleRegion = boundingBox" << false;
    QTest::newRow("a text") << "qsTr(\"map.visibleRegion\")" << false;
}

void TestViewBox::theCheckSeesBareReads()
{
    QFETCH(QString, expression);
    QFETCH(bool, bare);
    QCOMPARE(!bareReadsIn(expression).isEmpty(), bare);
}

void TestViewBox::theInterfaceReadsTheViewThroughTheBox()
{
    QStringList bare;
    int boxed = 0;
    QList<QmlSourceWalk::Element> elements;
    CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
    for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
        for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
            for (const QString &read : bareReadsIn(binding.value()))
                bare << QStringLiteral("%1, %2: %3").arg(element.where(), binding.key(), read);
            boxed += binding.value().count(QStringLiteral("GlobalMapHandler.viewBox("));
        }
    }
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(QLatin1Char('\n'))));
    // The search, the overlays, the height files and the 3D view.
    QCOMPARE(boxed, 4);
}

QTEST_MAIN(TestViewBox)
#include "tst_viewbox.moc"
