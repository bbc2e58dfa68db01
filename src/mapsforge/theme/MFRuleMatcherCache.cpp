/*
 * Finds or makes the matcher for a list, with one shared lookup for keys and values. The two
 * tables stay separate because equal lists need different matcher types.
 */
#include "MFRuleMatcherCache.h"

#include "MFAnyMatcher.h"
#include "MFKeyMatcher.h"
#include "MFValueMatcher.h"

QSharedPointer<MFAttributeMatcher> MFRuleMatcherCache::getKeyMatcher(const QList<QString> &keys)
{
    return getMatcher<MFKeyMatcher>(keyMatchers, keys);
}

QSharedPointer<MFAttributeMatcher> MFRuleMatcherCache::getValueMatcher(const QList<QString> &values)
{
    return getMatcher<MFValueMatcher>(valueMatchers, values);
}

template<typename Matcher>
QSharedPointer<MFAttributeMatcher>
MFRuleMatcherCache::getMatcher(QHash<QList<QString>, QSharedPointer<MFAttributeMatcher>> &matchers,
                               const QList<QString> &list)
{
    // Just the first entry counts: "*|a" matches anything, while "a|*" gets an ordinary matcher.
    if (!list.isEmpty() && list.first() == QLatin1String("*"))
        return MFAnyMatcher::INSTANCE;
    // The reference is to the table's own slot, null for a new list, so the reset below also
    // stores the matcher.
    QSharedPointer<MFAttributeMatcher> &matcher = matchers[list];
    if (!matcher)
        matcher.reset(new Matcher(list));
    return matcher;
}
