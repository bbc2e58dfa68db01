/*
 * Compares and hashes points of interest by content, so that equal ones can be found when results
 * are merged.
 */
#include "MFPointOfInterest.h"

#include "MFUtils.h"

#include <QHash>

MFPointOfInterest::MFPointOfInterest(int layer, const QList<MFTag> &tags, const MFLatLong &position)
    : layer(layer)
    , position(position)
    , tags(tags)
{
}

bool MFPointOfInterest::equals(const MFPointOfInterest &other) const
{
    return this == &other || (layer == other.layer && tags == other.tags && position.equals(other.position));
}

int MFPointOfInterest::hashCode() const
{
    int result = 1;
    result = MFUtils::hashStep(result, layer);
    // The range hash depends on tag order, as equals() does, so equal POIs get equal hashes.
    result = MFUtils::hashStep(result, int(qHashRange(tags.cbegin(), tags.cend())));
    result = MFUtils::hashStep(result, position.hashCode());
    return result;
}

uint qHash(const MFPointOfInterest &poi)
{
    return uint(poi.hashCode());
}

// Hashes the object pointed to, not the address, so the pointer must not be null.
uint qHash(const MFPointOfInterest *poi)
{
    return uint(poi->hashCode());
}
