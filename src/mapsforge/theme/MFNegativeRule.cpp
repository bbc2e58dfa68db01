/*
 * Hands the rule's tag test to the one matcher given at construction, which must not be null.
 */
#include "MFNegativeRule.h"

MFNegativeRule::MFNegativeRule(const MFRuleBuilder *ruleBuilder,
                               const QSharedPointer<MFAttributeMatcher> &attributeMatcher)
    : MFRule(ruleBuilder)
    , attributeMatcher(attributeMatcher)
{
}

bool MFNegativeRule::matchesTags(const QList<MFTag> &tags) const
{
    return attributeMatcher->matches(tags);
}
