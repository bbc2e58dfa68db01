/*
 * Checks the objects that carry shapes towards drawing and the geometry helpers used with them. A
 * polyline container starts either from a way in degrees or from points in pixels, tells whether
 * it is closed, and turns degrees into pixels when the coordinates are first asked for, letting go
 * of the way at that moment. Several tests therefore depend on the order of their calls. The
 * table-driven slots pin the centre of a bounding box and the path drawn parallel to another,
 * including inputs with too few points.
 */
#include "MFCircleContainer.h"
#include "MFGeometryUtils.h"
#include "MFMercatorProjection.h"
#include "MFPolylineContainer.h"
#include "MFRendererUtils.h"
#include "MFShapePaintContainer.h"
#include "MFTilePosition.h"
#include "MFWay.h"

#include <QTest>

#include <cmath>

using Points = QVector<MFPoint>;

Q_DECLARE_METATYPE(MFPoint)
Q_DECLARE_METATYPE(Points)

namespace {

// Every way made here has layer 7 and the tag building=yes, which wayClosedness expects to find
// again in the container.
QSharedPointer<MFWay> makeWay(const QVector<QVector<MFLatLong>> &latLongs)
{
    return QSharedPointer<MFWay>(new MFWay(7, {MFTag("building", "yes")}, latLongs, MFLatLong()));
}

QString toText(const Points &points)
{
    QStringList parts;
    for (const MFPoint &point : points)
        parts.append(QStringLiteral("(%1, %2)").arg(point.x).arg(point.y));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestMFShapes : public QObject
{
    Q_OBJECT

private slots:
    void wayClosedness_data();
    void wayClosedness();
    void pointsClosedness();
    void absoluteCoordinatesAreMadeOnceFromTheWay();
    void relativeCoordinatesAndCentre();
    void wayWithoutCoordinates();
    void centreOfBoundingBox_data();
    void centreOfBoundingBox();
    void parallelPath_data();
    void parallelPath();
    void parallelPathAtReversalIsNotFinite();
    void smallHolders();
};

void TestMFShapes::wayClosedness_data()
{
    QTest::addColumn<double>("lastLongitude");
    QTest::addColumn<bool>("closed");
    QTest::newRow("same position") << 11.0 << true;
    // The ends of a way may lie slightly apart: a gap of 5e-10 degrees still closes it, one of
    // 1e-9 does not.
    QTest::newRow("half a nanodegree apart") << 11.0 + 5e-10 << true;
    QTest::newRow("a nanodegree apart") << 11.0 + 1e-9 << false;
    QTest::newRow("far apart") << 11.5 << false;
}

void TestMFShapes::wayClosedness()
{
    QFETCH(double, lastLongitude);
    QFETCH(bool, closed);
    const MFTile tile(8, 5, 4, 256);
    // The second list is closed in every row, yet the far apart row expects an open way, so the
    // first list alone decides.
    const auto way = makeWay({{MFLatLong(48, 11), MFLatLong(48.5, 11.2), MFLatLong(48, lastLongitude)},
                              {MFLatLong(1, 1), MFLatLong(1, 1)}});
    const MFPolylineContainer container(way, tile, tile);
    QCOMPARE(container.isClosedWay(), closed);
    QCOMPARE(container.getLayer(), 7);
    QCOMPARE(container.getTags(), QList<MFTag>{MFTag("building", "yes")});
    QCOMPARE(container.getShapeType(), MFShapeType::POLYLINE);
}

void TestMFShapes::pointsClosedness()
{
    const MFTile tile(0, 0, 1, 256);
    const QList<MFTag> tags{MFTag("natural", "sea")};
    const MFPolylineContainer closed({MFPoint(0, 0), MFPoint(5, 0), MFPoint(0, 0)}, tile, tile, tags);
    QVERIFY(closed.isClosedWay());
    QCOMPARE(closed.getLayer(), 0);
    QCOMPARE(closed.getTags(), tags);
    QVERIFY(!closed.getWay());

    // This is the smallest double above zero. Pixel points are compared exactly, without the
    // tolerance that ways in degrees get.
    const double lastBit = std::nextafter(0.0, 1.0);
    const MFPolylineContainer open({MFPoint(0, 0), MFPoint(5, 0), MFPoint(lastBit, 0)}, tile, tile, tags);
    QVERIFY(!open.isClosedWay());
}

void TestMFShapes::absoluteCoordinatesAreMadeOnceFromTheWay()
{
    const MFTile upperLeft(8, 5, 4, 256);
    const MFTile lowerRight(9, 6, 4, 256);
    const QVector<QVector<MFLatLong>> latLongs{{MFLatLong(48, 11), MFLatLong(48.5, 11.2)}, {MFLatLong(47, 10)}};
    MFPolylineContainer container(makeWay(latLongs), upperLeft, lowerRight);
    QVERIFY(container.getWay());

    // The first call converts the coordinates and drops the way, so getWay has to be checked
    // before it. The result is copied to compare with later calls.
    const QVector<Points> absolute = container.getCoordinatesAbsolute();
    QVERIFY(!container.getWay());
    QCOMPARE(absolute.size(), 2);
    QCOMPARE(absolute.at(0).size(), 2);
    QCOMPARE(absolute.at(1).size(), 1);
    for (int i = 0; i < latLongs.size(); ++i) {
        for (int j = 0; j < latLongs.at(i).size(); ++j)
            QCOMPARE(absolute.at(i).at(j), MFMercatorProjection::getPixelAbsolute(latLongs.at(i).at(j), upperLeft.mapSize));
    }
    // Equal addresses show that the getter returns a reference to stored coordinates instead of
    // building them again.
    QCOMPARE(&container.getCoordinatesAbsolute(), &container.getCoordinatesAbsolute());
    QCOMPARE(container.getCoordinatesAbsolute(), absolute);
    QCOMPARE(container.getLowerRight(), lowerRight);
    QCOMPARE(container.getUpperLeft(), upperLeft);
}

void TestMFShapes::relativeCoordinatesAndCentre()
{
    const MFTile tile(3, 2, 2, 256); // origin (768, 512)
    MFPolylineContainer container({MFPoint(770, 520), MFPoint(780, 520), MFPoint(780, 524)}, tile, tile, {});
    // Each point loses the tile's origin: 770 - 768 = 2 and 520 - 512 = 8. The absolute
    // coordinates checked next must not be shifted along with them.
    QCOMPARE(container.getCoordinatesRelativeToOrigin(),
             QVector<Points>{(Points{MFPoint(2, 8), MFPoint(12, 8), MFPoint(12, 12)})});
    QCOMPARE(container.getCoordinatesAbsolute().first().first(), MFPoint(770, 520));
    // The box spans 770 to 780 and 520 to 524, hence (775, 522). A repeated call must give the
    // same point.
    QCOMPARE(container.getCenterAbsolute(), MFPoint(775, 522));
    QCOMPARE(container.getCenterAbsolute(), MFPoint(775, 522));
}

void TestMFShapes::wayWithoutCoordinates()
{
    const MFTile tile(0, 0, 0, 256);
    // With no coordinate list at all there is no first or last point to compare, so the way counts
    // as open. It is still released after the first request, though the result is empty.
    MFPolylineContainer container(makeWay({}), tile, tile);
    QVERIFY(!container.isClosedWay());
    QVERIFY(container.getCoordinatesAbsolute().isEmpty());
    QVERIFY(!container.getWay());
    QVERIFY(container.getCoordinatesRelativeToOrigin().isEmpty());
    QVERIFY(!container.getCenterAbsolute().isValid());
}

void TestMFShapes::centreOfBoundingBox_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<MFPoint>("centre");
    QTest::newRow("three points") << Points{MFPoint(0, 0), MFPoint(10, 0), MFPoint(10, 4)} << MFPoint(5, 2);
    QTest::newRow("one point") << Points{MFPoint(3, -7)} << MFPoint(3, -7);
    // The first point is neither the smallest nor the largest, so both limits have to move: x runs
    // from -3 to 9 and y from 1 to 9, which gives (3, 5).
    QTest::newRow("falling then rising") << Points{MFPoint(5, 5), MFPoint(1, 9), MFPoint(9, 1), MFPoint(-3, 2)}
                                         << MFPoint(3, 5);
    QTest::newRow("no points") << Points{} << MFPoint();
}

void TestMFShapes::centreOfBoundingBox()
{
    QFETCH(Points, points);
    QFETCH(MFPoint, centre);
    const MFPoint result = MFGeometryUtils::calculateCenterOfBoundingBox(points);
    // Validity is compared first and the values only for a valid centre, so the row without points
    // passes on validity alone.
    QCOMPARE(result.isValid(), centre.isValid());
    if (centre.isValid())
        QCOMPARE(result, centre);
}

void TestMFShapes::parallelPath_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("dy");
    QTest::addColumn<Points>("expected");

    QTest::newRow("straight") << Points{MFPoint(0, 0), MFPoint(10, 0)} << 2.0 << Points{MFPoint(0, 2), MFPoint(10, 2)};
    // With y pointing down, a positive offset lies to the right of the direction of travel. The
    // first segment moves to y = 1, the second to x = 9, and the corner is where the two shifted
    // lines meet, (9, 1).
    QTest::newRow("right-hand corner") << Points{MFPoint(0, 0), MFPoint(10, 0), MFPoint(10, 10)} << 1.0
                                       << Points{MFPoint(0, 1), MFPoint(9, 1), MFPoint(9, 10)};
    QTest::newRow("negative offset") << Points{MFPoint(0, 0), MFPoint(10, 0), MFPoint(10, 10)} << -1.0
                                     << Points{MFPoint(0, -1), MFPoint(11, -1), MFPoint(11, 10)};
    // The first segment has no length and so no direction, which leaves the first point where it
    // was. The second point takes the offset of the segment that follows.
    QTest::newRow("repeated point") << Points{MFPoint(0, 0), MFPoint(0, 0), MFPoint(10, 0)} << 1.0
                                    << Points{MFPoint(0, 0), MFPoint(0, 1), MFPoint(10, 1)};
    QTest::newRow("one point") << Points{MFPoint(4, 4)} << 1.0 << Points{MFPoint(4, 4)};
    QTest::newRow("no points") << Points{} << 1.0 << Points{};
}

void TestMFShapes::parallelPath()
{
    QFETCH(Points, points);
    QFETCH(double, dy);
    QFETCH(Points, expected);
    const Points result = MFRendererUtils::parallelPath(points, dy);
    QCOMPARE(result.size(), expected.size());
    for (int i = 0; i < result.size(); ++i) {
        // qFuzzyCompare is relative and useless near zero, so 1 is added to both sides. An
        // expected -1 becomes 0 this way and has to be met exactly.
        QVERIFY2(qFuzzyCompare(1 + result.at(i).x, 1 + expected.at(i).x)
                         && qFuzzyCompare(1 + result.at(i).y, 1 + expected.at(i).y),
                 qPrintable(toText(result) + " != " + toText(expected)));
    }
}

void TestMFShapes::parallelPathAtReversalIsNotFinite()
{
    // The path turns straight back on itself. The offsets before and after the turn point in
    // opposite directions and cancel, so the corner has no finite position; the points at the ends
    // are not affected.
    const Points result = MFRendererUtils::parallelPath({MFPoint(0, 0), MFPoint(10, 0), MFPoint(0, 0)}, 1);
    QCOMPARE(result.size(), 3);
    QVERIFY(!std::isfinite(result.at(1).x) || !std::isfinite(result.at(1).y));
    QCOMPARE(result.at(0), MFPoint(0, 1));
}

void TestMFShapes::smallHolders()
{
    const QSharedPointer<MFShapeContainer> circle(new MFCircleContainer(MFPoint(3, 4), 2.5f));
    QCOMPARE(circle->getShapeType(), MFShapeType::CIRCLE);
    const MFShapePaintContainer order(circle, {}, 1.5f);
    QCOMPARE(order.shapeContainer, circle);
    QVERIFY(!order.paint);
    QCOMPARE(order.dy, 1.5f);
    // The static cast does no check at run time; the shape type compared above is what tells that
    // it fits.
    QCOMPARE(circle.staticCast<MFCircleContainer>()->point, MFPoint(3, 4));

    const MFTilePosition position(MFTile(1, 2, 3, 256), MFPoint(-256, 0));
    QCOMPARE(position.tile, MFTile(1, 2, 3, 256));
    QCOMPARE(position.point, MFPoint(-256, 0));
}

QTEST_GUILESS_MAIN(TestMFShapes)
#include "tst_mfshapes.moc"
