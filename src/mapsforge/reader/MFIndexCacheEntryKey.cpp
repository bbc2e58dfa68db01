/*
 * Implements equality and hashing for the index cache's keys, both built from the sub-file's value
 * and the index block number, so that equal keys hash alike.
 */
#include "MFIndexCacheEntryKey.h"

#include "MFSubFileParameter.h"
#include "MFUtils.h"

// The hash is computed once from the other two members, so it must stay declared after them in the
// class.
MFIndexCacheEntryKey::MFIndexCacheEntryKey(const QSharedPointer<MFSubFileParameter> &subFileParameter,
                                           qint64 indexBlockNumber)
    : indexBlockNumber(indexBlockNumber)
    , subFileParameter(subFileParameter)
    , hash(calculateHashCode())
{
}

bool MFIndexCacheEntryKey::equals(const MFIndexCacheEntryKey &other) const
{
    if (this == &other)
        return true;
    const bool sameSubFile = subFileParameter
        ? other.subFileParameter && subFileParameter->equals(*other.subFileParameter)
        : !other.subFileParameter;
    return sameSubFile && indexBlockNumber == other.indexBlockNumber;
}

int MFIndexCacheEntryKey::calculateHashCode() const
{
    int result = 7;
    // A null sub-file contributes 0, in line with equals() treating two nulls as equal.
    result = MFUtils::hashStep(result, subFileParameter ? subFileParameter->hashCode() : 0);
    result = MFUtils::hashStep(result, MFUtils::hashInt64(indexBlockNumber));
    return result;
}

uint qHash(const MFIndexCacheEntryKey &key)
{
    return uint(key.hashCode());
}

uint qHash(const MFIndexCacheEntryKey *key)
{
    return uint(key->hashCode());
}
