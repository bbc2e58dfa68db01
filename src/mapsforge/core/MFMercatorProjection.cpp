/*
 * Converts between degrees, pixels, tile numbers and metres on a square Mercator map. Nearly every
 * conversion first reduces its zoom level or scale factor to a map size in pixels and then works
 * with fractions of that size. The scale factor variants mirror the zoom level ones, and the tile
 * functions add a division by the tile size and a clamp to the existing tiles. No state is kept,
 * but the values combined in one calculation must refer to the same map size.
 */
#include "MFMercatorProjection.h"

#include "MFTile.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

static constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
static constexpr double PI = 3.141592653589793;
static constexpr double TWO_PI = 6.283185307179586;
static constexpr double FOUR_PI = 12.566370614359172;
static constexpr double LN_2 = 0.6931471805599453;
// Tile numbers depend only on the zoom level, so they are always counted in 256-pixel tiles.
static constexpr int DEFAULT_TILE_SIZE = 256;

// NaN is handled first because converting it to int is undefined. The lower limit is applied last,
// so a negative maximum still gives 0: a scale factor of 0.5 yields the maximum -0.5 and tile 0.
// As the clamped value is never negative, the cast rounds down, and 2.9 with maximum 3 gives 2.
static int clampedTileNumber(double tileNumber, double maxTileNumber)
{
    if (std::isnan(tileNumber))
        return 0;
    return int(std::max(std::min(tileNumber, maxTileNumber), 0.0));
}

qint64 MFMercatorProjection::getMapSize(int zoomLevel, int tileSize)
{
    if (zoomLevel < 0) {
        qWarning().nospace() << "zoom level must not be negative: " << zoomLevel;
        return 0;
    }
    // Both operands are widened before the arithmetic, because 256-pixel tiles at zoom level 23
    // already give 2^31, one more than a 32-bit int holds. The shift needs a zoom level below 63.
    return qint64(tileSize) * (qint64(1) << zoomLevel);
}

qint64 MFMercatorProjection::getMapSizeWithScaleFactor(double scaleFactor, int tileSize)
{
    if (scaleFactor < 1)
        qWarning().nospace() << "scale factor must not < 1 " << scaleFactor;
    // The factor goes through its base-2 logarithm and back, so rounding may change the last bits
    // before the cast drops the fraction. A factor below 1 is only logged, and the calculation
    // goes on with it.
    return qint64(std::exp2(std::log(scaleFactor) / LN_2) * tileSize);
}

double MFMercatorProjection::zoomLevelToScaleFactor(int zoomLevel)
{
    return std::pow(2.0, zoomLevel);
}

double MFMercatorProjection::scaleFactorToZoomLevel(double scaleFactor)
{
    return std::log(scaleFactor) / LN_2;
}

double MFMercatorProjection::calculateGroundResolution(double latitude, qint64 mapSize)
{
    // A parallel shrinks with the cosine of its latitude, while the map draws each one at full
    // width. For a map size of 256, a pixel covers about 156543 m at the equator and half of that
    // at 60 degrees.
    return std::cos(latitude * DEGREES_TO_RADIANS) * EARTH_CIRCUMFERENCE / mapSize;
}

double MFMercatorProjection::calculateGroundResolutionWithScaleFactor(double latitude, double scaleFactor, int tileSize)
{
    return calculateGroundResolution(latitude, getMapSizeWithScaleFactor(scaleFactor, tileSize));
}

double MFMercatorProjection::metersToPixels(float meters, double latitude, qint64 mapSize)
{
    return meters / calculateGroundResolution(latitude, mapSize);
}

double MFMercatorProjection::metersToPixelsWithScaleFactor(float meters, double latitude, double scaleFactor, int tileSize)
{
    return meters / calculateGroundResolutionWithScaleFactor(latitude, scaleFactor, tileSize);
}

double MFMercatorProjection::longitudeToPixelX(double longitude, qint64 mapSize)
{
    // With a map size of 256, longitude 0 gives 128 and 180 gives 256, the right edge. Values
    // beyond 180 continue past that edge.
    return (longitude + 180) / 360 * mapSize;
}

double MFMercatorProjection::longitudeToPixelX(double longitude, int zoomLevel, int tileSize)
{
    return longitudeToPixelX(longitude, getMapSize(zoomLevel, tileSize));
}

double MFMercatorProjection::longitudeToPixelXWithScaleFactor(double longitude, double scaleFactor, int tileSize)
{
    return longitudeToPixelX(longitude, getMapSizeWithScaleFactor(scaleFactor, tileSize));
}

double MFMercatorProjection::latitudeToPixelY(double latitude, qint64 mapSize)
{
    const double sinLatitude = std::sin(latitude * DEGREES_TO_RADIANS);
    // At the equator the sine is 0, the logarithm is 0 and the result is half the map size. At
    // LATITUDE_MAX the logarithm reaches 2π, which gives 0.5 - 0.5 = 0, the top edge.
    const double pixelY = (0.5 - std::log((1 + sinLatitude) / (1 - sinLatitude)) / FOUR_PI) * mapSize;
    // Near the poles the logarithm grows without bound, and the clamp brings the result back to
    // the map's edge. The argument order matters for NaN: std::max returns its first argument when
    // the comparison fails, so a NaN latitude gives 0.
    return std::min(std::max(0.0, pixelY), double(mapSize));
}

double MFMercatorProjection::latitudeToPixelY(double latitude, int zoomLevel, int tileSize)
{
    return latitudeToPixelY(latitude, getMapSize(zoomLevel, tileSize));
}

double MFMercatorProjection::latitudeToPixelYWithScaleFactor(double latitude, double scaleFactor, int tileSize)
{
    return latitudeToPixelY(latitude, getMapSizeWithScaleFactor(scaleFactor, tileSize));
}

MFPoint MFMercatorProjection::getPixel(const MFLatLong &latLong, qint64 mapSize)
{
    return MFPoint(longitudeToPixelX(latLong.longitude, mapSize), latitudeToPixelY(latLong.latitude, mapSize));
}

MFPoint MFMercatorProjection::getPixelAbsolute(const MFLatLong &latLong, qint64 mapSize)
{
    return getPixel(latLong, mapSize);
}

MFPoint MFMercatorProjection::getPixelWithScaleFactor(const MFLatLong &latLong, double scaleFactor, int tileSize)
{
    return getPixel(latLong, getMapSizeWithScaleFactor(scaleFactor, tileSize));
}

MFPoint MFMercatorProjection::getPixelRelative(const MFLatLong &latLong, qint64 mapSize, double x, double y)
{
    const MFPoint absolute = getPixel(latLong, mapSize);
    // The origin must be an absolute position at the same map size, otherwise the difference has
    // no meaning.
    return MFPoint(absolute.x - x, absolute.y - y);
}

MFPoint MFMercatorProjection::getPixelRelative(const MFLatLong &latLong, qint64 mapSize, const MFPoint &origin)
{
    return getPixelRelative(latLong, mapSize, origin.x, origin.y);
}

MFPoint MFMercatorProjection::getPixelRelativeToTile(const MFLatLong &latLong, const MFTile &tile)
{
    return getPixelRelative(latLong, tile.mapSize, tile.getOrigin());
}

double MFMercatorProjection::pixelXToLongitude(double pixelX, qint64 mapSize)
{
    // Both edges are accepted, so pixelX equal to mapSize gives 180 without a warning. A NaN fails
    // both comparisons and passes through unlogged.
    if (pixelX < 0 || pixelX > mapSize)
        qWarning().nospace() << "invalid pixelX coordinate " << mapSize << ": " << pixelX;
    return 360 * (pixelX / mapSize - 0.5);
}

double MFMercatorProjection::pixelXToLongitudeWithScaleFactor(double pixelX, double scaleFactor, int tileSize)
{
    const qint64 mapSize = getMapSizeWithScaleFactor(scaleFactor, tileSize);
    // Repeats the check of pixelXToLongitude instead of calling it, so one warning appears and it
    // shows the scale factor.
    if (pixelX < 0 || pixelX > mapSize)
        qWarning().nospace() << "invalid pixelX coordinate at zoom level " << scaleFactor << ": " << pixelX;
    return 360 * (pixelX / mapSize - 0.5);
}

// Inverse of latitudeToPixelY without its clamp. The range check stays with the two callers, each
// of which logs its own message. In the middle of the map y is 0, atan(1) is π/4 and the latitude
// is 90 - 90 = 0; for pixelY 0 it is about 85.05.
static double pixelYToLatitudeUnchecked(double pixelY, qint64 mapSize)
{
    const double y = 0.5 - pixelY / mapSize;
    return 90 - 360 * std::atan(std::exp(-y * TWO_PI)) / PI;
}

double MFMercatorProjection::pixelYToLatitude(double pixelY, qint64 mapSize)
{
    if (pixelY < 0 || pixelY > mapSize)
        qWarning().nospace() << "invalid pixelY coordinate " << mapSize << ": " << pixelY;
    return pixelYToLatitudeUnchecked(pixelY, mapSize);
}

double MFMercatorProjection::pixelYToLatitudeWithScaleFactor(double pixelY, double scaleFactor, int tileSize)
{
    const qint64 mapSize = getMapSizeWithScaleFactor(scaleFactor, tileSize);
    if (pixelY < 0 || pixelY > mapSize)
        qWarning().nospace() << "invalid pixelY coordinate at zoom level " << scaleFactor << ": " << pixelY;
    return pixelYToLatitudeUnchecked(pixelY, mapSize);
}

MFLatLong MFMercatorProjection::fromPixels(double pixelX, double pixelY, qint64 mapSize)
{
    // The two coordinates are checked separately, so a point outside in both directions logs two
    // warnings.
    const double latitude = pixelYToLatitude(pixelY, mapSize);
    const double longitude = pixelXToLongitude(pixelX, mapSize);
    return MFLatLong(latitude, longitude);
}

MFLatLong MFMercatorProjection::fromPixelsWithScaleFactor(double pixelX, double pixelY, double scaleFactor, int tileSize)
{
    const double latitude = pixelYToLatitudeWithScaleFactor(pixelY, scaleFactor, tileSize);
    const double longitude = pixelXToLongitudeWithScaleFactor(pixelX, scaleFactor, tileSize);
    return MFLatLong(latitude, longitude);
}

int MFMercatorProjection::longitudeToTileX(double longitude, int zoomLevel)
{
    const double mapSize = getMapSize(zoomLevel, DEFAULT_TILE_SIZE);
    // The clamp matters at the eastern edge: longitude 180 at zoom level 1 gives 512 / 256 = 2,
    // but the last column is 1. A negative zoom level has map size 0 and ends in column 0.
    return clampedTileNumber(mapSize * ((longitude + 180) / 360) / DEFAULT_TILE_SIZE,
                             zoomLevelToScaleFactor(zoomLevel) - 1);
}

// The argument type alone selects this overload: an int 3 means zoom level 3 with 8 columns, a
// double 3.0 means a scale factor of 3 with last column 2.
int MFMercatorProjection::longitudeToTileX(double longitude, double scaleFactor)
{
    const double mapSize = getMapSizeWithScaleFactor(scaleFactor, DEFAULT_TILE_SIZE);
    return clampedTileNumber(mapSize * ((longitude + 180) / 360) / DEFAULT_TILE_SIZE, scaleFactor - 1);
}

int MFMercatorProjection::latitudeToTileY(double latitude, int zoomLevel)
{
    const double pixelY = latitudeToPixelY(latitude, getMapSize(zoomLevel, DEFAULT_TILE_SIZE));
    // latitudeToPixelY may return the full map size at the southern limit, which would be one row
    // too many without this clamp.
    return clampedTileNumber(pixelY / DEFAULT_TILE_SIZE, zoomLevelToScaleFactor(zoomLevel) - 1);
}

int MFMercatorProjection::latitudeToTileY(double latitude, double scaleFactor)
{
    const double pixelY = latitudeToPixelY(latitude, getMapSizeWithScaleFactor(scaleFactor, DEFAULT_TILE_SIZE));
    return clampedTileNumber(pixelY / DEFAULT_TILE_SIZE, scaleFactor - 1);
}

int MFMercatorProjection::pixelXToTileX(double pixelX, int zoomLevel, int tileSize)
{
    // The tile size must be the one pixelX was measured with. With 512-pixel tiles at zoom level
    // 1, pixel 1000 gives 1.95 and so column 1.
    return clampedTileNumber(pixelX / tileSize, zoomLevelToScaleFactor(zoomLevel) - 1);
}

int MFMercatorProjection::pixelXToTileX(double pixelX, double scaleFactor, int tileSize)
{
    return clampedTileNumber(pixelX / tileSize, scaleFactor - 1);
}

int MFMercatorProjection::pixelYToTileY(double pixelY, int zoomLevel, int tileSize)
{
    return clampedTileNumber(pixelY / tileSize, zoomLevelToScaleFactor(zoomLevel) - 1);
}

int MFMercatorProjection::pixelYToTileY(double pixelY, double scaleFactor, int tileSize)
{
    return clampedTileNumber(pixelY / tileSize, scaleFactor - 1);
}

qint64 MFMercatorProjection::tileToPixel(qint64 tileNumber, int tileSize)
{
    // The 64-bit tile number makes the product 64-bit as well.
    return tileNumber * tileSize;
}

double MFMercatorProjection::tileXToLongitude(qint64 tileX, int zoomLevel)
{
    // At zoom level 1, column 1 starts at 256 / 512 of the map, longitude 0. Passing the column
    // after the last one gives 180, so tileX + 1 yields a tile's eastern edge.
    return pixelXToLongitude(double(tileX * DEFAULT_TILE_SIZE), getMapSize(zoomLevel, DEFAULT_TILE_SIZE));
}

double MFMercatorProjection::tileXToLongitude(qint64 tileX, double scaleFactor)
{
    return pixelXToLongitudeWithScaleFactor(double(tileX * DEFAULT_TILE_SIZE), scaleFactor, DEFAULT_TILE_SIZE);
}

double MFMercatorProjection::tileYToLatitude(qint64 tileY, int zoomLevel)
{
    // In the same way, tileY + 1 yields the southern edge of a row.
    return pixelYToLatitude(double(tileY * DEFAULT_TILE_SIZE), getMapSize(zoomLevel, DEFAULT_TILE_SIZE));
}

double MFMercatorProjection::tileYToLatitude(qint64 tileY, double scaleFactor)
{
    return pixelYToLatitudeWithScaleFactor(double(tileY * DEFAULT_TILE_SIZE), scaleFactor, DEFAULT_TILE_SIZE);
}
