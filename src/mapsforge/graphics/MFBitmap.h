#ifndef MFBITMAP_H
#define MFBITMAP_H

class QIODevice;

/**
 * An image in memory: a symbol, a pattern or a rendered tile.
 *
 * Lifetime is governed by the shared pointers that hold the bitmap; the
 * reference-count pair is kept for callers that announce their use of a
 * bitmap (the symbol container calls incrementRefCount() once).
 */
class MFBitmap
{
public:
    virtual ~MFBitmap() = default;

    /** Writes the image to @p device in a compressed format; false on failure. */
    virtual bool compress(QIODevice *device) const = 0;
    virtual void decrementRefCount() = 0;
    virtual int getHeight() const = 0;
    virtual int getWidth() const = 0;
    virtual void incrementRefCount() = 0;
    /** Stretches the image to exactly @p width × @p height. */
    virtual void scaleTo(int width, int height) = 0;
    /** Paints the whole image with the colour @p argb (0xAARRGGBB). */
    virtual void setBackgroundColor(int argb) = 0;
    /** An identity hash: two distinct bitmaps hash differently whatever their pixels. */
    virtual int hashCode() const = 0;
    /** True when the bitmap holds no image (for instance after a failed decode). */
    virtual bool isDestroyed() const = 0;
};

#endif // MFBITMAP_H
