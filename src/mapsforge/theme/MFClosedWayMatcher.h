#ifndef MFCLOSEDWAYMATCHER_H
#define MFCLOSEDWAYMATCHER_H

#include "MFClosedMatcher.h"

/** Accepts only closed ways. There is one object, INSTANCE. */
class MFClosedWayMatcher : public MFClosedMatcher
{
public:
    static const QSharedPointer<MFClosedWayMatcher> INSTANCE;

    /** Whether @p other accepts closed ways. */
    bool isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const override;
    bool matches(MFClosed::Closed closed) const override;

private:
    MFClosedWayMatcher();
};

#endif // MFCLOSEDWAYMATCHER_H
