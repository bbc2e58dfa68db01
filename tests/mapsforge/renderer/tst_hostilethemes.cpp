// Render themes as an attacker would write them, run through the mapsforge-render
// tool as the tile provider runs a theme: each ends soon, with a warning, without
// a crash and within bounded memory, and nothing from outside the theme's folder
// reaches the tile.

#include "BusyMachine.h"
#include "CityMap.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A tile of the city with streets, buildings, captions and points of interest.
const QStringList TILE{QStringLiteral("16"), QStringLiteral("33882"), QStringLiteral("23519")};

// Processor time, which other work on the machine changes far less than the time on the clock.
// Most cases take well under a second; parsing the 15 MB symbol once takes Qt's SVG reader about two,
// and up to twice that when the machine's cores are shared with other busy work. A theme that made the
// renderer work per symbol reference or per tile would take minutes.
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build is unoptimised and keeps freed memory in quarantine.
constexpr double TIME_LIMIT_MS = 40000;
constexpr double MEMORY_LIMIT_MB = 1500;
#else
constexpr double TIME_LIMIT_MS = 10000;
constexpr double MEMORY_LIMIT_MB = 400;
#endif

const QRgb OUTSIDE_COLOUR = qRgb(255, 0, 255);

/** A theme document: the root element around @p rules. */
QByteArray theme(const QByteArray &rules, const QByteArray &rootAttributes = QByteArray())
{
    // The attributes go straight in before the closing bracket, so a caller passes them with a
    // leading space, as the row "numbers beyond range" does.
    return "<?xml version=\"1.0\"?><rendertheme xmlns=\"http://mapsforge.org/renderTheme\" version=\"5\""
        + rootAttributes + ">" + rules + "</rendertheme>";
}

// Opens a rule without closing it. Whoever uses it adds the matching "</rule>", otherwise the
// theme is not well-formed XML and would fail for another reason than the one tested.
const QByteArray ANY_RULE("<rule e=\"any\" k=\"*\" v=\"*\">");

/** @p count rules, each inside the one before. */
QByteArray nestedRules(int count, const QByteArray &rule = ANY_RULE, const QByteArray &inner = QByteArray())
{
    // Built by repetition, not recursion, so a depth of 150000 costs the test itself no stack. A
    // count of 2 with an area inside gives rule, rule, area, end, end.
    return rule.repeated(count) + inner + QByteArray("</rule>").repeated(count);
}

/** A symbol file with an image of @p href inside. */
QByteArray svgWithImage(const QString &href)
{
    // The reference is put in as it stands, without XML escaping. The word OUTSIDE in it is a
    // placeholder that themes() replaces with the path of outside.png when it writes the file.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"24\" height=\"24\"><image width=\"24\" height=\"24\" xlink:href=\"%1\"/></svg>")
        .arg(href)
        .toUtf8();
}

/** A 15 MB symbol of small squares. */
QByteArray largeSvg()
{
    QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">");
    // Grows by size, not by count: at about 57 bytes a square, some 276,000 of them are needed.
    // They fill a grid of 100 by 100 and then start over; index 12345 lands at x 45, y 23.
    for (int index = 0; svg.size() < 15 * 1024 * 1024; ++index)
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\" fill=\"#3060a0\"/>")
                   .arg(index % 100)
                   .arg(index / 100 % 100)
                   .toLatin1();
    return svg + "</svg>";
}

/** Symbols and captions for every point of interest and way. */
QByteArray symbolRules(const QByteArray &symbols)
{
    return ANY_RULE + symbols + "<caption k=\"name\" font-size=\"12\" fill=\"#000000\"/></rule>";
}

// The outcome of one run of the tool. The initial values describe a run that did not end, and
// render() returns them unchanged in that case, so finished has to be checked before the other
// fields.
struct Run
{
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    double milliseconds = 0;
    // Stays at -1 when the tool prints no peak. Rows that expect a tile require a value above 0;
    // for refused themes -1 is accepted, as it lies below the limit.
    double peakMegabytes = -1;
    QString errors;
};

/** Files of one theme folder: names and contents; the content "FIFO" makes a FIFO. */
using Files = QMap<QString, QByteArray>;

} // namespace

// One data-driven test: themes_data() describes theme folders and the expected outcome, and
// themes() writes each folder, has render() run the tool on it and judges exit code, cost,
// warnings and pixels. The map and the outside image are made once and shared by the rows.
class TestHostileThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themes_data();
    void themes();

private:
    Run render(const QString &themePath, const QString &out);

    // Holds the map, outside.png and, during a row, that row's theme folder. It is deleted with
    // the test object.
    QTemporaryDir dir;
    QString mapPath;
    QString outsidePng;
};

void TestHostileThemes::initTestCase()
{
    QVERIFY(dir.isValid());
    mapPath = dir.filePath(QStringLiteral("city.map"));
    QVERIFY(MapFixture::writeFile(CityMap::describe(), mapPath));
    // A file outside every theme folder, in a colour no theme here draws.
    outsidePng = dir.filePath(QStringLiteral("outside.png"));
    // The same 24 by 24 size as the image element in svgWithImage(), and filled with one opaque
    // colour, so that pixels drawn from it unscaled would keep exactly that colour.
    QImage outside(24, 24, QImage::Format_ARGB32);
    outside.fill(OUTSIDE_COLOUR);
    QVERIFY(outside.save(outsidePng));
}

// Runs the tool as a process of its own, so that a crash or an endless loop in the renderer
// becomes a result to check instead of ending the test program. Warnings are taken from standard
// error, the measurements from standard output.
Run TestHostileThemes::render(const QString &themePath, const QString &out)
{
    Run run;
    QProcess process;
    process.start(QStringLiteral(MAPSFORGE_RENDER), QStringList{mapPath, themePath} << TILE << out);
    // This limit is time on the clock and only catches a tool that hangs; how much work it did is
    // judged later by processor time. A tool that could not be started also ends up here as not
    // finished.
    run.finished = process.waitForFinished(8 * BusyMachine::TimeoutMs);
    if (!run.finished) {
        process.kill();
        // Waits for the killed process to be gone, so that it no longer uses the theme folder when
        // the caller's temporary folder is removed.
        process.waitForFinished();
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    // Means something only after a normal exit, which is why themes() checks for a crash first.
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // The tool reports seconds, the limits are in milliseconds: "processor time: 1.25 s" becomes
    // 1250.
    const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("processor time: ([0-9.]+) s")).match(output);
    const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("peak memory: ([0-9.]+) MB")).match(output);
    if (time.hasMatch())
        run.milliseconds = time.captured(1).toDouble() * 1000;
    if (peak.hasMatch())
        run.peakMegabytes = peak.captured(1).toDouble();
    return run;
}

void TestHostileThemes::themes_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<bool>("rendered");
    // Each entry must occur somewhere in the tool's standard error. Entries may be parts of a
    // message, so paths and values that vary need not be given; an empty list checks nothing.
    QTest::addColumn<QStringList>("warnings");

    const QByteArray area("<area fill=\"#d0d0d0\"/>");
    const QString tooDeep = QStringLiteral("render theme refused: rules nest deeper than 256");
    QTest::newRow("80000 nested rules")
        << Files{{"theme.xml", theme(nestedRules(80000, ANY_RULE, area))}} << false << QStringList(tooDeep);
    QTest::newRow("150000 nested rules")
        << Files{{"theme.xml", theme(nestedRules(150000))}} << false << QStringList(tooDeep);
    // Two kinds of rule, 70000 levels deep together, so the depth has to be counted across
    // different rules and not only for repeats of the same one.
    QTest::newRow("35000 any rules around 35000 closed ones")
        << Files{{"theme.xml", theme(nestedRules(35000, ANY_RULE,
                                                 nestedRules(35000, "<rule e=\"way\" k=\"*\" v=\"*\" closed=\"yes\">",
                                                             area)))}}
        << false << QStringList(tooDeep);
    // These rules lie side by side, so the depth limit of 256 does not apply and only the limit on
    // the number of rules can stop the theme.
    QTest::newRow("100000 sibling rules")
        << Files{{"theme.xml", theme((ANY_RULE + area + "</rule>").repeated(100000))}} << false
        << QStringList(QStringLiteral("render theme refused: more than 50000 rules"));
    // A single rule, so neither depth nor the number of rules is exceeded; the drawing
    // instructions need a count of their own.
    QTest::newRow("one rule of 100000 areas")
        << Files{{"theme.xml", theme(ANY_RULE + area.repeated(100000) + "</rule>")}} << false
        << QStringList(QStringLiteral("render theme refused: more than 50000 drawing instructions"));

    const QString tooManyMatches = QStringLiteral("a map element matches more than 100 instructions");
    // Exactly 50000 rules with one line each do not exceed "more than 50000", so the theme loads.
    // The work now lies in drawing, where each element would match 50000 instructions; the tile is
    // still expected, with a warning about the limit of 100.
    QTest::newRow("50000 rules drawing every element")
        << Files{{"theme.xml", theme((ANY_RULE + "<line stroke=\"#000000\" stroke-width=\"1\"/></rule>").repeated(50000))}}
        << true << QStringList(tooManyMatches);
    QTest::newRow("50000 captions always shown")
        << Files{{"theme.xml", theme(ANY_RULE + QByteArray("<caption k=\"name\" font-size=\"12\" display=\"always\"/>")
                                                    .repeated(50000)
                                     + "</rule>")}}
        << true << QStringList(tooManyMatches);

    // Ends at the colon because the name of the refused document follows it.
    const QString refusedSvg = QStringLiteral("Svg is invalid: a reference to another document: ");
    // The same symbol file is named in two ways, plainly and with a "file:" prefix, the second
    // time with a width.
    QTest::newRow("symbol drawing a file outside the folder")
        << Files{{"theme.xml", theme(symbolRules("<symbol src=\"evil.svg\"/><symbol src=\"file:evil.svg\" "
                                                 "symbol-width=\"30\"/>"))},
                 {"evil.svg", svgWithImage(QStringLiteral("OUTSIDE"))}}
        << true << QStringList{refusedSvg, QStringLiteral("Svg is invalid: ")};
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A tool that followed the reference would therefore hang and fail as not finished.
    QTest::newRow("symbol reading a FIFO")
        << Files{{"theme.xml", theme(symbolRules("<symbol src=\"evil.svg\"/>"))},
                 {"evil.svg", svgWithImage(QStringLiteral("pipe.png"))},
                 {"pipe.png", "FIFO"}}
        << true << QStringList(refusedSvg);
    // Here the symbol itself is the FIFO, named once by a symbol and once by a line symbol, as
    // both have to look at the kind of file before opening it.
    QTest::newRow("symbol that is a FIFO")
        << Files{{"theme.xml", theme(symbolRules("<symbol src=\"pipe.svg\"/><lineSymbol src=\"pipe.svg\"/>"))},
                 {"pipe.svg", "FIFO"}}
        << true << QStringList(QStringLiteral("resource is not a regular file: "));
    QTest::newRow("theme that is a FIFO") << Files{{"theme.xml", "FIFO"}} << false
                                          << QStringList(QStringLiteral("not a regular file: "));
    // One plain name, one with "./" and 18 repeats make 20 references to one file. At about two
    // seconds for each parse, reading it anew every time would take some 40 seconds, well over the
    // 10 allowed in a normal build.
    QTest::newRow("one 15 MB symbol named by 20 symbols")
        << Files{{"theme.xml", theme(symbolRules("<symbol src=\"large.svg\" symbol-width=\"20\"/>"
                                                 "<symbol src=\"./large.svg\" symbol-width=\"20\"/>"
                                                 + QByteArray("<symbol src=\"large.svg\" symbol-width=\"20\"/>")
                                                       .repeated(18)))},
                 {"large.svg", largeSvg()}}
        << true << QStringList();

    const QString notFinite = QStringLiteral("is not a finite number, using ");
    const QString outOfRange = QStringLiteral("is out of range, using ");
    // Mixes values that are not finite (nan, inf) with finite ones too large to use. 2147483648 is
    // one more than a signed 32-bit integer holds, 2147483647 is the largest that fits, and 1e30
    // still fits a float. Each kind must leave its own warning, and the tile must still be drawn.
    QTest::newRow("numbers beyond range")
        << Files{{"theme.xml",
                  theme(ANY_RULE
                            + "<caption k=\"name\" font-size=\"2147483648\" stroke-width=\"1e30\"/>"
                              "<caption k=\"name\" font-size=\"nan\" dy=\"-inf\"/>"
                              "<symbol src=\"dot.svg\" symbol-width=\"2147483647\" symbol-height=\"2147483647\"/>"
                              "<circle radius=\"3e9\" stroke-width=\"3e9\" fill=\"#ff0000\" scale-radius=\"true\"/>"
                              "<circle r=\"inf\" fill=\"#ff0000\"/>"
                              "<line stroke=\"#000000\" stroke-width=\"nan\" dy=\"1e9\" "
                              "stroke-dasharray=\"nan,1e20,5\"/>"
                              "<pathText k=\"name\" dy=\"1e9\" font-size=\"12\"/>"
                              "<pathText k=\"name\" dy=\"-1e9\" font-size=\"12\"/>"
                              "<pathText k=\"name\" dy=\"nan\" repeat-start=\"nan\" repeat-gap=\"-inf\" "
                              "font-size=\"12\"/>"
                              "<lineSymbol src=\"dot.svg\" dy=\"nan\" repeat=\"true\" repeat-start=\"nan\"/>"
                              "</rule>",
                        " base-stroke-width=\"nan\" base-text-size=\"1e30\"")},
                 {"dot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                             "<circle cx=\"2\" cy=\"2\" r=\"2\"/></svg>"}}
        << true << QStringList{notFinite, outOfRange};
}

void TestHostileThemes::themes()
{
    QFETCH(Files, files);
    QFETCH(bool, rendered);
    QFETCH(QStringList, warnings);

    // Made inside the shared folder, so outside.png lies one level above the theme. The folder is
    // deleted when the row ends, also when a check fails.
    QTemporaryDir themeDir(dir.filePath(QStringLiteral("theme-XXXXXX")));
    QVERIFY(themeDir.isValid());
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = themeDir.filePath(file.key());
        if (file.value() == "FIFO") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            continue;
        }
        // Closed at the end of each pass of the loop, so the contents are on disk before the tool
        // starts.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // replace() changes the array it is called on, so it works on a copy of the constant
        // value.
        out.write(QByteArray(file.value()).replace("OUTSIDE", QFile::encodeName(outsidePng)));
    }
    const QString tile = QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/hostile-theme-%1.png")
                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    // A tile left by an earlier run must not pass for the result of this one.
    QFile::remove(tile);

    const Run run = render(themeDir.filePath(QStringLiteral("theme.xml")), tile);
    QVERIFY2(run.finished, "the tool did not end");
    // Shows the end of the errors, where the last messages before a crash are. The check for
    // warnings below shows the beginning instead.
    QVERIFY2(!run.crashed, qPrintable(run.errors.right(2000)));
    qInfo("%s: processor time %.0f ms, peak memory %.1f MB", QTest::currentDataTag(), run.milliseconds,
          run.peakMegabytes);
    QVERIFY2(run.milliseconds < TIME_LIMIT_MS, qPrintable(QString::number(run.milliseconds)));
    if (rendered) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.peakMegabytes > 0);
    } else {
        QCOMPARE(run.exitCode, 1);
    }
    QVERIFY2(run.peakMegabytes < MEMORY_LIMIT_MB, qPrintable(QString::number(run.peakMegabytes)));
    for (const QString &warning : warnings)
        QVERIFY2(run.errors.contains(warning), qPrintable(warning + QStringLiteral(" not in:\n") + run.errors.left(2000)));

    if (!rendered)
        return;
    // Nothing of the file outside the theme's folder reached the tile.
    const QImage image(tile);
    // Needed before the loops: a missing or unreadable tile gives an image of size 0, and the
    // loops would then pass without looking at a single pixel.
    QVERIFY(!image.isNull());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(image.pixel(x, y) != OUTSIDE_COLOUR);
}

// No GUI application is needed, as the test only uses QImage and the drawing is done by the other
// process.
QTEST_GUILESS_MAIN(TestHostileThemes)
#include "tst_hostilethemes.moc"
