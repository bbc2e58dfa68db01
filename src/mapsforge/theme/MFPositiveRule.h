#ifndef MFPOSITIVERULE_H
#define MFPOSITIVERULE_H

#include "MFRule.h"

/**
 * A rule that tests for one of its keys and, separately, one of its values:
 * keys highway and values primary accept highway=secondary with ref=primary.
 */
class MFPositiveRule : public MFRule
{
public:
    MFPositiveRule(const MFRuleBuilder *ruleBuilder, const QSharedPointer<MFAttributeMatcher> &keyMatcher,
                   const QSharedPointer<MFAttributeMatcher> &valueMatcher);

    const QSharedPointer<MFAttributeMatcher> &getKeyMatcher() const { return keyMatcher; }
    const QSharedPointer<MFAttributeMatcher> &getValueMatcher() const { return valueMatcher; }

protected:
    bool matchesTags(const QList<MFTag> &tags) const override;

private:
    QSharedPointer<MFAttributeMatcher> keyMatcher;
    QSharedPointer<MFAttributeMatcher> valueMatcher;
};

#endif // MFPOSITIVERULE_H
