/*
 * Compares and hashes ways by content, with an absent label position handled alike in both so that
 * equal ways get equal hashes.
 */
#include "MFWay.h"

#include "MFUtils.h"

#include <QHash>

MFWay::MFWay(int layer, const QList<MFTag> &tags, const QVector<QVector<MFLatLong>> &latLongs,
             const MFLatLong &labelPosition)
    : labelPosition(labelPosition)
    , latLongs(latLongs)
    , layer(layer)
    , tags(tags)
{
}

bool MFWay::equals(const MFWay &other) const
{
    if (this == &other)
        return true;
    if (layer != other.layer || tags != other.tags)
        return false;
    // Two absent label positions count as equal whatever coordinates they hold; coordinates are
    // compared only when both are valid.
    const bool hasLabel = labelPosition.isValid();
    if (hasLabel != other.labelPosition.isValid() || (hasLabel && !labelPosition.equals(other.labelPosition)))
        return false;
    return latLongs == other.latLongs;
}

int MFWay::hashCode() const
{
    int result = 1;
    result = MFUtils::hashStep(result, layer);
    result = MFUtils::hashStep(result, int(qHashRange(tags.cbegin(), tags.cend())));
    result = MFUtils::hashStep(result, int(qHashRange(latLongs.cbegin(), latLongs.cend())));
    // An absent position is left out of the hash, since equals() ignores its coordinates too.
    if (labelPosition.isValid())
        result = MFUtils::hashStep(result, labelPosition.hashCode());
    return result;
}

uint qHash(const MFWay &way)
{
    return uint(way.hashCode());
}

uint qHash(const MFWay *way)
{
    return uint(way->hashCode());
}
