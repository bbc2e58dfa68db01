#ifndef MFDISPLAYMODEL_H
#define MFDISPLAYMODEL_H

#include "MFGraphicEnums.h"

#include <QtGlobal>

/**
 * The display parameters shared by the render theme and the renderer: tile
 * size, scale factors, longest caption line, background colour and colour
 * filter.
 *
 * Unless a tile size is fixed, the tile size follows the scale factors as a
 * multiple of the tile size multiple; the maximum text width always follows
 * the tile size.
 */
class MFDisplayModel
{
public:
    /** The background colour of a new model, opaque light grey. */
    static constexpr int defaultBackgroundColor = int(0xffeeeeeeu);

    /** Background defaultBackgroundColor, filter NONE, multiple 64, derived tile size (256 at scale 1). */
    MFDisplayModel();

    int getBackgroundColor() const;
    void setBackgroundColor(int argb);

    MFFilter::Filter getFilter() const;
    void setFilter(MFFilter::Filter filter);

    /** The longest caption line in pixels: the tile size times the maximum text width factor. */
    int getMaxTextWidth() const;
    /** Sets the share of the tile size a caption line may take and recomputes the maximum text width. */
    void setMaxTextWidthFactor(float maxTextWidthFactor);
    /** Recomputes the maximum text width from the tile size and the factor. */
    void setMaxTextWidth();

    /** The device scale factor times the user scale factor. */
    float getScaleFactor() const;

    int getTileSize() const;
    /** Recomputes the tile size and the maximum text width. */
    void setTileSize();
    int getTileSizeMultiple() const;
    void setTileSizeMultiple(int tileSizeMultiple);
    /** Forces the tile size to @p fixedTileSize as given; 0 derives it from the scale factors again. */
    void setFixedTileSize(int fixedTileSize);

    float getUserScaleFactor() const;
    void setUserScaleFactor(float userScaleFactor);

    static float getDeviceScaleFactor();
    static void setDeviceScaleFactor(float scaleFactor);
    /** The user scale factor that new models start with. */
    static float getDefaultUserScaleFactor();
    static void setDefaultUserScaleFactor(float scaleFactor);

    /** Same object, or all fields equal, the floats compared bit for bit. */
    bool equals(const MFDisplayModel &other) const;
    bool operator==(const MFDisplayModel &other) const { return equals(other); }
    bool operator!=(const MFDisplayModel &other) const { return !equals(other); }
    int hashCode() const;

private:
    int backgroundColor;
    int fixedTileSize;
    int maxTextWidth;
    float maxTextWidthFactor;
    int tileSize;
    int tileSizeMultiple;
    float userScaleFactor;
    MFFilter::Filter filter;

    static float deviceScaleFactor;
    static float defaultUserScaleFactor;
};

uint qHash(const MFDisplayModel &model);
uint qHash(const MFDisplayModel *model);

#endif // MFDISPLAYMODEL_H
