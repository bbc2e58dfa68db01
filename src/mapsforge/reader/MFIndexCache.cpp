/*
 * Looks up block pointers by loading whole index blocks from the file and keeping them in a QCache
 * keyed by sub-file and index block number. A miss moves the position of the shared device, so
 * callers must seek again before their own reads.
 */
#include "MFIndexCache.h"

#include "MFDeserializer.h"
#include "MFSubFileParameter.h"

#include <QDebug>
#include <QIODevice>

namespace {
const int INDEX_ENTRIES_PER_BLOCK = 128;
const int SIZE_OF_INDEX_BLOCK = INDEX_ENTRIES_PER_BLOCK * MFSubFileParameter::BYTES_PER_INDEX_ENTRY;
}

MFIndexCache::MFIndexCache(QIODevice *inputChannel, int capacity)
    : inputChannel(inputChannel)
    , map(capacity)
{
}

qint64 MFIndexCache::getIndexEntry(const QSharedPointer<MFSubFileParameter> &subFileParameter, qint64 blockNumber)
{
    if (blockNumber < 0 || blockNumber >= subFileParameter->numberOfBlocks) {
        qWarning().nospace() << "invalid block number: " << blockNumber;
        return 0;
    }

    // Block 300 is entry 44 of index block 2, since 300 = 2 * 128 + 44.
    const qint64 indexBlockNumber = blockNumber / INDEX_ENTRIES_PER_BLOCK;
    const int entryOffset = int(blockNumber % INDEX_ENTRIES_PER_BLOCK) * MFSubFileParameter::BYTES_PER_INDEX_ENTRY;
    const MFIndexCacheEntryKey key(subFileParameter, indexBlockNumber);
    if (const QByteArray *indexBlock = map.object(key))
        return MFDeserializer::getFiveBytesLong(*indexBlock, entryOffset);

    const qint64 indexBlockPosition = subFileParameter->indexStartAddress + indexBlockNumber * SIZE_OF_INDEX_BLOCK;
    // The last index block may hold fewer than 128 entries, so the read stops at the end of the
    // index.
    const int indexBlockSize = int(qMin<qint64>(SIZE_OF_INDEX_BLOCK, subFileParameter->indexEndAddress - indexBlockPosition));
    // Bytes the file does not deliver stay zero: they read as invalid block pointers.
    auto *indexBlock = new QByteArray(indexBlockSize, '\0');
    const qint64 received = inputChannel && inputChannel->seek(indexBlockPosition)
        ? inputChannel->read(indexBlock->data(), indexBlockSize)
        : -1;
    if (received != indexBlockSize)
        qWarning().nospace() << "could not read index block with size: " << indexBlockSize;

    // The entry is decoded before the insert because QCache takes ownership and may delete the
    // block at once, for example with capacity 0.
    const qint64 indexEntry = MFDeserializer::getFiveBytesLong(*indexBlock, entryOffset);
    map.insert(key, indexBlock, 1);
    return indexEntry;
}

void MFIndexCache::destroy()
{
    map.clear();
}
