/*
 * Tests for the closed state NO and sets the type number that tells this matcher apart.
 */
#include "MFLinearWayMatcher.h"

const QSharedPointer<MFLinearWayMatcher> MFLinearWayMatcher::INSTANCE(new MFLinearWayMatcher);

MFLinearWayMatcher::MFLinearWayMatcher()
{
    matcherType = 5;
}

bool MFLinearWayMatcher::isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const
{
    // NO is the only state accepted here, so one probe decides; other must not be null.
    return other->matches(MFClosed::NO);
}

bool MFLinearWayMatcher::matches(MFClosed::Closed closed) const
{
    return closed == MFClosed::NO;
}
