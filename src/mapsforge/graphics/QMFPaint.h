#ifndef QMFPAINT_H
#define QMFPAINT_H

#include "MFPaint.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPen>

/**
 * The Qt paint: a pen for strokes and text outlines, a brush for fills and
 * glyphs, and a font.
 *
 * A fresh paint both strokes and fills (solid black pen of width 1 with
 * round cap and join, solid black brush, the application font); setStyle()
 * switches it to one of the two. Dash lengths are given in pixels and kept
 * in pixels when the stroke width changes.
 *
 * Sizes are limited to what Qt can draw: a text size to 0 … MAX_TEXT_SIZE,
 * a stroke width to at most MAX_STROKE_WIDTH; a size that is no finite
 * number is ignored with a warning.
 */
class QMFPaint : public MFPaint
{
public:
    /** The largest text size, in pixels. */
    static constexpr int MAX_TEXT_SIZE = 1024;
    /** The widest stroke, in pixels: beyond the width of any tile or label. */
    static constexpr float MAX_STROKE_WIDTH = 65536;

    QMFPaint();

    /** The line height of the font, measured once per font. */
    int getTextHeight(const QString &text) const override;
    /** The advance of @p text in the font, measured once per text and font. */
    int getTextWidth(const QString &text) const override;
    bool isTransparent() const override;
    void setBitmapShader(const QSharedPointer<MFBitmap> &bitmap) override;
    void setBitmapShaderShift(const MFPoint &origin) override;
    void setColor(MFColor::Color color) override;
    void setColor(int argb) override;
    int getColor() const override;
    void setDashPathEffect(const QVector<double> &intervals) override;
    void setStrokeCap(MFCap::Cap cap) override;
    void setStrokeJoin(MFJoin::Join join) override;
    void setStrokeWidth(float width) override;
    void setStyle(MFStyle::Style style) override;
    void setTextAlign(MFAlign::Align align) override;
    void setTextSize(float textSize) override;
    void setTypeface(MFFontFamily::FontFamily fontFamily, MFFontStyle::FontStyle fontStyle) override;

    /** The Qt objects the canvas draws with. */
    const QBrush *getPtrBrush() const { return &brush; }
    const QPen *getPtrPen() const { return &pen; }
    const QFont *getPtrFont() const { return &font; }

    MFStyle::Style getStyle() const { return style; }
    MFAlign::Align getTextAlign() const { return textAlign; }

private:
    /** Forgets the measures taken with the previous font. */
    void fontChanged();

    QBrush brush;
    QPen pen;
    QFont font;
    /**
     * Label texts are measured for placement and again for drawing, tile
     * after tile; the measures are kept until the font changes. A paint
     * belongs to one render theme, used by one thread at a time.
     */
    mutable QHash<QString, int> textWidths;
    mutable int textHeight = -1;
    MFStyle::Style style = MFStyle::FILL;
    MFAlign::Align textAlign = MFAlign::CENTER;
};

#endif // QMFPAINT_H
