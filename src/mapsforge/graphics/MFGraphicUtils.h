#ifndef MFGRAPHICUTILS_H
#define MFGRAPHICUTILS_H

#include "MFGraphicEnums.h"

/** Helpers for 0xAARRGGBB colours. */
class MFGraphicUtils
{
public:
    MFGraphicUtils() = default;

    /** The alpha byte of @p argb, 0 to 255. */
    static int getAlpha(int argb);
    /**
     * @p argb recoloured by @p filter, alpha kept: grey by the weights
     * 0.213, 0.715, 0.072 (single colours, such as label paints), inverted,
     * or unchanged for NONE and unknown filters.
     */
    static int filterColor(int argb, MFFilter::Filter filter);
};

#endif // MFGRAPHICUTILS_H
