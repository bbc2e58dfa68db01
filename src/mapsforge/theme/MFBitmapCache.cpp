/*
 * Looks up a bitmap by key and, on a miss, has the caller's function make it and adds its pixels
 * to a running total that never shrinks.
 */
#include "MFBitmapCache.h"

#include "MFBitmap.h"

#include <QtDebug>

QSharedPointer<MFBitmap> MFBitmapCache::bitmap(const Key &key,
                                               const std::function<QSharedPointer<MFBitmap>()> &make)
{
    const auto known = bitmaps.constFind(key);
    if (known != bitmaps.cend())
        return *known;
    QSharedPointer<MFBitmap> made = make();
    if (made) {
        // Four bytes a pixel, computed in 64 bits so that large sizes do not overflow int: 1024 by
        // 1024 gives 4194304.
        const qint64 size = qint64(made->getWidth()) * made->getHeight() * 4;
        if (heldBytes + size > MAX_BYTES) {
            qWarning().noquote() << QStringLiteral("symbol refused, the theme's symbols would take more than %1 MB: ")
                                            .arg(MAX_BYTES >> 20)
                                        + key.file;
            made.reset();
        } else {
            heldBytes += size;
        }
    }
    // A null result is stored too, so a refused key is neither made nor warned about again.
    bitmaps.insert(key, made);
    return made;
}

uint qHash(const MFBitmapCache::Key &key, uint seed)
{
    uint hash = qHash(key.file, seed);
    for (const uint part : {uint(key.width), uint(key.height), uint(key.percent), qHash(key.scale, seed)})
        hash = 31 * hash + part;
    return hash;
}
