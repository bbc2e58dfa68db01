/*
 * Runs ZipExtractor::extract on archives that a Python script builds once, and compares the
 * returned paths, the files on disk and the recorded warnings with what each case expects. The
 * archives are shared by all tests and only read, while init gives each test a new sandbox and
 * cleanup checks it before dropping it. A test may therefore leave files below the target, but
 * whatever else it puts into the sandbox it must take away itself. Most tests go through the
 * extract() helper; those that need a size limit, another archive path or another target call the
 * extractor directly.
 */
#include "BusyMachine.h"
#include "ZipExtractor.h"
#include "WarningRecorder.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Serves for the suffixes, which the extractor takes as a set, and for comparing listings whose
// order does not matter.
QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// A file that cannot be opened reads as empty, so comparing the result with bytes that are not
// empty also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TestFiles::writeFile;

// The bytes the fixture script writes for a map entry labelled @p label.
QByteArray mapBytes(const QByteArray &label)
{
    // The division rounds down, so one more repetition is added and the surplus cut off: "cp437"
    // has 5 bytes, 3000 / 5 + 1 = 601 repetitions make 3005 bytes, of which 3000 stay. The label
    // must not be empty, or this divides by zero.
    return label.repeated(3000 / label.size() + 1).left(3000);
}

} // namespace

/**
 * Every extraction runs in a sandbox: the target lies two folders deep, next
 * to a folder "outside" with a file of its own, so that anything written
 * outside the target shows up in a listing of the sandbox.
 */
class TestZipExtractor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these three by name: the first runs once before all tests, the other two
    // around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void extractsTheWantedFiles_data();
    void extractsTheWantedFiles();
    void secondImportGetsAFreeName();
    void hostileNamesAreRefused();
    void neverWritesThroughLinks();
    void namesAreDecodedByTheirFlag();
    void bombIsRefusedBeforeWriting();
    void lyingEntriesAreNotWritten();
    void failedEntryKeepsTheOldFile();
    void fileCountIsCapped();
    void specialEntriesAndUnusableNames();
    void archiveMustArriveWhole();
    void unreadableInputWritesNothing();
    void nonAsciiPaths();

private:
    // Does not check that the archive exists, which lets a test ask for a missing one.
    QString fixture(const char *name) const { return m_fixtures.filePath(QLatin1String(name)); }
    // init does not create this folder. Either the extractor makes it or a test that needs it
    // beforehand calls mkpath.
    QString target() const { return m_sandbox->filePath(QStringLiteral("a/b/target")); }
    QString inTarget(const QString &relative) const { return target() + QLatin1Char('/') + relative; }
    /// Whether no file lies below the target, which is removed afterwards.
    bool targetHeldNoFile() const
    {
        // Only files count, so empty folders left below the target are accepted, and a target that
        // does not exist holds no file either. The answer is taken before the removal, which would
        // otherwise make it true every time.
        QDirIterator it(target(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        const bool none = !it.hasNext();
        QDir(target()).removeRecursively();
        return none;
    }
    /// The hidden files and folders below the target, such as a part file left behind.
    QStringList hiddenInTarget() const
    {
        QStringList hidden;
        QDirIterator it(target(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // Only the last part of the path is looked at; a hidden folder is reported by its own
            // entry.
            if (it.fileName().startsWith(QLatin1Char('.')))
                hidden << it.filePath();
        }
        return hidden;
    }
    /// Everything in the sandbox but the outside folder and its file, folders ending in "/".
    QStringList sandboxListing() const;
    // With maxFiles at -1 the extractor's own cap applies, as fileCountIsCapped shows. No size
    // limit is passed, so an archive with too many files is cut short rather than refused.
    QStringList extract(const char *archive, const QStringList &suffixes, bool keepSubfolders,
                        bool skipMacEntries = true, int maxFiles = -1, bool overwrite = true) const
    {
        return ZipExtractor::extract(fixture(archive), target(), toSet(suffixes), keepSubfolders,
                                     skipMacEntries, maxFiles, overwrite);
    }

    QTemporaryDir m_fixtures;
    // A QTemporaryDir deletes its folder when destroyed, so replacing the pointer is what gives
    // every test an empty sandbox.
    QScopedPointer<QTemporaryDir> m_sandbox;
};

void TestZipExtractor::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    QProcess script;
    // The script's output goes straight to that of the test, so a Python error can be read there.
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(PYTHON3_PROGRAM), {QStringLiteral(ZIP_FIXTURE_SCRIPT), m_fixtures.path()});
    QVERIFY(script.waitForFinished(4 * BusyMachine::TimeoutMs));
    // The exit code means something only after a normal exit, so this is checked first.
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), 0);
}

void TestZipExtractor::init()
{
    // Also drops a sandbox that cleanup left behind: a failed check there returns before its own
    // reset.
    m_sandbox.reset(new QTemporaryDir);
    QVERIFY(m_sandbox->isValid());
    QVERIFY(QDir(m_sandbox->path()).mkpath(QStringLiteral("outside")));
    QVERIFY(writeFile(m_sandbox->filePath(QStringLiteral("outside/keep")), "keep"));
}

void TestZipExtractor::cleanup()
{
    // Nothing ever lands outside the target.
    QCOMPARE(readFile(m_sandbox->filePath(QStringLiteral("outside/keep"))), QByteArray("keep"));
    // The content check above would miss a new file laid beside "keep"; this one sees hidden files
    // and dangling links too.
    QCOMPARE(QDir(m_sandbox->filePath(QStringLiteral("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList({"keep"}));
    for (const QString &entry : sandboxListing())
        QVERIFY2(entry == QLatin1String("a/") || entry == QLatin1String("a/b/")
                     || entry.startsWith(QLatin1String("a/b/target/")),
                 qPrintable(entry));
    // An absolute path lies beyond the sandbox listing and has to be looked up by itself.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil3.map")));
    m_sandbox.reset();
}

QStringList TestZipExtractor::sandboxListing() const
{
    QStringList entries;
    // Links are listed but not followed, so a link to the outside folder does not bring that
    // folder's file into the listing. The System filter is needed for dangling links and pipes.
    QDirIterator it(m_sandbox->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir root(m_sandbox->path());
    while (it.hasNext()) {
        it.next();
        const QString relative = root.relativeFilePath(it.filePath());
        if (relative.startsWith(QLatin1String("outside")))
            continue;
        // isDir() follows links, so a link to a folder needs the second check to be listed without
        // the slash, as something other than a real folder.
        entries << relative + (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

void TestZipExtractor::extractsTheWantedFiles_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<bool>("keepSubfolders");
    QTest::addColumn<bool>("skipMacEntries");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<QStringList>("written");

    const QStringList mapSuffixes{"map", "mbtiles", "db", "sqlitedb"};
    const QStringList styleSuffixes{"png", "jpg", "svg", "xml"};
    // The full result of this archive, two rows below, begins with readme.txt, so the limit of 1
    // counts only files with a wanted suffix.
    QTest::newRow("map import takes the first map") << "maps.zip" << mapSuffixes << false << true << 1
                                                    << QStringList{"alps.map"};
    // A maxFiles of 0 does not mean no files: both maps come.
    QTest::newRow("every map") << "maps.zip" << QStringList{"map"} << false << true << 0
                               << QStringList{"alps.map", "second.map"};
    // An empty suffix list lets every file through.
    QTest::newRow("every file") << "maps.zip" << QStringList() << false << false << -1
                                << QStringList{"readme.txt", "alps.map", "second.map"};
    // The icons folder has no entry of its own and is made all the same.
    QTest::newRow("style import") << "style.zip" << styleSuffixes << true << true << -1
                                  << QStringList{"style/theme.xml", "style/icons/peak.svg", "style/icons/hut.png"};
    QTest::newRow("style flat") << "style.zip" << styleSuffixes << false << true << -1
                                << QStringList{"theme.xml", "peak.svg", "hut.png"};
    QTest::newRow("mac entries skipped, suffix case kept")
        << "macos.zip" << QStringList{"map"} << true << true << -1 << QStringList{"alps.map", "sub/lake.map"};
    // sub/._lake.map lies outside __MACOSX, so the row above also shows that the "._" prefix alone
    // is enough to be skipped.
    QTest::newRow("mac entries kept") << "macos.zip" << QStringList{"map"} << true << false << -1
                                      << QStringList{"alps.map", "._alps.map", "__MACOSX/._alps.map",
                                                     "sub/._lake.map", "sub/lake.map"};
    // Once the link entry is skipped, "link" is free to become an ordinary folder, and evil1.map
    // lands inside the target.
    QTest::newRow("links skipped, subfolders")
        << "symlinks.zip" << QStringList{"map"} << true << true << -1
        << QStringList{"link/evil1.map", "outlink/evil2.map", "inside.map"};
    QTest::newRow("links skipped, flat") << "symlinks.zip" << QStringList{"map"} << false << true << -1
                                         << QStringList{"evil1.map", "evil2.map", "inside.map"};
}

void TestZipExtractor::extractsTheWantedFiles()
{
    QFETCH(QString, archive);
    QFETCH(QStringList, suffixes);
    QFETCH(bool, keepSubfolders);
    QFETCH(bool, skipMacEntries);
    QFETCH(int, maxFiles);
    QFETCH(QStringList, written);

    WarningRecorder warnings;
    const QStringList paths = extract(qPrintable(archive), suffixes, keepSubfolders, skipMacEntries,
                                      maxFiles);
    QStringList expected;
    for (const QString &relative : written)
        expected << inTarget(relative);
    // Lists are compared, so the order of the returned paths counts as well.
    QCOMPARE(paths, expected);

    // Exactly these files and their folders, no temporary file left behind.
    QSet<QString> listing{"a/", "a/b/", "a/b/target/"};
    for (const QString &relative : written) {
        QString path = QStringLiteral("a/b/target/") + relative;
        listing << path;
        // Adds every parent folder up to the target, whose path has three slashes. From
        // a/b/target/style/icons/peak.svg come a/b/target/style/icons/, a/b/target/style/ and
        // a/b/target/. The search starts at size - 2 to pass over the slash at the end, without
        // which a folder would yield itself again and the loop would not end.
        while (path.count(QLatin1Char('/')) > 3) {
            path = path.left(path.lastIndexOf(QLatin1Char('/'), path.size() - 2) + 1);
            listing << path;
        }
    }
    QCOMPARE(toSet(sandboxListing()), listing);
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: skipping symbolic link:")),
             archive == QLatin1String("symlinks.zip") ? 3 : 0);
}

void TestZipExtractor::secondImportGetsAFreeName()
{
    const QStringList mapSuffixes{"map"};
    // The number starts at 0 and goes before the suffix, and the first name not yet taken is used.
    QCOMPARE(extract("maps.zip", mapSuffixes, false, true, 1, false), QStringList{inTarget("alps.map")});
    QCOMPARE(extract("maps.zip", mapSuffixes, false, true, 1, false), QStringList{inTarget("alps_0.map")});
    QCOMPARE(extract("maps.zip", mapSuffixes, false, true, 1, false), QStringList{inTarget("alps_1.map")});
    QCOMPARE(readFile(inTarget("alps_1.map")), mapBytes("alps"));
    // With overwrite the same name is written again.
    QVERIFY(writeFile(inTarget("alps.map"), "old"));
    QCOMPARE(extract("maps.zip", mapSuffixes, false, true, 1, true), QStringList{inTarget("alps.map")});
    QCOMPARE(readFile(inTarget("alps.map")), mapBytes("alps"));
}

void TestZipExtractor::hostileNamesAreRefused()
{
    // The second round finds the first one's files still there. They lie in subfolders, so the
    // flat names are free and get no number although overwrite is off.
    for (const bool keepSubfolders : {true, false}) {
        WarningRecorder warnings;
        const QStringList paths = extract("hostile.zip", {"map"}, keepSubfolders, true, -1, false);
        if (keepSubfolders)
            QCOMPARE(paths, QStringList({inTarget("sub/good.map"), inTarget("win/path/good2.map")}));
        else
            QCOMPARE(paths, QStringList({inTarget("good.map"), inTarget("good2.map")}));
        QCOMPARE(readFile(paths.first()), mapBytes("good"));
        // Nine files and one folder.
        QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: refusing unsafe entry name:")), 10);
    }
}

void TestZipExtractor::neverWritesThroughLinks()
{
    const QString outside = m_sandbox->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(target()));

    // A folder of the target that is a link to elsewhere is not entered.
    QVERIFY(QFile::link(outside, inTarget("sub")));
    {
        WarningRecorder warnings;
        // The link costs only the entry that leads through it; the other good entry is still
        // written.
        QCOMPARE(extract("hostile.zip", {"map"}, true), QStringList{inTarget("win/path/good2.map")});
        QCOMPARE(warnings.count(QStringLiteral("Error creating sub-path: ") + inTarget("sub")), 1);
        QCOMPARE(warnings.count(QStringLiteral("Error extracting ./sub/./good.map")), 1);
    }

    // A dangling link on the file's own name: taken without overwrite, and
    // replaced, not written through, with it.
    const QString linkTarget = m_sandbox->filePath(QStringLiteral("outside/new.map"));
    // QFileInfo::exists() follows links and reports a dangling one as missing. A check for a free
    // name that relied on it alone would take alps.map here instead of alps_0.map.
    QVERIFY(QFile::link(linkTarget, inTarget("alps.map")));
    QCOMPARE(extract("maps.zip", {"map"}, false, true, 1, false), QStringList{inTarget("alps_0.map")});
    QVERIFY(QFileInfo(inTarget("alps.map")).isSymLink());
    QCOMPARE(extract("maps.zip", {"map"}, false, true, 1, true), QStringList{inTarget("alps.map")});
    QVERIFY(!QFileInfo(inTarget("alps.map")).isSymLink());
    QCOMPARE(readFile(inTarget("alps.map")), mapBytes("alps"));
    // Writing through the link would have created this file.
    QVERIFY(!QFileInfo::exists(linkTarget));

    // Removes the link itself, not the folder it points to, so cleanup still finds outside/keep.
    QVERIFY(QFile::remove(inTarget("sub")));
}

void TestZipExtractor::namesAreDecodedByTheirFlag()
{
    // A flag in the ZIP entry marks its name as UTF-8; without it the name is read as code page
    // 437. There "ü" is the single byte 0x81, which is not valid UTF-8 by itself.
    const QStringList paths = extract("names.zip", {}, true);
    QCOMPARE(paths, QStringList({inTarget(QStringLiteral("Zürich/Höhen ✓.map")),
                                 inTarget(QStringLiteral("Zürich-cp437.map"))}));
    QCOMPARE(readFile(paths.at(0)), mapBytes("utf8"));
    QCOMPARE(readFile(paths.at(1)), mapBytes("cp437"));
    QVERIFY(QFileInfo::exists(paths.at(0)));
}

void TestZipExtractor::bombIsRefusedBeforeWriting()
{
    WarningRecorder warnings;
    QVERIFY(extract("bomb-space.zip", {"map"}, true).isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: not enough free space in ") + target()), 1);
    // Hidden entries count here, so a part file that was begun and left would show.
    QVERIFY(QDir(target()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));

    // An entry that grows past its declared size is stopped; the others are written.
    QCOMPARE(extract("bomb-overrun.zip", {"map"}, false),
             QStringList({inTarget("first.map"), inTarget("last.map")}));
    QCOMPARE(warnings.count(QStringLiteral("Error extracting over.map to ") + inTarget("over.map")
                            + QStringLiteral(": larger than its declared size of 1000 bytes")),
             1);
    QCOMPARE(hiddenInTarget(), QStringList());
}

void TestZipExtractor::lyingEntriesAreNotWritten()
{
    WarningRecorder warnings;
    QCOMPARE(extract("corrupt.zip", {"map"}, false), QStringList{inTarget("fine.map")});
    // A checksum can be compared only after all the data has been read, so this failure shows up
    // when the bytes are already unpacked.
    QCOMPARE(warnings.count(QStringLiteral("Error extracting bad-crc.map to ") + inTarget("bad-crc.map")), 1);
    QCOMPARE(warnings.count(QStringLiteral("Error extracting short.map to ") + inTarget("short.map")), 1);
    QVERIFY(!QFileInfo::exists(inTarget("bad-crc.map")));
    QVERIFY(!QFileInfo::exists(inTarget("short.map")));
    // The part files of the failed entries are gone too.
    QCOMPARE(hiddenInTarget(), QStringList());
}

void TestZipExtractor::failedEntryKeepsTheOldFile()
{
    QVERIFY(QDir().mkpath(target()));
    QVERIFY(writeFile(inTarget("bad-crc.map"), "the map that works"));
    WarningRecorder warnings;
    // Overwrite is on, so the old map's name may be taken, but only by an entry that proved good.
    QCOMPARE(extract("corrupt.zip", {"map"}, false, true, -1, true), QStringList{inTarget("fine.map")});
    QCOMPARE(readFile(inTarget("bad-crc.map")), QByteArray("the map that works"));
    QCOMPARE(hiddenInTarget(), QStringList());
}

void TestZipExtractor::fileCountIsCapped()
{
    WarningRecorder warnings;
    QCOMPARE(extract("many.zip", {"hgt"}, false, true, 7).size(), 7);
    // A limit the caller chose is reached without a warning; only the built-in cap below gives
    // one.
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: stopped after")), 0);

    const QStringList paths = extract("many.zip", {"hgt"}, false, true, -1);
    QCOMPARE(paths.size(), ZipExtractor::DefaultMaxFiles);
    // The names are numbers padded to five digits and start at zero, so the 10000th file is
    // 09999.hgt. The warning below spells the cap out and must be changed together with
    // DefaultMaxFiles.
    QCOMPARE(paths.last(), inTarget(QStringLiteral("%1.hgt").arg(ZipExtractor::DefaultMaxFiles - 1, 5, 10, QLatin1Char('0'))));
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: stopped after 10000 files")), 1);
}

void TestZipExtractor::specialEntriesAndUnusableNames()
{
    WarningRecorder warnings;
    // Flat: the pipe is skipped, the name is cleaned of what file names may not hold.
    QCOMPARE(extract("special.zip", {"map"}, false), QStringList{inTarget("bad name .map")});
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: skipping special entry: pipe.map")), 1);
    // A folder name with a control character: the whole archive is refused.
    QVERIFY(extract("control.zip", {}, true).isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("Error reading ZIP file: ") + fixture("control.zip")), 1);
}

void TestZipExtractor::archiveMustArriveWhole()
{
    // Within both limits: everything.
    // The four files of style.zip declare 28 bytes.
    QCOMPARE(ZipExtractor::extract(fixture("style.zip"), target(), {}, true, true, 4, true, 28).size(), 4);
    // Besides checking, this call empties the target, so that the last check of this test sees
    // only what the refused archives left.
    QVERIFY(!targetHeldNoFile());
    // The size limit changes what maxFiles does. Without one, a limit of 7 gave the first seven
    // files of many.zip; with one, a limit of 3 for four files gives none.
    WarningRecorder warnings;
    // One file or one byte too many: nothing at all.
    QVERIFY(ZipExtractor::extract(fixture("style.zip"), target(), {}, true, true, 3, true, 28).isEmpty());
    QVERIFY(ZipExtractor::extract(fixture("style.zip"), target(), {}, true, true, 4, true, 27).isEmpty());
    QVERIFY(ZipExtractor::extract(fixture("many.zip"), target(), {}, true, true, 10000, true, 1 << 20).isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: refusing")), 3);
    QVERIFY(targetHeldNoFile());
}

void TestZipExtractor::unreadableInputWritesNothing()
{
    WarningRecorder warnings;
    QVERIFY(extract("missing.zip", {}, true).isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: file does not exist: ") + fixture("missing.zip")), 1);
    QVERIFY(extract("not-a-zip.zip", {}, true).isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("Error reading ZIP file: ") + fixture("not-a-zip.zip")), 1);

    // A plain file where a parent folder is needed makes the creation fail whatever rights the
    // test runs with.
    const QString blocker = m_sandbox->filePath(QStringLiteral("a/file"));
    QVERIFY(QDir().mkpath(m_sandbox->filePath(QStringLiteral("a"))));
    QVERIFY(writeFile(blocker, "a file, not a folder"));
    QVERIFY(ZipExtractor::extract(fixture("maps.zip"), blocker + QStringLiteral("/target"), {}, true, true, -1, true)
                .isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: error creating directory: ") + blocker), 1);
    QVERIFY(ZipExtractor::extract(fixture("maps.zip"), QString(), {}, true, true, -1, true).isEmpty());
    // The shorter text matches both failures, the blocked folder and the empty target path, hence
    // two.
    QCOMPARE(warnings.count(QStringLiteral("ZipExtractor: error creating directory: ")), 2);
    // a/file lies outside the target, and cleanup would report it.
    QVERIFY(QFile::remove(blocker));
}

void TestZipExtractor::nonAsciiPaths()
{
    const QString folder = m_sandbox->filePath(QStringLiteral("a/b/target/Ärchive ü"));
    QVERIFY(QDir().mkpath(folder));
    const QString archive = folder + QStringLiteral("/Kärten.zip");
    QVERIFY(QFile::copy(fixture("maps.zip"), archive));
    // Neither of these two folders exists yet, so the extractor has to create both under their
    // non-ASCII names.
    const QString into = inTarget(QStringLiteral("Zïel/Ørt"));
    QCOMPARE(ZipExtractor::extract(archive, into, {"map"}, false, true, 1, false),
             QStringList{into + QStringLiteral("/alps.map")});
    QCOMPARE(readFile(into + QStringLiteral("/alps.map")), mapBytes("alps"));
}

QTEST_GUILESS_MAIN(TestZipExtractor)
#include "tst_zipextractor.moc"
