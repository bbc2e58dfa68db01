#include "QMFTextOutlineCache.h"

#include <QPainterPathStroker>

QMFTextOutlineCache::QMFTextOutlineCache(int maxElements)
    : shapes(maxElements)
{
}

const QPainterPath &QMFTextOutlineCache::outline(const QFont &font, const QString &text)
{
    Key key;
    key.font = font;
    key.text = text;
    if (const QPainterPath *cached = shapes.object(key))
        return *cached;
    QPainterPath built;
    built.addText(QPointF(0, 0), font, text);
    return keep(key, std::move(built));
}

bool QMFTextOutlineCache::contains(const QFont &font, const QString &text) const
{
    Key key;
    key.font = font;
    key.text = text;
    return shapes.contains(key);
}

const QPainterPath &QMFTextOutlineCache::halo(const QFont &font, const QString &text, const QPen &pen)
{
    Key key;
    key.font = font;
    key.text = text;
    // A zero width is Qt's cosmetic pen of one pixel; as a shape it is one pixel wide.
    key.width = pen.widthF() > 0 ? pen.widthF() : 1;
    key.miterLimit = pen.miterLimit();
    key.cap = pen.capStyle();
    key.join = pen.joinStyle();
    if (const QPainterPath *cached = shapes.object(key))
        return *cached;
    QPainterPathStroker stroker;
    stroker.setWidth(key.width);
    stroker.setMiterLimit(key.miterLimit);
    stroker.setCapStyle(key.cap);
    stroker.setJoinStyle(key.join);
    return keep(key, stroker.createStroke(outline(font, text)));
}

const QPainterPath &QMFTextOutlineCache::keep(const Key &key, QPainterPath &&shape)
{
    // The cost is the element count, so that long texts count for what they hold.
    const int cost = qMax(1, shape.elementCount());
    if (cost > shapes.maxCost()) {
        uncached = std::move(shape);
        return uncached;
    }
    auto *kept = new QPainterPath(std::move(shape));
    shapes.insert(key, kept, cost);
    return *kept;
}
