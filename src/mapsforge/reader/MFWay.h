#ifndef MFWAY_H
#define MFWAY_H

#include "MFLatLong.h"
#include "MFTag.h"

#include <QList>
#include <QVector>

/**
 * A way read from map data: layer, tags, the coordinate lists of one way data
 * block (an outer ring and inner rings, or one line) and an optional label
 * position. Immutable.
 */
class MFWay
{
public:
    MFWay(int layer, const QList<MFTag> &tags, const QVector<QVector<MFLatLong>> &latLongs,
          const MFLatLong &labelPosition);

    /**
     * Same object, or equal layer and tags, label positions both absent or equal,
     * and the same coordinate lists.
     */
    bool equals(const MFWay &other) const;
    bool operator==(const MFWay &other) const { return equals(other); }
    bool operator!=(const MFWay &other) const { return !equals(other); }
    int hashCode() const;

    /** The invalid position when the way has no label position. */
    const MFLatLong labelPosition;
    /** The coordinate lists in file order. */
    const QVector<QVector<MFLatLong>> latLongs;
    /** The drawing layer, 0..15. */
    const int layer;
    const QList<MFTag> tags;
};

uint qHash(const MFWay &way);
uint qHash(const MFWay *way);

#endif // MFWAY_H
