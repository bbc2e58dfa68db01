#ifndef MFMERCATORPROJECTION_H
#define MFMERCATORPROJECTION_H

#include "MFLatLong.h"
#include "MFPoint.h"

class MFTile;

/**
 * Conversions between WGS 84 degrees, Web-Mercator pixels, tile numbers and metres.
 *
 * The size of the whole map in pixels (the map size) is given directly, as a
 * zoom level with a tile size (tileSize << zoomLevel), or as a scale factor
 * with a tile size (the continuous counterpart, 2^zoom). Tile numbers always
 * use the tile edge 256, whatever the real tile size. Pixel y grows
 * southwards. Out-of-range input is logged as a warning and used as given.
 */
class MFMercatorProjection
{
public:
    MFMercatorProjection() = default;

    /** Equatorial circumference of the earth in metres. */
    static constexpr double EARTH_CIRCUMFERENCE = 40075016.686;
    /** The northern limit of the Web-Mercator world. */
    static constexpr double LATITUDE_MAX = 85.05112877980659;
    /** The southern limit of the Web-Mercator world. */
    static constexpr double LATITUDE_MIN = -85.05112877980659;

    /** tileSize << zoomLevel; warns on a negative zoom level and then gives 0. */
    static qint64 getMapSize(int zoomLevel, int tileSize);
    /** scaleFactor × tileSize, truncated; warns when scaleFactor < 1. */
    static qint64 getMapSizeWithScaleFactor(double scaleFactor, int tileSize);
    /** 2^zoomLevel. */
    static double zoomLevelToScaleFactor(int zoomLevel);
    /** log2(scaleFactor). */
    static double scaleFactorToZoomLevel(double scaleFactor);

    /** Metres per pixel at @p latitude. */
    static double calculateGroundResolution(double latitude, qint64 mapSize);
    static double calculateGroundResolutionWithScaleFactor(double latitude, double scaleFactor, int tileSize);
    /** @p meters in pixels at @p latitude. */
    static double metersToPixels(float meters, double latitude, qint64 mapSize);
    static double metersToPixelsWithScaleFactor(float meters, double latitude, double scaleFactor, int tileSize);

    /** Pixel x of @p longitude; not clamped. */
    static double longitudeToPixelX(double longitude, qint64 mapSize);
    static double longitudeToPixelX(double longitude, int zoomLevel, int tileSize);
    static double longitudeToPixelXWithScaleFactor(double longitude, double scaleFactor, int tileSize);
    /** Pixel y of @p latitude, clamped to [0, mapSize]. */
    static double latitudeToPixelY(double latitude, qint64 mapSize);
    static double latitudeToPixelY(double latitude, int zoomLevel, int tileSize);
    static double latitudeToPixelYWithScaleFactor(double latitude, double scaleFactor, int tileSize);

    /** Absolute pixel position of @p latLong (x unclamped, y clamped). */
    static MFPoint getPixel(const MFLatLong &latLong, qint64 mapSize);
    static MFPoint getPixelAbsolute(const MFLatLong &latLong, qint64 mapSize);
    static MFPoint getPixelWithScaleFactor(const MFLatLong &latLong, double scaleFactor, int tileSize);
    /** Pixel position of @p latLong relative to (@p x, @p y). */
    static MFPoint getPixelRelative(const MFLatLong &latLong, qint64 mapSize, double x, double y);
    static MFPoint getPixelRelative(const MFLatLong &latLong, qint64 mapSize, const MFPoint &origin);
    /** Pixel position of @p latLong relative to the upper-left corner of @p tile. */
    static MFPoint getPixelRelativeToTile(const MFLatLong &latLong, const MFTile &tile);

    /** Longitude of @p pixelX; warns when it lies outside [0, mapSize]. */
    static double pixelXToLongitude(double pixelX, qint64 mapSize);
    static double pixelXToLongitudeWithScaleFactor(double pixelX, double scaleFactor, int tileSize);
    /** Latitude of @p pixelY; warns when it lies outside [0, mapSize]. */
    static double pixelYToLatitude(double pixelY, qint64 mapSize);
    static double pixelYToLatitudeWithScaleFactor(double pixelY, double scaleFactor, int tileSize);
    static MFLatLong fromPixels(double pixelX, double pixelY, qint64 mapSize);
    static MFLatLong fromPixelsWithScaleFactor(double pixelX, double pixelY, double scaleFactor, int tileSize);

    /** Tile column holding @p longitude, clamped to the existing columns. */
    static int longitudeToTileX(double longitude, int zoomLevel);
    static int longitudeToTileX(double longitude, double scaleFactor);
    /** Tile row holding @p latitude, clamped to the existing rows. */
    static int latitudeToTileY(double latitude, int zoomLevel);
    static int latitudeToTileY(double latitude, double scaleFactor);
    static int pixelXToTileX(double pixelX, int zoomLevel, int tileSize);
    static int pixelXToTileX(double pixelX, double scaleFactor, int tileSize);
    static int pixelYToTileY(double pixelY, int zoomLevel, int tileSize);
    static int pixelYToTileY(double pixelY, double scaleFactor, int tileSize);
    /** tileNumber × tileSize. */
    static qint64 tileToPixel(qint64 tileNumber, int tileSize);
    /** Western edge of column @p tileX. */
    static double tileXToLongitude(qint64 tileX, int zoomLevel);
    static double tileXToLongitude(qint64 tileX, double scaleFactor);
    /** Northern edge of row @p tileY. */
    static double tileYToLatitude(qint64 tileY, int zoomLevel);
    static double tileYToLatitude(qint64 tileY, double scaleFactor);
};

#endif // MFMERCATORPROJECTION_H
