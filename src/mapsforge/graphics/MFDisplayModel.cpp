/*
 * Keeps a tile size and a caption width in step with the scale factors. The instance setters that
 * affect the tile size run setTileSize(), which ends in setMaxTextWidth(), so the width is always
 * worked out after the size it depends on. The device factor and the default user factor are
 * shared by all models, and their static setters recompute nothing.
 */
#include "MFDisplayModel.h"

#include "MFUtils.h"

#include <QtDebug>

#include <cmath>
#include <limits>

float MFDisplayModel::deviceScaleFactor = 1.0f;
float MFDisplayModel::defaultUserScaleFactor = 1.0f;

MFDisplayModel::MFDisplayModel()
    : backgroundColor(defaultBackgroundColor)
    , fixedTileSize(0)
    , maxTextWidth(0)
    , maxTextWidthFactor(0.7f)
    , tileSize(0)
    , tileSizeMultiple(64)
    , userScaleFactor(defaultUserScaleFactor)
    , filter(MFFilter::NONE)
{
    // Must come last, since it reads the factors and the multiple set above. It replaces the zeros
    // in tileSize and maxTextWidth.
    setTileSize();
}

int MFDisplayModel::getBackgroundColor() const
{
    return backgroundColor;
}

void MFDisplayModel::setBackgroundColor(int argb)
{
    backgroundColor = argb;
}

MFFilter::Filter MFDisplayModel::getFilter() const
{
    return filter;
}

void MFDisplayModel::setFilter(MFFilter::Filter filter)
{
    this->filter = filter;
}

int MFDisplayModel::getMaxTextWidth() const
{
    return maxTextWidth;
}

void MFDisplayModel::setMaxTextWidthFactor(float maxTextWidthFactor)
{
    this->maxTextWidthFactor = maxTextWidthFactor;
    setMaxTextWidth();
}

void MFDisplayModel::setMaxTextWidth()
{
    // The cast drops the fraction: 256 × 0.7 is 179.2 and gives 179.
    maxTextWidth = int(float(tileSize) * maxTextWidthFactor);
}

float MFDisplayModel::getScaleFactor() const
{
    return deviceScaleFactor * userScaleFactor;
}

int MFDisplayModel::getTileSize() const
{
    return tileSize;
}

void MFDisplayModel::setTileSize()
{
    if (fixedTileSize != 0) {
        tileSize = fixedTileSize;
    } else {
        // With a multiple of 64, a total scale of 1.2 gives 307.2 / 64 = 4.8, rounded to 5, so the
        // tile size is 320; a scale of 1.1 gives 4.4, rounded to 4, and stays at 256.
        const float multiples = deviceScaleFactor * 256.0f * userScaleFactor / float(tileSizeMultiple);
        // Bound the rounded count so that a nonsensical scale factor cannot
        // overflow the integer tile size.
        const double maxMultiples = double(std::numeric_limits<int>::max() / tileSizeMultiple);
        // NaN and infinity count as 0 here and end up as one multiple below.
        const double rounded = std::isfinite(multiples) ? std::floor(double(multiples) + 0.5) : 0.0;
        // The bounds apply before the cast, because converting a double outside the int range is
        // undefined.
        const int count = int(qBound(0.0, rounded, maxMultiples));
        // A tiny, zero or negative scale still yields one whole multiple, so a derived tile size
        // is never 0.
        tileSize = qMax(count * tileSizeMultiple, tileSizeMultiple);
    }
    setMaxTextWidth();
}

int MFDisplayModel::getTileSizeMultiple() const
{
    return tileSizeMultiple;
}

void MFDisplayModel::setTileSizeMultiple(int tileSizeMultiple)
{
    // The multiple is a divisor in setTileSize(), so a value of 0 or less is refused and the
    // former one stays in force.
    if (tileSizeMultiple <= 0) {
        qWarning() << "MFDisplayModel: tile size multiple must be positive:" << tileSizeMultiple;
        return;
    }
    this->tileSizeMultiple = tileSizeMultiple;
    setTileSize();
}

void MFDisplayModel::setFixedTileSize(int fixedTileSize)
{
    this->fixedTileSize = fixedTileSize;
    setTileSize();
}

float MFDisplayModel::getUserScaleFactor() const
{
    return userScaleFactor;
}

void MFDisplayModel::setUserScaleFactor(float userScaleFactor)
{
    this->userScaleFactor = userScaleFactor;
    setTileSize();
}

float MFDisplayModel::getDeviceScaleFactor()
{
    return deviceScaleFactor;
}

void MFDisplayModel::setDeviceScaleFactor(float scaleFactor)
{
    // Existing models show the new factor in getScaleFactor() at once, but keep their tile size
    // and caption width until setTileSize() runs on them.
    deviceScaleFactor = scaleFactor;
}

float MFDisplayModel::getDefaultUserScaleFactor()
{
    return defaultUserScaleFactor;
}

void MFDisplayModel::setDefaultUserScaleFactor(float scaleFactor)
{
    // Read only by the constructor, so existing models keep their own user scale factor.
    defaultUserScaleFactor = scaleFactor;
}

bool MFDisplayModel::equals(const MFDisplayModel &other) const
{
    if (this == &other)
        return true;
    // Comparing bits keeps equality in line with hashCode(), which hashes the same bits: 0 and −0
    // differ, and a NaN equals an identical NaN. The shared device factor is left out because it
    // is the same for both sides.
    return backgroundColor == other.backgroundColor && fixedTileSize == other.fixedTileSize
        && maxTextWidth == other.maxTextWidth
        && MFUtils::floatToIntBits(maxTextWidthFactor) == MFUtils::floatToIntBits(other.maxTextWidthFactor)
        && tileSize == other.tileSize && tileSizeMultiple == other.tileSizeMultiple
        && MFUtils::floatToIntBits(userScaleFactor) == MFUtils::floatToIntBits(other.userScaleFactor)
        && filter == other.filter;
}

int MFDisplayModel::hashCode() const
{
    // The hash covers fields that the setters change, so a model must not be altered while it is a
    // key in a hash container.
    int result = 1;
    result = MFUtils::hashStep(result, backgroundColor);
    result = MFUtils::hashStep(result, int(filter));
    result = MFUtils::hashStep(result, fixedTileSize);
    result = MFUtils::hashStep(result, maxTextWidth);
    result = MFUtils::hashStep(result, MFUtils::hashFloat(maxTextWidthFactor));
    result = MFUtils::hashStep(result, tileSize);
    result = MFUtils::hashStep(result, tileSizeMultiple);
    result = MFUtils::hashStep(result, MFUtils::hashFloat(userScaleFactor));
    return result;
}

uint qHash(const MFDisplayModel &model)
{
    return uint(model.hashCode());
}

uint qHash(const MFDisplayModel *model)
{
    return uint(model->hashCode());
}
