#include "MFMapFile.h"
#include "MFMapFileInfo.h"
#include "MFTile.h"
#include "MapFileTestSupport.h"
#include "MapFixtureWriter.h"
#include "WarningRecorder.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
// Damaged files must never make the reader ask for more than a block's worth of
// memory: under AddressSanitizer a larger allocation aborts the test.
extern "C" const char *__asan_default_options()
{
    return "max_allocation_size_mb=64:allocator_may_return_null=0";
}
#endif

using namespace MapFixture;
using namespace MapFileTestSupport;

namespace {

/** What was read from one tile request: −1 for a failed request, else the number of POIs and ways. */
using TileCounts = QVector<int>;

/**
 * The requests every damaged copy is read with: each base tile of every sub-file,
 * and the whole map one level above and two levels below the base zoom level.
 */
QVector<QPair<MFTile, MFTile>> requests(const MapDescription &map)
{
    QVector<QPair<MFTile, MFTile>> requests;
    const auto corners = [&map](int zoomLevel) {
        return qMakePair(tileAt(map.maxLatitude, map.minLongitude, zoomLevel),
                         tileAt(map.minLatitude, map.maxLongitude, zoomLevel));
    };
    for (const SubFile &subFile : map.subFiles) {
        const auto base = corners(subFile.baseZoomLevel);
        for (int x = base.first.tileX; x <= base.second.tileX; ++x) {
            for (int y = base.first.tileY; y <= base.second.tileY; ++y)
                requests.append({MFTile(x, y, subFile.baseZoomLevel, 256), MFTile(x, y, subFile.baseZoomLevel, 256)});
        }
        requests.append(corners(subFile.baseZoomLevel - 1));
        requests.append(corners(subFile.baseZoomLevel + 2));
    }
    return requests;
}

/** Reads every request for all data and for labels; empty when a result holds more than the file could. */
TileCounts readEverything(MFMapFile &mapFile, const QVector<QPair<MFTile, MFTile>> &tiles, qint64 fileSize)
{
    TileCounts counts;
    for (const auto &request : tiles) {
        for (auto selector : {MFSelector::ALL, MFSelector::LABELS}) {
            const QSharedPointer<MFMapReadResult> result = mapFile.readMapData(request.first, request.second, selector);
            const int items = result ? result->pois.size() + result->ways.size() : -1;
            // Every record read takes bytes of a block, and every block lies in the file.
            if (items > fileSize)
                return {};
            counts.append(items);
        }
    }
    return counts;
}

/** A map of one zoom level whose reads take every record of a block. */
MapDescription singleZoomMap()
{
    MapDescription map;
    map.subFiles = {subFile(14, 14, 14)};
    // Down the diagonal of the map, so that the last block of the grid holds records too.
    for (int index = 0; index < 12; ++index) {
        const double latitude = 52.546 - index * 0.004;
        const double longitude = 13.305 + index * 0.013;
        Poi poi;
        poi.position = {latitude, longitude};
        poi.tags = QStringList{QStringLiteral("amenity=bench")};
        poi.name = QStringLiteral("Bench %1").arg(index);
        map.pois.append(poi);
        Way way;
        way.dataBlocks = {{{{latitude, longitude}, {latitude + 0.001, longitude + 0.001}, {latitude, longitude + 0.002}}}};
        way.tags = QStringList{QStringLiteral("highway=footway")};
        way.doubleDeltaEncoding = index % 2;
        map.ways.append(way);
    }
    return map;
}

} // namespace

class TestMFRobustness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damagedCopies_data();
    void damagedCopies();
    void blockCutShortIsDropped();
    void impossibleCountsAreRefused();
    void blocksReadAgainAndAgainAreRefused();

private:
    bool openCopy(const QByteArray &bytes, QSharedPointer<MFMapFile> &mapFile)
    {
        const QString path = dir.filePath(QStringLiteral("copy.map"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return false;
        out.close();
        mapFile.reset(new MFMapFile(new QFile(path), QStringLiteral("de")));
        return mapFile->openFile();
    }

    QTemporaryDir dir;
    MapDescription map;
    QByteArray intact;
    QVector<QPair<MFTile, MFTile>> tiles;
    TileCounts intactCounts;
};

void TestMFRobustness::initTestCase()
{
    map = denseMap(1);
    map.subFiles.last().waterTiles = {qMakePair(8800, 5373)};
    intact = write(map);
    tiles = requests(map);

    QSharedPointer<MFMapFile> mapFile;
    QVERIFY(openCopy(intact, mapFile));
    intactCounts = readEverything(*mapFile, tiles, intact.size());
    QVERIFY(!intactCounts.isEmpty());
    QVERIFY(!intactCounts.contains(-1));
}

using Damage = std::function<QByteArray(const QByteArray &, QRandomGenerator &)>;
Q_DECLARE_METATYPE(Damage)

void TestMFRobustness::damagedCopies_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("onlyLosesData");
    // A file cut off cannot be read whole: none opens.
    QTest::addColumn<bool>("opens");

    QTest::newRow("truncated") << Damage([](const QByteArray &bytes, QRandomGenerator &random) {
        return bytes.left(random.bounded(bytes.size()));
    }) << 150 << true << false;
    QTest::newRow("one bit flipped") << Damage([](const QByteArray &bytes, QRandomGenerator &random) {
        QByteArray copy = bytes;
        const int position = random.bounded(copy.size());
        copy[position] = char(copy.at(position) ^ (1 << random.bounded(8)));
        return copy;
    }) << 200 << false << true;
    QTest::newRow("ten bytes randomised") << Damage([](const QByteArray &bytes, QRandomGenerator &random) {
        QByteArray copy = bytes;
        for (int count = 0; count < 10; ++count)
            copy[random.bounded(copy.size())] = char(random.bounded(256));
        return copy;
    }) << 100 << false << true;
    QTest::newRow("range zero-filled") << Damage([](const QByteArray &bytes, QRandomGenerator &random) {
        QByteArray copy = bytes;
        const int start = random.bounded(copy.size());
        const int length = qMin(1 + random.bounded(64), copy.size() - start);
        copy.replace(start, length, QByteArray(length, '\0'));
        return copy;
    }) << 100 << false << true;
    QTest::newRow("range set to 0xff") << Damage([](const QByteArray &bytes, QRandomGenerator &random) {
        QByteArray copy = bytes;
        const int start = random.bounded(copy.size());
        const int length = qMin(1 + random.bounded(16), copy.size() - start);
        copy.replace(start, length, QByteArray(length, '\xff'));
        return copy;
    }) << 100 << false << true;
}

void TestMFRobustness::damagedCopies()
{
    QFETCH(Damage, damage);
    QFETCH(int, copies);
    QFETCH(bool, onlyLosesData);
    QFETCH(bool, opens);

    QRandomGenerator random(20240601);
    WarningRecorder warnings;
    int opened = 0;
    for (int copy = 0; copy < copies; ++copy) {
        const QByteArray damaged = damage(intact, random);
        QSharedPointer<MFMapFile> mapFile;
        if (!openCopy(damaged, mapFile))
            continue;
        ++opened;
        const TileCounts counts = readEverything(*mapFile, tiles, damaged.size());
        QVERIFY2(!counts.isEmpty(), qPrintable(QStringLiteral("copy %1 returned more records than it holds").arg(copy)));
        if (onlyLosesData) {
            for (int request = 0; request < counts.size(); ++request)
                QVERIFY2(counts[request] <= intactCounts[request],
                         qPrintable(QStringLiteral("copy %1, request %2: %3 records, intact %4")
                                        .arg(copy).arg(request).arg(counts[request]).arg(intactCounts[request])));
        }
    }
    if (!opens) {
        QCOMPARE(opened, 0);
        return;
    }
    // Most copies keep a readable header, so the block reader got its share of damage.
    QVERIFY(opened > copies / 2);
}

void TestMFRobustness::blockCutShortIsDropped()
{
    const MapDescription single = singleZoomMap();
    Layout layout;
    QByteArray bytes = write(single, &layout);
    const QVector<QPair<MFTile, MFTile>> singleTiles = requests(single);
    QSharedPointer<MFMapFile> mapFile;
    QVERIFY(openCopy(bytes, mapFile));
    const TileCounts before = readEverything(*mapFile, singleTiles, bytes.size());

    // Shorten the sub-file by one byte: the last block loses the end of its last record.
    const int subFileSizeOffset = int(layout.headerSize) - 8;
    const qint64 subFileSize = bytes.size() - layout.subFileStarts.first() - 1;
    for (int index = 0; index < 8; ++index)
        bytes[subFileSizeOffset + index] = char(subFileSize >> (8 * (7 - index)));
    QVERIFY(openCopy(bytes, mapFile));
    WarningRecorder warnings;
    const TileCounts after = readEverything(*mapFile, singleTiles, bytes.size());

    QVERIFY(warnings.count(QStringLiteral("invalid block data")) > 0);
    int changed = 0;
    for (int request = 0; request < before.size(); ++request) {
        // Requests of the damaged block lose it whole; no request gets less than that or anything new.
        QVERIFY(after[request] <= before[request]);
        changed += after[request] != before[request];
        QVERIFY(after[request] >= 0);
    }
    QVERIFY(changed > 0);
    QVERIFY(changed < before.size());
}

void TestMFRobustness::impossibleCountsAreRefused()
{
    const MapDescription single = singleZoomMap();
    Layout layout;
    QByteArray bytes = write(single, &layout);
    const MFTile upperLeft = tileAt(single.maxLatitude, single.minLongitude, 14);
    const MFTile lowerRight = tileAt(single.minLatitude, single.maxLongitude, 14);
    QSharedPointer<MFMapFile> mapFile;
    QVERIFY(openCopy(bytes, mapFile));
    const QSharedPointer<MFMapReadResult> before = mapFile->readMapData(upperLeft, lowerRight, MFSelector::ALL);

    // Counts of 2^31 − 1 POIs and ways in the zoom table of the first block.
    const QByteArray hugeCounts("\xff\xff\xff\xff\x07\xff\xff\xff\xff\x07", 10);
    bytes.replace(int(layout.blockStarts.first()), hugeCounts.size(), hugeCounts);
    QVERIFY(openCopy(bytes, mapFile));
    WarningRecorder warnings;
    const QSharedPointer<MFMapReadResult> after = mapFile->readMapData(upperLeft, lowerRight, MFSelector::ALL);

    QVERIFY(after);
    QCOMPARE(warnings.count(QStringLiteral("invalid zoom table: 2147483647 POIs and 2147483647 ways")), 1);
    // That block is dropped; the others are read as before.
    QVERIFY(after->pois.size() < before->pois.size());
    QVERIFY(!after->pois.isEmpty());
}

void TestMFRobustness::blocksReadAgainAndAgainAreRefused()
{
    // A tall map two blocks wide with one large block, in its last row.
    MapDescription tall;
    tall.minLatitude = 52.0;
    tall.maxLatitude = 52.5;
    tall.minLongitude = 13.30;
    tall.maxLongitude = 13.32;
    tall.subFiles = {subFile(14, 14, 14)};
    Poi poi;
    poi.position = {52.0005, 13.3195};
    poi.tags = QStringList{QStringLiteral("amenity=bench")};
    poi.name = QString(300, QLatin1Char('n'));
    tall.pois = {poi};
    Layout layout;
    QByteArray bytes = write(tall, &layout);
    const MFTile upperLeft = tileAt(tall.maxLatitude, tall.minLongitude, 14);
    const MFTile lowerLeft = tileAt(tall.minLatitude, tall.minLongitude, 14);
    const int rows = lowerLeft.tileY - upperLeft.tileY + 1;
    QCOMPARE(tileAt(tall.minLatitude, tall.maxLongitude, 14).tileX, upperLeft.tileX + 1);

    // Point the left block of every row at the large block, as a hostile index could.
    const qint64 subFileStart = layout.subFileStarts.first();
    const qint64 largeBlock = layout.blockStarts.first() - subFileStart;
    const qint64 subFileSize = bytes.size() - subFileStart;
    const auto putEntry = [&](int block, qint64 pointer) {
        for (int index = 0; index < 5; ++index)
            bytes[int(subFileStart) + block * 5 + index] = char(pointer >> (8 * (4 - index)));
    };
    for (int row = 0; row < rows; ++row) {
        putEntry(row * 2, largeBlock);
        putEntry(row * 2 + 1, subFileSize);
    }

    QSharedPointer<MFMapFile> mapFile;
    QVERIFY(openCopy(bytes, mapFile));
    WarningRecorder warnings;
    QVERIFY(!mapFile->readMapData(upperLeft, lowerLeft, MFSelector::ALL));
    QCOMPARE(warnings.count(QStringLiteral("invalid block index: blocks overlap")), 1);
}

QTEST_GUILESS_MAIN(TestMFRobustness)
#include "tst_mfrobustness.moc"
