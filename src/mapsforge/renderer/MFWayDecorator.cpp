/*
 * Places symbols and names along the first line of a way, moved sideways first if an offset is
 * given. Both methods walk the line segment by segment and carry in skip the distance still to go
 * before the next item. Symbols may follow each other within a segment, whereas a name needs one
 * segment long enough to hold it inside the tile area. Results are appended to the caller's list.
 */
#include "MFWayDecorator.h"

#include "MFLineSegment.h"
#include "MFPaint.h"
#include "MFPixelUtils.h"
#include "MFRectangle.h"
#include "MFRendererUtils.h"
#include "MFSymbolContainer.h"
#include "MFTile.h"
#include "MFWayTextContainer.h"

#include <cmath>

// Returns an empty line for fewer than two points, so the callers need just one test and can rely
// on at least one segment.
QVector<MFPoint> MFWayDecorator::firstLine(const QVector<QVector<MFPoint>> &coordinates, float dy)
{
    if (coordinates.isEmpty() || coordinates.first().size() < 2)
        return QVector<MFPoint>();
    return dy != 0 ? MFRendererUtils::parallelPath(coordinates.first(), dy) : coordinates.first();
}

void MFWayDecorator::renderSymbol(const QSharedPointer<MFBitmap> &symbolBitmap, MFDisplay::Display display,
                                  int priority, float dy, bool alignCenter, bool repeat, float repeatGap,
                                  float repeatStart, bool rotate, const QVector<QVector<MFPoint>> &coordinates,
                                  QList<QSharedPointer<MFMapElementContainer>> &currentItems)
{
    const QVector<MFPoint> line = firstLine(coordinates, dy);
    if (line.isEmpty())
        return;

    int skip = MFPixelUtils::truncate(double(repeatStart));
    float theta = 0;
    MFPoint previous = line.first();
    for (int index = 1; index < line.size(); ++index) {
        const MFPoint &current = line.at(index);
        double diffX = current.x - previous.x;
        double diffY = current.y - previous.y;
        float remaining = float(std::sqrt(diffX * diffX + diffY * diffY));

        // The rest of the segment must exceed the skip by more than repeatStart, which keeps
        // symbols away from its end. On a segment of 100 with start 10 and gap 30, symbols land at
        // 10, 40 and 70.
        while (remaining - float(skip) > repeatStart) {
            const float ratio = float(skip) / remaining;
            previous = MFPoint(previous.x + diffX * double(ratio), previous.y + diffY * double(ratio));
            // Both points lie on the same segment, so the angle, in radians, is the segment's
            // direction.
            if (rotate)
                theta = float(std::atan2(current.y - previous.y, current.x - previous.x));
            currentItems.append(QSharedPointer<MFMapElementContainer>(
                new MFSymbolContainer(previous, display, priority, symbolBitmap, theta, alignCenter)));
            if (!repeat)
                return;
            // The differences and the remaining length must both be measured from the new
            // position, or the next ratio would be wrong.
            diffX = current.x - previous.x;
            diffY = current.y - previous.y;
            remaining -= float(skip);
            skip = MFPixelUtils::truncate(double(repeatGap));
        }

        // The unused part of the gap carries over, but at least repeatStart is kept: skip 30 with
        // 25 remaining leaves 5, which a start of 10 raises to 10.
        skip = MFPixelUtils::truncate(double(float(skip) - remaining));
        if (skip < repeatStart)
            skip = MFPixelUtils::truncate(double(repeatStart));
        previous = current;
    }
}

void MFWayDecorator::renderText(const MFTile &upperLeft, const MFTile &lowerRight, const QString &text,
                                MFDisplay::Display display, int priority, float dy,
                                const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                bool repeat, float repeatGap, float repeatStart, bool rotate,
                                const QVector<QVector<MFPoint>> &coordinates,
                                QList<QSharedPointer<MFMapElementContainer>> &currentLabels)
{
    Q_UNUSED(rotate)
    const QVector<MFPoint> line = firstLine(coordinates, dy);
    if (line.isEmpty())
        return;

    // The text is measured with the stroke if there is one, so the fill must be set when the
    // stroke is null.
    const QSharedPointer<MFPaint> &measure = stroke ? stroke : fill;
    const int textWidth = measure->getTextWidth(text);
    const int textHeight = measure->getTextHeight(text);
    const int wayNameWidth = textWidth + MFPixelUtils::truncate(double(repeatStart));
    const MFRectangle tileBoundary = MFTile::getBoundaryAbsolute(upperLeft, lowerRight);

    int skip = 0;
    for (int index = 1; index < line.size(); ++index) {
        const MFLineSegment segment(line.at(index - 1), line.at(index));
        const double length = segment.length();
        // The length is deducted even if the segment gets no name: after a gap of 100, segments of
        // 60 leave 40, then -20, and the second may carry one.
        skip = MFPixelUtils::truncate(skip - length);
        if (skip > 0 || length < wayNameWidth)
            continue;
        const MFLineSegment drawable = segment.clipToRectangle(tileBoundary);
        if (!drawable.isValid())
            continue;
        const double drawableLength = drawable.length();
        if (drawableLength < wayNameWidth)
            continue;
        // Centres the text with half of repeatStart free on each side: a drawable length of 200,
        // text width 80 and start 20 give an offset of 60 and a length of 80.
        const MFLineSegment used = drawable.subSegment(
            (drawableLength - wayNameWidth) * 0.5 + double(0.5f * repeatStart), double(wayNameWidth - repeatStart));
        // The ends are swapped if the segment runs leftwards, so that the name does not read
        // upside down.
        const bool leftToRight = used.start.x <= used.end.x;
        currentLabels.append(QSharedPointer<MFMapElementContainer>(
            new MFWayTextContainer(leftToRight ? used.start : used.end, leftToRight ? used.end : used.start, display,
                                   priority, text, fill, stroke, textHeight)));
        // The gap is counted from the next segment on, so a segment gets at most one name.
        skip = MFPixelUtils::truncate(double(repeatGap));
        if (!repeat)
            return;
    }
}
