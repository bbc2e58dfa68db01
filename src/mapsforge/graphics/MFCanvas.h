#ifndef MFCANVAS_H
#define MFCANVAS_H

#include "MFDimension.h"
#include "MFGraphicContext.h"

class MFTileBitmap;

/** A graphic context that draws on a tile bitmap. */
class MFCanvas : public MFGraphicContext
{
public:
    /** Releases the bitmap the canvas draws on. */
    virtual void destroy() = 0;
    /** The size of the bitmap. */
    virtual MFDimension getDimension() const = 0;
    virtual int getHeight() const = 0;
    virtual int getWidth() const = 0;
    /** The bitmap to draw on; must be set before drawing. */
    virtual void setBitmap(const QSharedPointer<MFTileBitmap> &bitmap) = 0;
};

#endif // MFCANVAS_H
