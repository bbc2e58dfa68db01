/*
 * Tests tags by value alone, ignoring their keys, and checks coverage by presenting its own values
 * to the other matcher as tags.
 */
#include "MFValueMatcher.h"

MFValueMatcher::MFValueMatcher(const QList<QString> &values)
    : values(values)
{
    // The kind by which MFRuleOptimizer recognizes a value matcher and returns it unchanged.
    matcherType = 3;
}

bool MFValueMatcher::isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const
{
    if (other.data() == this)
        return true;
    QList<MFTag> tags;
    tags.reserve(values.size());
    for (const QString &value : values)
        tags.append(MFTag(QString(), value));
    return other->matches(tags);
}

bool MFValueMatcher::matches(const QList<MFTag> &tags) const
{
    for (const MFTag &tag : tags) {
        if (values.contains(tag.value))
            return true;
    }
    return false;
}
