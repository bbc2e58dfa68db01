// The disk cache database of one map: its file format as another SQLite
// reader sees it, eviction, resets, versions and unusable file names.

#include "DatabaseCache.h"
#include "DatabaseTestSupport.h"
#include "PluginTestSupport.h"
#include "TestTiles.h"
#include "ThreadSafeMessages.h"
#include "WarningRecorder.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtConcurrent>
#include <QtLocation/private/qabstractgeotilecache_p.h>
#include <QtLocation/private/qgeotilespec_p.h>
#include <QtTest>

#include <memory>

using namespace PluginTestSupport;

namespace {

// Reads the file through the test's own SQLite helper instead of through DatabaseCache, so a check
// sees what really reached the file. Each result row is one string with its columns joined by "|".
QStringList rows(const QString &cacheFile, const QString &sql)
{
    return DatabaseTestSupport::rows(cacheFilePath(cacheFile), sql);
}

// A query that returns no row at all also reads as 0, because value(0) then yields an empty
// string.
int rowCount(const QString &cacheFile)
{
    return rows(cacheFile, QStringLiteral("SELECT COUNT(*) FROM TILES")).value(0).toInt();
}

/// A map whose disk cache is @p file, started afresh.
std::unique_ptr<MapFileObject> freshMap(const QString &file, int cacheSize = 100,
                                       MapFileObject::MapType type = MapFileObject::MapType_Online)
{
    // This has to run before a DatabaseCache opens the file, or rows and write-ahead log of an
    // earlier run would distort the counts and tile ids expected below.
    removeCacheFile(file);
    // The id 3 is what later turns up in the map_id column of the stored rows.
    auto map = std::make_unique<MapFileObject>(3, type);
    map->set_cacheDatabaseFile(file);
    map->set_cacheSize(cacheSize);
    return map;
}

// Names of files and folders, hidden ones included, so that comparing two listings reveals an
// entry created in between.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Each test on a usable file name has a database of its own, which freshMap() deletes first, so
// the tests do not depend on each other's rows. The last two constructor arguments of
// DatabaseCache are the style id and the tile version it starts with.
class TestDatabaseCache : public QObject
{
    Q_OBJECT

    GlobalSettings *m_settings = nullptr;

    // Whether a disk cache on the file @p fileName stays closed through every operation.
    bool storesNothing(const QString &fileName)
    {
        MapFileObject map(3, MapFileObject::MapType_Online);
        map.set_cacheDatabaseFile(fileName);
        map.set_cacheSize(100);
        // The cache starts at version 1 and the two resets pass 2 and 3. The final get() therefore
        // asks for version 3, so that a miss cannot be put down to an outdated version.
        DatabaseCache cache(m_settings, &map, 0, 1);
        cache.insert(tileSpec(1, 0, 0, 1), TestTiles::png(1, 0, 0, 16));
        cache.resetStyle(2);
        cache.resetMap(3);
        return !cache.isOpen() && !cache.get(tileSpec(1, 0, 0, 3)) && cache.tileCount() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(plantQtLocationSentinel());
        m_settings = GlobalSettings::getInstance();
    }

    void cleanupTestCase() { QVERIFY(qtLocationSentinelSurvived()); }

    void createsTheFileAndCountsItsRowsWhenReopened()
    {
        const QString file = QStringLiteral("schema.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file);
        {
            // The inner scope destroys this cache before the file is examined and reopened.
            DatabaseCache cache(m_settings, map.get(), 0, 1);
            QVERIFY(cache.isOpen());
            QCOMPARE(cache.tileCount(), 0);
            for (int x = 0; x < 3; ++x)
                cache.insert(tileSpec(2, x, 1, 1), TestTiles::png(2, x, 1, 16));
            QCOMPARE(cache.tileCount(), 3);
        }
        const QString path = cacheFilePath(file);
        QCOMPARE(DatabaseTestSupport::schema(path).trimmed(), cacheFileSchema());
        QCOMPARE(rows(file, QStringLiteral("SELECT * FROM DB_SETTINGS")), QStringList{"1|db_version|1"});
        // Write-ahead logging is recorded in the database file itself, so a separate connection
        // reports it too.
        QCOMPARE(rows(file, QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"});
        // For the tile with x = 1 the row reads 3|0|1|1|2|1: map 3, style 0, x 1, y 1, zoom 2, and
        // 1 because tile_format is NULL.
        QCOMPARE(rows(file, QStringLiteral("SELECT map_id, style_id, tile_x, tile_y, tile_z, tile_format IS NULL "
                                           "FROM TILES ORDER BY tile_id")),
                 (QStringList{"3|0|0|1|2|1", "3|0|1|1|2|1", "3|0|2|1|2|1"}));

        // The table has no version column. Tiles stored under version 1 are therefore found by a
        // cache running at version 7, and the texture carries the spec that was asked for.
        DatabaseCache reopened(m_settings, map.get(), 0, 7);
        QCOMPARE(reopened.tileCount(), 3);
        const QSharedPointer<QGeoTileTexture> texture = reopened.get(tileSpec(2, 1, 1, 7));
        QVERIFY(texture);
        QCOMPARE(texture->image.pixelColor(3, 3), TestTiles::colour(2, 1, 1));
        QCOMPARE(texture->spec, tileSpec(2, 1, 1, 7));
        QVERIFY(!texture->textureBound);
        QVERIFY(!reopened.get(tileSpec(2, 5, 1, 7)));
    }

    void anotherFormatVersionIsOnlyReported()
    {
        const QString file = QStringLiteral("version2.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file);
        { DatabaseCache cache(m_settings, map.get(), 0, 1); }
        DatabaseTestSupport::execute(cacheFilePath(file), QStringLiteral("UPDATE DB_SETTINGS SET app_value = '2'"));
        // The expectation must be registered before the cache is constructed, since opening the
        // file prints the message; the test fails if it never comes.
        QTest::ignoreMessage(QtDebugMsg, "DB version: 2");
        DatabaseCache cache(m_settings, map.get(), 0, 1);
        cache.insert(tileSpec(1, 0, 0, 1), TestTiles::png(1, 0, 0, 16));
        QCOMPARE(rowCount(file), 1);
    }

    void storesATileOnceAndNeverReplacesIt()
    {
        const QString file = QStringLiteral("twice.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file);
        DatabaseCache cache(m_settings, map.get(), 0, 1);
        cache.insert(tileSpec(4, 2, 2, 1), TestTiles::png(4, 2, 2, 16));
        // The same tile key with a differently coloured picture: the colour read back below shows
        // that the first one was kept.
        cache.insert(tileSpec(4, 2, 2, 1), TestTiles::png(9, 9, 9, 16));
        QCOMPARE(cache.tileCount(), 1);
        QCOMPARE(rowCount(file), 1);
        QCOMPARE(cache.get(tileSpec(4, 2, 2, 1))->image.pixelColor(0, 0), TestTiles::colour(4, 2, 2));
    }

    // Both layers may show the same map in the same style: two caches on one
    // file then store the same tiles at the same time.
    void twoCachesOnOneFileStoreEachTileOnceWithoutErrors()
    {
        const QString file = QStringLiteral("shared.sqlite");
        // The limit of 10000 lies far above the 256 tiles, so eviction cannot disturb the counts.
        const std::unique_ptr<MapFileObject> map = freshMap(file, 10000);
        DatabaseCache first(m_settings, map.get(), 0, 1);
        DatabaseCache second(m_settings, map.get(), 0, 1);
        ThreadSafeMessages messages;
        const auto store = [](DatabaseCache *cache) {
            for (int x = 0; x < 16; ++x) {
                for (int y = 0; y < 16; ++y)
                    cache->insert(tileSpec(4, x, y, 1), TestTiles::png(4, x, y, 16));
            }
        };
        // Both threads walk the 16 x 16 tiles in the same order, which makes them likely to
        // attempt the same row at nearly the same moment.
        QFuture<void> one = QtConcurrent::run(store, &first);
        QFuture<void> other = QtConcurrent::run(store, &second);
        one.waitForFinished();
        other.waitForFinished();
        QCOMPARE(messages.all(), QStringList());
        QCOMPARE(rowCount(file), 256);
        // Each cache counts only the rows it stored.
        QCOMPARE(first.tileCount() + second.tileCount(), 256);
    }

    void evictsTheOldestRowsFiftyPerExcessTile_data()
    {
        QTest::addColumn<int>("cacheSize");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<int>("oldestLeft");
        // The limit is checked before a tile is stored: at the 11th insertion there are 10 rows,
        // which is not above 10, so nothing goes.
        QTest::newRow("11 of 10 kept until the next insertion") << 10 << 11 << 11 << 1;
        // At the 12th insertion 11 rows exceed the limit by one, so up to 50 of the oldest go,
        // here all 11. The new row gets id 12, not 1, because AUTOINCREMENT does not reuse ids.
        QTest::newRow("the 12th of 10 empties all and stays") << 10 << 12 << 1 << 12;
        // The 102nd insertion finds 101 rows, one too many. Ids 1 to 50 are deleted, 51 rows
        // remain, and the new one makes 52, with 51 as the lowest id.
        QTest::newRow("101 of 100, then one more") << 100 << 102 << 52 << 51;
    }

    void evictsTheOldestRowsFiftyPerExcessTile()
    {
        QFETCH(int, cacheSize);
        QFETCH(int, inserted);
        QFETCH(int, rowsLeft);
        QFETCH(int, oldestLeft);
        const QString file = QStringLiteral("eviction.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file, cacheSize);
        DatabaseCache cache(m_settings, map.get(), 0, 1);
        const QByteArray bytes = TestTiles::png(0, 0, 0, 8);
        for (int i = 0; i < inserted; ++i)
            cache.insert(tileSpec(12, i, 0, 1), bytes);
        QCOMPARE(cache.tileCount(), rowsLeft);
        QCOMPARE(rowCount(file), rowsLeft);
        QCOMPARE(rows(file, QStringLiteral("SELECT MIN(tile_id) FROM TILES")).value(0).toInt(), oldestLeft);
    }

    void refusesTilesOfAnotherVersion()
    {
        const QString file = QStringLiteral("versions.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file);
        DatabaseCache cache(m_settings, map.get(), 0, 4);
        cache.insert(tileSpec(1, 0, 0, 4), TestTiles::png(1, 0, 0, 16));

        QTest::ignoreMessage(QtDebugMsg, "DatabaseCache::insert: outdated tile version 3 (new: 4)");
        cache.insert(tileSpec(1, 1, 0, 3), TestTiles::png(1, 1, 0, 16));
        QTest::ignoreMessage(QtDebugMsg, "DatabaseCache::get: outdated tile version 3 (new: 4)");
        QVERIFY(!cache.get(tileSpec(1, 0, 0, 3)));
        QCOMPARE(rowCount(file), 1);

        // A reset that was overtaken by a newer switch keeps the newer version.
        cache.updateTileVersion(9);
        // The reset still deletes the stored tile, hence the miss at version 9, but its lower
        // number 6 does not replace 9. The insertion and lookup at version 9 that follow would
        // fail otherwise.
        cache.resetStyle(6);
        QVERIFY(!cache.get(tileSpec(1, 0, 0, 9)));
        cache.insert(tileSpec(1, 0, 0, 9), TestTiles::png(1, 0, 0, 16));
        QVERIFY(cache.get(tileSpec(1, 0, 0, 9)));
    }

    void resetStyleRemovesOnlyTheCurrentStyle()
    {
        const QString file = QStringLiteral("styles.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file, 100, MapFileObject::MapType_Mapsforge);
        DatabaseCache cache(m_settings, map.get(), 7, 1);
        for (int x = 0; x < 3; ++x)
            cache.insert(tileSpec(5, x, 0, 1), TestTiles::png(5, x, 0, 16));
        // Same map and coordinates under another style: the three tiles of style 7 stay in the
        // file but must not be served for style 8.
        cache.updateStyleId(8, 2);
        QVERIFY(!cache.get(tileSpec(5, 0, 0, 2)));
        // The pictures are drawn as for zoom 6, so their colour tells them from the style 7 tiles
        // at the same coordinates.
        for (int x = 0; x < 2; ++x)
            cache.insert(tileSpec(5, x, 0, 2), TestTiles::png(6, x, 0, 16));
        QCOMPARE(cache.get(tileSpec(5, 0, 0, 2))->image.pixelColor(0, 0), TestTiles::colour(6, 0, 0));

        // Of the five rows the two of style 8 go, leaving three, which become readable again after
        // switching back to style 7.
        cache.resetStyle(3);
        QCOMPARE(cache.tileCount(), 3);
        QCOMPARE(rows(file, QStringLiteral("SELECT DISTINCT style_id FROM TILES")), QStringList{"7"});
        QVERIFY(!cache.get(tileSpec(5, 0, 0, 3)));
        cache.updateStyleId(7, 4);
        QCOMPARE(cache.get(tileSpec(5, 2, 0, 4))->image.pixelColor(0, 0), TestTiles::colour(5, 2, 0));
    }

    void resetMapEmptiesAndShrinksTheFile()
    {
        const QString file = QStringLiteral("reset.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file, 10000);
        DatabaseCache cache(m_settings, map.get(), 0, 1);
        QByteArray bytes = TestTiles::png(3, 3, 3, 16);
        bytes.append(QByteArray(4000, 'x')); // trailing bytes keep the PNG readable and the rows large
        for (int x = 0; x < 200; ++x)
            cache.insert(tileSpec(9, x, 0, 1), bytes);
        const QString path = cacheFilePath(file);
        // Moves the logged pages into the main file, whose size would otherwise not yet reflect
        // the 200 inserted rows.
        DatabaseTestSupport::execute(path, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        const qint64 sizeBefore = QFileInfo(path).size();
        QVERIFY(sizeBefore > 200 * 4000);

        cache.resetMap(2);
        QCOMPARE(cache.tileCount(), 0);
        QCOMPARE(rowCount(file), 0);
        // Deleting rows alone would leave their freed pages in the file. With more than 800,000
        // bytes before, this demands a real shrink to roughly 40,000 or less.
        QVERIFY2(QFileInfo(path).size() < sizeBefore / 20, qPrintable(QString::number(QFileInfo(path).size())));
        QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        cache.insert(tileSpec(9, 0, 0, 2), bytes);
        QCOMPARE(cache.tileCount(), 1);
    }

    void storedBytesThatDoNotDecodeAreAMiss()
    {
        const QString file = QStringLiteral("garbage.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file);
        DatabaseCache cache(m_settings, map.get(), 0, 1);
        // Written by SQL because insert() refuses bytes that are no image. Map 3 and style 0 match
        // the cache, so the row is found and the miss comes from decoding; the row is left in
        // place.
        DatabaseTestSupport::execute(cacheFilePath(file),
                                     QStringLiteral("INSERT INTO TILES (map_id, style_id, tile_x, tile_y, tile_z, "
                                                    "tile_data) VALUES (3, 0, 1, 1, 1, X'89504E470D0A1A0A0000')"));
        WarningRecorder warnings;
        QVERIFY(!cache.get(tileSpec(1, 1, 1, 1)));
        QCOMPARE(warnings.count(QStringLiteral("Error decoding data for \"genericonlinemap\" 1 1 1 1 1")), 1);
        QCOMPARE(rowCount(file), 1);
    }

    void bytesThatAreNoImageAreNotStored()
    {
        const QString file = QStringLiteral("html.sqlite");
        const std::unique_ptr<MapFileObject> map = freshMap(file);
        DatabaseCache cache(m_settings, map.get(), 0, 1);
        // A stored tile is never replaced, so keeping such an answer would block the real tile,
        // which the next insertion must still be able to store.
        cache.insert(tileSpec(2, 1, 1, 1), "<!DOCTYPE html><html><body>Rate limit exceeded</body></html>");
        QCOMPARE(rowCount(file), 0);
        cache.insert(tileSpec(2, 1, 1, 1), TestTiles::png(2, 1, 1, 16));
        QCOMPARE(rowCount(file), 1);
        QVERIFY(cache.get(tileSpec(2, 1, 1, 1)));
    }

    void unusableFileNamesMeanNoDiskLevel_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("empty") << QString();
        QTest::newRow("resource") << QStringLiteral("qrc:x");
        QTest::newRow("parent folder") << QStringLiteral("../x");
        QTest::newRow("sub folder") << QStringLiteral("sub/x");
        QTest::newRow("absolute") << QStringLiteral("/tmp/ombrelin-cache-escape.sqlite");
    }

    void unusableFileNamesMeanNoDiskLevel()
    {
        QFETCH(QString, fileName);
        const QString folder = m_settings->cacheDatabasePath();
        const QString parent = QFileInfo(folder).absolutePath();
        // The folder, its parent and the working directory are listed beforehand, as a relative
        // name could end up in any of them.
        const QStringList folderBefore = folderEntries(folder);
        const QStringList parentBefore = folderEntries(parent);
        const QStringList workingBefore = folderEntries(QDir::currentPath());

        WarningRecorder warnings;
        QVERIFY(storesNothing(fileName));
        // One warning in total, although storesNothing() goes on to insert, reset and look up
        // after the cache failed to open.
        QCOMPARE(warnings.count(QStringLiteral("No tile disk cache for the map")), 1);

        QCOMPARE(folderEntries(folder), folderBefore);
        QCOMPARE(folderEntries(parent), parentBefore);
        QCOMPARE(folderEntries(QDir::currentPath()), workingBefore);
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/ombrelin-cache-escape.sqlite")));
    }

    void aFolderThatCannotBeWrittenStoresNothing()
    {
        const QString folder = m_settings->cacheDatabasePath();
        QTemporaryDir scratch;
        // A plain file takes the place of the cache folder: nothing can be created below it,
        // whatever rights the test runs with.
        QFile blocker(scratch.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_settings->set_cacheDatabasePath(blocker.fileName());

        WarningRecorder warnings;
        const bool nothingStored = storesNothing(QStringLiteral("blocked.sqlite"));
        // The settings object is shared with the other tests, so the folder is restored before the
        // first check that could leave this function early.
        m_settings->set_cacheDatabasePath(folder);
        QVERIFY(nothingStored);
        QCOMPARE(warnings.count(QStringLiteral("Cannot open the tile disk cache")), 1);
        QCOMPARE(warnings.warnings().size(), 1);
    }
};

QTEST_MAIN(TestDatabaseCache)
#include "tst_databasecache.moc"
