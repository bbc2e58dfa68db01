#ifndef MFATTRIBUTEMATCHER_H
#define MFATTRIBUTEMATCHER_H

#include "MFTag.h"

#include <QList>
#include <QSharedPointer>

/**
 * Test of the tags of a map element by a render-theme rule.
 *
 * Matchers are immutable and shared between rules, themes and threads.
 * The concrete class is told apart by matcherType: 1 any, 2 key, 3 value,
 * 4 negative.
 */
class MFAttributeMatcher
{
public:
    virtual ~MFAttributeMatcher() = default;

    /**
     * Whether @p other may be taken to accept whatever this matcher accepts,
     * so that a rule nested in one testing @p other may skip this test.
     */
    virtual bool isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const = 0;
    /** Whether @p tags pass the test. */
    virtual bool matches(const QList<MFTag> &tags) const = 0;

    int matcherType = 0;
};

#endif // MFATTRIBUTEMATCHER_H
