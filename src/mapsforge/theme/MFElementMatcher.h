#ifndef MFELEMENTMATCHER_H
#define MFELEMENTMATCHER_H

#include "MFElement.h"

#include <QSharedPointer>

/**
 * Test of the kind of map element (point of interest or way) by a
 * render-theme rule.
 *
 * The concrete class is told apart by matcherType: 1 any, 6 way, 7 node.
 */
class MFElementMatcher
{
public:
    virtual ~MFElementMatcher() = default;

    /** Whether @p other accepts whatever this matcher accepts. */
    virtual bool isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const = 0;
    virtual bool matches(MFElement::Element element) const = 0;

    int matcherType = 9;
};

#endif // MFELEMENTMATCHER_H
