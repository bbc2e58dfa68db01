// Pixel geometry and tags: points, rectangles, dimensions, line segments and
// their clipping, key/value tags, and the hashing and equality conventions.

#include "MFDimension.h"
#include "MFLineSegment.h"
#include "MFPoint.h"
#include "MFRectangle.h"
#include "MFTag.h"
#include "WarningRecorder.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

// QTest::addColumn and QFETCH pass values through QVariant-style metatypes, so each custom type
// used as a column has to be declared here, at global scope and before its first use in a table.
// MFTag needs no such line because the tag table holds only strings.
Q_DECLARE_METATYPE(MFPoint)
Q_DECLARE_METATYPE(MFRectangle)

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name without the suffix then runs once per row, reading the columns with
// QFETCH. Column names and types must therefore agree between the two. No slot shares state with
// another, so order does not matter. Q_OBJECT inside a .cpp is what makes the .moc include at the
// end necessary.
class TestMFGeometry : public QObject
{
    Q_OBJECT

private slots:
    void pointValidityAndOffset();
    void pointEqualityAndHash();
    void pointOrdering_data();
    void pointOrdering();

    void rectangleConstructionWarnings_data();
    void rectangleConstructionWarnings();
    void rectangleContainsAndIntersects_data();
    void rectangleContainsAndIntersects();
    void rectangleIntersectsCircle_data();
    void rectangleIntersectsCircle();
    void rectangleDerived();
    void rectangleEqualityAndHash();

    void dimension_data();
    void dimension();

    void outcode_data();
    void outcode();
    void clipToRectangle_data();
    void clipToRectangle();
    void intersectsRectangle_data();
    void intersectsRectangle();
    void pointAlongLineSegment_data();
    void pointAlongLineSegment();
    void segmentDerived();
    void segmentEqualityAndHash();

    void tagFromText_data();
    void tagFromText();
    void tagValidityEqualityAndHash();
};

void TestMFGeometry::pointValidityAndOffset()
{
    const MFPoint invalid;
    QVERIFY(!invalid.isValid());
    // One NaN coordinate is enough to make a point invalid.
    QVERIFY(!MFPoint(1, NaN).isValid());
    QVERIFY(MFPoint(0, 0).isValid());

    // offset(0, 0) hands back the same point, NaN bits included.
    QVERIFY(invalid.offset(0, 0).equals(invalid));
    // NaN plus anything is NaN, so moving an invalid point cannot make it valid.
    QVERIFY(!invalid.offset(1, 0).isValid());
    QCOMPARE(MFPoint(1, 2).offset(-1, 3), MFPoint(0, 5));

    QCOMPARE(MFPoint(1, 1).distance(MFPoint(4, 5)), 5.0);
}

// Pins the contract that hashed containers rely on: points that compare equal share a hash, and
// points told apart by equality are kept apart in a set.
void TestMFGeometry::pointEqualityAndHash()
{
    const MFPoint zero(0.0, 0.0);
    const MFPoint negativeZero(-0.0, 0.0);
    // The built-in == on doubles treats 0.0 and -0.0 as equal; point equality does not, and the
    // hash has to make the same distinction.
    QVERIFY(zero != negativeZero);
    QVERIFY(zero.hashCode() != negativeZero.hashCode());

    const MFPoint p(1.0, 2.0);
    QVERIFY(p.equals(p));
    QCOMPARE(p, MFPoint(1.0, 2.0));
    // The number is 31 * (31 * 1 + h(x)) + h(y) wrapped to a signed 32-bit int, where h XORs the
    // upper and lower halves of the double's bits. With h(1.0) = 1072693248 and h(2.0) =
    // 1073741824 the sum is 34327233473, which wraps to -32504895.
    QCOMPARE(p.hashCode(), -32504895);
    QCOMPARE(qHash(p), uint(p.hashCode()));
    // The pointer overload hashes the point it refers to, not the address.
    QCOMPARE(qHash(&p), uint(p.hashCode()));

    const QSet<MFPoint> set {p, MFPoint(1.0, 2.0), zero, negativeZero};
    // The repeated (1, 2) collapses into one entry while the two zeros stay separate, which leaves
    // 3 of the 4 elements.
    QCOMPARE(set.size(), 3);
}

void TestMFGeometry::pointOrdering_data()
{
    QTest::addColumn<MFPoint>("a");
    QTest::addColumn<MFPoint>("b");
    QTest::addColumn<int>("comparison");

    // The y values pull the other way here, 0 against 9, so the row passes only if x is compared
    // first and y merely breaks ties.
    QTest::newRow("x greater") << MFPoint(2, 0) << MFPoint(1, 9) << 1;
    QTest::newRow("x smaller") << MFPoint(1, 9) << MFPoint(2, 0) << -1;
    QTest::newRow("same x, y greater") << MFPoint(1, 3) << MFPoint(1, 2) << 1;
    QTest::newRow("same x, y smaller") << MFPoint(1, 2) << MFPoint(1, 3) << -1;
    QTest::newRow("equal") << MFPoint(1, 2) << MFPoint(1, 2) << 0;
}

void TestMFGeometry::pointOrdering()
{
    QFETCH(MFPoint, a);
    QFETCH(MFPoint, b);
    QFETCH(int, comparison);

    // Compared as exact ints, so compareTo must return -1, 0 or 1 and not just a value of the
    // right sign. Swapping the operands must flip the sign, and operator< must agree with the
    // result.
    QCOMPARE(a.compareTo(b), comparison);
    QCOMPARE(b.compareTo(a), -comparison);
    QCOMPARE(a < b, comparison < 0);
}

void TestMFGeometry::rectangleConstructionWarnings_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ordered") << 0.0 << 0.0 << 10.0 << 20.0 << QString() << true;
    // Equal edges are accepted silently, yet the rectangle is not valid: validity needs left <
    // right and top < bottom, while a warning needs an edge pair in reversed order.
    QTest::newRow("zero width") << 0.0 << 0.0 << 0.0 << 10.0 << QString() << false;
    QTest::newRow("zero height") << 0.0 << 5.0 << 10.0 << 5.0 << QString() << false;
    QTest::newRow("left beyond right") << 5.0 << 0.0 << 1.0 << 10.0 << "left: 5, right: 1" << false;
    // The y axis grows downwards, so top has to be the smaller number.
    QTest::newRow("top below bottom") << 0.0 << 10.0 << 10.0 << 0.0 << "top: 10, bottom: 0" << false;
    // The horizontal pair is checked first and its warning suppresses the vertical one.
    QTest::newRow("both reversed, one warning") << 5.0 << 10.0 << 1.0 << 0.0 << "left: 5, right: 1" << false;
}

void TestMFGeometry::rectangleConstructionWarnings()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, right);
    QFETCH(double, bottom);
    QFETCH(QString, warning);
    QFETCH(bool, valid);

    // The warning is raised inside the constructor, so both the recorder and the expected message
    // must be in place before the rectangle is built. ignoreMessage also fails the test if the
    // message never arrives, and the list comparison below rules out extra ones.
    WarningRecorder recorder(WarningRecorder::PassOn);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    const MFRectangle rectangle(left, top, right, bottom);

    QCOMPARE(recorder.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    QCOMPARE(rectangle.isValid(), valid);
    // The values are kept whatever the warning.
    QCOMPARE(rectangle.left, left);
    QCOMPARE(rectangle.top, top);
    QCOMPARE(rectangle.right, right);
    QCOMPARE(rectangle.bottom, bottom);
}

void TestMFGeometry::rectangleContainsAndIntersects_data()
{
    QTest::addColumn<MFRectangle>("other");
    QTest::addColumn<bool>("intersects");

    QTest::newRow("inside") << MFRectangle(2, 2, 3, 3) << true;
    QTest::newRow("overlapping") << MFRectangle(5, 5, 15, 15) << true;
    // Edges belong to the rectangle, so touching along x = 10 counts as intersecting, and so does
    // the single shared point (0, 0) in the next row. A gap of 0.5 in the rows after that is
    // enough to separate them.
    QTest::newRow("sharing the right edge") << MFRectangle(10, 0, 20, 10) << true;
    QTest::newRow("sharing a corner") << MFRectangle(-5, -5, 0, 0) << true;
    QTest::newRow("right of it") << MFRectangle(10.5, 0, 20, 10) << false;
    QTest::newRow("below it") << MFRectangle(0, 10.5, 10, 20) << false;
    QTest::newRow("above it") << MFRectangle(0, -20, 10, -0.5) << false;
}

void TestMFGeometry::rectangleContainsAndIntersects()
{
    QFETCH(MFRectangle, other);
    QFETCH(bool, intersects);

    const MFRectangle rectangle(0, 0, 10, 10);
    QCOMPARE(rectangle.intersects(other), intersects);
    // Intersection must give the same answer whichever rectangle is asked.
    QCOMPARE(other.intersects(rectangle), intersects);
    QVERIFY(rectangle.intersects(rectangle));

    // These checks do not depend on the row. Containment includes the border on all sides, corners
    // too, and has no tolerance: 10.001 is already outside.
    QVERIFY(rectangle.contains(MFPoint(0, 0)));
    QVERIFY(rectangle.contains(MFPoint(10, 10)));
    QVERIFY(rectangle.contains(MFPoint(5, 10)));
    QVERIFY(!rectangle.contains(MFPoint(10.001, 5)));
    QVERIFY(!rectangle.contains(MFPoint(5, -0.001)));
}

void TestMFGeometry::rectangleIntersectsCircle_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("intersects");

    QTest::newRow("centre inside") << 5.0 << 5.0 << 1.0 << true;
    // The nearest edge is x = 10, at distance 15 - 10 = 5. A radius of exactly 5 still counts,
    // whereas 4.9 in the next row falls short.
    QTest::newRow("beside an edge, reaching it") << 15.0 << 5.0 << 5.0 << true;
    QTest::newRow("beside an edge, short of it") << 15.0 << 5.0 << 4.9 << false;
    // The nearest corner is (10, 10), so the squared distance is 3 * 3 + 4 * 4 = 25, exactly 5
    // squared. Moving the centre to y = 14.1 gives 9 + 16.81 = 25.81, which is too far.
    QTest::newRow("corner at exactly the radius") << 13.0 << 14.0 << 5.0 << true;
    QTest::newRow("corner just beyond the radius") << 13.0 << 14.1 << 5.0 << false;
    // The square around the circle starts at (9, 9) and overlaps the rectangle, but the corner is
    // at squared distance 16 + 16 = 32 against 25. A test on bounding boxes alone would get this
    // wrong.
    QTest::newRow("diagonal, inside the bounding square only") << 14.0 << 14.0 << 5.0 << false;
    QTest::newRow("far away") << 100.0 << 100.0 << 5.0 << false;
}

void TestMFGeometry::rectangleIntersectsCircle()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, radius);
    QFETCH(bool, intersects);

    QCOMPARE(MFRectangle(0, 0, 10, 10).intersectsCircle(x, y, radius), intersects);
}

void TestMFGeometry::rectangleDerived()
{
    const MFRectangle rectangle(1, 2, 5, 10);
    QCOMPARE(rectangle.getWidth(), 4.0);
    QCOMPARE(rectangle.getHeight(), 8.0);
    QCOMPARE(rectangle.getCenter(), MFPoint(3, 6));
    QCOMPARE(rectangle.getCenterX(), 3.0);
    QCOMPARE(rectangle.getCenterY(), 6.0);

    // A positive margin moves each edge outwards: left and top shrink by 1, right and bottom grow
    // by 1.
    QCOMPARE(rectangle.envelope(1), MFRectangle(0, 1, 6, 11));
    // The four amounts apply to left, top, right and bottom in that order: 1 - 1, 2 - 2, 5 + 3, 10
    // + 4.
    QCOMPARE(rectangle.enlarge(1, 2, 3, 4), MFRectangle(0, 0, 8, 14));
    QCOMPARE(rectangle.shift(MFPoint(10, -2)), MFRectangle(11, 0, 15, 8));
    QCOMPARE(rectangle.shift(MFPoint(0, 0)), rectangle);
}

void TestMFGeometry::rectangleEqualityAndHash()
{
    const MFRectangle rectangle(0, 0, 10, 20);
    // Same scheme as the point hash, over four edges. Left and top are 0 and contribute nothing,
    // so the seed leaves 31^4 = 923521; adding 31 * 1076101120 for right and 1077149696 for bottom
    // gives 34437207937, which wraps to 77469569.
    QCOMPARE(rectangle.hashCode(), 77469569);
    QCOMPARE(qHash(rectangle), uint(rectangle.hashCode()));
    QCOMPARE(qHash(&rectangle), uint(rectangle.hashCode()));

    // Edges are compared bit for bit, so −0.0 differs from 0.0.
    QVERIFY(rectangle != MFRectangle(-0.0, 0, 10, 20));
    // The hash follows the constructor order left, top, right, bottom.
    QVERIFY(rectangle.hashCode() != MFRectangle(0, 0, 20, 10).hashCode());

    const MFRectangle invalid;
    // A default rectangle has all edges at -1, so it is invalid through its zero width and height
    // and equals one built explicitly from those values.
    QCOMPARE(invalid, MFRectangle(-1, -1, -1, -1));
    QVERIFY(!invalid.isValid());
}

void TestMFGeometry::dimension_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ordinary") << 640 << 480 << QString() << true;
    // Zero is a permitted size that raises no warning, but a dimension is valid only if both sides
    // are positive.
    QTest::newRow("zero width") << 0 << 5 << QString() << false;
    QTest::newRow("negative width") << -3 << 5 << "width must not be negative: -3" << false;
    QTest::newRow("negative height") << 3 << -5 << "height must not be negative: -5" << false;
    // Width is checked first, and a failure there keeps the height warning from being raised.
    QTest::newRow("both negative, one warning") << -1 << -1 << "width must not be negative: -1" << false;
}

void TestMFGeometry::dimension()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, warning);
    QFETCH(bool, valid);

    WarningRecorder recorder(WarningRecorder::PassOn);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    const MFDimension dimension(width, height);

    QCOMPARE(recorder.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    QCOMPARE(dimension.width, width);
    QCOMPARE(dimension.height, height);
    QCOMPARE(dimension.isValid(), valid);
    // The centre is computed in floating point, so odd sizes keep their half: 5 gives 2.5. It
    // follows the stored values even for an invalid dimension, with -3 giving -1.5.
    QCOMPARE(dimension.getCenter(), MFPoint(width * 0.5, height * 0.5));
}

// Pins the bit values of the Cohen-Sutherland outcode: 1 left, 2 right, 4 below, 8 above. A corner
// region combines two of them, so above left is 8 + 1 = 9 and below right is 4 + 2 = 6. Points on
// the border get 0, the same as inside.
void TestMFGeometry::outcode_data()
{
    QTest::addColumn<MFPoint>("point");
    QTest::addColumn<int>("code");

    QTest::newRow("inside") << MFPoint(5, 5) << 0;
    QTest::newRow("on the edge") << MFPoint(10, 0) << 0;
    QTest::newRow("left") << MFPoint(-1, 5) << 1;
    QTest::newRow("right") << MFPoint(11, 5) << 2;
    // Below means y greater than bottom, since y grows downwards.
    QTest::newRow("below") << MFPoint(5, 11) << 4;
    QTest::newRow("above") << MFPoint(5, -1) << 8;
    QTest::newRow("above left") << MFPoint(-1, -1) << 9;
    QTest::newRow("below right") << MFPoint(11, 11) << 6;
}

void TestMFGeometry::outcode()
{
    QFETCH(MFPoint, point);
    QFETCH(int, code);

    QCOMPARE(MFLineSegment::code(MFRectangle(0, 0, 10, 10), point), code);
}

void TestMFGeometry::clipToRectangle_data()
{
    QTest::addColumn<MFPoint>("start");
    QTest::addColumn<MFPoint>("end");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<MFPoint>("clippedStart");
    QTest::addColumn<MFPoint>("clippedEnd");

    // A rejected segment comes back with both ends at (-1, -1), the state of a default-constructed
    // one.
    const MFPoint rejected(-1, -1);
    QTest::newRow("wholly inside") << MFPoint(2, 3) << MFPoint(7, 8) << true << MFPoint(2, 3) << MFPoint(7, 8);
    // Both ends carry the left bit, so the segment cannot reach the rectangle.
    QTest::newRow("wholly left") << MFPoint(-5, 1) << MFPoint(-1, 9) << false << rejected << rejected;
    QTest::newRow("inside to far right") << MFPoint(5, 5) << MFPoint(100, 5) << true << MFPoint(5, 5) << MFPoint(10, 5);
    QTest::newRow("far left to inside") << MFPoint(-100, 4) << MFPoint(5, 4) << true << MFPoint(0, 4) << MFPoint(5, 4);
    QTest::newRow("through, left to right") << MFPoint(-5, 5) << MFPoint(15, 5) << true << MFPoint(0, 5) << MFPoint(10, 5);
    QTest::newRow("diagonal through corners") << MFPoint(-10, -10) << MFPoint(20, 20) << true << MFPoint(0, 0) << MFPoint(10, 10);
    // x grows by 4 while y falls by 40. At y = 10 half of the way is done, giving x = 6, and at y
    // = 0 three quarters, giving x = 7. The clipped segment keeps its direction, so the start
    // stays the lower end.
    QTest::newRow("upwards through top and bottom") << MFPoint(4, 30) << MFPoint(8, -10) << true << MFPoint(6, 10) << MFPoint(7, 0);
    // The outcodes 1 and 8 share no bit, so this cannot be rejected at once. The line is x + y =
    // -2, which meets x = 0 at y = -2, above the rectangle; only after such a cut do both ends lie
    // on the same outer side.
    QTest::newRow("missing past a corner") << MFPoint(-5, 3) << MFPoint(3, -5) << false << rejected << rejected;
}

void TestMFGeometry::clipToRectangle()
{
    QFETCH(MFPoint, start);
    QFETCH(MFPoint, end);
    QFETCH(bool, valid);
    QFETCH(MFPoint, clippedStart);
    QFETCH(MFPoint, clippedEnd);

    const MFLineSegment clipped = MFLineSegment(start, end).clipToRectangle(MFRectangle(0, 0, 10, 10));
    QCOMPARE(clipped.isValid(), valid);
    QCOMPARE(clipped.start, clippedStart);
    QCOMPARE(clipped.end, clippedEnd);
}

// The test decides only from the outcodes of the two ends: both inside means true, a shared
// outside bit means false. Otherwise the answer is whatever bias the caller passes, so these rows
// fix when bias matters.
void TestMFGeometry::intersectsRectangle_data()
{
    QTest::addColumn<MFPoint>("start");
    QTest::addColumn<MFPoint>("end");
    QTest::addColumn<bool>("bias");
    QTest::addColumn<bool>("intersects");

    QTest::newRow("inside, bias false") << MFPoint(1, 1) << MFPoint(9, 9) << false << true;
    // The codes are 9 and 10, which share the above bit 8, so the result is false despite a bias
    // of true.
    QTest::newRow("both above, bias true") << MFPoint(-5, -1) << MFPoint(15, -2) << true << false;
    QTest::newRow("crossing, bias true") << MFPoint(-5, 5) << MFPoint(15, 5) << true << true;
    // The segment really crosses the rectangle, but codes 1 and 2 share no bit and neither end is
    // inside, so bias decides.
    QTest::newRow("crossing, bias false") << MFPoint(-5, 5) << MFPoint(15, 5) << false << false;
    // The same segment is rejected by clipToRectangle. Callers that need an exact answer have to
    // clip instead.
    QTest::newRow("missing, undecided") << MFPoint(-5, 3) << MFPoint(3, -5) << true << true;
}

void TestMFGeometry::intersectsRectangle()
{
    QFETCH(MFPoint, start);
    QFETCH(MFPoint, end);
    QFETCH(bool, bias);
    QFETCH(bool, intersects);

    QCOMPARE(MFLineSegment(start, end).intersectsRectangle(MFRectangle(0, 0, 10, 10), bias), intersects);
}

void TestMFGeometry::pointAlongLineSegment_data()
{
    QTest::addColumn<MFPoint>("start");
    QTest::addColumn<MFPoint>("end");
    QTest::addColumn<double>("distance");
    QTest::addColumn<MFPoint>("point");

    QTest::newRow("vertical downwards") << MFPoint(0, 0) << MFPoint(0, 100) << 10.0 << MFPoint(0, 10);
    // Vertical segments are measured from the end with the smaller y, whatever their direction.
    // Measured from the start, the result would be (0, 90).
    QTest::newRow("vertical upwards, measured from the end") << MFPoint(0, 100) << MFPoint(0, 0) << 10.0 << MFPoint(0, 10);
    // The length is 50, so a distance of 10 covers a fifth of each difference: -30 / 5 = -6 and
    // -40 / 5 = -8.
    QTest::newRow("towards upper left") << MFPoint(0, 0) << MFPoint(-30, -40) << 10.0 << MFPoint(-6, -8);
    QTest::newRow("towards lower right") << MFPoint(1, 1) << MFPoint(31, 41) << 10.0 << MFPoint(7, 9);
    QTest::newRow("horizontal leftwards") << MFPoint(10, 5) << MFPoint(0, 5) << 4.0 << MFPoint(6, 5);
    // The distance is not clamped to the length. At length 5, a distance of 10 lands at twice the
    // end offset.
    QTest::newRow("beyond the end") << MFPoint(0, 0) << MFPoint(3, 4) << 10.0 << MFPoint(6, 8);
}

void TestMFGeometry::pointAlongLineSegment()
{
    QFETCH(MFPoint, start);
    QFETCH(MFPoint, end);
    QFETCH(double, distance);
    QFETCH(MFPoint, point);

    const MFPoint result = MFLineSegment(start, end).pointAlongLineSegment(distance);
    // The coordinates are compared as doubles because QCOMPARE is then tolerant of rounding, while
    // comparing whole points would go through their strict equality. An expected 0 still needs a
    // zero, though of either sign.
    QCOMPARE(result.x, point.x);
    QCOMPARE(result.y, point.y);
}

void TestMFGeometry::segmentDerived()
{
    // With a third argument the second point gives only the direction and the third the length:
    // (3, 4) is 5 away, so the end lands at (6, 8).
    const MFLineSegment towards(MFPoint(0, 0), MFPoint(3, 4), 10.0);
    QVERIFY(towards.isValid());
    QCOMPARE(towards.end, MFPoint(6, 8));
    QCOMPARE(towards.length(), 10.0);

    // A sub-segment of a vertical segment always points downwards.
    const MFLineSegment upwards(MFPoint(0, 100), MFPoint(0, 0));
    // The arguments are an offset and a length, not two offsets, so the end is at 10 + 20 = 30.
    const MFLineSegment sub = upwards.subSegment(10, 20);
    QVERIFY(sub.isValid());
    QCOMPARE(sub.start, MFPoint(0, 10));
    QCOMPARE(sub.end, MFPoint(0, 30));

    const MFLineSegment invalid;
    QVERIFY(!invalid.isValid());
    QCOMPARE(invalid.start, MFPoint(-1, -1));
    const MFLineSegment reversed = invalid.reverse();
    // reverse and subSegment build a fresh segment that counts as valid, so the invalid state is
    // not carried over. Check isValid before deriving a segment, not after.
    QVERIFY(reversed.isValid());
    QVERIFY(invalid.subSegment(0, 0).isValid());

    const MFLineSegment reversedDiagonal = MFLineSegment(MFPoint(1, 2), MFPoint(3, 4)).reverse();
    QCOMPARE(reversedDiagonal.start, MFPoint(3, 4));
    QCOMPARE(reversedDiagonal.end, MFPoint(1, 2));
}

void TestMFGeometry::segmentEqualityAndHash()
{
    // The valid flag takes no part in equality or hashing.
    const MFLineSegment invalid;
    const MFLineSegment sameEnds(MFPoint(-1, -1), MFPoint(-1, -1));
    QCOMPARE(invalid, sameEnds);
    QCOMPARE(invalid.hashCode(), sameEnds.hashCode());

    const MFLineSegment segment(MFPoint(1, 2), MFPoint(3, 4));
    QVERIFY(segment != segment.reverse());
    // The scheme is that of the points, applied to their hashes. This sum uses signed ints and
    // stays in range for the chosen points: 31 * (31 - 32504895) + 17302465 = -990348319. Other
    // points could overflow, which is undefined for signed ints.
    const int expected = 31 * (31 * 1 + MFPoint(1, 2).hashCode()) + MFPoint(3, 4).hashCode();
    QCOMPARE(segment.hashCode(), expected);
    QCOMPARE(qHash(segment), uint(expected));
    QCOMPARE(qHash(&segment), uint(expected));
}

void TestMFGeometry::tagFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("key and value") << "highway=primary" << "highway" << "primary";
    // Only the first = separates key from value; later ones stay in the value.
    QTest::newRow("value holding =") << "name=A=B" << "name" << "A=B";
    // Without a separator the whole text serves as both key and value.
    QTest::newRow("no =") << "abc" << "abc" << "abc";
    QTest::newRow("empty key") << "=x" << "" << "x";
    QTest::newRow("empty value") << "k=" << "k" << "";
}

void TestMFGeometry::tagFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const MFTag tag(text);
    QCOMPARE(tag.key, key);
    QCOMPARE(tag.value, value);
    // Holds for all rows, including "=x" and "k=", where one side has no text.
    QVERIFY(tag.isValid());
}

void TestMFGeometry::tagValidityEqualityAndHash()
{
    QVERIFY(!MFTag().isValid());
    const MFTag empty(QString(""), QString(""));
    QVERIFY(empty.isValid());
    QCOMPARE(empty.hashCode(), 961); // empty strings hash to 0

    const MFTag tag(QStringLiteral("highway"), QStringLiteral("primary"));
    QCOMPARE(tag.toString(), QStringLiteral("key: highway, value: primary"));
    QCOMPARE(tag, MFTag(QStringLiteral("highway=primary")));
    // Matching is case-sensitive, and the next check shows that key and value are not
    // interchangeable.
    QVERIFY(tag != MFTag(QStringLiteral("Highway"), QStringLiteral("primary")));
    QVERIFY(tag != MFTag(QStringLiteral("primary"), QStringLiteral("highway")));

    // Seed 0 is passed explicitly so that the expected value does not depend on Qt's per-process
    // hash seed. The arithmetic is unsigned so that it wraps, and is converted to int only at the
    // end.
    const int expected = int(31u * (31u + qHash(QStringLiteral("highway"), 0)) + qHash(QStringLiteral("primary"), 0));
    QCOMPARE(tag.hashCode(), expected);
    QCOMPARE(qHash(tag), uint(expected));
    QCOMPARE(qHash(&tag), uint(expected));

    const QSet<MFTag> set {tag, MFTag(QStringLiteral("highway=primary")), empty};
    QCOMPARE(set.size(), 2);
}

// The generated main creates no application object, which suffices because no test here needs an
// event loop or a GUI.
QTEST_APPLESS_MAIN(TestMFGeometry)
#include "tst_mfgeometry.moc"
