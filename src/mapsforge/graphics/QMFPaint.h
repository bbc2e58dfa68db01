#ifndef QMFPAINT_H
#define QMFPAINT_H

#include "MFPaint.h"

#include <QBrush>
#include <QFont>
#include <QPen>

/**
 * The Qt paint: a pen for strokes and text outlines, a brush for fills and
 * glyphs, and a font.
 *
 * A fresh paint both strokes and fills (solid black pen of width 1 with
 * round cap and join, solid black brush, the application font); setStyle()
 * switches it to one of the two. Dash lengths are given in pixels and kept
 * in pixels when the stroke width changes.
 */
class QMFPaint : public MFPaint
{
public:
    QMFPaint();

    int getTextHeight(const QString &text) const override;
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
    QBrush brush;
    QPen pen;
    QFont font;
    MFStyle::Style style = MFStyle::FILL;
    MFAlign::Align textAlign = MFAlign::CENTER;
};

#endif // QMFPAINT_H
