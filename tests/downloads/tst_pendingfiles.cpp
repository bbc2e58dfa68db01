// Files placed before the row that names them: each takes its name with a
// note beside it, which goes once the row is stored; what a killed run left
// noted is removed at the next start unless a row names it, and a file that
// run did not place (the user's own, one that took the name since) stays.
// A renewal killed after its rows were stored, before the new file took the
// old one's name, is finished at the next start.

#include "ChildTestRun.h"
#include "FifoFile.h"
#include "TestFiles.h"

#include <PendingFiles.h>
#include <WholeFile.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::writeFile;

const char *const childMarker = "OMBRELIN_PENDING_FILES_CHILD";
const char *const folderVariable = "OMBRELIN_PENDING_FILES_FOLDER";

/// Everything below @p folder, hidden files included, sorted; folders end in "/".
QStringList everythingIn(const QString &folder)
{
    QStringList entries;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << root.relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The notes below @p folder.
QStringList notesIn(const QString &folder)
{
    QStringList notes;
    for (const QString &entry : everythingIn(folder)) {
        if (PendingFiles::isNoteName(QFileInfo(entry).fileName()))
            notes << entry;
    }
    return notes;
}

/// @p entries without the notes.
QStringList withoutNotes(QStringList entries)
{
    const auto isNote = [](const QString &entry) { return PendingFiles::isNoteName(QFileInfo(entry).fileName()); };
    entries.erase(std::remove_if(entries.begin(), entries.end(), isNote), entries.end());
    return entries;
}

/// Writes @p content whole, awaiting its row, to @p name in @p folder.
QString placeFile(const QString &folder, const QString &name, const QByteArray &content)
{
    WholeFile file(folder);
    file.setArrival(WholeFile::Arrival::AwaitingRow);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    const QFileInfo info(name);
    return file.commitToFreeName(info.completeBaseName(), info.suffix());
}

/**
 * Places a folder as an import places an archive's: a staging folder
 * holding style/theme.xml and symbols/peak.png becomes @p name in
 * @p folder, noted with @p sources, and kept as the mark of its row.
 */
QString placeArchiveFolder(const QString &folder, const QString &name, const QStringList &sources = {})
{
    const QString staging = folder + QStringLiteral("/.import-") + name;
    if (!writeFile(staging + QStringLiteral("/style/theme.xml"), "<rendertheme/>")
        || !writeFile(staging + QStringLiteral("/symbols/peak.png"), "png"))
        return QString();
    const QString placed = folder + QLatin1Char('/') + name;
    if (PendingFiles::place(staging, placed, sources) != GlobalUtils::RenameResult::Renamed)
        return QString();
    PendingFiles::keep(placed);
    return placed;
}

/// Gives @p path new content as programs that save whole do: a new file renamed over it.
bool replaceByRename(const QString &path, const QByteArray &content)
{
    const QString written = path + QStringLiteral(".new");
    return writeFile(written, content)
        && ::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) == 0;
}

/// The name of the note of a file named @p fileName.
QString noteNameFor(const QString &fileName)
{
    return QStringLiteral(".ombrelin-pending-")
        + QString::fromLatin1(QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex());
}

/**
 * Notes @p folder as the program noted the folders it placed before its
 * notes listed what they held: which folder it is, and nothing else.
 */
bool writeUnlistedNote(const QString &folder)
{
    struct statx status;
    if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME,
                &status) != 0)
        return false;
    const QByteArray text = "ombrelin-pending 1\n"
        + QByteArray::number((static_cast<unsigned long long>(status.stx_dev_major) << 32) | status.stx_dev_minor) + ' '
        + QByteArray::number(static_cast<unsigned long long>(status.stx_ino)) + ' '
        + QByteArray::number(static_cast<long long>(status.stx_btime.tv_sec)) + ' '
        + QByteArray::number(static_cast<long long>(status.stx_btime.tv_nsec)) + '\n' + QFileInfo(folder).fileName().toUtf8()
        + '\n';
    return writeFile(QFileInfo(folder).absolutePath() + QLatin1Char('/') + noteNameFor(QFileInfo(folder).fileName()),
                     text);
}

} // namespace

class TestPendingFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPlacedFileIsNotedUntilItsRowIsStored();
    void aNameOnItsWayToAFileIsNotTaken();
    void onlyPlacedFilesAreRemoved();
    void aKeptMarkFollowsItsFile();
    void aFailedPlacementLeavesNoNote();
    void aFileThatWentLeavesItsNameFree_data();
    void aFileThatWentLeavesItsNameFree();
    void aPlacedFolderLosesOnlyWhatItPlaced_data();
    void aPlacedFolderLosesOnlyWhatItPlaced();
    void aPartOfAPlacedFolderLosesOnlyWhatItPlaced();
    void aFolderPlacedBeforeItsNoteListedItLosesWhatLayThereThen();
    void anArrivalAddsToItsFolderNeverOverTheUsersFiles();
    void filesNamedLikeNotesAreNotOurs_data();
    void filesNamedLikeNotesAreNotOurs();
    void startAfterAKill_data();
    void startAfterAKill();
    void theWorkOfThisRunIsNeverSwept();
    void aKilledRunPlaces();
    void aRenewalCutAfterItsRowsIsFinished_data();
    void aRenewalCutAfterItsRowsIsFinished();
    void aKilledRunRenews();
};

void TestPendingFiles::aPlacedFileIsNotedUntilItsRowIsStored()
{
    QTemporaryDir dir;
    const QString placed = placeFile(dir.path(), QStringLiteral("city.map"), "map");
    QCOMPARE(placed, dir.filePath(QStringLiteral("city.map")));
    QVERIFY(PendingFiles::isPending(placed));
    QCOMPARE(notesIn(dir.path()).size(), 1);
    // A second one beside it, under the next free name, with a note of its own.
    const QString second = placeFile(dir.path(), QStringLiteral("city.map"), "map");
    QCOMPARE(second, dir.filePath(QStringLiteral("city_0.map")));
    QCOMPARE(notesIn(dir.path()).size(), 2);

    PendingFiles::settle(placed);
    QVERIFY(!PendingFiles::isPending(placed));
    QVERIFY(PendingFiles::isPending(second));
    PendingFiles::settle(second);
    QCOMPARE(everythingIn(dir.path()), (QStringList{"city.map", "city_0.map"}));

    // A file committed for no row takes its name without a note.
    WholeFile named(dir.path());
    QVERIFY(named.open(QIODevice::WriteOnly));
    QVERIFY(named.commit(dir.filePath(QStringLiteral("export.gpx"))));
    QCOMPARE(everythingIn(dir.path()), (QStringList{"city.map", "city_0.map", "export.gpx"}));
}

void TestPendingFiles::aNameOnItsWayToAFileIsNotTaken()
{
    QTemporaryDir dir;
    const QString first = placeFile(dir.path(), QStringLiteral("city.map"), "first");
    QVERIFY(QFile::rename(first, dir.filePath(QStringLiteral("elsewhere.map"))));
    // "city.map" is free on disk but promised to the file its note names.
    QCOMPARE(placeFile(dir.path(), QStringLiteral("city.map"), "second"), dir.filePath(QStringLiteral("city_0.map")));
    QCOMPARE(PendingFiles::place(dir.filePath(QStringLiteral("elsewhere.map")), dir.filePath(QStringLiteral("city.map"))),
             GlobalUtils::RenameResult::Taken);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere.map"))));
}

void TestPendingFiles::onlyPlacedFilesAreRemoved()
{
    QTemporaryDir dir;
    const QString users = dir.filePath(QStringLiteral("mine.map"));
    QVERIFY(writeFile(users, "the user's"));
    QVERIFY(!PendingFiles::isPlaced(users));
    QVERIFY(!PendingFiles::removePlaced(users));
    const QString placed = placeFile(dir.path(), QStringLiteral("city.map"), "map");
    QVERIFY(PendingFiles::isPlaced(placed));
    QVERIFY(PendingFiles::removePlaced(placed));
    // A folder goes whole; a part of it only from inside it.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral(".import-1/style"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".import-1/style/theme.xml")), "<rendertheme/>"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".import-1/peak.png")), "png"));
    const QString folder = dir.filePath(QStringLiteral("0123abcd"));
    QCOMPARE(PendingFiles::place(dir.filePath(QStringLiteral(".import-1")), folder), GlobalUtils::RenameResult::Renamed);
    QCOMPARE(everythingIn(dir.path()).size(), 6); // mine.map, the folder, its folder, theme and picture, the note
    QVERIFY(!PendingFiles::removeFromPlaced(dir.path(), users));
    QVERIFY(!PendingFiles::removeFromPlaced(folder, users));
    QVERIFY(PendingFiles::removeFromPlaced(folder, folder + QStringLiteral("/style")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/peak.png")));
    QVERIFY(PendingFiles::removePlaced(folder));
    QVERIFY(!PendingFiles::removePlaced(folder));
    QCOMPARE(everythingIn(dir.path()), QStringList{"mine.map"});
}

/**
 * A file placed for a row keeps its note once the row is stored, as the
 * mark that the program placed it; a file that someone put under its name
 * since is not the program's. An arrival takes the place of a placed file
 * with the mark once its rows are stored, never the place of the user's.
 */
void TestPendingFiles::aKeptMarkFollowsItsFile()
{
    QTemporaryDir dir;
    const QString placed = placeFile(dir.path(), QStringLiteral("city.map"), "map");
    PendingFiles::keep(placed);
    QVERIFY(!PendingFiles::isPending(placed));
    QVERIFY(PendingFiles::isPlaced(placed));
    QCOMPARE(notesIn(dir.path()).size(), 1);

    // The user's file of another name, and an arrival for each place.
    const QString users = dir.filePath(QStringLiteral("mine.map"));
    QVERIFY(writeFile(users, "the user's"));
    const QString arrival = placeFile(dir.path(), QStringLiteral("city.map"), "new edition");
    int stores = 0;
    const auto storing = [&stores](bool stored) {
        return [&stores, stored] {
            ++stores;
            return stored;
        };
    };
    QCOMPARE(PendingFiles::renewPlaced(arrival, users, storing(true)), PendingFiles::Renewal::NotPlaced);
    QCOMPARE(stores, 0);
    QCOMPARE(readFile(users), QByteArray("the user's"));
    // Refused rows change no file.
    QCOMPARE(PendingFiles::renewPlaced(arrival, placed, storing(false)), PendingFiles::Renewal::Refused);
    QCOMPARE(stores, 1);
    QCOMPARE(readFile(placed), QByteArray("map"));
    QCOMPARE(readFile(arrival), QByteArray("new edition"));
    QVERIFY(PendingFiles::isPlaced(placed));
    QVERIFY(PendingFiles::isPending(arrival));
    // The file changes only once the rows are stored.
    QCOMPARE(PendingFiles::renewPlaced(arrival, placed,
                                       [&] {
                                           ++stores;
                                           return readFile(placed) == "map";
                                       }),
             PendingFiles::Renewal::Renewed);
    QCOMPARE(stores, 2);
    QVERIFY(!QFileInfo::exists(arrival));
    QCOMPARE(readFile(placed), QByteArray("new edition"));
    QVERIFY(PendingFiles::isPlaced(placed));
    QCOMPARE(notesIn(dir.path()).size(), 1);

    // Another file under the name: the mark describes the one that was there.
    const QString other = dir.filePath(QStringLiteral("other.map"));
    QVERIFY(writeFile(other, "the user's now"));
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(placed).constData()) == 0);
    QVERIFY(!PendingFiles::isPlaced(placed));
    QVERIFY(!PendingFiles::removePlaced(placed));
    // Handed over by a download, it is the program's again.
    QVERIFY(PendingFiles::adopt(placed));
    QVERIFY(PendingFiles::isPlaced(placed));
    QVERIFY(PendingFiles::removePlaced(placed));
    QCOMPARE(everythingIn(dir.path()), QStringList{"mine.map"});
}

void TestPendingFiles::aFailedPlacementLeavesNoNote()
{
    QTemporaryDir dir;
    // Nothing to place: no note, nothing under the name.
    QCOMPARE(PendingFiles::place(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("city.map"))),
             GlobalUtils::RenameResult::Failed);
    // No note can be written where the folder is missing: the file is not placed.
    const QString whole = dir.filePath(QStringLiteral("whole.map"));
    QVERIFY(writeFile(whole, "map"));
    QCOMPARE(PendingFiles::place(whole, dir.filePath(QStringLiteral("missing/city.map"))),
             GlobalUtils::RenameResult::Failed);
    QVERIFY(QFileInfo::exists(whole));
    QCOMPARE(everythingIn(dir.path()), QStringList{"whole.map"});
}

void TestPendingFiles::aFileThatWentLeavesItsNameFree_data()
{
    QTest::addColumn<bool>("renamed"); // the user renamed the placed file outside the program, else deleted it
    QTest::newRow("deleted") << false;
    QTest::newRow("renamed") << true;
}

/**
 * A kept mark whose file the user deleted or renamed outside the program
 * marks nothing and promises its name to nothing: the next file placed
 * under that name takes it, and a new edition arriving beside it takes it
 * once its rows are stored, refused rows changing no file. The renamed file
 * stays the user's.
 */
void TestPendingFiles::aFileThatWentLeavesItsNameFree()
{
    QFETCH(bool, renamed);
    QTemporaryDir dir;
    const QString placed = placeFile(dir.path(), QStringLiteral("city.map"), "old edition");
    QVERIFY(!placed.isEmpty());
    PendingFiles::keep(placed);
    const QString mine = dir.filePath(QStringLiteral("mine.map"));
    const auto goAway = [&] { return renamed ? QFile::rename(placed, mine) : QFile::remove(placed); };
    QVERIFY(goAway());
    QVERIFY(PendingFiles::isGone(placed));
    QVERIFY(!PendingFiles::isPlaced(placed));

    QCOMPARE(placeFile(dir.path(), QStringLiteral("city.map"), "placed again"), placed);
    PendingFiles::keep(placed);
    QVERIFY(PendingFiles::isPlaced(placed));
    QCOMPARE(notesIn(dir.path()).size(), 1);

    if (renamed)
        QVERIFY(QFile::remove(mine));
    QVERIFY(goAway());
    const QString arrival = placeFile(dir.path(), QStringLiteral("arrival.map"), "new edition");
    QVERIFY(!arrival.isEmpty());
    QCOMPARE(PendingFiles::renewPlaced(arrival, placed, [] { return false; }), PendingFiles::Renewal::Refused);
    QVERIFY(!QFileInfo::exists(placed));
    QCOMPARE(readFile(arrival), QByteArray("new edition"));
    QVERIFY(PendingFiles::isPending(arrival));
    int stores = 0;
    QCOMPARE(PendingFiles::renewPlaced(arrival, placed,
                                       [&] {
                                           ++stores;
                                           return !QFileInfo::exists(placed);
                                       }),
             PendingFiles::Renewal::Renewed);
    QCOMPARE(stores, 1);
    QCOMPARE(readFile(placed), QByteArray("new edition"));
    QVERIFY(PendingFiles::isPlaced(placed));
    QVERIFY(!PendingFiles::isPending(placed));
    QStringList left{"city.map"};
    if (renamed) {
        QCOMPARE(readFile(mine), QByteArray("placed again"));
        QVERIFY(!PendingFiles::isPlaced(mine));
        left << QStringLiteral("mine.map");
    }
    QCOMPARE(withoutNotes(everythingIn(dir.path())), left);
    QCOMPARE(notesIn(dir.path()).size(), 1);
    // Gone once more, a file of the user's takes the name first: the arrival stays beside it.
    QVERIFY(QFile::remove(placed));
    QVERIFY(writeFile(placed, "the user's"));
    const QString next = placeFile(dir.path(), QStringLiteral("arrival.map"), "third edition");
    QCOMPARE(PendingFiles::renewPlaced(next, placed, [] { return true; }), PendingFiles::Renewal::NotPlaced);
    QCOMPARE(readFile(placed), QByteArray("the user's"));
    QCOMPARE(readFile(next), QByteArray("third edition"));
}

void TestPendingFiles::aPlacedFolderLosesOnlyWhatItPlaced_data()
{
    QTest::addColumn<QString>("change"); // what happens in the folder once it is placed
    QTest::addColumn<QStringList>("left");

    QTest::newRow("nothing else there: it goes whole") << QString() << QStringList();
    QTest::newRow("an empty folder made there: it goes too") << QStringLiteral("empty folder") << QStringList();
    QTest::newRow("the user's notes at its top and in a folder of their own")
        << QStringLiteral("notes") << QStringList{"0123abcd/", "0123abcd/b/", "0123abcd/b/mine_b.txt", "0123abcd/mynote.txt"};
    QTest::newRow("a note of the user's beside the theme")
        << QStringLiteral("note beside theme") << QStringList{"0123abcd/", "0123abcd/style/", "0123abcd/style/mine.txt"};
    QTest::newRow("the user's picture saved over the archive's")
        << QStringLiteral("picture replaced") << QStringList{"0123abcd/", "0123abcd/symbols/", "0123abcd/symbols/peak.png"};
    QTest::newRow("a theme copy placed there with a note of its own: it goes too")
        << QStringLiteral("theme copy") << QStringList();
}

/**
 * A folder the program placed (an unpacked archive) goes with what it
 * placed there, and only that: what the user put there since stays, with
 * the folders that hold it, and the folder is no longer marked as the
 * program's.
 */
void TestPendingFiles::aPlacedFolderLosesOnlyWhatItPlaced()
{
    QFETCH(QString, change);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const QString folder = placeArchiveFolder(dir.path(), QStringLiteral("0123abcd"));
    QVERIFY(!folder.isEmpty());
    QCOMPARE(withoutNotes(everythingIn(dir.path())),
             (QStringList{"0123abcd/", "0123abcd/style/", "0123abcd/style/theme.xml", "0123abcd/symbols/",
                          "0123abcd/symbols/peak.png"}));
    if (change == QLatin1String("empty folder")) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/style/empty")));
    } else if (change == QLatin1String("notes")) {
        QVERIFY(writeFile(folder + QStringLiteral("/mynote.txt"), "my note"));
        QVERIFY(writeFile(folder + QStringLiteral("/b/mine_b.txt"), "mine"));
    } else if (change == QLatin1String("note beside theme")) {
        QVERIFY(writeFile(folder + QStringLiteral("/style/mine.txt"), "mine"));
    } else if (change == QLatin1String("picture replaced")) {
        QVERIFY(replaceByRename(folder + QStringLiteral("/symbols/peak.png"), "my picture"));
    } else if (change == QLatin1String("theme copy")) {
        QCOMPARE(placeFile(folder + QStringLiteral("/style"), QStringLiteral("theme.xml"), "copy"),
                 folder + QStringLiteral("/style/theme_0.xml"));
        PendingFiles::keep(folder + QStringLiteral("/style/theme_0.xml"));
    }
    QCOMPARE(PendingFiles::removePlaced(folder), left.isEmpty());
    QCOMPARE(everythingIn(dir.path()), left);
    QVERIFY(!PendingFiles::isPlaced(folder));
    // What stays is the user's, with what it holds.
    if (change == QLatin1String("notes"))
        QCOMPARE(readFile(folder + QStringLiteral("/b/mine_b.txt")), QByteArray("mine"));
    if (change == QLatin1String("picture replaced"))
        QCOMPARE(readFile(folder + QStringLiteral("/symbols/peak.png")), QByteArray("my picture"));
}

/// Of a theme's own part of a placed folder, only what the program placed goes, and the folder's mark stays.
void TestPendingFiles::aPartOfAPlacedFolderLosesOnlyWhatItPlaced()
{
    QTemporaryDir dir;
    const QString folder = placeArchiveFolder(dir.path(), QStringLiteral("0123abcd"));
    QVERIFY(!folder.isEmpty());
    // A theme copy whose row is not stored yet (an unsaved clone) goes when it is asked for.
    const QString copy = placeFile(folder + QStringLiteral("/style"), QStringLiteral("theme.xml"), "copy");
    QVERIFY(PendingFiles::isPending(copy));
    QVERIFY(PendingFiles::removeFromPlaced(folder, copy));
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(!PendingFiles::isPending(copy));
    QVERIFY(writeFile(folder + QStringLiteral("/style/mine.txt"), "mine"));
    QVERIFY(PendingFiles::removeFromPlaced(folder, folder + QStringLiteral("/style")));
    QCOMPARE(withoutNotes(everythingIn(dir.path())),
             (QStringList{"0123abcd/", "0123abcd/style/", "0123abcd/style/mine.txt", "0123abcd/symbols/",
                          "0123abcd/symbols/peak.png"}));
    QVERIFY(PendingFiles::isPlaced(folder));
    // A file of the user's is no part of what the program placed.
    QVERIFY(PendingFiles::removeFromPlaced(folder, folder + QStringLiteral("/style/mine.txt")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/style/mine.txt")));
    QVERIFY(!PendingFiles::removePlaced(folder));
    QCOMPARE(everythingIn(dir.path()), (QStringList{"0123abcd/", "0123abcd/style/", "0123abcd/style/mine.txt"}));
}

/**
 * A folder that an earlier version placed noted without the list of what it
 * held loses only the files that lay there when its note was written: what
 * the user put there later stays.
 */
void TestPendingFiles::aFolderPlacedBeforeItsNoteListedItLosesWhatLayThereThen()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("0123abcd"));
    QVERIFY(writeFile(folder + QStringLiteral("/style/theme.xml"), "<rendertheme/>"));
    QVERIFY(writeFile(folder + QStringLiteral("/symbols/peak.png"), "png"));
    QVERIFY(writeUnlistedNote(folder));
    QVERIFY(PendingFiles::isPlaced(folder));
    QVERIFY(writeFile(folder + QStringLiteral("/mynote.txt"), "my note"));
    QVERIFY(writeFile(folder + QStringLiteral("/symbols/mine.png"), "my picture"));
    QVERIFY(!PendingFiles::removePlaced(folder));
    QCOMPARE(everythingIn(dir.path()),
             (QStringList{"0123abcd/", "0123abcd/mynote.txt", "0123abcd/symbols/", "0123abcd/symbols/mine.png"}));
}

/**
 * An archive arriving again adds its files to the folder of its first
 * arrival: in place of the files the program placed there, beside the
 * user's, never over them. The folder knows both arrivals by their sources.
 */
void TestPendingFiles::anArrivalAddsToItsFolderNeverOverTheUsersFiles()
{
    QTemporaryDir dir;
    const QString folder = placeArchiveFolder(dir.path(), QStringLiteral("0123abcd"), {QStringLiteral("sha256:first")});
    QVERIFY(!folder.isEmpty());
    QCOMPARE(PendingFiles::sources(folder), QStringList{"sha256:first"});
    QVERIFY(writeFile(folder + QStringLiteral("/mynote.txt"), "my note"));
    QVERIFY(replaceByRename(folder + QStringLiteral("/symbols/peak.png"), "my picture"));

    const QString staging = dir.filePath(QStringLiteral(".import-again"));
    for (const char *name : {"style/theme.xml", "symbols/peak.png", "symbols/hut.png", "mynote.txt"})
        QVERIFY(writeFile(staging + QLatin1Char('/') + QLatin1String(name), QByteArray("second ") + name));
    QVERIFY(PendingFiles::addToPlaced(staging, folder, {QStringLiteral("https://example.org/style.zip")}));
    QCOMPARE(readFile(folder + QStringLiteral("/style/theme.xml")), QByteArray("second style/theme.xml"));
    QCOMPARE(readFile(folder + QStringLiteral("/symbols/hut.png")), QByteArray("second symbols/hut.png"));
    QCOMPARE(readFile(folder + QStringLiteral("/symbols/peak.png")), QByteArray("my picture"));
    QCOMPARE(readFile(folder + QStringLiteral("/mynote.txt")), QByteArray("my note"));
    // What could not take its place stays where it arrived, for the caller.
    QCOMPARE(everythingIn(staging), (QStringList{"mynote.txt", "style/", "symbols/", "symbols/peak.png"}));
    QCOMPARE(PendingFiles::sources(folder), (QStringList{"sha256:first", "https://example.org/style.zip"}));

    // Into a folder of the user's, nothing.
    const QString users = dir.filePath(QStringLiteral("mine"));
    QVERIFY(writeFile(users + QStringLiteral("/style/theme.xml"), "the user's"));
    QVERIFY(!PendingFiles::addToPlaced(staging, users, {}));
    QCOMPARE(readFile(users + QStringLiteral("/style/theme.xml")), QByteArray("the user's"));
    QCOMPARE(PendingFiles::sources(users), QStringList());

    // The folder goes with what both arrivals placed; the user's files stay.
    QVERIFY(!PendingFiles::removePlaced(folder));
    QCOMPARE(everythingIn(folder), (QStringList{"mynote.txt", "symbols/", "symbols/peak.png"}));
}

void TestPendingFiles::filesNamedLikeNotesAreNotOurs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");

    QTest::newRow("a text of the user's") << QStringLiteral(".ombrelin-pending-mine") << QStringLiteral("text");
    QTest::newRow("a link of the user's to a map") << QStringLiteral(".ombrelin-pending-linktown.map")
                                                     << QStringLiteral("link");
    QTest::newRow("a FIFO") << QStringLiteral(".ombrelin-pending-fifo") << QStringLiteral("fifo");
    QTest::newRow("a folder") << QStringLiteral(".ombrelin-pending-folder") << QStringLiteral("folder");
    QTest::newRow("a copy of a note under another name") << QStringLiteral(".ombrelin-pending-copy")
                                                           << QStringLiteral("note copy");
    QTest::newRow("a text of the user's under the very name of a note") << noteNameFor(QStringLiteral("city.map"))
                                                                        << QStringLiteral("text");
}

/**
 * A file whose name begins like a note's but that is no note of ours stays
 * through every start's sweep, whatever it is, and the sweep never waits on
 * it; nor does a note's removal or a placement take it.
 */
void TestPendingFiles::filesNamedLikeNotesAreNotOurs()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString town = dir.filePath(QStringLiteral("town.map"));
    QVERIFY(writeFile(town, QByteArray(100000, 'm')));
    std::unique_ptr<FifoFile> fifo;
    if (kind == QLatin1String("text")) {
        QVERIFY(writeFile(path, "my own notes"));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(town, path));
    } else if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoFile>(path);
        QVERIFY(fifo->isValid());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(writeFile(path + QStringLiteral("/inside.txt"), "mine"));
    } else if (kind == QLatin1String("note copy")) {
        const QString placed = placeFile(dir.path(), QStringLiteral("placed.map"), "map");
        QVERIFY(QFile::copy(dir.filePath(noteNameFor(QStringLiteral("placed.map"))), path));
        QVERIFY(PendingFiles::removePlaced(placed));
    }
    const QStringList before = everythingIn(dir.path());
    const QByteArray content = kind == QLatin1String("text") ? readFile(path) : QByteArray();

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(PendingFiles::sweep(dir.path(), [](const QString &) { return PendingFiles::Use::Unnamed; }, true), 0);
    // A map whose note would take the name: no note is written over the user's file, nor is it removed.
    if (name == noteNameFor(QStringLiteral("city.map"))) {
        const QString city = dir.filePath(QStringLiteral("city.map"));
        PendingFiles::settle(city);
        QVERIFY(writeFile(city, "map"));
        QVERIFY(!PendingFiles::adopt(city));
        QVERIFY(!PendingFiles::isPlaced(city));
        QVERIFY(QFile::remove(city));
    }
    QVERIFY2(timer.elapsed() < FifoFile::defaultReleaseAfter.count(), qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(everythingIn(dir.path()), before);
    if (!content.isEmpty())
        QCOMPARE(readFile(path), content);
    QVERIFY(QFileInfo(path).isSymLink() == (kind == QLatin1String("link")));
}

void TestPendingFiles::startAfterAKill_data()
{
    QTest::addColumn<QString>("afterKill");  // what happens between the kill and the start
    QTest::addColumn<int>("use");            // PendingFiles::Use of every noted file
    QTest::addColumn<QStringList>("left");   // what the start leaves, notes aside
    QTest::addColumn<int>("notesLeft");

    const QStringList users{"mine.map", "sub/", "sub/mine.xml"};
    const QStringList placed{"0123abcd/", "0123abcd/theme.xml", "city.map", "sub/theme_0.xml"};
    const int named = int(PendingFiles::Use::Named);
    const int unnamed = int(PendingFiles::Use::Unnamed);
    const int unknown = int(PendingFiles::Use::Unknown);
    QTest::newRow("no row names them: they go") << QString() << unnamed << users << 0;
    QTest::newRow("their rows were stored: they stay") << QString() << named << (users + placed) << 0;
    QTest::newRow("the database cannot tell: they stay noted") << QString() << unknown << (users + placed) << 3;
    QTest::newRow("the user put a file under the name since")
        << QStringLiteral("replace city.map") << unnamed << (users + QStringList{"city.map"}) << 0;
    QTest::newRow("the file has gone since") << QStringLiteral("remove city.map") << unnamed << users << 0;
    // No note is ever cut short where it lies (it is written whole first):
    // a file there that does not read as one is none of ours, and stays.
    QTest::newRow("a note cut short is no note of ours: it stays, and so does the file")
        << QStringLiteral("cut note") << unnamed << (users + QStringList{"city.map"}) << 1;
}

void TestPendingFiles::startAfterAKill()
{
    QFETCH(QString, afterKill);
    QFETCH(int, use);
    QFETCH(QStringList, left);
    QFETCH(int, notesLeft);

    QTemporaryDir dir;
    // The user's own files, in the folder and in a folder of a style.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("mine.map")), "the user's"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("sub/mine.xml")), "the user's"));

    qputenv(folderVariable, QFile::encodeName(dir.path()));
    const std::pair<int, QString> child = runChildTest("aKilledRunPlaces", childMarker);
    QVERIFY2(child.second.contains(QLatin1String("placed")), qPrintable(child.second));
    QCOMPARE(child.first, -1); // killed
    QCOMPARE(notesIn(dir.path()).size(), 3);

    if (afterKill == QLatin1String("replace city.map")) {
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("city.map"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("city.map")), "the user's"));
    } else if (afterKill == QLatin1String("remove city.map")) {
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("city.map"))));
    } else if (afterKill == QLatin1String("cut note")) {
        // As if the kill came while the note of city.map was written: the rest never came.
        for (const QString &note : notesIn(dir.path())) {
            QFile file(dir.filePath(note));
            QVERIFY(file.open(QIODevice::ReadOnly));
            if (file.readAll().contains("city.map")) {
                file.close();
                QVERIFY(file.resize(20));
            }
        }
    }

    QStringList asked;
    const auto answer = [&asked, use](const QString &path) {
        asked << QFileInfo(path).fileName();
        return PendingFiles::Use(use);
    };
    const int removed = PendingFiles::sweep(dir.path(), answer, true);
    left.sort();
    QCOMPARE(withoutNotes(everythingIn(dir.path())), left);
    QCOMPARE(notesIn(dir.path()).size(), notesLeft);
    QCOMPARE(removed, use == int(PendingFiles::Use::Unnamed) ? 3 - (afterKill.isEmpty() ? 0 : 1) : 0);
    if (afterKill == QLatin1String("cut note"))
        QCOMPARE(readFile(dir.filePath(notesIn(dir.path()).value(0))).size(), 20);
    // Only about the very files that were placed: never about the user's.
    QVERIFY2(!asked.contains(QStringLiteral("mine.map")) && !asked.contains(QStringLiteral("mine.xml")),
             qPrintable(asked.join(QLatin1Char(','))));

    // Without sub-folders a sweep leaves what lies in them.
    if (use == int(PendingFiles::Use::Unknown)) {
        PendingFiles::sweep(dir.path(), [](const QString &) { return PendingFiles::Use::Unnamed; }, false);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("sub/theme_0.xml"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("city.map"))));
    }
}

void TestPendingFiles::theWorkOfThisRunIsNeverSwept()
{
    QTemporaryDir dir;
    const QString placed = placeFile(dir.path(), QStringLiteral("city.map"), "map");
    QCOMPARE(PendingFiles::sweep(dir.path(), [](const QString &) { return PendingFiles::Use::Unnamed; }), 0);
    QVERIFY(QFileInfo::exists(placed));
    QVERIFY(PendingFiles::isPending(placed));
}

void TestPendingFiles::aKilledRunPlaces()
{
    if (qEnvironmentVariableIsEmpty(childMarker))
        QSKIP("the child run of startAfterAKill");
    const QString folder = qEnvironmentVariable(folderVariable);
    // A map, a style folder and a theme copy in a style's folder, placed and never given their rows.
    QCOMPARE(placeFile(folder, QStringLiteral("city.map"), "map"), folder + QStringLiteral("/city.map"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/.import-1")));
    QVERIFY(writeFile(folder + QStringLiteral("/.import-1/theme.xml"), "<rendertheme/>"));
    QCOMPARE(PendingFiles::place(folder + QStringLiteral("/.import-1"), folder + QStringLiteral("/0123abcd")),
             GlobalUtils::RenameResult::Renamed);
    QCOMPARE(placeFile(folder + QStringLiteral("/sub"), QStringLiteral("theme_0.xml"), "copy"),
             folder + QStringLiteral("/sub/theme_0.xml"));
    fprintf(stderr, "placed\n");
    fflush(stderr);
    ::raise(SIGKILL);
}

void TestPendingFiles::aRenewalCutAfterItsRowsIsFinished_data()
{
    QTest::addColumn<QString>("afterKill"); // what happens between the kill and the start
    QTest::addColumn<QByteArray>("left");   // what city.map then holds
    QTest::addColumn<QStringList>("files"); // what the start leaves, notes aside
    QTest::newRow("the new edition takes its place") << QString() << QByteArray("new edition")
                                                     << QStringList{"city.map"};
    QTest::newRow("the new edition has gone since") << QStringLiteral("remove city_0.map") << QByteArray("old edition")
                                                    << QStringList{"city.map"};
    QTest::newRow("the user put a file in its place since")
        << QStringLiteral("replace city_0.map") << QByteArray("old edition") << QStringList{"city.map", "city_0.map"};
    // Cut after the new edition took the name, before the note of its own name went.
    QTest::newRow("the new edition had taken its place")
        << QStringLiteral("rename city_0.map") << QByteArray("new edition") << QStringList{"city.map"};
}

void TestPendingFiles::aRenewalCutAfterItsRowsIsFinished()
{
    QFETCH(QString, afterKill);
    QFETCH(QByteArray, left);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    qputenv(folderVariable, QFile::encodeName(dir.path()));
    const std::pair<int, QString> child = runChildTest("aKilledRunRenews", childMarker);
    QVERIFY2(child.second.contains(QLatin1String("cut")), qPrintable(child.second));
    QCOMPARE(child.first, -1); // killed
    const QString arrival = dir.filePath(QStringLiteral("city_0.map"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("city.map"))), QByteArray("old edition"));
    QCOMPARE(readFile(arrival), QByteArray("new edition"));
    if (afterKill == QLatin1String("remove city_0.map")) {
        QVERIFY(QFile::remove(arrival));
    } else if (afterKill == QLatin1String("replace city_0.map")) {
        QVERIFY(QFile::remove(arrival));
        QVERIFY(writeFile(arrival, "the user's"));
    } else if (afterKill == QLatin1String("rename city_0.map")) {
        QVERIFY(::rename(QFile::encodeName(arrival), QFile::encodeName(dir.filePath(QStringLiteral("city.map")))) == 0);
    }

    // The rows describe the new edition: the start asks about it under the name they give it.
    QStringList asked;
    PendingFiles::sweep(dir.path(), [&asked](const QString &path) {
        asked << QFileInfo(path).fileName();
        return PendingFiles::Use::Kept;
    });
    QCOMPARE(withoutNotes(everythingIn(dir.path())), files);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("city.map"))), left);
    QCOMPARE(PendingFiles::isPlaced(dir.filePath(QStringLiteral("city.map"))), left == "new edition");
    QVERIFY2(!asked.contains(QStringLiteral("city_0.map")), qPrintable(asked.join(QLatin1Char(','))));
    if (afterKill == QLatin1String("replace city_0.map"))
        QCOMPARE(readFile(arrival), QByteArray("the user's"));
}

void TestPendingFiles::aKilledRunRenews()
{
    if (qEnvironmentVariableIsEmpty(childMarker))
        QSKIP("the child run of aRenewalCutAfterItsRowsIsFinished");
    const QDir folder(qEnvironmentVariable(folderVariable));
    // The library's file, and its new edition placed beside it.
    const QString placed = placeFile(folder.path(), QStringLiteral("city.map"), "old edition");
    QVERIFY(!placed.isEmpty());
    PendingFiles::keep(placed);
    const QString arrival = placeFile(folder.path(), QStringLiteral("city.map"), "new edition");
    QCOMPARE(arrival, folder.filePath(QStringLiteral("city_0.map")));
    // What a kill between the two steps of the renewal leaves, made from a whole one: the note of
    // city.map names the new edition, which still lies noted under its own name beside the old one.
    QByteArray arrivalNote;
    QString arrivalNoteName;
    for (const QString &note : notesIn(folder.path())) {
        const QByteArray content = readFile(folder.filePath(note));
        if (content.contains("city_0.map")) {
            arrivalNote = content;
            arrivalNoteName = note;
        }
    }
    QVERIFY(!arrivalNoteName.isEmpty());
    const QString oldLink = folder.filePath(QStringLiteral("old-link"));
    const QString newLink = folder.filePath(QStringLiteral("new-link"));
    QVERIFY(::link(QFile::encodeName(placed), QFile::encodeName(oldLink)) == 0);
    QVERIFY(::link(QFile::encodeName(arrival), QFile::encodeName(newLink)) == 0);
    QCOMPARE(PendingFiles::renewPlaced(arrival, placed, [] { return true; }), PendingFiles::Renewal::Renewed);
    QVERIFY(::rename(QFile::encodeName(newLink), QFile::encodeName(arrival)) == 0);
    QVERIFY(writeFile(folder.filePath(arrivalNoteName), arrivalNote));
    QVERIFY(::rename(QFile::encodeName(oldLink), QFile::encodeName(placed)) == 0);
    fprintf(stderr, "cut\n");
    fflush(stderr);
    ::raise(SIGKILL);
}

QTEST_GUILESS_MAIN(TestPendingFiles)
#include "tst_pendingfiles.moc"
