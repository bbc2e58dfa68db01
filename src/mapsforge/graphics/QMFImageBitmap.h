#ifndef QMFIMAGEBITMAP_H
#define QMFIMAGEBITMAP_H

#include "MFUtils.h"

#include <QColor>
#include <QImage>
#include <QIODevice>

/**
 * The bitmap operations shared by the Qt bitmaps, over one QImage held by
 * value (implicit sharing makes copies cheap until written).
 *
 * @p Interface is MFBitmap or MFTileBitmap; @p pngQuality is the PNG setting
 * compress() writes with. Reference counting is left to the shared pointers
 * that hold the bitmap, so the count pair does nothing.
 */
template<class Interface, int pngQuality>
class QMFImageBitmap : public Interface
{
public:
    bool compress(QIODevice *device) const override { return image.save(device, "PNG", pngQuality); }
    void decrementRefCount() override {}
    int getHeight() const override { return image.height(); }
    int getWidth() const override { return image.width(); }
    void incrementRefCount() override {}

    /** Stretches the image to exactly @p width × @p height, ignoring its aspect ratio, smoothly filtered. */
    void scaleTo(int width, int height) override
    {
        if (image.width() != width || image.height() != height)
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    /** Fills the whole image with @p argb made fully opaque. */
    void setBackgroundColor(int argb) override { image.fill(QColor::fromRgb(QRgb(argb) | 0xFF000000u)); }

    /** An identity hash of this bitmap. */
    int hashCode() const override { return MFUtils::hashPointer(&image); }

    bool isDestroyed() const override { return image.isNull(); }

    /** The image, for the canvas and the paints of the Qt back end. */
    QImage *getPtrBufferImage() { return &image; }
    const QImage *getPtrBufferImage() const { return &image; }
    void setImage(const QImage &newImage) { image = newImage; }

protected:
    explicit QMFImageBitmap(const QImage &image)
        : image(image)
    {
    }

private:
    QImage image;
};

#endif // QMFIMAGEBITMAP_H
