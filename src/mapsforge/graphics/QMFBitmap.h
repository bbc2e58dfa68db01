#ifndef QMFBITMAP_H
#define QMFBITMAP_H

#include "MFBitmap.h"
#include "QMFImageBitmap.h"

/** A symbol or pattern bitmap of the Qt back end. compress() writes PNG at Qt's default setting. */
class QMFBitmap : public QMFImageBitmap<MFBitmap, -1>
{
public:
    /** Keeps a (shared) copy of @p image. */
    explicit QMFBitmap(const QImage &image);
    /** A fully transparent (ARGB32) or black (RGB888) image of the given size. */
    QMFBitmap(int width, int height, bool hasAlpha);
    /**
     * Decodes the data of @p device; on failure the warning
     * "Error loading QMFBitmap from inputStream" is logged and the bitmap
     * holds a null image (isDestroyed() is true).
     */
    explicit QMFBitmap(QIODevice *device);
};

#endif // QMFBITMAP_H
