// The mapsforge-render tool, run on the synthetic city.
#include "BusyMachine.h"
#include "CityMap.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tiles of the city: zoom 16, columns 33882 and 33883, rows 23519 and 23520.
const QString ZOOM = QStringLiteral("16");

// What one run of the tool left behind. An exit code of -1 stands for a run that could not start,
// took too long or crashed, and so differs from the 0, 1 and 2 the tests expect.
struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

Run run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(MAPSFORGE_RENDER), arguments);
    Run result;
    // On a timeout the defaults are returned, and the destructor of QProcess kills the tool and
    // waits for it.
    if (!process.waitForFinished(2 * BusyMachine::TimeoutMs))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// Checks the command line of the tool from both sides: renders() expects an image of the right
// size for good arguments, refusesBadArguments() an exit code, a message and no image for bad
// ones.
class TestMapsforgeRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renders_data();
    void renders();
    void refusesBadArguments_data();
    void refusesBadArguments();

private:
    QTemporaryDir dir;
    QString mapPath;
};

void TestMapsforgeRender::initTestCase()
{
    QVERIFY(dir.isValid());
    mapPath = dir.filePath(QStringLiteral("city.map"));
    QVERIFY(MapFixture::writeFile(CityMap::describe(), mapPath));
}

void TestMapsforgeRender::renders_data()
{
    QTest::addColumn<QStringList>("tileArguments");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("tiles");
    QTest::newRow("one tile") << QStringList{"33882", "23519"} << QSize(256, 256) << 1;
    QTest::newRow("block") << QStringList{"33882:33883", "23519:23520"} << QSize(512, 512) << 4;
    // Ranges include both ends, so 33882:33884 is three columns. At scale 2 a tile has 512 pixels
    // a side, which gives 3 × 512 = 1536 by 512.
    QTest::newRow("row at scale 2") << QStringList{"--scale", "2", "33882:33884", "23519"} << QSize(1536, 512) << 3;
}

void TestMapsforgeRender::renders()
{
    QFETCH(QStringList, tileArguments);
    QFETCH(QSize, size);
    QFETCH(int, tiles);
    const QString out = QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/mapsforge-render-%1.png")
                            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QFile::remove(out);
    QStringList arguments = tileArguments;
    // Options come before the map, so the fixed arguments go in after "--scale 2" if it is there.
    // The third row becomes: --scale 2, map, builtin, 16, 33882:33884, 23519, output file.
    const int options = arguments.first().startsWith(QLatin1String("--")) ? 2 : 0;
    arguments.insert(options, mapPath);
    arguments.insert(options + 1, QStringLiteral("builtin"));
    arguments.insert(options + 2, ZOOM);
    arguments.append(out);

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    // The tool is expected to print one line with a time for each tile, so the count shows how
    // many tiles it drew.
    QCOMPARE(result.output.count(QStringLiteral(" ms\n")), tiles);
    const QImage image(out);
    // Also fails when the file is missing, as an image that was not loaded has size 0 by 0.
    QCOMPARE(image.size(), size);
    // Drawn from the map, not a blank background.
    QVERIFY(image.pixel(0, 0) != image.pixel(size.width() / 2, size.height() / 2)
            || image.pixel(1, 1) != image.pixel(size.width() - 2, size.height() - 2));
}

// Two exit codes are told apart: 2 for arguments that are wrong in themselves, 1 for well-formed
// arguments whose map or theme cannot be used. MAP and THEME are placeholders filled in by the
// test.
void TestMapsforgeRender::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("too few") << QStringList{"city.map", "builtin", "16"} << 2;
    QTest::newRow("zoom out of range") << QStringList{"MAP", "builtin", "23", "0", "0"} << 2;
    // Zoom 2 has columns 0 to 3, so 4 is the first one outside.
    QTest::newRow("tile out of range") << QStringList{"MAP", "builtin", "2", "4", "0"} << 2;
    QTest::newRow("reversed range") << QStringList{"MAP", "builtin", "16", "33883:33882", "23519"} << 2;
    // 0:40 is 41 columns, at 256 pixels each a side of 10496.
    QTest::newRow("block too large") << QStringList{"MAP", "builtin", "16", "0:40", "0"} << 2;
    // Five tiles of 2048 pixels make a side of 10240 pixels, beyond the side allowed.
    QTest::newRow("block too large at scale 8") << QStringList{"--scale", "8", "MAP", "builtin", "16", "0:4", "0"} << 2;
    QTest::newRow("scale out of range") << QStringList{"--scale", "1e9", "MAP", "builtin", "16", "0", "0"} << 2;
    QTest::newRow("missing map") << QStringList{"nowhere.map", "builtin", "16", "1", "1"} << 1;
    QTest::newRow("missing theme") << QStringList{"MAP", "nowhere.xml", "16", "1", "1"} << 1;
    // A theme file given in place of the map: it exists and can be read, but has the wrong format.
    QTest::newRow("not a map") << QStringList{"THEME", "builtin", "16", "1", "1"} << 1;
}

void TestMapsforgeRender::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QString notAMap = dir.filePath(QStringLiteral("theme.xml"));
    QFile text(notAMap);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("<rendertheme/>");
    // Closed before the tool runs, so that it finds the whole text in the file.
    text.close();
    // The replacement respects case, so names such as "city.map" and "nowhere.map" stay as they
    // are.
    arguments.replaceInStrings(QStringLiteral("MAP"), mapPath);
    arguments.replaceInStrings(QStringLiteral("THEME"), notAMap);
    const Run result = run(arguments << dir.filePath(QStringLiteral("out.png")));
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(!result.errors.isEmpty());
    // All rows name the same output file, so an image written by one of them would make the rows
    // after it fail too.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.png"))));
}

QTEST_GUILESS_MAIN(TestMapsforgeRender)
#include "tst_mapsforgerender.moc"
