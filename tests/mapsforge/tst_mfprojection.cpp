// Web-Mercator projection and map tiles: map sizes, pixel and tile numbers,
// tile boxes, neighbours, parents and shifts, and overlapping tile ranges.

#include "MFMercatorProjection.h"
#include "MFTile.h"
#include "WarningRecorder.h"

#include <QSet>
#include <QTest>

#include <cmath>

// Lets whole tiles be used as table columns, as in tileBoundingBox_data and shift_data.
Q_DECLARE_METATYPE(MFTile)

namespace {

// The latitude in degrees at which the Web-Mercator map becomes square, atan(sinh(pi)). Beyond it
// the projection runs off the map, towards infinity at the poles.
constexpr double MERCATOR_MAX = 85.05112877980659;

// Call this before the code that warns. QtTest fails a test when an announced message does not
// arrive, so this also demands the warnings. One entry covers one message, hence a text that comes
// twice must be listed twice.
void ignoreWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
}

} // namespace

class TestMFProjection : public QObject
{
    Q_OBJECT

private slots:
    void mapSize_data();
    void mapSize();
    void mapSizeWarnings();
    void scaleFactors();
    void groundResolution();

    void pixelsAndTiles_data();
    void pixelsAndTiles();
    void latitudeClamping_data();
    void latitudeClamping();
    void longitudeIsNotClamped();
    void pixelsToDegrees();
    void pixelRangeWarnings();
    void tileNumberConversions();

    void tileConstructionWarnings_data();
    void tileConstructionWarnings();
    void maxTileNumber_data();
    void maxTileNumber();
    void tileBoundingBox_data();
    void tileBoundingBox();
    void tileOriginAndBoundaries();
    void neighbours_data();
    void neighbours();
    void neighbourSets();
    void parent();
    void shift_data();
    void shift();
    void tileAreasOverlap_data();
    void tileAreasOverlap();
    void tileEqualityAndHash();
};

// The map size is the tile size times 2 to the power of the zoom level: 256 * 2^10 = 262144. With
// 512 tiles, zoom 22 gives 2147483648, one more than a 32-bit int holds, so the result must be
// computed in 64 bits.
void TestMFProjection::mapSize_data()
{
    QTest::addColumn<int>("zoomLevel");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<qint64>("mapSize");

    QTest::newRow("zoom 0") << 0 << 256 << qint64(256);
    QTest::newRow("zoom 10") << 10 << 256 << qint64(262144);
    QTest::newRow("zoom 22") << 22 << 256 << qint64(1073741824);
    QTest::newRow("zoom 22, 512 tiles, beyond 32 bits") << 22 << 512 << qint64(2147483648);
    QTest::newRow("zoom 30") << 30 << 256 << qint64(274877906944);
}

// Three routes must give the same size: from the zoom level, from the equal scale factor 2^zoom,
// and from the field a tile fills when built. Tile 0, 0 exists on each zoom level, so building it
// gives no warning.
void TestMFProjection::mapSize()
{
    QFETCH(int, zoomLevel);
    QFETCH(int, tileSize);
    QFETCH(qint64, mapSize);

    QCOMPARE(MFMercatorProjection::getMapSize(zoomLevel, tileSize), mapSize);
    QCOMPARE(MFMercatorProjection::getMapSizeWithScaleFactor(std::pow(2.0, zoomLevel), tileSize), mapSize);
    QCOMPARE(MFTile(0, 0, zoomLevel, tileSize).mapSize, mapSize);
}

// Bad arguments are reported but do not stop the calculation. For the negative zoom level only the
// message is checked, not the result.
void TestMFProjection::mapSizeWarnings()
{
    QTest::ignoreMessage(QtWarningMsg, "zoom level must not be negative: -1");
    MFMercatorProjection::getMapSize(-1, 256);

    QTest::ignoreMessage(QtWarningMsg, "scale factor must not < 1 0.5");
    // The factor below 1 is still applied after the warning: 0.5 * 256 = 128.
    QCOMPARE(MFMercatorProjection::getMapSizeWithScaleFactor(0.5, 256), qint64(128));
    QCOMPARE(MFMercatorProjection::getMapSizeWithScaleFactor(4.0, 256), qint64(1024));
}

// The two conversions are inverse to each other: the factor is 2^zoom, so level 10 gives 1024, and
// the base-2 logarithm leads back to 10.
void TestMFProjection::scaleFactors()
{
    QCOMPARE(MFMercatorProjection::zoomLevelToScaleFactor(0), 1.0);
    QCOMPARE(MFMercatorProjection::zoomLevelToScaleFactor(10), 1024.0);
    QCOMPARE(MFMercatorProjection::scaleFactorToZoomLevel(1024.0), 10.0);
    QCOMPARE(MFMercatorProjection::scaleFactorToZoomLevel(1.0), 0.0);
}

// Ground resolution is metres per pixel. At zoom 0 the equator of 40075016.686 m spreads over 256
// pixels, about 156543 m each. It shrinks with the cosine of the latitude, so at 60 degrees it is
// half of that.
void TestMFProjection::groundResolution()
{
    const double equator = MFMercatorProjection::calculateGroundResolution(0, 256);
    QCOMPARE(equator, 40075016.686 / 256);
    QCOMPARE(MFMercatorProjection::calculateGroundResolution(60, 256), equator * 0.5);
    // This overload takes a scale factor: 4.0 makes the map four times as wide, so a pixel covers
    // a quarter of the ground.
    QCOMPARE(MFMercatorProjection::calculateGroundResolutionWithScaleFactor(0, 4.0, 256), equator / 4);

    const double pixels = 1000 / equator;
    QCOMPARE(MFMercatorProjection::metersToPixels(1000, 0, 256), pixels);
    // A pixel at 60 degrees covers half the metres, so the same 1000 m need twice as many pixels.
    QCOMPARE(MFMercatorProjection::metersToPixels(1000, 60, 256), 2 * pixels);
    QCOMPARE(MFMercatorProjection::metersToPixelsWithScaleFactor(1000, 0, 2.0, 256), 2 * pixels);
}

// Berlin at zoom 10 shows the way from degrees to a tile: (13.377722 + 180) / 360 * 262144 =
// 140813.36 pixels, and divided by 256 that is 550.05, so column 550. Pixel rows count from the
// north edge downwards.
void TestMFProjection::pixelsAndTiles_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("zoomLevel");
    QTest::addColumn<double>("pixelX");
    QTest::addColumn<double>("pixelY");
    QTest::addColumn<int>("tileX");
    QTest::addColumn<int>("tileY");

    // Pixels at tile size 256, from the slippy-map formulas.
    QTest::newRow("Berlin, zoom 0") << 52.516272 << 13.377722 << 0 << 137.513046756 << 83.960877744 << 0 << 0;
    QTest::newRow("Berlin, zoom 10") << 52.516272 << 13.377722 << 10 << 140813.359877689 << 85975.938810322 << 550 << 335;
    QTest::newRow("Berlin, zoom 22") << 52.516272 << 13.377722 << 22 << 576771522.059013724 << 352157445.367078364 << 2253013 << 1375615;
    QTest::newRow("New York, zoom 15") << 40.7128 << -74.0060 << 15 << 2469839.212088889 << 3153955.532113518 << 9647 << 12320;
    QTest::newRow("Sydney, zoom 12") << -33.8688 << 151.2093 << 12 << 964717.008213333 << 629242.332665638 << 3768 << 2457;
    // Pixel 256 is the border between tiles 0 and 1; a point on a border belongs to the tile to
    // the right or below.
    QTest::newRow("centre, zoom 1") << 0.0 << 0.0 << 1 << 256.0 << 256.0 << 1 << 1;
    QTest::newRow("north pole, zoom 5") << 90.0 << 0.0 << 5 << 4096.0 << 0.0 << 16 << 0;
    // The latitude is first limited to the edge of the map, which gives pixel 8192, the full map
    // size. 8192 / 256 = 32 is one past the last row, so the tile number is limited to 31.
    QTest::newRow("south pole, zoom 5") << -90.0 << 0.0 << 5 << 4096.0 << 8192.0 << 16 << 31;
    // The east edge is pixel 2048, which would be column 8; it is counted to the last column, 7,
    // and not wrapped round to 0.
    QTest::newRow("antimeridian east, zoom 3") << 0.0 << 180.0 << 3 << 2048.0 << 1024.0 << 7 << 4;
    QTest::newRow("antimeridian west, zoom 3") << 0.0 << -180.0 << 3 << 0.0 << 1024.0 << 0 << 4;
    QTest::newRow("north-west corner, zoom 22") << MERCATOR_MAX << -180.0 << 22 << 0.0 << 0.0 << 0 << 0;
    // The longitude stops just short of 180, so its column is found without limiting (4194303.99),
    // while the row sits on the south edge and has to come down from 4194304.
    QTest::newRow("south-east corner, zoom 22") << -MERCATOR_MAX << 179.999999 << 22 << 1073741821.017383814 << 1073741824.0 << 4194303 << 4194303;
}

// Takes one point through the overloads for map size, zoom level and scale factor, and checks that
// they agree with the table and with each other.
void TestMFProjection::pixelsAndTiles()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, zoomLevel);
    QFETCH(double, pixelX);
    QFETCH(double, pixelY);
    QFETCH(int, tileX);
    QFETCH(int, tileY);

    const qint64 mapSize = MFMercatorProjection::getMapSize(zoomLevel, 256);
    const double tolerance = 1e-6;
    // An absolute tolerance is used because QCOMPARE compares doubles relative to their size,
    // which leaves no room for rounding where the expected pixel is 0.
    QVERIFY(std::abs(MFMercatorProjection::longitudeToPixelX(longitude, mapSize) - pixelX) < tolerance);
    QVERIFY(std::abs(MFMercatorProjection::latitudeToPixelY(latitude, mapSize) - pixelY) < tolerance);
    QVERIFY(std::abs(MFMercatorProjection::longitudeToPixelX(longitude, zoomLevel, 256) - pixelX) < tolerance);
    QVERIFY(std::abs(MFMercatorProjection::latitudeToPixelY(latitude, zoomLevel, 256) - pixelY) < tolerance);

    // At tile size 512 the pixels double but the tile numbers stay.
    QVERIFY(std::abs(MFMercatorProjection::longitudeToPixelX(longitude, zoomLevel, 512) - 2 * pixelX) < tolerance);
    QVERIFY(std::abs(MFMercatorProjection::latitudeToPixelY(latitude, zoomLevel, 512) - 2 * pixelY) < tolerance);

    const MFLatLong latLong(latitude, longitude);
    const MFPoint pixel = MFMercatorProjection::getPixel(latLong, mapSize);
    QVERIFY(std::abs(pixel.x - pixelX) < tolerance && std::abs(pixel.y - pixelY) < tolerance);
    QCOMPARE(MFMercatorProjection::getPixelAbsolute(latLong, mapSize), pixel);
    const MFPoint scaled = MFMercatorProjection::getPixelWithScaleFactor(latLong, std::pow(2.0, zoomLevel), 256);
    QVERIFY(std::abs(scaled.x - pixelX) < tolerance && std::abs(scaled.y - pixelY) < tolerance);
    // The origin is subtracted from the absolute pixel, so with origin 10, 20 both coordinates
    // shrink by those amounts.
    const MFPoint relative = MFMercatorProjection::getPixelRelative(latLong, mapSize, MFPoint(10, 20));
    QCOMPARE(relative, MFPoint(pixel.x - 10, pixel.y - 20));

    QCOMPARE(MFMercatorProjection::longitudeToTileX(longitude, zoomLevel), tileX);
    QCOMPARE(MFMercatorProjection::latitudeToTileY(latitude, zoomLevel), tileY);
    // The type of the second argument picks the overload: an int is a zoom level, a double a scale
    // factor. Passing the wrong type would compile and mean another map.
    QCOMPARE(MFMercatorProjection::longitudeToTileX(longitude, std::pow(2.0, zoomLevel)), tileX);
    QCOMPARE(MFMercatorProjection::latitudeToTileY(latitude, std::pow(2.0, zoomLevel)), tileY);
    QCOMPARE(MFMercatorProjection::pixelXToTileX(pixelX * 2, zoomLevel, 512), tileX);
    QCOMPARE(MFMercatorProjection::pixelYToTileY(pixelY * 2, zoomLevel, 512), tileY);

    // The point lies in the box of its tile.
    MFTile tile(tileX, tileY, zoomLevel, 256);
    // Tile boxes end at the Mercator limit, so a pole has to be brought back from 90 to about
    // 85.05 degrees before it can lie inside one.
    QVERIFY(tile.getBoundingBox().contains(std::max(std::min(latitude, MERCATOR_MAX), -MERCATOR_MAX), longitude));
    const MFPoint inTile = MFMercatorProjection::getPixelRelativeToTile(latLong, tile);
    // Both ends are allowed: the point at longitude 180 and zoom 3 has pixel 2048 in column 7,
    // which starts at 1792, so it lies at 256, on the right edge.
    QVERIFY(inTile.x >= -tolerance && inTile.x <= 256 + tolerance);
    QVERIFY(inTile.y >= -tolerance && inTile.y <= 256 + tolerance);
}

// The second column is the distance from the north edge as a part of the map height: 0 at the top,
// 1 at the bottom. Latitudes beyond the limit must land on the edge.
void TestMFProjection::latitudeClamping_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("fractionOfMapSize");

    QTest::newRow("northern limit") << MERCATOR_MAX << 0.0;
    QTest::newRow("southern limit") << -MERCATOR_MAX << 1.0;
    QTest::newRow("89 north, clamped") << 89.0 << 0.0;
    QTest::newRow("north pole") << 90.0 << 0.0;
    QTest::newRow("south pole") << -90.0 << 1.0;
    QTest::newRow("equator") << 0.0 << 0.5;
}

void TestMFProjection::latitudeClamping()
{
    QFETCH(double, latitude);
    QFETCH(double, fractionOfMapSize);

    const qint64 mapSize = MFMercatorProjection::getMapSize(10, 256);
    QVERIFY(std::abs(MFMercatorProjection::latitudeToPixelY(latitude, mapSize) - fractionOfMapSize * mapSize) < 1e-6);
    // The scale factor 1024 is zoom level 10, so this must give the same pixel, for the equator
    // 0.5 * 262144 = 131072.
    QVERIFY(std::abs(MFMercatorProjection::latitudeToPixelYWithScaleFactor(latitude, 1024.0, 256)
                     - fractionOfMapSize * mapSize) < 1e-6);
}

// Longitudes outside -180 to 180 continue past the map: 270 gives (270 + 180) / 360 * 256 = 320,
// and -360 on a 512 pixel map gives -256. Tile numbers are different; tileNumberConversions shows
// that they are limited.
void TestMFProjection::longitudeIsNotClamped()
{
    QCOMPARE(MFMercatorProjection::longitudeToPixelX(180, 256), 256.0);
    QCOMPARE(MFMercatorProjection::longitudeToPixelX(270, 256), 320.0);
    QCOMPARE(MFMercatorProjection::longitudeToPixelXWithScaleFactor(-360, 2.0, 256), -256.0);
}

// The inverse of the pixel functions: the middle of the map is 0, 0 degrees, and both pixel edges,
// 0 and the map size, are accepted without a warning.
void TestMFProjection::pixelsToDegrees()
{
    const qint64 mapSize = MFMercatorProjection::getMapSize(10, 256);
    QCOMPARE(MFMercatorProjection::pixelXToLongitude(mapSize / 2.0, mapSize), 0.0);
    QCOMPARE(MFMercatorProjection::pixelXToLongitude(0, mapSize), -180.0);
    QCOMPARE(MFMercatorProjection::pixelXToLongitude(mapSize, mapSize), 180.0);
    QVERIFY(std::abs(MFMercatorProjection::pixelYToLatitude(0, mapSize) - MERCATOR_MAX) < 1e-9);
    QVERIFY(std::abs(MFMercatorProjection::pixelYToLatitude(mapSize / 2.0, mapSize)) < 1e-9);

    // Round trips through pixels.
    for (const MFLatLong &latLong : {MFLatLong(52.516272, 13.377722), MFLatLong(-33.8688, 151.2093), MFLatLong(-84, -179.5)}) {
        const MFPoint pixel = MFMercatorProjection::getPixel(latLong, mapSize);
        const MFLatLong back = MFMercatorProjection::fromPixels(pixel.x, pixel.y, mapSize);
        QVERIFY(std::abs(back.latitude - latLong.latitude) < 1e-9);
        QVERIFY(std::abs(back.longitude - latLong.longitude) < 1e-9);
        const MFLatLong scaled = MFMercatorProjection::fromPixelsWithScaleFactor(pixel.x, pixel.y, 1024.0, 256);
        QVERIFY(std::abs(scaled.latitude - latLong.latitude) < 1e-9);
        QVERIFY(std::abs(scaled.longitude - latLong.longitude) < 1e-9);
    }
}

// Pixels off the map are reported but still converted, not limited: pixel -1 of 256 gives -1 / 256
// * 360 - 180, about -181.4 degrees. Each message is announced just before the call that causes
// it.
void TestMFProjection::pixelRangeWarnings()
{
    QTest::ignoreMessage(QtWarningMsg, "invalid pixelX coordinate 256: -1");
    QVERIFY(MFMercatorProjection::pixelXToLongitude(-1, 256) < -180);

    QTest::ignoreMessage(QtWarningMsg, "invalid pixelY coordinate 256: 257");
    // Pixel rows grow southwards, so a row below the map gives a latitude south of the limit, and
    // a negative row, further down, one north of it.
    QVERIFY(MFMercatorProjection::pixelYToLatitude(257, 256) < -MERCATOR_MAX);

    QTest::ignoreMessage(QtWarningMsg, "invalid pixelX coordinate at zoom level 2: 513");
    QVERIFY(MFMercatorProjection::pixelXToLongitudeWithScaleFactor(513, 2.0, 256) > 180);

    QTest::ignoreMessage(QtWarningMsg, "invalid pixelY coordinate at zoom level 2: -0.5");
    QVERIFY(MFMercatorProjection::pixelYToLatitudeWithScaleFactor(-0.5, 2.0, 256) > MERCATOR_MAX);
}

// Tile numbers run from 0 to 2^zoom - 1 and anything outside is limited to these ends, whether it
// comes in as degrees or as pixels.
void TestMFProjection::tileNumberConversions()
{
    for (int zoom : {0, 1, 5, 22}) {
        // At zoom 0 this is 0, so both ends are the same tile; at zoom 22 it is 4194303.
        const int last = (1 << zoom) - 1;
        QCOMPARE(MFMercatorProjection::longitudeToTileX(180, zoom), last);
        QCOMPARE(MFMercatorProjection::longitudeToTileX(-180, zoom), 0);
        QCOMPARE(MFMercatorProjection::longitudeToTileX(500, zoom), last);
        QCOMPARE(MFMercatorProjection::latitudeToTileY(-90, zoom), last);
        QCOMPARE(MFMercatorProjection::pixelXToTileX(-10, zoom, 256), 0);
        // 1e12 / 256 is about 3.9e9, more than an int holds, so the number must be limited before
        // it is narrowed to int.
        QCOMPARE(MFMercatorProjection::pixelYToTileY(1e12, zoom, 256), last);
    }
    QCOMPARE(MFMercatorProjection::latitudeToTileY(0, 1), 1);
    QCOMPARE(MFMercatorProjection::pixelXToTileX(1e12, 4.0, 256), 3);
    QCOMPARE(MFMercatorProjection::pixelYToTileY(300, 4.0, 256), 1);

    QCOMPARE(MFMercatorProjection::tileToPixel(3, 512), qint64(1536));
    // The pixel of the last column at zoom 22 still just fits a 32-bit int; the right edge of that
    // tile, 512 further, does not.
    QCOMPARE(MFMercatorProjection::tileToPixel(4194303, 512), qint64(2147483136));
    QCOMPARE(MFMercatorProjection::tileXToLongitude(1, 1), 0.0);
    // 2.0 is a scale factor, so this is the same map as zoom level 1 in the line above. The next
    // line passes the int 2, zoom level 2, where column 2 of 4 starts in the middle.
    QCOMPARE(MFMercatorProjection::tileXToLongitude(1, 2.0), 0.0);
    QCOMPARE(MFMercatorProjection::tileXToLongitude(2, 2), 0.0);
    QCOMPARE(MFMercatorProjection::tileYToLatitude(1, 1), 0.0);
    QCOMPARE(MFMercatorProjection::tileYToLatitude(2, 4.0), 0.0);
    QVERIFY(std::abs(MFMercatorProjection::tileYToLatitude(0, 5) - MERCATOR_MAX) < 1e-9);
}

// Negative numbers make a tile invalid, while numbers too large for the zoom level only give a
// warning. The list holds the warnings in the order in which they appear.
void TestMFProjection::tileConstructionWarnings_data()
{
    QTest::addColumn<int>("tileX");
    QTest::addColumn<int>("tileY");
    QTest::addColumn<int>("zoomLevel");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ordinary") << 1 << 2 << 2 << QStringList() << true;
    // Zoom level 2 has columns 0 to 3, so 5 lies outside, yet the tile counts as valid.
    QTest::newRow("column beyond the zoom level") << 5 << 0 << 2 << QStringList {"invalid tileX number on zoom level 2: 5"} << true;
    QTest::newRow("row beyond the zoom level") << 0 << 4 << 2 << QStringList {"invalid tileY number on zoom level 2: 4"} << true;
    // The column is looked at first, and once it has been reported the row is not.
    QTest::newRow("both beyond, one warning") << 4 << 4 << 2 << QStringList {"invalid tileX number on zoom level 2: 4"} << true;
    QTest::newRow("negative column") << -1 << 0 << 2 << QStringList {"tileX must not be negative: -1"} << false;
    QTest::newRow("negative row") << 0 << -2 << 2 << QStringList {"tileY must not be negative: -2"} << false;
    QTest::newRow("negative column and row, one warning") << -1 << -1 << 2 << QStringList {"tileX must not be negative: -1"} << false;
    // Three messages come from one constructor call. Their texts are the ones getMaxTileNumber and
    // getMapSize give for a negative zoom level, as maxTileNumber and mapSizeWarnings show.
    QTest::newRow("negative zoom level")
        << 0 << 0 << -1
        << QStringList {"zoomLevel must not be negative: -1", "zoomLevel must not be negative: -1", "zoom level must not be negative: -1"}
        << false;
    // The check for negative numbers and the check against the zoom level are separate, so each
    // can add its own message.
    QTest::newRow("negative row, column beyond")
        << 7 << -1 << 2 << QStringList {"tileY must not be negative: -1", "invalid tileX number on zoom level 2: 7"} << false;
}

void TestMFProjection::tileConstructionWarnings()
{
    QFETCH(int, tileX);
    QFETCH(int, tileY);
    QFETCH(int, zoomLevel);
    QFETCH(QStringList, warnings);
    QFETCH(bool, valid);

    // The messages must still reach QtTest after being recorded, or those announced in the next
    // line would count as missing. The recorder is needed as well, to compare number and order.
    WarningRecorder recorder(WarningRecorder::PassOn);
    ignoreWarnings(warnings);
    const MFTile tile(tileX, tileY, zoomLevel, 256);

    QCOMPARE(recorder.warnings(), warnings);
    // The numbers are kept as given, even when invalid; nothing is corrected or limited.
    QCOMPARE(tile.tileX, tileX);
    QCOMPARE(tile.tileY, tileY);
    QCOMPARE(tile.zoomLevel, zoomLevel);
    QCOMPARE(tile.tileSize, 256);
    QCOMPARE(tile.isValid(), valid);
}

// The highest number is 2^zoom - 1; at zoom 30 it is 1073741823, still within an int.
void TestMFProjection::maxTileNumber_data()
{
    QTest::addColumn<int>("zoomLevel");
    QTest::addColumn<int>("maxTileNumber");

    QTest::newRow("zoom 0") << 0 << 0;
    QTest::newRow("zoom 1") << 1 << 1;
    QTest::newRow("zoom 10") << 10 << 1023;
    QTest::newRow("zoom 22") << 22 << 4194303;
    QTest::newRow("zoom 30") << 30 << 1073741823;
}

void TestMFProjection::maxTileNumber()
{
    QFETCH(int, zoomLevel);
    QFETCH(int, maxTileNumber);

    QCOMPARE(MFTile::getMaxTileNumber(zoomLevel), maxTileNumber);
    // A negative zoom level gives a warning and 0. This does not depend on the row, but is
    // repeated for each, so the message is announced anew each time.
    QTest::ignoreMessage(QtWarningMsg, "zoomLevel must not be negative: -3");
    QCOMPARE(MFTile::getMaxTileNumber(-3), 0);
}

// At zoom 10 a tile is 360 / 1024 = 0.3515625 degrees wide, so column 550 starts at 550 *
// 0.3515625 - 180 = 13.359375.
void TestMFProjection::tileBoundingBox_data()
{
    QTest::addColumn<MFTile>("tile");
    QTest::addColumn<double>("minLatitude");
    QTest::addColumn<double>("minLongitude");
    QTest::addColumn<double>("maxLatitude");
    QTest::addColumn<double>("maxLongitude");

    // Edges from the slippy-map formulas.
    QTest::newRow("the world") << MFTile(0, 0, 0, 256) << -MERCATOR_MAX << -180.0 << MERCATOR_MAX << 180.0;
    QTest::newRow("north-west quarter") << MFTile(0, 0, 1, 256) << 0.0 << -180.0 << MERCATOR_MAX << 0.0;
    QTest::newRow("south-east quarter") << MFTile(1, 1, 1, 256) << -MERCATOR_MAX << 0.0 << 0.0 << 180.0;
    QTest::newRow("Berlin, zoom 10") << MFTile(550, 335, 10, 256) << 52.4827802220782 << 13.359375 << 52.6963610782745 << 13.7109375;
    // This is a tile inside the one above, two levels deeper: 550 * 4 = 2200 and 335 * 4 + 3 =
    // 1343, its south-west sixteenth. Hence both share their southern and western edges.
    QTest::newRow("Berlin, zoom 12, 512 tiles") << MFTile(2200, 1343, 12, 512) << 52.4827802220782 << 13.359375 << 52.5362730414595 << 13.447265625;
    QTest::newRow("south-east corner, zoom 10") << MFTile(1023, 1023, 10, 256) << -MERCATOR_MAX << 179.6484375 << -85.0207077431259 << 180.0;
}

void TestMFProjection::tileBoundingBox()
{
    QFETCH(MFTile, tile);
    QFETCH(double, minLatitude);
    QFETCH(double, minLongitude);
    QFETCH(double, maxLatitude);
    QFETCH(double, maxLongitude);

    const MFBoundingBox box = tile.getBoundingBox();
    QVERIFY(std::abs(box.minLatitude - minLatitude) < 1e-9);
    QVERIFY(std::abs(box.minLongitude - minLongitude) < 1e-9);
    QVERIFY(std::abs(box.maxLatitude - maxLatitude) < 1e-9);
    QVERIFY(std::abs(box.maxLongitude - maxLongitude) < 1e-9);
    // These limits have no tolerance: a box that sticks out of the map by a rounding error would
    // pass the comparisons above but fails here.
    QVERIFY(box.minLatitude >= -MERCATOR_MAX && box.maxLatitude <= MERCATOR_MAX);
    QVERIFY(box.maxLongitude <= 180);
    // The box is cached and does not depend on the tile size.
    QCOMPARE(tile.getBoundingBox(), box);
    QCOMPARE(MFTile(tile.tileX, tile.tileY, tile.zoomLevel, 100).getBoundingBox(), box);
}

// The corners are left, top, right, bottom in pixels. Column 3 and row 5 start at 3 * 512 = 1536
// and 5 * 512 = 2560, and the tile ends one tile size further.
void TestMFProjection::tileOriginAndBoundaries()
{
    const MFTile tile(3, 5, 4, 512);
    QCOMPARE(tile.getOrigin(), MFPoint(1536, 2560));
    QCOMPARE(tile.getBoundaryAbsolute(), MFRectangle(1536, 2560, 2048, 3072));
    QCOMPARE(tile.getBoundaryRelative(), MFRectangle(0, 0, 512, 512));

    const MFTile lowerRight(4, 7, 4, 512);
    // A range includes its last tile: column 4 and row 7 end at 5 * 512 = 2560 and 8 * 512 = 4096.
    QCOMPARE(MFTile::getBoundaryAbsolute(tile, lowerRight), MFRectangle(1536, 2560, 2560, 4096));
    QCOMPARE(MFTile::getBoundingBox(tile, lowerRight),
             tile.getBoundingBox().extendBoundingBox(lowerRight.getBoundingBox()));
    // The northern edge comes from the upper left tile and the eastern one from the lower right.
    QCOMPARE(MFTile::getBoundingBox(tile, lowerRight).maxLatitude, tile.getBoundingBox().maxLatitude);
    QCOMPARE(MFTile::getBoundingBox(tile, lowerRight).maxLongitude, lowerRight.getBoundingBox().maxLongitude);
}

// The grid is closed in both directions. At zoom 2, left of column 0 is column 3, and above row 0
// is row 3, although the real map ends at the poles. The zoom level and tile size carry over.
void TestMFProjection::neighbours_data()
{
    QTest::addColumn<MFTile>("tile");
    QTest::addColumn<QVector<MFTile>>("expected"); // left, right, above, below, aboveLeft, aboveRight, belowLeft, belowRight

    QTest::newRow("interior") << MFTile(1, 2, 2, 256)
                              << QVector<MFTile> {MFTile(0, 2, 2, 256), MFTile(2, 2, 2, 256), MFTile(1, 1, 2, 256), MFTile(1, 3, 2, 256),
                                                  MFTile(0, 1, 2, 256), MFTile(2, 1, 2, 256), MFTile(0, 3, 2, 256), MFTile(2, 3, 2, 256)};
    QTest::newRow("north-west corner wraps") << MFTile(0, 0, 2, 512)
                                             << QVector<MFTile> {MFTile(3, 0, 2, 512), MFTile(1, 0, 2, 512), MFTile(0, 3, 2, 512), MFTile(0, 1, 2, 512),
                                                                 MFTile(3, 3, 2, 512), MFTile(1, 3, 2, 512), MFTile(3, 1, 2, 512), MFTile(1, 1, 2, 512)};
    QTest::newRow("south-east corner wraps") << MFTile(3, 3, 2, 256)
                                             << QVector<MFTile> {MFTile(2, 3, 2, 256), MFTile(0, 3, 2, 256), MFTile(3, 2, 2, 256), MFTile(3, 0, 2, 256),
                                                                 MFTile(2, 2, 2, 256), MFTile(0, 2, 2, 256), MFTile(2, 0, 2, 256), MFTile(0, 0, 2, 256)};
}

void TestMFProjection::neighbours()
{
    QFETCH(MFTile, tile);
    QFETCH(QVector<MFTile>, expected);

    const QVector<MFTile> actual {tile.getLeft(), tile.getRight(), tile.getAbove(), tile.getBelow(),
                                  tile.getAboveLeft(), tile.getAboveRight(), tile.getBelowLeft(), tile.getBelowRight()};
    QCOMPARE(actual, expected);
    // The set has no order, so it is compared separately from the list, which pins each direction
    // to its tile.
    QCOMPARE(tile.getNeighbours(), QSet<MFTile>(expected.cbegin(), expected.cend()));
}

// Wrapping makes neighbours coincide on small maps, and the set keeps each once. At zoom 0 all
// eight are the tile itself; at zoom 1 left equals right, above equals below and the four corners
// are one tile, so three remain.
void TestMFProjection::neighbourSets()
{
    const MFTile world(0, 0, 0, 256);
    QCOMPARE(world.getNeighbours(), QSet<MFTile> {world});

    const QSet<MFTile> zoomOne {MFTile(1, 0, 1, 256), MFTile(1, 1, 1, 256), MFTile(0, 1, 1, 256)};
    QCOMPARE(MFTile(0, 0, 1, 256).getNeighbours(), zoomOne);
}

// Column and row are halved, rounding down, and the zoom level drops by one: 5, 3 at zoom 4
// becomes 2, 1 at zoom 3. The tile size stays.
void TestMFProjection::parent()
{
    QCOMPARE(MFTile(5, 3, 4, 256).getParent(), MFTile(2, 1, 3, 256));
    QCOMPARE(MFTile(1, 1, 1, 512).getParent(), MFTile(0, 0, 0, 512));

    // The parent of the world is the invalid tile, built with the constructor's warnings.
    WarningRecorder recorder(WarningRecorder::PassOn);
    // Only the column is reported for the position, since a negative column hides the negative
    // row.
    ignoreWarnings({"tileX must not be negative: -1", "zoomLevel must not be negative: -1", "zoom level must not be negative: -1"});
    const MFTile none = MFTile(0, 0, 0, 256).getParent();
    QCOMPARE(recorder.warnings().size(), 3);
    QVERIFY(!none.isValid());
    QCOMPARE(none.tileX, -1);
    QCOMPARE(none.tileY, -1);
    QCOMPARE(none.zoomLevel, -1);
    QCOMPARE(none.tileSize, -1);
}

// The shift is the position inside the ancestor, counted in tiles of the deeper level. For zoom 10
// in zoom 7 each ancestor tile spans 2^3 = 8 tiles: 557 - 69 * 8 = 5 and 339 - 42 * 8 = 3.
void TestMFProjection::shift_data()
{
    QTest::addColumn<MFTile>("tile");
    QTest::addColumn<MFTile>("ancestor");
    QTest::addColumn<int>("shiftX");
    QTest::addColumn<int>("shiftY");

    QTest::newRow("itself") << MFTile(5, 6, 3, 256) << MFTile(5, 6, 3, 256) << 0 << 0;
    QTest::newRow("grandparent") << MFTile(5, 6, 3, 256) << MFTile(1, 1, 1, 256) << 1 << 2;
    QTest::newRow("parent") << MFTile(5, 6, 3, 256) << MFTile(2, 3, 2, 256) << 1 << 0;
    QTest::newRow("zoom 10 inside zoom 7") << MFTile(557, 339, 10, 256) << MFTile(69, 42, 7, 256) << 5 << 3;
}

void TestMFProjection::shift()
{
    QFETCH(MFTile, tile);
    QFETCH(MFTile, ancestor);
    QFETCH(int, shiftX);
    QFETCH(int, shiftY);

    QCOMPARE(tile.getShiftX(ancestor), shiftX);
    QCOMPARE(tile.getShiftY(ancestor), shiftY);
}

// Ranges are given by their upper left and lower right tiles, both included. Common edges count as
// overlap: columns 0 to 1 end at pixel 512, where column 2 starts.
void TestMFProjection::tileAreasOverlap_data()
{
    QTest::addColumn<MFTile>("upperLeft1");
    QTest::addColumn<MFTile>("lowerRight1");
    QTest::addColumn<MFTile>("upperLeft2");
    QTest::addColumn<MFTile>("lowerRight2");
    QTest::addColumn<bool>("overlap");

    QTest::newRow("same range") << MFTile(1, 1, 3, 256) << MFTile(2, 2, 3, 256) << MFTile(1, 1, 3, 256) << MFTile(2, 2, 3, 256) << true;
    QTest::newRow("overlapping") << MFTile(1, 1, 3, 256) << MFTile(3, 3, 3, 256) << MFTile(2, 2, 3, 256) << MFTile(4, 4, 3, 256) << true;
    QTest::newRow("side by side, touching") << MFTile(0, 0, 3, 256) << MFTile(1, 1, 3, 256) << MFTile(2, 0, 3, 256) << MFTile(3, 1, 3, 256) << true;
    QTest::newRow("apart") << MFTile(0, 0, 3, 256) << MFTile(1, 1, 3, 256) << MFTile(3, 3, 3, 256) << MFTile(4, 4, 3, 256) << false;
    // Both ranges cover the same quarter of the world, but ranges on different zoom levels never
    // count as overlapping.
    QTest::newRow("same ground, other zoom") << MFTile(0, 0, 1, 256) << MFTile(0, 0, 1, 256) << MFTile(0, 0, 2, 256) << MFTile(1, 1, 2, 256) << false;
}

void TestMFProjection::tileAreasOverlap()
{
    QFETCH(MFTile, upperLeft1);
    QFETCH(MFTile, lowerRight1);
    QFETCH(MFTile, upperLeft2);
    QFETCH(MFTile, lowerRight2);
    QFETCH(bool, overlap);

    QCOMPARE(MFTile::tileAreasOverlap(upperLeft1, lowerRight1, upperLeft2, lowerRight2), overlap);
    // The order of the two ranges must not matter, so each row is also checked the other way
    // round.
    QCOMPARE(MFTile::tileAreasOverlap(upperLeft2, lowerRight2, upperLeft1, lowerRight1), overlap);
}

void TestMFProjection::tileEqualityAndHash()
{
    const MFTile tile(5, 3, 4, 256);
    // The fixed number guards the hash against change. It results from starting at 7 and, for
    // column, row, zoom level and tile size in turn, multiplying by 31 and adding: 222, 6885,
    // 213439, 6616865.
    QCOMPARE(tile.hashCode(), 6616865);
    QCOMPARE(qHash(tile), uint(tile.hashCode()));
    // Hashing a pointer to a tile must use the tile's contents, not its address.
    QCOMPARE(qHash(&tile), uint(tile.hashCode()));
    QCOMPARE(MFTile().hashCode(), 6464615);
    // Column 70000 needs more than 16 bits, so its upper half matters too: 70000 ^ (70000 >> 16) =
    // 70001 is the amount that leads to this number.
    QCOMPARE(MFTile(70000, 3, 17, 256).hashCode(), 2091868104);

    // The tile size is part of a tile's identity, so the same position at another size is a
    // different key.
    const MFTile otherSize(5, 3, 4, 512);
    QVERIFY(tile != otherSize);
    QVERIFY(tile.hashCode() != otherSize.hashCode());

    // The cached box and origin take no part in equality.
    MFTile withCaches(5, 3, 4, 256);
    withCaches.getBoundingBox();
    withCaches.getOrigin();
    QCOMPARE(withCaches, tile);
    QCOMPARE(withCaches.hashCode(), tile.hashCode());

    const MFTile invalid;
    QVERIFY(!invalid.isValid());
    QCOMPARE(invalid.mapSize, qint64(0));
    QCOMPARE(invalid.tileX, -1);
    QCOMPARE(invalid.tileSize, -1);

    // The first, second and last entries are equal and collapse into one; with the other tile size
    // that makes two.
    const QSet<MFTile> set {tile, MFTile(5, 3, 4, 256), otherSize, withCaches};
    QCOMPARE(set.size(), 2);
}

// No application object is created, as these tests only calculate and need no event loop. The moc
// code follows because the class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestMFProjection)
#include "tst_mfprojection.moc"
