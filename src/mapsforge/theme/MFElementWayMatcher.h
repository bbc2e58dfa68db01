#ifndef MFELEMENTWAYMATCHER_H
#define MFELEMENTWAYMATCHER_H

#include "MFElementMatcher.h"

/** Accepts only ways. There is one object, INSTANCE. */
class MFElementWayMatcher : public MFElementMatcher
{
public:
    static const QSharedPointer<MFElementWayMatcher> INSTANCE;

    /** Whether @p other accepts ways. */
    bool isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const override;
    bool matches(MFElement::Element element) const override;

private:
    MFElementWayMatcher();
};

#endif // MFELEMENTWAYMATCHER_H
