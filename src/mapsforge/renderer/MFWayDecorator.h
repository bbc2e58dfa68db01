#ifndef MFWAYDECORATOR_H
#define MFWAYDECORATOR_H

#include "MFGraphicEnums.h"
#include "MFPoint.h"

#include <QList>
#include <QSharedPointer>
#include <QVector>

class MFBitmap;
class MFMapElementContainer;
class MFPaint;
class MFTile;

/**
 * Places the labels that follow a way: symbols repeated along it and names
 * written along its straight segments. It draws nothing; it appends label
 * containers in absolute map pixels to the given list.
 *
 * Both operations use the way's first coordinate list only, moved sideways
 * by dy when dy is not 0; a list of fewer than two points yields nothing.
 */
class MFWayDecorator
{
public:
    MFWayDecorator() = default;

    /**
     * Symbols along the way: the first @p repeatStart pixels from its start,
     * the next ones @p repeatGap apart along the way (with @p repeat),
     * none closer than @p repeatStart to a segment's end; turned along the
     * way with @p rotate.
     */
    static void renderSymbol(const QSharedPointer<MFBitmap> &symbolBitmap, MFDisplay::Display display, int priority,
                             float dy, bool alignCenter, bool repeat, float repeatGap, float repeatStart, bool rotate,
                             const QVector<QVector<MFPoint>> &coordinates,
                             QList<QSharedPointer<MFMapElementContainer>> &currentItems);
    /**
     * The way's name on every single straight segment long enough for it
     * (with @p repeat at least @p repeatGap apart), clipped to the tiles from
     * @p upperLeft to @p lowerRight and centred on the clipped stretch with
     * @p repeatStart / 2 of margin at each end, always running left to right.
     * @p stroke, the halo, may be null; @p rotate is not used.
     */
    static void renderText(const MFTile &upperLeft, const MFTile &lowerRight, const QString &text,
                           MFDisplay::Display display, int priority, float dy, const QSharedPointer<MFPaint> &fill,
                           const QSharedPointer<MFPaint> &stroke, bool repeat, float repeatGap, float repeatStart,
                           bool rotate, const QVector<QVector<MFPoint>> &coordinates,
                           QList<QSharedPointer<MFMapElementContainer>> &currentLabels);

private:
    /** The first list of @p coordinates, moved by @p dy; empty when it has fewer than two points. */
    static QVector<MFPoint> firstLine(const QVector<QVector<MFPoint>> &coordinates, float dy);
};

#endif // MFWAYDECORATOR_H
