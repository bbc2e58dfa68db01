// A random run of what the fetcher and Qt Location do to the tile provider
// threads: jobs of the current and of old versions, map and style switches,
// resets, cancels, deleted replies and replaced threads, on the Mapsforge and
// the SQLite thread at once. Every reply must finish without a further cancel.
// One minute on the sanitizer build, a few seconds otherwise.

#include "BusyMachine.h"
#include "MapsforgeTileProviderThread.h"
#include "ProviderThreadTestSupport.h"
#include "TileFileFixtures.h"
#include "WarningRecorder.h"
#include "sqlite/SQLiteProviderThread.h"

#include <GlobalSettings.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifndef RANDOM_RUN_SECONDS
#define RANDOM_RUN_SECONDS 5
#endif

using namespace TileFileFixtures;

namespace {

/// One thread under test with the maps and styles it may be switched to.
struct Lane
{
    std::function<AbstractTileProviderThread *()> create;
    std::unique_ptr<AbstractTileProviderThread> thread;
    std::vector<MapFileObject *> maps;
    QList<MapFileObject *> allMaps;
    QVector<QPair<QPoint, int>> tiles;
    int version = 0;
    int actions = 0;
};

} // namespace

class TestTileProviderRandomRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyReplyFinishes();
};

void TestTileProviderRandomRun::everyReplyFinishes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString mbtiles = dir.filePath(QStringLiteral("tiles.mbtiles"));
    const QString locus = dir.filePath(QStringLiteral("tiles.sqlitedb"));
    QVector<StoredTile> stored;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            stored.append({4, x, y, pngTile(QColor(x * 60, y * 60, 128))});
    QVERIFY(writeMBTiles(mbtiles, stored, {}));
    QVERIFY(writeLocus(locus, stored));
    QVERIFY(writeCity(dir.filePath(QStringLiteral("city.map"))));
    QVERIFY(writeCitySplit(dir.filePath(QStringLiteral("west.map")), dir.filePath(QStringLiteral("east.map"))));

    std::vector<std::unique_ptr<MapFileObject>> records;
    const auto record = [&records](MapFileObject::MapType type, const QString &path, qlonglong id = -1) {
        records.push_back(offlineMap(type, path, id));
        return records.back().get();
    };
    Lane sqliteLane;
    sqliteLane.create = [settings] { return new SQLiteProviderThread(settings); };
    sqliteLane.maps = {record(MapFileObject::MapType_Sqlite_MBTiles, mbtiles),
                       record(MapFileObject::MapType_Sqlite_Locus, locus),
                       record(MapFileObject::MapType_Sqlite_MBTiles, dir.filePath(QStringLiteral("missing.mbtiles"))),
                       nullptr};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            sqliteLane.tiles.append({QPoint(x, y), x == 4 ? 13 : 4});

    Lane mapsforgeLane;
    mapsforgeLane.create = [settings] { return new MapsforgeTileProviderThread(settings); };
    MapFileObject *west = record(MapFileObject::MapType_Mapsforge, dir.filePath(QStringLiteral("west.map")), 3);
    MapFileObject *east = record(MapFileObject::MapType_Mapsforge, dir.filePath(QStringLiteral("east.map")), 12);
    mapsforgeLane.maps = {record(MapFileObject::MapType_Mapsforge, dir.filePath(QStringLiteral("city.map")), 1),
                          record(MapFileObject::MapType_MapsforgeMultimap, QStringLiteral("3,12"), 20),
                          record(MapFileObject::MapType_Mapsforge, dir.filePath(QStringLiteral("missing.map"))),
                          nullptr};
    mapsforgeLane.allMaps = {west, east};
    for (int zoom : {13, 14})
        for (const auto &tile : cityTiles(zoom).mid(0, 6))
            mapsforgeLane.tiles.append({QPoint(tile.first, tile.second), zoom});

    std::vector<std::unique_ptr<MapStyleObject>> styles;
    const auto newStyle = [&styles](const QString &flags) {
        styles.push_back(std::make_unique<MapStyleObject>(-1, QStringLiteral(":/osmarender/osmarender.xml"), 0,
                                                          MapFileObject::MapType_Mapsforge, QString(), flags));
        return styles.back().get();
    };
    newStyle(QString());
    newStyle(QStringLiteral("simple"));

    const quint32 seed = qEnvironmentVariableIsSet("RANDOM_RUN_SEED")
        ? quint32(qEnvironmentVariableIntValue("RANDOM_RUN_SEED")) : QRandomGenerator::global()->generate();
    qInfo("seed %u (set RANDOM_RUN_SEED to repeat), %d seconds", seed, RANDOM_RUN_SECONDS);
    QRandomGenerator random(seed);
    const auto pick = [&random](auto &container) -> decltype(auto) {
        return container.at(random.bounded(int(container.size())));
    };

    ReplyFactory replies;
    // The run logs open errors, empty multi-maps and the like: kept out of the output.
    auto warnings = std::make_unique<WarningRecorder>();
    QElapsedTimer clock;
    clock.start();
    int jobs = 0;
    int deletedPending = 0;
    while (clock.elapsed() < RANDOM_RUN_SECONDS * 1000) {
        Lane &lane = random.bounded(2) == 0 ? sqliteLane : mapsforgeLane;
        if (!lane.thread)
            lane.thread.reset(lane.create());
        AbstractTileProviderThread &thread = *lane.thread;
        ++lane.actions;
        const int action = random.bounded(100);
        if (action < 55) {
            // Mostly current tiles; some of a version that is already gone.
            if (replies.unfinished() > 24)
                continue;
            const auto tile = pick(lane.tiles);
            const int version = random.bounded(6) == 0 ? lane.version - 1 : lane.version;
            thread.addJob(replies.make(tile.first.x(), tile.first.y(), tile.second, version));
            ++jobs;
        } else if (action < 67) {
            MapStyleObject *style = random.bounded(5) == 0 ? nullptr : pick(styles).get();
            thread.switchMap(pick(lane.maps), style, ++lane.version, lane.allMaps);
        } else if (action < 73) {
            thread.switchStyle(pick(styles).get(), ++lane.version);
        } else if (action < 77) {
            thread.resetStyle(++lane.version);
        } else if (action < 80) {
            thread.updateTileVersion(++lane.version);
        } else if (action < 88) {
            thread.cancelAllJobs();
        } else if (action < 93) {
            // Qt Location deletes replies whenever it likes.
            if (replies.replies.isEmpty())
                continue;
            const QPointer<GenericGeoTiledMapReply> reply = pick(replies.replies);
            deletedPending += reply && !reply->isFinished() ? 1 : 0;
            delete reply.data();
        } else if (action < 95) {
            // A style goes while the worker may be parsing its theme.
            if (styles.size() > 2)
                styles.erase(styles.begin() + random.bounded(int(styles.size())));
            newStyle(QStringLiteral("standard,buildings"));
        } else if (action < 96) {
            // The fetcher replaces the thread when the map type needs another class.
            lane.thread.reset();
        } else {
            // A pause of random length; the result does not depend on it.
            QTest::qWait(random.bounded(3));
        }
    }

    // No cancel comes any more: the replies must finish by themselves.
    const bool finished = replies.waitAllFinished(4 * BusyMachine::TimeoutMs);
    warnings.reset();
    qInfo("%d jobs, %d SQLite and %d Mapsforge actions, %d replies left unfinished", jobs, sqliteLane.actions,
          mapsforgeLane.actions, replies.unfinished());
    QVERIFY(finished);
    // Answered replies left the queue; those deleted while pending leave an empty entry each.
    QCOMPARE(replies.queue.count(), deletedPending);
    sqliteLane.thread.reset();
    mapsforgeLane.thread.reset();
}

QTEST_MAIN(TestTileProviderRandomRun)
#include "tst_tileproviderrandomrun.moc"
