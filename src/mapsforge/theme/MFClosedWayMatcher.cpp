/*
 * Tests for the closed state YES and sets the type number that tells this matcher apart.
 */
#include "MFClosedWayMatcher.h"

const QSharedPointer<MFClosedWayMatcher> MFClosedWayMatcher::INSTANCE(new MFClosedWayMatcher);

MFClosedWayMatcher::MFClosedWayMatcher()
{
    matcherType = 8;
}

bool MFClosedWayMatcher::isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const
{
    // YES is the only state accepted here, so one probe decides; other must not be null.
    return other->matches(MFClosed::YES);
}

bool MFClosedWayMatcher::matches(MFClosed::Closed closed) const
{
    return closed == MFClosed::YES;
}
