/*
 * Splits packed colours into channels with unsigned arithmetic, so that filterColor() can recolour
 * a label paint without touching its alpha.
 */
#include "MFGraphicUtils.h"

#include <QtGlobal>

int MFGraphicUtils::getAlpha(int argb)
{
    // Shifted as a signed int, opaque black 0xFF000000 would give -1 instead of 255.
    return int(quint32(argb) >> 24);
}

int MFGraphicUtils::filterColor(int argb, MFFilter::Filter filter)
{
    const quint32 color = quint32(argb);
    const quint32 alpha = color & 0xFF000000u;
    const int red = int((color >> 16) & 0xFF);
    const int green = int((color >> 8) & 0xFF);
    const int blue = int(color & 0xFF);

    const auto compose = [alpha](int r, int g, int b) {
        return int(alpha | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b));
    };
    // The sum is truncated: pure red gives 0.213 * 255 = 54.3, so 54, and 201 after
    // GRAYSCALE_INVERT.
    const auto grey = [&]() { return int((0.213f * red + 0.715f * green) + 0.072f * blue); };

    switch (filter) {
    case MFFilter::GRAYSCALE: {
        const int g = grey();
        return compose(g, g, g);
    }
    case MFFilter::GRAYSCALE_INVERT: {
        const int g = 255 - grey();
        return compose(g, g, g);
    }
    case MFFilter::INVERT:
        return compose(255 - red, 255 - green, 255 - blue);
    case MFFilter::NONE:
        break;
    }
    return argb;
}
