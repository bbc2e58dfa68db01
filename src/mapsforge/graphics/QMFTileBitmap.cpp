/*
 * Builds a tile's image from an existing image, a blank size or encoded data, and keeps its
 * creation and expiry times. The other two constructors delegate to the one taking an image, where
 * the timestamp starts.
 */
#include "QMFTileBitmap.h"

#include "MFDisplayModel.h"
#include "QMFImageLoader.h"

#include <QDateTime>

namespace {

QImage decodeTile(QIODevice *device, int tileSize, bool hasAlpha)
{
    const QImage image = QMFImageLoader::read(device, QSize(tileSize, tileSize));
    // A failed decode stays null, and an image already in ARGB32 is not converted again.
    if (hasAlpha && !image.isNull() && image.format() != QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

} // namespace

QMFTileBitmap::QMFTileBitmap(const QImage &image)
    : QMFImageBitmap(image)
    , timestamp(QDateTime::currentMSecsSinceEpoch())
{
}

QMFTileBitmap::QMFTileBitmap(int width, int height, bool hasAlpha)
    : QMFTileBitmap(QMFImageLoader::create(width, height, hasAlpha,
                                           hasAlpha ? 0 : MFDisplayModel::defaultBackgroundColor))
{
}

QMFTileBitmap::QMFTileBitmap(QIODevice *device, int tileSize, bool hasAlpha)
    : QMFTileBitmap(decodeTile(device, tileSize, hasAlpha))
{
}

qint64 QMFTileBitmap::getTimestamp() const
{
    return timestamp;
}

bool QMFTileBitmap::isExpired() const
{
    // Reaching the time counts as expired: with 5000 set, a tile is still valid at 4999 and
    // expired at 5000.
    return expiration != 0 && QDateTime::currentMSecsSinceEpoch() >= expiration;
}

void QMFTileBitmap::setExpiration(qint64 expiration)
{
    this->expiration = expiration;
}

void QMFTileBitmap::setTimestamp(qint64 timestamp)
{
    this->timestamp = timestamp;
}
