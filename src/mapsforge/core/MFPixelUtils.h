#ifndef MFPIXELUTILS_H
#define MFPIXELUTILS_H

/**
 * Conversions of pixel lengths and coordinates to the whole pixels of the
 * graphics interfaces.
 *
 * Lengths reach the drawing code from render themes and map files, after
 * multiplications by display and zoom factors; converting a NaN or a value
 * beyond the int range to int is undefined. These conversions are defined
 * for every double.
 */
class MFPixelUtils
{
public:
    MFPixelUtils() = default;

    /**
     * The largest magnitude of a whole-pixel value: the side of the whole map
     * at zoom level 22 in 256-pixel tiles. Two such values still add up
     * within the int range.
     */
    static constexpr int MAX_PIXELS = 1 << 30;

    /** @p value truncated toward zero and limited to ±MAX_PIXELS; 0 for NaN. */
    static int truncate(double value);
    /** @p value rounded down and limited to ±MAX_PIXELS; 0 for NaN. */
    static int floor(double value);
};

#endif // MFPIXELUTILS_H
