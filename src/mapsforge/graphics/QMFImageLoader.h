#ifndef QMFIMAGELOADER_H
#define QMFIMAGELOADER_H

#include <QImage>
#include <QSize>

class MFBitmap;
class QIODevice;

/**
 * Decodes and creates the images behind the Qt bitmaps, guarding against
 * sizes from outside input: image headers are checked before anything is
 * decoded, so a hostile symbol cannot make the engine allocate without bound.
 */
class QMFImageLoader
{
public:
    QMFImageLoader() = default;

    /** The longest side of an image decoded or rendered from outside input, in pixels. */
    static constexpr int maxImageSide = 2048;

    /**
     * The image decoded from @p device (format detected from the data),
     * scaled while decoding to @p scaledSize when that is valid. Null, after
     * the warning "Error loading QMFBitmap from inputStream", when the data is
     * not an image, is an SVG document (those go through QMFSvgBitmap, which
     * checks what they refer to), its header gives no size or a side above
     * maxImageSide.
     */
    static QImage read(QIODevice *device, const QSize &scaledSize = QSize());

    /**
     * A new image of @p width × @p height, ARGB32 when @p hasAlpha, else
     * RGB888, with every pixel set to @p argb. Null for a non-positive size.
     */
    static QImage create(int width, int height, bool hasAlpha, int argb);

    /**
     * The image held by a bitmap of the Qt back end, or null for a null
     * pointer or a bitmap of any other kind.
     */
    static const QImage *imageOf(const MFBitmap *bitmap);
};

#endif // QMFIMAGELOADER_H
