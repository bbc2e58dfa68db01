/*
 * Tests tags by key alone, so for the key highway both highway=primary and highway=track pass.
 */
#include "MFKeyMatcher.h"

MFKeyMatcher::MFKeyMatcher(const QList<QString> &keys)
    : keys(keys)
{
    matcherType = 2;
}

bool MFKeyMatcher::isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const
{
    // Identity settles the question before a probe list is built; otherwise other is dereferenced
    // and must not be null.
    if (other.data() == this)
        return true;
    QList<MFTag> tags;
    tags.reserve(keys.size());
    for (const QString &key : keys)
        tags.append(MFTag(key, QString()));
    return other->matches(tags);
}

bool MFKeyMatcher::matches(const QList<MFTag> &tags) const
{
    for (const MFTag &tag : tags) {
        if (keys.contains(tag.key))
            return true;
    }
    return false;
}
