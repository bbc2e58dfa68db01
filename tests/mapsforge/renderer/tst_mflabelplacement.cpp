// Labels along ways, label selection, the memory of labels across tile borders, and the canvas rasterer.
#include "MFBoundingBox.h"
#include "MFCanvasRasterer.h"
#include "MFCircleContainer.h"
#include "MFGraphicFactory.h"
#include "MFLayerUtil.h"
#include "MFMercatorProjection.h"
#include "MFPolylineContainer.h"
#include "MFRenderContext.h"
#include "MFRenderContextUtils.h"
#include "MFShapePaintContainer.h"
#include "MFSymbolContainer.h"
#include "MFTilePosition.h"
#include "MFTileDependencies.h"
#include "MFWayDecorator.h"
#include "MFWayTextContainer.h"
#include "RecordingGraphics.h"

#include <QtTest>

using Label = QSharedPointer<MFMapElementContainer>;
using Points = QVector<MFPoint>;
// Table columns hold their values in QVariant, so addColumn and QFETCH need this type declared to
// Qt's meta-type system. The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Points)

namespace {

// The bitmap is 10 × 10 and centred on the anchor, so a label at (100, 100) covers 95 to 105 both
// ways. Two such labels overlap when their anchors are less than 10 apart in x and in y; the
// distances in the tests below are chosen from that.
Label box(double x, double y, int priority, MFDisplay::Display display = MFDisplay::IFSPACE)
{
    return Label(new MFSymbolContainer(MFPoint(x, y), display, priority,
                                       QSharedPointer<MFBitmap>(new SizedBitmap(10, 10)), 0, true));
}

/** The anchor x of each label, for straight ways along the x axis. */
QList<double> anchorsX(const QList<Label> &labels)
{
    // Rounded to three decimals because the lists are then compared for exact equality, where a
    // tiny floating-point error in a placement would fail the row.
    QList<double> xs;
    for (const Label &label : labels)
        xs << std::round(label->getPoint().x * 1000) / 1000;
    return xs;
}

/** A graphic factory that hands out the recording canvas, path and matrix. */
class RecordingFactory : public MFGraphicFactory
{
public:
    // Methods whose products these tests do not look at return null or 0. Code under test that
    // begins to use such a product needs a real object here.
    QSharedPointer<MFBitmap> createBitmap(int, int, bool) override { return {}; }
    // Hands out the same canvas on each call, so a test can read from canvas->calls what a
    // rasterer painted. The record builds up across steps, which is why the tests clear it in
    // between.
    QSharedPointer<MFCanvas> createCanvas() override { return canvas; }
    int createColor(MFColor::Color) override { return 0; }
    int createColor(int, int, int, int) override { return 0; }
    // Unlike the canvas, matrices, paints and paths are new on each call, so nothing recorded in
    // one is carried over into the next drawing.
    QSharedPointer<MFMatrix> createMatrix() override { return QSharedPointer<MFMatrix>(new RecordingMatrix); }
    QSharedPointer<MFPaint> createPaint() override { return QSharedPointer<MFPaint>(new FixedPaint); }
    QSharedPointer<MFPaint> createPaint(const QSharedPointer<MFPaint> &) override { return createPaint(); }
    QSharedPointer<MFPath> createPath() override { return QSharedPointer<MFPath>(new RecordingPath); }
    QSharedPointer<MFPointTextContainer> createPointTextContainer(const MFPoint &, MFDisplay::Display, int,
                                                                  const QString &, const QSharedPointer<MFPaint> &,
                                                                  const QSharedPointer<MFPaint> &,
                                                                  const QSharedPointer<MFSymbolContainer> &,
                                                                  MFPosition::Position, int) override
    {
        return {};
    }
    QSharedPointer<MFBitmap> createResourceBitmap(QIODevice *, unsigned int) override { return {}; }
    QSharedPointer<MFTileBitmap> createTileBitmap(QIODevice *, int, bool) override { return {}; }
    QSharedPointer<MFTileBitmap> createTileBitmap(int, bool) override { return {}; }
    QIODevice *platformSpecificSources(const QString &, const QString &) override { return nullptr; }
    QSharedPointer<MFBitmap> renderSvg(QIODevice *, float, int, int, int, unsigned int) override { return {}; }

    QSharedPointer<RecordingCanvas> canvas{new RecordingCanvas};
};

// Pairs a polyline with a paint of the given colour. The canvas writes that colour after a '#' in
// its record, so the colour serves as the name of the order. With empty points the result is just
// a carrier for the paint, as drawPath is used further down.
QSharedPointer<MFShapePaintContainer> order(const Points &points, int color, float dy = 0)
{
    const MFTile tile(0, 0, 1, 256);
    return QSharedPointer<MFShapePaintContainer>(new MFShapePaintContainer(
        QSharedPointer<MFShapeContainer>(new MFPolylineContainer(points, tile, tile, {})),
        QSharedPointer<MFPaint>(new FixedPaint(color)), dy));
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without the suffix, which then runs once for each
// row; renaming one of the pair without the other breaks the link.
class TestMFLabelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void symbolsAlongWays_data();
    void symbolsAlongWays();
    void namesAlongWays_data();
    void namesAlongWays();
    void collisionFreeSelection();
    void equalPriorityTiesAreFixed();
    void tileDependencies();
    void tileDependenciesAreBoundedPerZoomLevel();
    void tileRanges();
    void rasterPaintsInLayerAndLevelOrder();
    void rasterGeometryAndBackgrounds();
};

// The rows rely on the values passed in symbolsAlongWays(): 30 pixels before the first symbol and
// 200 between symbols. On 500 pixels that gives 30, 230 and 430, with 70 pixels left after the
// last one.
void TestMFLabelPlacement::symbolsAlongWays_data()
{
    QTest::addColumn<Points>("way");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("500 long") << Points{MFPoint(0, 0), MFPoint(500, 0)} << true << QList<double>{30, 230, 430};
    // A third symbol at 430 would have exactly 30 pixels left to the end of the way. The row pins
    // this limit: exactly 30 is not enough, so only two are placed.
    QTest::newRow("460 long") << Points{MFPoint(0, 0), MFPoint(460, 0)} << true << QList<double>{30, 230};
    QTest::newRow("once") << Points{MFPoint(0, 0), MFPoint(500, 0)} << false << QList<double>{30};
    // The first segment of 20 pixels is too short for a symbol. The start distance counts anew
    // from its end, so the symbol is expected at 20 + 30 = 50 and not 30 pixels from the start of
    // the way.
    QTest::newRow("short first segment") << Points{MFPoint(0, 0), MFPoint(20, 0), MFPoint(100, 0)} << true
                                         << QList<double>{50};
    // A single point makes no segment, so the result must be empty, not a symbol at the point.
    QTest::newRow("one point") << Points{MFPoint(0, 0)} << true << QList<double>{};
}

void TestMFLabelPlacement::symbolsAlongWays()
{
    QFETCH(Points, way);
    QFETCH(bool, repeat);
    QFETCH(QList<double>, expected);
    QList<Label> labels;
    // Rendering adds to the list passed last, which is why it starts out empty for each row.
    MFWayDecorator::renderSymbol(QSharedPointer<MFBitmap>(new SizedBitmap(8, 8)), MFDisplay::IFSPACE, 3, 0, true,
                                 repeat, 200, 30, true, {way}, labels);
    QCOMPARE(anchorsX(labels), expected);
    // The ways run along the x axis from left to right, so the angle of a symbol that follows them
    // is 0.
    for (const Label &label : qAsConst(labels))
        QCOMPARE(static_cast<MFSymbolContainer *>(label.data())->getTheta(), 0.0f);
}

void TestMFLabelPlacement::namesAlongWays_data()
{
    // The name is 6 × 4 = 24 pixels wide; with repeatStart 10 a segment needs 34 pixels.
    QTest::addColumn<Points>("way");
    // Each expected string holds the start and the end of one name. A name is centred on its
    // segment: 34 pixels from 10 to 44 leave 34 - 24 = 10 over, 5 on each side, hence 15 to 39.
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("exactly long enough") << Points{MFPoint(10, 50), MFPoint(44, 50)} << false
                                         << QStringList{"15,50 39,50"};
    QTest::newRow("one pixel short") << Points{MFPoint(10, 50), MFPoint(43, 50)} << false << QStringList{};
    // The way runs from 144 down to 100, yet the name starts at the smaller x so that it reads
    // from left to right. The 44 pixels leave 20 over, so it spans 110 to 134.
    QTest::newRow("right to left") << Points{MFPoint(144, 50), MFPoint(100, 50)} << false
                                   << QStringList{"110,50 134,50"};
    // Only the part inside the tile, 0 to 60, counts. The name is centred on that part: (60 - 24)
    // / 2 = 18, so 18 to 42. Centred on the whole way it would lie at negative x.
    QTest::newRow("clipped to the tile") << Points{MFPoint(-100, 20), MFPoint(60, 20)} << false
                                         << QStringList{"18,20 42,20"};
    QTest::newRow("outside the tile") << Points{MFPoint(300, 20), MFPoint(400, 20)} << false << QStringList{};
    // Each segment is 40 long and leaves 8 on either side of a name. After the first name the gap
    // of 90 takes up the second and third segments, 80 pixels, and runs out within the fourth,
    // which carries the next name at 120 + 8.
    QTest::newRow("repeated after the gap")
        << Points{MFPoint(0, 10), MFPoint(40, 10), MFPoint(80, 10), MFPoint(120, 10), MFPoint(160, 10)} << true
        << QStringList{"8,10 32,10", "128,10 152,10"};
}

void TestMFLabelPlacement::namesAlongWays()
{
    QFETCH(Points, way);
    QFETCH(bool, repeat);
    QFETCH(QStringList, expected);
    // Passed as both corners of the area, so names may be placed on this one tile alone: absolute
    // pixels 0 to 256 in x and y. That is why a way starting at x = 300 gets none.
    const MFTile tile(0, 0, 2, 256);
    QList<Label> labels;
    MFWayDecorator::renderText(tile, tile, QStringLiteral("Main"), MFDisplay::IFSPACE, 1, 0,
                               QSharedPointer<MFPaint>(new FixedPaint(int(0xff000000), 1)),
                               QSharedPointer<MFPaint>(new FixedPaint(int(0xffffffff), 6)), repeat, 90, 10, false,
                               {way}, labels);
    QStringList found;
    // Start and end go into one string in their own order, so a name placed the wrong way round
    // fails as well as one at the wrong spot.
    for (const Label &label : qAsConst(labels)) {
        const auto *text = static_cast<MFWayTextContainer *>(label.data());
        found << QStringLiteral("%1,%2 %3,%4")
                     .arg(text->getPoint().x).arg(text->getPoint().y).arg(text->getEnd().x).arg(text->getEnd().y);
    }
    QCOMPARE(found, expected);
}

void TestMFLabelPlacement::collisionFreeSelection()
{
    QList<Label> empty;
    QVERIFY(MFLayerUtil::collisionFreeOrdered(empty).isEmpty());

    // The boxes cover 95 to 105 and 100 to 110 in x, so they clash and only one can stay. Both
    // input orders are tried, since priority has to decide and not the place in the list.
    const Label low = box(100, 100, 5);
    const Label high = box(105, 100, 10);
    for (QList<Label> input : {QList<Label>{low, high}, QList<Label>{high, low}}) {
        QCOMPARE(MFLayerUtil::collisionFreeOrdered(input), QList<Label>{high});
        // The selection also sorts the list it is given, highest priority first. Callers see their
        // own list reordered, so each pass of the loop works on a copy.
        QCOMPARE(input, (QList<Label>{high, low}));
    }

    // An ALWAYS label stays although it overlaps a label of higher priority, and it does not push
    // that one out either. It comes second in the result because the result follows priority.
    const Label always = box(100, 100, 1, MFDisplay::ALWAYS);
    QList<Label> withAlways{always, high};
    QCOMPARE(MFLayerUtil::collisionFreeOrdered(withAlways), (QList<Label>{high, always}));

    // Of two clashing labels of equal priority the first made is kept, every time.
    const Label first = box(200, 200, 4);
    const Label second = box(204, 200, 4);
    QList<Label> equal{first, second};
    QCOMPARE(MFLayerUtil::collisionFreeOrdered(equal), QList<Label>{first});
}

void TestMFLabelPlacement::equalPriorityTiesAreFixed()
{
    // Forty labels of one priority over one another, among labels of others: the first made wins,
    // whatever came before it. A few labels could not tell this from an order kept by chance (a plain
    // sort keeps up to sixteen in place).
    QList<Label> clashing;
    // The forty labels of priority 4 lie between x = 100 and 107.8. With boxes 10 wide, even the
    // outermost two overlap, so exactly one can survive. The others stand 20 apart at y = 300,
    // clear of each other and of the group, and exist to make the sort move labels about.
    for (int index = 0; index < 40; ++index)
        clashing << box(100 + 0.2 * index, 100, 4) << box(300 + 20 * index, 300, index % 3 == 0 ? 9 : 1);
    // Each step of two brings another label of the clashing group to the front, since the group
    // sits at the even places. What decides a tie is therefore the place in the input list, not
    // when the object was constructed.
    for (int rotation = 0; rotation < clashing.size(); rotation += 2) {
        QList<Label> input = clashing.mid(rotation) + clashing.mid(0, rotation);
        const Label first = input.first();
        const QList<Label> kept = MFLayerUtil::collisionFreeOrdered(input);
        QCOMPARE(std::count_if(kept.cbegin(), kept.cend(), [](const Label &label) { return label->getPriority() == 4; }), 1);
        QVERIFY(kept.contains(first));
    }
    // Apart, all stay, in the order made.
    QList<Label> apart{box(0, 0, 4), box(50, 0, 4), box(100, 0, 4), box(150, 0, 4), box(200, 0, 4)};
    // Copied beforehand because the call below may reorder its argument; comparing with the
    // argument itself would prove nothing.
    const QList<Label> made = apart;
    QCOMPARE(MFLayerUtil::collisionFreeOrdered(apart), made);

    // Drawn by anchor, x first, then y, however the set hands them out.
    const QSharedPointer<RecordingFactory> factory(new RecordingFactory);
    MFCanvasRasterer rasterer(factory);
    // The side of the bitmap tells the labels apart in the record, where a label appears only as
    // "bitmap 5x5" and the like. The anchors do not appear there.
    const auto symbol = [](double x, double y, int side) {
        return Label(new MFSymbolContainer(MFPoint(x, y), MFDisplay::ALWAYS, 2,
                                           QSharedPointer<MFBitmap>(new SizedBitmap(side, side)), 0, true));
    };
    QList<Label> labels{symbol(5, 5, 1), symbol(1, 9, 2), symbol(5, 1, 3), symbol(3, 3, 4), symbol(1, 2, 5)};
    for (int rotation = 0; rotation < labels.size(); ++rotation) {
        factory->canvas->calls.clear();
        const QList<Label> input = labels.mid(rotation) + labels.mid(0, rotation);
        // A QSet has no defined order, so the rasterer has to sort by itself. All five share
        // priority 2, which leaves the anchor to decide: (1,2), (1,9), (3,3), (5,1), (5,5), that
        // is sides 5, 2, 4, 3, 1.
        rasterer.drawMapElements(QSet<Label>(input.cbegin(), input.cend()), MFTile(0, 0, 1, 256));
        QCOMPARE(factory->canvas->calls,
                 QStringList({"bitmap 5x5", "bitmap 2x2", "bitmap 4x4", "bitmap 3x3", "bitmap 1x1"}));
    }
}

void TestMFLabelPlacement::tileDependencies()
{
    MFTileDependencies dependencies;
    const MFTile a(10, 10, 12, 256);
    const MFTile b(11, 10, 12, 256);
    const MFTile c(10, 11, 12, 256);
    const Label label = box(1, 1, 1);

    // Asking about or removing a tile that was never added has to be harmless: the first gives an
    // empty result, the second does nothing.
    QVERIFY(dependencies.getOverlappingElements(a, b).isEmpty());
    dependencies.removeTileData(a);

    // The same label added twice for one pair of tiles is held once, so a tile drawn again does
    // not pile up copies. Removing with two tiles forgets just that pair; removing with one
    // forgets the labels it passed to any neighbour.
    dependencies.addOverlappingElement(a, b, label);
    dependencies.addOverlappingElement(a, b, label);
    dependencies.addOverlappingElement(a, c, label);
    QCOMPARE(dependencies.getOverlappingElements(a, b).size(), 1);
    dependencies.removeTileData(a, b);
    QVERIFY(dependencies.getOverlappingElements(a, b).isEmpty());
    QCOMPARE(dependencies.getOverlappingElements(a, c).size(), 1);
    dependencies.removeTileData(a);
    QVERIFY(dependencies.getOverlappingElements(a, c).isEmpty());

    dependencies.addTileInProgress(a);
    QVERIFY(dependencies.isTileInProgress(a));
    // Zoom level and tile size are part of a tile's identity: the same column and row at zoom 13,
    // or with 512 pixels, is another tile.
    QVERIFY(!dependencies.isTileInProgress(MFTile(10, 10, 13, 256)));
    QVERIFY(!dependencies.isTileInProgress(MFTile(10, 10, 12, 512)));
    dependencies.removeTileInProgress(a);
    QVERIFY(!dependencies.isTileInProgress(a));

    dependencies.addTileInProgress(a);
    dependencies.addOverlappingElement(a, b, label);
    // Clearing empties both records, the tiles in progress and the labels kept for their
    // neighbours.
    dependencies.clear();
    QVERIFY(!dependencies.isTileInProgress(a));
    QVERIFY(dependencies.getOverlappingElements(a, b).isEmpty());
}

void TestMFLabelPlacement::tileDependenciesAreBoundedPerZoomLevel()
{
    // Room for two tiles per zoom level. Adding first, second, first and third at zoom 14 leaves
    // second as the oldest, so it is the one dropped.
    MFTileDependencies dependencies(2);
    const MFTile first(1, 1, 14, 256), second(2, 1, 14, 256), third(3, 1, 14, 256);
    const MFTile otherZoom(1, 1, 15, 256);
    dependencies.addTileInProgress(first);
    dependencies.addOverlappingElement(first, second, box(1, 1, 1));
    dependencies.addTileInProgress(otherZoom);
    dependencies.addTileInProgress(second);
    dependencies.addTileInProgress(first); // drawn again: now the most recent
    dependencies.addTileInProgress(third);

    // The least recently drawn tile of the zoom level is forgotten with its labels.
    QVERIFY(!dependencies.isTileInProgress(second));
    QVERIFY(dependencies.isTileInProgress(first));
    QVERIFY(dependencies.isTileInProgress(third));
    QCOMPARE(dependencies.tilesInProgressCount(14), 2);
    // Adding first again renewed its age without losing the label stored for it. The next addition
    // makes first the oldest, and this time its label goes too.
    QCOMPARE(dependencies.getOverlappingElements(first, second).size(), 1);
    dependencies.addTileInProgress(second);
    QVERIFY(!dependencies.isTileInProgress(first));
    QVERIFY(dependencies.getOverlappingElements(first, second).isEmpty());
    // Other zoom levels keep their own count.
    QVERIFY(dependencies.isTileInProgress(otherZoom));
}

void TestMFLabelPlacement::tileRanges()
{
    const MFTile tile(5, 6, 10, 256);
    // Both corners are included, so equal corners give one tile. A right edge left of the left
    // edge, 4 before 5, gives an empty set.
    QCOMPARE(getTiles(tile, tile), QSet<MFTile>{tile});
    QVERIFY(getTiles(MFTile(5, 6, 10, 256), MFTile(4, 6, 10, 256)).isEmpty());

    // A box over 2 × 2 tiles, row by row.
    const MFBoundingBox boundingBox(MFMercatorProjection::tileYToLatitude(7, 10) + 0.01,
                                    MFMercatorProjection::tileXToLongitude(5, 10) + 0.01,
                                    MFMercatorProjection::tileYToLatitude(5, 10) - 0.01,
                                    MFMercatorProjection::tileXToLongitude(7, 10) - 0.01);
    // The corners are moved 0.01 degrees inwards so the box does not touch a third row or column.
    // Rows this near the pole are only about 0.03 degrees high, so a much larger margin would lose
    // a row.
    const QList<MFTilePosition> positions = MFLayerUtil::getTilePositions(boundingBox, 10, MFPoint(1000, 1000), 256);
    QCOMPARE(positions.size(), 4);
    QCOMPARE(positions.at(0).tile, MFTile(5, 5, 10, 256));
    QCOMPARE(positions.at(1).tile, MFTile(6, 5, 10, 256));
    QCOMPARE(positions.at(2).tile, MFTile(5, 6, 10, 256));
    // The point of a position is the tile's own pixel origin less the origin passed in: 6 × 256 -
    // 1000 = 536 for both axes.
    QCOMPARE(positions.at(3).point, MFPoint(6 * 256 - 1000, 6 * 256 - 1000));
    QCOMPARE(MFLayerUtil::getTiles(boundingBox, 10, 256).size(), 4);
}

void TestMFLabelPlacement::rasterPaintsInLayerAndLevelOrder()
{
    const QSharedPointer<RecordingFactory> factory(new RecordingFactory);
    MFCanvasRasterer rasterer(factory);
    const QSharedPointer<MFRenderContext> context(new MFRenderContext);
    // Six lists per layer give levels 0 to 5, so the level 5 used below is the highest allowed.
    context->ways = MFRenderContextUtils::createWayLists(6);
    // The layer has to be set first, since adding goes to whichever layer is current. The orders
    // are added with layer 1 before layer 0, so painting in the order of adding would fail.
    const auto add = [&](int layer, int level, int color) {
        MFRenderContextUtils::setDrawingLayers(*context, layer);
        MFRenderContextUtils::addToCurrentDrawingLayer(*context, level, order({MFPoint(0, 0), MFPoint(1, 1)}, color));
    };
    add(1, 0, 0x10);
    add(0, 5, 0x05);
    add(0, 0, 0x01);
    add(0, 0, 0x02);
    rasterer.drawWays(context);
    QStringList colours;
    // Keeps only what follows the '#', the colour in hexadecimal without leading zeros, so 0x05
    // reads "5".
    for (const QString &call : qAsConst(factory->canvas->calls))
        colours << call.section(QLatin1Char('#'), 1);
    // Within a level the order added second goes first (under the first); then levels, then layers.
    QCOMPARE(colours, QStringList({"2", "1", "5", "10"}));

    // Labels from the lowest priority up.
    factory->canvas->calls.clear();
    const QSharedPointer<MFBitmap> bitmap5(new SizedBitmap(5, 5)), bitmap1(new SizedBitmap(1, 1)),
        bitmap3(new SizedBitmap(3, 3));
    rasterer.drawMapElements({Label(new MFSymbolContainer(MFPoint(0, 0), MFDisplay::ALWAYS, 5, bitmap5, 0, true)),
                              Label(new MFSymbolContainer(MFPoint(0, 0), MFDisplay::ALWAYS, 1, bitmap1, 0, true)),
                              Label(new MFSymbolContainer(MFPoint(0, 0), MFDisplay::ALWAYS, 3, bitmap3, 0, true))},
                             MFTile(0, 0, 1, 256));
    QCOMPARE(factory->canvas->calls, QStringList({"bitmap 1x1", "bitmap 3x3", "bitmap 5x5"}));
}

void TestMFLabelPlacement::rasterGeometryAndBackgrounds()
{
    const QSharedPointer<RecordingFactory> factory(new RecordingFactory);
    MFCanvasRasterer rasterer(factory);
    QStringList &calls = factory->canvas->calls;

    // A colour with alpha 0 must not reach the canvas at all, while alpha 1, the faintest visible
    // one, must.
    rasterer.fill(0x00ffffff);
    QVERIFY(calls.isEmpty());
    rasterer.fill(0x01ffffff);
    QCOMPARE(calls, QStringList{"fill #1ffffff"});

    calls.clear();
    // Fractions are cut off: left 10.7 becomes 10, width 256 - 10.7 = 245.3 becomes 245 and height
    // 200.2 becomes 200. The clip leaves out the rectangle, so the fill covers only what lies
    // around it, and resetting the clip keeps later drawing whole.
    rasterer.fillOutsideAreas(int(0xffdedbd5), MFRectangle(10.7, 0, 256, 200.2));
    QCOMPARE(calls, QStringList({"clip difference 10 0 245 200", "fill #ffdedbd5", "reset clip"}));

    // The first point keeps its fraction, the others are rounded down; short lists are skipped.
    calls.clear();
    // Points left of or above the tile are rounded down too, as the neighbouring tile sees them.
    rasterer.drawPath(order({}, 0x7), {{MFPoint(1.5, 2.5), MFPoint(10.9, 20.9), MFPoint(-0.5, -3.2)}, {MFPoint(3, 3)}},
                      0);
    QCOMPARE(calls, QStringList{"path M1.5,2.5 L10,20 L-1,-4 #7"});

    calls.clear();
    // A circle loses its fractions in centre and radius alike: 10.8, 20.2 and 4.9 become 10, 20
    // and 4.
    rasterer.drawShapePaintContainer(QSharedPointer<MFShapePaintContainer>(new MFShapePaintContainer(
        QSharedPointer<MFShapeContainer>(new MFCircleContainer(MFPoint(10.8, 20.2), 4.9f)),
        QSharedPointer<MFPaint>(new FixedPaint(0x9)), 0)));
    QCOMPARE(calls, QStringList{"circle 10 20 4 #9"});

    calls.clear();
    rasterer.destroy();
    QCOMPARE(calls, QStringList{"destroy"});
}

// Provides main() for the test program. Because the class with Q_OBJECT is defined in a .cpp, the
// moc output has to be included after it, or linking fails for lack of its meta-object.
QTEST_MAIN(TestMFLabelPlacement)
#include "tst_mflabelplacement.moc"
