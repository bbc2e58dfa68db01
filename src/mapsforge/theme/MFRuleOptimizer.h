#ifndef MFRULEOPTIMIZER_H
#define MFRULEOPTIMIZER_H

#include "MFAttributeMatcher.h"
#include "MFClosedMatcher.h"
#include "MFElementMatcher.h"

#include <QStack>

class MFRule;

/**
 * Drops element and closed tests that an enclosing rule already makes, by
 * replacing them with the any-matcher, and reports rules that an enclosing
 * rule makes unreachable.
 */
class MFRuleOptimizer
{
public:
    MFRuleOptimizer() = default;

    /**
     * Key, value, negative and any matchers come back unchanged: tag tests are
     * always made. Another kind is reported and gives null.
     */
    static QSharedPointer<MFAttributeMatcher> optimize(const QSharedPointer<MFAttributeMatcher> &matcher,
                                                       const QStack<QSharedPointer<MFRule>> *ruleStack);
    /**
     * The any-matcher when an open ancestor on @p ruleStack (outermost first)
     * already makes the test; otherwise @p matcher, with the warning
     * "unreachable rule (closed)" for each ancestor that excludes it.
     */
    static QSharedPointer<MFClosedMatcher> optimize(const QSharedPointer<MFClosedMatcher> &matcher,
                                                    const QStack<QSharedPointer<MFRule>> *ruleStack);
    /** As the closed form, for element tests, with the warning "unreachable rule (e)". */
    static QSharedPointer<MFElementMatcher> optimize(const QSharedPointer<MFElementMatcher> &matcher,
                                                     const QStack<QSharedPointer<MFRule>> *ruleStack);
};

#endif // MFRULEOPTIMIZER_H
