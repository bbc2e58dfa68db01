/*
 * Checks how a map file's header is read and judged, by building small map files in memory,
 * damaging chosen bytes and opening the result from disk. The tests start from the map of
 * twoSubFiles, which write turns into bytes; where a patch or check depends on real positions,
 * Layout supplies the header size and the sub-file starts. Three outcomes are told apart: a
 * refused file, a file that opens with a warning, and a file that opens without its unusable
 * sub-file. Expected warnings have to be registered before the call that prints them.
 */
#include "MFMapFile.h"
#include "MFMapFileHeader.h"
#include "MFMapFileInfo.h"
#include "MFSubFileParameter.h"
#include "MapFileTestSupport.h"
#include "MapFixtureWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace MapFixture;
using namespace MapFileTestSupport;

// QTest's addColumn and QFETCH need the type known to Qt's meta-type system. The macro must stand
// outside the unnamed namespace and before the first use; Patch is an alias of the same type and
// so is covered too.
Q_DECLARE_METATYPE(std::function<void(QByteArray &)>)

namespace {

using Patch = std::function<void(QByteArray &)>;

// Overwrites width bytes with the most significant first: 69 at width 4 becomes 0, 0, 0, 69. The
// target bytes must already exist, and width may be at most 8, since a shift by 64 bits or more is
// undefined for a quint64.
void putBigEndian(QByteArray &bytes, int offset, quint64 value, int width)
{
    for (int index = 0; index < width; ++index)
        bytes[offset + index] = char(value >> (8 * (width - 1 - index)));
}

Patch bigEndian(int offset, quint64 value, int width)
{
    // Captures by copy because the patch runs later, in fieldChecks, when these arguments no
    // longer exist.
    return [=](QByteArray &bytes) { putBigEndian(bytes, offset, value, width); };
}

MapDescription twoSubFiles()
{
    MapDescription map;
    // The arguments are base, minimum and maximum zoom level. The ranges 0..7 and 6..14 overlap at
    // 6 and 7 on purpose: subFileTable checks which sub-file serves the shared levels.
    map.subFiles = {subFile(5, 0, 7), subFile(10, 6, 14)};
    Poi poi;
    // The tests that read map data ask for the zoom level 12 tile at this position and expect one
    // point of interest, so moving it means changing those queries too.
    poi.position = {52.52, 13.38};
    poi.tags = QStringList{QStringLiteral("amenity=cafe"), QStringLiteral("opening_hours=Mo-Fr 08:00-18:00")};
    map.pois = {poi};
    Way way;
    way.dataBlocks = {{{{52.51, 13.31}, {52.52, 13.32}}}};
    way.tags = QStringList{QStringLiteral("highway=residential"), QStringLiteral("maxspeed=30")};
    map.ways = {way};
    return map;
}

/** Offset of the first byte of sub-file entry @p index in the header. */
int subFileEntry(const Layout &layout, int subFiles, int index)
{
    // The sub-file table closes the header, so entries are counted back from its end, 19 bytes
    // each: zoom levels at 0 to 2, start address at 3, size at 11. With two sub-files, entry 0
    // starts 38 bytes before the end and entry 1 starts 19 before it.
    return int(layout.headerSize) - (subFiles - index) * 19;
}

} // namespace

// QtTest runs the private slots as tests and takes the rows for a slot from the one of the same
// name with _data appended. The helpers sit in a plain private section so that they are not run as
// tests.
class TestMFMapFileHeader : public QObject
{
    Q_OBJECT

private slots:
    void optionalFieldsPresent();
    void optionalFieldsAbsent();
    void fieldChecks_data();
    void fieldChecks();
    void subFileTable();
    void unusableSubFilesAreLeftOut_data();
    void unusableSubFilesAreLeftOut();
    void noSubFiles();
    void debugFileIndexStartsBehindSignature();
    void subFileParameterIdentity();

private:
    QSharedPointer<MFMapFile> open(const QByteArray &bytes)
    {
        return openBytes(bytes, dir.filePath(QStringLiteral("map%1.map").arg(++files)));
    }
    /** Opens @p bytes whatever the verdict, for looking at what the header gave. */
    QSharedPointer<MFMapFile> openAnyway(const QByteArray &bytes, bool *opened)
    {
        const QString path = dir.filePath(QStringLiteral("map%1.map").arg(++files));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        // Flushes the bytes to disk before the map file reads them through a separate QFile.
        out.close();
        QSharedPointer<MFMapFile> mapFile(new MFMapFile(new QFile(path), QString()));
        *opened = mapFile->openFile();
        return mapFile;
    }

    // Deletes the written maps when the test object is destroyed, after the tests have run.
    QTemporaryDir dir;
    // Numbers the files, starting with map1.map. It is never reset, so a later test or data row
    // cannot overwrite an earlier map.
    int files = 0;
};

void TestMFMapFileHeader::optionalFieldsPresent()
{
    MapDescription map = twoSubFiles();
    map.hasStartPosition = true;
    map.startPosition = {52.53, 13.39};
    map.startZoomLevel = 16;
    map.languagesPreference = QStringLiteral("de,en,fr");
    map.comment = QStringLiteral("Kreuzberg und Umgebung");
    map.createdBy = QStringLiteral("fixture writer 1.0");
    map.mapDate = 1718000000000;
    map.tilePixelSize = 512;
    const QByteArray bytes = write(map);
    const QSharedPointer<MFMapFile> mapFile = open(bytes);
    QVERIFY(mapFile);

    const QSharedPointer<MFMapFileInfo> info = mapFile->getMapFileInfo();
    QCOMPARE(info->fileVersion, 4);
    QCOMPARE(info->fileSize, qint64(bytes.size()));
    QCOMPARE(info->mapDate, map.mapDate);
    // The order is minimum latitude, minimum longitude, maximum latitude, maximum longitude.
    // twoSubFiles sets no box, so this is what the fixture supplies by itself.
    QCOMPARE(info->boundingBox, MFBoundingBox(52.5, 13.3, 52.55, 13.45));
    QCOMPARE(info->tilePixelSize, 512);
    QCOMPARE(info->projectionName, QStringLiteral("Mercator"));
    QVERIFY(near(info->startPosition, map.startPosition));
    QCOMPARE(info->startZoomLevel, 16);
    QCOMPARE(info->languagesPreference, map.languagesPreference);
    QCOMPARE(info->comment, map.comment);
    QCOMPARE(info->createdBy, map.createdBy);
    QVERIFY(!info->debugFile);
    QCOMPARE(info->numberOfSubFiles, 2);
    // The file's range joins those of its sub-files: 0..7 and 6..14 give 0..14.
    QCOMPARE(info->zoomLevelMin, 0);
    QCOMPARE(info->zoomLevelMax, 14);
    QVERIFY(info->supportsZoomLevel(14));
    QVERIFY(!info->supportsZoomLevel(15));
    QCOMPARE(info->poiTags, QVector<MFTag>({MFTag(QStringLiteral("amenity"), QStringLiteral("cafe")),
                                            MFTag(QStringLiteral("opening_hours"), QStringLiteral("Mo-Fr 08:00-18:00"))}));
    QCOMPARE(info->wayTags.size(), 2);
    QCOMPARE(info->wayTags.at(1), MFTag(QStringLiteral("maxspeed"), QStringLiteral("30")));
}

void TestMFMapFileHeader::optionalFieldsAbsent()
{
    const QSharedPointer<MFMapFile> mapFile = open(write(twoSubFiles()));
    QVERIFY(mapFile);
    const QSharedPointer<MFMapFileInfo> info = mapFile->getMapFileInfo();
    // isNull is stricter than isEmpty: an absent field must stay a null string, not become an
    // empty one.
    QVERIFY(info->comment.isNull());
    QVERIFY(info->createdBy.isNull());
    QVERIFY(info->languagesPreference.isNull());
    QVERIFY(!info->startPosition.isValid());
    QCOMPARE(info->startZoomLevel, 0);
}

void TestMFMapFileHeader::fieldChecks_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("opens");

    const Patch none = [](QByteArray &) {};
    QTest::newRow("valid file") << none << QString() << true;
    // Byte 19 is the last of the 20-byte magic, so only the final letter differs.
    QTest::newRow("magic") << Patch([](QByteArray &bytes) { bytes[19] = 'X'; })
                           << QStringLiteral("invalid magic byte: mapsforge binary OSX") << false;
    // The remaining header size is a 4-byte number at offset 20, right behind the magic. The
    // version follows at 24, the file size at 28 and the map date at 36, the last two 8 bytes
    // wide.
    QTest::newRow("header size 69") << bigEndian(20, 69, 4) << QStringLiteral("invalid remaining header size: 69")
                                    << false;
    QTest::newRow("header size 1000001") << bigEndian(20, 1000001, 4)
                                         << QStringLiteral("invalid remaining header size: 1000001") << false;
    QTest::newRow("version 2") << bigEndian(24, 2, 4) << QStringLiteral("unsupported file version: 2") << false;
    QTest::newRow("version 3") << bigEndian(24, 3, 4) << QString() << true;
    QTest::newRow("version 5") << bigEndian(24, 5, 4) << QStringLiteral("unsupported file version: 5") << false;
    // A file longer than its header states only warns; one shorter cannot be read whole (below).
    QTest::newRow("file size 100") << bigEndian(28, 100, 8) << QStringLiteral("invalid file size: 100") << true;
    QTest::newRow("file size 12345") << bigEndian(28, 12345, 8) << QStringLiteral("invalid file size: 12345") << false;
    // This row and the next but one pin the limit: 1199999999999 warns, 1200000000000 is accepted
    // silently. A doubtful date does not keep the file from opening.
    QTest::newRow("map date 1199999999999") << bigEndian(36, 1199999999999, 8)
                                            << QStringLiteral("invalid map date: 1199999999999") << true;
    QTest::newRow("map date 1200000000000") << bigEndian(36, 1200000000000, 8) << QString() << true;
    // The replacement has the same length, so the fields behind it keep their offsets.
    QTest::newRow("projection") << Patch([](QByteArray &bytes) { bytes.replace("Mercator", "Mercatox"); })
                                << QStringLiteral("unsupported projection: Mercatox") << true;
    QTest::newRow("header cut short") << Patch([](QByteArray &bytes) { bytes.truncate(90); })
                                      << QStringLiteral("reading header data has failed: ") << false;
    QTest::newRow("file of 10 bytes") << Patch([](QByteArray &bytes) { bytes.truncate(10); })
                                      << QStringLiteral("reading magic byte has failed") << false;

    // A file that cannot be read whole is refused: it would show blank where its data is missing.
    Layout layout;
    // Written only to learn the offsets. They fit the bytes patched in fieldChecks because that
    // test writes the same description again.
    const QByteArray intact = write(twoSubFiles(), &layout);
    const int size = intact.size();
    const int firstStart = subFileEntry(layout, 2, 0) + 3;
    const int secondStart = subFileEntry(layout, 2, 1) + 3;
    const int secondSize = subFileEntry(layout, 2, 1) + 11;
    const QString fileSize = QString::number(size);
    QTest::newRow("cut to its header") << Patch([header = int(layout.headerSize)](QByteArray &bytes) { bytes.truncate(header); })
                                       << QStringLiteral("invalid file size: ") + fileSize << false;
    QTest::newRow("cut in its data") << Patch([middle = int(layout.headerSize + size) / 2](QByteArray &bytes) {
        bytes.truncate(middle);
    }) << QStringLiteral("invalid file size: ") + fileSize << false;
    // The header still states the full size, and the warning quotes that stated size, not the
    // shortened one. The next row reaches the same mismatch from the other side, by raising the
    // stated size by one.
    QTest::newRow("one byte missing") << Patch([](QByteArray &bytes) { bytes.chop(1); })
                                      << QStringLiteral("invalid file size: ") + fileSize << false;
    QTest::newRow("file size one byte more") << bigEndian(28, size + 1, 8)
                                             << QStringLiteral("invalid file size: %1").arg(size + 1) << false;
    QTest::newRow("bytes after the end") << Patch([](QByteArray &bytes) { bytes.append(100, '\0'); })
                                         << QStringLiteral("invalid file size: ") + fileSize << true;
    // Valid offsets run from 0 to size - 1, so a start equal to size is the first one outside the
    // file.
    QTest::newRow("first sub-file starts at the end") << bigEndian(firstStart, size, 8)
                                                      << QStringLiteral("invalid start address: ") + fileSize << false;
    QTest::newRow("second sub-file starts past the end")
        << bigEndian(secondStart, 96486, 8) << QStringLiteral("invalid start address: 96486") << false;
    // All 64 bits set read back as the signed value -1.
    QTest::newRow("sub-file starts before the file") << bigEndian(secondStart, quint64(-1), 8)
                                                     << QStringLiteral("invalid start address: -1") << false;
    // The start stays valid and only the size grows: start + (size - start + 1) is size + 1, one
    // byte too far.
    QTest::newRow("sub-file ends past the end")
        << bigEndian(secondSize, quint64(size - layout.subFileStarts[1] + 1), 8)
        << QStringLiteral("sub-file ends beyond the file: %1 + %2 > %3")
               .arg(layout.subFileStarts[1]).arg(size - layout.subFileStarts[1] + 1).arg(size)
        << false;
}

void TestMFMapFileHeader::fieldChecks()
{
    QFETCH(Patch, patch);
    QFETCH(QString, warning);
    QFETCH(bool, opens);

    QByteArray bytes = write(twoSubFiles());
    patch(bytes);
    // The pattern is anchored only at the start, so a warning may go on after the given text.
    // QtTest fails the row if the registered message never comes.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    bool opened = false;
    const QSharedPointer<MFMapFile> mapFile = openAnyway(bytes, &opened);
    QCOMPARE(opened, opens);
    // A refused file answers no read.
    const QSharedPointer<MFMapReadResult> result = mapFile->readMapData(tileAt(52.52, 13.38, 12));
    QCOMPARE(!result.isNull(), opens);
    // A refused file gives a null result, which must not be dereferenced.
    if (opens)
        QCOMPARE(result->pois.size(), 1);
}

void TestMFMapFileHeader::subFileTable()
{
    const QSharedPointer<MFMapFile> mapFile = open(write(twoSubFiles()));
    QVERIFY(mapFile);
    const QSharedPointer<MFMapFileHeader> header = mapFile->getMapFileHeader();

    QCOMPARE(header->getSubFileParameter(5)->baseZoomLevel, 5);
    // Both sub-files cover zoom levels 6 and 7; the later entry in the table wins.
    QCOMPARE(header->getSubFileParameter(6)->baseZoomLevel, 10);
    QCOMPARE(header->getSubFileParameter(7)->baseZoomLevel, 10);
    QCOMPARE(header->getSubFileParameter(14)->baseZoomLevel, 10);
    QVERIFY(!header->getSubFileParameter(15));
    QVERIFY(!header->getSubFileParameter(-1));
    // Levels above the file's maximum are clamped to it, so 20 is answered from 14.
    QCOMPARE(header->getQueryZoomLevel(20), 14);
    QCOMPARE(header->getQueryZoomLevel(0), 0);

    // The block grid of the base zoom level covers the bounding box.
    const QSharedPointer<MFSubFileParameter> high = header->getSubFileParameter(10);
    QCOMPARE(high->boundaryTileLeft, qint64(longitudeToTileX(13.3, 10)));
    QCOMPARE(high->boundaryTileRight, qint64(longitudeToTileX(13.45, 10)));
    // Tile rows count from north to south, so the top comes from the larger latitude and the
    // bottom from the smaller.
    QCOMPARE(high->boundaryTileTop, qint64(latitudeToTileY(52.55, 10)));
    QCOMPARE(high->boundaryTileBottom, qint64(latitudeToTileY(52.5, 10)));
    QCOMPARE(high->numberOfBlocks, high->blocksWidth * high->blocksHeight);
    // The index holds 5 bytes for each block, so two blocks would take 10 bytes.
    QCOMPARE(high->indexEndAddress, high->indexStartAddress + 5 * high->numberOfBlocks);
}

void TestMFMapFileHeader::unusableSubFilesAreLeftOut_data()
{
    // Offset of the patched field inside the 19-byte entry of the second sub-file, not inside the
    // file.
    QTest::addColumn<int>("field");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("warning");

    QTest::newRow("base zoom level 21") << 0 << quint64(21) << 1 << QStringLiteral("invalid base zoom level: 21");
    QTest::newRow("minimum zoom level 23") << 1 << quint64(23) << 1 << QStringLiteral("invalid minimum zoom level: 23");
    // Only the minimum is patched; the maximum stays 14, which leaves an empty range.
    QTest::newRow("zoom range 15..14") << 1 << quint64(15) << 1 << QStringLiteral("invalid zoom level range: 15 14");
    QTest::newRow("start address 69") << 3 << quint64(69) << 8 << QStringLiteral("invalid start address: 69");
    QTest::newRow("sub-file size 0") << 11 << quint64(0) << 8 << QStringLiteral("invalid sub-file size: 0");
    // One block alone needs 5 index bytes, so a sub-file of 4 bytes cannot hold its index.
    QTest::newRow("index beyond sub-file") << 11 << quint64(4) << 8 << QStringLiteral("invalid number of blocks: ");
}

void TestMFMapFileHeader::unusableSubFilesAreLeftOut()
{
    QFETCH(int, field);
    QFETCH(quint64, value);
    QFETCH(int, width);
    QFETCH(QString, warning);

    Layout layout;
    QByteArray bytes = write(twoSubFiles(), &layout);
    putBigEndian(bytes, subFileEntry(layout, 2, 1) + field, value, width);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    const QSharedPointer<MFMapFile> mapFile = open(bytes);
    QVERIFY(mapFile);
    const QSharedPointer<MFMapFileHeader> header = mapFile->getMapFileHeader();
    // Only the first sub-file serves; the zoom range shrinks to it.
    QCOMPARE(mapFile->getMapFileInfo()->zoomLevelMax, 7);
    QCOMPARE(header->getQueryZoomLevel(12), 7);
    QVERIFY(!header->getSubFileParameter(10));
    // The tile of zoom level 12 is still answered, now from the first sub-file through query zoom
    // level 7.
    QCOMPARE(mapFile->readMapData(tileAt(52.52, 13.38, 12))->pois.size(), 1);
}

void TestMFMapFileHeader::noSubFiles()
{
    MapDescription map = twoSubFiles();
    map.subFiles.clear();
    // Having no sub-files is worth a warning but does not stop the file from opening; only reads
    // come back null.
    QTest::ignoreMessage(QtWarningMsg, "invalid number of sub-files: 0");
    const QSharedPointer<MFMapFile> mapFile = open(write(map));
    QVERIFY(mapFile);
    // A low, a middle and a high level: whatever query level comes back, no sub-file may be found
    // for it.
    for (int zoomLevel : {0, 12, 22})
        QVERIFY(!mapFile->getMapFileHeader()->getSubFileParameter(mapFile->getMapFileHeader()->getQueryZoomLevel(zoomLevel)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^no sub-file for zoom level: ")));
    QVERIFY(!mapFile->readMapData(tileAt(52.52, 13.38, 12)));
}

void TestMFMapFileHeader::debugFileIndexStartsBehindSignature()
{
    MapDescription map = twoSubFiles();
    map.debugFile = true;
    Layout layout;
    const QSharedPointer<MFMapFile> mapFile = open(write(map, &layout));
    QVERIFY(mapFile);
    QVERIFY(mapFile->getMapFileInfo()->debugFile);
    // Zoom level 0 belongs only to the first sub-file and 10 only to the second, so each lookup is
    // unambiguous. The start address stays at the signature, and the index begins 16 bytes later.
    for (int index = 0; index < 2; ++index) {
        const QSharedPointer<MFSubFileParameter> parameter
            = mapFile->getMapFileHeader()->getSubFileParameter(index == 0 ? 0 : 10);
        QCOMPARE(parameter->startAddress, layout.subFileStarts[index]);
        QCOMPARE(parameter->indexStartAddress, layout.subFileStarts[index] + 16);
    }
}

void TestMFMapFileHeader::subFileParameterIdentity()
{
    // Two separate files with the same content, so that equality has to come from the values and
    // not from a shared object.
    const QSharedPointer<MFMapFile> first = open(write(twoSubFiles()));
    const QSharedPointer<MFMapFile> second = open(write(twoSubFiles()));
    QVERIFY(first && second);
    const QSharedPointer<MFSubFileParameter> a = first->getMapFileHeader()->getSubFileParameter(10);
    const QSharedPointer<MFSubFileParameter> b = second->getMapFileHeader()->getSubFileParameter(10);
    const QSharedPointer<MFSubFileParameter> low = first->getMapFileHeader()->getSubFileParameter(0);

    QVERIFY(a != b);
    QCOMPARE(*a, *b);
    QCOMPARE(qHash(*a), qHash(*b));
    QVERIFY(!a->equals(*low));
    // ((7 × 31 + fold(start)) × 31 + fold(size)) × 31 + base zoom level.
    const auto fold = [](qint64 value) { return quint32(quint64(value) ^ (quint64(value) >> 32)); };
    // Fold joins the upper and lower 32 bits, leaving values below 2^32 unchanged. With start 1000
    // and size 200: 217 + 1000 = 1217, times 31 plus 200 = 37927, times 31 plus 10 = 1175747.
    // Unsigned arithmetic lets larger values wrap around without undefined behaviour.
    const quint32 expected = ((7u * 31u + fold(a->startAddress)) * 31u + fold(a->subFileSize)) * 31u + 10u;
    QCOMPARE(quint32(a->hashCode()), expected);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below supplies the
// meta-object code, which a Q_OBJECT class defined in a .cpp file needs after its definition.
QTEST_GUILESS_MAIN(TestMFMapFileHeader)
#include "tst_mfmapfileheader.moc"
