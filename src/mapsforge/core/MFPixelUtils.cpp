/*
 * Converts double pixel values to int, settling NaN and both limits before the cast.
 */
#include "MFPixelUtils.h"

#include <cmath>

int MFPixelUtils::truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= MAX_PIXELS)
        return MAX_PIXELS;
    if (value <= -MAX_PIXELS)
        return -MAX_PIXELS;
    return int(value);
}

int MFPixelUtils::floor(double value)
{
    // Rounding first turns -1.5 into -2, where truncate alone gives -1.
    return truncate(std::floor(value));
}
