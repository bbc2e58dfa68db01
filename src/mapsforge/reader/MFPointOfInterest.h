#ifndef MFPOINTOFINTEREST_H
#define MFPOINTOFINTEREST_H

#include "MFLatLong.h"
#include "MFTag.h"

#include <QList>

/** A point of interest read from map data: layer, tags and position. Immutable. */
class MFPointOfInterest
{
public:
    MFPointOfInterest(int layer, const QList<MFTag> &tags, const MFLatLong &position);

    /** Same object, or equal layer, equal tags in the same order and equal position. */
    bool equals(const MFPointOfInterest &other) const;
    bool operator==(const MFPointOfInterest &other) const { return equals(other); }
    bool operator!=(const MFPointOfInterest &other) const { return !equals(other); }
    int hashCode() const;

    /** The drawing layer, 0..15. */
    const int layer;
    const MFLatLong position;
    const QList<MFTag> tags;
};

uint qHash(const MFPointOfInterest &poi);
uint qHash(const MFPointOfInterest *poi);

#endif // MFPOINTOFINTEREST_H
