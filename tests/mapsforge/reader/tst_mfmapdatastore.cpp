/*
 * Checks how map data stores pick names, compare and merge their results, and answer together
 * through MFMultiMapDataStore. FakeStore stands in for a map file: it returns one canned result
 * and logs the tiles asked for, which shows whom a policy consulted. The tests build on each
 * other: equality and hashes of POIs and ways come first, then merging with and without
 * duplicates, then the policies that depend on it. The last test repeats the policies with two
 * real, overlapping map files.
 */
#include "MFMapDataStore.h"
#include "MFMapFile.h"
#include "MFMultiMapDataStore.h"
#include "MFPoiWayBundle.h"
#include "MFTile.h"
#include "MapFileTestSupport.h"
#include "MapFixtureWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace MapFixture;
using namespace MapFileTestSupport;

namespace {

// CR separates the entries of a multilingual name, BS the language from the name within an entry.
const QChar CR(0x0d);
const QChar BS(0x08);

/** A data store with canned answers that counts its reads. */
class FakeStore : public MFMapDataStore
{
public:
    // A null result makes the store act as one whose reads fail.
    FakeStore(const MFBoundingBox &box, QSharedPointer<MFMapReadResult> result, qint64 timestamp = 0)
        : box(box)
        , result(std::move(result))
        , timestamp(timestamp)
    {
    }

    using MFMapDataStore::readMapData;
    using MFMapDataStore::readPoiData;

    MFBoundingBox boundingBox() override { return box; }
    void close() override { ++closes; }
    qint64 getDataTimestamp(const MFTile &) override { return timestamp; }
    // Overriding this overload hides the base class's two-tile one, which the using declarations
    // above bring back for rectangleReads().
    QSharedPointer<MFMapReadResult> readMapData(const MFTile &tile) override
    {
        readTiles.append(tile);
        return result;
    }
    // Builds a fresh result holding the POIs alone, so ways in a merged answer can only come from
    // readMapData(). Both reads log to the same list.
    QSharedPointer<MFMapReadResult> readPoiData(const MFTile &tile) override
    {
        readTiles.append(tile);
        if (!result)
            return {};
        QSharedPointer<MFMapReadResult> pois(new MFMapReadResult);
        pois->pois = result->pois;
        return pois;
    }
    // Fixed values that storeList() recognises when the multi store takes them over.
    MFLatLong startPosition() override { return MFLatLong(1, 2); }
    int startZoomLevel() override { return 9; }
    bool supportsTile(const MFTile &tile) override { return tile.getBoundingBox().intersects(box); }

    MFBoundingBox box;
    // Handed out as the same object on each read, not as a copy. policies() clears it midway to
    // make a working store fail.
    QSharedPointer<MFMapReadResult> result;
    qint64 timestamp;
    // In call order, which rectangleReads() compares.
    QList<MFTile> readTiles;
    int closes = 0;
};

// Makes a new object on each call, so two calls with equal arguments differ as pointers and match
// only by value.
QSharedPointer<MFPointOfInterest> poi(int layer, const QString &tag, double latitude, double longitude)
{
    return QSharedPointer<MFPointOfInterest>(
        new MFPointOfInterest(layer, {MFTag(tag)}, MFLatLong(latitude, longitude)));
}

// One line of two nodes along a parallel. The default label is an invalid position, which stands
// for a way without one.
QSharedPointer<MFWay> way(const QString &tag, double latitude, const MFLatLong &label = MFLatLong())
{
    return QSharedPointer<MFWay>(new MFWay(
        4, {MFTag(tag)}, {{MFLatLong(latitude, 13.3), MFLatLong(latitude, 13.4)}}, label));
}

QSharedPointer<MFMapReadResult> result(QList<QSharedPointer<MFPointOfInterest>> pois,
                                       QList<QSharedPointer<MFWay>> ways, bool isWater = false)
{
    QSharedPointer<MFMapReadResult> result(new MFMapReadResult);
    result->pois = pois;
    result->ways = ways;
    result->isWater = isWater;
    return result;
}

// South, west, north, east.
const MFBoundingBox BERLIN(52.4, 13.2, 52.6, 13.6);
// Its western edge is 8801 / 16384 × 360 − 180 = 13.3813°, well inside BERLIN.
const MFTile BERLIN_TILE(8801, 5373, 14, 256);

} // namespace

class TestMFMapDataStore : public QObject
{
    Q_OBJECT

private slots:
    void extract_data();
    void extract();
    void poiIdentity();
    void wayIdentity();
    void resultMerging();
    void policies_data();
    void policies();
    void waterOfMergedResults_data();
    void waterOfMergedResults();
    void timestamps();
    void invalidPolicy();
    void storeList();
    void emptyMultiStore();
    void rectangleReads();
    void deduplicationOfTwoMapFiles_data();
    void deduplicationOfTwoMapFiles();
};

void TestMFMapDataStore::extract_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    // The first entry has no language and is the default name; here it is Berlin, followed by X
    // for de and Y for en.
    const QString berlin = QStringLiteral("Berlin") + CR + QStringLiteral("de") + BS + QStringLiteral("X") + CR
        + QStringLiteral("en") + BS + QStringLiteral("Y");
    QTest::newRow("exact") << berlin << QStringLiteral("de") << QStringLiteral("X");
    QTest::newRow("ignoring case") << berlin << QStringLiteral("DE") << QStringLiteral("X");
    QTest::newRow("missing language") << berlin << QStringLiteral("fr") << QStringLiteral("Berlin");
    QTest::newRow("no language") << berlin << QString() << QStringLiteral("Berlin");
    // A blank language counts as none.
    QTest::newRow("blank language") << berlin << QStringLiteral(" ") << QStringLiteral("Berlin");
    // The base of zh_TW is zh, so A is expected. The entry zh-min-nan comes first to show that
    // sharing the prefix is not enough. The request uses an underscore where the entries use a
    // hyphen.
    QTest::newRow("regional falls back to base")
        << QStringLiteral("D") + CR + QStringLiteral("zh-min-nan") + BS + QStringLiteral("B") + CR + QStringLiteral("zh")
               + BS + QStringLiteral("A")
        << QStringLiteral("zh_TW") << QStringLiteral("A");
    // The fallback goes from a region to its base and not the other way: zh must not pick up
    // zh-min-nan.
    QTest::newRow("no fallback without region")
        << QStringLiteral("D") + CR + QStringLiteral("zh-min-nan") + BS + QStringLiteral("B") << QStringLiteral("zh")
        << QStringLiteral("D");
    // The base entry stands before the exact one, so the search may not stop at the first fallback
    // it meets.
    QTest::newRow("exact match beats fallback")
        << QStringLiteral("D") + CR + QStringLiteral("de") + BS + QStringLiteral("F") + CR + QStringLiteral("de-AT")
               + BS + QStringLiteral("E")
        << QStringLiteral("de-AT") << QStringLiteral("E");
    // An entry needs exactly one separator. With none, as here, or two, as in the next row, it is
    // passed over and the default name is used.
    QTest::newRow("entry without separator") << QStringLiteral("D") + CR + QStringLiteral("deX") << QStringLiteral("de")
                                             << QStringLiteral("D");
    QTest::newRow("entry with two separators") << QStringLiteral("D") + CR + QStringLiteral("de") + BS
                                                      + QStringLiteral("X") + BS + QStringLiteral("Y")
                                               << QStringLiteral("de") << QStringLiteral("D");
    // Expects a null string, not merely an empty one.
    QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("de") << QString();
    // Empty entries after the default name do no harm.
    QTest::newRow("null language, several entries") << QStringLiteral("A") + CR + CR << QString() << QStringLiteral("A");
}

void TestMFMapDataStore::extract()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, expected);

    const QString extracted = MFMapDataStore::extract(name, language);
    QCOMPARE(extracted, expected);
    // QString's comparison treats null and empty as equal, so the null state needs a check of its
    // own.
    QCOMPARE(extracted.isNull(), expected.isNull());
}

// Two POIs are equal when layer, tags and position are. Each inequality below changes just one of
// the three.
void TestMFMapDataStore::poiIdentity()
{
    const auto a = poi(3, QStringLiteral("amenity=cafe"), 52.5, 13.4);
    QCOMPARE(*a, *poi(3, QStringLiteral("amenity=cafe"), 52.5, 13.4));
    // Equal objects must hash alike, or a hash-based search for duplicates would keep both.
    QCOMPARE(qHash(*a), qHash(*poi(3, QStringLiteral("amenity=cafe"), 52.5, 13.4)));
    QVERIFY(*a != *poi(4, QStringLiteral("amenity=cafe"), 52.5, 13.4));
    QVERIFY(*a != *poi(3, QStringLiteral("amenity=bar"), 52.5, 13.4));
    QVERIFY(*a != *poi(3, QStringLiteral("amenity=cafe"), 52.5, 13.41));

    // 29791 + 961 × layer + 31 × H(tags) + hash(position), H being Qt's range hash.
    const QList<MFTag> tags = {MFTag(QStringLiteral("amenity=cafe"))};
    // Qt's combining step also adds the seed shifted left and right. With a seed of 0 and a single
    // tag those terms are zero, so they are left out here; a second tag would need them.
    const quint32 tagsHash = quint32(0) ^ (quint32(tags.first().hashCode()) + 0x9e3779b9u);
    // This is 31 × (31 × (31 + layer) + H(tags)) + hash(position) multiplied out; for layer 3 the
    // constant part is 29791 + 2883 = 32674. Unsigned arithmetic lets the sum wrap around without
    // undefined behaviour.
    const quint32 expected = 29791u + 961u * 3u + 31u * tagsHash + quint32(MFLatLong(52.5, 13.4).hashCode());
    QCOMPARE(quint32(a->hashCode()), expected);
}

// Way identity covers the tags, the coordinates and the label position. The helper keeps the layer
// at 4 throughout.
void TestMFMapDataStore::wayIdentity()
{
    const MFLatLong label(52.5, 13.35);
    QCOMPARE(*way(QStringLiteral("highway=primary"), 52.5), *way(QStringLiteral("highway=primary"), 52.5));
    QCOMPARE(*way(QStringLiteral("highway=primary"), 52.5, label), *way(QStringLiteral("highway=primary"), 52.5, label));
    QCOMPARE(qHash(*way(QStringLiteral("highway=primary"), 52.5, label)),
             qHash(*way(QStringLiteral("highway=primary"), 52.5, label)));
    // A way with a label position and one without are different, even with the same nodes and
    // tags. Such a pair is not merged as duplicates.
    QVERIFY(*way(QStringLiteral("highway=primary"), 52.5) != *way(QStringLiteral("highway=primary"), 52.5, label));
    QVERIFY(*way(QStringLiteral("highway=primary"), 52.5) != *way(QStringLiteral("highway=primary"), 52.6));
    QVERIFY(*way(QStringLiteral("highway=primary"), 52.5) != *way(QStringLiteral("highway=secondary"), 52.5));

    // Its first list equals that of the plain way, so a comparison that ignored the number of
    // lists would call them equal.
    const MFWay twoLists(4, {MFTag(QStringLiteral("highway=primary"))},
                         {{MFLatLong(52.5, 13.3), MFLatLong(52.5, 13.4)}, {MFLatLong(1, 1), MFLatLong(2, 2)}}, MFLatLong());
    QVERIFY(twoLists != *way(QStringLiteral("highway=primary"), 52.5));
    // The label position enters the hash only when there is one.
    const MFWay plain = *way(QStringLiteral("highway=primary"), 52.5);
    const MFWay labelled = *way(QStringLiteral("highway=primary"), 52.5, label);
    // Calculated unsigned and cast back, as the product may exceed the range of int.
    QCOMPARE(labelled.hashCode(), int(31u * quint32(plain.hashCode()) + quint32(label.hashCode())));
}

// The second argument of add() switches the removal of duplicates on.
void TestMFMapDataStore::resultMerging()
{
    const auto cafe = poi(1, QStringLiteral("amenity=cafe"), 52.5, 13.4);
    const auto bar = poi(1, QStringLiteral("amenity=bar"), 52.5, 13.4);
    const auto road = way(QStringLiteral("highway=primary"), 52.5);
    const auto first = result({cafe}, {road}, true);
    // The cafe and the road are equal to those of the first result but are other objects; bar is
    // listed twice as the same object.
    const auto second = result({poi(1, QStringLiteral("amenity=cafe"), 52.5, 13.4), bar, bar},
                               {way(QStringLiteral("highway=primary"), 52.5)});

    MFMapReadResult all;
    all.add(first, false);
    all.add(second, false);
    // Nothing is dropped: 1 + 3 POIs and 1 + 1 ways.
    QCOMPARE(all.pois.size(), 4);
    QCOMPARE(all.ways.size(), 2);
    // The first result was water and the second was not. One land result is enough to make the sum
    // land.
    QVERIFY(!all.isWater);

    MFMapReadResult deduplicated;
    deduplicated.add(first, true);
    deduplicated.add(second, true);
    // The lists hold shared pointers, which compare by address. This shows that the object added
    // first is kept, that the order stays, and that a duplicate within one result goes as well.
    QCOMPARE(deduplicated.pois, QList<QSharedPointer<MFPointOfInterest>>({cafe, bar}));
    QCOMPARE(deduplicated.ways, QList<QSharedPointer<MFWay>>({road}));

    // This overload takes a bundle instead of a whole result.
    MFMapReadResult bundled;
    bundled.add(QSharedPointer<MFPoiWayBundle>(new MFPoiWayBundle({cafe, bar}, {road})));
    QCOMPARE(bundled.pois.size(), 2);
    QCOMPARE(bundled.ways.size(), 1);
}

void TestMFMapDataStore::policies_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("pois");
    QTest::addColumn<int>("ways");
    // Tells whether the policy went on to the second store after the first had answered.
    QTest::addColumn<int>("readsOfSecond");

    // Both stores hold the same way; their POIs share a position but not their tags.
    QTest::newRow("first") << int(MFMultiMapDataStore::RETURN_FIRST) << 1 << 1 << 0;
    QTest::newRow("all") << int(MFMultiMapDataStore::RETURN_ALL) << 2 << 2 << 1;
    // The equal ways become one, while the POIs stay two because cafe and bar differ in their
    // tags.
    QTest::newRow("deduplicate") << int(MFMultiMapDataStore::DEDUPLICATE) << 2 << 1 << 1;
}

void TestMFMapDataStore::policies()
{
    QFETCH(int, policy);
    QFETCH(int, pois);
    QFETCH(int, ways);
    QFETCH(int, readsOfSecond);

    const QSharedPointer<FakeStore> a(new FakeStore(
        BERLIN, result({poi(1, QStringLiteral("amenity=cafe"), 52.5, 13.4)}, {way(QStringLiteral("highway=primary"), 52.5)})));
    const QSharedPointer<FakeStore> b(new FakeStore(
        BERLIN, result({poi(1, QStringLiteral("amenity=bar"), 52.5, 13.4)}, {way(QStringLiteral("highway=primary"), 52.5)})));
    // Added first and away from the tile, so RETURN_FIRST must pass over it to reach a store that
    // supports the tile.
    const QSharedPointer<FakeStore> elsewhere(new FakeStore(MFBoundingBox(10, 10, 11, 11), result({}, {})));

    // Braces are needed: with parentheses the line would declare a function taking a parameter
    // named policy.
    MFMultiMapDataStore store{MFMultiMapDataStore::DataPolicy(policy)};
    QVERIFY(store.addMapDataStore(elsewhere, false, false));
    QVERIFY(store.addMapDataStore(a, false, false));
    QVERIFY(store.addMapDataStore(b, false, false));

    const QSharedPointer<MFMapReadResult> read = store.readMapData(BERLIN_TILE);
    QVERIFY(read);
    QCOMPARE(read->pois.size(), pois);
    QCOMPARE(read->ways.size(), ways);
    // Must come before the POI read below, which would add to the same log.
    QCOMPARE(b->readTiles.size(), readsOfSecond);
    QVERIFY(elsewhere->readTiles.isEmpty());

    const QSharedPointer<MFMapReadResult> poisOnly = store.readPoiData(BERLIN_TILE);
    QCOMPARE(poisOnly->pois.size(), pois);
    QVERIFY(poisOnly->ways.isEmpty());

    // A store that fails is left out of a merge and passed on by RETURN_FIRST.
    a->result.reset();
    const QSharedPointer<MFMapReadResult> withFailure = store.readMapData(BERLIN_TILE);
    // Store a still supports the tile, so RETURN_FIRST settles on it and returns its null without
    // trying b. The merging policies skip the null and return the one way of b.
    if (policy == MFMultiMapDataStore::RETURN_FIRST) {
        QVERIFY(!withFailure);
    } else {
        QVERIFY(withFailure);
        QCOMPARE(withFailure->ways.size(), 1);
    }
}

void TestMFMapDataStore::waterOfMergedResults_data()
{
    QTest::addColumn<QVector<int>>("stores");
    QTest::addColumn<bool>("water");

    // 1: a water result, 0: a land result, -1: a failed read.
    QTest::newRow("sea only") << QVector<int>{1, 1} << true;
    QTest::newRow("sea and land") << QVector<int>{1, 0} << false;
    QTest::newRow("land and sea") << QVector<int>{0, 1} << false;
    // A failed read says nothing about land, so the water of the other store stands.
    QTest::newRow("sea and a failed read") << QVector<int>{1, -1} << true;
    // The merged answer exists even when no store delivered, but it must not claim water.
    QTest::newRow("only a failed read") << QVector<int>{-1} << false;
}

void TestMFMapDataStore::waterOfMergedResults()
{
    QFETCH(QVector<int>, stores);
    QFETCH(bool, water);

    // RETURN_FIRST is left out, as it merges nothing.
    for (auto policy : {MFMultiMapDataStore::RETURN_ALL, MFMultiMapDataStore::DEDUPLICATE}) {
        MFMultiMapDataStore store(policy);
        for (int kind : stores)
            store.addMapDataStore(QSharedPointer<FakeStore>(new FakeStore(BERLIN, kind < 0 ? QSharedPointer<MFMapReadResult>()
                                                                                           : result({}, {}, kind == 1))),
                                  false, false);
        QCOMPARE(store.readMapData(BERLIN_TILE)->isWater, water);
        // The same holds when a rectangle is read tile by tile.
        QCOMPARE(store.readMapData(BERLIN_TILE, MFTile(BERLIN_TILE.tileX + 1, BERLIN_TILE.tileY, 14, 256))->isWater, water);
    }
}

// RETURN_FIRST reports the store added first, though it is the older one; the merging policies
// report the newest. The 9000 must not appear, because that store does not support the tile.
void TestMFMapDataStore::timestamps()
{
    const QSharedPointer<FakeStore> older(new FakeStore(BERLIN, result({}, {}), 1000));
    const QSharedPointer<FakeStore> newer(new FakeStore(BERLIN, result({}, {}), 5000));
    const QSharedPointer<FakeStore> elsewhere(new FakeStore(MFBoundingBox(10, 10, 11, 11), result({}, {}), 9000));
    for (auto policy : {MFMultiMapDataStore::RETURN_FIRST, MFMultiMapDataStore::RETURN_ALL,
                        MFMultiMapDataStore::DEDUPLICATE}) {
        MFMultiMapDataStore store(policy);
        store.addMapDataStore(older, false, false);
        store.addMapDataStore(newer, false, false);
        store.addMapDataStore(elsewhere, false, false);
        QCOMPARE(store.getDataTimestamp(BERLIN_TILE), policy == MFMultiMapDataStore::RETURN_FIRST ? 1000 : 5000);
        // This tile lies in the north-west corner of the world, where none of the stores has data;
        // the answer is then 0.
        QCOMPARE(store.getDataTimestamp(MFTile(0, 0, 14, 256)), qint64(0));
    }
}

void TestMFMapDataStore::invalidPolicy()
{
    // 7 is none of the policies. Both calls must warn and return their empty answer, even though
    // the store supports the tile.
    MFMultiMapDataStore store(static_cast<MFMultiMapDataStore::DataPolicy>(7));
    store.addMapDataStore(QSharedPointer<FakeStore>(new FakeStore(BERLIN, result({}, {}), 1000)), false, false);
    // Covers a single message, hence the second call below, and fails the test when the message
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, "Invalid data policy for multi map database");
    QVERIFY(!store.readMapData(BERLIN_TILE));
    QTest::ignoreMessage(QtWarningMsg, "Invalid data policy for multi map database");
    QCOMPARE(store.getDataTimestamp(BERLIN_TILE), qint64(0));
}

void TestMFMapDataStore::storeList()
{
    const QSharedPointer<FakeStore> first(new FakeStore(BERLIN, result({}, {})));
    const QSharedPointer<FakeStore> second(new FakeStore(MFBoundingBox(52.0, 13.0, 52.5, 13.5), result({}, {})));
    MFMultiMapDataStore store(MFMultiMapDataStore::DEDUPLICATE);
    // The two flags make the multi store take over the start values of this store.
    QVERIFY(store.addMapDataStore(first, true, true));
    QCOMPARE(store.startZoomLevel(), 9);
    QCOMPARE(store.startPosition(), MFLatLong(1, 2));
    QVERIFY(store.addMapDataStore(second, false, false));
    // The union takes the outermost value on each side: south and west from the second store,
    // north and east from the first.
    QCOMPARE(store.boundingBox(), MFBoundingBox(52.0, 13.0, 52.6, 13.6));

    // Adding the same store again is refused and leaves the joined box as it was.
    QTest::ignoreMessage(QtWarningMsg, "Duplicate map database");
    QVERIFY(!store.addMapDataStore(first, false, false));
    QCOMPARE(store.boundingBox(), MFBoundingBox(52.0, 13.0, 52.6, 13.6));

    // An invalid position clears the one taken over, so the centre of the joined box is used, here
    // 52.3, 13.3.
    store.setStartPosition(MFLatLong());
    QCOMPARE(store.startPosition(), store.boundingBox().getCenterPoint());
    store.setStartZoomLevel(14);
    QCOMPARE(store.startZoomLevel(), 14);

    // Closing is passed on once to each store. The store list survives it, as the supportsTile()
    // check shows.
    store.close();
    QCOMPARE(first->closes, 1);
    QCOMPARE(second->closes, 1);
    QVERIFY(store.supportsTile(BERLIN_TILE));
}

void TestMFMapDataStore::emptyMultiStore()
{
    MFMultiMapDataStore merging(MFMultiMapDataStore::RETURN_ALL);
    QVERIFY(!merging.supportsTile(BERLIN_TILE));
    // A merging policy starts from an empty result and returns it when there is nothing to add,
    // whereas RETURN_FIRST below has nothing to return but null.
    const QSharedPointer<MFMapReadResult> read = merging.readMapData(BERLIN_TILE);
    QVERIFY(read);
    QVERIFY(read->pois.isEmpty() && read->ways.isEmpty() && !read->isWater);
    // With no store there is no box whose centre could serve.
    QVERIFY(!merging.startPosition().isValid());

    MFMultiMapDataStore first(MFMultiMapDataStore::RETURN_FIRST);
    QVERIFY(!first.readMapData(BERLIN_TILE));
}

void TestMFMapDataStore::rectangleReads()
{
    // FakeStore implements single-tile reads only, so the two-tile reads below run through the
    // base class, which asks for one tile after another.
    const QSharedPointer<FakeStore> store(new FakeStore(
        BERLIN, result({poi(1, QStringLiteral("amenity=cafe"), 52.5, 13.4)}, {way(QStringLiteral("highway=primary"), 52.5)})));
    const MFTile right(BERLIN_TILE.tileX + 1, BERLIN_TILE.tileY, 14, 256);

    const QSharedPointer<MFMapReadResult> read = store->readMapData(BERLIN_TILE, right);
    QVERIFY(read);
    // Left before right, checked before further reads extend the log.
    QCOMPARE(store->readTiles, QList<MFTile>({BERLIN_TILE, right}));
    // Both tiles return the same canned result, and a rectangle read keeps the duplicates.
    QCOMPARE(read->pois.size(), 2);
    QCOMPARE(read->ways.size(), 2);
    // FakeStore does not override readLabels(). The ways in the answer show that the base class
    // gets labels from full reads.
    QCOMPARE(store->readLabels(BERLIN_TILE, right)->ways.size(), 2);
    QCOMPARE(store->readPoiData(BERLIN_TILE, right)->ways.size(), 0);

    // Swapped corners are refused with a warning and a null result instead of being sorted.
    QTest::ignoreMessage(QtWarningMsg, "upperLeft tile must be above and left of lowerRight tile");
    QVERIFY(!store->readMapData(right, BERLIN_TILE));
}

void TestMFMapDataStore::deduplicationOfTwoMapFiles_data()
{
    QTest::addColumn<int>("policy");
    // Copies of the common way in the answer, one or two depending on the policy.
    QTest::addColumn<int>("sharedWays");
    QTest::addColumn<int>("pois");

    QTest::newRow("first") << int(MFMultiMapDataStore::RETURN_FIRST) << 1 << 1;
    QTest::newRow("all") << int(MFMultiMapDataStore::RETURN_ALL) << 2 << 2;
    QTest::newRow("deduplicate") << int(MFMultiMapDataStore::DEDUPLICATE) << 1 << 2;
}

void TestMFMapDataStore::deduplicationOfTwoMapFiles()
{
    QFETCH(int, policy);
    QFETCH(int, sharedWays);
    QFETCH(int, pois);

    // Two overlapping map files, as cut from the same data: they share a way,
    // and hold a POI at the same place with different tags.
    MapDescription west;
    west.minLongitude = 13.30;
    west.maxLongitude = 13.40;
    Way shared;
    shared.dataBlocks = {{{{52.52, 13.381}, {52.521, 13.385}, {52.523, 13.388}}}};
    shared.tags = QStringList{QStringLiteral("highway=primary")};
    shared.name = QStringLiteral("Unter den Linden");
    // The label position is part of a way's identity, so the two files must give back the same one
    // for their copies to be merged.
    shared.hasLabelPosition = true;
    shared.labelPosition = {52.521, 13.385};
    west.ways = {shared};
    Poi cafe;
    cafe.position = {52.5205, 13.383};
    cafe.tags = QStringList{QStringLiteral("amenity=cafe")};
    west.pois = {cafe};
    // A copy with a shifted box; the two files overlap from 13.37 to 13.40.
    MapDescription east = west;
    east.minLongitude = 13.37;
    east.maxLongitude = 13.45;
    east.pois.first().tags = QStringList{QStringLiteral("amenity=restaurant")};

    // Declared before the files, so it is destroyed after them and the folder goes once they are
    // closed.
    QTemporaryDir dir;
    const QSharedPointer<MFMapFile> westFile = openBytes(write(west), dir.filePath(QStringLiteral("west.map")));
    const QSharedPointer<MFMapFile> eastFile = openBytes(write(east), dir.filePath(QStringLiteral("east.map")));
    QVERIFY(westFile && eastFile);

    MFMultiMapDataStore store{MFMultiMapDataStore::DataPolicy(policy)};
    QVERIFY(store.addMapDataStore(westFile, true, true));
    QVERIFY(store.addMapDataStore(eastFile, false, false));
    QCOMPARE(store.boundingBox(), MFBoundingBox(52.5, 13.30, 52.55, 13.45));

    // This tile spans longitudes 13.3813 to 13.3923, inside the overlap, so both files can answer.
    const QSharedPointer<MFMapReadResult> read = store.readMapData(tileAt(52.5205, 13.383, 15));
    QVERIFY(read);
    QCOMPARE(read->ways.size(), sharedWays);
    QCOMPARE(read->pois.size(), pois);
    // Whichever copies remain, their shape must be the one written.
    for (const QSharedPointer<MFWay> &found : read->ways)
        QVERIFY(sameCoordinates(found->latLongs, shared.dataBlocks.first()));
}

QTEST_GUILESS_MAIN(TestMFMapDataStore)
#include "tst_mfmapdatastore.moc"
