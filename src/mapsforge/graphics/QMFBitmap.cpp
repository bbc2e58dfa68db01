/*
 * Passes a ready, newly created or decoded image to the base class, which holds it.
 */
#include "QMFBitmap.h"

#include "QMFImageLoader.h"

QMFBitmap::QMFBitmap(const QImage &image)
    : QMFImageBitmap(image)
{
}

QMFBitmap::QMFBitmap(int width, int height, bool hasAlpha)
    : QMFImageBitmap(QMFImageLoader::create(width, height, hasAlpha, 0))
{
}

QMFBitmap::QMFBitmap(QIODevice *device)
    : QMFImageBitmap(QMFImageLoader::read(device))
{
}
