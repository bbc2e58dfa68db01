#ifndef MFINDEXCACHEENTRYKEY_H
#define MFINDEXCACHEENTRYKEY_H

#include <QSharedPointer>

class MFSubFileParameter;

/** Identifies one cached index block: a sub-file and the number of the block in its index. */
class MFIndexCacheEntryKey
{
public:
    MFIndexCacheEntryKey(const QSharedPointer<MFSubFileParameter> &subFileParameter, qint64 indexBlockNumber);

    /** Same object, or equal (or both null) sub-files and equal index block numbers. */
    bool equals(const MFIndexCacheEntryKey &other) const;
    bool operator==(const MFIndexCacheEntryKey &other) const { return equals(other); }
    int hashCode() const { return hash; }

private:
    int calculateHashCode() const;

    qint64 indexBlockNumber;
    QSharedPointer<MFSubFileParameter> subFileParameter;
    int hash;
};

uint qHash(const MFIndexCacheEntryKey &key);
uint qHash(const MFIndexCacheEntryKey *key);

#endif // MFINDEXCACHEENTRYKEY_H
