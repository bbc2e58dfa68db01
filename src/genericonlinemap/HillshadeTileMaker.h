#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

/**
 * The shading of one hillshade tile from a grid of heights: a light from the
 * north-east, one degree above the horizon, over terrain seen from above.
 *
 * The grid holds (T + 2) × (T + 2) heights, row after row from the north-west
 * corner, one sample more than the tile on each side, so that every pixel of
 * the T × T tile has its four neighbours. Each pixel gets a shade from the
 * slope between its neighbours, the shades are smoothed with the kernel
 * 1 2 1 / 2 4 2 / 1 2 1 divided by the filter factor, and the result is black
 * whose alpha is the shade.
 */
class HillshadeTileMaker
{
public:
    /// The filter factor when the stored one is unusable, and the default.
    static constexpr int defaultFilterFactor = 32;

    /// The factor the smoothing divides by: a stored value below 1 counts as the default.
    static int usableFilterFactor(int stored);

    /**
     * The shade value before smoothing of a pixel whose neighbours lie at
     * @p west, @p east, @p north and @p south metres: 1 where the light does
     * not reach, up to 255 facing it.
     */
    static quint8 shadeValue(float west, float east, float north, float south);

    /**
     * The T × T tile (@p tileSize T) shaded from @p heights ((T + 2)² values
     * from the north-west), in `QImage::Format_RGBA8888`: black, the shade in
     * the alpha channel. @p filterFactor goes through usableFilterFactor().
     */
    static QImage shadeTile(const QVector<float> &heights, int tileSize, int filterFactor);

    /// @p tile as PNG; empty with a warning when it cannot be written.
    static QByteArray encodeTile(const QImage &tile);
};
