#ifndef MFGRAPHICCONTEXT_H
#define MFGRAPHICCONTEXT_H

#include "MFGraphicEnums.h"

#include <QSharedPointer>

class MFBitmap;
class MFMatrix;
class MFPaint;
class MFPath;
class QString;

/**
 * The drawing operations of a canvas. Coordinates are integer pixels of the
 * drawing area, origin at the top-left corner, y growing downwards.
 */
class MFGraphicContext
{
public:
    virtual ~MFGraphicContext() = default;

    /** Draws @p bitmap unscaled with its top-left corner at (@p left, @p top), recoloured by @p filter. */
    virtual void drawBitmap(const QSharedPointer<MFBitmap> &bitmap, int left, int top, MFFilter::Filter filter) = 0;
    /** Draws @p bitmap with its top-left corner at the origin of the system @p matrix sets up. */
    virtual void drawBitmap(const QSharedPointer<MFBitmap> &bitmap, const QSharedPointer<MFMatrix> &matrix,
                            MFFilter::Filter filter) = 0;
    virtual void drawCircle(int x, int y, int radius, const QSharedPointer<MFPaint> &paint) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, const QSharedPointer<MFPaint> &paint) = 0;
    virtual void drawPath(const QSharedPointer<MFPath> &path, const QSharedPointer<MFPaint> &paint) = 0;
    /** Draws a single line of text with its baseline at @p y; @p x is placed by the paint's alignment. */
    virtual void drawText(const QString &text, int x, int y, const QSharedPointer<MFPaint> &paint) = 0;
    /** Draws @p text centred along the line from (@p x1, @p y1) to (@p x2, @p y2). */
    virtual void drawTextRotated(const QString &text, int x1, int y1, int x2, int y2,
                                 const QSharedPointer<MFPaint> &paint) = 0;
    /** Fills the whole drawing area with a named colour. */
    virtual void fillColor(MFColor::Color color) = 0;
    /** Fills the whole drawing area with the colour @p argb (0xAARRGGBB), blended onto what is there. */
    virtual void fillColor(int argb) = 0;
    /** Switches clipping off. */
    virtual void resetClip() = 0;
    /** Clips to exactly the given rectangle. */
    virtual void setClip(int left, int top, int width, int height) = 0;
    /** Clips to everything except the given rectangle. */
    virtual void setClipDifference(int left, int top, int width, int height) = 0;
};

#endif // MFGRAPHICCONTEXT_H
