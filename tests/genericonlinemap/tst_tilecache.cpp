// The tile cache of one engine: what each level serves, for which version,
// and what night mode does to it.

#include "DatabaseCache.h"
#include "DatabaseTestSupport.h"
#include "PeakMemory.h"
#include "PluginTestSupport.h"
#include "QGeoCustomTileCache.h"
#include "TestTiles.h"
#include "TileImageCheck.h"
#include "WarningRecorder.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"
#include "MapStyleObject.h"

#include <QThreadPool>
#include <QtTest>

using namespace PluginTestSupport;

namespace {

// Counts the tiles in the database behind a cache file name. No result at all also reads as 0:
// value(0) of an empty list is an empty string, and toInt() makes 0 of that.
int storedRows(const QString &cacheFile)
{
    return DatabaseTestSupport::rows(cacheFilePath(cacheFile), QStringLiteral("SELECT COUNT(*) FROM TILES"))
        .value(0)
        .toInt();
}

} // namespace

// The tests fill a cache of their own by hand and look at its levels: the encoded bytes in memory,
// the decoded textures and the rows of a SQLite file. The settings object is shared, so a test
// that changes it must not leave the change to the next one.
class TestTileCache : public QObject
{
    Q_OBJECT

    GlobalSettings *const m_settings = GlobalSettings::getInstance();

private Q_SLOTS:
    void initTestCase() { QVERIFY(plantQtLocationSentinel()); }
    void cleanupTestCase() { QVERIFY(qtLocationSentinelSurvived()); }

    void cleanup()
    {
        // A failed check returns from its test at once, so the night mode test may end with the
        // mode still on. Resetting it here keeps the shared settings the same for the next test.
        m_settings->set_nightModeEnabled(false);
        // Database writes run on the global thread pool. Waiting here keeps a late write from
        // reaching into the next test.
        QThreadPool::globalInstance()->waitForDone();
    }

    void servesOnlyTheCurrentMapAndVersion()
    {
        QGeoCustomTileCache cache(m_settings);
        const QByteArray bytes = TestTiles::png(3, 1, 2, 32);
        cache.insert(tileSpec(3, 1, 2, -1), bytes, QString());
        QVERIFY(!cache.get(tileSpec(3, 1, 2, -1)));
        QCOMPARE(cache.memoryUsage(), 0);

        std::unique_ptr<MapFileObject> map(onlineMap(1, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), QString()));
        cache.switchMap(map.get(), nullptr, 5, {});
        cache.insert(tileSpec(3, 1, 2, 5), QByteArray(), QString());
        QCOMPARE(cache.memoryUsage(), 0);
        cache.insert(tileSpec(3, 1, 2, 4), bytes, QString());
        QCOMPARE(cache.memoryUsage(), 0);

        cache.insert(tileSpec(3, 1, 2, 5), bytes, QString());
        // The memory level costs the encoded PNG bytes. Nothing is in the texture level yet,
        // because insert() alone does not fill it; the first get() does.
        QCOMPARE(cache.memoryUsage(), bytes.size());
        QCOMPARE(cache.textureUsage(), 0);
        QVERIFY(!cache.get(tileSpec(3, 1, 2, 6)));
        const QSharedPointer<QGeoTileTexture> first = cache.get(tileSpec(3, 1, 2, 5));
        QVERIFY(first);
        QCOMPARE(first->image.pixelColor(5, 5), TestTiles::colour(3, 1, 2));
        // A texture costs its decoded size: at 32 bits a pixel that is 32 * 32 * 32 / 8 = 4096
        // bytes.
        QCOMPARE(cache.textureUsage(), 32 * 32 * first->image.depth() / 8);
        QCOMPARE(cache.get(tileSpec(3, 1, 2, 5)), first); // the second lookup is a texture hit

        cache.disableMap(6);
        QVERIFY(!cache.get(tileSpec(3, 1, 2, 5)));
        QCOMPARE(cache.memoryUsage(), 0);
        QCOMPARE(cache.textureUsage(), 0);
    }

    void bytesThatAreNoImageAreKeptNowhere()
    {
        const QString file = QStringLiteral("tilecache-html.sqlite");
        removeCacheFile(file);
        std::unique_ptr<MapFileObject> map(onlineMap(2, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), file));
        QGeoCustomTileCache cache(m_settings);
        cache.switchMap(map.get(), nullptr, 1, {});
        cache.insert(tileSpec(2, 0, 0, 1), "<html><body>Service unavailable</body></html>", QString());
        // The wait gives the row count its meaning: without it, 0 could just say that the write
        // has not run yet.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache.memoryUsage(), 0);
        QCOMPARE(storedRows(file), 0);

        // A real image for the same tile is stored, which shows that the refused bytes did not
        // block the row and that the disk level works here at all.
        cache.insert(tileSpec(2, 0, 0, 1), TestTiles::png(2, 0, 0, 16), QString());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(storedRows(file), 1);
    }

    void imageBombsAreNeverDecoded()
    {
        // 8000 pixels a side: 244 MiB decoded, a few hundred KiB as bytes.
        const QByteArray bomb = TestTiles::pngBomb(8000);
        QVERIFY(bomb.size() < 1 << 20);
        const QString file = QStringLiteral("tilecache-bomb.sqlite");
        removeCacheFile(file);
        std::unique_ptr<MapFileObject> map(onlineMap(2, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), file));
        QGeoCustomTileCache cache(m_settings);
        // The switch has to come before the insert below, which needs the TILES table in a file
        // that was just removed.
        cache.switchMap(map.get(), nullptr, 1, {});
        {
            // As the disk level of an earlier version of the program may hold it.
            sqlite::SqliteDatabase database;
            database.open(cacheFilePath(file));
            // The row has to match what get() asks for later: map 2, style 0 for no style, and x
            // 3, y 3 at zoom 5, which is tileSpec(5, 3, 3, 1).
            sqlite::SqliteStatement insert(database, QStringLiteral(
                "INSERT INTO TILES (map_id, style_id, tile_x, tile_y, tile_z, tile_data) VALUES (2, 0, 3, 3, 5, ?)"));
            insert.bindBlob(1, bomb);
            insert.execute();
        }

        // Reset only after the bomb has been built, so that the memory used for building it does
        // not count.
        QVERIFY(PeakMemory::reset());
        const qint64 before = PeakMemory::current();
        cache.insert(tileSpec(5, 1, 1, 1), bomb, QString());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache.memoryUsage(), 0);
        QVERIFY(!cache.get(tileSpec(5, 1, 1, 1)));
        {
            WarningRecorder warnings;
            // This tile is not in memory, so the lookup goes down to the planted row. It must be
            // refused with one warning.
            QVERIFY(!cache.get(tileSpec(5, 3, 3, 1)));
            QCOMPARE(warnings.count(QStringLiteral("Error decoding data for")), 1);
        }
        const qint64 grown = (PeakMemory::peak() - before) / (1024 * 1024);
        qInfo("the peak memory grew by %lld MiB", grown);
        // Decoding one of them would take 244 MiB.
        QVERIFY2(grown < 32, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QCOMPARE(storedRows(file), 1);

        // The largest tile: four times the tile size a side.
        const int side = TileImageCheck::maxSide(*m_settings);
        QCOMPARE(side, 4 * 256);
        // 1024 pixels a side is just allowed, 1025 is one too many. The 2 rows counted at the end
        // are the planted one and the 1024 tile.
        cache.insert(tileSpec(5, 2, 2, 1), TestTiles::png(5, 2, 2, side), QString());
        cache.insert(tileSpec(5, 2, 3, 1), TestTiles::png(5, 2, 3, side + 1), QString());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache.get(tileSpec(5, 2, 2, 1))->image.size(), QSize(side, side));
        QVERIFY(!cache.get(tileSpec(5, 2, 3, 1)));
        QCOMPARE(storedRows(file), 2);
    }

    void theDiskLevelServesAfterASwitchWithoutFillingMemory()
    {
        const QString file = QStringLiteral("tilecache-disk.sqlite");
        removeCacheFile(file);
        std::unique_ptr<MapFileObject> map(onlineMap(2, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), file));
        QGeoCustomTileCache cache(m_settings);
        cache.switchMap(map.get(), nullptr, 1, {});
        cache.insert(tileSpec(4, 3, 2, 1), TestTiles::png(4, 3, 2, 16), QString(),
                     QAbstractGeoTileCache::DiskCache);
        QCOMPARE(cache.memoryUsage(), 0);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(storedRows(file), 1);

        // The same map again: a new version, empty memory levels, the tile from disk.
        cache.switchMap(map.get(), nullptr, 2, {});
        // The tile was stored under version 1 and is asked for under version 2. It is found
        // because disk rows go by map, style and tile, not by version.
        const QSharedPointer<QGeoTileTexture> texture = cache.get(tileSpec(4, 3, 2, 2));
        QVERIFY(texture);
        QCOMPARE(texture->image.pixelColor(1, 1), TestTiles::colour(4, 3, 2));
        // A disk hit is decoded straight into the texture level and leaves the memory level empty.
        QCOMPARE(cache.memoryUsage(), 0);
        QVERIFY(cache.textureUsage() > 0);
    }

    void mapsWithoutCachingHaveNoDiskLevel_data()
    {
        QTest::addColumn<bool>("supportsCaching");
        QTest::addColumn<int>("cacheSize");
        // Each row breaks one condition and keeps the other: a size of 1000 without caching
        // support, then caching support with a size of 0.
        QTest::newRow("caching off") << false << 1000;
        QTest::newRow("size 0") << true << 0;
    }

    void mapsWithoutCachingHaveNoDiskLevel()
    {
        QFETCH(bool, supportsCaching);
        QFETCH(int, cacheSize);
        const QString file = QStringLiteral("tilecache-none.sqlite");
        removeCacheFile(file);
        std::unique_ptr<MapFileObject> map(onlineMap(2, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), file));
        map->set_supportsCaching(supportsCaching);
        map->set_cacheSize(cacheSize);
        QGeoCustomTileCache cache(m_settings);
        cache.switchMap(map.get(), nullptr, 1, {});
        QVERIFY(!cache.databaseCache());
        cache.insert(tileSpec(1, 0, 0, 1), TestTiles::png(1, 0, 0, 16), QString());
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!QFile::exists(cacheFilePath(file)));
        // The switch empties the memory levels, so a hit after it could only come from disk.
        cache.switchMap(map.get(), nullptr, 2, {});
        QVERIFY(!cache.get(tileSpec(1, 0, 0, 2)));
    }

    void nightModeInvertsWhatIsServedAndKeepsAlpha()
    {
        std::unique_ptr<MapFileObject> map(onlineMap(1, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), QString()));
        QGeoCustomTileCache cache(m_settings);
        cache.switchMap(map.get(), nullptr, 1, {});
        cache.insert(tileSpec(5, 6, 7, 1), TestTiles::png(5, 6, 7, 16, 128), QString());
        const QColor original = TestTiles::colour(5, 6, 7, 128);

        // Switched on after the insert: the stored bytes are the original and the inversion
        // happens when the tile is served. A red of 40, say, comes out as 255 - 40 = 215.
        m_settings->set_nightModeEnabled(true);
        const QSharedPointer<QGeoTileTexture> night = cache.get(tileSpec(5, 6, 7, 1));
        const QColor inverted = night->image.pixelColor(2, 2);
        QCOMPARE(inverted.alpha(), 128);
        QCOMPARE(inverted.red(), 255 - original.red());
        QCOMPARE(inverted.green(), 255 - original.green());
        QCOMPARE(inverted.blue(), 255 - original.blue());
        QCOMPARE(night->spec, tileSpec(5, 6, 7, 1));

        // Back to the day colours without a new insert. This would fail if the inverted pixels had
        // replaced the cached tile.
        m_settings->set_nightModeEnabled(false);
        QCOMPARE(cache.get(tileSpec(5, 6, 7, 1))->image.pixelColor(2, 2), original);
    }

    void aStyleSwitchKeepsTheOtherStylesRowsForLater()
    {
        const QString file = QStringLiteral("tilecache-styles.sqlite");
        removeCacheFile(file);
        std::unique_ptr<MapFileObject> map(onlineMap(4, QString(), file));
        map->set_mapType(MapFileObject::MapType_Mapsforge);
        MapStyleObject day(11), night(12);
        QGeoCustomTileCache cache(m_settings);
        cache.switchMap(map.get(), &day, 1, {});
        cache.insert(tileSpec(6, 1, 1, 1), TestTiles::png(6, 1, 1, 16), QString());
        // The day row must be on disk before the switch, since that row is what the last lookup
        // reads.
        QThreadPool::globalInstance()->waitForDone();

        cache.switchStyle(&night, 2);
        QVERIFY(!cache.get(tileSpec(6, 1, 1, 2)));
        cache.switchStyle(&day, 3);
        QCOMPARE(cache.get(tileSpec(6, 1, 1, 3))->image.pixelColor(0, 0), TestTiles::colour(6, 1, 1));
        QCOMPARE(QGeoCustomTileCache::getStyleIdForMap(map.get(), &night), qint64(12));
        QCOMPARE(QGeoCustomTileCache::getStyleIdForMap(map.get(), nullptr), qint64(0));
    }

    void budgetsFollowTheSettingsAndCostsAreBytes()
    {
        QGeoCustomTileCache cache(m_settings);
        QCOMPARE(cache.maxMemoryUsage(), 3145728);
        QCOMPARE(cache.maxTextureUsage(), 6291456);
        // The minimum is added on top of the texture budget: 6291456 + 1000 = 6292456.
        cache.setMinTextureUsage(1000);
        QCOMPARE(cache.minTextureUsage(), 1000);
        QCOMPARE(cache.maxTextureUsage(), 6292456);
        // The disk setter has no effect, and neither has the request for unitary costs below:
        // costs stay in bytes.
        cache.setMaxDiskUsage(123);
        QCOMPARE(cache.maxDiskUsage(), 0);
        QCOMPARE(cache.diskUsage(), 0);
        cache.setCostStrategyMemory(QAbstractGeoTileCache::Unitary);
        QCOMPARE(cache.costStrategyMemory(), QAbstractGeoTileCache::ByteSize);
        QCOMPARE(cache.costStrategyTexture(), QAbstractGeoTileCache::ByteSize);
        QCOMPARE(cache.costStrategyDisk(), QAbstractGeoTileCache::ByteSize);

        std::unique_ptr<MapFileObject> map(onlineMap(1, QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}"), QString()));
        cache.switchMap(map.get(), nullptr, 1, {});
        cache.setMaxMemoryUsage(1000);
        cache.insert(tileSpec(1, 0, 0, 1), TestTiles::png(1, 0, 0, 16), QString());
        // Has to be announced before the call. Qt Test fails the test when an announced message
        // does not come.
        QTest::ignoreMessage(QtDebugMsg, "QGeoCustomTileCache::clearAll() not implemented");
        cache.clearAll();
        QVERIFY(cache.get(tileSpec(1, 0, 0, 1)));
    }
};

QTEST_MAIN(TestTileCache)
#include "tst_tilecache.moc"
