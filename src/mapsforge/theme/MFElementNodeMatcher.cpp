/*
 * Tests for the element kind NODE and sets the type number that tells this matcher apart.
 */
#include "MFElementNodeMatcher.h"

const QSharedPointer<MFElementNodeMatcher> MFElementNodeMatcher::INSTANCE(new MFElementNodeMatcher);

MFElementNodeMatcher::MFElementNodeMatcher()
{
    matcherType = 7;
}

bool MFElementNodeMatcher::isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const
{
    // NODE is the only kind accepted here, so one probe decides; other must not be null.
    return other->matches(MFElement::NODE);
}

bool MFElementNodeMatcher::matches(MFElement::Element element) const
{
    return element == MFElement::NODE;
}
