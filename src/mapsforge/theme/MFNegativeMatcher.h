#ifndef MFNEGATIVEMATCHER_H
#define MFNEGATIVEMATCHER_H

#include "MFAttributeMatcher.h"

#include <QString>

/**
 * The test of a rule whose values hold the negation mark "~": it accepts
 * elements that have none of the keys, and elements that have one of the
 * values under any key.
 *
 * No entry has a special meaning here; "*" is the text "*".
 */
class MFNegativeMatcher : public MFAttributeMatcher
{
public:
    MFNegativeMatcher(const QList<QString> &keyList, const QList<QString> &valueList);

    /** Always false: nothing stands in for a negative test. */
    bool isCoveredBy(const QSharedPointer<MFAttributeMatcher> &other) const override;
    bool matches(const QList<MFTag> &tags) const override;

    /** No tag's key is in the key list (true for no tags). */
    bool keyListDoesNotContainKeys(const QList<MFTag> &tags) const;

private:
    QList<QString> keyList;
    QList<QString> valueList;
};

#endif // MFNEGATIVEMATCHER_H
