#ifndef MFLINEARWAYMATCHER_H
#define MFLINEARWAYMATCHER_H

#include "MFClosedMatcher.h"

/** Accepts only linear (open) ways. There is one object, INSTANCE. */
class MFLinearWayMatcher : public MFClosedMatcher
{
public:
    static const QSharedPointer<MFLinearWayMatcher> INSTANCE;

    /** Whether @p other accepts linear (open) ways. */
    bool isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const override;
    bool matches(MFClosed::Closed closed) const override;

private:
    MFLinearWayMatcher();
};

#endif // MFLINEARWAYMATCHER_H
