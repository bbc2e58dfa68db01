/*
 * Keeps a piece of text that runs along a straight segment and draws it between the two end
 * points, shifted to the tile's origin. The first point doubles as the anchor in the base class.
 */
#include "MFWayTextContainer.h"

#include "MFCanvas.h"
#include "MFGraphicUtils.h"
#include "MFPaint.h"
#include "MFPixelUtils.h"

#include <algorithm>
#include <cmath>

MFWayTextContainer::MFWayTextContainer(const MFPoint &point1, const MFPoint &point2, MFDisplay::Display display,
                                       int priority, const QString &text, const QSharedPointer<MFPaint> &paintFront,
                                       const QSharedPointer<MFPaint> &paintBack, double textHeight)
    : MFMapElementContainer(point1, display, priority)
    , end(point2)
    , paintBack(paintBack)
    , paintFront(paintFront)
    , text(text)
{
    // The ends may come in either order. Half the text height is added above and below, so a level
    // segment still covers an area: (10, 50) to (110, 40) with height 12 gives (10, 34, 110, 56).
    boundaryAbsolute = MFRectangle(std::min(point1.x, point2.x), std::min(point1.y, point2.y),
                                   std::max(point1.x, point2.x), std::max(point1.y, point2.y))
                           .enlarge(0, textHeight / 2, 0, textHeight / 2);
}

void MFWayTextContainer::draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin,
                              const QSharedPointer<MFMatrix> &matrix, MFFilter::Filter filter)
{
    Q_UNUSED(matrix)
    const MFPoint start = xy.offset(-origin.x, -origin.y);
    const MFPoint stop = end.offset(-origin.x, -origin.y);
    // The back paint goes first so that the front text lies on top of it; either may be null.
    for (const QSharedPointer<MFPaint> &paint : {paintBack, paintFront}) {
        if (!paint)
            continue;
        // The paint is shared, so the filtered colour is set only for this call and the old one
        // restored afterwards; otherwise the next draw would filter it again.
        const int color = paint->getColor();
        if (filter != MFFilter::NONE)
            paint->setColor(MFGraphicUtils::filterColor(color, filter));
        canvas->drawTextRotated(text, MFPixelUtils::floor(start.x), MFPixelUtils::floor(start.y),
                                MFPixelUtils::floor(stop.x), MFPixelUtils::floor(stop.y), paint);
        if (filter != MFFilter::NONE)
            paint->setColor(color);
    }
}
