#ifndef MFBITMAPCACHE_H
#define MFBITMAPCACHE_H

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include <functional>

class MFBitmap;

/**
 * The symbol and pattern bitmaps of one render theme, made once for each
 * source file and requested size.
 *
 * A theme names the same icon from many instructions, and each would render
 * its SVG anew. Files that were read but gave no bitmap (not an image, a
 * refused document) are kept as well, so that each is decoded once. The bitmaps made through the cache
 * may hold MAX_BYTES of pixels in all; further ones are refused with a
 * warning, so that a theme cannot grow the memory of a tile without bound.
 *
 * A cache belongs to one theme and is used by one thread at a time.
 */
class MFBitmapCache
{
public:
    /** The most bytes of pixels the bitmaps of one theme may hold. */
    static constexpr qint64 MAX_BYTES = 128 * 1024 * 1024;

    /** What identifies one bitmap: the file it comes from and the size it was asked for. */
    struct Key
    {
        /** The resolved path of the source, with its size and modification time. */
        QString file;
        int width = 0;
        int height = 0;
        int percent = 100;
        float scale = 1;
        bool operator==(const Key &other) const
        {
            return file == other.file && width == other.width && height == other.height
                && percent == other.percent && scale == other.scale;
        }
    };

    /**
     * The bitmap of @p key: the one made before, or the result of @p make,
     * which is kept. Null, with a warning, when @p make gives a bitmap beyond
     * the budget.
     */
    QSharedPointer<MFBitmap> bitmap(const Key &key, const std::function<QSharedPointer<MFBitmap>()> &make);

    /** The bytes of pixels held by the bitmaps made so far. */
    qint64 bytes() const { return heldBytes; }

private:
    QHash<Key, QSharedPointer<MFBitmap>> bitmaps;
    qint64 heldBytes = 0;
};

uint qHash(const MFBitmapCache::Key &key, uint seed = 0);

#endif // MFBITMAPCACHE_H
