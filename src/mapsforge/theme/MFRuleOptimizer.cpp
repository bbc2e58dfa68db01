#include "MFRuleOptimizer.h"

#include "MFAnyMatcher.h"
#include "MFRule.h"

#include <QDebug>

namespace {

/**
 * The element and closed tests share one rule; @p ancestorMatcher picks the
 * matcher of the same kind from each open ancestor.
 */
template<typename Matcher>
QSharedPointer<Matcher> optimizeAgainstAncestors(const QSharedPointer<Matcher> &matcher,
                                                 const QStack<QSharedPointer<MFRule>> *ruleStack,
                                                 const QSharedPointer<Matcher> &(MFRule::*ancestorMatcher)() const,
                                                 const char *unreachableWarning)
{
    // A rule without this test accepts nothing, and neither does a rule inside
    // an ancestor without it; there is nothing to optimize either way.
    if (!matcher || matcher->matcherType == 1 || !ruleStack)
        return matcher;
    for (const auto &rule : *ruleStack) {
        const QSharedPointer<Matcher> &ancestor = (rule.data()->*ancestorMatcher)();
        if (!ancestor)
            continue;
        if (ancestor->isCoveredBy(matcher))
            return MFAnyMatcher::INSTANCE;
        if (!matcher->isCoveredBy(ancestor))
            qWarning("%s", unreachableWarning);
    }
    return matcher;
}

} // namespace

QSharedPointer<MFAttributeMatcher> MFRuleOptimizer::optimize(const QSharedPointer<MFAttributeMatcher> &matcher,
                                                             const QStack<QSharedPointer<MFRule>> *)
{
    switch (matcher->matcherType) {
    case 1: // any
    case 2: // key
    case 3: // value
    case 4: // negative
        return matcher;
    default:
        qWarning() << "unknown AttributeMatcher:" << matcher->matcherType;
        return {};
    }
}

QSharedPointer<MFClosedMatcher> MFRuleOptimizer::optimize(const QSharedPointer<MFClosedMatcher> &matcher,
                                                          const QStack<QSharedPointer<MFRule>> *ruleStack)
{
    return optimizeAgainstAncestors(matcher, ruleStack, &MFRule::getClosedMatcher, "unreachable rule (closed)");
}

QSharedPointer<MFElementMatcher> MFRuleOptimizer::optimize(const QSharedPointer<MFElementMatcher> &matcher,
                                                           const QStack<QSharedPointer<MFRule>> *ruleStack)
{
    return optimizeAgainstAncestors(matcher, ruleStack, &MFRule::getElementMatcher, "unreachable rule (e)");
}
