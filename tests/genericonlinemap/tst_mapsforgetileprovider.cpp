// The Mapsforge tile thread on the synthetic city: tiles as the engine renders
// them, the city split over a two-file multi-map, styles and their menus,
// settings that change between tiles, and maps or styles that are missing or
// go away while the worker uses them.

#include "BusyMachine.h"
#include "CityMap.h"
#include "MapsforgeTileProviderThread.h"
#include "ProviderThreadTestSupport.h"
#include "TileFileFixtures.h"
#include "TileRendering.h"
#include "WarningRecorder.h"

#include <GlobalSettings.h>
#include <MapsforgeStyleSettings.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace TileFileFixtures;

namespace {

/// Shows describeMap(), which switchMap() hands to the worker.
class InspectableMapsforgeThread : public MapsforgeTileProviderThread
{
public:
    using MapsforgeTileProviderThread::describeMap;
    using MapsforgeTileProviderThread::MapsforgeTileProviderThread;
};

QImage imageOf(const GenericGeoTiledMapReply *reply)
{
    return QImage::fromData(reply->mapImageData(), "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

/// The share of pixels that differ between two images of the same size.
double differingShare(const QImage &first, const QImage &second)
{
    if (first.size() != second.size() || first.isNull())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            differing += a[x] != b[x] ? 1 : 0;
    }
    return double(differing) / (double(first.width()) * first.height());
}

using Tiles = QVector<QPair<int, int>>;

/// The number of pixels of @p image within 3 levels per channel of @p colour.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            count += std::abs(qRed(pixel) - colour.red()) <= 3 && std::abs(qGreen(pixel) - colour.green()) <= 3
                    && std::abs(qBlue(pixel) - colour.blue()) <= 3
                ? 1
                : 0;
        }
    }
    return count;
}

/// The tiles of @p zoom that hold the city's points of interest tagged @p tag.
QVector<QPair<int, int>> tilesWith(const QString &tag, int zoom)
{
    QVector<QPair<int, int>> tiles;
    for (const MapFixture::Poi &poi : CityMap::describe().pois) {
        const QPair<int, int> tile{MapFixture::longitudeToTileX(poi.position.longitude, zoom),
                                   MapFixture::latitudeToTileY(poi.position.latitude, zoom)};
        if (poi.tags.contains(tag) && !tiles.contains(tile))
            tiles.append(tile);
    }
    return tiles;
}

/// A theme as users import them: its style menu offers a "Buildings"
/// overlay that is off until chosen, and draws buildings in magenta.
const char importedTheme[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rendertheme xmlns=\"http://mapsforge.org/renderTheme\" version=\"5\" map-background=\"#f8f4f0\">\n"
    "  <stylemenu id=\"imported\" defaultlang=\"en\" defaultvalue=\"town\">\n"
    "    <layer id=\"buildings\">\n"
    "      <name lang=\"en\" value=\"Buildings\"/>\n"
    "      <cat id=\"buildings\"/>\n"
    "    </layer>\n"
    "    <layer id=\"town\" visible=\"true\">\n"
    "      <name lang=\"en\" value=\"Town\"/>\n"
    "      <cat id=\"streets\"/>\n"
    "      <overlay id=\"buildings\"/>\n"
    "    </layer>\n"
    "  </stylemenu>\n"
    "  <rule e=\"way\" k=\"highway\" v=\"*\" cat=\"streets\">\n"
    "    <line stroke=\"#404040\" stroke-width=\"2\"/>\n"
    "  </rule>\n"
    "  <rule e=\"way\" k=\"building\" v=\"*\" closed=\"yes\" cat=\"buildings\">\n"
    "    <area fill=\"#ff00ff\"/>\n"
    "  </rule>\n"
    "</rendertheme>\n";

} // namespace

class TestMapsforgeTileProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tilesAreTheEnginesTiles();
    void twoFileMultiMapLooksLikeTheWholeMap();
    void multiMapMembersFollowTheInstalledMaps();
    void emptyMultiMapDrawsNothing();
    void stylesAndTheirMenusChangeTheTiles();
    void newStyleDrawsItsMenuDefaults_data();
    void newStyleDrawsItsMenuDefaults();
    void missingStyleFileFallsBackToTheBuiltInTheme();
    void tileSizeFollowsTheSetting();
    void unopenableMapGivesOneOpenErrorAndErrorReplies();
    void mapWithoutStyleAnswersErrors();
    void memberDeletedBeforeItIsOpenedCountsAsUnopenable();
    void styleDeletedWhileItsThemeIsParsed();
    void failedPngWritingIsReported();
    void destructionDuringATileAnswersIt();

private:
    /// Switches to @p map with @p style at a new version and renders @p tiles of @p zoom in order.
    QList<QImage> render(MapsforgeTileProviderThread &thread, MapFileObject *map, MapStyleObject *style, int zoom,
                         const QVector<QPair<int, int>> &tiles, const QList<MapFileObject *> &allMaps = {});
    QVector<QPair<int, int>> centre(int zoom) const;

    QTemporaryDir m_dir;
    GlobalSettings *m_settings = nullptr;
    std::unique_ptr<MapFileObject> m_city;
    std::unique_ptr<MapFileObject> m_west;
    std::unique_ptr<MapFileObject> m_east;
    std::unique_ptr<MapFileObject> m_multiMap;
    std::unique_ptr<MapStyleObject> m_builtIn;
    int m_version = 0;
};

void TestMapsforgeTileProvider::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TileRendering::pinFonts();
    m_settings = GlobalSettings::getInstance();
    QVERIFY(writeCity(m_dir.filePath(QStringLiteral("city.map"))));
    QVERIFY(writeCitySplit(m_dir.filePath(QStringLiteral("west.map")), m_dir.filePath(QStringLiteral("east.map"))));
    m_city = offlineMap(MapFileObject::MapType_Mapsforge, m_dir.filePath(QStringLiteral("city.map")), 1);
    m_west = offlineMap(MapFileObject::MapType_Mapsforge, m_dir.filePath(QStringLiteral("west.map")), 3);
    m_east = offlineMap(MapFileObject::MapType_Mapsforge, m_dir.filePath(QStringLiteral("east.map")), 12);
    m_multiMap = offlineMap(MapFileObject::MapType_MapsforgeMultimap, QStringLiteral("12,3"), 20);
    m_builtIn.reset(MapStyleObject::getDefaultMapsforgeStyle());
}

QVector<QPair<int, int>> TestMapsforgeTileProvider::centre(int zoom) const
{
    // A 2 × 2 block in the middle of the city.
    const QVector<QPair<int, int>> all = cityTiles(zoom);
    const QPair<int, int> middle = all.at(all.size() / 2);
    return {middle, {middle.first + 1, middle.second}, {middle.first, middle.second + 1},
            {middle.first + 1, middle.second + 1}};
}

QList<QImage> TestMapsforgeTileProvider::render(MapsforgeTileProviderThread &thread, MapFileObject *map,
                                                MapStyleObject *style, int zoom,
                                                const QVector<QPair<int, int>> &tiles,
                                                const QList<MapFileObject *> &allMaps)
{
    ++m_version;
    thread.switchMap(map, style, m_version, allMaps);
    ReplyFactory replies;
    QList<GenericGeoTiledMapReply *> made;
    for (const auto &tile : tiles) {
        made << replies.make(tile.first, tile.second, zoom, m_version);
        thread.addJob(made.last());
    }
    QList<QImage> images;
    if (!replies.waitAllFinished(2 * BusyMachine::TimeoutMs))
        return images;
    for (GenericGeoTiledMapReply *reply : made)
        images << (outcomeOf(reply) == Outcome::Data ? imageOf(reply) : QImage());
    return images;
}

void TestMapsforgeTileProvider::tilesAreTheEnginesTiles()
{
    const QVector<QPair<int, int>> tiles = centre(15);
    MapsforgeTileProviderThread thread(m_settings);
    const QList<QImage> ours = render(thread, m_city.get(), m_builtIn.get(), 15, tiles);
    QCOMPARE(ours.size(), tiles.size());

    // The same tiles in the same order, rendered straight with the engine.
    TileRendering engine(m_city->mapFilePath());
    QVERIFY(engine.isValid());
    for (int index = 0; index < tiles.size(); ++index) {
        const QImage expected = engine.render(tiles.at(index).first, tiles.at(index).second, 15)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(ours.at(index).size(), QSize(256, 256));
        QCOMPARE(ours.at(index), expected);
    }
}

void TestMapsforgeTileProvider::twoFileMultiMapLooksLikeTheWholeMap()
{
    const QVector<QPair<int, int>> tiles = centre(15);
    MapsforgeTileProviderThread single(m_settings);
    MapsforgeTileProviderThread multi(m_settings);
    const QList<QImage> whole = render(single, m_city.get(), m_builtIn.get(), 15, tiles);
    const QList<QImage> split = render(multi, m_multiMap.get(), m_builtIn.get(), 15, tiles,
                                       {m_city.get(), m_west.get(), m_east.get()});
    QCOMPARE(split.size(), tiles.size());
    for (int index = 0; index < tiles.size(); ++index) {
        // Labels may be placed in another order; the map itself is the same.
        const double share = differingShare(whole.at(index), split.at(index));
        QVERIFY2(share < 0.02, qPrintable(QString::number(share)));
    }
}

void TestMapsforgeTileProvider::multiMapMembersFollowTheInstalledMaps()
{
    InspectableMapsforgeThread thread(m_settings);
    const DataFolders folders = m_settings->dataFolders();
    auto unknownIds = offlineMap(MapFileObject::MapType_MapsforgeMultimap, QStringLiteral("12,x,99,,3"));
    const TileMapSource source = thread.describeMap(*unknownIds, {m_city.get(), m_west.get(), m_east.get()}, folders);
    QVERIFY(source.hasMap);
    QCOMPARE(source.mapType, MapFileObject::MapType_MapsforgeMultimap);
    QVERIFY(source.filePath.isEmpty());
    QCOMPARE(source.members.size(), 2);
    QCOMPARE(source.members.at(0).filePath, m_west->mapFilePath());
    QCOMPARE(source.members.at(1).filePath, m_east->mapFilePath());

    // The installed list decides the order: listed east first, east comes first.
    const TileMapSource reordered = thread.describeMap(*m_multiMap, {m_east.get(), m_west.get()}, folders);
    QCOMPARE(reordered.members.first().filePath, m_east->mapFilePath());

    const TileMapSource single = thread.describeMap(*m_city, {}, folders);
    QCOMPARE(single.filePath, m_city->mapFilePath());
    QVERIFY(single.members.isEmpty());
}

void TestMapsforgeTileProvider::emptyMultiMapDrawsNothing()
{
    // Without members, or with none of them installed (deleted from the library).
    MapsforgeTileProviderThread thread(m_settings);
    QSignalSpy openErrors(&thread, &AbstractTileProviderThread::mapfileOpenError);
    for (const QString &members : {QString(), QStringLiteral("999")}) {
        auto empty = offlineMap(MapFileObject::MapType_MapsforgeMultimap, members);
        WarningRecorder warnings;
        ++m_version;
        thread.switchMap(empty.get(), m_builtIn.get(), m_version, {m_west.get(), m_east.get()});
        ReplyFactory replies;
        GenericGeoTiledMapReply *reply = replies.make(centre(15).first().first, centre(15).first().second, 15, m_version);
        thread.addJob(reply);
        QVERIFY(replies.waitAllFinished(2 * BusyMachine::TimeoutMs));
        // Finished without an image, and no failure that the map would ask again for.
        QCOMPARE(outcomeOf(reply), Outcome::NoData);
        QCOMPARE(warnings.warnings(), QStringList());
    }
    // The map handler says it to the user: no file failed to open.
    QCOMPARE(openErrors.count(), 0);
}

void TestMapsforgeTileProvider::stylesAndTheirMenusChangeTheTiles()
{
    const QVector<QPair<int, int>> tiles = centre(16).mid(0, 1);
    MapStyleObject simple(2, m_builtIn->filename(), 0, MapFileObject::MapType_Mapsforge, QStringLiteral("simple"),
                          QStringLiteral("simple"));
    MapsforgeTileProviderThread thread(m_settings);
    const QImage everything = render(thread, m_city.get(), m_builtIn.get(), 16, tiles).value(0);
    ++m_version;
    thread.switchStyle(&simple, m_version);
    const QImage simpleLayer = render(thread, m_city.get(), &simple, 16, tiles).value(0);
    QVERIFY(!everything.isNull());
    QVERIFY(!simpleLayer.isNull());
    QVERIFY(differingShare(everything, simpleLayer) > 0.01);

    // A new choice in the style menu takes effect when the style is reset.
    simple.mapsforgeSettings()->setSettingsFromFlags(QStringLiteral("standard,buildings,amenities,parking"));
    ++m_version;
    thread.resetStyle(m_version);
    ReplyFactory replies;
    GenericGeoTiledMapReply *reply = replies.make(tiles.first().first, tiles.first().second, 16, m_version);
    thread.addJob(reply);
    QVERIFY(replies.waitAllFinished(2 * BusyMachine::TimeoutMs));
    QVERIFY(differingShare(imageOf(reply), simpleLayer) > 0.01);
}

void TestMapsforgeTileProvider::newStyleDrawsItsMenuDefaults_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<Tiles>("tiles");
    QTest::addColumn<int>("zoom");
    // Colours that only the overlays the menu leaves off draw.
    QTest::addColumn<QList<QColor>>("offColours");
    // A choice that switches those overlays on.
    QTest::addColumn<QString>("choiceWithThem");

    // The built-in style: the shop and hotel symbols of "Shopping" and "Tourism".
    const QVector<QPair<int, int>> shopsAndHotels = tilesWith(QStringLiteral("shop=supermarket"), 17).mid(0, 2)
        + tilesWith(QStringLiteral("tourism=hotel"), 17).mid(0, 2);
    QTest::newRow("built-in style, Shopping and Tourism off")
        << m_builtIn->filename() << shopsAndHotels << 17
        << QList<QColor>{QColor("#7b4f8c"), QColor("#1c7c8c")} << QStringLiteral("standard,shopping,tourism");

    const QString imported = m_dir.filePath(QStringLiteral("imported.xml"));
    QFile file(imported);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(importedTheme);
    file.close();
    QTest::newRow("imported theme, Buildings off")
        << imported << centre(16) << 16 << QList<QColor>{QColor("#ff00ff")} << QStringLiteral("town,buildings");
}

void TestMapsforgeTileProvider::newStyleDrawsItsMenuDefaults()
{
    // A style just imported or loaded has never been edited: its first tiles
    // follow what its style menu offers as the defaults.
    QFETCH(QString, theme);
    QFETCH(Tiles, tiles);
    QFETCH(int, zoom);
    QFETCH(QList<QColor>, offColours);
    QFETCH(QString, choiceWithThem);
    QVERIFY(tiles.size() >= 1);

    MapStyleObject fresh(7, theme, 0, MapFileObject::MapType_Mapsforge, QStringLiteral("fresh"));
    MapsforgeTileProviderThread thread(m_settings);
    const QList<QImage> first = render(thread, m_city.get(), &fresh, zoom, tiles);
    QCOMPARE(first.size(), tiles.size());

    MapStyleObject chosen(8, theme, 0, MapFileObject::MapType_Mapsforge, QStringLiteral("chosen"), choiceWithThem);
    MapsforgeTileProviderThread other(m_settings);
    const QList<QImage> withThem = render(other, m_city.get(), &chosen, zoom, tiles);
    QCOMPARE(withThem.size(), tiles.size());

    for (const QColor &colour : offColours) {
        int inFirst = 0;
        int withChoice = 0;
        for (int index = 0; index < tiles.size(); ++index) {
            QVERIFY(!first.at(index).isNull());
            inFirst += pixelsOf(first.at(index), colour);
            withChoice += pixelsOf(withThem.at(index), colour);
        }
        // The colour shows where its overlay is chosen, and nowhere in the first tiles.
        QVERIFY2(withChoice > 20, qPrintable(colour.name() + QStringLiteral(": %1 pixels").arg(withChoice)));
        QVERIFY2(inFirst == 0, qPrintable(colour.name() + QStringLiteral(": %1 pixels").arg(inFirst)));
    }
}

void TestMapsforgeTileProvider::missingStyleFileFallsBackToTheBuiltInTheme()
{
    const QVector<QPair<int, int>> tiles = centre(16).mid(0, 1);
    MapStyleObject gone(5, m_dir.filePath(QStringLiteral("deleted.xml")));
    MapsforgeTileProviderThread builtIn(m_settings);
    MapsforgeTileProviderThread fallback(m_settings);
    const QImage expected = render(builtIn, m_city.get(), m_builtIn.get(), 16, tiles).value(0);
    const QImage actual = render(fallback, m_city.get(), &gone, 16, tiles).value(0);
    QVERIFY(!expected.isNull());
    QCOMPARE(actual, expected);
}

void TestMapsforgeTileProvider::tileSizeFollowsTheSetting()
{
    const QVector<QPair<int, int>> tiles = centre(15).mid(0, 1);
    MapsforgeTileProviderThread thread(m_settings);
    QCOMPARE(render(thread, m_city.get(), m_builtIn.get(), 15, tiles).value(0).size(), QSize(256, 256));
    m_settings->set_mapsforgeTileSize(512);
    ReplyFactory replies;
    GenericGeoTiledMapReply *reply = replies.make(tiles.first().first, tiles.first().second, 15, m_version);
    thread.addJob(reply);
    QVERIFY(replies.waitAllFinished(2 * BusyMachine::TimeoutMs));
    m_settings->set_mapsforgeTileSize(256);
    QCOMPARE(imageOf(reply).size(), QSize(512, 512));
}

void TestMapsforgeTileProvider::unopenableMapGivesOneOpenErrorAndErrorReplies()
{
    const QString path = m_dir.filePath(QStringLiteral("arrives later.map"));
    auto later = offlineMap(MapFileObject::MapType_Mapsforge, path);
    MapsforgeTileProviderThread thread(m_settings);
    QSignalSpy openErrors(&thread, &AbstractTileProviderThread::mapfileOpenError);
    const QString message = QStringLiteral("Error opening file '%1'.").arg(path);

    ++m_version;
    thread.switchMap(later.get(), m_builtIn.get(), m_version, {});
    ReplyFactory replies;
    for (const auto &tile : centre(15)) {
        thread.addJob(replies.make(tile.first, tile.second, 15, m_version));
    }
    QVERIFY(replies.waitAllFinished());
    for (const QPointer<GenericGeoTiledMapReply> &reply : qAsConst(replies.replies)) {
        QCOMPARE(outcomeOf(reply), Outcome::Error);
        QCOMPARE(reply->errorString(), message);
    }
    QCOMPARE(openErrors.count(), 1);
    QCOMPARE(openErrors.first().first().toString(), message);

    QVERIFY(QFile::copy(m_city->mapFilePath(), path));
    QVERIFY(!render(thread, later.get(), m_builtIn.get(), 15, centre(15).mid(0, 1)).value(0).isNull());
    QCOMPARE(openErrors.count(), 1);
}

void TestMapsforgeTileProvider::mapWithoutStyleAnswersErrors()
{
    MapsforgeTileProviderThread thread(m_settings);
    ++m_version;
    thread.switchMap(m_city.get(), nullptr, m_version, {});
    ReplyFactory replies;
    const QPair<int, int> tile = centre(15).first();
    GenericGeoTiledMapReply *unstyled = replies.make(tile.first, tile.second, 15, m_version);
    thread.addJob(unstyled);
    QVERIFY(replies.waitAllFinished());
    QCOMPARE(outcomeOf(unstyled), Outcome::Error);
    QCOMPARE(unstyled->errorString(), QStringLiteral("No render style is set."));

    ++m_version;
    thread.switchStyle(m_builtIn.get(), m_version);
    GenericGeoTiledMapReply *styled = replies.make(tile.first, tile.second, 15, m_version);
    thread.addJob(styled);
    QVERIFY(replies.waitAllFinished(2 * BusyMachine::TimeoutMs));
    QCOMPARE(outcomeOf(styled), Outcome::Data);
}

void TestMapsforgeTileProvider::memberDeletedBeforeItIsOpenedCountsAsUnopenable()
{
    MapsforgeTileProviderThread thread(m_settings);
    QSignalSpy openErrors(&thread, &AbstractTileProviderThread::mapfileOpenError);
    auto doomed = offlineMap(MapFileObject::MapType_Mapsforge, m_east->mapFilePath(), 12);
    ReplyFactory replies;

    // While the worker renders a tile of the whole city, the multi-map is
    // switched to and one member's record is deleted before the worker opens it.
    ++m_version;
    thread.switchMap(m_city.get(), m_builtIn.get(), m_version, {});
    const QPair<int, int> tile = centre(14).first();
    thread.addJob(replies.make(tile.first, tile.second, 14, m_version));
    // Lets the worker start on the tile; the result does not depend on it.
    QTest::qWait(5);
    ++m_version;
    thread.switchMap(m_multiMap.get(), m_builtIn.get(), m_version, {m_west.get(), doomed.get()});
    doomed.reset();
    GenericGeoTiledMapReply *afterwards = replies.make(tile.first, tile.second, 14, m_version);
    thread.addJob(afterwards);
    QVERIFY(replies.waitAllFinished(2 * BusyMachine::TimeoutMs));

    QCOMPARE(openErrors.count(), 1);
    QCOMPARE(openErrors.first().first().toString(),
             QStringLiteral("Error opening file '%1'.").arg(m_east->mapFilePath()));
    QCOMPARE(outcomeOf(afterwards), Outcome::Error);
}

void TestMapsforgeTileProvider::styleDeletedWhileItsThemeIsParsed()
{
    // The theme is parsed by the first tile; the GUI thread deletes the style
    // meanwhile, at a different moment each round.
    const QPair<int, int> tile = centre(15).first();
    MapsforgeTileProviderThread thread(m_settings);
    ReplyFactory replies;
    for (int round = 0; round < 6; ++round) {
        auto style = std::make_unique<MapStyleObject>(30 + round, m_builtIn->filename(), 0,
                                                      MapFileObject::MapType_Mapsforge, QString(),
                                                      QStringLiteral("standard,buildings"));
        ++m_version;
        thread.switchMap(m_city.get(), style.get(), m_version, {});
        GenericGeoTiledMapReply *reply = replies.make(tile.first, tile.second, 15, m_version);
        thread.addJob(reply);
        // Drops the style at different moments of the render; the result does not depend on it.
        QTest::qWait(round * 3);
        style.reset();
        QVERIFY(replies.waitAllFinished(2 * BusyMachine::TimeoutMs));
        QCOMPARE(outcomeOf(reply), Outcome::Data);
    }
}

void TestMapsforgeTileProvider::failedPngWritingIsReported()
{
    QByteArray png;
    QVERIFY(!MapsforgeTileProviderThread::encodeTile(QMFTileBitmap(QImage()), png));
    QVERIFY(MapsforgeTileProviderThread::encodeTile(QMFTileBitmap(256, 256, false), png));
    QVERIFY(png.startsWith("\x89PNG"));
}

void TestMapsforgeTileProvider::destructionDuringATileAnswersIt()
{
    ReplyFactory replies;
    auto thread = std::make_unique<MapsforgeTileProviderThread>(m_settings);
    ++m_version;
    thread->switchMap(m_city.get(), m_builtIn.get(), m_version, {});
    for (const auto &tile : centre(14))
        thread->addJob(replies.make(tile.first, tile.second, 14, m_version));
    // Lets the worker start on the tiles; the result does not depend on it.
    QTest::qWait(5);
    thread.reset();
    // Whatever the worker was doing, every reply has its answer now.
    QCOMPARE(replies.unfinished(), 0);
    QCOMPARE(replies.queue.count(), 0);
}

QTEST_MAIN(TestMapsforgeTileProvider)
#include "tst_mapsforgetileprovider.moc"
