/*
 * Places a caption's box around its anchor and paints it in one line or word-wrapped. The
 * constructor starts from the base class's measured text size, measures again if the text is wider
 * than the maximum, and stores the resulting box relative to the anchor. Drawing shifts that box
 * by the anchor and the tile origin, then runs the same routine for the halo and the letters. The
 * wrapping test must give the same answer at construction and at drawing, because box and drawing
 * call both depend on it.
 */
#include "QMFPointTextContainer.h"

#include "MFGraphicUtils.h"
#include "MFPixelUtils.h"
#include "QMFCanvas.h"
#include "QMFPaint.h"

#include <QFontMetrics>
#include <QRectF>
#include <QtDebug>

#include <cmath>

namespace {

/** The boundary of a @p width × @p height box placed at @p position around the anchor; invalid for AUTO and unknown positions. */
MFRectangle boundaryAt(MFPosition::Position position, double width, double height)
{
    // The y axis points down, so a box above the anchor has negative y values: ABOVE with 40 × 10
    // spans -20 to 20 across and -10 to 0 down.
    switch (position) {
    case MFPosition::CENTER:
        return MFRectangle(-width / 2, -height / 2, width / 2, height / 2);
    case MFPosition::BELOW:
        return MFRectangle(-width / 2, 0, width / 2, height);
    case MFPosition::BELOW_LEFT:
        return MFRectangle(-width, 0, 0, height);
    case MFPosition::BELOW_RIGHT:
        return MFRectangle(0, 0, width, height);
    case MFPosition::ABOVE:
        return MFRectangle(-width / 2, -height, width / 2, 0);
    case MFPosition::ABOVE_LEFT:
        return MFRectangle(-width, -height, 0, 0);
    case MFPosition::ABOVE_RIGHT:
        return MFRectangle(0, -height, width, 0);
    case MFPosition::LEFT:
        return MFRectangle(-width, -height / 2, 0, height / 2);
    case MFPosition::RIGHT:
        return MFRectangle(0, -height / 2, width, height / 2);
    default:
        return MFRectangle();
    }
}

/** How far below the anchor the baseline of a single line lies. */
float baselineOffset(MFPosition::Position position, int textHeight)
{
    // These offsets match the bottom edges in boundaryAt(): a text height of 13 gives 6.5 for
    // CENTER, 13 for BELOW and 0 for ABOVE.
    switch (position) {
    case MFPosition::CENTER:
    case MFPosition::LEFT:
    case MFPosition::RIGHT:
        return textHeight / 2.0f;
    case MFPosition::BELOW:
    case MFPosition::BELOW_LEFT:
    case MFPosition::BELOW_RIGHT:
        return float(textHeight);
    default:
        return 0;
    }
}

} // namespace

QMFPointTextContainer::QMFPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority,
                                             const QString &text, const QSharedPointer<MFPaint> &paintFront,
                                             const QSharedPointer<MFPaint> &paintBack,
                                             const QSharedPointer<MFSymbolContainer> &symbolContainer,
                                             MFPosition::Position position, int maxTextWidth)
    : MFPointTextContainer(xy, display, priority, text, paintFront, paintBack, symbolContainer, position,
                           maxTextWidth)
{
    int boxWidth = textWidth;
    int boxHeight = textHeight;
    if (isWrapped()) {
        // The halo's font decides the measurement when there is a halo; a paint that is not a
        // QMFPaint falls back to the default font.
        const auto *paint = dynamic_cast<const QMFPaint *>((paintBack ? paintBack : paintFront).data());
        const QFont font = paint ? *paint->getPtrFont() : QFont();
        const QRect wrapped = QFontMetrics(font).boundingRect(QRect(0, 0, maxTextWidth, maxTextWidth),
                                                              Qt::TextWordWrap, text);
        // Wrapping breaks between words only, so a single word longer than maxTextWidth still
        // makes the box wider than that.
        boxWidth = wrapped.width();
        boxHeight = wrapped.height();
    }
    boundary = boundaryAt(position, float(boxWidth), float(boxHeight));
}

void QMFPointTextContainer::draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin,
                                 const QSharedPointer<MFMatrix> &matrix, MFFilter::Filter filter)
{
    Q_UNUSED(matrix)
    if (!visible)
        return;
    // Whole pixels rounded down, so that a caption across a tile border lines up on both tiles.
    const int x = MFPixelUtils::floor(xy.x - origin.x);
    // An anchor 100.25 pixels below the origin plus an offset of 6.5 gives 106.75, so the baseline
    // lands on 106.
    const int y = MFPixelUtils::floor(double(float(xy.y - origin.y) + baselineOffset(position, textHeight)));
    // Unlike x and y, the box for wrapped text keeps its fractions.
    const QRectF box(xy.x - origin.x + boundary.left, xy.y - origin.y + boundary.top, boundary.getWidth(),
                     boundary.getHeight());
    // The halo has to come first or it would cover the letters; paintFront, unlike paintBack, must
    // not be null.
    if (paintBack)
        drawWith(canvas, paintBack, x, y, box, filter);
    drawWith(canvas, paintFront, x, y, box, filter);
}

void QMFPointTextContainer::drawWith(const QSharedPointer<MFCanvas> &canvas, const QSharedPointer<MFPaint> &paint,
                                     int x, int y, const QRectF &box, MFFilter::Filter filter) const
{
    // The paint is shared, so its own colour is kept here and put back on the way out, which the
    // warning branch below reaches too.
    const int color = paint->getColor();
    if (filter != MFFilter::NONE)
        paint->setColor(MFGraphicUtils::filterColor(color, filter));
    if (!isWrapped()) {
        canvas->drawText(text, x, y, paint);
    } else if (auto *qtCanvas = dynamic_cast<QMFCanvas *>(canvas.data())) {
        qtCanvas->drawText(text, box, paint);
    } else {
        qWarning() << "a wrapped caption needs a Qt canvas:" << text;
    }
    if (filter != MFFilter::NONE)
        paint->setColor(color);
}
