/*
 * Accepts whatever it is asked about, through one object that serves as three kinds of matcher.
 */
#include "MFAnyMatcher.h"

const QSharedPointer<MFAnyMatcher> MFAnyMatcher::INSTANCE(new MFAnyMatcher);

MFAnyMatcher::MFAnyMatcher()
{
    // Each base has its own matcherType, so the name must be qualified and all three set.
    MFElementMatcher::matcherType = 1;
    MFAttributeMatcher::matcherType = 1;
    MFClosedMatcher::matcherType = 1;
}

bool MFAnyMatcher::isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const
{
    // The bases lie at different addresses within the object, so this is cast to the matching base
    // before comparing.
    return other.data() == static_cast<const MFElementMatcher *>(this);
}

bool MFAnyMatcher::isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const
{
    return other.data() == static_cast<const MFAttributeMatcher *>(this);
}

bool MFAnyMatcher::isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const
{
    return other.data() == static_cast<const MFClosedMatcher *>(this);
}

bool MFAnyMatcher::matches(MFElement::Element) const
{
    return true;
}

bool MFAnyMatcher::matches(const QList<MFTag> &) const
{
    return true;
}

bool MFAnyMatcher::matches(MFClosed::Closed) const
{
    return true;
}
