/*
 * Rasterises a label once into a transparent image and hands the kept image out on later calls. On
 * a miss, the outline cache supplies the shapes twice, first to measure the label and then to draw
 * it.
 */
#include "QMFTextStampCache.h"

#include "QMFTextOutlineCache.h"

#include <QPainter>

namespace {

bool plain(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
}

} // namespace

QMFTextStampCache::QMFTextStampCache(int maxBytes)
    : stamps(maxBytes)
{
}

bool QMFTextStampCache::canStamp(const QPen &pen, const QBrush &brush)
{
    return plain(brush) && (pen.style() == Qt::NoPen || (pen.style() == Qt::SolidLine && plain(pen.brush())));
}

const QMFTextStampCache::Stamp &QMFTextStampCache::stamp(QMFTextOutlineCache &outlines, const QString &text,
                                                         const QFont &font, const QPen &pen, const QBrush &brush,
                                                         qreal fraction)
{
    const Key key {font, text, pen, brush, fraction};
    if (const Stamp *cached = stamps.object(key))
        return *cached;

    // The rectangle is copied out because the halo() call below ends the validity of the outline
    // reference.
    QRectF extent = outlines.outline(font, text).boundingRect();
    if (pen.style() != Qt::NoPen)
        extent |= outlines.halo(font, text, pen).boundingRect();
    // A pixel of margin for the antialiased edges.
    const QRectF bounds = extent.translated(fraction, 0).adjusted(-1, -1, 1, 1);
    // The negated test also refuses a NaN size, and it runs before any image is allocated. At 4
    // bytes a pixel, a 600 by 500 box needs 1,200,000 bytes and is refused.
    if (!(bounds.width() * bounds.height() * 4 <= MAX_STAMP_BYTES)) {
        uncached = Stamp();
        return uncached;
    }
    const QRect area = bounds.toAlignedRect();
    Stamp built {QImage(area.size(), QImage::Format_ARGB32_Premultiplied), area.topLeft()};
    built.image.fill(Qt::transparent);
    QPainter painter(&built.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With fraction 0.25 and bounds starting at -1.25, the area starts at -2 and the baseline at
    // 2.25 in the image; adding the offset -2 gives 0.25 again.
    painter.translate(fraction - area.left(), -area.top());
    outlines.draw(painter, text, font, pen, brush);
    painter.end();

    const qsizetype cost = qMax<qsizetype>(1, built.image.sizeInBytes());
    // QCache deletes an object that costs more than its whole budget, so such a stamp is held
    // outside it.
    if (cost > stamps.maxCost()) {
        uncached = std::move(built);
        return uncached;
    }
    auto *kept = new Stamp(std::move(built));
    stamps.insert(key, kept, int(cost));
    return *kept;
}
