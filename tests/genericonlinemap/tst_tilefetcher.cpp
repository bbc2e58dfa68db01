// Tile requests over real HTTP on loopback: URL and WMS templates, the
// headers sent, cancelling, and the addresses and answers that are refused.

#include "AbstractTileProviderThread.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "GenericGeoTiledMapReply.h"
#include "LoopbackHttpServer.h"
#include "MapRequestQueue.h"
#include "PluginTestSupport.h"
#include "QGeoTileFetcherGenericOnlineMap.h"
#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"
#include "TestTiles.h"
#include "TileFileFixtures.h"
#include "WarningRecorder.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"
#include "MapStyleObject.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtLocation/private/qgeotiledmapreply_p.h>
#include <QtLocation/private/qgeotilespec_p.h>
#include <QtTest>

#include <memory>

using namespace PluginTestSupport;

namespace {

// Returns true once the reply has finished, false when the timeout passes first. A reply that is
// already finished has no signal left to send, so the first check keeps it from costing the whole
// timeout. The last check catches a reply that finished without the spy's wait seeing it.
bool waitFinished(QGeoTiledMapReply *reply, int timeoutMs = BusyMachine::TimeoutMs)
{
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QGeoTiledMapReply::finished);
    return finished.wait(timeoutMs) || reply->isFinished();
}

/// A record of the offline map at @p path (for a multi-map: its member ids).
std::unique_ptr<MapFileObject> localMap(qlonglong id, MapFileObject::MapType type, const QString &path)
{
    auto map = std::make_unique<MapFileObject>(id, type);
    map->set_mapFilePath(path);
    return map;
}

} // namespace

// The tests share one engine, its fetcher, one loopback server and one folder of tile files. A
// test usually switches the engine to a map of its own, reads the tile version that the switch
// gave out, asks the fetcher for tiles under that version and then looks at the reply, the
// server's request log or the request queue.
class TestTileFetcher : public QObject
{
    Q_OBJECT

    GlobalSettings *m_settings = nullptr;
    LoopbackHttpServer m_server;
    std::unique_ptr<QGeoTiledMappingManagerEngineGenericOnlineMap> m_engine;
    // Belongs to the engine and is only valid until cleanupTestCase() resets that.
    QGeoTileFetcherGenericOnlineMap *m_fetcher = nullptr;
    QTemporaryDir m_files;

    /// The fetcher's provider thread; null when it has none (and then also when it has several).
    AbstractTileProviderThread *providerThread() const
    {
        // Threads are looked up as children of the fetcher, so one that was deleted drops out of
        // the list by itself. A test that must tell none from several has to count the children
        // itself.
        const QList<AbstractTileProviderThread *> threads = m_fetcher->findChildren<AbstractTileProviderThread *>();
        return threads.size() == 1 ? threads.first() : nullptr;
    }

    /// The reply for tile (@p x, @p y, @p z) of the current version once it has finished.
    std::unique_ptr<QGeoTiledMapReply> tileNow(int z, int x, int y)
    {
        std::unique_ptr<QGeoTiledMapReply> reply(m_fetcher->getTileImage(tileSpec(z, x, y, m_engine->tileVersion())));
        waitFinished(reply.get());
        return reply;
    }

    /// Switches the engine to @p map and asks for @p tile; the reply has finished.
    std::unique_ptr<QGeoTiledMapReply> fetch(MapFileObject *map, int z, int x, int y)
    {
        m_engine->switchMap(map, nullptr, {});
        // The version is read only after the switch, which changes it; a spec made before would
        // carry an outdated version.
        std::unique_ptr<QGeoTiledMapReply> reply(m_fetcher->getTileImage(tileSpec(z, x, y, m_engine->tileVersion())));
        waitFinished(reply.get());
        return reply;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(plantQtLocationSentinel());
        m_settings = GlobalSettings::getInstance();
        QVERIFY(m_server.start());
        m_server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/"), 32));
        m_server.route(QStringLiteral("/fixed"), LoopbackHttpServer::Response::withBody("image/png",
                                                                                      TestTiles::png(0, 0, 0, 8)));
        // Keeps the tile part of the path: "/moved/5/4/3.png" loses its first 6 characters and
        // becomes "/tiles/5/4/3.png".
        m_server.route(QStringLiteral("/moved/"), [](const LoopbackHttpServer::Request &request) {
            return LoopbackHttpServer::Response::redirect(
                request.path.mid(int(qstrlen("/moved"))).prepend(QStringLiteral("/tiles")).toUtf8());
        });
        m_engine.reset(new QGeoTiledMappingManagerEngineGenericOnlineMap({}, nullptr, nullptr));
        m_fetcher = qobject_cast<QGeoTileFetcherGenericOnlineMap *>(m_engine->tileFetcher());
        QVERIFY(m_fetcher);

        using namespace TileFileFixtures;
        QVERIFY(m_files.isValid());
        // Tile (1, 1) at zoom 2, red in the MBTiles file (rows from the south), green in the Locus file.
        QVERIFY(writeMBTiles(m_files.filePath(QStringLiteral("tiles.mbtiles")), {{2, 1, 2, pngTile(Qt::red)}},
                             {{QStringLiteral("name"), QStringLiteral("tiles")}}));
        // Locus files count zoom levels backwards: zoom 2 is stored as 17 - 2 = 15. Rows count
        // from the north here, so y stays 1.
        QVERIFY(writeLocus(m_files.filePath(QStringLiteral("tiles.sqlitedb")), {{15, 1, 1, pngTile(Qt::green)}}));
        QVERIFY(writeCity(m_files.filePath(QStringLiteral("city.map"))));
    }

    void cleanupTestCase()
    {
        // Destroying the engine first brings its shutdown into what the sentinel check covers.
        m_engine.reset();
        QVERIFY(qtLocationSentinelSurvived());
    }

    // Runs before each test function and each of its data rows, so a log of size 1 means one
    // request by that row alone.
    void init() { m_server.clearRequests(); }

    void fillsTheUrlTemplate_data()
    {
        QTest::addColumn<QString>("pathTemplate");
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("every placeholder") << "/tiles/{z}/{x}/{y}.png?size={ts}" << "/tiles/4/3/5.png";
        QTest::newRow("twice") << "/tiles/{z}/{x}/{y}.png?a={x}&size={ts}" << "/tiles/4/3/5.png";
        QTest::newRow("none") << "/fixed?size={ts}" << "/fixed";
    }

    void fillsTheUrlTemplate()
    {
        QFETCH(QString, pathTemplate);
        QFETCH(QString, expectedPath);
        const int tileSize = m_settings->tileSize();
        m_settings->set_tileSize(512);
        std::unique_ptr<MapFileObject> map(onlineMap(1, m_server.url().toString() + pathTemplate, QString()));
        map->set_userAgent(QStringLiteral("Ombrelin test agent"));
        const std::unique_ptr<QGeoTiledMapReply> reply = fetch(map.get(), 4, 3, 5);
        // Put back before the first check, because a failing check returns from the function and
        // would leave 512 to the tests that follow.
        m_settings->set_tileSize(tileSize);

        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
        QVERIFY(QImage::fromData(reply->mapImageData()).width() > 0);
        QCOMPARE(reply->mapImageFormat(), QString());
        const QList<LoopbackHttpServer::Request> log = m_server.requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).method, QByteArray("GET"));
        QCOMPARE(log.at(0).path, expectedPath);
        QCOMPARE(log.at(0).query.queryItemValue(QStringLiteral("size")), QStringLiteral("512"));
        // Only the row that uses {x} twice has this parameter. It shows that a placeholder is
        // filled in again where it is repeated, not just the first time.
        if (pathTemplate.contains(QLatin1String("a={x}")))
            QCOMPARE(log.at(0).query.queryItemValue(QStringLiteral("a")), QStringLiteral("3"));
        QCOMPARE(log.at(0).header("User-Agent"), QByteArray("Ombrelin test agent"));
    }

    void fillsTheWmsBoundingBox_data()
    {
        QTest::addColumn<int>("projection");
        QTest::addColumn<QString>("minlon");
        QTest::addColumn<QString>("minlat");
        QTest::addColumn<QString>("maxlon");
        QTest::addColumn<QString>("maxlat");
        // Tile (0, 0) at zoom 1 is the north-west quarter of the world: longitude -180 to 0,
        // latitude 0 to 85.051129, where Web Mercator ends. The second row has the same box in
        // metres. The values are compared as text, so the six decimals count, and the last one is
        // the computed 20037508.340040, not the left edge with its sign changed.
        QTest::newRow("EPSG:4326") << int(MapFileObject::EPSG_4326) << "-180.000000" << "0.000000" << "0.000000"
                                   << "85.051129";
        QTest::newRow("EPSG:900913") << int(MapFileObject::EPSG_900913) << "-20037508.340000" << "0.000000"
                                     << "0.000000" << "20037508.340040";
    }

    void fillsTheWmsBoundingBox()
    {
        QFETCH(int, projection);
        QFETCH(QString, minlon);
        QFETCH(QString, minlat);
        QFETCH(QString, maxlon);
        QFETCH(QString, maxlat);
        std::unique_ptr<MapFileObject> map(onlineMap(
            1,
            m_server.url().toString()
                + QStringLiteral("/fixed?minlon={minlon}&minlat={minlat}&maxlon={maxlon}&maxlat={maxlat}&ts={ts}"),
            QString()));
        // The type makes the fetcher fill in the bounding box, and the projection decides whether
        // it is in degrees or in metres.
        map->set_mapType(MapFileObject::MapType_WMS);
        map->set_mapProjection(MapFileObject::MapProjection(projection));
        // The server answers /fixed with the same picture whatever the query says, so only the
        // logged query tells whether the box was right.
        const std::unique_ptr<QGeoTiledMapReply> reply = fetch(map.get(), 1, 0, 0);
        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);

        const QList<LoopbackHttpServer::Request> log = m_server.requests();
        QCOMPARE(log.size(), 1);
        const QUrlQuery &query = log.at(0).query;
        QCOMPARE(query.queryItemValue(QStringLiteral("minlon")), minlon);
        QCOMPARE(query.queryItemValue(QStringLiteral("minlat")), minlat);
        QCOMPARE(query.queryItemValue(QStringLiteral("maxlon")), maxlon);
        QCOMPARE(query.queryItemValue(QStringLiteral("maxlat")), maxlat);
        QCOMPARE(query.queryItemValue(QStringLiteral("ts")), QString::number(m_settings->tileSize()));
    }

    void answersEmptyTilesWithoutAMap_data()
    {
        QTest::addColumn<int>("mapType");
        QTest::addColumn<bool>("warns");
        // 8 and -1 are cast to MapType although the fetcher does not support them, hence the
        // warning. The hillshade type is known and stays quiet.
        QTest::newRow("type 8") << 8 << true;
        QTest::newRow("type -1") << -1 << true;
        QTest::newRow("hillshade, no tile source yet") << int(MapFileObject::MapType_Hillshader) << false;
    }

    void answersEmptyTilesWithoutAMap()
    {
        QFETCH(int, mapType);
        QFETCH(bool, warns);
        std::unique_ptr<MapFileObject> map(onlineMap(1, PluginTestSupport::tileTemplate(m_server.url()), QString()));
        map->set_mapType(MapFileObject::MapType(mapType));
        // Must be announced before the request. The test also fails if the announced warning never
        // comes.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, "Unsupported map type in getTileImage(). This should never happen.");
        std::unique_ptr<QGeoTiledMapReply> reply = fetch(map.get(), 2, 1, 1);
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
        QVERIFY(reply->mapImageData().isEmpty());

        // An online type with a working address again, so that the empty answer can only come from
        // the disabled map.
        map->set_mapType(MapFileObject::MapType_Online);
        m_engine->disableMap();
        reply.reset(m_fetcher->getTileImage(tileSpec(2, 1, 1, m_engine->tileVersion())));
        // No waiting here: without a map the reply is finished before getTileImage() returns.
        QVERIFY(reply->isFinished());
        QVERIFY(reply->mapImageData().isEmpty());
        QCOMPARE(m_server.requests().size(), 0);
        QCOMPARE(m_fetcher->requestQueue()->count(), 0);
    }

    void cancellingFinishesPendingRequestsWithoutErrorOrData()
    {
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("image/png", TestTiles::png(1, 1, 1));
        // Longer than the wait: only the cancel ends the replies.
        slow.delayMs = 4 * BusyMachine::TimeoutMs;
        m_server.route(QStringLiteral("/slow/"), slow);
        std::unique_ptr<MapFileObject> map(onlineMap(1, m_server.url().toString() + QStringLiteral("/slow/{z}/{x}/{y}"),
                                                     QString()));
        m_engine->switchMap(map.get(), nullptr, {});
        std::vector<std::unique_ptr<QGeoTiledMapReply>> replies;
        for (int x = 0; x < 4; ++x)
            replies.emplace_back(m_fetcher->getTileImage(tileSpec(2, x, 0, m_engine->tileVersion())));
        QCOMPARE(m_fetcher->requestQueue()->count(), 4);
        // Once the server has seen all four, the cancel meets requests that are under way, not
        // ones that were never sent.
        QVERIFY(m_server.waitForRequests(4));

        QElapsedTimer timer;
        timer.start();
        m_fetcher->cancelAllRequests();
        for (const auto &reply : replies) {
            QVERIFY(waitFinished(reply.get()));
            QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
            QVERIFY(reply->mapImageData().isEmpty());
        }
        // All four together take less than one timeout; the server would have answered only after
        // four.
        QVERIFY(timer.elapsed() < BusyMachine::TimeoutMs);
        // Retried, because the queue may let go of the replies a little later, from the event
        // loop.
        QTRY_COMPARE(m_fetcher->requestQueue()->count(), 0);
    }

    void requestsOnlyWebAddresses()
    {
        QTemporaryDir folder;
        QFile local(folder.filePath(QStringLiteral("secret.png")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        // A real picture, so a fetcher that did read the file would hand out data and fail the
        // checks.
        local.write(TestTiles::png(0, 0, 0, 8));
        local.close();

        // The placeholders sit in the query, so the path names the existing file whatever tile is
        // asked for.
        std::unique_ptr<MapFileObject> map(
            onlineMap(1, QUrl::fromLocalFile(folder.path()).toString() + QStringLiteral("/secret.png?{z}{x}{y}"),
                      QString()));
        WarningRecorder warnings;
        // Two rounds of three tiles give six replies but two warnings: one for each switch of the
        // map, not one for each tile.
        for (int round = 0; round < 2; ++round) {
            m_engine->switchMap(map.get(), nullptr, {});
            for (int x = 0; x < 3; ++x) {
                std::unique_ptr<QGeoTiledMapReply> reply(m_fetcher->getTileImage(tileSpec(1, x, 0, m_engine->tileVersion())));
                QVERIFY(reply->isFinished());
                QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
                QVERIFY(reply->mapImageData().isEmpty());
            }
        }
        QCOMPARE(warnings.count(QStringLiteral("Refusing a tile address that is not http or https:")), 2);
        QCOMPARE(warnings.warnings().size(), 2);
    }

    void aUserAgentCannotAddHeaders()
    {
        std::unique_ptr<MapFileObject> map(onlineMap(1, PluginTestSupport::tileTemplate(m_server.url()), QString()));
        // Line breaks in both orders and a null character. They are dropped and the text around
        // them is joined, so what looks like two more headers stays part of the one User-Agent
        // value.
        map->set_userAgent(QStringLiteral("Agent\r\nX-Injected: yes\n\rX-Other: 1") + QChar(0) + QStringLiteral("end"));
        const std::unique_ptr<QGeoTiledMapReply> reply = fetch(map.get(), 3, 1, 1);
        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
        const QList<LoopbackHttpServer::Request> log = m_server.requests();
        QCOMPARE(log.size(), 1);
        QVERIFY(log.at(0).header("X-Injected").isNull());
        QVERIFY(log.at(0).header("X-Other").isNull());
        QCOMPARE(log.at(0).header("User-Agent"), QByteArray("AgentX-Injected: yesX-Other: 1end"));
    }

    void followsARedirectToTheTile()
    {
        std::unique_ptr<MapFileObject> map(
            onlineMap(1, m_server.url().toString() + QStringLiteral("/moved/{z}/{x}/{y}.png"), QString()));
        const std::unique_ptr<QGeoTiledMapReply> reply = fetch(map.get(), 5, 4, 3);
        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
        QCOMPARE(QImage::fromData(reply->mapImageData()).pixelColor(0, 0), TestTiles::colour(5, 4, 3));
        QStringList paths;
        for (const LoopbackHttpServer::Request &request : m_server.requests())
            paths << request.path;
        // Under load Qt may send a request that gets redirected twice over its connection.
        paths.removeDuplicates();
        // removeDuplicates() keeps the first of equal entries, so the order still shows that
        // /moved/ was asked before /tiles/.
        QCOMPARE(paths, (QStringList{"/moved/5/4/3.png", "/tiles/5/4/3.png"}));
    }

    void anErrorPageIsNoTileAndBlocksNoRow()
    {
        const QString file = QStringLiteral("fetcher-errorpage.sqlite");
        removeCacheFile(file);
        // The handler below reads this flag while answering and the test changes it later, so both
        // go through the mutex.
        bool serveErrorPage = true;
        QMutex mutex;
        // The handler holds references to the flag and the mutex, which end with this function
        // while the server lives on. That is why the route is replaced in the last line.
        m_server.route(QStringLiteral("/flaky/"), [&](const LoopbackHttpServer::Request &request) {
            QMutexLocker locker(&mutex);
            if (serveErrorPage)
                return LoopbackHttpServer::Response::withBody("text/html", "<html><body>Over quota</body></html>");
            return TestTiles::handler(QStringLiteral("/flaky/"))(request);
        });
        std::unique_ptr<MapFileObject> map(
            onlineMap(6, m_server.url().toString() + QStringLiteral("/flaky/{z}/{x}/{y}.png"), file));
        m_engine->switchMap(map.get(), nullptr, {});
        const QGeoTileSpec tile = tileSpec(2, 2, 1, m_engine->tileVersion());

        QSignalSpy errors(m_fetcher, &QGeoTileFetcher::tileError);
        QSignalSpy tiles(m_fetcher, &QGeoTileFetcher::tileFinished);
        m_fetcher->updateTileRequests({tile}, {});
        QVERIFY(errors.wait(BusyMachine::TimeoutMs));
        QCOMPARE(tiles.count(), 0);
        QThreadPool::globalInstance()->waitForDone();
        const QString path = cacheFilePath(file);
        QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM TILES")), QStringList{"0"});

        {
            // The block releases the mutex before the next request. Held longer, it would keep the
            // handler from answering, and the wait below would run into its timeout.
            QMutexLocker locker(&mutex);
            serveErrorPage = false;
        }
        // The same spec under the same version: an error must not mark the tile as done.
        m_fetcher->updateTileRequests({tile}, {});
        QVERIFY(tiles.wait(BusyMachine::TimeoutMs));
        // Retried, because the row is written in the background and may come after tileFinished().
        QTRY_COMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM TILES")), QStringList{"1"});
        QCOMPARE(m_server.requests(QStringLiteral("/flaky/")).size(), 2);
        m_server.route(QStringLiteral("/flaky/"), LoopbackHttpServer::Response());
    }

    void providerThreadFollowsTheMapType()
    {
        auto mbtiles = localMap(1, MapFileObject::MapType_Sqlite_MBTiles, m_files.filePath(QStringLiteral("tiles.mbtiles")));
        auto locus = localMap(2, MapFileObject::MapType_Sqlite_Locus, m_files.filePath(QStringLiteral("tiles.sqlitedb")));
        auto city = localMap(3, MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("city.map")));
        // The path of a multi-map lists ids: "3" is the city map, which therefore has to be in
        // allMaps too.
        auto multiMap = localMap(4, MapFileObject::MapType_MapsforgeMultimap, QStringLiteral("3"));
        auto hillshade = localMap(5, MapFileObject::MapType_Hillshader, QString());
        std::unique_ptr<MapFileObject> online(onlineMap(6, PluginTestSupport::tileTemplate(m_server.url()), QString()));
        std::unique_ptr<MapStyleObject> style(MapStyleObject::getDefaultMapsforgeStyle());
        const QList<MapFileObject *> allMaps = {mbtiles.get(), locus.get(), city.get(), multiMap.get()};

        struct Step
        {
            MapFileObject *map;
            const char *threadClass; // null: no thread
            bool sameThread;
        };
        // MBTiles and Locus share one kind of thread, a single Mapsforge map and a multi-map
        // another, so moving within a pair reuses the thread. Crossing between kinds replaces it,
        // and an online map ends it, so the city or hillshade map that follows gets a new one.
        const Step steps[] = {
            {mbtiles.get(), "SQLiteProviderThread", false},
            {locus.get(), "SQLiteProviderThread", true},
            {city.get(), "MapsforgeTileProviderThread", false},
            {multiMap.get(), "MapsforgeTileProviderThread", true},
            {online.get(), nullptr, false},
            {city.get(), "MapsforgeTileProviderThread", false},
            {hillshade.get(), "HillshaderProviderThread", false},
            {hillshade.get(), "HillshaderProviderThread", true},
            {online.get(), nullptr, false},
            {hillshade.get(), "HillshaderProviderThread", false},
        };
        // A QPointer turns null when its object is deleted. That lets the loop see that the old
        // thread is gone without touching a dangling pointer, and a new thread placed at the old
        // address is not taken for the old one.
        QPointer<AbstractTileProviderThread> previous;
        for (const Step &step : steps) {
            const bool styled = step.map->supportsStyling();
            m_engine->switchMap(step.map, styled ? style.get() : nullptr, allMaps);
            AbstractTileProviderThread *thread = providerThread();
            // Counted directly, since providerThread() also returns null for several threads, and
            // checked before the pointer is used.
            QCOMPARE(m_fetcher->findChildren<AbstractTileProviderThread *>().size(), step.threadClass ? 1 : 0);
            if (step.threadClass) {
                QCOMPARE(thread->metaObject()->className(), step.threadClass);
                QCOMPARE(thread == previous.data(), step.sameThread);
                // A reused thread has to take on the version of the new switch too, or it would
                // get no jobs for it.
                QCOMPARE(thread->getTileVersion(), m_engine->tileVersion());
            }
            // A replaced thread is gone, not left running beside the new one.
            if (!step.sameThread)
                QVERIFY(previous.isNull());
            previous = thread;
        }
        // Hillshading has nothing to draw at zoom 2: its thread answers without data.
        const std::unique_ptr<QGeoTiledMapReply> empty = tileNow(2, 1, 1);
        QVERIFY(empty->isFinished());
        QVERIFY(empty->mapImageData().isEmpty());

        m_engine->switchMap(city.get(), style.get(), allMaps);
        QVERIFY(providerThread());
        m_engine->disableMap();
        QVERIFY(!providerThread());
    }

    void providerJobsAnswerTheTilesOfTheFile_data()
    {
        QTest::addColumn<int>("mapType");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("MBTiles") << int(MapFileObject::MapType_Sqlite_MBTiles) << "tiles.mbtiles" << QColor(Qt::red);
        QTest::newRow("Locus") << int(MapFileObject::MapType_Sqlite_Locus) << "tiles.sqlitedb" << QColor(Qt::green);
    }

    void providerJobsAnswerTheTilesOfTheFile()
    {
        QFETCH(int, mapType);
        QFETCH(QString, file);
        QFETCH(QColor, colour);
        auto map = localMap(7, MapFileObject::MapType(mapType), m_files.filePath(file));
        m_engine->switchMap(map.get(), nullptr, {map.get()});

        // In the MBTiles file this tile is in row 4 - 1 - 1 = 2, because zoom 2 has four rows
        // counted from the south. The right colour shows that the numbers were converted for each
        // format.
        std::unique_ptr<QGeoTiledMapReply> reply = tileNow(2, 1, 1);
        // This class marks a reply that was handed to the thread as a job; the empty tile further
        // down is of another type.
        QVERIFY(qobject_cast<GenericGeoTiledMapReply *>(reply.get()));
        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
        QCOMPARE(QImage::fromData(reply->mapImageData()).pixelColor(0, 0), colour);
        QCOMPARE(m_fetcher->requestQueue()->count(), 0);

        // A thread on another version gets no job: an empty tile at once.
        AbstractTileProviderThread *thread = providerThread();
        thread->updateTileVersion(m_engine->tileVersion() + 1000);
        reply.reset(m_fetcher->getTileImage(tileSpec(2, 1, 1, m_engine->tileVersion())));
        QVERIFY(!qobject_cast<GenericGeoTiledMapReply *>(reply.get()));
        QVERIFY(reply->isFinished());
        QVERIFY(reply->mapImageData().isEmpty());
        // The switch brings the thread back to the engine's version. The pointer is still good,
        // because a switch within the same kind of map keeps the thread.
        m_engine->switchMap(map.get(), nullptr, {map.get()});
        QCOMPARE(thread->getTileVersion(), m_engine->tileVersion());
    }

    void anOverTakenResetLeavesTheNewerVersion()
    {
        auto city = localMap(3, MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("city.map")));
        std::unique_ptr<MapStyleObject> style(MapStyleObject::getDefaultMapsforgeStyle());
        m_engine->switchMap(city.get(), style.get(), {city.get()});
        const int current = m_engine->tileVersion();
        // The steps of resets whose versions were taken before the switch's.
        m_fetcher->resetMap(current - 2);
        m_fetcher->resetStyle(current - 1);
        QCOMPARE(m_fetcher->tileVersion(), current);
        QCOMPARE(providerThread()->getTileVersion(), current);

        // These are tiles of the city file at zoom 16. Drawing one shows that the thread still
        // works on jobs for the current version.
        const QVector<QPair<int, int>> tiles = TileFileFixtures::cityTiles(16);
        const std::unique_ptr<QGeoTiledMapReply> reply = tileNow(16, tiles.first().first, tiles.first().second);
        QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
        QVERIFY(!QImage::fromData(reply->mapImageData()).isNull());
    }

    void openErrorsOfTheThreadBecomeOneMapError()
    {
        const QString missing = m_files.filePath(QStringLiteral("missing.mbtiles"));
        auto map = localMap(8, MapFileObject::MapType_Sqlite_MBTiles, missing);
        // Attached before the switch, so that an error from the first attempt to open the file is
        // not missed.
        QSignalSpy errors(m_engine.get(), &QGeoTiledMappingManagerEngineGenericOnlineMap::mapError);
        m_engine->switchMap(map.get(), nullptr, {map.get()});
        for (int x = 0; x < 3; ++x) {
            const std::unique_ptr<QGeoTiledMapReply> reply = tileNow(2, x, 1);
            // Each tile gets an error reply of its own, while the engine reports the broken map
            // only once.
            QCOMPARE(reply->error(), QGeoTiledMapReply::UnknownError);
            QVERIFY(!reply->errorString().isEmpty());
        }
        QTRY_COMPARE(errors.count(), 1);
        // Time for a second error that must not come.
        QTest::qWait(50);
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains(missing));
    }

    void cancellingFinishesEveryJobOfTheThread()
    {
        auto city = localMap(3, MapFileObject::MapType_Mapsforge, m_files.filePath(QStringLiteral("city.map")));
        std::unique_ptr<MapStyleObject> style(MapStyleObject::getDefaultMapsforgeStyle());
        m_engine->switchMap(city.get(), style.get(), {city.get()});
        std::vector<std::unique_ptr<QGeoTiledMapReply>> replies;
        for (const QPair<int, int> &tile : TileFileFixtures::cityTiles(16).mid(0, 12))
            replies.emplace_back(m_fetcher->getTileImage(tileSpec(16, tile.first, tile.second, m_engine->tileVersion())));
        QCOMPARE(m_fetcher->requestQueue()->count(), 12);

        m_fetcher->cancelAllRequests();
        // The queue is empty as soon as the cancel returns, while the replies may still have to
        // finish; hence the wait for each one below.
        QCOMPARE(m_fetcher->requestQueue()->count(), 0);
        int aborted = 0;
        for (const auto &reply : replies) {
            QVERIFY(waitFinished(reply.get()));
            QCOMPARE(reply->error(), QGeoTiledMapReply::NoError);
            // A reply without data was cut off by the cancel. With 12 jobs and at most one being
            // drawn, at least 12 - 1 = 11 must be empty.
            aborted += reply->mapImageData().isEmpty() ? 1 : 0;
        }
        // At most the tile being made when the cancel came is still answered with data.
        QVERIFY(aborted >= 11);
    }
};

// Makes the application object and runs the test slots. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTileFetcher)
#include "tst_tilefetcher.moc"
