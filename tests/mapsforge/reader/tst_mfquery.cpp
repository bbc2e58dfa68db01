/*
 * Checks the steps that lead from a requested tile to an entry of a sub-file's block index. A tile
 * becomes a range of base tiles with an optional 16-bit mask, these become blocks relative to the
 * sub-file, and a block number becomes a five-byte entry read through a cache. A builder supplies
 * the sub-file and a byte array the index, while a device that logs its reads shows when the cache
 * went to it. Base tiles have to be calculated before blocks, which are derived from them.
 */
#include "MFIndexCache.h"
#include "MFIndexCacheEntryKey.h"
#include "MFQueryCalculations.h"
#include "MFQueryParameters.h"
#include "MFSubFileParameter.h"
#include "MFSubFileParameterBuilder.h"
#include "MFTile.h"
#include "MapFixtureWriter.h"

#include <QBuffer>
#include <QtTest>

namespace {

/** A buffer device that records the size of every read. */
class RecordingDevice : public QBuffer
{
public:
    QVector<qint64> reads;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        reads.append(maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

/** A sub-file whose block grid is @p width × @p height tiles of zoom 14, its index at @p indexStart. */
QSharedPointer<MFSubFileParameter> subFileOfBlocks(int width, int height, qint64 indexStart = 100)
{
    const int zoom = 14;
    const int left = 8800;
    const int top = 5300;
    // Moves the four edges just inside the outermost tiles. An edge exactly on the border at left
    // + width would belong to the next column and make the grid one block wider.
    const double epsilon = 1e-7;
    MFSubFileParameterBuilder builder;
    builder.baseZoomLevel = zoom;
    builder.zoomLevelMin = 12;
    builder.zoomLevelMax = 16;
    builder.startAddress = indexStart;
    builder.indexStartAddress = indexStart;
    builder.subFileSize = 10000000;
    builder.boundingBox = MFBoundingBox(MapFixture::tileYToLatitude(top + height, zoom) + epsilon,
                                        MapFixture::tileXToLongitude(left, zoom) + epsilon,
                                        MapFixture::tileYToLatitude(top, zoom) - epsilon,
                                        MapFixture::tileXToLongitude(left + width, zoom) - epsilon);
    return builder.build();
}

/** An index whose entry n holds n + 1, preceded by @p indexStart bytes of padding. */
QByteArray indexOf(qint64 numberOfBlocks, qint64 indexStart = 100)
{
    QByteArray bytes(int(indexStart), '\0');
    for (qint64 block = 0; block < numberOfBlocks; ++block) {
        const quint64 entry = quint64(block + 1);
        // Entries are five bytes, most significant first: entry 299 holds 300 and is written as 00
        // 00 00 01 2c.
        for (int shift = 32; shift >= 0; shift -= 8)
            bytes.append(char(entry >> shift));
    }
    return bytes;
}

} // namespace

class TestMFQuery : public QObject
{
    Q_OBJECT

private slots:
    void baseTilesAndBitmask_data();
    void baseTilesAndBitmask();
    void rectangleBitmask_data();
    void rectangleBitmask();
    void blocksOutsideSubFile();
    void indexEntries();
    void lastIndexBlockIsShorter();
    void leastRecentlyUsedIndexBlockIsDropped();
    void indexBeyondFileReadsAsZero();
    void cacheKeyIdentity();
};

void TestMFQuery::baseTilesAndBitmask_data()
{
    QTest::addColumn<int>("baseZoomLevel");
    QTest::addColumn<int>("tileX");
    QTest::addColumn<int>("tileY");
    QTest::addColumn<int>("zoomLevel");
    QTest::addColumn<QRect>("baseTiles");
    QTest::addColumn<bool>("useTileBitmask");
    QTest::addColumn<int>("bitmask");

    // The mask has one bit for each cell of a 4 × 4 grid over the base tile, row by row from bit
    // 15 at the upper left. Here 34925 = 4 × 8731 + 1 and 22745 = 4 × 5686 + 1, so the cell is
    // column 1, row 1, which is bit 15 − 5 = 10.
    QTest::newRow("two levels deeper") << 14 << 34925 << 22745 << 16 << QRect(QPoint(8731, 5686), QPoint(8731, 5686))
                                       << true << 0x0400;
    QTest::newRow("one level deeper") << 14 << 17462 << 11373 << 15 << QRect(QPoint(8731, 5686), QPoint(8731, 5686))
                                      << true << 0x00cc;
    // Sixteen tiles per side share four cells, so column 15 falls in cell 15 / 4 = 3 of the top
    // row, bit 12.
    QTest::newRow("four levels deeper") << 14 << 8731 * 16 + 15 << 5686 * 16 << 18
                                        << QRect(QPoint(8731, 5686), QPoint(8731, 5686)) << true << 0x1000;
    QTest::newRow("base zoom level") << 14 << 8731 << 5686 << 14 << QRect(QPoint(8731, 5686), QPoint(8731, 5686))
                                     << false << 0;
    QTest::newRow("two levels up") << 14 << 1000 << 700 << 12 << QRect(QPoint(4000, 2800), QPoint(4003, 2803)) << false
                                   << 0;
}

void TestMFQuery::baseTilesAndBitmask()
{
    QFETCH(int, baseZoomLevel);
    QFETCH(int, tileX);
    QFETCH(int, tileY);
    QFETCH(int, zoomLevel);
    QFETCH(QRect, baseTiles);
    QFETCH(bool, useTileBitmask);
    QFETCH(int, bitmask);

    MFSubFileParameterBuilder builder;
    builder.baseZoomLevel = baseZoomLevel;
    // Longitude 13 is column 8783 at zoom level 14, so the tiles of the table lie west of this
    // box: base tiles are expected unclipped.
    builder.boundingBox = MFBoundingBox(52, 13, 53, 14);
    const QSharedPointer<MFSubFileParameter> subFile = builder.build();

    MFQueryParameters parameters;
    parameters.calculateBaseTiles(MFTile(tileX, tileY, zoomLevel, 256), subFile);
    QCOMPARE(parameters.fromBaseTileX, qint64(baseTiles.left()));
    QCOMPARE(parameters.fromBaseTileY, qint64(baseTiles.top()));
    QCOMPARE(parameters.toBaseTileX, qint64(baseTiles.right()));
    QCOMPARE(parameters.toBaseTileY, qint64(baseTiles.bottom()));
    QCOMPARE(parameters.useTileBitmask, useTileBitmask);
    if (useTileBitmask)
        QCOMPARE(parameters.queryTileBitmask, bitmask);
}

void TestMFQuery::rectangleBitmask_data()
{
    QTest::addColumn<QRect>("tiles");
    QTest::addColumn<int>("zoomLevelDifference");
    QTest::addColumn<int>("bitmask");

    QTest::newRow("upper half, one level") << QRect(QPoint(0, 0), QPoint(1, 0)) << 1 << 0xff00;
    QTest::newRow("all quarters, one level") << QRect(QPoint(6, 6), QPoint(7, 7)) << 1 << 0xffff;
    QTest::newRow("left column, two levels") << QRect(QPoint(4, 4), QPoint(4, 7)) << 2 << 0x8888;
    // More than four columns wide, so all four cells of the row are set although the rectangle
    // starts in column 1.
    QTest::newRow("wide rectangle, two levels") << QRect(QPoint(5, 0), QPoint(1000000, 0)) << 2 << 0xf000;
    QTest::newRow("deep rectangle in one sub-tile") << QRect(QPoint(0, 0), QPoint(7, 7)) << 5 << 0x8000;
}

void TestMFQuery::rectangleBitmask()
{
    QFETCH(QRect, tiles);
    QFETCH(int, zoomLevelDifference);
    QFETCH(int, bitmask);

    const int zoomLevel = 20;
    const MFTile upperLeft(tiles.left(), tiles.top(), zoomLevel, 256);
    const MFTile lowerRight(tiles.right(), tiles.bottom(), zoomLevel, 256);
    QCOMPARE(MFQueryCalculations::calculateTileBitmask(upperLeft, lowerRight, zoomLevelDifference), bitmask);

    // The OR of the masks of every tile, where that is quick to compute.
    if (tiles.width() * tiles.height() <= 64) {
        int expected = 0;
        for (int x = tiles.left(); x <= tiles.right(); ++x) {
            for (int y = tiles.top(); y <= tiles.bottom(); ++y)
                expected |= MFQueryCalculations::calculateTileBitmask(MFTile(x, y, zoomLevel, 256), zoomLevelDifference);
        }
        QCOMPARE(bitmask, expected);
    }
}

void TestMFQuery::blocksOutsideSubFile()
{
    const QSharedPointer<MFSubFileParameter> subFile = subFileOfBlocks(20, 15);
    MFQueryParameters parameters;
    // Column 8700 lies 100 columns west of the sub-file. The lower bound is clamped to 0 and the
    // upper one stays below it, so a loop from one to the other runs zero times.
    parameters.calculateBaseTiles(MFTile(8700, 5305, 14, 256), subFile);
    parameters.calculateBlocks(subFile);
    QCOMPARE(parameters.fromBlockX, qint64(0));
    QVERIFY(parameters.toBlockX < parameters.fromBlockX);

    // 4 × 2200 = 8800 and 4 × 1325 = 5300 are the sub-file's first column and row, so the blocks
    // start at 0.
    parameters.calculateBaseTiles(MFTile(2200, 1325, 12, 256), subFile);
    parameters.calculateBlocks(subFile);
    QCOMPARE(parameters.fromBlockX, qint64(0));
    QCOMPARE(parameters.toBlockX, qint64(3));
    QCOMPARE(parameters.fromBlockY, qint64(0));
    QCOMPARE(parameters.toBlockY, qint64(3));
}

void TestMFQuery::indexEntries()
{
    const QSharedPointer<MFSubFileParameter> subFile = subFileOfBlocks(20, 15);
    QCOMPARE(subFile->numberOfBlocks, qint64(300));
    QByteArray bytes = indexOf(300);
    // Entry 7 starts at 100 + 35; its top byte supplies bit 39, so the value 8 becomes
    // 0x8000000008.
    bytes[100 + 5 * 7] = char(0x80); // the water bit of block 7
    RecordingDevice device;
    device.setBuffer(&bytes);
    device.open(QIODevice::ReadOnly);
    MFIndexCache cache(&device, 64);

    // Entries are loaded in index blocks of 128, so 0, 127 and 7 share one read and 128 needs the
    // second.
    QCOMPARE(cache.getIndexEntry(subFile, 0), qint64(1));
    QCOMPARE(cache.getIndexEntry(subFile, 127), qint64(128));
    QCOMPARE(cache.getIndexEntry(subFile, 7), Q_INT64_C(0x8000000008));
    QCOMPARE(device.reads.size(), 1);
    QCOMPARE(cache.getIndexEntry(subFile, 128), qint64(129));
    QCOMPARE(device.reads.size(), 2);

    // Valid numbers end at 299. The refused lookup must not touch the device; the message has to
    // be announced before the call that prints it.
    QTest::ignoreMessage(QtWarningMsg, "invalid block number: 300");
    QCOMPARE(cache.getIndexEntry(subFile, 300), qint64(0));
    QCOMPARE(device.reads.size(), 2);
}

void TestMFQuery::lastIndexBlockIsShorter()
{
    const QSharedPointer<MFSubFileParameter> subFile = subFileOfBlocks(20, 15);
    QByteArray bytes = indexOf(300);
    RecordingDevice device;
    device.setBuffer(&bytes);
    device.open(QIODevice::ReadOnly);
    MFIndexCache cache(&device, 64);

    // 299 / 128 = 2, and that index block starts at entry 256, leaving 300 − 256 = 44 entries.
    // Asking for the full 640 bytes would run past the index.
    QCOMPARE(cache.getIndexEntry(subFile, 299), qint64(300));
    QCOMPARE(device.reads, QVector<qint64>({44 * 5}));
}

void TestMFQuery::leastRecentlyUsedIndexBlockIsDropped()
{
    const QSharedPointer<MFSubFileParameter> subFile = subFileOfBlocks(100, 84);
    QByteArray bytes = indexOf(subFile->numberOfBlocks);
    RecordingDevice device;
    device.setBuffer(&bytes);
    device.open(QIODevice::ReadOnly);
    MFIndexCache cache(&device, 64);

    // Touches 65 index blocks with room for 64; the 100 × 84 grid has 8400 entries, enough to fill
    // them all.
    for (int indexBlock = 0; indexBlock < 65; ++indexBlock)
        QCOMPARE(cache.getIndexEntry(subFile, indexBlock * 128 + 1), qint64(indexBlock * 128 + 2));
    QCOMPARE(device.reads.size(), 65);
    // The second block is still cached; the first was dropped and is read again.
    cache.getIndexEntry(subFile, 128);
    QCOMPARE(device.reads.size(), 65);
    // Has to follow the check of the second block, because this reload pushes another block out of
    // the full cache.
    QCOMPARE(cache.getIndexEntry(subFile, 0), qint64(1));
    QCOMPARE(device.reads.size(), 66);

    cache.destroy();
    cache.getIndexEntry(subFile, 128);
    QCOMPARE(device.reads.size(), 67);
}

void TestMFQuery::indexBeyondFileReadsAsZero()
{
    const QSharedPointer<MFSubFileParameter> subFile = subFileOfBlocks(20, 15);
    // Keeps 130 entries, so the index block from 128 to 255 has only two left: 10 of 640 bytes
    // arrive. Entry 129 is still usable and entry 200 reads as 0.
    QByteArray bytes = indexOf(300).left(100 + 5 * 130);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    MFIndexCache cache(&device, 64);

    QTest::ignoreMessage(QtWarningMsg, "could not read index block with size: 640");
    QCOMPARE(cache.getIndexEntry(subFile, 129), qint64(130));
    QCOMPARE(cache.getIndexEntry(subFile, 200), qint64(0));
}

void TestMFQuery::cacheKeyIdentity()
{
    // Two separate objects with equal contents: keys have to compare by value, not by pointer.
    const QSharedPointer<MFSubFileParameter> first = subFileOfBlocks(20, 15);
    const QSharedPointer<MFSubFileParameter> equal = subFileOfBlocks(20, 15);
    const QSharedPointer<MFSubFileParameter> other = subFileOfBlocks(20, 15, 200);

    QCOMPARE(MFIndexCacheEntryKey(first, 3), MFIndexCacheEntryKey(equal, 3));
    QCOMPARE(qHash(MFIndexCacheEntryKey(first, 3)), qHash(MFIndexCacheEntryKey(equal, 3)));
    QVERIFY(!(MFIndexCacheEntryKey(first, 3) == MFIndexCacheEntryKey(first, 4)));
    QVERIFY(!(MFIndexCacheEntryKey(first, 3) == MFIndexCacheEntryKey(other, 3)));
    QVERIFY(!(MFIndexCacheEntryKey(first, 3) == MFIndexCacheEntryKey({}, 3)));
    QCOMPARE(MFIndexCacheEntryKey({}, 3), MFIndexCacheEntryKey({}, 3));
    // 7 × 31 × 31 + 31 × hash(sub-file) + block number.
    QCOMPARE(MFIndexCacheEntryKey(first, 3).hashCode(), int(6727u + 31u * quint32(first->hashCode()) + 3u));
    // A missing sub-file adds 0: 6727 + 5.
    QCOMPARE(MFIndexCacheEntryKey({}, 5).hashCode(), 6732);
}

QTEST_GUILESS_MAIN(TestMFQuery)
#include "tst_mfquery.moc"
