#ifndef MFKEYMATCHER_H
#define MFKEYMATCHER_H

#include "MFAttributeMatcher.h"

#include <QString>

/** Accepts tags of which at least one has one of the given keys. */
class MFKeyMatcher : public MFAttributeMatcher
{
public:
    explicit MFKeyMatcher(const QList<QString> &keys);

    /** Same object, or @p other accepts a tag list holding each of the keys with a null value. */
    bool isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const override;
    /** Some tag's key equals (case-sensitively) one of the keys; false for no tags or no keys. */
    bool matches(const QList<MFTag> &tags) const override;

private:
    QList<QString> keys;
};

#endif // MFKEYMATCHER_H
