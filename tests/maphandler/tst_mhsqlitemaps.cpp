// Map records from MBTiles and Locus files made by GDAL and by our own
// writers, including hostile values, damaged copies, files whose queries
// never end and FIFOs named like map files.

#include "CheckedCalls.h"
#include "FifoFile.h"
#include "MHSQLiteMaps.h"
#include "TileFileFixtures.h"
#include "WarningRecorder.h"
#include "sqlite/SqliteDatabase.h"

#include <DataFolders.h>
#include <GlobalSettings.h>
#include <MFTile.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace TileFileFixtures;

// Test columns and QFETCH pass values through QVariant, so both types need a metatype declaration,
// and it has to stand at global scope. QVector<StoredTile> then works as a column type without a
// declaration of its own, because Qt derives it from the element type.
Q_DECLARE_METATYPE(TileFileFixtures::StoredTile)
Q_DECLARE_METATYPE(TileFileFixtures::Metadata)

namespace {

// The box expected when neither the bounds text nor the tiles give a usable one. The recognition
// tests also compare against it to decide whether a warning is due, so a row whose real box
// happened to equal it would be judged wrongly.
const QGeoRectangle fallbackBox(QGeoCoordinate(80, -180), QGeoCoordinate(-80, 180));

/// From the north-west corner of tile (x1, y1) to the south-east corner of (x2, y2), rows from the north.
QGeoRectangle tileBox(int x1, int y1, int x2, int y2, int zoom)
{
    // The first tile supplies the north and west edges, the second the south and east ones, so x1
    // <= x2 and y1 <= y2 must hold. MBTiles rows count from the south; a caller turns them round
    // first, as 2^zoom - 1 - row.
    const MFBoundingBox first = MFTile(x1, y1, zoom, 256).getBoundingBox();
    const MFBoundingBox last = MFTile(x2, y2, zoom, 256).getBoundingBox();
    return QGeoRectangle(QGeoCoordinate(first.maxLatitude, first.minLongitude),
                         QGeoCoordinate(last.minLatitude, last.maxLongitude));
}

/// The record's box, its centre as the default position and the default zoom.
void verifyPlace(const MapFileObject &map, const QGeoRectangle &box, int defaultZoom)
{
    // A failing QCOMPARE returns from this helper only, not from the test that called it, which is
    // why the calls are wrapped in CHECKED. For the bounds -10,35,30,60 the default position must
    // be latitude 47.5, longitude 10.
    QCOMPARE(map.boundingBox(), box);
    QCOMPARE(map.defaultLatitude(), box.center().latitude());
    QCOMPARE(map.defaultLongitude(), box.center().longitude());
    QCOMPARE(map.defaultZoom(), defaultZoom);
}

/// Tiles at zoom 2, columns and MBTiles rows 1 to 2.
QVector<StoredTile> zoomTwoBlock()
{
    // These are the four middle tiles of a 4 by 4 grid. Turning the rows round maps them onto each
    // other (3 - 1 = 2, 3 - 2 = 1), so tileBox(1, 1, 2, 2, 2) is the expected box without any
    // conversion.
    QVector<StoredTile> tiles;
    for (int column = 1; column <= 2; ++column)
        for (int row = 1; row <= 2; ++row)
            tiles.append({2, column, row, pngTile(Qt::gray)});
    return tiles;
}

} // namespace

// Most tests write a file into one shared directory, hand its path to
// MHSQLiteMaps::createMapFileObject() and check the record or the null result. Data rows reuse
// names such as file.mbtiles, so the writers are called on paths that may already exist. Qt Test
// runs the slots in the order of declaration, each _data slot just before its test.
class TestMHSQLiteMaps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void gdalFile();
    void mbtilesRecognition_data();
    void mbtilesRecognition();
    void locusRecognition_data();
    void locusRecognition();
    void metadataWithoutValueColumn();
    void longMetadataTextsAreCut();
    void fileNameDecidesTheFormat();
    void textFileIsNullAfterThreeWarnings();
    void damagedCopiesGiveNullOrARecord_data();
    void damagedCopiesGiveNullOrARecord();
    void cacheFileNamesDiffer();
    void endlessFilesAreNotRecognised_data();
    void endlessFilesAreNotRecognised();
    void fifosAreRefusedAtOnce_data();
    void fifosAreRefusedAtOnce();

private:
    // Holds all files of the run and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    DataFolders m_folders;
    // Path of the file written once by GDAL. Later tests only read or copy it, so damage and
    // renaming always happen to a copy.
    QString m_gdal;
};

void TestMHSQLiteMaps::initTestCase()
{
    // If a check fails here, Qt Test skips the other test functions. They can therefore rely on
    // the directory and on m_gdal without checking again.
    QVERIFY(m_dir.isValid());
    m_folders = GlobalSettings::getInstance()->dataFolders();
    QString error;
    // An empty path signals failure; the text left in error then becomes the failure message.
    m_gdal = writeGdalMBTiles(m_dir.path(), QStringLiteral("gdal"), &error);
    QVERIFY2(!m_gdal.isEmpty(), qPrintable(error));
}

void TestMHSQLiteMaps::gdalFile()
{
    std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(m_gdal, m_folders));
    QVERIFY(map);
    QCOMPARE(map->mapType(), MapFileObject::MapType_Sqlite_MBTiles);
    // Without a parent the record belongs to the caller alone, which is what lets the unique_ptr
    // delete it.
    QVERIFY(!map->parent());

    // GDAL's own metadata, read back with another reader.
    QString name;
    QStringList bounds;
    // Stays -1 if the file has no minzoom entry; the expected default zoom is then qMax(-1, 3) =
    // 3.
    int minZoom = -1;
    for (const auto &entry : readMetadata(m_gdal)) {
        if (entry.first == QLatin1String("name"))
            name = entry.second.toString();
        else if (entry.first == QLatin1String("bounds"))
            bounds = entry.second.toString().split(QLatin1Char(','));
        else if (entry.first == QLatin1String("minzoom"))
            minZoom = entry.second.toInt();
    }
    // Has to come before the at() calls below, which must not reach past the end of the list.
    QCOMPARE(bounds.size(), 4);
    QCOMPARE(map->name(), name);
    // The bounds text runs west, south, east, north, while QGeoRectangle takes the north-west and
    // then the south-east corner, hence the indexes 3, 0 and 1, 2. The default zoom is the file's
    // lowest zoom raised to at least 3.
    CHECKED(verifyPlace(*map,
                        QGeoRectangle(QGeoCoordinate(bounds.at(3).toDouble(), bounds.at(0).toDouble()),
                                      QGeoCoordinate(bounds.at(1).toDouble(), bounds.at(2).toDouble())),
                        qMax(minZoom, 3)));
    QCOMPARE(map->mapFilePath(), m_gdal);
    QCOMPARE(map->filesize(), QFileInfo(m_gdal).size());
    const QFileInfo info(m_gdal);
    // Not all file systems record a creation time. Where there is one, timeModified() is expected
    // to carry it in spite of its name; the modification time is only the substitute.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    QCOMPARE(map->timeModified(), created.toMSecsSinceEpoch());
    QVERIFY(!map->supportsCaching());
    QCOMPARE(map->cacheSize(), 0);
    // The limits are expected as fixed numbers, not as the minzoom read above, which only affects
    // the default zoom.
    QCOMPARE(map->minZoom(), 1);
    QCOMPARE(map->maxZoom(), 22);
    QVERIFY(map->userAgent().isEmpty());
}

void TestMHSQLiteMaps::mbtilesRecognition_data()
{
    // Each row holds what to write, then what the record must say. A stored tile is given as zoom,
    // column, row counted from the south, and image data.
    QTest::addColumn<QVector<StoredTile>>("tiles");
    QTest::addColumn<Metadata>("metadata");
    QTest::addColumn<QGeoRectangle>("box");
    QTest::addColumn<int>("defaultZoom");
    QTest::addColumn<QString>("name");

    const QByteArray tile = pngTile(Qt::gray);
    const QVector<StoredTile> block = zoomTwoBlock();
    const QGeoRectangle blockBox = tileBox(1, 1, 2, 2, 2);
    const QGeoRectangle bounds(QGeoCoordinate(60, -10), QGeoCoordinate(35, 30));
    // Takes the bounds in MBTiles order: -10,35,30,60 is west, south, east, north and describes
    // the same area as the rectangle above.
    const auto named = [](const QString &bounds) {
        return Metadata{{QStringLiteral("name"), QStringLiteral("Named")}, {QStringLiteral("bounds"), bounds}};
    };

    // Valid bounds win over the tiles: the block has a different box of its own, which must not
    // show up here.
    QTest::newRow("bounds") << block << named(QStringLiteral("-10,35,30,60")) << bounds << 3 << "Named";
    // The lowest tile zoom is 2, but the default zoom does not go below 3. Without a name entry
    // the record is named after the file.
    QTest::newRow("tiles at zoom 2") << block << Metadata() << blockBox << 3 << "file";
    // The lower of the two zooms, 5, is already above the minimum of 3 and is taken as it is.
    QTest::newRow("lowest zoom 5 with bounds")
        << QVector<StoredTile>{{5, 3, 4, tile}, {7, 12, 20, tile}} << named(QStringLiteral("-10,35,30,60")) << bounds
        << 5 << "Named";
    // Bounds need exactly four parts. Otherwise the box comes from the tiles, while the name from
    // the same metadata is still used.
    QTest::newRow("bounds of 3 parts") << block << named(QStringLiteral("-10,35,30")) << blockBox << 3 << "Named";
    QTest::newRow("bounds of 5 parts") << block << named(QStringLiteral("-10,35,30,60,1")) << blockBox << 3 << "Named";
    // None of the four parts is a finite number; 1e999 lies beyond the range of a double.
    QTest::newRow("bounds not numbers") << block << named(QStringLiteral("nan,inf,x,1e999")) << blockBox << 3 << "Named";
    // Here south is 60 and north is 35, so the parts are numbers but do not form a valid
    // rectangle.
    QTest::newRow("bounds upside down") << block << named(QStringLiteral("-10,60,30,35")) << blockBox << 3 << "Named";
    // An empty name counts as no name, just as NULL does in the next row, and the file name takes
    // its place.
    QTest::newRow("empty name") << block << Metadata{{QStringLiteral("name"), QString()}} << blockBox << 3 << "file";
    QTest::newRow("NULL metadata") << block << Metadata{{QStringLiteral("name"), QVariant()}, {QStringLiteral("bounds"), QVariant()}}
                                   << blockBox << 3 << "file";
    // Hostile numbers give no box from the tiles: the fallback box, and the default zoom stays 3.
    QTest::newRow("zoom 64") << QVector<StoredTile>{{64, 1, 1, tile}} << Metadata() << fallbackBox << 3 << "file";
    QTest::newRow("zoom -1") << QVector<StoredTile>{{-1, 0, 0, tile}} << Metadata() << fallbackBox << 3 << "file";
    QTest::newRow("zoom NULL") << QVector<StoredTile>{{QVariant(), 0, 0, tile}} << Metadata() << fallbackBox << 3
                               << "file";
    QTest::newRow("zoom as text") << QVector<StoredTile>{{QStringLiteral("three"), 0, 0, tile}} << Metadata()
                                  << fallbackBox << 3 << "file";
    // An unusable position costs only the box. The zoom of 4 is valid and still becomes the
    // default zoom, unlike in the rows above, where the zoom itself is unusable.
    QTest::newRow("column as text") << QVector<StoredTile>{{4, QStringLiteral("x"), 0, tile}} << Metadata()
                                    << fallbackBox << 4 << "file";
    // A fractional row is not rounded to a neighbouring one; it gives no box.
    QTest::newRow("row as real") << QVector<StoredTile>{{4, 1, 2.5, tile}} << Metadata() << fallbackBox << 4 << "file";
    // Zoom 4 has the rows 0 to 15, so 16 is the first one outside.
    QTest::newRow("row beyond its zoom") << QVector<StoredTile>{{4, 1, 16, tile}} << Metadata() << fallbackBox << 4
                                         << "file";
    // For the lowest value, 15 - row does not fit into 64 bits, so the range has to be tested
    // before the row is turned round.
    QTest::newRow("row at the int64 limit")
        << QVector<StoredTile>{{4, 1, std::numeric_limits<qint64>::min(), tile}, {4, 1, std::numeric_limits<qint64>::max(), tile}}
        << Metadata() << fallbackBox << 4 << "file";
    // The top row, 2^30 - 1 = 1073741823, becomes row 0 counted from the north. Unlike the
    // symmetric block at zoom 2, this row fails if rows are not turned round.
    QTest::newRow("zoom 30") << QVector<StoredTile>{{30, 0, (qint64(1) << 30) - 1, tile}} << Metadata()
                             << tileBox(0, 0, 0, 0, 30) << 30 << "file";
    // A file without tiles is still recognised as a map; only its box falls back.
    QTest::newRow("no tiles") << QVector<StoredTile>() << Metadata() << fallbackBox << 3 << "file";
}

void TestMHSQLiteMaps::mbtilesRecognition()
{
    QFETCH(QVector<StoredTile>, tiles);
    QFETCH(Metadata, metadata);
    QFETCH(QGeoRectangle, box);
    QFETCH(int, defaultZoom);
    QFETCH(QString, name);

    // The table form and the view form, as other producers write it, read alike.
    for (const bool view : {false, true}) {
        // Both names must give "file": the map name ends at the first dot, so "file.view.mbtiles"
        // loses "view" as well.
        const QString path = m_dir.filePath(view ? QStringLiteral("file.view.mbtiles") : QStringLiteral("file.mbtiles"));
        QVERIFY(view ? writeViewFormMBTiles(path, tiles, metadata) : writeMBTiles(path, tiles, metadata));
        // Set up after the file is written, so that messages from the writers are not counted.
        WarningRecorder warnings;
        std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(path, m_folders));
        QVERIFY(map);
        QCOMPARE(map->mapType(), MapFileObject::MapType_Sqlite_MBTiles);
        CHECKED(verifyPlace(*map, box, defaultZoom));
        QCOMPARE(map->name(), name);
        // The fallback box must be announced by exactly one warning, and a box taken from bounds
        // or tiles by none.
        QCOMPARE(warnings.count(QStringLiteral("MBTiles: map's bounding box is invalid.")), box == fallbackBox ? 1 : 0);
    }
}

void TestMHSQLiteMaps::locusRecognition_data()
{
    // Locus levels run against the zoom: zoom = 17 - level, so level 14 is zoom 3 and level 17 is
    // zoom 0. The y values count from the north already and enter tileBox() unchanged.
    QTest::addColumn<QVector<StoredTile>>("tiles");
    QTest::addColumn<QGeoRectangle>("box");
    QTest::addColumn<int>("defaultZoom");

    const QByteArray tile = pngTile(Qt::gray);
    QVector<StoredTile> zoomThree;
    for (int x = 4; x <= 5; ++x)
        for (int y = 2; y <= 4; ++y)
            zoomThree.append({14, x, y, tile});
    // A finer level is ignored: the box comes from the coarsest.
    zoomThree.append({10, 70, 40, tile});

    // The largest level is the coarsest: level 14 is zoom 3, level 10 is zoom 7.
    QTest::newRow("coarsest level 14") << zoomThree << tileBox(4, 2, 5, 4, 3) << 3;
    // Zoom 0 gives the box of the whole world tile, but the default zoom is raised to 1, the
    // minimum for Locus files.
    QTest::newRow("level 17") << QVector<StoredTile>{{17, 0, 0, tile}} << tileBox(0, 0, 0, 0, 0) << 1;
    // 17 - 64 gives zoom -47 and, in the next row, 17 + 20 gives zoom 37. Neither yields a box,
    // and the default zoom drops to its minimum.
    QTest::newRow("level 64") << QVector<StoredTile>{{64, 0, 0, tile}} << fallbackBox << 1;
    QTest::newRow("level -20") << QVector<StoredTile>{{-20, 0, 0, tile}} << fallbackBox << 1;
    // 17 minus the lowest int64 does not fit into 64 bits, so the level has to be tested before
    // the subtraction.
    QTest::newRow("level at the int64 limit")
        << QVector<StoredTile>{{std::numeric_limits<qint64>::min(), 0, 0, tile}} << fallbackBox << 1;
    QTest::newRow("level NULL") << QVector<StoredTile>{{QVariant(), 0, 0, tile}} << fallbackBox << 1;
    // As with MBTiles, a valid level still sets the default zoom, 17 - 14 = 3, when the position
    // is unusable.
    QTest::newRow("x as text") << QVector<StoredTile>{{14, QStringLiteral("west"), 2, tile}} << fallbackBox << 3;
    // Zoom 3 has the rows 0 to 7, so 8 is the first one outside.
    QTest::newRow("y beyond its zoom") << QVector<StoredTile>{{14, 1, 8, tile}} << fallbackBox << 3;
    QTest::newRow("no tiles") << QVector<StoredTile>() << fallbackBox << 1;
}

void TestMHSQLiteMaps::locusRecognition()
{
    QFETCH(QVector<StoredTile>, tiles);
    QFETCH(QGeoRectangle, box);
    QFETCH(int, defaultZoom);

    const QString path = m_dir.filePath(QStringLiteral("Locus Karte.sqlitedb"));
    QVERIFY(writeLocus(path, tiles));
    WarningRecorder warnings;
    std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(path, m_folders));
    QVERIFY(map);
    QCOMPARE(map->mapType(), MapFileObject::MapType_Sqlite_Locus);
    CHECKED(verifyPlace(*map, box, defaultZoom));
    // writeLocus() is given no name, so the record takes the file's name without its suffix, the
    // space included.
    QCOMPARE(map->name(), QStringLiteral("Locus Karte"));
    QVERIFY(map->comments().isEmpty());
    QVERIFY(!map->supportsCaching());
    QCOMPARE(map->cacheSize(), 0);
    QCOMPARE(map->minZoom(), 1);
    QCOMPARE(map->maxZoom(), 22);
    QCOMPARE(warnings.count(QStringLiteral("Locus SQLite: map's bounding box is invalid.")), box == fallbackBox ? 1 : 0);
}

void TestMHSQLiteMaps::metadataWithoutValueColumn()
{
    const QString path = m_dir.filePath(QStringLiteral("no value.mbtiles"));
    QVERIFY(writeMBTiles(path, zoomTwoBlock(), {{QStringLiteral("name"), QStringLiteral("ignored")}}));
    {
        // The inner scope destroys this connection before the factory opens the same file.
        sqlite::SqliteDatabase database;
        database.open(path);
        // The second column is now called content, so a query for value cannot succeed. That must
        // cost only the name and comments, not the record or the box from the tiles.
        database.execute(QStringLiteral("DROP TABLE metadata; CREATE TABLE metadata (name TEXT, content TEXT);"
                                        "INSERT INTO metadata VALUES ('name', 'ignored');"));
    }
    std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(path, m_folders));
    QVERIFY(map);
    QCOMPARE(map->name(), QStringLiteral("no value"));
    QVERIFY(map->comments().isEmpty());
    QCOMPARE(map->boundingBox(), tileBox(1, 1, 2, 2, 2));
}

void TestMHSQLiteMaps::longMetadataTextsAreCut()
{
    // A name whose 4096th character is the first half of a surrogate pair, and a description of 4 MiB.
    const QString name = QString(4095, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9F\x98\x80")
        + QString(1 << 20, QLatin1Char('n'));
    const QString path = m_dir.filePath(QStringLiteral("long.mbtiles"));
    QVERIFY(writeMBTiles(path, zoomTwoBlock(),
                         {{QStringLiteral("name"), name},
                          {QStringLiteral("description"), QString(4 << 20, QLatin1Char('d'))}}));
    std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(path, m_folders));
    QVERIFY(map);
    // A cut at 4096 would keep the first half of the pair without its second, so that half is
    // dropped too and 4095 characters remain.
    QCOMPARE(map->name(), QString(4095, QLatin1Char('n')));
    // Descriptions have a larger limit of their own: 65536 of the 4194304 characters are kept.
    QCOMPARE(map->comments(), QString(65536, QLatin1Char('d')));
}

void TestMHSQLiteMaps::fileNameDecidesTheFormat()
{
    // The suffix selects which tables are looked for. Locus tables under an MBTiles name give
    // null, and so does the reverse below.
    const QString locusTables = m_dir.filePath(QStringLiteral("locus.mbtiles"));
    QVERIFY(writeLocus(locusTables, {{14, 1, 1, pngTile(Qt::gray)}}));
    QVERIFY(!MHSQLiteMaps::createMapFileObject(locusTables, m_folders));

    const QString mbtilesTables = m_dir.filePath(QStringLiteral("mbtiles.sqlitedb"));
    QVERIFY(writeMBTiles(mbtilesTables, zoomTwoBlock(), {}));
    QVERIFY(!MHSQLiteMaps::createMapFileObject(mbtilesTables, m_folders));

    const QString db = m_dir.filePath(QStringLiteral("tiles.db"));
    // The content is a valid MBTiles file, but the suffix belongs to neither format. QFile::copy()
    // does not overwrite, so the target name must not be used elsewhere in the shared directory.
    QVERIFY(QFile::copy(m_gdal, db));
    QVERIFY(!MHSQLiteMaps::createMapFileObject(db, m_folders));

    // The suffix is compared without regard to case.
    const QString upperCase = m_dir.filePath(QStringLiteral("UPPER.MBTILES"));
    QVERIFY(QFile::copy(m_gdal, upperCase));
    std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(upperCase, m_folders));
    QVERIFY(map);
    QCOMPARE(map->mapType(), MapFileObject::MapType_Sqlite_MBTiles);
}

void TestMHSQLiteMaps::textFileIsNullAfterThreeWarnings()
{
    const QString path = m_dir.filePath(QStringLiteral("notes.mbtiles"));
    // The text is 31 * 200 = 6200 bytes long, well past the 100-byte header of an SQLite file, so
    // it is refused for its content and not for its length.
    QVERIFY(writeBytes(path, QByteArray("name,value\nbounds,-10,35,30,60\n").repeated(200)));
    WarningRecorder warnings;
    QVERIFY(!MHSQLiteMaps::createMapFileObject(path, m_folders));
    // A failure is logged as three messages in a fixed order: the exception's text, the SQLite
    // result code and the place in the source.
    QCOMPARE(warnings.warnings().size(), 3);
    QVERIFY(warnings.warnings().at(0).startsWith(QLatin1String("Exception Occured in MHSQLiteMaps: ")));
    QCOMPARE(warnings.warnings().at(1), QStringLiteral("SQLite result code: %1").arg(SQLITE_NOTADB));
    // The line number is matched by a pattern, so that edits to MHSQLiteMaps.cpp do not break the
    // test.
    QVERIFY(warnings.warnings().at(2).contains(QRegularExpression(QStringLiteral("MHSQLiteMaps\\.cpp,\\d+$"))));

    // A file that is missing is not created by the attempt.
    const QString missing = m_dir.filePath(QStringLiteral("missing.mbtiles"));
    QVERIFY(!MHSQLiteMaps::createMapFileObject(missing, m_folders));
    QVERIFY(!QFile::exists(missing));
}

void TestMHSQLiteMaps::damagedCopiesGiveNullOrARecord_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("bytes");

    const QString view = m_dir.filePath(QStringLiteral("view.mbtiles"));
    const QString locus = m_dir.filePath(QStringLiteral("locus.sqlitedb"));
    // Same tiles and metadata as the GDAL file, but in the view form, so that damage also hits a
    // schema with a view.
    QVERIFY(writeViewFormMBTiles(view, readMBTiles(m_gdal), readMetadata(m_gdal)));
    QVERIFY(writeLocus(locus, {{4, 8, 5, pngTile(Qt::gray)}, {4, 9, 5, pngTile(Qt::red)}}));
    for (const QString &original : {m_gdal, view, locus}) {
        QFile file(original);
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const auto &copy : damagedCopies(file.readAll())) {
            // The suffix is a column of its own because it decides how the damaged bytes will be
            // read.
            QTest::newRow(qPrintable(QFileInfo(original).fileName() + QLatin1Char(' ') + copy.first))
                << QFileInfo(original).suffix() << copy.second;
        }
    }
}

void TestMHSQLiteMaps::damagedCopiesGiveNullOrARecord()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("damaged.") + suffix);
    QVERIFY(writeBytes(path, bytes));
    WarningRecorder warnings;
    std::unique_ptr<MapFileObject> map(MHSQLiteMaps::createMapFileObject(path, m_folders));
    // Damage may hit bytes that no query reads, so both outcomes are accepted. A record, if there
    // is one, must still have a valid box and a zoom from 1, the Locus minimum, to 30, the highest
    // zoom the recognition rows accept.
    if (map) {
        QVERIFY(map->boundingBox().isValid());
        QVERIFY(map->defaultZoom() >= 1 && map->defaultZoom() <= 30);
    }
}

void TestMHSQLiteMaps::cacheFileNamesDiffer()
{
    const QRegularExpression pattern(QStringLiteral("^db_[0-9a-f]{40}\\.sqlite$"));
    // Both records get the same id, -1, directly after each other, so the id cannot be what keeps
    // their cache files apart.
    std::unique_ptr<MapFileObject> first(
        MHSQLiteMaps::createNewEmptyMapsFileObject(-1, m_folders, MapFileObject::MapType_Sqlite_MBTiles));
    std::unique_ptr<MapFileObject> second(
        MHSQLiteMaps::createNewEmptyMapsFileObject(-1, m_folders, MapFileObject::MapType_Sqlite_Locus));
    QVERIFY(pattern.match(first->cacheDatabaseFile()).hasMatch());
    QVERIFY(first->cacheDatabaseFile() != second->cacheDatabaseFile());
    QVERIFY(first->name().isEmpty());
    QCOMPARE(second->mapType(), MapFileObject::MapType_Sqlite_Locus);
}

void TestMHSQLiteMaps::endlessFilesAreNotRecognised_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("MBTiles") << QStringLiteral("endless.mbtiles");
    QTest::newRow("Locus") << QStringLiteral("endless.sqlitedb");
}

void TestMHSQLiteMaps::endlessFilesAreNotRecognised()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    // The suffix has to match the tables, or the file would be refused at once without running the
    // endless query.
    QVERIFY(name.endsWith(QLatin1String(".mbtiles")) ? writeEndlessMBTiles(path) : writeEndlessLocus(path));
    WarningRecorder warnings;
    QElapsedTimer timer;
    // The lower limit below shows that the time limit ended the query, the upper one that no
    // second statement ran into it as well. Each row therefore takes at least half a minute.
    timer.start();
    QVERIFY(!MHSQLiteMaps::createMapFileObject(path, m_folders));
    // Thirty seconds for each statement of an import.
    QVERIFY2(timer.elapsed() >= 30000 && timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(warnings.warnings().size(), 3);
    QCOMPARE(warnings.warnings().at(0),
             QStringLiteral("Exception Occured in MHSQLiteMaps: interrupted: the statement took longer than 30000 ms"));
    QCOMPARE(warnings.warnings().at(1), QStringLiteral("SQLite result code: %1").arg(SQLITE_INTERRUPT));
}

void TestMHSQLiteMaps::fifosAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("MBTiles") << QStringLiteral("fifo.mbtiles");
    QTest::newRow("Locus") << QStringLiteral("fifo.sqlitedb");
}

void TestMHSQLiteMaps::fifosAreRefusedAtOnce()
{
    QFETCH(QString, name);
    const FifoFile fifo(m_dir.filePath(name));
    // A path with no file behind it would give null too, so the FIFO must really exist for the
    // result to mean something.
    QVERIFY(fifo.isValid());
    WarningRecorder warnings;
    QElapsedTimer timer;
    timer.start();
    // Opening a FIFO for reading normally blocks until a writer comes. The refusal therefore has
    // to rest on the kind of file, as the message below confirms.
    QVERIFY(!MHSQLiteMaps::createMapFileObject(fifo.path(), m_folders));
    QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(warnings.warnings().size(), 3);
    QCOMPARE(warnings.warnings().at(0), QStringLiteral("Exception Occured in MHSQLiteMaps: unable to open database "
                                                       "file %1: not a regular file").arg(fifo.path()));
    // SQLITE_CANTOPEN, where the text file gave SQLITE_NOTADB: the FIFO is refused before its
    // content is looked at.
    QCOMPARE(warnings.warnings().at(1), QStringLiteral("SQLite result code: %1").arg(SQLITE_CANTOPEN));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMHSQLiteMaps)
#include "tst_mhsqlitemaps.moc"
