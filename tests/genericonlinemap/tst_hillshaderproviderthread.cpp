// The hillshade tile thread on height files written by the test: tiles at or
// below the zoom limit are empty, tiles above are T × T PNGs whose flat areas
// are shaded as the formula says, whatever the number of files under them;
// at most four files stay in memory; a file of the wrong size is removed; a
// missing file answers its tile without data and ends the run once the queued
// tiles are answered, and the thread starts again with the next job; with the
// option on (also turned on later) missing files come from the loopback
// server.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "HeightFiles.h"
#include "HillshaderProviderThread.h"
#include "LoopbackHttpServer.h"
#include "ProviderThreadTestSupport.h"
#include "WarningRecorder.h"

#include <GlobalSettings.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int version = 3;

/// The tile at zoom 10 inside the height file N47E011, and one each in the five files east of it.
const int eastwardTiles[] = {544, 547, 550, 553, 556, 558};
constexpr int eastwardRow = 358;

/// A slope rising westwards by 2 m per column: lit from the east, alpha far above a flat area's.
qint16 risingWest(int, int column)
{
    return qint16(3000 - 2 * column);
}

QImage decoded(const GenericGeoTiledMapReply *reply)
{
    return QImage::fromData(reply->mapImageData(), "png").convertToFormat(QImage::Format_RGBA8888);
}

/// Whether @p tile is the flat shading with the factor 32: alpha 2 along the first row and column, 1 elsewhere.
bool isFlatShading(const QImage &tile)
{
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            if (qAlpha(tile.pixel(x, y)) != (x == 0 || y == 0 ? 2 : 1))
                return false;
        }
    }
    return !tile.isNull();
}

} // namespace

class TestHillshaderProviderThread : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    LoopbackHttpServer m_server;
    GlobalSettings *m_settings = nullptr;
    MapFileObject m_map{-1, MapFileObject::MapType_Hillshader};

    QString heightFile(const QString &name) const { return m_folder.filePath(name + QStringLiteral(".hgt")); }

    void writeHeightFile(const QString &name, const HeightFiles::Formula &formula)
    {
        QVERIFY(HeightFiles::writeFile(heightFile(name), HeightFiles::grid(formula)));
    }

    /// Asks @p thread for each tile of @p tiles (x, y) at @p zoom and waits for all answers.
    QList<GenericGeoTiledMapReply *> fetch(HillshaderProviderThread &thread, ReplyFactory &replies,
                                           const QVector<QPoint> &tiles, int zoom)
    {
        QList<GenericGeoTiledMapReply *> made;
        for (const QPoint &tile : tiles) {
            made.append(replies.make(tile.x(), tile.y(), zoom, version));
            thread.addJob(made.last());
        }
        if (!replies.waitAllFinished())
            qWarning("not every tile was answered");
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_server.start());
        // The download server of height files is the loopback server, which has only N47E012.
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        const QByteArray archive = HeightFiles::zipped(QStringLiteral("N47E012.hgt"), HeightFiles::grid(risingWest));
        m_server.route(QStringLiteral("/hgt/"), [archive](const LoopbackHttpServer::Request &request) {
            if (request.path != QLatin1String("/hgt/N47E012.hgt.zip"))
                return LoopbackHttpServer::Response::withBody("text/plain", "not here", 404);
            return LoopbackHttpServer::Response::withBody("application/zip", archive);
        });
        m_settings = GlobalSettings::getInstance();
        m_settings->set_elevationDataCachePath(m_folder.path());
        m_settings->set_hillshadingAutomaticDownload(false);
        m_settings->set_hillshadingFilterFactor(32);
    }

    void init()
    {
        for (const QString &file : QDir(m_folder.path()).entryList(QDir::Files))
            QVERIFY(QFile::remove(m_folder.filePath(file)));
        m_settings->set_mapsforgeTileSize(256);
        m_settings->set_hillshadingAutomaticDownload(false);
        m_server.clearRequests();
    }

    void zoomAtOrBelowTheLimitIsEmpty()
    {
        // No height file at all: none is needed there.
        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        ReplyFactory replies;
        const QList<GenericGeoTiledMapReply *> answers = fetch(thread, replies, {{34, 22}, {0, 0}}, 6);
        for (GenericGeoTiledMapReply *reply : answers)
            QCOMPARE(outcomeOf(reply), Outcome::NoData);
        QVERIFY(thread.isRunning());
    }

    void tilesAreTheTileSizeAndShadedFromEveryFileUnderThem_data()
    {
        QTest::addColumn<int>("tileSize");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("tile");
        // Zoom 7 spans eight files, zoom 10 lies in one.
        QTest::newRow("256 at zoom 7") << 256 << 7 << QPoint(68, 44);
        QTest::newRow("512 at zoom 7") << 512 << 7 << QPoint(68, 44);
        QTest::newRow("256 at zoom 10") << 256 << 10 << QPoint(544, 358);
        QTest::newRow("512 at zoom 10") << 512 << 10 << QPoint(544, 358);
    }

    void tilesAreTheTileSizeAndShadedFromEveryFileUnderThem()
    {
        QFETCH(int, tileSize);
        QFETCH(int, zoom);
        QFETCH(QPoint, tile);
        for (const char *name : {"N47E011", "N47E012", "N47E013", "N47E014", "N48E011", "N48E012", "N48E013",
                                 "N48E014"})
            CHECKED(writeHeightFile(QLatin1String(name), [](int, int) { return qint16(812); }));
        m_settings->set_mapsforgeTileSize(tileSize);

        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        ReplyFactory replies;
        GenericGeoTiledMapReply *reply = fetch(thread, replies, {tile}, zoom).constFirst();
        QCOMPARE(outcomeOf(reply), Outcome::Data);
        QCOMPARE(reply->mapImageFormat(), QStringLiteral("png"));
        const QImage shown = decoded(reply);
        QCOMPARE(shown.size(), QSize(tileSize, tileSize));
        QVERIFY(isFlatShading(shown));
    }

    void tilesJustSouthAndWestOfZeroUseTheirOwnFiles()
    {
        // Between 0° and -1° the samples lie in S01 and W001, not in the files of
        // the whole degree 0; only the northern edge, on the equator, is N00's.
        CHECKED(writeHeightFile(QStringLiteral("S01W001"), [](int, int) { return qint16(40); }));
        CHECKED(writeHeightFile(QStringLiteral("N00W001"), [](int, int) { return qint16(40); }));
        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        ReplyFactory replies;
        // Zoom 10, x 511, y 512: latitudes -0.35 to 0, longitudes -0.35 to 0.
        GenericGeoTiledMapReply *reply = fetch(thread, replies, {{511, 512}}, 10).constFirst();
        QCOMPARE(outcomeOf(reply), Outcome::Data);
        QVERIFY(isFlatShading(decoded(reply)));
    }

    void slopesFacingTheLightAreBrighter()
    {
        CHECKED(writeHeightFile(QStringLiteral("N47E011"), risingWest));
        CHECKED(writeHeightFile(QStringLiteral("N47E012"), [](int, int column) { return qint16(2 * column); }));
        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        ReplyFactory replies;
        const QList<GenericGeoTiledMapReply *> answers = fetch(thread, replies, {{544, 358}, {547, 358}}, 10);
        const QImage lit = decoded(answers.at(0));
        const QImage dark = decoded(answers.at(1));
        QVERIFY(qAlpha(lit.pixel(100, 100)) > 40);
        // Shade 1 everywhere, halved by the factor 32.
        QCOMPARE(qAlpha(dark.pixel(100, 100)), 0);
    }

    void atMostFourHeightFilesStayInMemory()
    {
        QStringList names;
        for (int east = 11; east <= 16; ++east) {
            names.append(QStringLiteral("N47E0%1").arg(east));
            CHECKED(writeHeightFile(names.last(), risingWest));
        }
        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        QVector<QPoint> tiles;
        for (int x : eastwardTiles)
            tiles.append(QPoint(x, eastwardRow));
        ReplyFactory first;
        for (GenericGeoTiledMapReply *reply : fetch(thread, first, tiles, 10))
            QCOMPARE(outcomeOf(reply), Outcome::Data);

        // Files on disk can no longer be read (a wrong size is removed), so
        // only the tiles whose files are still in memory are shaded.
        for (const QString &name : qAsConst(names))
            QVERIFY(HeightFiles::writeFile(heightFile(name), QByteArray(2884801, '\0')));
        WarningRecorder warnings;
        ReplyFactory second;
        int shaded = 0;
        for (GenericGeoTiledMapReply *reply : fetch(thread, second, tiles, 10))
            shaded += outcomeOf(reply) == Outcome::Data ? 1 : 0;
        QCOMPARE(shaded, HillshaderProviderThread::heightFileCacheSize);
        QCOMPARE(shaded, 4);
        QCOMPARE(warnings.count(QStringLiteral("Error opening")), 2);
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), 4);
    }

    void aFileOfTheWrongSizeIsRemovedAndTheTileEmpty()
    {
        QVERIFY(HeightFiles::writeFile(heightFile(QStringLiteral("N47E011")), QByteArray(2884801, '\1')));
        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        WarningRecorder warnings;
        ReplyFactory replies;
        QCOMPARE(outcomeOf(fetch(thread, replies, {{544, 358}}, 10).constFirst()), Outcome::NoData);
        QVERIFY(!QFile::exists(heightFile(QStringLiteral("N47E011"))));
        QCOMPARE(warnings.count(QStringLiteral("Error opening N47E011")), 1);
    }

    void missingFilesAnswerTheQueueAndTheNextJobStartsAgain()
    {
        CHECKED(writeHeightFile(QStringLiteral("N47E011"), risingWest));
        HillshaderProviderThread thread(m_settings);
        thread.switchMap(&m_map, nullptr, version, {});
        ReplyFactory replies;
        // The second tile's file is missing; the three queued after it are
        // answered before the worker leaves, each as its files allow.
        const QList<GenericGeoTiledMapReply *> answers =
            fetch(thread, replies, {{544, 358}, {547, 358}, {544, 358}, {34, 22}, {544, 358}}, 10);
        const QList<Outcome> expected = {Outcome::Data, Outcome::NoData, Outcome::Data, Outcome::NoData,
                                         Outcome::Data};
        for (int index = 0; index < answers.size(); ++index)
            QCOMPARE(outcomeOf(answers.at(index)), expected.at(index));
        QTRY_VERIFY(!thread.isRunning());

        GenericGeoTiledMapReply *again = replies.make(544, 358, 10, version);
        thread.addJob(again);
        QVERIFY(replies.waitAllFinished());
        QCOMPARE(outcomeOf(again), Outcome::Data);
    }

    void missingFilesAreDownloadedWithTheOption_data()
    {
        QTest::addColumn<bool>("turnedOnLater");
        QTest::newRow("on from the start") << false;
        QTest::newRow("turned on later") << true;
    }

    void missingFilesAreDownloadedWithTheOption()
    {
        QFETCH(bool, turnedOnLater);
        CHECKED(writeHeightFile(QStringLiteral("N47E011"), risingWest));
        m_settings->set_hillshadingAutomaticDownload(!turnedOnLater);
        HillshaderProviderThread thread(m_settings);
        m_settings->set_hillshadingAutomaticDownload(true);
        thread.switchMap(&m_map, nullptr, version, {});
        ReplyFactory replies;
        // The tile needs N47E011, here, and N47E012, on the server.
        QCOMPARE(outcomeOf(fetch(thread, replies, {{546, 358}}, 10).constFirst()), Outcome::NoData);
        QTRY_VERIFY(!thread.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(heightFile(QStringLiteral("N47E012"))), BusyMachine::TimeoutMs);
        QCOMPARE(m_server.requests(QStringLiteral("/hgt/")).size(), 1);
        QCOMPARE(m_server.requests(QStringLiteral("/hgt/")).constFirst().path, QStringLiteral("/hgt/N47E012.hgt.zip"));
        QTRY_VERIFY(!QFile::exists(heightFile(QStringLiteral("N47E012")) + QStringLiteral(".zip")));

        // The next job starts the thread again, and the tile is there.
        GenericGeoTiledMapReply *again = replies.make(546, 358, 10, version);
        thread.addJob(again);
        QVERIFY(replies.waitAllFinished());
        QCOMPARE(outcomeOf(again), Outcome::Data);
        QVERIFY(qAlpha(decoded(again).pixel(200, 100)) > 40);
    }
};

QTEST_GUILESS_MAIN(TestHillshaderProviderThread)
#include "tst_hillshaderproviderthread.moc"
