#ifndef MFMATCHINGCACHEKEY_H
#define MFMATCHINGCACHEKEY_H

#include "MFClosed.h"
#include "MFTag.h"

#include <QList>
#include <QSet>

/**
 * The question a render theme's matching caches remember an answer to: a map
 * element's tags, the zoom level and whether the way is closed.
 *
 * The "name" tag is left out and the tags form a set, so elements that differ
 * only in their name, or in the order or repetition of their tags, share an
 * entry.
 */
class MFMatchingCacheKey
{
public:
    MFMatchingCacheKey(const QList<MFTag> &tags, int zoomLevel, MFClosed::Closed closed);

    /** Same object, or equal closed state, tag set and zoom level. */
    bool equals(const MFMatchingCacheKey &other) const;
    bool operator==(const MFMatchingCacheKey &other) const { return equals(other); }
    /** (31 + closed) × 31 + the sum of the tag hashes, × 31 + zoom level; closed 3 counts as 0. */
    int hashCode() const;

private:
    MFClosed::Closed closed;
    QSet<MFTag> tagSet;
    int zoomLevel;
};

uint qHash(const MFMatchingCacheKey &key);
uint qHash(const MFMatchingCacheKey *key);

#endif // MFMATCHINGCACHEKEY_H
