/*
 * Checks the file name, random string, polyline and file copy helpers of GlobalUtils by their
 * results. The name tests build on each other: makeFilenameValid() cleans one name,
 * getNextValidFilename() picks a path that is still free, and isNameFor() has to recognise the
 * names this picking can give and refuse similar ones. Table-driven tests get their rows from the
 * slot of the same name with _data at its end, which Qt Test calls first. Tests that touch the
 * disk make their own QTemporaryDir, so no test depends on what another one left behind.
 */
#include "FifoFile.h"
#include "GlobalUtils.h"
#include "WarningRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestGlobalUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void makeFilenameValid_data();
    void makeFilenameValid();
    void nextValidFilenameCountsUp();
    void nextValidFilenameIsNew();
    void nextValidFilenameStaysInItsFolder_data();
    void nextValidFilenameStaysInItsFolder();
    void namesOfANameAreThoseItsNextValidFilenamesTake_data();
    void namesOfANameAreThoseItsNextValidFilenamesTake();
    void randomStringsAreDistinctHex();
    void decodePolyline();
    void decodePolylineStopsAtTruncation();
    void copyFile();
    void copyFileKeepsTargetWhenSourceIsMissing();
    void copyFileReadsNoFifo();
};

void TestGlobalUtils::makeFilenameValid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("valid");

    QTest::newRow("separators") << QStringLiteral("a/b:c") << QStringLiteral("a b c");
    QTest::newRow("run is one space") << QStringLiteral("a//b") << QStringLiteral("a b");
    QTest::newRow("mixed run") << QStringLiteral("a<>|?*\"\\b") << QStringLiteral("a b");
    QTest::newRow("controls") << QStringLiteral("a\tb\nc") << QStringLiteral("a b c");
    QTest::newRow("zero width") << QStringLiteral("a\u200B\u200Cb") << QStringLiteral("a b");
    QTest::newRow("leading dot") << QStringLiteral(".hidden") << QStringLiteral(" hidden");
    // The two dots are one run and give one space, the slash gives a second one: "../x" becomes
    // two spaces and x. The two replacements are not merged.
    QTest::newRow("leading dots") << QStringLiteral("../x") << QStringLiteral("  x");
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral(" ");
    // A device name is replaced when it is the whole name in upper case; the rows below keep con
    // and CON.txt as they are.
    QTest::newRow("device") << QStringLiteral("CON") << QStringLiteral(" ");
    QTest::newRow("device COM9") << QStringLiteral("COM9") << QStringLiteral(" ");
    QTest::newRow("lower-case device") << QStringLiteral("con") << QStringLiteral("con");
    QTest::newRow("device with suffix") << QStringLiteral("CON.txt") << QStringLiteral("CON.txt");
    QTest::newRow("accents kept") << QStringLiteral("Zürich Ågård")
                                  << QStringLiteral("Zürich Ågård");
    QTest::newRow("not trimmed") << QStringLiteral(" a ") << QStringLiteral(" a ");
    QTest::newRow("cut to 255") << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
}

void TestGlobalUtils::makeFilenameValid()
{
    QFETCH(QString, name);
    QFETCH(QString, valid);
    QCOMPARE(GlobalUtils::makeFilenameValid(name), valid);
}

void TestGlobalUtils::nextValidFilenameCountsUp()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    // In an empty folder the plain name is free and gets no counter. The call creates nothing,
    // since the next one gets the same answer. That one also shows that a slash at the folder's
    // end is not doubled and that spaces around the name go, which makeFilenameValid() alone
    // leaves in place.
    QCOMPARE(GlobalUtils::getNextValidFilename(folder, QStringLiteral("name"), QStringLiteral("ext")),
             folder + QStringLiteral("/name.ext"));
    QCOMPARE(GlobalUtils::getNextValidFilename(folder + QLatin1Char('/'), QStringLiteral(" name "),
                                               QStringLiteral("ext")),
             folder + QStringLiteral("/name.ext"));

    // Opening for writing creates the empty files. With the plain name and _0 taken, the first
    // free counter is 1.
    for (const char *existing : {"name.ext", "name_0.ext"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(GlobalUtils::getNextValidFilename(folder, QStringLiteral("name"), QStringLiteral("ext")),
             folder + QStringLiteral("/name_1.ext"));
    // A folder written with a backslash gets no separator of ours.
    QCOMPARE(GlobalUtils::getNextValidFilename(QStringLiteral("C:\\maps\\"), QStringLiteral("a"),
                                               QStringLiteral("map")),
             QStringLiteral("C:\\maps\\a.map"));
}

void TestGlobalUtils::nextValidFilenameIsNew()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    // A dangling link takes its name: writing there would write through it.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("a.map"))));
    // QFile::exists() follows links and returns false for this one, so that check alone would hand
    // out a.map. The link counts as taken, and the counter starts at 0.
    QCOMPARE(GlobalUtils::getNextValidFilename(folder, QStringLiteral("a"), QStringLiteral("map")),
             folder + QStringLiteral("/a_0.map"));
    // Without name and suffix the first candidate would be the folder itself.
    QCOMPARE(GlobalUtils::getNextValidFilename(folder, QStringLiteral("///"), QStringLiteral("..")),
             folder + QStringLiteral("/_0."));
    // Nothing is taken in a folder that does not exist, yet the result starts at _0: the plain
    // form is skipped because name and suffix are empty.
    QCOMPARE(GlobalUtils::getNextValidFilename(folder + QStringLiteral("/missing"), QString(), QString()),
             folder + QStringLiteral("/missing/_0."));
}

void TestGlobalUtils::nextValidFilenameStaysInItsFolder_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("climbing name") << QStringLiteral("../../x") << QStringLiteral("map");
    QTest::newRow("path name") << QStringLiteral("a/b.c/d") << QStringLiteral("gpx");
    // The suffix is joined to the path too. Uncleaned, it would give x./../../etc/y, which leaves
    // the folder.
    QTest::newRow("climbing suffix") << QStringLiteral("x") << QStringLiteral("/../../etc/y");
    QTest::newRow("forbidden only") << QStringLiteral("///") << QStringLiteral("kml");
}

void TestGlobalUtils::nextValidFilenameStaysInItsFolder()
{
    QFETCH(QString, baseName);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = GlobalUtils::getNextValidFilename(dir.path(), baseName, suffix);
    QCOMPARE(QFileInfo(path).absoluteDir(), QDir(dir.path()));
    QVERIFY(!QFileInfo(path).fileName().contains(QLatin1Char('/')));
    QVERIFY(!QFile::exists(path));
}

void TestGlobalUtils::namesOfANameAreThoseItsNextValidFilenamesTake_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("others"); // names in the folder that are none of its names
    // Each refused name breaks one part of the pattern, for example a missing counter, a leading
    // zero (01), a sign, a letter after the number, another suffix or a longer name in front.
    QTest::newRow("plain") << "e_town"
                           << "map"
                           << QStringList{"e_town_.map", "e_town_01.map", "e_town_-1.map", "e_town_1a.map",
                                          "e_town_1.mbtiles", "e_town_1.map.part", "my_e_town_1.map", "e_town.2.map",
                                          "e_tow.map", "e_town_ 1.map"};
    // The names in use are "a b.map", "a b_0.map" and so on, so the uncleaned spellings are
    // refused.
    QTest::newRow("cleaned parts") << " a:b " << " map" << QStringList{" a:b .map", "a:b.map", "a b_0 .map"};
    QTest::newRow("no name") << "///" << ".." << QStringList{".", "_.", "x_0."};
}

void TestGlobalUtils::namesOfANameAreThoseItsNextValidFilenamesTake()
{
    QFETCH(QString, baseName);
    QFETCH(QString, suffix);
    QFETCH(QStringList, others);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Twelve rounds take the plain name and the counters 0 to 10, so a counter of two digits is
    // covered. The file created at the end of a round makes the next round move on.
    for (int taken = 0; taken < 12; ++taken) {
        const QString path = GlobalUtils::getNextValidFilename(dir.path(), baseName, suffix);
        QVERIFY2(GlobalUtils::isNameFor(QFileInfo(path).fileName(), baseName, suffix), qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString &other : others)
        QVERIFY2(!GlobalUtils::isNameFor(other, baseName, suffix), qPrintable(other));
}

void TestGlobalUtils::randomStringsAreDistinctHex()
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString text = GlobalUtils::getRandomString();
        QCOMPARE(text.size(), 40);
        // exactMatch() covers the whole text, so an upper-case digit fails as well.
        QVERIFY2(QRegExp(QStringLiteral("[0-9a-f]{40}")).exactMatch(text), qPrintable(text));
        seen.insert(text);
    }
    // Calls within the same second used to repeat, so two maps made at once
    // shared one tile cache file.
    QCOMPARE(seen.size(), 1000);
}

void TestGlobalUtils::decodePolyline()
{
    QVERIFY(GlobalUtils::decodeGooglePolyline(QByteArray()).isEmpty());

    // The published example encoded with six decimals: (38.5, -120.2),
    // (40.7, -120.95), (43.252, -126.453).
    const QList<QGeoCoordinate> points =
        GlobalUtils::decodeGooglePolyline("_izlhA~rlgdF_{geC~ywl@_kwzCn`{nI");
    QCOMPARE(points.size(), 3);
    // From the second point on the text holds differences: 38.5 + 2.2 = 40.7 and -120.2 - 0.75 =
    // -120.95.
    QCOMPARE(points.at(0), QGeoCoordinate(38.5, -120.2));
    QCOMPARE(points.at(1), QGeoCoordinate(40.7, -120.95));
    QCOMPARE(points.at(2), QGeoCoordinate(43.252, -126.453));

    // Many small steps sum without drift.
    QByteArray walk;
    // 'A' is 65, less 63 gives 2. The lowest bit is the sign, so 2 stands for +1, and 100000 steps
    // of 1e-6 make 0.1.
    for (int i = 0; i < 100000; ++i)
        walk += "AA"; // +1e-6 degrees in each value
    const QList<QGeoCoordinate> walked = GlobalUtils::decodeGooglePolyline(walk);
    QCOMPARE(walked.size(), 100000);
    QCOMPARE(walked.last().latitude(), 0.1);
    QCOMPARE(walked.last().longitude(), 0.1);
}

void TestGlobalUtils::decodePolylineStopsAtTruncation()
{
    // The encoding of (38.5, -120.2) cut inside its longitude, and a value
    // whose continuation bits never end.
    QVERIFY(GlobalUtils::decodeGooglePolyline("_izlhA~rl").isEmpty());
    QVERIFY(GlobalUtils::decodeGooglePolyline(QByteArray(64, '~')).isEmpty());
    // +1e-6 padded to seven chunks still decodes; eight are more than any
    // coordinate needs, and no polyline.
    QCOMPARE(GlobalUtils::decodeGooglePolyline("a_____?A"),
             QList<QGeoCoordinate>({QGeoCoordinate(0.000001, 0.000001)}));
    // 'a' is 97 - 63 = 34: the continuation bit 32 and the value 2, which means +1. A '_' is 32, a
    // continuation with no bits of value, and '?' is 0 and ends the number. With six '_' between
    // them that makes eight chunks.
    QVERIFY(GlobalUtils::decodeGooglePolyline("a______?A").isEmpty());

    // Has to exist before the decoding to catch its warning. Comparing the whole list below also
    // shows that the point on the limit, latitude 90, gives no warning.
    WarningRecorder warnings;
    // (95, 5) is skipped; the next point still adds its delta to it: (90, 5).
    const QList<QGeoCoordinate> points = GlobalUtils::decodeGooglePolyline("_{ietD_sdpH~rdpH?");
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.first(), QGeoCoordinate(90.0, 5.0));
    QCOMPARE(warnings.warnings(), QStringList({"decodeGooglePolyline: invalid coordinate 95, 5"}));
}

void TestGlobalUtils::copyFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    QByteArray content;
    // The factor 7 runs through all 256 byte values, zero bytes and line ends included, so a copy
    // that treats the data as text would show.
    for (int i = 0; i < 250000; ++i)
        content += char(i * 7);
    QFile in(source);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(content);
    in.close();
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the 250000 bytes of the source: a target that is not emptied first would keep
    // 150000 bytes of x at its end.
    old.write(QByteArray(400000, 'x'));
    old.close();

    QVERIFY(GlobalUtils::copyFile(source, target));
    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), content);

    // On Linux /dev/full can be opened for writing but refuses the bytes, so the result has to
    // report failed writes and not just a failed open.
    QVERIFY(!GlobalUtils::copyFile(source, QStringLiteral("/dev/full")));
}

void TestGlobalUtils::copyFileKeepsTargetWhenSourceIsMissing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    // Opening the target for writing would empty it, so the source has to be found missing before
    // that.
    QVERIFY(!GlobalUtils::copyFile(dir.filePath(QStringLiteral("missing")), target));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestGlobalUtils::copyFileReadsNoFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FifoFile fifo(dir.filePath(QStringLiteral("fifo.map")));
    QVERIFY(fifo.isValid());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!GlobalUtils::copyFile(fifo.path(), dir.filePath(QStringLiteral("target"))));
    // Opening a FIFO for reading normally blocks until a writer comes. Staying below
    // releaseAfter() shows that the refusal did not come from waiting that long.
    QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// for its meta-object to be linked.
QTEST_GUILESS_MAIN(TestGlobalUtils)
#include "tst_globalutils.moc"
