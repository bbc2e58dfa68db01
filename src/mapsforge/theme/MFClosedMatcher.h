#ifndef MFCLOSEDMATCHER_H
#define MFCLOSEDMATCHER_H

#include "MFClosed.h"

#include <QSharedPointer>

/**
 * Test of the closed state of a way by a render-theme rule.
 *
 * The concrete class is told apart by matcherType: 1 any, 5 linear, 8 closed.
 */
class MFClosedMatcher
{
public:
    virtual ~MFClosedMatcher() = default;

    /** Whether @p other accepts whatever this matcher accepts. */
    virtual bool isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const = 0;
    virtual bool matches(MFClosed::Closed closed) const = 0;

    int matcherType = 10;
};

#endif // MFCLOSEDMATCHER_H
