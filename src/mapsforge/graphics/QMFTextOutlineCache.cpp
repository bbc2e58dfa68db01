#include "QMFTextOutlineCache.h"

#include <QPainter>
#include <QPainterPathStroker>

QMFTextOutlineCache::QMFTextOutlineCache(int maxElements)
    : shapes(maxElements)
{
}

const QPainterPath &QMFTextOutlineCache::Shape::flattened()
{
    if (flat.isEmpty() && !exact.isEmpty()) {
        // Qt's raster engine flattens a quarter pixel fine; toSubpathPolygons() half a unit, at twice the size.
        const QTransform twice = QTransform::fromScale(2, 2);
        const QTransform half = QTransform::fromScale(0.5, 0.5);
        flat.setFillRule(exact.fillRule());
        for (const QPolygonF &polygon : exact.toSubpathPolygons(twice))
            flat.addPolygon(half.map(polygon));
    }
    return flat;
}

const QPainterPath &QMFTextOutlineCache::outline(const QFont &font, const QString &text)
{
    return outlineShape(font, text).exact;
}

QMFTextOutlineCache::Shape &QMFTextOutlineCache::outlineShape(const QFont &font, const QString &text)
{
    Key key;
    key.font = font;
    key.text = text;
    if (Shape *cached = shapes.object(key))
        return *cached;
    QPainterPath built;
    built.addText(QPointF(0, 0), font, text);
    return keep(key, std::move(built));
}

void QMFTextOutlineCache::draw(QPainter &painter, const QString &text, const QFont &font, const QPen &pen,
                               const QBrush &brush)
{
    // Filled before stroked, as QPainter::drawPath() does. Qt draws pens of
    // one pixel or less with a line rasteriser of its own, whose pixels a
    // filled halo would not match; those are stroked each time.
    if (brush.style() != Qt::NoBrush)
        painter.fillPath(outlineShape(font, text).flattened(), brush);
    if (pen.style() == Qt::SolidLine && pen.widthF() > 1)
        painter.fillPath(haloShape(font, text, pen).flattened(), pen.brush());
    else if (pen.style() != Qt::NoPen)
        painter.strokePath(outline(font, text), pen);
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
    return haloShape(font, text, pen).exact;
}

QMFTextOutlineCache::Shape &QMFTextOutlineCache::haloShape(const QFont &font, const QString &text, const QPen &pen)
{
    Key key;
    key.font = font;
    key.text = text;
    // A zero width is Qt's cosmetic pen of one pixel; as a shape it is one pixel wide.
    key.width = pen.widthF() > 0 ? pen.widthF() : 1;
    key.miterLimit = pen.miterLimit();
    key.cap = pen.capStyle();
    key.join = pen.joinStyle();
    if (Shape *cached = shapes.object(key))
        return *cached;
    QPainterPathStroker stroker;
    stroker.setWidth(key.width);
    stroker.setMiterLimit(key.miterLimit);
    stroker.setCapStyle(key.cap);
    stroker.setJoinStyle(key.join);
    return keep(key, stroker.createStroke(outline(font, text)));
}

QMFTextOutlineCache::Shape &QMFTextOutlineCache::keep(const Key &key, QPainterPath &&shape)
{
    // The cost is the element count, so that long texts count for what they hold.
    const int cost = qMax(1, shape.elementCount());
    if (cost > shapes.maxCost()) {
        uncached = Shape{std::move(shape), QPainterPath()};
        return uncached;
    }
    // Copied into exactly the room it needs: paths grow by doubling, and
    // halos are long.
    auto *kept = new Shape;
    kept->exact.reserve(shape.elementCount());
    kept->exact.addPath(shape);
    kept->exact.setFillRule(shape.fillRule());
    shapes.insert(key, kept, cost);
    return *kept;
}
