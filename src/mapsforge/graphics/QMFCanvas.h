#ifndef QMFCANVAS_H
#define QMFCANVAS_H

#include "MFCanvas.h"
#include "QMFTextOutlineCache.h"
#include "QMFTextStampCache.h"

#include <QImage>
#include <QPainter>

class QMFPaint;
class QMFTileBitmap;
class QRectF;

/**
 * The Qt canvas: a QPainter on the image of one tile bitmap, drawing with
 * antialiasing and source-over composition.
 *
 * Every drawing operation needs a bitmap (setBitmap()); without one it logs
 * "Canvas is not correctly set up" and draws nothing. Objects handed in must
 * belong to the Qt back end; others are refused with a warning.
 *
 * Label texts are drawn as glyph outlines, which the canvas keeps in a
 * bounded cache for as long as it lives together with their stroked halos,
 * and horizontal labels as images drawn once: a renderer that reuses its
 * canvas for tile after tile lays every text out and strokes every halo once.
 *
 * The canvas also owns the engine's colour filters for whole images
 * (applyFilter()), which the tile cache uses for night mode.
 */
class QMFCanvas : public MFCanvas
{
public:
    /** A canvas without a bitmap. */
    QMFCanvas();
    ~QMFCanvas() override;

    void drawBitmap(const QSharedPointer<MFBitmap> &bitmap, int left, int top, MFFilter::Filter filter) override;
    void drawBitmap(const QSharedPointer<MFBitmap> &bitmap, const QSharedPointer<MFMatrix> &matrix,
                    MFFilter::Filter filter) override;
    void drawCircle(int x, int y, int radius, const QSharedPointer<MFPaint> &paint) override;
    void drawLine(int x1, int y1, int x2, int y2, const QSharedPointer<MFPaint> &paint) override;
    void drawPath(const QSharedPointer<MFPath> &path, const QSharedPointer<MFPaint> &paint) override;
    /**
     * Draws the glyph outlines of @p text with the paint's pen (a stroke
     * paint gives the halo) and brush, the baseline starting at (@p x, @p y),
     * or centred on @p x when the paint's alignment is CENTER. Labels in
     * plain colours on an unscaled canvas are stamped from images drawn once.
     */
    void drawText(const QString &text, int x, int y, const QSharedPointer<MFPaint> &paint) override;
    /**
     * Draws @p text centred along the segment from (@p x1, @p y1) to
     * (@p x2, @p y2), its baseline a third of the line height below the segment.
     */
    void drawTextRotated(const QString &text, int x1, int y1, int x2, int y2,
                         const QSharedPointer<MFPaint> &paint) override;
    void fillColor(MFColor::Color color) override;
    void fillColor(int argb) override;
    void resetClip() override;
    void setClip(int left, int top, int width, int height) override;
    void setClipDifference(int left, int top, int width, int height) override;

    /** Ends painting and releases the bitmap. */
    void destroy() override;
    MFDimension getDimension() const override;
    int getHeight() const override;
    int getWidth() const override;
    /** Paints from now on into @p bitmap, which must be a tile bitmap of the Qt back end. */
    void setBitmap(const QSharedPointer<MFTileBitmap> &bitmap) override;

    /** True when a bitmap is set; otherwise logs "Canvas is not correctly set up". */
    bool checkCanvasSetup() const;

    /**
     * Draws @p text word-wrapped and centred in @p rectangle, for labels wider
     * than the maximum text width: first in the paint's brush colour, one
     * pixel right of and below, then in its pen colour (nothing for a fill
     * paint, whose pen draws nothing).
     */
    void drawText(const QString &text, const QRectF &rectangle, const QSharedPointer<MFPaint> &paint);

    QPainter *getPtrPainter() { return &painter; }

    /**
     * A copy of @p image recoloured by @p filter; @p image is not changed.
     * GRAYSCALE greys it (see convertQImageToGrayScale()), GRAYSCALE_INVERT
     * greys and then inverts, INVERT inverts red, green and blue keeping alpha;
     * NONE and unknown filters give an unchanged copy.
     */
    static QImage applyFilter(const QImage &image, MFFilter::Filter filter);

    /**
     * Turns @p image grey in place, alpha kept, by the integer weights
     * (11 R + 16 G + 5 B) / 32. Only images of 24 or 32 bits per pixel are
     * changed. Returns @p image.
     */
    static QImage &convertQImageToGrayScale(QImage &image);

private:
    /** The Qt paint behind @p paint, with a warning when there is none. */
    static const QMFPaint *qtPaint(const QSharedPointer<MFPaint> &paint);
    /** Puts the pen, brush and font of @p paint on the painter. */
    void usePaint(const QMFPaint &paint);
    /**
     * Draws the outline of @p text, its baseline starting at @p baseline:
     * filled with the paint's brush, then its halo with the pen's brush.
     */
    void drawOutline(const QString &text, const QPointF &baseline, const QMFPaint &paint);
    /** Draws @p image filtered at (@p left, @p top) of the current coordinate system. */
    void drawFilteredImage(const QImage &image, int left, int top, MFFilter::Filter filter);
    void release();

    QSharedPointer<QMFTileBitmap> bitmap;
    QPainter painter;
    /** Kept across bitmaps, so that a canvas reused for tile after tile lays each label text out once. */
    QMFTextOutlineCache outlines;
    /** Likewise, horizontal labels drawn once and stamped. */
    QMFTextStampCache stamps;
};

#endif // QMFCANVAS_H
