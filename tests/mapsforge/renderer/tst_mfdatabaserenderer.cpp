// End to end: map files from the fixture writer and render themes give finished tiles.
#include "CityMap.h"
#include "InMemoryRenderTheme.h"
#include "MFMercatorProjection.h"
#include "MapFixtureWriter.h"
#include "TileRendering.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int ZOOM = 16;
constexpr int TILE = 256;
const qint64 MAP_SIZE = qint64(TILE) << ZOOM;

// The 3 × 3 block of the label tests, and the colours of the built-in theme.
const int BLOCK_X = MFMercatorProjection::longitudeToTileX(6.5, ZOOM);
const int BLOCK_Y = MFMercatorProjection::latitudeToTileY(45.5, ZOOM);
const QRgb MAP_BACKGROUND = qRgb(0xf4, 0xf1, 0xea);
const QRgb OUTSIDE_BACKGROUND = qRgb(0xde, 0xdb, 0xd5);
const QRgb PRIMARY_ROAD = qRgb(0xf6, 0xb5, 0x6b);
const QRgb WATER = qRgb(0xaa, 0xcb, 0xe4);

/** The position of the block pixel (@p x, @p y). */
MapFixture::LatLon atBlockPixel(double x, double y)
{
    return {MFMercatorProjection::pixelYToLatitude(BLOCK_Y * double(TILE) + y, MAP_SIZE),
            MFMercatorProjection::pixelXToLongitude(BLOCK_X * double(TILE) + x, MAP_SIZE)};
}

MapFixture::Poi hamlet(const QString &name, double x, double y)
{
    MapFixture::Poi poi;
    poi.position = atBlockPixel(x, y);
    poi.tags = QStringList{QStringLiteral("place=hamlet")};
    poi.name = name;
    return poi;
}

/**
 * A map around the block: a named primary road along block row 2 and two
 * hamlets, one on the border between two tiles and one on the corner of four,
 * each moved by (@p shiftX, @p shiftY) block pixels.
 */
MapFixture::MapDescription blockMap(double shiftX, double shiftY)
{
    MapFixture::MapDescription map;
    const MapFixture::LatLon northWest = atBlockPixel(-200.5, -200.5);
    const MapFixture::LatLon southEast = atBlockPixel(3 * TILE + 200.5, 3 * TILE + 200.5);
    map.minLatitude = southEast.latitude;
    map.maxLatitude = northWest.latitude;
    map.minLongitude = northWest.longitude;
    map.maxLongitude = southEast.longitude;
    map.subFiles.first().baseZoomLevel = 14;
    map.subFiles.first().zoomLevelMin = 0;

    MapFixture::Way road;
    road.dataBlocks = {{{atBlockPixel(-200, 640.5), atBlockPixel(968, 640.5)}}};
    road.tags = QStringList{QStringLiteral("highway=primary")};
    road.name = QStringLiteral("Harbour Road");
    map.ways.append(road);
    map.pois.append(hamlet(QStringLiteral("Borderfield"), 512 + shiftX, 300.5 + shiftY));
    map.pois.append(hamlet(QStringLiteral("Cornerby"), 256 + shiftX, 256 + shiftY));
    return map;
}

/** Whether two colours differ by at most @p tolerance in every channel. */
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

/** The share of pixels of @p image that are not near @p color. */
double shareNotNear(const QImage &image, QRgb color, int tolerance = 3)
{
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixel(x, y), color, tolerance) ? 0 : 1;
    return double(count) / (qint64(image.width()) * image.height());
}

/** The number of pixels of @p image where the two images differ by more than @p tolerance. */
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += near(a.pixel(x, y), b.pixel(x, y), tolerance) ? 0 : 1;
    return count;
}

/** The number of dark pixels (label letters) inside @p area of @p image. */
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    return count;
}

} // namespace

class TestMFDatabaseRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tileOfTheBlock();
    void tilesOutsideTheMap();
    void seaTiles();
    void labelsContinueAcrossTileBorders_data();
    void labelsContinueAcrossTileBorders();
    void sameInputSameImage();
    void labelsOnlyJobGivesTheBackground();
    void clearingForgetsNeighbours();
    void zoomLevelZeroShowsLabels();
    void goldenTiles_data();
    void goldenTiles();

private:
    QString writeMap(const MapFixture::MapDescription &map, const QString &name);
    void save(const QImage &image, const QString &name);

    QTemporaryDir dir;
    QString blockMapPath;
    QString controlMapPath;
    QString lateAnchorMapPath;
    QString lateControlMapPath;
    QString cityMapPath;
};

void TestMFDatabaseRenderer::initTestCase()
{
    QVERIFY(dir.isValid());
    TileRendering::pinFonts();
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    // The hamlets just left of and above the borders, or just right of and below them.
    blockMapPath = writeMap(blockMap(-0.5, -0.5), QStringLiteral("block.map"));
    lateAnchorMapPath = writeMap(blockMap(0.5, 0.5), QStringLiteral("late.map"));
    // The same hamlets, each in the middle of a tile.
    controlMapPath = writeMap(blockMap(128 - 0.5, -128 - 0.5), QStringLiteral("control.map"));
    lateControlMapPath = writeMap(blockMap(128 + 0.5, -128 + 0.5), QStringLiteral("late-control.map"));
    cityMapPath = writeMap(CityMap::describe(), QStringLiteral("city.map"));
}

QString TestMFDatabaseRenderer::writeMap(const MapFixture::MapDescription &map, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!MapFixture::writeFile(map, path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestMFDatabaseRenderer::save(const QImage &image, const QString &name)
{
    image.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/mfrender-") + name + QStringLiteral(".png"));
}

void TestMFDatabaseRenderer::tileOfTheBlock()
{
    TileRendering rendering(blockMapPath);
    QVERIFY(rendering.isValid());
    const QImage tile = rendering.render(BLOCK_X + 1, BLOCK_Y + 2, ZOOM);
    QCOMPARE(tile.size(), QSize(TILE, TILE));
    save(tile, QStringLiteral("road-tile"));

    QVERIFY(near(tile.pixel(10, 20), MAP_BACKGROUND, 2));
    QVERIFY2(near(tile.pixel(10, 128), PRIMARY_ROAD, 6), qPrintable(QString::number(tile.pixel(10, 128), 16)));
    // The road's name, in the middle of the tile.
    QVERIFY(darkPixels(tile, QRect(40, 110, 176, 36)) > 60);
}

void TestMFDatabaseRenderer::tilesOutsideTheMap()
{
    TileRendering rendering(blockMapPath);
    // Far off the map: nothing read, the theme's outside background.
    const QImage far = rendering.render(BLOCK_X + 40, BLOCK_Y, ZOOM);
    QCOMPARE(far.size(), QSize(TILE, TILE));
    QCOMPARE(shareNotNear(far, OUTSIDE_BACKGROUND), 0.0);

    // The tile holding the map's western edge: blanked left of it, map background right of it.
    const QImage edge = rendering.render(BLOCK_X - 1, BLOCK_Y, ZOOM);
    save(edge, QStringLiteral("map-edge"));
    const MapFixture::LatLon northWest = atBlockPixel(-200.5, -200.5);
    const double edgeX = MFMercatorProjection::longitudeToPixelX(northWest.longitude, MAP_SIZE) - (BLOCK_X - 1) * TILE;
    QVERIFY(edgeX > 4 && edgeX < TILE - 4);
    QVERIFY(near(edge.pixel(int(edgeX) - 3, 128), OUTSIDE_BACKGROUND, 2));
    QVERIFY(near(edge.pixel(int(edgeX) + 3, 128), MAP_BACKGROUND, 2));
}

void TestMFDatabaseRenderer::seaTiles()
{
    // Off the city's coast: the sea area of the map data.
    TileRendering city(cityMapPath);
    const MapFixture::MapDescription description = CityMap::describe();
    const double latitude = description.minLatitude + 150 / 111320.0;
    const double longitude = (description.minLongitude + description.maxLongitude) / 2;
    for (int zoom : {18, 19}) {
        const QImage tile = city.render(MFMercatorProjection::longitudeToTileX(longitude, zoom),
                                        MFMercatorProjection::latitudeToTileY(latitude, zoom), zoom);
        save(tile, QStringLiteral("sea-%1").arg(zoom));
        QVERIFY2(shareNotNear(tile, WATER) < 0.01, qPrintable(QString::number(shareNotNear(tile, WATER))));
    }

    // A tile the map file marks as all water, without any data: the water background.
    MapFixture::MapDescription open = blockMap(0, 0);
    open.pois.clear();
    open.ways.clear();
    open.subFiles.first().waterTiles.insert(qMakePair(BLOCK_X / 4, BLOCK_Y / 4));
    TileRendering sea(writeMap(open, QStringLiteral("open-sea.map")));
    const QImage tile = sea.render(BLOCK_X, BLOCK_Y, ZOOM);
    QCOMPARE(shareNotNear(tile, WATER), 0.0);
}

void TestMFDatabaseRenderer::labelsContinueAcrossTileBorders_data()
{
    // A label is placed by the tile that holds its anchor. Reaching into a
    // tile drawn before, it is dropped whole; reaching into tiles drawn
    // later, it is handed on to them.
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("lateAnchors");
    QTest::addColumn<bool>("shown");
    QTest::newRow("row by row") << false << false << true;
    QTest::newRow("backwards") << true << true << true;
    QTest::newRow("anchored in a later tile") << false << true << false;
}

void TestMFDatabaseRenderer::labelsContinueAcrossTileBorders()
{
    QFETCH(bool, reversed);
    QFETCH(bool, lateAnchors);
    QFETCH(bool, shown);
    // Each tile of the block rendered on its own, in the given order, and stitched.
    TileRendering rendering(lateAnchors ? lateAnchorMapPath : blockMapPath);
    QImage block(3 * TILE, 3 * TILE, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&block);
        for (int index = 0; index < 9; ++index) {
            const int tile = reversed ? 8 - index : index;
            painter.drawImage(tile % 3 * TILE, tile / 3 * TILE,
                              rendering.render(BLOCK_X + tile % 3, BLOCK_Y + tile / 3, ZOOM));
        }
    }
    const QString name = QStringLiteral("block-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    save(block, name);
    // The same hamlets drawn in the middle of a tile, where no border can touch them.
    TileRendering control(lateAnchors ? lateControlMapPath : controlMapPath);
    const QImage controlBlock = control.renderBlock(BLOCK_X, BLOCK_Y, 3, 3, ZOOM);
    save(controlBlock, name + QStringLiteral("-control"));

    const QRect border(512 - 60, 300 - 16, 120, 32);
    const QRect corner(256 - 60, 256 - 16, 120, 32);
    if (!shown) {
        QCOMPARE(darkPixels(block, border), 0);
        QCOMPARE(darkPixels(block, corner), 0);
        return;
    }
    // The labels reach into the tiles on both sides, and they are the same
    // as the whole labels drawn once: not cut at a border, not drawn twice.
    QVERIFY(darkPixels(block, border.adjusted(0, 0, -60, 0)) > 5);
    QVERIFY(darkPixels(block, border.adjusted(60, 0, 0, 0)) > 5);
    QCOMPARE(differingPixels(block.copy(border), controlBlock.copy(border.translated(128, -128)), 2), 0);
    QVERIFY(darkPixels(block, corner.adjusted(0, 0, -60, 0)) > 5);
    QVERIFY(darkPixels(block, corner.adjusted(60, 0, 0, 0)) > 5);
    QCOMPARE(differingPixels(block.copy(corner), controlBlock.copy(corner.translated(128, -128)), 2), 0);
}

void TestMFDatabaseRenderer::sameInputSameImage()
{
    const QImage first = TileRendering(cityMapPath).renderBlock(
        MFMercatorProjection::longitudeToTileX(6.123, 16), MFMercatorProjection::latitudeToTileY(45.213, 16), 2, 2, 16);
    const QImage second = TileRendering(cityMapPath).renderBlock(
        MFMercatorProjection::longitudeToTileX(6.123, 16), MFMercatorProjection::latitudeToTileY(45.213, 16), 2, 2, 16);
    save(first, QStringLiteral("city-16"));
    QVERIFY(shareNotNear(first, MAP_BACKGROUND) > 0.3);
    QCOMPARE(differingPixels(first, second, 0), 0);
}

void TestMFDatabaseRenderer::labelsOnlyJobGivesTheBackground()
{
    TileRendering rendering(blockMapPath);
    const QSharedPointer<MFRendererJob> job(new MFRendererJob(MFTile(BLOCK_X + 1, BLOCK_Y + 1, ZOOM, TILE),
                                                              rendering.mapFile, rendering.themeFuture,
                                                              rendering.displayModel, 1.0f, false, true));
    const QSharedPointer<MFTileBitmap> bitmap = rendering.renderer->executeJob(job);
    QVERIFY(bitmap);
    const QImage image = *static_cast<QMFTileBitmap *>(bitmap.data())->getPtrBufferImage();
    QCOMPARE(shareNotNear(image, OUTSIDE_BACKGROUND), 0.0);
    // Its labels were placed all the same: the right neighbour takes over the border label.
    const QImage right = rendering.render(BLOCK_X + 2, BLOCK_Y + 1, ZOOM);
    QVERIFY(darkPixels(right, QRect(0, 300 - 256 - 12, 30, 24)) > 5);
}

void TestMFDatabaseRenderer::clearingForgetsNeighbours()
{
    // The border label belongs to the left tile and reaches into the right one.
    const QRect leftEdge(0, 300 - 256 - 12, 30, 24);
    const QRect rightEdge(TILE - 30, 300 - 256 - 12, 30, 24);
    TileRendering rendering(blockMapPath);
    QVERIFY(darkPixels(rendering.render(BLOCK_X + 1, BLOCK_Y + 1, ZOOM), rightEdge) > 5);
    QVERIFY(darkPixels(rendering.render(BLOCK_X + 2, BLOCK_Y + 1, ZOOM), leftEdge) > 5);

    rendering.renderer->clearTileDependencyCache();
    // Rendered again, the right tile no longer knows of the label; the left
    // tile, rendered after it, then drops the label rather than cut it.
    QCOMPARE(darkPixels(rendering.render(BLOCK_X + 2, BLOCK_Y + 1, ZOOM), leftEdge), 0);
    QCOMPARE(darkPixels(rendering.render(BLOCK_X + 1, BLOCK_Y + 1, ZOOM), rightEdge), 0);
}

void TestMFDatabaseRenderer::zoomLevelZeroShowsLabels()
{
    MapFixture::MapDescription world;
    world.minLatitude = -60;
    world.maxLatitude = 60;
    world.minLongitude = -170;
    world.maxLongitude = 170;
    world.subFiles.first().baseZoomLevel = 0;
    world.subFiles.first().zoomLevelMin = 0;
    world.subFiles.first().zoomLevelMax = 4;
    MapFixture::Poi middle;
    middle.position = {0, 0};
    middle.tags = QStringList{QStringLiteral("place=ocean")};
    middle.name = QStringLiteral("Middle");
    world.pois.append(middle);
    const QString path = writeMap(world, QStringLiteral("world.map"));

    TileRendering rendering(path);
    rendering.themeFuture.reset(new MFRenderThemeFuture(
        rendering.factory,
        QSharedPointer<MFXmlRenderTheme>(new InMemoryRenderTheme(
            "<rendertheme xmlns=\"http://mapsforge.org/renderTheme\" version=\"5\" map-background=\"#ffffff\">"
            "<rule e=\"node\" k=\"place\" v=\"*\"><caption k=\"name\" font-size=\"20\" fill=\"#000000\"/></rule>"
            "</rendertheme>")),
        rendering.displayModel));
    // The only tile of zoom level 0 is its own neighbour on every side; its labels still show, every time.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage tile = rendering.render(0, 0, 0);
        QVERIFY2(darkPixels(tile, QRect(64, 100, 128, 56)) > 50, qPrintable(QString::number(pass)));
    }
}

void TestMFDatabaseRenderer::goldenTiles_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("city centre 13") << 13 << 45.214 << 6.12;
    QTest::newRow("river 15") << 15 << 45.215 << 6.128;
    QTest::newRow("lake 16") << 16 << 45.2215 << 6.109;
    QTest::newRow("streets 17") << 17 << 45.213 << 6.123;
}

void TestMFDatabaseRenderer::goldenTiles()
{
    QFETCH(int, zoom);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    TileRendering rendering(cityMapPath);
    const QImage tile = rendering.render(MFMercatorProjection::longitudeToTileX(longitude, zoom),
                                         MFMercatorProjection::latitudeToTileY(latitude, zoom), zoom);
    const QString name = QStringLiteral("golden-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    save(tile, name);
    const QImage golden(QStringLiteral(OMBRELIN_TEST_DATA_DIR "/") + name + QStringLiteral(".png"));
    QVERIFY2(!golden.isNull(), qPrintable(name));
    // Small differences of antialiasing are tolerated, a changed drawing is not.
    const int differing = differingPixels(tile.convertToFormat(QImage::Format_ARGB32),
                                          golden.convertToFormat(QImage::Format_ARGB32), 16);
    QVERIFY2(differing <= tile.width() * tile.height() / 200, qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestMFDatabaseRenderer)
#include "tst_mfdatabaserenderer.moc"
