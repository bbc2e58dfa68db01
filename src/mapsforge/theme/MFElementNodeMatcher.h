#ifndef MFELEMENTNODEMATCHER_H
#define MFELEMENTNODEMATCHER_H

#include "MFElementMatcher.h"

/** Accepts only points of interest. There is one object, INSTANCE. */
class MFElementNodeMatcher : public MFElementMatcher
{
public:
    static const QSharedPointer<MFElementNodeMatcher> INSTANCE;

    /** Whether @p other accepts points of interest. */
    bool isCoveredBy(const QSharedPointer<MFElementMatcher> &other) const override;
    bool matches(MFElement::Element element) const override;

private:
    MFElementNodeMatcher();
};

#endif // MFELEMENTNODEMATCHER_H
