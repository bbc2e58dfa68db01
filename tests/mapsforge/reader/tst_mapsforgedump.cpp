/*
 * Starts the MAPSFORGE_DUMP program as a child process and checks its exit code and printed text.
 * initTestCase() must run first: it writes a small map and a FIFO into a temporary folder and
 * fills the shared paths and tile numbers. header() and tile() then dump that map without and with
 * a tile, while failures() feeds in arguments that must end the program with 2 for a bad command
 * line or 1 for an unusable input.
 */
#include "BusyMachine.h"
#include "MapFixtureWriter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace MapFixture;

class TestMapsforgeDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void header();
    void tile();
    void failures_data();
    void failures();

private:
    /** Runs the tool; returns its standard output, and its exit code in @p exitCode. */
    QString run(const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.start(QStringLiteral(MAPSFORGE_DUMP), arguments);
        // On a timeout @p exitCode stays untouched, so callers start it at -1, a value no row
        // expects. The QProcess destructor then kills the child.
        if (!process.waitForFinished(BusyMachine::TimeoutMs))
            return QString();
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir dir;
    QString mapPath;
    QString fifoPath;
    // Zoom level, column and row, in the order the command line takes them.
    QStringList tileNumbers;
};

void TestMapsforgeDump::initTestCase()
{
    MapDescription map;
    map.createdBy = QStringLiteral("dump test");
    map.languagesPreference = QStringLiteral("de,en");
    Poi poi;
    poi.position = {52.52, 13.38};
    poi.tags = QStringList{QStringLiteral("amenity=cafe")};
    // The two names differ so that tile() can tell the German one was picked.
    poi.name = multilingualName(QStringLiteral("Café"), {{QStringLiteral("de"), QStringLiteral("Kaffeehaus")}});
    map.pois = {poi};
    Way way;
    way.dataBlocks = {{{{52.521, 13.381}, {52.522, 13.382}}}};
    way.tags = QStringList{QStringLiteral("highway=primary")};
    way.ref = QStringLiteral("B 1");
    map.ways = {way};
    mapPath = dir.filePath(QStringLiteral("dump.map"));
    QVERIFY(writeFile(map, mapPath));
    // Column 8800, as (13.38 + 180) / 360 × 16384 is about 8800.9.
    tileNumbers = QStringList{QStringLiteral("14"), QString::number(longitudeToTileX(13.38, 14)),
                              QString::number(latitudeToTileY(52.52, 14))};
    fifoPath = dir.filePath(QStringLiteral("fifo.map"));
    // Mode 0600 lets the owner open it, so that a refusal comes from the file type and not from
    // missing rights.
    QCOMPARE(::mkfifo(QFile::encodeName(fifoPath).constData(), 0600), 0);
}

void TestMapsforgeDump::header()
{
    int exitCode = -1;
    const QString output = run({mapPath}, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(output.contains(QStringLiteral("file version: 4\n")));
    QVERIFY(output.contains(QStringLiteral("created by: dump test\n")));
    QVERIFY(output.contains(QStringLiteral("languages: de,en\n")));
    QVERIFY(output.contains(QStringLiteral("comment: none\n")));
    QVERIFY(output.contains(QStringLiteral("zoom 12-21, base zoom 14")));
    // Without tile numbers no tile may be read, so its summary line must be absent.
    QVERIFY(!output.contains(QStringLiteral(" POIs, ")));
}

void TestMapsforgeDump::tile()
{
    int exitCode = -1;
    const QString output
        = run(QStringList{QStringLiteral("--language"), QStringLiteral("de"), mapPath} + tileNumbers, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral(": 1 POIs, 1 ways, water: no\n")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("POI layer 5 at 52.520000,13.380000: amenity=cafe; name=Kaffeehaus\n")));
    QVERIFY(output.contains(QStringLiteral("way layer 5: highway=primary; ref=B 1\n  52.521000,13.381000 52.522000,13.382000\n")));
}

void TestMapsforgeDump::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("no arguments") << QStringList() << 2;
    // Exit code 2 although x.map does not exist: the arguments are checked before the file is
    // opened.
    QTest::newRow("incomplete tile") << QStringList{QStringLiteral("x.map"), QStringLiteral("14")} << 2;
    QTest::newRow("bad tile number") << QStringList{QStringLiteral("x.map"), QStringLiteral("14"), QStringLiteral("a"),
                                                    QStringLiteral("1")}
                                     << 2;
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/x.map")} << 1;
    // Read the plain way, a FIFO nobody writes to would never end the tool.
    QTest::newRow("FIFO") << QStringList{QStringLiteral("FIFO")} << 1;
    // DIR and FIFO are placeholders that failures() replaces by real paths.
    QTest::newRow("directory") << QStringList{QStringLiteral("DIR")} << 1;
}

void TestMapsforgeDump::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    arguments.replaceInStrings(QStringLiteral("FIFO"), fifoPath);
    arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
    int actual = -1;
    QElapsedTimer timer;
    timer.start();
    run(arguments, &actual);
    QCOMPARE(actual, exitCode);
    QVERIFY(timer.elapsed() < BusyMachine::TimeoutMs);
}

QTEST_GUILESS_MAIN(TestMapsforgeDump)
#include "tst_mapsforgedump.moc"
