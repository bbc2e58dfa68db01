#ifndef MFVALUEMATCHER_H
#define MFVALUEMATCHER_H

#include "MFAttributeMatcher.h"

#include <QString>

/** Accepts tags of which at least one has one of the given values. */
class MFValueMatcher : public MFAttributeMatcher
{
public:
    explicit MFValueMatcher(const QList<QString> &values);

    /** Same object, or @p other accepts a tag list holding each of the values with a null key. */
    bool isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const override;
    /** Some tag's value equals (case-sensitively) one of the values; false for no tags or no values. */
    bool matches(const QList<MFTag> &tags) const override;

private:
    QList<QString> values;
};

#endif // MFVALUEMATCHER_H
