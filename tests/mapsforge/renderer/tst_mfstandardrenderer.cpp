// The standard renderer: map data through a theme into drawing orders and labels.
#include "MFCanvasRasterer.h"
#include "MFDisplayModel.h"
#include "MFMapReadResult.h"
#include "MFPaint.h"
#include "MFPointOfInterest.h"
#include "MFPolylineContainer.h"
#include "MFRenderContextUtils.h"
#include "MFRenderThemeFuture.h"
#include "MFRendererJob.h"
#include "MFShapePaintContainer.h"
#include "MFStandardRenderer.h"
#include "MFWay.h"
#include "InMemoryRenderTheme.h"
#include "QMFGraphicFactory.h"

#include <QtTest>

namespace {

// The circle and the area each have a fill and a stroke, so each gives two drawing orders, and
// each comes with a caption that needs a name tag. The counts in shapesAndLabels rest on this.
const QByteArray THEME =
    "<rendertheme xmlns=\"http://mapsforge.org/renderTheme\" version=\"5\" map-background=\"#ffffff\">"
    "<rule e=\"node\" k=\"amenity\" v=\"*\">"
    "<circle r=\"4\" fill=\"#ff0000\" stroke=\"#000000\" stroke-width=\"1\"/>"
    "<caption k=\"name\" fill=\"#000000\" font-size=\"10\"/></rule>"
    "<rule e=\"way\" k=\"natural\" v=\"water\"><area fill=\"#0000ff\" stroke=\"#000080\" stroke-width=\"1\"/>"
    "<caption k=\"name\" fill=\"#000000\" font-size=\"10\"/></rule>"
    "</rendertheme>";

/** A theme that draws each point, each street and the sea, to see in which order they are matched. */
const QByteArray ORDER_THEME =
    "<rendertheme version=\"5\">"
    "<rule e=\"node\" k=\"*\" v=\"*\"><circle r=\"2\" fill=\"#ff0000\"/></rule>"
    "<rule e=\"way\" k=\"highway\" v=\"*\"><line stroke=\"#000000\" stroke-width=\"1\"/></rule>"
    "<rule e=\"way\" k=\"natural\" v=\"water\"><area fill=\"#0000ff\"/></rule>"
    "</rendertheme>";

/** The standard renderer, writing down each drawing call before it makes it. */
class RecordingRenderer : public MFStandardRenderer
{
public:
    using MFStandardRenderer::MFStandardRenderer;

    // The overrides are called while processReadMapData matches the data, not when something is
    // painted, so the list holds the matching order. Each one passes the call on, so that the
    // context is filled as usual.
    void renderPointOfInterestCircle(const QSharedPointer<MFRenderContext> &renderContext, float radius,
                                     const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                     int level, const QSharedPointer<MFPointOfInterest> &poi) override
    {
        calls << QStringLiteral("circle ") + nameOf(poi->tags);
        MFStandardRenderer::renderPointOfInterestCircle(renderContext, radius, fill, stroke, level, poi);
    }
    void renderWay(const QSharedPointer<MFRenderContext> &renderContext, const QSharedPointer<MFPaint> &stroke,
                   float dy, int level, const QSharedPointer<MFPolylineContainer> &way) override
    {
        calls << QStringLiteral("line ") + nameOf(way->getTags());
        MFStandardRenderer::renderWay(renderContext, stroke, dy, level, way);
    }
    void renderArea(const QSharedPointer<MFRenderContext> &renderContext, const QSharedPointer<MFPaint> &fill,
                    const QSharedPointer<MFPaint> &stroke, int level,
                    const QSharedPointer<MFPolylineContainer> &way) override
    {
        calls << QStringLiteral("area ") + nameOf(way->getTags());
        MFStandardRenderer::renderArea(renderContext, fill, stroke, level, way);
    }

    QStringList calls;

private:
    // The sea rectangle has only the tag natural=water, so it appears in the list as unnamed.
    static QString nameOf(const QList<MFTag> &tags)
    {
        for (const MFTag &tag : tags) {
            if (tag.key == QLatin1String("name"))
                return tag.value;
        }
        return QStringLiteral("unnamed");
    }
};

/** The number of drawing orders in each layer. */
QList<int> ordersPerLayer(const MFRenderContext &context)
{
    QList<int> counts;
    // Orders are stored by layer and then by level. The levels are added up because the tests care
    // about the layer, while the level depends on the theme.
    for (const MFRenderContext::Layer &layer : context.ways) {
        int count = 0;
        for (const MFRenderContext::Level &level : layer)
            count += level.size();
        counts << count;
    }
    return counts;
}

} // namespace

class TestMFStandardRenderer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a theme replaced by one
    // test does not reach the next.
    void init();
    void shapesAndLabels_data();
    void shapesAndLabels();
    void waterBackground();
    void pointsThenWaysThenWater();
    void fixedAnswers();

private:
    QSharedPointer<MFRenderContext> context(const MFTile &tile);

    QSharedPointer<MFGraphicFactory> factory;
    QSharedPointer<MFDisplayModel> displayModel;
    QSharedPointer<MFRenderThemeFuture> themeFuture;
};

void TestMFStandardRenderer::init()
{
    // The theme future receives the factory and the display model, so these two have to be
    // replaced before it is made.
    factory.reset(new QMFGraphicFactory);
    displayModel.reset(new MFDisplayModel);
    themeFuture.reset(new MFRenderThemeFuture(
        factory, QSharedPointer<MFXmlRenderTheme>(new InMemoryRenderTheme(THEME)), displayModel));
}

// The job takes whatever theme is set at the time of the call and has no store, so its constructor
// logs a warning. A caller must announce that warning with ignoreMessage first, and must swap the
// theme before calling.
QSharedPointer<MFRenderContext> TestMFStandardRenderer::context(const MFTile &tile)
{
    const QSharedPointer<MFRendererJob> job(
        new MFRendererJob(tile, QSharedPointer<MFMapDataStore>(), themeFuture, displayModel, 1, false, false));
    return MFRenderContextUtils::create(job, QSharedPointer<MFCanvasRasterer>(new MFCanvasRasterer(factory)));
}

void TestMFStandardRenderer::shapesAndLabels_data()
{
    QTest::addColumn<bool>("renderLabels");
    QTest::newRow("with labels") << true;
    QTest::newRow("shapes only") << false;
}

void TestMFStandardRenderer::shapesAndLabels()
{
    QFETCH(bool, renderLabels);
    // One call covers one message, and the test fails if that message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, "mapFile must not be null");
    const MFTile tile(8800, 5373, 14, 256);
    const QSharedPointer<MFRenderContext> renderContext = context(tile);
    // No store is needed, as the test hands its map data straight to processReadMapData.
    MFStandardRenderer renderer(QSharedPointer<MFMapDataStore>(), factory, renderLabels);

    const MFBoundingBox box = tile.getBoundingBox();
    const MFLatLong centre((box.minLatitude + box.maxLatitude) / 2, (box.minLongitude + box.maxLongitude) / 2);
    const QSharedPointer<MFMapReadResult> data(new MFMapReadResult);
    // Layers above 10 and below 0 are clamped.
    data->pois << QSharedPointer<MFPointOfInterest>(new MFPointOfInterest(
        14, {MFTag("amenity", "cafe"), MFTag("name", "Corner")}, centre));
    // A tile at zoom 14 is 360 / 16384, about 0.022 degrees, wide, so a margin of 0.001 keeps the
    // triangle inside. The first corner is repeated at the end to close the ring.
    const QVector<MFLatLong> ring{MFLatLong(box.minLatitude + 0.001, box.minLongitude + 0.001),
                                  MFLatLong(box.maxLatitude - 0.001, box.minLongitude + 0.001),
                                  MFLatLong(box.maxLatitude - 0.001, box.maxLongitude - 0.001),
                                  MFLatLong(box.minLatitude + 0.001, box.minLongitude + 0.001)};
    data->ways << QSharedPointer<MFWay>(
        new MFWay(-2, {MFTag("natural", "water"), MFTag("name", "Pond")}, {ring}, MFLatLong()));
    renderer.processReadMapData(renderContext, data);
    // A null result must add nothing; extra orders would show in the counts below.
    renderer.processReadMapData(renderContext, QSharedPointer<MFMapReadResult>());

    // Circle and area: the stroke's order, then the fill's.
    QCOMPARE(ordersPerLayer(*renderContext), QList<int>({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    // The circle's orders may sit in level 0 or level 1, so the one that is not empty is taken.
    // Layer 10 is where the point with layer 14 ends up.
    const MFRenderContext::Level &circle = renderContext->ways.at(10).at(0).isEmpty()
        ? renderContext->ways.at(10).at(1) : renderContext->ways.at(10).at(0);
    QCOMPARE(circle.size(), 2);
    // Colours are compared as unsigned ARGB values: the theme's #000000 has no alpha digits and
    // comes back opaque, as 0xff000000.
    QCOMPARE(uint(circle.at(0)->paint->getColor()), 0xff000000u);
    QCOMPARE(uint(circle.at(1)->paint->getColor()), 0xffff0000u);
    // One caption for the café and one for the pond. Without labels the shapes are still produced,
    // as the counts above are the same for both rows.
    QCOMPARE(renderContext->labels.size(), renderLabels ? 2 : 0);
}

void TestMFStandardRenderer::waterBackground()
{
    QTest::ignoreMessage(QtWarningMsg, "mapFile must not be null");
    const MFTile tile(3, 5, 4, 256);
    const QSharedPointer<MFRenderContext> renderContext = context(tile);
    MFStandardRenderer renderer(QSharedPointer<MFMapDataStore>(), factory, true);
    const QSharedPointer<MFMapReadResult> data(new MFMapReadResult);
    // There are no ways or points here, so the area checked below comes from this flag alone.
    data->isWater = true;
    renderer.processReadMapData(renderContext, data);

    QCOMPARE(ordersPerLayer(*renderContext).first(), 2);
    const MFRenderContext::Layer &layer = renderContext->ways.first();
    // The count above has shown two orders in this layer, so the search finds a level and the
    // iterator can be dereferenced.
    const auto level = std::find_if(layer.cbegin(), layer.cend(),
                                    [](const MFRenderContext::Level &orders) { return !orders.isEmpty(); });
    auto *water = static_cast<MFPolylineContainer *>(level->first()->shapeContainer.data());
    QVERIFY(water->isClosedWay());
    QCOMPARE(water->getTags(), QList<MFTag>{MFStandardRenderer::TAG_NATURAL_WATER});
    // The rectangle covers the whole tile: 3 * 256 = 768 and 5 * 256 = 1280 for the upper left
    // corner, 256 more for the opposite one, and the first corner again to close it.
    QCOMPARE(water->getCoordinatesAbsolute().first(),
             QVector<MFPoint>({MFPoint(768, 1280), MFPoint(1024, 1280), MFPoint(1024, 1536), MFPoint(768, 1536),
                               MFPoint(768, 1280)}));
}

void TestMFStandardRenderer::pointsThenWaysThenWater()
{
    // Has to come before context(), which puts the current theme into the job.
    themeFuture.reset(new MFRenderThemeFuture(
        factory, QSharedPointer<MFXmlRenderTheme>(new InMemoryRenderTheme(ORDER_THEME)), displayModel));
    QTest::ignoreMessage(QtWarningMsg, "mapFile must not be null");
    const MFTile tile(8800, 5373, 14, 256);
    const QSharedPointer<MFRenderContext> renderContext = context(tile);
    RecordingRenderer renderer(QSharedPointer<MFMapDataStore>(), factory, true);

    // The data lists the ways first; the points of interest are matched before them all the same.
    const MFBoundingBox box = tile.getBoundingBox();
    // Turns fractions of the tile into a position, with (0, 0) in the south-west corner. The
    // lambda refers to box and must not outlive it.
    const auto at = [&box](double north, double east) {
        return MFLatLong(box.minLatitude + north * (box.maxLatitude - box.minLatitude),
                         box.minLongitude + east * (box.maxLongitude - box.minLongitude));
    };
    const QSharedPointer<MFMapReadResult> data(new MFMapReadResult);
    for (const QString &name : {QStringLiteral("Elm Street"), QStringLiteral("Oak Street")})
        data->ways << QSharedPointer<MFWay>(new MFWay(5, {MFTag("highway", "residential"), MFTag("name", name)},
                                                      {{at(0.2, 0.2), at(0.8, 0.8)}}, MFLatLong()));
    // All three share one position, so nothing but their place in the list can decide their order.
    for (const QString &name : {QStringLiteral("Bakery"), QStringLiteral("Café"), QStringLiteral("Kiosk")})
        data->pois << QSharedPointer<MFPointOfInterest>(
            new MFPointOfInterest(5, {MFTag("amenity", "shop"), MFTag("name", name)}, at(0.5, 0.5)));
    data->isWater = true;
    renderer.processReadMapData(renderContext, data);
    // Within each kind the order of the lists is kept, and the water area follows the last way.
    QCOMPARE(renderer.calls, QStringList({"circle Bakery", "circle Café", "circle Kiosk", "line Elm Street",
                                          "line Oak Street", "area unnamed"}));
}

void TestMFStandardRenderer::fixedAnswers()
{
    // These answers must be available without a store. There is then no start position to offer,
    // which an invalid one expresses.
    MFStandardRenderer renderer(QSharedPointer<MFMapDataStore>(), factory, true);
    QCOMPARE(renderer.getStartZoomLevel(), 12);
    QCOMPARE(renderer.getZoomLevelMax(), 22);
    QVERIFY(!renderer.getStartPosition().isValid());
}

// Starts a GUI application, which Qt requires for fonts and pixmaps, unlike the guiless main of
// tests that do not draw.
QTEST_MAIN(TestMFStandardRenderer)
#include "tst_mfstandardrenderer.moc"
