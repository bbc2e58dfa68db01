/*
 * Reduces a map element to a lookup key that is filled once in the constructor and afterwards only
 * compared and hashed, with equal keys giving equal hashes.
 */
#include "MFMatchingCacheKey.h"

MFMatchingCacheKey::MFMatchingCacheKey(const QList<MFTag> &tags, int zoomLevel, MFClosed::Closed closed)
    : closed(closed)
    , zoomLevel(zoomLevel)
{
    for (const MFTag &tag : tags) {
        if (tag.key != QLatin1String("name"))
            tagSet.insert(tag);
    }
}

bool MFMatchingCacheKey::equals(const MFMatchingCacheKey &other) const
{
    return this == &other || (closed == other.closed && zoomLevel == other.zoomLevel && tagSet == other.tagSet);
}

int MFMatchingCacheKey::hashCode() const
{
    const quint32 closedValue = closed == 3 ? 0u : quint32(closed);
    // A sum does not depend on the set's iteration order, which can differ between equal sets;
    // unsigned arithmetic lets it wrap without undefined behaviour.
    quint32 tagSum = 0;
    for (const MFTag &tag : tagSet)
        tagSum += qHash(tag);
    const quint32 result = (31u + closedValue) * 31u + tagSum;
    return int(result * 31u + quint32(zoomLevel));
}

uint qHash(const MFMatchingCacheKey &key)
{
    return uint(key.hashCode());
}

uint qHash(const MFMatchingCacheKey *key)
{
    return uint(key->hashCode());
}
