#ifndef QMFTEXTOUTLINECACHE_H
#define QMFTEXTOUTLINECACHE_H

#include <QBrush>
#include <QCache>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QString>

class QPainter;

/**
 * The glyph outlines of label texts, laid out once per font and text with
 * the baseline starting at the origin, and kept for reuse; likewise the
 * halos around them, the outlines stroked with a pen.
 *
 * Laying a text out as outlines loads and hints every glyph through the font
 * engine, and stroking the outline for a halo costs more still; a map draws
 * the same names and house numbers again and again, each with a halo and a
 * fill, so both shapes are built once and moved into place. For drawing,
 * each shape is also kept with its curves flattened into straight segments,
 * as finely as Qt's raster engine flattens them itself: a name drawn along a
 * way at a new angle on every tile would otherwise flatten its glyphs anew
 * each time, and turning keeps lengths, so one flattening suits every angle.
 *
 * The cache is bounded: the least recently used shapes are dropped once
 * their path elements exceed the budget (the flattened copy of a shape
 * comes on top of it). It is not synchronised; its owner uses it from one
 * thread at a time.
 */
class QMFTextOutlineCache
{
public:
    /** A cache holding shapes of at most @p maxElements path elements in all. */
    explicit QMFTextOutlineCache(int maxElements = DEFAULT_MAX_ELEMENTS);

    /**
     * The outline of @p text in @p font, its baseline starting at (0, 0).
     * The reference stays valid until the next call.
     */
    const QPainterPath &outline(const QFont &font, const QString &text);

    /**
     * The area that @p pen covers when it strokes the outline of @p text in
     * @p font, to be filled with the pen's brush. Only the pen's geometry
     * counts: width, cap, join and miter limit; a dashed pen is drawn as
     * solid, so a caller with one strokes the outline itself. Filling the
     * halo matches QPainter's stroke for pens wider than one pixel; Qt draws
     * thinner ones its own way. The reference stays valid until the next call.
     */
    const QPainterPath &halo(const QFont &font, const QString &text, const QPen &pen);

    /**
     * Draws @p text in @p font with its baseline starting at the origin of
     * @p painter, as QPainter::drawPath() would draw its outline: filled with
     * @p brush, then stroked with @p pen, whose halo is filled from the cache
     * when it is solid and wider than one pixel. The fills use the flattened
     * shapes.
     */
    void draw(QPainter &painter, const QString &text, const QFont &font, const QPen &pen, const QBrush &brush);

    /** Whether the outline of @p text in @p font is held. */
    bool contains(const QFont &font, const QString &text) const;

    /** The number of shapes held, outlines and halos. */
    int count() const { return shapes.count(); }

    /** About three megabytes of path elements. */
    static constexpr int DEFAULT_MAX_ELEMENTS = 1 << 17;

private:
    /** A text's outline, or with a positive width its halo. */
    struct Key
    {
        QFont font;
        QString text;
        qreal width = 0;
        qreal miterLimit = 0;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::BevelJoin;
        bool operator==(const Key &other) const
        {
            return text == other.text && width == other.width && miterLimit == other.miterLimit
                && cap == other.cap && join == other.join && font == other.font;
        }
    };
    friend uint qHash(const Key &key, uint seed)
    {
        return qHash(key.text, seed) ^ qHash(key.font, seed) ^ qHash(key.width, seed);
    }

    /** A shape, and for drawing the same with its curves flattened, made on first need. */
    struct Shape
    {
        QPainterPath exact;
        QPainterPath flat;
        const QPainterPath &flattened();
    };

    Shape &outlineShape(const QFont &font, const QString &text);
    Shape &haloShape(const QFont &font, const QString &text, const QPen &pen);
    /** Keeps @p shape under @p key, or holds it until the next call when it is over the budget. */
    Shape &keep(const Key &key, QPainterPath &&shape);

    QCache<Key, Shape> shapes;
    /** Holds a shape too large for the budget until the next call. */
    Shape uncached;
};

#endif // QMFTEXTOUTLINECACHE_H
