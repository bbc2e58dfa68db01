// The MBTiles and Locus tile thread on files from GDAL and from our own
// writers: tiles in place (checked against the sqlite3 program), the formats'
// row and level numbering, missing tiles and files, and damaged or hostile
// files, which must give answers, never a crash or a hang; a file whose
// queries never end is answered with errors and never holds a switch up.

#include "BusyMachine.h"
#include "ProviderThreadTestSupport.h"
#include "ThreadCpuTime.h"
#include "ThreadSafeMessages.h"
#include "TileFileFixtures.h"
#include "WarningRecorder.h"
#include "sqlite/SQLiteProviderThread.h"

#include <GlobalSettings.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TileFileFixtures;

// Runs SQLiteProviderThread against files in a temporary directory and checks how its jobs are
// answered: by outcome, image bytes, error text, or merely by being finished. initTestCase writes
// the shared fixtures, and the tests read them through the members, so nothing works unless it
// succeeds first. The tests go through fetch, which switches a thread to a map, queues one job per
// tile and waits for the replies. stoppingEndsARunningTileQuery makes those calls itself, because
// it has to act while its job is still running. Each test function makes its own thread and reply
// factory.
class TestSQLiteProviderThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tilesInPlaceAsAnotherReaderSeesThem_data();
    void tilesInPlaceAsAnotherReaderSeesThem();
    void rowsAndLevelsAsTheFormatsCountThem_data();
    void rowsAndLevelsAsTheFormatsCountThem();
    void missingTilesAreErrors();
    void missingFileGivesOneOpenErrorAndErrorReplies();
    void unservableJobsAreAnsweredWithErrors();
    void damagedAndHostileFilesAreAnswered_data();
    void damagedAndHostileFilesAreAnswered();
    void endlessTileQueriesEndWithAnError_data();
    void endlessTileQueriesEndWithAnError();
    void stoppingEndsARunningTileQuery();

private:
    /// Switches @p thread to @p map at @p version and asks for each tile; returns the replies once all finished.
    QList<GenericGeoTiledMapReply *> fetch(SQLiteProviderThread &thread, ReplyFactory &replies, MapFileObject *map,
                                           const QVector<QPair<QPoint, int>> &tiles, int version = 1);

    // Holds the fixture files as well as those that single tests write; QTemporaryDir deletes them
    // when the test object goes.
    QTemporaryDir m_dir;
    GlobalSettings *m_settings = nullptr;
    // The GDAL file is the source of the view form and Locus files, so all three hold the same
    // images under different numbering or schema.
    QString m_gdal;
    QString m_view;
    QString m_locus;
    // Holds a few plain coloured tiles at chosen positions, so that a wrong row or level gives a
    // wrong colour or an error.
    QString m_handMade;
    QString m_handMadeLocus;
    QString m_endless;
    QString m_endlessLocus;
    // Tiles as read back from the GDAL file, with rows still counted from the south; they must be
    // flipped before they are asked for as map tiles.
    QVector<StoredTile> m_gdalTiles;
};

void TestSQLiteProviderThread::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_settings = GlobalSettings::getInstance();
    QString error;
    m_gdal = writeGdalMBTiles(m_dir.path(), QStringLiteral("gdal"), &error);
    QVERIFY2(!m_gdal.isEmpty(), qPrintable(error));
    m_gdalTiles = readMBTiles(m_gdal);
    // With a single tile, the later check that all images differ would pass without proving
    // anything.
    QVERIFY(m_gdalTiles.size() >= 2);

    m_view = m_dir.filePath(QStringLiteral("view form.mbtiles"));
    QVERIFY(writeViewFormMBTiles(m_view, m_gdalTiles, readMetadata(m_gdal)));
    m_locus = m_dir.filePath(QStringLiteral("gdal.sqlitedb"));
    // asLocusTiles renumbers the tiles, since Locus counts rows from the north and levels
    // downwards from 17.
    QVERIFY(writeLocus(m_locus, asLocusTiles(m_gdalTiles)));

    // A path beyond ASCII, as users name their files.
    m_handMade = m_dir.filePath(QStringLiteral("Kärtchen ö.mbtiles"));
    // Each entry is zoom, column, row and image. Rows 5 and 2 mirror each other at zoom 3 (7 - 5 =
    // 2), so a reader that forgot to flip rows would return the other colour instead of just
    // failing.
    QVERIFY(writeMBTiles(m_handMade,
                         {{3, 5, 5, pngTile(Qt::red)}, {3, 5, 2, pngTile(Qt::green)}, {0, 0, 0, pngTile(Qt::blue)}},
                         {{QStringLiteral("name"), QStringLiteral("hand made")}}));
    m_handMadeLocus = m_dir.filePath(QStringLiteral("hand made.sqlitedb"));
    // Here the first number is the Locus level: 7 stands for zoom 10 and 0 for zoom 17. Row 200 is
    // stored unflipped; a reader that flipped it would look for row 1023 - 200 = 823 and find
    // nothing.
    QVERIFY(writeLocus(m_handMadeLocus, {{7, 100, 200, pngTile(Qt::red)}, {0, 3, 4, pngTile(Qt::green)}}));
    m_endless = m_dir.filePath(QStringLiteral("endless.mbtiles"));
    QVERIFY(writeEndlessMBTiles(m_endless));
    m_endlessLocus = m_dir.filePath(QStringLiteral("endless.sqlitedb"));
    QVERIFY(writeEndlessLocus(m_endlessLocus));
}

// Returns the replies in the order of the tiles, so callers can match them by index. A caller that
// switches the same thread again passes a higher version.
QList<GenericGeoTiledMapReply *> TestSQLiteProviderThread::fetch(SQLiteProviderThread &thread, ReplyFactory &replies,
                                                                 MapFileObject *map,
                                                                 const QVector<QPair<QPoint, int>> &tiles, int version)
{
    // The switch comes before the jobs, so that they are asked of this map and not of the one
    // before.
    thread.switchMap(map, nullptr, version, {});
    QList<GenericGeoTiledMapReply *> made;
    for (const auto &tile : tiles) {
        // The reply carries the version of the switch just made, which ties the job to this map.
        made << replies.make(tile.first.x(), tile.first.y(), tile.second, version);
        thread.addJob(made.last());
    }
    // A timeout only warns here, and the replies are returned all the same; the caller's own
    // checks have to turn an unfinished reply into a failure.
    if (!replies.waitAllFinished())
        qWarning("replies left unfinished");
    return made;
}

void TestSQLiteProviderThread::tilesInPlaceAsAnotherReaderSeesThem_data()
{
    QTest::addColumn<MapFileObject::MapType>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("GDAL MBTiles") << MapFileObject::MapType_Sqlite_MBTiles << "gdal";
    QTest::newRow("view form") << MapFileObject::MapType_Sqlite_MBTiles << "view";
    QTest::newRow("Locus") << MapFileObject::MapType_Sqlite_Locus << "locus";
}

// Compares the thread's bytes with those the sqlite3 program reads from the same file, so an error
// in the thread's own queries cannot hide in the expected values.
void TestSQLiteProviderThread::tilesInPlaceAsAnotherReaderSeesThem()
{
    QFETCH(MapFileObject::MapType, type);
    QFETCH(QString, file);
    const QString path = file == QLatin1String("gdal") ? m_gdal : file == QLatin1String("view") ? m_view : m_locus;

    // Every tile as the map view numbers it: rows from the north.
    QVector<QPair<QPoint, int>> tiles;
    for (const StoredTile &tile : qAsConst(m_gdalTiles)) {
        const int zoom = tile.zoom.toInt();
        // Flips the row from south to north: at zoom 3, stored row 5 becomes 8 - 1 - 5 = 2. The
        // thread has to undo this for MBTiles. The list keeps the order of m_gdalTiles, on which
        // the index loop below relies.
        tiles.append({QPoint(tile.column.toInt(), (1 << zoom) - 1 - tile.row.toInt()), zoom});
    }
    SQLiteProviderThread thread(m_settings);
    ReplyFactory replies;
    auto map = offlineMap(type, path);
    const QList<GenericGeoTiledMapReply *> answered = fetch(thread, replies, map.get(), tiles);

    QSet<QByteArray> distinct;
    for (int index = 0; index < tiles.size(); ++index) {
        const StoredTile &stored = m_gdalTiles.at(index);
        // What sqlite3 finds at the stored row of the file's own numbering.
        const QString sql = type == MapFileObject::MapType_Sqlite_Locus
            ? QStringLiteral("SELECT hex(image) FROM tiles WHERE x=%1 AND y=%2 AND z=%3;")
                  .arg(tiles.at(index).first.x()).arg(tiles.at(index).first.y()).arg(17 - tiles.at(index).second)
            : QStringLiteral("SELECT hex(tile_data) FROM tiles WHERE tile_column=%1 AND tile_row=%2 AND zoom_level=%3;")
                  .arg(stored.column.toInt()).arg(stored.row.toInt()).arg(stored.zoom.toInt());
        const QByteArray expected = sqlite3Blob(path, sql);
        // Makes sure that the query found an image; otherwise an empty expected value could match
        // an empty reply.
        QVERIFY(expected.startsWith("\x89PNG"));
        QCOMPARE(outcomeOf(answered.at(index)), Outcome::Data);
        QCOMPARE(answered.at(index)->mapImageData(), expected);
        distinct.insert(expected);
    }
    // The tiles differ, so a tile from the wrong row would show.
    QCOMPARE(distinct.size(), tiles.size());
}

void TestSQLiteProviderThread::rowsAndLevelsAsTheFormatsCountThem_data()
{
    QTest::addColumn<MapFileObject::MapType>("type");
    QTest::addColumn<QPoint>("tile");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QColor>("colour");

    // Tile (5, 2) at zoom 3 lies in MBTiles row 5; (5, 5) in row 2.
    QTest::newRow("MBTiles 5,2,3") << MapFileObject::MapType_Sqlite_MBTiles << QPoint(5, 2) << 3 << QColor(Qt::red);
    QTest::newRow("MBTiles 5,5,3") << MapFileObject::MapType_Sqlite_MBTiles << QPoint(5, 5) << 3 << QColor(Qt::green);
    // Zoom 0 has one row, and flipping leaves it at 1 - 1 - 0 = 0.
    QTest::newRow("MBTiles zoom 0") << MapFileObject::MapType_Sqlite_MBTiles << QPoint(0, 0) << 0 << QColor(Qt::blue);
    // Locus keeps rows from the north and zoom 10 as level 7, zoom 17 as level 0.
    QTest::newRow("Locus 100,200,10") << MapFileObject::MapType_Sqlite_Locus << QPoint(100, 200) << 10 << QColor(Qt::red);
    QTest::newRow("Locus zoom 17") << MapFileObject::MapType_Sqlite_Locus << QPoint(3, 4) << 17 << QColor(Qt::green);
}

void TestSQLiteProviderThread::rowsAndLevelsAsTheFormatsCountThem()
{
    QFETCH(MapFileObject::MapType, type);
    QFETCH(QPoint, tile);
    QFETCH(int, zoom);
    QFETCH(QColor, colour);

    SQLiteProviderThread thread(m_settings);
    ReplyFactory replies;
    auto map = offlineMap(type, type == MapFileObject::MapType_Sqlite_Locus ? m_handMadeLocus : m_handMade);
    const QList<GenericGeoTiledMapReply *> answered = fetch(thread, replies, map.get(), {{tile, zoom}});
    QCOMPARE(outcomeOf(answered.first()), Outcome::Data);
    // The fixture was written with the same pngTile call, so the bytes can be compared without
    // decoding the image.
    QCOMPARE(answered.first()->mapImageData(), pngTile(colour));
}

// Asks for tiles that neither file holds. MBTiles tile (1, 1) at zoom 3 would be row 6, and Locus
// would need level 14. At zoom 31 the row count 1 << 31 does not fit an int, and a shift by -1 is
// undefined, so these two must be turned down before the row is computed.
void TestSQLiteProviderThread::missingTilesAreErrors()
{
    SQLiteProviderThread thread(m_settings);
    ReplyFactory replies;
    auto mbtiles = offlineMap(MapFileObject::MapType_Sqlite_MBTiles, m_handMade);
    auto locus = offlineMap(MapFileObject::MapType_Sqlite_Locus, m_handMadeLocus);
    // A zoom level whose row numbers cannot be computed is as missing as any other tile.
    const QList<GenericGeoTiledMapReply *> fromMBTiles =
        fetch(thread, replies, mbtiles.get(), {{QPoint(1, 1), 3}, {QPoint(1, 1), 31}, {QPoint(0, 0), -1}});
    // Switching to a Locus map reuses the thread.
    const QList<GenericGeoTiledMapReply *> fromLocus = fetch(thread, replies, locus.get(), {{QPoint(1, 1), 3}}, 2);
    // The MBTiles replies are checked after the switch to Locus, so they must also stay valid and
    // keep their error across it.
    for (GenericGeoTiledMapReply *reply : fromMBTiles) {
        QCOMPARE(outcomeOf(reply), Outcome::Error);
        QCOMPARE(reply->errorString(), QStringLiteral("Error while loading MBTiles tile."));
    }
    QCOMPARE(outcomeOf(fromLocus.first()), Outcome::Error);
    QCOMPARE(fromLocus.first()->errorString(), QStringLiteral("Error while loading Locus tile."));
}

// Follows one path from a missing file to a readable one on the same thread. Failure to open is
// reported once per switch, by signal and warning, while each job still gets its own error reply.
void TestSQLiteProviderThread::missingFileGivesOneOpenErrorAndErrorReplies()
{
    const QString path = m_dir.filePath(QStringLiteral("later.mbtiles"));
    SQLiteProviderThread thread(m_settings);
    // The spy must exist before the first switch, or it could miss the signal.
    QSignalSpy openErrors(&thread, &AbstractTileProviderThread::mapfileOpenError);
    ReplyFactory replies;
    auto map = offlineMap(MapFileObject::MapType_Sqlite_MBTiles, path);
    const QString message = QStringLiteral("Error opening file '%1'.").arg(path);
    {
        WarningRecorder warnings;
        const QList<GenericGeoTiledMapReply *> answered =
            fetch(thread, replies, map.get(), {{QPoint(5, 2), 3}, {QPoint(0, 0), 0}});
        for (GenericGeoTiledMapReply *reply : answered) {
            QCOMPARE(outcomeOf(reply), Outcome::Error);
            QCOMPARE(reply->errorString(), message);
        }
        // Two jobs but one warning: the second job must not log the failed opening again.
        QCOMPARE(warnings.count(QStringLiteral("Exception Occured in MHSQLiteMaps:")), 1);
        QCOMPARE(warnings.count(QStringLiteral("SQLite result code:")), 1);
    }
    // fetch waits for the replies and not for this signal, so the count is polled.
    QTRY_COMPARE(openErrors.count(), 1);
    QCOMPARE(openErrors.first().first().toString(), message);
    // Reading never creates the file.
    QVERIFY(!QFile::exists(path));

    // The next switch tries again.
    QVERIFY(QFile::copy(m_handMade, path));
    // The same map record serves again; the new version makes it a fresh switch, which opens the
    // file that now exists.
    const QList<GenericGeoTiledMapReply *> answered = fetch(thread, replies, map.get(), {{QPoint(5, 2), 3}}, 2);
    QCOMPARE(outcomeOf(answered.first()), Outcome::Data);
    // Still the one error from the first switch, so the successful one added none.
    QCOMPARE(openErrors.count(), 1);
}

void TestSQLiteProviderThread::unservableJobsAreAnsweredWithErrors()
{
    SQLiteProviderThread thread(m_settings);
    ReplyFactory replies;
    // The file itself is a readable MBTiles file, so the refusal can come only from the map type,
    // whose number is 1 in the messages.
    auto map = offlineMap(MapFileObject::MapType_Mapsforge, m_handMade);
    WarningRecorder warnings;
    const QList<GenericGeoTiledMapReply *> unsupported = fetch(thread, replies, map.get(), {{QPoint(5, 2), 3}});
    QCOMPARE(outcomeOf(unsupported.first()), Outcome::Error);
    QCOMPARE(unsupported.first()->errorString(), QStringLiteral("Unsupported map type 1."));
    QCOMPARE(warnings.count(QStringLiteral("SQLiteProviderThread: unsupported map type 1")), 1);

    // A map record that was gone when the fetcher switched.
    const QList<GenericGeoTiledMapReply *> none = fetch(thread, replies, nullptr, {{QPoint(5, 2), 3}}, 2);
    QCOMPARE(outcomeOf(none.first()), Outcome::Error);
    QCOMPARE(none.first()->errorString(), QStringLiteral("No map file is open."));
}

// Builds the rows from the fixture files, which exist by now because Qt Test runs initTestCase
// before any data function.
void TestSQLiteProviderThread::damagedAndHostileFilesAreAnswered_data()
{
    QTest::addColumn<MapFileObject::MapType>("type");
    QTest::addColumn<QByteArray>("bytes");

    const QVector<QPair<QString, QString>> originals = {
        {QStringLiteral("gdal"), m_gdal}, {QStringLiteral("view"), m_view}, {QStringLiteral("locus"), m_locus}};
    for (const auto &original : originals) {
        QFile file(original.second);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const MapFileObject::MapType type = original.first == QLatin1String("locus")
            ? MapFileObject::MapType_Sqlite_Locus : MapFileObject::MapType_Sqlite_MBTiles;
        // Each damaged copy becomes a row named after its original and the kind of damage, so a
        // failure names both.
        for (const auto &copy : damagedCopies(file.readAll()))
            QTest::newRow(qPrintable(original.first + QLatin1Char(' ') + copy.first)) << type << copy.second;
    }
    // At 1300 bytes the text is longer than SQLite's 100-byte header, so it has to be refused for
    // its content and not for being short.
    QTest::newRow("text named .mbtiles") << MapFileObject::MapType_Sqlite_MBTiles
                                         << QByteArray("name,value\nbounds,1,2,3,4\n").repeated(50);
    // SQLite takes a file of no bytes for an empty database, so the error may come only when the
    // tiles table is looked up.
    QTest::newRow("empty file") << MapFileObject::MapType_Sqlite_MBTiles << QByteArray();
}

// Checks no outcome or image, since a damaged file may still yield some of its tiles; what counts
// is that each job is answered and the queue is empty.
void TestSQLiteProviderThread::damagedAndHostileFilesAreAnswered()
{
    QFETCH(MapFileObject::MapType, type);
    QFETCH(QByteArray, bytes);

    // The rows reuse one path per format and overwrite it; the thread of the row before is gone by
    // then, as it is local to this function.
    const QString path = m_dir.filePath(type == MapFileObject::MapType_Sqlite_Locus ? QStringLiteral("damaged.sqlitedb")
                                                                                      : QStringLiteral("damaged.mbtiles"));
    QVERIFY(writeBytes(path, bytes));
    QVector<QPair<QPoint, int>> tiles;
    for (const StoredTile &tile : qAsConst(m_gdalTiles)) {
        const int zoom = tile.zoom.toInt();
        tiles.append({QPoint(tile.column.toInt(), (1 << zoom) - 1 - tile.row.toInt()), zoom});
    }
    tiles.append({QPoint(0, 0), 0});

    SQLiteProviderThread thread(m_settings);
    ReplyFactory replies;
    auto map = offlineMap(type, path);
    WarningRecorder warnings;
    fetch(thread, replies, map.get(), tiles);
    // This is where a hang fails the test, since fetch merely warns about it.
    QCOMPARE(replies.unfinished(), 0);
    QCOMPARE(replies.queue.count(), 0);
}

void TestSQLiteProviderThread::endlessTileQueriesEndWithAnError_data()
{
    QTest::addColumn<MapFileObject::MapType>("type");
    QTest::addColumn<QString>("error");
    QTest::newRow("MBTiles") << MapFileObject::MapType_Sqlite_MBTiles
                             << QStringLiteral("Error while loading MBTiles tile.");
    QTest::newRow("Locus") << MapFileObject::MapType_Sqlite_Locus << QStringLiteral("Error while loading Locus tile.");
}

// The reply carries the same text as for a tile that is not there. The elapsed time and the
// warning are what show that the query ran into its limit of 5000 ms.
void TestSQLiteProviderThread::endlessTileQueriesEndWithAnError()
{
    QFETCH(MapFileObject::MapType, type);
    QFETCH(QString, error);
    SQLiteProviderThread thread(m_settings);
    ReplyFactory replies;
    auto map = offlineMap(type, type == MapFileObject::MapType_Sqlite_Locus ? m_endlessLocus : m_endless);
    ThreadSafeMessages warnings;
    QElapsedTimer timer;
    // Started before fetch, so the time covers the switch, the query and the wait for the reply.
    timer.start();
    const QList<GenericGeoTiledMapReply *> answered = fetch(thread, replies, map.get(), {{QPoint(5, 2), 3}});
    // Five seconds for the tile.
    QVERIFY2(timer.elapsed() >= 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(outcomeOf(answered.first()), Outcome::Error);
    QCOMPARE(answered.first()->errorString(), error);
    QCOMPARE(warnings.count(QStringLiteral("Exception Occured in MHSQLiteMaps: interrupted: the statement took "
                                           "longer than 5000 ms")),
             1);
}

// Destroys the thread in the middle of an endless query and expects a prompt end with an answered
// job.
void TestSQLiteProviderThread::stoppingEndsARunningTileQuery()
{
    // The worker of the test before may still be leaving, with the time of
    // its own endless query: only this test's worker may be counted.
    const QByteArray worker = SQLiteProviderThread::staticMetaObject.className();
    QTRY_VERIFY(threadsNamed(worker).isEmpty());
    // Held by pointer so that the test can destroy it at a chosen moment.
    auto thread = std::make_unique<SQLiteProviderThread>(m_settings);
    ReplyFactory replies;
    auto map = offlineMap(MapFileObject::MapType_Sqlite_MBTiles, m_endless);
    ThreadSafeMessages warnings;
    // fetch would not do here: it returns only after waiting for the reply, when the query would
    // already have ended by its own limit.
    thread->switchMap(map.get(), nullptr, 1, {});
    thread->addJob(replies.make(5, 2, 3, 1));
    // The worker is inside the query once it has worked for a while; the
    // query's own limit is five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(threadCpuMilliseconds(worker) >= 50, BusyMachine::TimeoutMs);

    // As the fetcher does when the next map is of another kind.
    QElapsedTimer timer;
    timer.start();
    thread.reset();
    // Two seconds lie well below the query's limit of five, so an end within them must come from
    // the stop.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    // Checked without waiting: the running job must have been answered by the time the destructor
    // returns.
    QCOMPARE(outcomeOf(replies.replies.first()), Outcome::Error);
    // The wording differs from that of the time limit, which proves which of the two ended the
    // query.
    QCOMPARE(warnings.count(QStringLiteral("Exception Occured in MHSQLiteMaps: interrupted: its reader was stopped")),
             1);
}

QTEST_MAIN(TestSQLiteProviderThread)
#include "tst_sqliteproviderthread.moc"
