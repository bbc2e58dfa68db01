#ifndef MFINDEXCACHE_H
#define MFINDEXCACHE_H

#include "MFIndexCacheEntryKey.h"

#include <QByteArray>
#include <QCache>
#include <QSharedPointer>

class MFSubFileParameter;
class QIODevice;

/**
 * Reads block index entries of a map file, keeping the most recently used index
 * blocks (128 entries each) in memory.
 */
class MFIndexCache
{
public:
    /** A cache of at most @p capacity index blocks over @p inputChannel, which it does not own. */
    MFIndexCache(QIODevice *inputChannel, int capacity);

    /**
     * The 40-bit index entry of block @p blockNumber of the sub-file: the water bit
     * and the block's offset from the sub-file start. A block number outside the
     * index warns "invalid block number: " and gives 0, which no reader takes for a
     * block. Bytes the file does not hold read as 0.
     */
    qint64 getIndexEntry(const QSharedPointer<MFSubFileParameter> &subFileParameter, qint64 blockNumber);

    /** Drops every cached index block. */
    void destroy();

private:
    QIODevice *inputChannel;
    QCache<MFIndexCacheEntryKey, QByteArray> map;
};

#endif // MFINDEXCACHE_H
