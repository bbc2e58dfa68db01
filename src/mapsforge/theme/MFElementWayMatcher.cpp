/*
 * Tests for the element kind WAY and sets the type number that tells this matcher apart.
 */
#include "MFElementWayMatcher.h"

const QSharedPointer<MFElementWayMatcher> MFElementWayMatcher::INSTANCE(new MFElementWayMatcher);

MFElementWayMatcher::MFElementWayMatcher()
{
    matcherType = 6;
}

bool MFElementWayMatcher::isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const
{
    // WAY is the only kind accepted here, so one probe decides; other must not be null.
    return other->matches(MFElement::WAY);
}

bool MFElementWayMatcher::matches(MFElement::Element element) const
{
    return element == MFElement::WAY;
}
