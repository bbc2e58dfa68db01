// Geographic value types: positions, bounding boxes and the coordinate
// helpers (parsing, distances, point in polygon, zoom for bounds).

#include "MFBoundingBox.h"
#include "MFDimension.h"
#include "MFLatLong.h"
#include "MFLatLongUtils.h"
#include "MFMercatorProjection.h"
#include "MFTile.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

// Lets these types travel through QTest columns and QFETCH. The macro has to stand at global scope
// and before the first use. Qt derives the vectors of MFLatLong from the element type, so LatLongs
// and Area need no declaration.
Q_DECLARE_METATYPE(MFLatLong)
Q_DECLARE_METATYPE(MFBoundingBox)
Q_DECLARE_METATYPE(MFDimension)

using LatLongs = QVector<MFLatLong>;
using Area = QVector<QVector<MFLatLong>>;

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The latitude at which the square Web Mercator world map ends. The extend tests expect results to
// be cut off here.
constexpr double MERCATOR_MAX = 85.05112877980659;
} // namespace

// The slots share no state: each test builds its own values, so they can be run singly or in any
// order.
class TestMFCoordinates : public QObject
{
    Q_OBJECT

private slots:
    void latLongValidity_data();
    void latLongValidity();
    void microdegrees_data();
    void microdegrees();
    void wellKnownTextPoint_data();
    void wellKnownTextPoint();
    void latLongFromString_data();
    void latLongFromString();
    void parseCoordinateString_data();
    void parseCoordinateString();
    void latLongEqualityHashAndText();
    void compareToIsNoOrder();

    void boxConstructionWarnings_data();
    void boxConstructionWarnings();
    void boxFromPointsAndText();
    void boxContainsAndIntersects_data();
    void boxContainsAndIntersects();
    void intersectsArea_data();
    void intersectsArea();
    void extendCoordinatesAndBoxes();
    void extendDegrees();
    void extendMeters();
    void boxDerived();
    void boxEqualityAndHash();
    void positionRelativeToTile();

    void degreeDistances();
    void isClosedWay();
    void pointInPolygon_data();
    void pointInPolygon();
    void vincentyDistance_data();
    void vincentyDistance();
    void sphericalDistance_data();
    void sphericalDistance();
    void distanceOfCoincidentAndAntipodalPoints();
    void zoomForBounds_data();
    void zoomForBounds();
};

void TestMFCoordinates::latLongValidity_data()
{
    QTest::addColumn<MFLatLong>("latLong");
    QTest::addColumn<bool>("valid");

    // A default position is invalid, which lets fromString() return it for unreadable text.
    QTest::newRow("default") << MFLatLong() << false;
    QTest::newRow("north-east limits") << MFLatLong(90, 180) << true;
    QTest::newRow("south-west limits") << MFLatLong(-90, -180) << true;
    // The limits themselves are valid but there is no tolerance beyond them.
    QTest::newRow("latitude beyond the pole") << MFLatLong(90.000001, 0) << false;
    QTest::newRow("longitude beyond the antimeridian") << MFLatLong(0, -180.000001) << false;
    // Each ordered comparison with NaN is false, so a check that only looks for values beyond the
    // limits would accept it. The range has to be confirmed, not merely not refuted.
    QTest::newRow("NaN latitude") << MFLatLong(NaN, 0) << false;
    QTest::newRow("NaN longitude") << MFLatLong(0, NaN) << false;
}

void TestMFCoordinates::latLongValidity()
{
    QFETCH(MFLatLong, latLong);
    QFETCH(bool, valid);

    QCOMPARE(latLong.isValid(), valid);
}

void TestMFCoordinates::microdegrees_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("microdegrees");

    // -0.0000015 degrees are -1.5 microdegrees. Truncation gives -1, where rounding down would
    // give -2.
    QTest::newRow("small negative, truncated toward zero") << -0.0000015 << -1;
    QTest::newRow("small positive, truncated toward zero") << 0.0000019 << 1;
    // Truncation makes this row sensitive: a product only slightly below the whole number would
    // give 52516271.
    QTest::newRow("Berlin latitude") << 52.516272 << 52516272;
    QTest::newRow("western limit") << -180.0 << -180000000;
}

void TestMFCoordinates::microdegrees()
{
    QFETCH(double, degrees);
    QFETCH(int, microdegrees);

    QCOMPARE(MFLatLongUtils::degreesToMicrodegrees(degrees), microdegrees);
    // The same number serves as latitude and longitude, even -180. The constructor stores an
    // impossible latitude as it is and leaves the judgement to isValid().
    const MFLatLong latLong(degrees, degrees);
    QCOMPARE(latLong.getLatitudeE6(), microdegrees);
    QCOMPARE(latLong.getLongitudeE6(), microdegrees);

    // The longitude gets the opposite sign, so swapped arguments would be noticed.
    const MFLatLong back = MFLatLong::fromMicroDegrees(microdegrees, -microdegrees);
    QCOMPARE(back.latitude, microdegrees / 1000000.0);
    QCOMPARE(back.longitude, -microdegrees / 1000000.0);
}

void TestMFCoordinates::wellKnownTextPoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    // Well-known text puts the longitude first, so 13.4 ends up as the longitude although it is
    // read first.
    QTest::newRow("point") << "POINT (13.4 52.5)" << 52.5 << 13.4;
    QTest::newRow("no blank before the bracket") << "POINT(13.4 52.5)" << 52.5 << 13.4;
    QTest::newRow("negative coordinates") << "POINT (-13.4 -52.5)" << -52.5 << -13.4;
    QTest::newRow("negative longitude only") << "POINT (-0.1278 51.5074)" << 51.5074 << -0.1278;
    // The point may stand anywhere in the text; what surrounds it is ignored.
    QTest::newRow("inside other text") << "SRID=4326;POINT (2 48) end" << 48.0 << 2.0;
    QTest::newRow("integers") << "POINT (7 45)" << 45.0 << 7.0;
    // Text without a readable point sets both coordinates to -1000, far outside the valid range,
    // so isValid() tells such a position apart.
    QTest::newRow("not a point") << "LINESTRING (1 2, 3 4)" << -1000.0 << -1000.0;
    QTest::newRow("letters") << "POINT (a b)" << -1000.0 << -1000.0;
    // Exactly one blank may separate the two numbers.
    QTest::newRow("two blanks") << "POINT (1  2)" << -1000.0 << -1000.0;
    QTest::newRow("empty") << "" << -1000.0 << -1000.0;
}

void TestMFCoordinates::wellKnownTextPoint()
{
    QFETCH(QString, text);
    QFETCH(double, latitude);
    QFETCH(double, longitude);

    const MFLatLong latLong(text);
    QCOMPARE(latLong.latitude, latitude);
    QCOMPARE(latLong.longitude, longitude);
}

void TestMFCoordinates::latLongFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("comma") << "52.5,13.4" << true;
    QTest::newRow("blank") << "52.5 13.4" << true;
    QTest::newRow("semicolon") << "52.5;13.4" << true;
    QTest::newRow("colon") << "52.5:13.4" << true;
    // Comma and blank are two separators with an empty part between them, so this reader refuses
    // the text although a single comma or a single blank is fine.
    QTest::newRow("comma and blank") << "52.5, 13.4" << false;
    QTest::newRow("one number") << "52.5" << false;
    QTest::newRow("three numbers") << "52.5,13.4,7" << false;
}

void TestMFCoordinates::latLongFromString()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    // Has to come before fromString(), as the message is written during that call. Accepted texts
    // announce nothing.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, qPrintable("cannot read coordinate, not a valid format: " + text));
    const MFLatLong latLong = MFLatLong::fromString(text);
    QCOMPARE(latLong, accepted ? MFLatLong(52.5, 13.4) : MFLatLong());

    // The comma-list reader takes the first two numbers and ignores blanks.
    if (text.contains(QLatin1Char(',')))
        QCOMPARE(MFLatLongUtils::fromString(text), MFLatLong(52.5, 13.4));
}

void TestMFCoordinates::parseCoordinateString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<double>>("numbers");
    QTest::addColumn<bool>("warns");

    QTest::newRow("exact") << "1,2,3,4" << 4 << QVector<double> {1, 2, 3, 4} << false;
    QTest::newRow("extra numbers ignored") << "1.5,-2,3,4,5" << 4 << QVector<double> {1.5, -2, 3, 4} << false;
    // A part that is not a number is read as 0 and keeps its place, without a warning, so the
    // numbers after it do not shift.
    QTest::newRow("blanks and a non-number") << " 1 , x ,3" << 3 << QVector<double> {1, 0, 3} << false;
    // Empty parts are removed before counting, so this text has two numbers and not three.
    QTest::newRow("empty parts dropped") << "1,,2" << 2 << QVector<double> {1, 2} << false;
    // With too few parts the result is empty, not partly filled, so callers must check the size
    // before using an index.
    QTest::newRow("too few") << "1,2,3" << 4 << QVector<double>() << true;
    QTest::newRow("empty text") << "" << 2 << QVector<double>() << true;
    // The warning depends on having fewer parts than wanted, which cannot happen when none are
    // wanted.
    QTest::newRow("nothing wanted") << "1,2" << 0 << QVector<double>() << false;
}

void TestMFCoordinates::parseCoordinateString()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QVector<double>, numbers);
    QFETCH(bool, warns);

    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "parseCoordinateString: number of tokens is smaller than numberOfCoordinates");
    QCOMPARE(MFLatLongUtils::parseCoordinateString(text, count), numbers);
}

void TestMFCoordinates::latLongEqualityHashAndText()
{
    const MFLatLong latLong(52.5, 13.4);
    QCOMPARE(latLong.toString(), QStringLiteral("(52.5,13.4)"));
    // A fixed value, so any change to the hash computation shows up here.
    QCOMPARE(latLong.hashCode(), 1440990146);
    QCOMPARE(qHash(latLong), uint(latLong.hashCode()));
    // The overload for pointers hashes the position pointed to, not the address, so equal
    // positions hash alike through different pointers.
    QCOMPARE(qHash(&latLong), uint(latLong.hashCode()));
    QCOMPARE(latLong.getLatitude(), 52.5);
    QCOMPARE(latLong.getLongitude(), 13.4);

    // Positions compare by value: 0.0 equals −0.0, a NaN equals nothing.
    QCOMPARE(MFLatLong(0.0, 1.0), MFLatLong(-0.0, 1.0));
    const MFLatLong nan(NaN, 0);
    // equals() accepts an object compared with itself even when it holds a NaN. Two separate
    // objects with the same NaN are unequal, as the next line shows.
    QVERIFY(nan.equals(nan));
    QVERIFY(nan != MFLatLong(NaN, 0));

    // The second entry repeats the first, and the third has the coordinates swapped and counts as
    // different, so two remain.
    const QSet<MFLatLong> set {latLong, MFLatLong(52.5, 13.4), MFLatLong(13.4, 52.5)};
    QCOMPARE(set.size(), 2);
}

void TestMFCoordinates::compareToIsNoOrder()
{
    const MFLatLong a(1, 2);
    const MFLatLong b(2, 1);
    // Each is greater in one coordinate, so each compares as greater than the other.
    QCOMPARE(a.compareTo(b), 1);
    // a has the greater longitude (2 against 1) and b the greater latitude (2 against 1), and one
    // greater coordinate is enough for 1.
    QCOMPARE(b.compareTo(a), 1);
    // Neither is less than the other although they differ. Sorted containers and sort algorithms
    // would treat such positions as equivalent, so this comparison must not serve as their
    // ordering.
    QVERIFY(!(a < b) && !(b < a));

    QCOMPARE(MFLatLong(1, 1).compareTo(MFLatLong(2, 2)), -1);
    QCOMPARE(MFLatLong(1, 1).compareTo(MFLatLong(1, 1)), 0);
    QVERIFY(MFLatLong(1, 1) < MFLatLong(1, 2));
}

void TestMFCoordinates::boxConstructionWarnings_data()
{
    QTest::addColumn<double>("minLatitude");
    QTest::addColumn<double>("minLongitude");
    QTest::addColumn<double>("maxLatitude");
    QTest::addColumn<double>("maxLongitude");
    QTest::addColumn<QString>("warning");

    QTest::newRow("ordered") << 5.0 << 20.0 << 10.0 << 30.0 << QString();
    // Equal edges are allowed: a box may shrink to a line or a point.
    QTest::newRow("point") << 5.0 << 20.0 << 5.0 << 20.0 << QString();
    QTest::newRow("latitudes reversed") << 10.0 << 20.0 << 5.0 << 30.0 << "invalid latitude range: 10 5";
    QTest::newRow("longitudes reversed") << 5.0 << 30.0 << 10.0 << 20.0 << "invalid longitude range: 30 20";
    // The latitudes are checked first, and this row expects only their message.
    QTest::newRow("both reversed, one warning") << 10.0 << 30.0 << 5.0 << 20.0 << "invalid latitude range: 10 5";
}

void TestMFCoordinates::boxConstructionWarnings()
{
    QFETCH(double, minLatitude);
    QFETCH(double, minLongitude);
    QFETCH(double, maxLatitude);
    QFETCH(double, maxLongitude);
    QFETCH(QString, warning);

    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const MFBoundingBox box(minLatitude, minLongitude, maxLatitude, maxLongitude);

    // Reversed edges are kept as given, neither swapped nor reset, so a box can carry a minimum
    // above its maximum after the warning.
    QCOMPARE(box.minLatitude, minLatitude);
    QCOMPARE(box.minLongitude, minLongitude);
    QCOMPARE(box.maxLatitude, maxLatitude);
    QCOMPARE(box.maxLongitude, maxLongitude);
    QVERIFY(box.isValid()); // isValid checks the ranges, not their order
}

void TestMFCoordinates::boxFromPointsAndText()
{
    const MFBoundingBox fromPoints(QList<MFLatLong> {MFLatLong(10, -5), MFLatLong(-3, 7), MFLatLong(4, 20)});
    // Each edge comes from its own point: latitudes 10, -3 and 4 give -3 to 10, longitudes -5, 7
    // and 20 give -5 to 20.
    QCOMPARE(fromPoints, MFBoundingBox(-3, -5, 10, 20));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^invalid latitude range: ")));
    // With no points there is nothing to narrow the starting limits, so the latitudes stay
    // reversed and cause the warning. The pattern leaves those numbers open.
    const MFBoundingBox fromNothing {QList<MFLatLong>()};
    QVERIFY(!fromNothing.isValid());

    // The text order is minimum latitude, minimum longitude, maximum latitude, maximum longitude;
    // blanks around the numbers do no harm.
    QCOMPARE(MFBoundingBox(QStringLiteral("1,2, 3 ,4")), MFBoundingBox(1, 2, 3, 4));
    QTest::ignoreMessage(QtWarningMsg, "parseCoordinateString: number of tokens is smaller than numberOfCoordinates");
    // Too few numbers give the same invalid box as the default constructor.
    QCOMPARE(MFBoundingBox(QStringLiteral("1,2,3")), MFBoundingBox());
    QVERIFY(!MFBoundingBox().isValid());
}

void TestMFCoordinates::boxContainsAndIntersects_data()
{
    QTest::addColumn<MFBoundingBox>("other");
    QTest::addColumn<bool>("intersects");

    QTest::newRow("inside") << MFBoundingBox(1, 1, 2, 2) << true;
    QTest::newRow("overlapping") << MFBoundingBox(5, 5, 15, 15) << true;
    // The edges belong to the box, so touching along latitude 10 counts as intersecting, and so
    // does a single common corner in the next row.
    QTest::newRow("sharing the northern edge") << MFBoundingBox(10, 0, 20, 10) << true;
    QTest::newRow("sharing a corner") << MFBoundingBox(-5, -5, 0, 0) << true;
    QTest::newRow("east of it") << MFBoundingBox(0, 10.1, 10, 20) << false;
    QTest::newRow("south of it") << MFBoundingBox(-10, 0, -0.1, 10) << false;
}

void TestMFCoordinates::boxContainsAndIntersects()
{
    QFETCH(MFBoundingBox, other);
    QFETCH(bool, intersects);

    const MFBoundingBox box(0, 0, 10, 10);
    QCOMPARE(box.intersects(other), intersects);
    // The answer must not depend on which of the two boxes is asked.
    QCOMPARE(other.intersects(box), intersects);
    QVERIFY(box.intersects(box));

    QVERIFY(box.contains(0, 0));
    QVERIFY(box.contains(MFLatLong(10, 10)));
    QVERIFY(box.contains(10, 5));
    // Inclusive edges but no tolerance: a millionth of a degree outside is outside.
    QVERIFY(!box.contains(10.000001, 5));
    QVERIFY(!box.contains(MFLatLong(5, -0.000001)));
}

void TestMFCoordinates::intersectsArea_data()
{
    QTest::addColumn<Area>("area");
    QTest::addColumn<bool>("intersects");

    const LatLongs surrounding {MFLatLong(-5, -5), MFLatLong(-5, 15), MFLatLong(15, 15), MFLatLong(15, -5)};
    const LatLongs farAway {MFLatLong(50, 50), MFLatLong(51, 50), MFLatLong(51, 51)};
    QTest::newRow("no rings") << Area() << false;
    // An empty first ring ends the test with false, even though the second ring surrounds the box.
    QTest::newRow("empty first ring") << Area {LatLongs(), surrounding} << false;
    // One vertex inside is enough; the remaining vertices do not matter.
    QTest::newRow("vertex inside") << Area {{MFLatLong(5, 5), MFLatLong(50, 50)}} << true;
    QTest::newRow("vertex on the edge") << Area {{MFLatLong(10, 3)}} << true;
    // No vertex of this ring lies in the box, so the vertices alone would say no. The extent of
    // the ring, -5 to 15 both ways, is what covers the box.
    QTest::newRow("ring surrounding the box") << Area {surrounding} << true;
    QTest::newRow("ring far away") << Area {farAway} << false;
    QTest::newRow("second ring inside") << Area {farAway, {MFLatLong(1, 1)}} << true;
    // Neither single-point ring touches the box, but their common extent of -5 to 15 covers it.
    // The test is therefore a coarse one: true can also mean that only the extents meet.
    QTest::newRow("rings spanning the box together") << Area {{MFLatLong(-5, -5)}, {MFLatLong(15, 15)}} << true;
}

void TestMFCoordinates::intersectsArea()
{
    QFETCH(Area, area);
    QFETCH(bool, intersects);

    QCOMPARE(MFBoundingBox(0, 0, 10, 10).intersectsArea(area), intersects);
}

void TestMFCoordinates::extendCoordinatesAndBoxes()
{
    const MFBoundingBox box(10, 20, 30, 40);
    QCOMPARE(box.extendCoordinates(15, 25), box);
    // Only the edges that the point lies beyond move: latitude 5 lowers the minimum from 10 and
    // longitude 50 raises the maximum from 40.
    QCOMPARE(box.extendCoordinates(MFLatLong(5, 50)), MFBoundingBox(5, 20, 30, 50));
    // New latitudes are cut off at the Mercator limit, and longitudes at 180 degrees as in the
    // next line, where -200 becomes -180.
    QCOMPARE(box.extendCoordinates(89, 30).maxLatitude, MERCATOR_MAX);
    QCOMPARE(box.extendCoordinates(0, -200), MFBoundingBox(0, -180, 30, 40));

    // Extending by another box is not clamped.
    const MFBoundingBox polar(-89, 100, 89, 170);
    QCOMPARE(box.extendBoundingBox(polar), MFBoundingBox(-89, 20, 89, 170));
}

void TestMFCoordinates::extendDegrees()
{
    const MFBoundingBox beyondMercator(-89, -179, 89, 179);
    // Extending by nothing returns the box as it is, even where it lies beyond the Mercator limit.
    QCOMPARE(beyondMercator.extendDegrees(0, 0), beyondMercator);
    // As soon as one of the two amounts is not zero, all edges are cut to the map. The latitudes
    // shrink from 89 here although their own amount is 0.
    QCOMPARE(beyondMercator.extendDegrees(0, 1), MFBoundingBox(-MERCATOR_MAX, -180, MERCATOR_MAX, 180));

    const MFBoundingBox box(10, 20, 30, 40);
    QCOMPARE(box.extendDegrees(1, 2), MFBoundingBox(9, 18, 31, 42));

    QTest::ignoreMessage(QtWarningMsg, "BoundingBox extend operation does not accept negative values");
    // A negative amount is reported and then applied all the same, so the box shrinks: 10 + 1 = 11
    // and 30 - 1 = 29.
    QCOMPARE(box.extendDegrees(-1, 0), MFBoundingBox(11, 20, 29, 40));
}

void TestMFCoordinates::extendMeters()
{
    const MFBoundingBox beyondMercator(-89, -179, 89, 179);
    QCOMPARE(beyondMercator.extendMeters(0), beyondMercator);

    // Longitudes widen by the degrees of 100 m at the edge farther from the equator.
    const MFBoundingBox box(50, 10, 60, 20);
    const MFBoundingBox extended = box.extendMeters(100);
    // The share of a full circle that 100 m make up on the equator's circumference, about 0.0009
    // degrees.
    const double vertical = 100 * 360 / (2 * M_PI * MFLatLongUtils::EQUATORIAL_RADIUS);
    // Twice the vertical value, because a circle of latitude at 60 degrees is half as long as the
    // equator. The latitude is that of the edge before the box is extended.
    const double horizontal = 0.0017966305682390424; // 100 m at latitude 60
    QCOMPARE(extended.minLatitude, 50 - vertical);
    QCOMPARE(extended.maxLatitude, 60 + vertical);
    QCOMPARE(extended.minLongitude, 10 - horizontal);
    QCOMPARE(extended.maxLongitude, 20 + horizontal);
    // South of the equator the minimum latitude is the farther edge, so mirroring the box gives
    // the same widening.
    QCOMPARE(MFBoundingBox(-60, 10, -50, 20).extendMeters(100).maxLongitude, 20 + horizontal);

    QTest::ignoreMessage(QtWarningMsg, "BoundingBox extend operation does not accept negative values");
    // As with degrees, a negative distance warns and then moves the edges inwards.
    QCOMPARE(box.extendMeters(-100).minLatitude, 50 + vertical);
}

void TestMFCoordinates::boxDerived()
{
    const MFBoundingBox box(10, 20, 30, 50);
    QCOMPARE(box.getCenterPoint(), MFLatLong(20, 35));
    QCOMPARE(box.getLatitudeSpan(), 20.0);
    QCOMPARE(box.getLongitudeSpan(), 30.0);
    // The text puts the maximum corner first, contrary to the order of the constructor and of the
    // text it reads.
    QCOMPARE(box.toString(), QStringLiteral("max lat,lon: (30,50), min lat,long: (10,20)"));
}

void TestMFCoordinates::boxEqualityAndHash()
{
    const MFBoundingBox box(1, 2, 3, 4);
    // A pinned value, as for positions; both qHash overloads must follow it, so boxes hash by
    // content through pointers too.
    QCOMPARE(box.hashCode(), -584706175);
    QCOMPARE(qHash(box), uint(box.hashCode()));
    QCOMPARE(qHash(&box), uint(box.hashCode()));
    QVERIFY(box.equals(box));

    // Edges are compared bit for bit.
    QVERIFY(MFBoundingBox(0.0, 2, 3, 4) != MFBoundingBox(-0.0, 2, 3, 4));
    const MFBoundingBox withNaN(NaN, 2, 3, 4);
    // Equal bit patterns make two NaN edges equal and keep 0.0 and -0.0 apart, which is the
    // opposite of MFLatLong on both counts.
    QCOMPARE(withNaN, MFBoundingBox(NaN, 2, 3, 4));

    const QSet<MFBoundingBox> set {box, MFBoundingBox(1, 2, 3, 4), MFBoundingBox(1, 2, 3, 5)};
    QCOMPARE(set.size(), 2);
}

void TestMFCoordinates::positionRelativeToTile()
{
    MFTile tile(550, 335, 10, 256);
    // A tile's own box must fill the tile exactly: 0 to 256 in both directions, with the top at 0.
    const MFRectangle wholeTile = tile.getBoundingBox().getPositionRelativeToTile(tile);
    // An absolute tolerance in pixels, because the way through degrees and back loses a few bits
    // and QCOMPARE's relative tolerance is of no use near zero.
    QVERIFY(std::abs(wholeTile.left) < 1e-6);
    QVERIFY(std::abs(wholeTile.top) < 1e-6);
    QVERIFY(std::abs(wholeTile.right - 256) < 1e-6);
    QVERIFY(std::abs(wholeTile.bottom - 256) < 1e-6);

    // The tile to the east sees the same box one tile width to its left.
    MFTile east(551, 335, 10, 256);
    // The origin has moved 256 pixels to the right, so the left edge becomes 0 - 256 and the right
    // edge becomes 256 - 256.
    const MFRectangle fromEast = tile.getBoundingBox().getPositionRelativeToTile(east);
    QVERIFY(std::abs(fromEast.left + 256) < 1e-6);
    QVERIFY(std::abs(fromEast.right) < 1e-6);
}

void TestMFCoordinates::degreeDistances()
{
    // A plain distance in degrees that ignores the earth's shape: differences of 3 and 4 give 5.
    QCOMPARE(MFLatLong(1, 1).distance(MFLatLong(4, 5)), 5.0);
    QCOMPARE(MFLatLongUtils::distance(MFLatLong(4, 5), MFLatLong(1, 1)), 5.0);

    QCOMPARE(MFLatLongUtils::latitudeDistance(100), 100 * 360 / (2 * M_PI * MFLatLongUtils::EQUATORIAL_RADIUS));
    // 10,000 km and more: meters × 360 would overflow 32 bits.
    QCOMPARE(MFLatLongUtils::latitudeDistance(10000000), 89.83152841195214);
    // The result is a mere conversion and is not limited to 90 or 360 degrees, so large distances
    // give values that are no latitudes.
    QCOMPARE(MFLatLongUtils::latitudeDistance(std::numeric_limits<int>::max()), 19291.17382496831);
    // On the equator a degree of longitude is as long as a degree of latitude in this model, so
    // the two functions agree.
    QCOMPARE(MFLatLongUtils::longitudeDistance(10000000, 0), 89.83152841195214);
    QCOMPARE(MFLatLongUtils::longitudeDistance(100, 60), 0.0017966305682390424);
}

void TestMFCoordinates::isClosedWay()
{
    // The ends may differ slightly: 1e-10 degrees still counts as closed and 1e-8 no longer does,
    // so the limit lies between them.
    QVERIFY(MFLatLongUtils::isClosedWay({MFLatLong(1, 2), MFLatLong(3, 4), MFLatLong(1 + 1e-10, 2)}));
    QVERIFY(!MFLatLongUtils::isClosedWay({MFLatLong(1, 2), MFLatLong(3, 4), MFLatLong(1 + 1e-8, 2)}));
    // A single point is its own first and last point and so counts as closed. An empty way does
    // not, and must be caught before its ends are looked up.
    QVERIFY(MFLatLongUtils::isClosedWay({MFLatLong(1, 2)}));
    QVERIFY(!MFLatLongUtils::isClosedWay({}));
}

void TestMFCoordinates::pointInPolygon_data()
{
    QTest::addColumn<LatLongs>("polygon");
    QTest::addColumn<MFLatLong>("point");
    QTest::addColumn<bool>("inside");

    // The last point does not repeat the first, so contains() has to supply the closing edge
    // itself.
    const LatLongs square {MFLatLong(0, 0), MFLatLong(0, 10), MFLatLong(10, 10), MFLatLong(10, 0)};
    // A "U": the notch between latitude 3 and 10, longitude 3 to 7, is outside.
    const LatLongs u {MFLatLong(0, 0), MFLatLong(0, 10), MFLatLong(10, 10), MFLatLong(10, 7),
                      MFLatLong(3, 7), MFLatLong(3, 3), MFLatLong(10, 3), MFLatLong(10, 0)};
    QTest::newRow("inside the square") << square << MFLatLong(5, 5) << true;
    QTest::newRow("outside the square") << square << MFLatLong(5, 15) << false;
    QTest::newRow("beyond the square's latitudes") << square << MFLatLong(-1, 5) << false;
    QTest::newRow("in an arm of the U") << u << MFLatLong(8, 1) << true;
    // The notch lies within the polygon's bounding box, so a test of the extents alone would get
    // this row wrong.
    QTest::newRow("in the notch of the U") << u << MFLatLong(8, 5) << false;
    QTest::newRow("in the base of the U") << u << MFLatLong(1, 5) << true;
    // No row puts a point on an edge, so this test does not settle what contains() returns there.
    QTest::newRow("empty polygon") << LatLongs() << MFLatLong(0, 0) << false;
}

void TestMFCoordinates::pointInPolygon()
{
    QFETCH(LatLongs, polygon);
    QFETCH(MFLatLong, point);
    QFETCH(bool, inside);

    QCOMPARE(MFLatLongUtils::contains(polygon, point), inside);
}

void TestMFCoordinates::vincentyDistance_data()
{
    QTest::addColumn<MFLatLong>("from");
    QTest::addColumn<MFLatLong>("to");
    QTest::addColumn<double>("metres");

    // Reference distances on the WGS 84 ellipsoid from GeographicLib
    // (GeodSolve -i -p 6).
    QTest::newRow("short, within Berlin") << MFLatLong(52.516272, 13.377722) << MFLatLong(52.520008, 13.404954) << 1894.741300;
    QTest::newRow("long, Paris to New York") << MFLatLong(48.8566, 2.3522) << MFLatLong(40.7128, -74.0060) << 5852935.291767;
    // The plain longitude difference is 349.815 degrees; the distance must follow the short way
    // round, 10.185 degrees.
    QTest::newRow("across the antimeridian") << MFLatLong(-17.7134, 178.0650) << MFLatLong(-13.8333, -171.7500) << 1172447.596895;
    // Half a degree on either side of the pole, so the path is one degree of a meridian although
    // the longitudes differ by 180.
    QTest::newRow("over the north pole") << MFLatLong(89.5, 0) << MFLatLong(89.5, 180) << 111693.950897;
    QTest::newRow("near the south pole") << MFLatLong(-89.9, 45) << MFLatLong(-89.8, -135) << 33508.192836;
    QTest::newRow("along the equator") << MFLatLong(0, 0) << MFLatLong(0, 90) << 10018754.171395;
    QTest::newRow("very long, Sydney to London") << MFLatLong(-33.8688, 151.2093) << MFLatLong(51.5074, -0.1278) << 16989295.770540;
    // Points about a metre apart, where formulas that subtract nearly equal numbers lose their
    // precision.
    QTest::newRow("very short") << MFLatLong(45, 7) << MFLatLong(45.00001, 7.00001) << 1.362611;
}

void TestMFCoordinates::vincentyDistance()
{
    QFETCH(MFLatLong, from);
    QFETCH(MFLatLong, to);
    QFETCH(double, metres);

    const double distance = from.vincentyDistance(to);
    // Absolute tolerance of one millimetre. On failure the message prints the computed distance
    // with six decimals.
    QVERIFY2(std::abs(distance - metres) < 0.001, qPrintable(QString::number(distance, 'f', 6)));
    // Swaps the points and goes through the static function, so both entry points and both
    // directions are covered.
    QVERIFY(std::abs(MFLatLongUtils::vincentyDistance(to, from) - metres) < 0.001);
}

void TestMFCoordinates::sphericalDistance_data()
{
    QTest::addColumn<MFLatLong>("from");
    QTest::addColumn<MFLatLong>("to");
    QTest::addColumn<double>("metres");

    // Haversine on a sphere of the equatorial radius, cross-checked against
    // an independent evaluation of the formula.
    QTest::newRow("short, within Berlin") << MFLatLong(52.516272, 13.377722) << MFLatLong(52.520008, 13.404954) << 1890.970815;
    QTest::newRow("long, Paris to New York") << MFLatLong(48.8566, 2.3522) << MFLatLong(40.7128, -74.0060) << 5843779.969644;
    QTest::newRow("across the antimeridian") << MFLatLong(-17.7134, 178.0650) << MFLatLong(-13.8333, -171.7500) << 1173139.923887;
    // Shorter than the 111693.95 m of the ellipsoid: flattening makes a degree of meridian longer
    // near the poles, which a sphere cannot show.
    QTest::newRow("over the north pole") << MFLatLong(89.5, 0) << MFLatLong(89.5, 180) << 111319.490793;
    QTest::newRow("near the south pole") << MFLatLong(-89.9, 45) << MFLatLong(-89.8, -135) << 33395.847238;
    // Identical to the ellipsoid's value, since both models share the equatorial radius and a
    // quarter of the equator is pi / 2 times it.
    QTest::newRow("along the equator") << MFLatLong(0, 0) << MFLatLong(0, 90) << 10018754.171395;
    QTest::newRow("very long, Sydney to London") << MFLatLong(-33.8688, 151.2093) << MFLatLong(51.5074, -0.1278) << 17012970.613006;
    QTest::newRow("very short") << MFLatLong(45, 7) << MFLatLong(45.00001, 7.00001) << 1.363380;
}

void TestMFCoordinates::sphericalDistance()
{
    QFETCH(MFLatLong, from);
    QFETCH(MFLatLong, to);
    QFETCH(double, metres);

    const double distance = from.sphericalDistance(to);
    QVERIFY2(std::abs(distance - metres) < 0.001, qPrintable(QString::number(distance, 'f', 6)));
    QVERIFY(std::abs(MFLatLongUtils::sphericalDistance(to, from) - metres) < 0.001);
}

void TestMFCoordinates::distanceOfCoincidentAndAntipodalPoints()
{
    const MFLatLong berlin(52.516272, 13.377722);
    QCOMPARE(berlin.sphericalDistance(berlin), 0.0);
    // Must be exactly 0. Vincenty's formula divides by the sine of the angle between the points,
    // which is zero here, so coincident points need a case of their own or the result would be
    // NaN. The last check below returns 0 as well, so a caller cannot tell a failed iteration from
    // equal points by the value.
    QCOMPARE(berlin.vincentyDistance(berlin), 0.0);

    // Nearly antipodal points on the equator: Vincenty's iteration does not converge.
    QCOMPARE(MFLatLongUtils::vincentyDistance(MFLatLong(0, 0), MFLatLong(0.5, 179.7)), 0.0);
}

void TestMFCoordinates::zoomForBounds_data()
{
    QTest::addColumn<MFDimension>("dimension");
    QTest::addColumn<MFBoundingBox>("box");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<int>("zoom");

    const MFBoundingBox world(-MERCATOR_MAX, -180, MERCATOR_MAX, 180);
    const MFBoundingBox berlin(52.5, 13.4, 52.6, 13.6);
    QTest::newRow("world in one tile") << MFDimension(256, 256) << world << 256 << 0;
    // The world is tile size times 2 to the power of the zoom pixels wide: 1024 / 256 = 4, hence
    // zoom 2.
    QTest::newRow("world in a 1024 view") << MFDimension(1024, 1024) << world << 256 << 2;
    // The width would allow zoom 4 (4096 / 256 = 16) but the height only zoom 1 (512 / 256 = 2).
    // The smaller one wins, so that the whole box fits.
    QTest::newRow("world in a wide view, height decides") << MFDimension(4096, 512) << world << 256 << 1;
    // 0.2 of 360 degrees is 1/1800 of the world, and the base-2 logarithm of 1800 is about 10.8.
    // Rounding down to 10 keeps the box inside the view; rounding up would cut it off.
    QTest::newRow("Berlin in one tile") << MFDimension(256, 256) << berlin << 256 << 10;
    // View and tile size double together, so the factor cancels and the zoom stays the same.
    QTest::newRow("Berlin in one larger tile") << MFDimension(512, 512) << berlin << 512 << 10;
    // A quarter of a tile in width costs two levels: 10.8 - 2 = 8.8, rounded down to 8.
    QTest::newRow("Berlin in a narrow view, width decides") << MFDimension(64, 1024) << berlin << 256 << 8;
    // The view is smaller than one tile, so the computed zoom would be negative; it is held at 0.
    QTest::newRow("world in a tiny view") << MFDimension(10, 10) << world << 256 << 0;
    // A box without extent would fit at any zoom and leads to a division by zero. The expected
    // answer is 0, not the highest level.
    QTest::newRow("single point") << MFDimension(256, 256) << MFBoundingBox(52, 13, 52, 13) << 256 << 0;
    // 360 / 1e-5 is 36 million, a little over 2 to the power of 25, so no usual maximum zoom is
    // applied here; callers with a limit have to apply it themselves.
    QTest::newRow("a metre wide, beyond the usual zoom levels") << MFDimension(256, 256) << MFBoundingBox(0, 0, 1e-5, 1e-5) << 256 << 25;
}

void TestMFCoordinates::zoomForBounds()
{
    QFETCH(MFDimension, dimension);
    QFETCH(MFBoundingBox, box);
    QFETCH(int, tileSize);
    QFETCH(int, zoom);

    // QCOMPARE needs both sides to have the same type, so the zoom is converted to the int of the
    // column.
    QCOMPARE(int(MFLatLongUtils::zoomForBounds(dimension, box, tileSize)), zoom);
}

// Runs without any application object, so tests added here must not rely on an event loop or on
// QCoreApplication.
QTEST_APPLESS_MAIN(TestMFCoordinates)
#include "tst_mfcoordinates.moc"
