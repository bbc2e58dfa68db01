#ifndef MFANYMATCHER_H
#define MFANYMATCHER_H

#include "MFAttributeMatcher.h"
#include "MFClosedMatcher.h"
#include "MFElementMatcher.h"

/**
 * The test that accepts everything: any element kind, any closed state, any
 * tags. There is one object, INSTANCE, which converts to a shared pointer of
 * each of the three matcher interfaces.
 */
class MFAnyMatcher : public MFElementMatcher, public MFAttributeMatcher, public MFClosedMatcher
{
public:
    static const QSharedPointer<MFAnyMatcher> INSTANCE;

    /** True only for the any-matcher itself. */
    bool isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const override;
    bool isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const override;
    bool isCoveredBy(const QSharedPointer<MFClosedMatcher> &other) const override;
    bool matches(MFElement::Element element) const override;
    bool matches(const QList<MFTag> &tags) const override;
    bool matches(MFClosed::Closed closed) const override;

private:
    MFAnyMatcher();
};

#endif // MFANYMATCHER_H
