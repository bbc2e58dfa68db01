/*
 * Decodes image data, makes blank images and finds the image behind a bitmap. Decoding goes by
 * what the header tells, first the format and then the size, and pixels are read only once both
 * have passed.
 */
#include "QMFImageLoader.h"

#include "QMFBitmap.h"
#include "QMFTileBitmap.h"

#include <QImageReader>
#include <QtDebug>

QImage QMFImageLoader::read(QIODevice *device, const QSize &scaledSize)
{
    QImageReader reader(device);
    // Qt's SVG reader would render a document unchecked, loading whatever it names.
    if (reader.format().startsWith("svg")) {
        qWarning() << "Error loading QMFBitmap from inputStream" << "vector images are read as SVG symbols only";
        return QImage();
    }
    // The size comes from the header, and the limit applies to it even when a small scaledSize is
    // asked for: 2048 × 2048 passes, 2049 × 1 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxImageSide || size.height() > maxImageSide) {
        qWarning() << "Error loading QMFBitmap from inputStream"
                   << (size.isValid() ? "image too large" : "no image size in the header") << size;
        return QImage();
    }
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    const QImage image = reader.read();
    if (image.isNull())
        qWarning() << "Error loading QMFBitmap from inputStream" << reader.errorString();
    return image;
}

QImage QMFImageLoader::create(int width, int height, bool hasAlpha, int argb)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    image.fill(QColor::fromRgba(QRgb(argb)));
    return image;
}

// A dynamic_cast of a null pointer gives null, so that case needs no test of its own. The result
// points to the bitmap's own image and must not outlive it.
const QImage *QMFImageLoader::imageOf(const MFBitmap *bitmap)
{
    if (const auto *plain = dynamic_cast<const QMFBitmap *>(bitmap))
        return plain->getPtrBufferImage();
    if (const auto *tile = dynamic_cast<const QMFTileBitmap *>(bitmap))
        return tile->getPtrBufferImage();
    return nullptr;
}
