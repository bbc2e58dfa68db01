#ifndef QMFTEXTSTAMPCACHE_H
#define QMFTEXTSTAMPCACHE_H

#include <QBrush>
#include <QCache>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QString>

class QMFTextOutlineCache;

/**
 * Label texts drawn once into small premultiplied images, to be stamped
 * onto tiles at whole-pixel positions.
 *
 * Captions and house numbers come back on tile after tile, in the same font
 * and colours and at the same fraction of a pixel, and filling a glyph
 * outline or its halo costs far more than blending a small image. The stamp
 * is rasterised at the same fraction of a pixel as the direct drawing would
 * be, so it covers the same pixels by the same amounts; only the rounding of
 * the blend may differ by one step.
 *
 * Only plain colours can be stamped (see canStamp()). The cache is bounded
 * by the bytes of its images, the least recently used dropped first; a
 * label whose image would be larger than MAX_STAMP_BYTES (a very long name,
 * a huge font) gets no stamp at all and is drawn directly. It is not
 * synchronised; its owner uses it from one thread at a time.
 */
class QMFTextStampCache
{
public:
    /** An image of a label and where its top left corner lies from the whole pixel of the baseline start. */
    struct Stamp
    {
        QImage image;
        QPoint offset;
    };

    /** A cache holding images of at most @p maxBytes in all. */
    explicit QMFTextStampCache(int maxBytes = DEFAULT_MAX_BYTES);

    /** Whether @p pen and @p brush are plain colours, or draw nothing, so that a stamp can stand for them. */
    static bool canStamp(const QPen &pen, const QBrush &brush);

    /**
     * The stamp of @p text in @p font, filled with @p brush and stroked with
     * @p pen as QMFTextOutlineCache::draw() does, the baseline starting
     * @p fraction of a pixel (0 to 1) right of a whole pixel. The shapes come
     * from @p outlines. The reference stays valid until the next call. Its
     * image is null when it would be larger than MAX_STAMP_BYTES.
     */
    const Stamp &stamp(QMFTextOutlineCache &outlines, const QString &text, const QFont &font, const QPen &pen,
                       const QBrush &brush, qreal fraction);

    /** The number of stamps held. */
    int count() const { return stamps.count(); }

    /** Two megabytes of images. */
    static constexpr int DEFAULT_MAX_BYTES = 2 << 20;
    /** The largest stamp made, in bytes of its image. */
    static constexpr qint64 MAX_STAMP_BYTES = 1 << 20;

private:
    struct Key
    {
        QFont font;
        QString text;
        QPen pen;
        QBrush brush;
        qreal fraction;
        bool operator==(const Key &other) const
        {
            return text == other.text && fraction == other.fraction && pen == other.pen && brush == other.brush
                && font == other.font;
        }
    };
    friend uint qHash(const Key &key, uint seed)
    {
        return qHash(key.text, seed) ^ qHash(key.font, seed) ^ qHash(key.fraction, seed)
            ^ qHash(key.pen.color().rgba(), seed) ^ qHash(key.brush.color().rgba(), seed);
    }

    QCache<Key, Stamp> stamps;
    /** Holds a stamp too large for the budget until the next call. */
    Stamp uncached;
};

#endif // QMFTEXTSTAMPCACHE_H
