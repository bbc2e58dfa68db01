#ifndef MFNEGATIVERULE_H
#define MFNEGATIVERULE_H

#include "MFRule.h"

/** A rule whose value list held the negation mark "~"; its tag test is a negative matcher. */
class MFNegativeRule : public MFRule
{
public:
    MFNegativeRule(const MFRuleBuilder *ruleBuilder, const QSharedPointer<MFAttributeMatcher> &attributeMatcher);

    const QSharedPointer<MFAttributeMatcher> &getAttributeMatcher() const { return attributeMatcher; }

protected:
    bool matchesTags(const QList<MFTag> &tags) const override;

private:
    QSharedPointer<MFAttributeMatcher> attributeMatcher;
};

#endif // MFNEGATIVERULE_H
