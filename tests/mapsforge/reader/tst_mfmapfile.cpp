/*
 * Writes small map files with known content, reads them back through MFMapFile and compares the
 * result with the description they were made from. sampleMap() supplies a varied map for the broad
 * tests, expectedPoiTags() and expectedWayTags() build the tags the reader must produce, and
 * countPois() and countWays() look for exact matches. Other tests make a map for one rule, such as
 * filtering, water, block limits or grid edges. Two settings are shared by the whole process, the
 * way filter switch and the maximum buffer size; tests that change them put them back before
 * checking anything.
 */
#include "JoiningThread.h"
#include "MFMapFile.h"
#include "MFMapFileHeader.h"
#include "MFMapFileInfo.h"
#include "MFMercatorProjection.h"
#include "MFReadBuffer.h"
#include "MFSubFileParameter.h"
#include "MFTile.h"
#include "MapFileTestSupport.h"
#include "MapFixtureWriter.h"
#include "WarningRecorder.h"

#include <QTemporaryDir>
#include <QtTest>


using namespace MapFixture;
using namespace MapFileTestSupport;

namespace {

// The braces nest: one data block that holds one list of nodes.
Way line(const Coordinates &coordinates, const QStringList &tags, int minZoom = 0)
{
    Way way;
    way.dataBlocks = {{coordinates}};
    way.tags = tags;
    way.minZoom = minZoom;
    return way;
}

/** A map with every kind of record field, over two sub-files. */
MapDescription sampleMap()
{
    MapDescription map;
    // Zoom levels 0 to 11 are served from blocks of base zoom level 8, levels 12 to 21 from blocks
    // of level 14.
    map.subFiles = {subFile(8, 0, 11), subFile(14, 12, 21)};

    Poi cafe;
    cafe.position = {52.52, 13.38};
    cafe.layer = 7;
    cafe.tags = QStringList{QStringLiteral("amenity=cafe"), QStringLiteral("wifi=yes")};
    // Two translations let the language rows of roundTrip() pick different names.
    cafe.name = multilingualName(QStringLiteral("Café Mitte"), {{QStringLiteral("de"), QStringLiteral("Kaffeehaus")},
                                                              {QStringLiteral("en"), QStringLiteral("Central Café")}});
    cafe.houseNumber = QStringLiteral("12a");
    cafe.hasElevation = true;
    // Negative, to cover the sign of the stored number.
    cafe.elevation = -5;
    Poi peak;
    peak.position = {52.545, 13.44};
    peak.tags = QStringList{QStringLiteral("natural=peak")};
    peak.hasElevation = true;
    peak.elevation = 120;
    // One level above the start of the upper sub-file: the peak must be missing at zoom 12 and
    // appear at 13, though both levels read the same sub-file.
    peak.minZoom = 13;
    Poi bakery;
    bakery.position = {52.501, 13.301};
    bakery.tags = QStringList{QStringLiteral("shop=bakery")};
    bakery.name = QStringLiteral("Bäckerei Süß");
    // 0 here and 15 for the museum are the ends of the range of the four-bit layer field.
    bakery.layer = 0;
    bakery.minZoom = 16;
    Poi museum;
    museum.position = {52.5301, 13.4002};
    museum.layer = 15;
    museum.tags = QStringList{QStringLiteral("tourism=museum"), QStringLiteral("wheelchair=yes"), QStringLiteral("fee=no")};
    // The lowest level of the upper sub-file, so the museum is absent from the lower one
    // altogether.
    museum.minZoom = 12;
    map.pois = {cafe, peak, bakery, museum};

    // Visible from zoom 5, so the road has to be found through both sub-files.
    Way road = line({{52.51, 13.31}, {52.515, 13.35}, {52.512, 13.42}},
                    {QStringLiteral("highway=primary"), QStringLiteral("oneway=yes")}, 5);
    road.name = QStringLiteral("Hauptstraße");
    road.ref = QStringLiteral("B 2");
    road.layer = 6;
    road.hasLabelPosition = true;
    road.labelPosition = {52.515, 13.35};

    // A single data block with two closed lists, an outline and a hole. Both must come back
    // together as one way.
    Way building;
    building.dataBlocks = {{{{52.531, 13.331}, {52.532, 13.331}, {52.532, 13.333}, {52.531, 13.333}, {52.531, 13.331}},
                            {{52.5313, 13.3315}, {52.5317, 13.3315}, {52.5317, 13.332}, {52.5313, 13.3315}}}};
    building.tags = QStringList{QStringLiteral("building=yes")};
    building.houseNumber = QStringLiteral("7");
    building.minZoom = 15;
    building.layer = 8;

    // Three data blocks under one record. The reader returns each block as a way of its own, and
    // countWays() expects the common tags and label position on each.
    Way river;
    river.dataBlocks = {{{{52.541, 13.305}, {52.542, 13.31}}},
                        {{{52.543, 13.32}, {52.5435, 13.33}, {52.544, 13.335}}},
                        {{{52.546, 13.36}, {52.547, 13.37}}}};
    river.tags = QStringList{QStringLiteral("waterway=river")};
    river.name = multilingualName(QStringLiteral("Spree"), {{QStringLiteral("en"), QStringLiteral("Spree River")}});
    river.minZoom = 10;
    river.hasLabelPosition = true;
    river.labelPosition = {52.543, 13.32};

    Way track = line({{52.505, 13.302}, {52.52, 13.36}, {52.549, 13.448}}, {QStringLiteral("highway=track")}, 12);
    // Set for this way alone, so an ordinary file mixes both node encodings.
    track.doubleDeltaEncoding = true;

    map.ways = {road, building, river, track};
    return map;
}

// Builds the tags in the order the reader appends them: those stored by number, then name, house
// number and elevation. The order matters because the lists are compared element by element.
QList<MFTag> expectedPoiTags(const Poi &poi, const QString &language)
{
    QList<MFTag> tags = tagsOf(poi.tags);
    // A multilingual name is reduced to the requested language by the same function the store
    // uses; extract_data() in the data store test checks that function by itself.
    if (!poi.name.isNull())
        tags.append(MFTag(QStringLiteral("name"), MFMapDataStore::extract(poi.name, language)));
    if (!poi.houseNumber.isNull())
        tags.append(MFTag(QStringLiteral("addr:housenumber"), poi.houseNumber));
    // Depends on the flag, not the value, since 0 is a valid elevation.
    if (poi.hasElevation)
        tags.append(MFTag(QStringLiteral("ele"), QString::number(poi.elevation)));
    return tags;
}

// The same for ways, where the reference comes last and there is no elevation.
QList<MFTag> expectedWayTags(const Way &way, const QString &language)
{
    QList<MFTag> tags = tagsOf(way.tags);
    if (!way.name.isNull())
        tags.append(MFTag(QStringLiteral("name"), MFMapDataStore::extract(way.name, language)));
    if (!way.houseNumber.isNull())
        tags.append(MFTag(QStringLiteral("addr:housenumber"), way.houseNumber));
    if (!way.ref.isNull())
        tags.append(MFTag(QStringLiteral("ref"), way.ref));
    return tags;
}

// Counts instead of searching, so that a POI returned twice is noticed. Positions are compared
// with a tolerance, because the file holds whole microdegrees.
int countPois(const MFMapReadResult &result, const Poi &poi, const QList<MFTag> &tags)
{
    int count = 0;
    for (const QSharedPointer<MFPointOfInterest> &read : result.pois)
        count += read->layer == poi.layer && read->tags == tags && near(read->position, poi.position);
    return count;
}

// Matches one data block at a time, since that is how a way with several blocks is returned.
int countWays(const MFMapReadResult &result, const Way &way, const WayDataBlock &dataBlock, const QList<MFTag> &tags)
{
    int count = 0;
    for (const QSharedPointer<MFWay> &read : result.ways) {
        // A way written without a label position must come back with an invalid one, not with some
        // default place.
        const bool labelMatches = way.hasLabelPosition ? near(read->labelPosition, way.labelPosition)
                                                       : !read->labelPosition.isValid();
        count += read->layer == way.layer && read->tags == tags && labelMatches
            && sameCoordinates(read->latLongs, dataBlock);
    }
    return count;
}

} // namespace

class TestMFMapFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void selectors();
    void filtersAboveBaseZoomLevel();
    void waysWithinFilterDistance_data();
    void waysWithinFilterDistance();
    void tileBitmaskSkipsWays();
    void waterFlag();
    void failedWayDataBlockResumesAtRecordEnd();
    void oversizedBlockIsSkipped();
    void zoomLevelAboveFileIsClamped();
    void longitudesNearAntimeridianAreSnapped();
    void boundaryOnTileEdges_data();
    void boundaryOnTileEdges();
    void readsAfterCloseYieldNothing();
    void fileIsReleasedOnThreadWithoutEventLoop();
    void openFailures();
    void storeInformation();

private:
    // Numbers the files map1.map, map2.map and so on, so a second map in a test does not overwrite
    // one that is still open. The result is null when opening fails, which callers check.
    QSharedPointer<MFMapFile> open(const MapDescription &map, const QString &language = QString())
    {
        return openBytes(write(map), dir.filePath(QStringLiteral("map%1.map").arg(++files)), language);
    }

    QTemporaryDir dir;
    int files = 0;
};

void TestMFMapFile::roundTrip_data()
{
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<bool>("debugFile");
    QTest::addColumn<bool>("doubleDelta");
    QTest::addColumn<QString>("language");

    QTest::newRow("version 4") << 4 << false << false << QString();
    QTest::newRow("version 3") << 3 << false << false << QStringLiteral("en");
    QTest::newRow("debug signatures") << 4 << true << false << QStringLiteral("de");
    // There is no entry for de_AT, so the cafe falls back to its German name, while the river,
    // which has only an English one, keeps its default.
    QTest::newRow("double delta") << 4 << false << true << QStringLiteral("de_AT");
    // No name has a French entry, so the default names are expected.
    QTest::newRow("version 3, debug, double delta") << 3 << true << true << QStringLiteral("fr");
}

void TestMFMapFile::roundTrip()
{
    QFETCH(int, fileVersion);
    QFETCH(bool, debugFile);
    QFETCH(bool, doubleDelta);
    QFETCH(QString, language);

    MapDescription map = sampleMap();
    map.fileVersion = fileVersion;
    map.debugFile = debugFile;
    // The track already uses the double delta encoding and keeps it in rows where the flag is
    // false.
    for (Way &way : map.ways)
        way.doubleDeltaEncoding = way.doubleDeltaEncoding || doubleDelta;

    const QSharedPointer<MFMapFile> mapFile = open(map, language);
    QVERIFY(mapFile);
    QCOMPARE(mapFile->getMapFileInfo()->debugFile, debugFile);
    QCOMPARE(mapFile->getMapFileInfo()->fileVersion, fileVersion);

    // Covers both sub-files and the change between them from 11 to 12.
    for (int zoomLevel = 0; zoomLevel <= 21; ++zoomLevel) {
        for (const Poi &poi : qAsConst(map.pois)) {
            const QSharedPointer<MFMapReadResult> result = mapFile->readMapData(tileAt(poi.position, zoomLevel));
            QVERIFY(result);
            // A POI lies in one block, so it may come back only once. The bakery, for instance,
            // gives 0 at zoom 15 and 1 at zoom 16.
            const int expected = zoomLevel >= poi.minZoom ? 1 : 0;
            QVERIFY2(countPois(*result, poi, expectedPoiTags(poi, language)) == expected,
                     qPrintable(QStringLiteral("POI %1 at zoom %2").arg(poi.tags.first()).arg(zoomLevel)));
        }
        for (const Way &way : qAsConst(map.ways)) {
            for (const WayDataBlock &dataBlock : way.dataBlocks) {
                // Reads the tile of the block's first node, which the way is sure to touch, so the
                // filters have no reason to drop it.
                const QSharedPointer<MFMapReadResult> result
                    = mapFile->readMapData(tileAt(dataBlock.first().first(), zoomLevel));
                QVERIFY(result);
                const int found = countWays(*result, way, dataBlock, expectedWayTags(way, language));
                // A way spanning several blocks comes back once per block read.
                QVERIFY2(zoomLevel >= way.minZoom ? found >= 1 : found == 0,
                         qPrintable(QStringLiteral("way %1 at zoom %2: %3").arg(way.tags.first()).arg(zoomLevel).arg(found)));
            }
        }
    }
}

void TestMFMapFile::selectors()
{
    const MapDescription map = sampleMap();
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);
    // Zoom 10 reads the whole map from one block of the low sub-file.
    const MFTile tile = tileAt(52.52, 13.38, 8);

    // At zoom 8 only the cafe and the road are visible; the other POIs start at 12 or later and
    // the river at 10. One block holds the whole map, so the road is not repeated and exact counts
    // are possible.
    const QSharedPointer<MFMapReadResult> all = mapFile->readMapData(tile);
    const QSharedPointer<MFMapReadResult> pois = mapFile->readPoiData(tile);
    const QSharedPointer<MFMapReadResult> labels = mapFile->readLabels(tile);
    QVERIFY(all && pois && labels);

    QCOMPARE(all->pois.size(), 1);
    QCOMPARE(pois->pois.size(), 1);
    // The POI selector leaves out the ways although the same block contains one.
    QVERIFY(pois->ways.isEmpty());
    QCOMPARE(all->ways.size(), 1);
    QCOMPARE(labels->ways.size(), 1);

    // At zoom 15 the unnamed track is no label carrier; the named road, the river
    // and the numbered building are.
    const MFTile upperLeft = tileAt(map.maxLatitude, map.minLongitude, 15);
    // The two corners span the whole map.
    const MFTile lowerRight = tileAt(map.minLatitude, map.maxLongitude, 15);
    const QSharedPointer<MFMapReadResult> allWays = mapFile->readMapData(upperLeft, lowerRight, MFSelector::ALL);
    const QSharedPointer<MFMapReadResult> labelWays = mapFile->readLabels(upperLeft, lowerRight);
    QVERIFY(allWays && labelWays);
    const auto hasTrack = [](const MFMapReadResult &result) {
        return std::any_of(result.ways.cbegin(), result.ways.cend(), [](const QSharedPointer<MFWay> &way) {
            return way->tags.contains(MFTag(QStringLiteral("highway=track")));
        });
    };
    // Shows that the track is there to be left out; otherwise its absence from the labels would
    // prove nothing.
    QVERIFY(hasTrack(*allWays));
    QVERIFY(!hasTrack(*labelWays));
    // An empty answer would also lack the track, so at least one label carrier is required.
    QVERIFY(!labelWays->ways.isEmpty());
    // Both reads cover the same tiles, so leaving out the ways must not change the number of POIs.
    QCOMPARE(mapFile->readPoiData(upperLeft, lowerRight)->pois.size(), allWays->pois.size());
}

void TestMFMapFile::filtersAboveBaseZoomLevel()
{
    // Four POIs in the four quarters of one base tile.
    MapDescription map;
    map.subFiles = {subFile(14, 12, 21)};
    const MFTile baseTile = tileAt(52.52, 13.38, 14);
    const MFBoundingBox box = baseTile.getBoundingBox();
    // Shares of 0.25 and 0.75 are the middles of the halves, so each POI falls in a different
    // zoom-15 tile, away from the edges.
    for (double latitudeShare : {0.25, 0.75}) {
        for (double longitudeShare : {0.25, 0.75}) {
            Poi poi;
            poi.position = {box.minLatitude + latitudeShare * box.getLatitudeSpan(),
                            box.minLongitude + longitudeShare * box.getLongitudeSpan()};
            poi.tags = QStringList{QStringLiteral("amenity=bench")};
            map.pois.append(poi);
        }
    }
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    // At the base zoom level the tile and its block cover the same area, so nothing needs
    // filtering.
    QCOMPARE(mapFile->readMapData(baseTile)->pois.size(), 4);
    // A base-zoom tile's block is read whole even for a request of a lower zoom level.
    QCOMPARE(mapFile->readMapData(tileAt(52.52, 13.38, 12))->pois.size(), 4);
    // A zoom-15 tile is a quarter of the block. The reader still has to go through all four POIs
    // and must keep only the one inside the tile.
    for (const Poi &poi : qAsConst(map.pois)) {
        const QSharedPointer<MFMapReadResult> result = mapFile->readMapData(tileAt(poi.position, 15));
        QCOMPARE(result->pois.size(), 1);
        QVERIFY(near(result->pois.first()->position, poi.position));
    }
}

void TestMFMapFile::waysWithinFilterDistance_data()
{
    QTest::addColumn<double>("metresOutside");
    QTest::addColumn<bool>("returned");

    // The two rows lie on either side of the reader's filter distance without fixing its exact
    // value.
    QTest::newRow("10 m outside") << 10.0 << true;
    QTest::newRow("100 m outside") << 100.0 << false;
}

void TestMFMapFile::waysWithinFilterDistance()
{
    QFETCH(double, metresOutside);
    QFETCH(bool, returned);

    // A tile of zoom 18 away from the edges of its zoom-16 sub-tile, so that the
    // tile bitmask lets the way through and only the distance decides.
    const MFTile subTile = tileAt(52.52, 13.38, 16);
    // Each zoom-16 tile holds 4 × 4 tiles of zoom 18; offset 1 is the second column and row. Such
    // a tile is about 93 m high here, so a way 100 m to the south lies in the last row, still
    // within the same sub-tile.
    const MFTile tile(subTile.tileX * 4 + 1, subTile.tileY * 4 + 1, 18, 256);
    const MFBoundingBox box = tile.getBoundingBox();
    // One degree of latitude is about 111320 m, so 10 m is about 0.00009°, taken south of the
    // tile's lower edge.
    const double latitude = box.minLatitude - metresOutside / 111320.0;

    MapDescription map;
    map.subFiles = {subFile(14, 12, 21)};
    // The way runs the full width of the tile at a constant latitude, which keeps its distance
    // from the tile the same along its length.
    map.ways = {line({{latitude, box.minLongitude}, {latitude, box.maxLongitude}}, {QStringLiteral("highway=path")})};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    QCOMPARE(mapFile->readMapData(tile)->ways.size(), returned ? 1 : 0);
}

void TestMFMapFile::tileBitmaskSkipsWays()
{
    const MFTile baseTile = tileAt(52.52, 13.38, 14);
    const MFBoundingBox box = baseTile.getBoundingBox();
    // The base tile has 4 × 4 sub-tiles, each 0.25 of its width and height. A tenth below the
    // northern edge is in the top row, and the shares 0.05 to 0.2 used below stay in the first
    // column.
    const double latitude = box.maxLatitude - 0.1 * box.getLatitudeSpan();

    MapDescription map;
    map.subFiles = {subFile(14, 12, 21)};
    // A way in the top-left sub-tile only.
    map.ways = {line({{latitude, box.minLongitude + 0.05 * box.getLongitudeSpan()},
                      {latitude, box.minLongitude + 0.2 * box.getLongitudeSpan()}},
                     {QStringLiteral("highway=path")})};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    // Without the distance filter only the tile bitmask keeps the way out of other sub-tiles.
    MFMapFile::wayFilterEnabled = false;
    // Multiplying the base tile's numbers by 4 gives its top-left tile two zoom levels up.
    const int inTopLeft = mapFile->readMapData(MFTile(baseTile.tileX * 4, baseTile.tileY * 4, 16, 256))->ways.size();
    const int inTopRight = mapFile->readMapData(MFTile(baseTile.tileX * 4 + 3, baseTile.tileY * 4, 16, 256))->ways.size();
    // One zoom level finer than the sub-tiles: row offset 7 is the last of 8, so the tile belongs
    // to the bottom-left sub-tile.
    const int inBottomLeft = mapFile->readMapData(MFTile(baseTile.tileX * 8, baseTile.tileY * 8 + 7, 17, 256))->ways.size();
    // Restored before the comparisons, because a failing one leaves the function at once and later
    // tests would run without the filter.
    MFMapFile::wayFilterEnabled = true;

    QCOMPARE(inTopLeft, 1);
    QCOMPARE(inTopRight, 0);
    QCOMPARE(inBottomLeft, 0);
}

void TestMFMapFile::waterFlag()
{
    MapDescription map;
    SubFile high = subFile(14, 12, 21);
    const MFTile landTile = tileAt(52.52, 13.38, 14);
    const MFTile seaTile(landTile.tileX + 1, landTile.tileY, 14, 256);
    // The mark belongs to one base tile of this sub-file; its neighbour to the west stays land.
    high.waterTiles = {qMakePair(seaTile.tileX, seaTile.tileY)};
    map.subFiles = {high};
    Poi poi;
    poi.position = {52.52, 13.38};
    poi.tags = QStringList{QStringLiteral("place=island")};
    map.pois = {poi};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    QVERIFY(mapFile->readMapData(seaTile)->isWater);
    // A zoom-15 tile inside the sea tile takes the flag of the base tile that contains it.
    QVERIFY(mapFile->readMapData(MFTile(seaTile.tileX * 2 + 1, seaTile.tileY * 2, 15, 256))->isWater);
    QVERIFY(!mapFile->readMapData(landTile)->isWater);
    // The rectangle covers one land and one sea tile, and a single land tile makes the whole
    // answer land.
    QVERIFY(!mapFile->readMapData(landTile, seaTile, MFSelector::ALL)->isWater);
    // A tile of the sub-file's zoom range outside the map examines no block: not water.
    const QSharedPointer<MFMapReadResult> outside = mapFile->readMapData(tileAt(0, 0, 14));
    // Nothing to read is not a failure: the result exists and is empty, unlike after close().
    QVERIFY(outside);
    QVERIFY(!outside->isWater);
}

void TestMFMapFile::failedWayDataBlockResumesAtRecordEnd()
{
    const MFTile tile = tileAt(52.52, 13.38, 14);
    const MFBoundingBox box = tile.getBoundingBox();
    // Turns shares of the tile into a position, counted from its south-west corner.
    const auto at = [&box](double latitudeShare, double longitudeShare) {
        return LatLon{box.minLatitude + latitudeShare * box.getLatitudeSpan(),
                      box.minLongitude + longitudeShare * box.getLongitudeSpan()};
    };

    MapDescription map;
    map.subFiles = {subFile(14, 12, 21)};
    // The first data block of the first way holds a one-node line, which the reader
    // refuses; the next way must still be read from where it starts.
    Way broken;
    // The second block is well formed, but it stands behind the refused one.
    broken.dataBlocks = {{{at(0.1, 0.1)}}, {{at(0.2, 0.2), at(0.3, 0.3)}}};
    broken.tags = QStringList{QStringLiteral("highway=footway")};
    const Way intact = line({at(0.5, 0.5), at(0.6, 0.7), at(0.8, 0.9)}, {QStringLiteral("highway=steps")});
    map.ways = {broken, intact};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    // A single warning is announced, for the one refused block.
    QTest::ignoreMessage(QtWarningMsg, "invalid number of way nodes: 1");
    const QSharedPointer<MFMapReadResult> result = mapFile->readMapData(tile);
    QVERIFY(result);
    // Only the intact way is left. The good second block of the broken way is given up with the
    // rest of its record.
    QCOMPARE(result->ways.size(), 1);
    QCOMPARE(countWays(*result, intact, intact.dataBlocks.first(), tagsOf(intact.tags)), 1);
}

void TestMFMapFile::oversizedBlockIsSkipped()
{
    MapDescription map;
    map.subFiles = {subFile(14, 12, 21)};
    Poi small;
    small.position = {52.52, 13.38};
    small.tags = QStringList{QStringLiteral("amenity=bench")};
    Poi large = small;
    // 13.38 lies in column 8800 and 13.40 in column 8801, so the two POIs are stored in separate
    // blocks.
    large.position = {52.52, 13.40};
    // 400 characters push this block above the limit of 300 bytes set below, while the other block
    // stays under it.
    large.name = QString(400, QLatin1Char('x'));
    map.pois = {small, large};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    const int maximumBufferSize = MFReadBuffer::getMaximumBufferSize();
    // Lowered after the file has been opened, so the limit meets the blocks and not the header. It
    // applies to the whole process and is restored before the first check that could leave the
    // function.
    MFReadBuffer::setMaximumBufferSize(300);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^current block size too large: ")));
    const QSharedPointer<MFMapReadResult> result
        = mapFile->readMapData(tileAt(small.position, 14), tileAt(large.position, 14), MFSelector::ALL);
    MFReadBuffer::setMaximumBufferSize(maximumBufferSize);

    QVERIFY(result);
    // The oversized block costs only its own content; the read goes on and still succeeds.
    QCOMPARE(result->pois.size(), 1);
    QVERIFY(near(result->pois.first()->position, small.position));
}

void TestMFMapFile::zoomLevelAboveFileIsClamped()
{
    MapDescription map = sampleMap();
    // Replaces both sub-files by one that ends at zoom 17, below the level asked for next.
    map.subFiles = {subFile(14, 12, 17)};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    const Poi &cafe = map.pois.first();
    // The data of zoom 17 answers for zoom 20, but the tile still has its own small area, so the
    // cafe must lie inside that area to be returned.
    const QSharedPointer<MFMapReadResult> result = mapFile->readMapData(tileAt(cafe.position, 20));
    QVERIFY(result);
    QCOMPARE(countPois(*result, cafe, expectedPoiTags(cafe, QString())), 1);
    // Below the file's zoom range the lowest sub-file answers.
    QCOMPARE(countPois(*mapFile->readMapData(tileAt(cafe.position, 5)), cafe, expectedPoiTags(cafe, QString())), 1);
}

void TestMFMapFile::longitudesNearAntimeridianAreSnapped()
{
    MapDescription map;
    // The box begins exactly at the antimeridian, so the way leaves it to the west.
    map.minLatitude = 10;
    map.maxLatitude = 10.1;
    map.minLongitude = -180;
    map.maxLongitude = -179.9;
    map.subFiles = {subFile(14, 12, 21)};
    // Node longitudes −179.99, −180.0005 (snapped to −180) and, built on the snapped
    // value, −180 − 0.0015, which lies too far out to be snapped.
    map.ways = {line({{10.05, -179.99}, {10.051, -180.0005}, {10.052, -180.002}}, {QStringLiteral("route=ferry")})};
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    // The first node lies in column 0, as 0.01 / 360 × 16384 is about 0.46.
    const QSharedPointer<MFMapReadResult> result = mapFile->readMapData(tileAt(10.05, -179.99, 14));
    QVERIFY(result);
    QCOMPARE(result->ways.size(), 1);
    const QVector<MFLatLong> &nodes = result->ways.first()->latLongs.first();
    QCOMPARE(nodes.size(), 3);
    QVERIFY(qAbs(nodes[0].longitude + 179.99) <= 1e-6);
    // The snapped node must be −180 itself, so no tolerance is given.
    QCOMPARE(nodes[1].longitude, -180.0);
    // Nodes are stored as differences. The step from −180.0005 to −180.002 is −0.0015, and added
    // to the snapped −180 it gives −180.0015, not the −180.002 that was written.
    QVERIFY(qAbs(nodes[2].longitude + 180.0015) <= 1e-6);
}

void TestMFMapFile::boundaryOnTileEdges_data()
{
    // The box in degrees and the expected block grid (columns, rows) of the sub-files
    // with base zoom levels 14 and 8. The header stores the box in microdegrees; an
    // eastern or southern edge on a tile edge belongs to the tile beyond it, which
    // adds a column or row.
    QTest::addColumn<double>("south");
    QTest::addColumn<double>("west");
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    // Width and height of the block grid, packed in a QPoint.
    QTest::addColumn<QPoint>("blocks14");
    QTest::addColumn<QPoint>("blocks8");

    // 0° and 1.40625° are tile edges at both base zoom levels, exact in microdegrees.
    QTest::newRow("south and east on edges") << 0.0 << 0.5 << 0.5 << 1.40625 << QPoint(43, 24) << QPoint(2, 2);
    // At zoom 14 the western edge 0.5° is in column 8214 and the eastern one just short of 8256,
    // so 8214 to 8255 make 42 columns. With the edge exactly on 1.40625° column 8256 joins them,
    // hence 43 in the row before.
    QTest::newRow("just inside south and east") << 1e-6 << 0.5 << 0.5 << 1.406249 << QPoint(42, 23) << QPoint(1, 1);
    QTest::newRow("just outside south and east") << -1e-6 << 0.5 << 0.5 << 1.406251 << QPoint(43, 24) << QPoint(2, 2);
    // A northern or western edge on a tile edge adds nothing, because the tile that starts there
    // is the one inside the box. Column 8192 to column 8232 make 41.
    QTest::newRow("north and west on edges") << -0.5 << 0.0 << 0.0 << 0.9 << QPoint(41, 23) << QPoint(1, 1);
    QTest::newRow("just inside north and west") << -0.5 << 1e-6 << -1e-6 << 0.9 << QPoint(41, 23) << QPoint(1, 1);
    // One microdegree beyond the edge is enough to take in column 8191 and row 8191, so both
    // counts grow by one.
    QTest::newRow("just outside north and west") << -0.5 << -1e-6 << 1e-6 << 0.9 << QPoint(42, 24) << QPoint(2, 2);

    // Edges of zoom-14 tiles that microdegrees cannot hold: the stored edge lands on
    // one side or the other. West 13.38134765625 rounds east of its edge, east
    // 13.46923828125 rounds west of its edge and 13.4912109375 east of it; west
    // 13.4033203125 rounds west of its edge, moving the grid one column west.
    const auto edges = [](int southY, int westX, int northY, int eastX) -> QTestData & {
        return QTest::addRow("tile edges %d, %d, %d, %d", southY, westX, northY, eastX)
            << MFMercatorProjection::tileYToLatitude(southY, 14) << MFMercatorProjection::tileXToLongitude(westX, 14)
            << MFMercatorProjection::tileYToLatitude(northY, 14) << MFMercatorProjection::tileXToLongitude(eastX, 14);
    };
    // West stays in column 8801 and east falls back to 8804, which gives 4 columns; rows 5371 to
    // 5376 give 6. At zoom 8, 64 tiles make one: the columns all fall in 137, the rows in 83 and
    // 84.
    edges(5376, 8801, 5371, 8805) << QPoint(4, 6) << QPoint(1, 2);
    // East now rounds beyond its edge into column 8806, giving 6 columns. The 7 rows are 5370 to
    // 5376: the southern edge rounds to the north side of row 5377.
    edges(5377, 8801, 5370, 8806) << QPoint(6, 7) << QPoint(1, 2);
    // West rounds back into column 8801, so 8801 to 8806 again make 6 columns, although the edge
    // asked for is that of 8802.
    edges(5374, 8802, 5368, 8806) << QPoint(6, 7) << QPoint(1, 1);
}

void TestMFMapFile::boundaryOnTileEdges()
{
    QFETCH(double, south);
    QFETCH(double, west);
    QFETCH(double, north);
    QFETCH(double, east);
    QFETCH(QPoint, blocks14);
    QFETCH(QPoint, blocks8);

    MapDescription map;
    map.minLatitude = south;
    map.minLongitude = west;
    map.maxLatitude = north;
    map.maxLongitude = east;
    map.subFiles = {subFile(8, 0, 11), subFile(14, 12, 21)};
    // A POI on each corner of the box as stored and one in its middle; a way along its diagonal.
    const auto stored = [](double degrees) { return std::round(degrees * 1e6) / 1e6; };
    // The corners are rounded to microdegrees first, so that the POIs lie exactly on the box as
    // the file holds it and not a fraction outside.
    const QVector<LatLon> positions = {{stored(south), stored(west)}, {stored(south), stored(east)},
                                       {stored(north), stored(west)}, {stored(north), stored(east)},
                                       {stored((south + north) / 2), stored((west + east) / 2)}};
    for (const LatLon &position : positions) {
        Poi poi;
        poi.position = position;
        poi.tags = QStringList{QStringLiteral("amenity=bench")};
        map.pois.append(poi);
    }
    // From the south-west corner to the north-east one.
    map.ways = {line({positions[0], positions[3]}, {QStringLiteral("highway=path")})};

    // Made before the file is opened, so that warnings about the header are recorded too.
    WarningRecorder warnings;
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    for (const auto &[baseZoomLevel, blocks] : {qMakePair(14, blocks14), qMakePair(8, blocks8)}) {
        const QSharedPointer<MFSubFileParameter> parameter
            = mapFile->getMapFileHeader()->getSubFileParameter(baseZoomLevel);
        QVERIFY(parameter);
        QCOMPARE(parameter->baseZoomLevel, baseZoomLevel);
        // Checks the grid the reader derived from the stored box, on which the finding of blocks
        // depends.
        QCOMPARE(QPoint(int(parameter->blocksWidth), int(parameter->blocksHeight)), blocks);

        // Every base tile of the grid and the ring around it, one by one.
        QVector<int> found(positions.size());
        int waysFound = 0;
        // The ring lies outside the grid. Its tiles must still give a result, but none that
        // repeats a POI. For a grid of 43 by 24 blocks this makes 45 × 26 = 1170 reads.
        for (qint64 y = parameter->boundaryTileTop - 1; y <= parameter->boundaryTileBottom + 1; ++y) {
            for (qint64 x = parameter->boundaryTileLeft - 1; x <= parameter->boundaryTileRight + 1; ++x) {
                const QSharedPointer<MFMapReadResult> result
                    = mapFile->readMapData(MFTile(int(x), int(y), baseZoomLevel, 256));
                QVERIFY2(result, qPrintable(QStringLiteral("tile %1/%2 at zoom %3").arg(x).arg(y).arg(baseZoomLevel)));
                for (const QSharedPointer<MFPointOfInterest> &poi : qAsConst(result->pois)) {
                    for (int index = 0; index < positions.size(); ++index)
                        found[index] += near(poi->position, positions[index]);
                }
                waysFound += result->ways.size();
            }
        }
        // Each POI turns up once over the whole walk. A miss would mean that a POI on an edge was
        // lost, a second find that two blocks claim it.
        QCOMPARE(found, QVector<int>(positions.size(), 1));
        // The diagonal crosses several blocks and may be returned for each of them, so only a
        // lower bound can be given.
        QVERIFY(waysFound >= 1);
    }
    // The walk beyond the grid must not make the reader complain either.
    QCOMPARE(warnings.warnings(), QStringList());
}

void TestMFMapFile::readsAfterCloseYieldNothing()
{
    const MapDescription map = sampleMap();
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);
    const MFTile tile = tileAt(map.pois.first().position, 14);
    // Shows that the tile was readable, so that the nulls below come from closing.
    QVERIFY(mapFile->readMapData(tile));

    mapFile->close();
    QVERIFY(!mapFile->readMapData(tile));
    QVERIFY(!mapFile->readPoiData(tile));
    // The header information outlives the file.
    QVERIFY(mapFile->getMapFileInfo());
    QVERIFY(mapFile->supportsTile(tile));
}

void TestMFMapFile::fileIsReleasedOnThreadWithoutEventLoop()
{
    const MapDescription map = sampleMap();
    const QString path = dir.filePath(QStringLiteral("worker.map"));
    QVERIFY(writeFile(map, path));

    // As on a tile provider thread: the file is made, read and closed on a thread
    // that never runs an event loop, so a deferred deletion would never happen.
    bool readOnWorker = false;
    bool releasedAtClose = false;
    bool releasedAtDestruction = false;
    JoiningThread worker([&]() {
        bool released = false;
        auto *file = new QFile(path);
        // Without a receiver object the function runs directly on the thread that destroys the
        // file, so no event loop is needed to notice it.
        QObject::connect(file, &QObject::destroyed, [&released]() { released = true; });
        {
            MFMapFile mapFile(file, QString());
            readOnWorker = mapFile.openFile() && mapFile.readMapData(tileAt(map.pois.first().position, 14));
            mapFile.close();
            // Noted while mapFile still exists, so it is close() and not the destructor that
            // deleted the file.
            releasedAtClose = released;
        }
        // Reset for the second round, where close() is not called and the destructor alone has to
        // delete the file.
        released = false;
        auto *unclosedFile = new QFile(path);
        QObject::connect(unclosedFile, &QObject::destroyed, [&released]() { released = true; });
        {
            MFMapFile mapFile(unclosedFile, QString());
            mapFile.openFile();
        }
        releasedAtDestruction = released;
    });
    // The flags are plain variables written by the worker, so they may be read only after the
    // join. The checks also stand here because QVERIFY would merely leave the worker's function.
    worker.join();

    QVERIFY(readOnWorker);
    QVERIFY(releasedAtClose);
    QVERIFY(releasedAtDestruction);
}

void TestMFMapFile::openFailures()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error opening file for reading: .*missing.map$")));
    MFMapFile missing(new QFile(dir.filePath(QStringLiteral("missing.map"))), QString());
    QVERIFY(!missing.openFile());
    // After a failed opening there is no header to report, and reading gives null instead of using
    // the file.
    QVERIFY(!missing.getMapFileInfo());
    QVERIFY(!missing.readMapData(MFTile(0, 0, 0, 256)));

    // A null file is accepted by the constructor and reported as a failure by openFile().
    MFMapFile withoutFile(nullptr, QString());
    QVERIFY(!withoutFile.openFile());
}

void TestMFMapFile::storeInformation()
{
    MapDescription map = sampleMap();
    // The empty part in the middle must be kept as an empty string, so the list has three entries.
    map.languagesPreference = QStringLiteral("en,,de");
    const QSharedPointer<MFMapFile> mapFile = open(map);
    QVERIFY(mapFile);

    QCOMPARE(mapFile->getMapLanguages(), QStringList({QStringLiteral("en"), QString(), QStringLiteral("de")}));
    // The sample map sets neither a start position nor a start zoom level, so the centre of the
    // box and 0 are expected.
    QCOMPARE(mapFile->startPosition(), mapFile->boundingBox().getCenterPoint());
    QCOMPARE(mapFile->startZoomLevel(), 0);
    QVERIFY(mapFile->supportsTile(tileAt(52.52, 13.38, 12)));
    QVERIFY(!mapFile->supportsTile(tileAt(48.0, 2.0, 12)));
    // One file has one timestamp, whichever tile is asked about.
    QCOMPARE(mapFile->getDataTimestamp(tileAt(52.52, 13.38, 12)), mapFile->getDataTimestamp(MFTile(0, 0, 0, 256)));

    QTest::ignoreMessage(QtWarningMsg, "upperLeft tile must be above and left of lowerRight tile");
    // Column 5 is to the right of column 4, so the corners are in the wrong order even though the
    // rows agree.
    QVERIFY(!mapFile->readMapData(MFTile(5, 5, 12, 256), MFTile(4, 5, 12, 256), MFSelector::ALL));

    // Changes the range the store reports to others, here from 0 to 21 down to 13 to 16.
    mapFile->restrictToZoomRange(13, 16);
    QCOMPARE(mapFile->getMapFileInfo()->zoomLevelMin, 13);
    QCOMPARE(mapFile->getMapFileInfo()->zoomLevelMax, 16);
    // Reads keep the file's own zoom range.
    QCOMPARE(mapFile->readMapData(tileAt(map.pois.first().position, 5))->pois.size(), 1);

    // A preference of blanks only gives an empty list, not a list with one blank language.
    map.languagesPreference = QStringLiteral("  ");
    map.hasStartPosition = true;
    map.startPosition = {52.51, 13.39};
    map.startZoomLevel = 15;
    // Opened from a new file, as the first map is still open. This one sets its start values,
    // which must take precedence over the centre and 0 seen above.
    const QSharedPointer<MFMapFile> other = open(map);
    QVERIFY(other);
    QVERIFY(other->getMapLanguages().isEmpty());
    QVERIFY(near(other->startPosition(), map.startPosition));
    QCOMPARE(other->startZoomLevel(), 15);
}

QTEST_GUILESS_MAIN(TestMFMapFile)
#include "tst_mfmapfile.moc"
