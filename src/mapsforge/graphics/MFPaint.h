#ifndef MFPAINT_H
#define MFPAINT_H

#include "MFGraphicEnums.h"

#include <QSharedPointer>
#include <QVector>

class MFBitmap;
class MFPoint;
class QString;

/**
 * How to stroke, fill and write: colour, stroke, dash pattern, fill pattern
 * and font.
 *
 * Paints belong to a parsed render theme and are shared between the labels
 * of a tile; label drawing may change a paint's colour for one draw call and
 * restore it with getColor() and setColor(int).
 */
class MFPaint
{
public:
    virtual ~MFPaint() = default;

    /** The line height of the current font in pixels. */
    virtual int getTextHeight(const QString &text) const = 0;
    /** The advance width of @p text in the current font in pixels. */
    virtual int getTextWidth(const QString &text) const = 0;
    /** True when drawing with this paint leaves no visible mark. */
    virtual bool isTransparent() const = 0;
    /** Fills with @p bitmap as a repeating pattern. */
    virtual void setBitmapShader(const QSharedPointer<MFBitmap> &bitmap) = 0;
    /** The map pixel @p origin of the pattern, so that patterns of adjacent tiles line up. */
    virtual void setBitmapShaderShift(const MFPoint &origin) = 0;
    virtual void setColor(MFColor::Color color) = 0;
    /** Sets the colour 0xAARRGGBB. */
    virtual void setColor(int argb) = 0;
    /** The colour 0xAARRGGBB. */
    virtual int getColor() const = 0;
    /** Alternating dash and gap lengths in pixels. */
    virtual void setDashPathEffect(const QVector<double> &intervals) = 0;
    virtual void setStrokeCap(MFCap::Cap cap) = 0;
    virtual void setStrokeJoin(MFJoin::Join join) = 0;
    virtual void setStrokeWidth(float width) = 0;
    virtual void setStyle(MFStyle::Style style) = 0;
    virtual void setTextAlign(MFAlign::Align align) = 0;
    /** The font size in pixels. */
    virtual void setTextSize(float textSize) = 0;
    virtual void setTypeface(MFFontFamily::FontFamily fontFamily, MFFontStyle::FontStyle fontStyle) = 0;
};

#endif // MFPAINT_H
