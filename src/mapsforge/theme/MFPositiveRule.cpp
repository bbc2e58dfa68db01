/*
 * Joins two tag tests, each given the whole tag list; the value matcher is asked only after the
 * key matcher accepts. Neither may be null.
 */
#include "MFPositiveRule.h"

MFPositiveRule::MFPositiveRule(const MFRuleBuilder *ruleBuilder,
                               const QSharedPointer<MFAttributeMatcher> &keyMatcher,
                               const QSharedPointer<MFAttributeMatcher> &valueMatcher)
    : MFRule(ruleBuilder)
    , keyMatcher(keyMatcher)
    , valueMatcher(valueMatcher)
{
}

bool MFPositiveRule::matchesTags(const QList<MFTag> &tags) const
{
    return keyMatcher->matches(tags) && valueMatcher->matches(tags);
}
