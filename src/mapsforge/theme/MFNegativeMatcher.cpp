/*
 * Tests tags for the absence of keys first and for the presence of a value second.
 */
#include "MFNegativeMatcher.h"

MFNegativeMatcher::MFNegativeMatcher(const QList<QString> &keyList, const QList<QString> &valueList)
    : keyList(keyList)
    , valueList(valueList)
{
    matcherType = 4;
}

bool MFNegativeMatcher::isCoveredBy(const QSharedPointer<MFAttributeMatcher> &) const
{
    return false;
}

bool MFNegativeMatcher::matches(const QList<MFTag> &tags) const
{
    if (keyListDoesNotContainKeys(tags))
        return true;
    // Reached only when some tag has a listed key. With key highway and value primary,
    // highway=secondary alone fails, but adding ref=primary passes.
    for (const MFTag &tag : tags) {
        if (valueList.contains(tag.value))
            return true;
    }
    return false;
}

bool MFNegativeMatcher::keyListDoesNotContainKeys(const QList<MFTag> &tags) const
{
    for (const MFTag &tag : tags) {
        if (keyList.contains(tag.key))
            return false;
    }
    return true;
}
