// Walks the program's C++ sources for files placed in the data folders in a
// way that a kill before their row is stored would leave them there for
// good: every file that a row is to name takes its name noted (PendingFiles,
// or a WholeFile arriving WholeFile::Arrival::AwaitingRow). Flagged are
// renames into place outside the shared pieces, copies to a free name that
// do not say how they arrive, and whole files whose arrival is never set.
// The few files that no row is to name are listed below with the reason.

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

using namespace SourceCallWalk;

using Placement = FoundPlace;

/// The shared pieces that place files: the others go through them.
const QStringList &sharedPieces()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A piece made of a source and a header needs both paths here.
    static const QStringList files{
        QStringLiteral("src/downloads/GlobalUtils.cpp"), QStringLiteral("src/downloads/GlobalUtils.h"),
        QStringLiteral("src/downloads/WholeFile.cpp"),   QStringLiteral("src/downloads/WholeFile.h"),
        QStringLiteral("src/downloads/PendingFiles.cpp"), QStringLiteral("src/downloads/PendingFiles.h"),
    };
    return files;
}

// Each entry gives a file, a fragment of the code at the excused place and the reason. An entry
// that excuses nothing makes the test below fail, so it has to go together with the code it names.
const QList<KnownPlace> &knownPlaces()
{
    // A fragment runs on as far as it takes to tell places of one file apart: two of the database
    // entries both begin with "WholeFile copy(QFileInfo(" and differ only in the argument after
    // it.
    static const QList<KnownPlace> places{
        {QStringLiteral("src/downloads/AbstractBackgroundDownloader.cpp"),
         QStringLiteral("GlobalUtils::renameWithoutReplacing(target, partial)"),
         QStringLiteral("a download's file goes back to its partial name, which its queue row names")},
        {QStringLiteral("src/terrain/SRTMAltitudeProvider.cpp"), QStringLiteral("new WholeFile(m_folder, this)"),
         QStringLiteral("an elevation archive, downloaded into a temporary that never takes a name: unpacked from "
                        "there, then removed")},
        {QStringLiteral("src/downloads/ZipExtractor.cpp"), QStringLiteral("WholeFile part(folder)"),
         QStringLiteral("an entry unpacked into a staging folder, which the next start removes whole")},
        {QStringLiteral("src/app/TrackManagerObjectFiles.cpp"), QStringLiteral("WholeFile file(folder)"),
         QStringLiteral("an exported track: the user's file in the folder the user chose")},
        {QStringLiteral("src/database/DatabaseManagerFiles.cpp"), QStringLiteral("WholeFile copy(QFileInfo(target)"),
         QStringLiteral("a copy of the database, whose place the user chose or which replaces the database")},
        {QStringLiteral("src/database/DatabaseManagerFiles.cpp"), QStringLiteral("WholeFile copy(target.absolutePath())"),
         QStringLiteral("the database exported to the file the user chose")},
        {QStringLiteral("src/database/DatabaseManagerFiles.cpp"),
         QStringLiteral("WholeFile copy(QFileInfo(m_databaseFilePath)"),
         QStringLiteral("the imported database, which takes the place of the database")},
    };
    return places;
}

/// The places of @p source (a C++ file named @p file) that place a file without its note.
QList<Placement> unnotedPlacementsIn(const QString &file, const QString &source)
{
    // Ends with the opening bracket, so a bare mention of one of these names is not taken for a
    // call.
    static const QRegularExpression rename(
        QStringLiteral("\\b(?:moveToNextValidFilename|renameWithoutReplacing|moveReplacing)\\s*\\("));
    static const QRegularExpression copy(QStringLiteral("\\bcopyToFreeName\\s*\\("));
    // The first group takes the name from "WholeFile note(folder)", the second from "m_archive =
    // new WholeFile". White space has to follow the type's name in the first form, so
    // "WholeFile::copyToFreeName(" is no declaration.
    static const QRegularExpression declared(
        QStringLiteral("\\bWholeFile\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*[({]|\\b([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*new\\s+"
                       "WholeFile\\b"));
    QString code;
    QString blanked;
    // The patterns run on the blanked text, in which comments and string texts no longer match.
    // Their offsets are then used on the source itself, so blanking must keep every character's
    // position.
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    QList<Placement> found;
    // Findings come in the order of the three passes below (renames, copies, declarations), not in
    // the order of the source. An expected list that mixes the kinds has to follow that order.
    const auto add = [&](int offset, const QString &why) { found.append(placeAt(file, source, offset, why)); };

    auto renames = rename.globalMatch(blanked);
    while (renames.hasNext()) {
        const QRegularExpressionMatch match = renames.next();
        // What a rename does to a file that a row names already (a replacement of it) is no placement.
        if (match.captured().startsWith(QLatin1String("moveReplacing")))
            continue;
        add(match.capturedStart(), QStringLiteral("a file put in place without its note"));
    }
    auto copies = copy.globalMatch(blanked);
    while (copies.hasNext()) {
        const QRegularExpressionMatch match = copies.next();
        int close = 0;
        // The pattern ends with the opening bracket, so capturedEnd() - 1 is its offset, from
        // which the arguments are split. Each pair holds the start of an argument and the offset
        // just past its end.
        const QList<QPair<int, int>> args = arguments(blanked, match.capturedEnd() - 1, &close);
        // The arrival may stand at any position and have any value; it only has to be written out
        // in the call. In the test row below it is the sixth argument, after nullptr. An arrival
        // passed through a variable would be flagged.
        const bool saysArrival = std::any_of(args.cbegin(), args.cend(), [&](const QPair<int, int> &arg) {
            return blanked.mid(arg.first, arg.second - arg.first).contains(QLatin1String("Arrival::"));
        });
        if (!saysArrival)
            add(match.capturedStart(), QStringLiteral("a copy that does not say how it arrives"));
    }
    auto declarations = declared.globalMatch(blanked);
    while (declarations.hasNext()) {
        const QRegularExpressionMatch match = declarations.next();
        // Only one of the two alternatives takes part in a match, so the other group is empty.
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // Built anew for each variable, and accepts both "note.setArrival(" and
        // "m_archive->setArrival(". The word boundary keeps a variable named part from being
        // satisfied by a call on m_part.
        const QRegularExpression arrives(
            QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*setArrival\\s*\\(").arg(QRegularExpression::escape(name)));
        // The search starts behind the declaration, so a call made earlier in the source on
        // another variable of the same name does not count.
        if (!arrives.match(blanked, match.capturedEnd()).hasMatch())
            add(match.capturedStart(), QStringLiteral("a whole file whose arrival is never set"));
    }
    return found;
}

} // namespace

// One test walks the real sources; the other feeds small samples to the same function, which shows
// that an empty result there comes from the sources and not from patterns that match nothing.
class TestCppPendingFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAwaitingRowsAreNoted()
    {
        const CppSourceCheck check = checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), unnotedPlacementsIn,
                                                     knownPlaces(), sharedPieces());
        // A wrong source folder would yield few files or none, and with them no faults. The lower
        // bound turns that into a failure that shows the count.
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        // QVERIFY2 leaves the test at the first failure, so unused entries are reported only once
        // no fault remains.
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("files placed without their notes (use PendingFiles "
                                                                   "or WholeFile::Arrival::AwaitingRow):\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
        // A place that no longer places a file leaves the list.
        QVERIFY2(check.unused.isEmpty(), qPrintable(describedKnown(check.unused).join(QLatin1Char('\n'))));
    }

    void theCheckFindsUnnotedPlacements_data()
    {
        // The column names must be those that QFETCH asks for below. Each expected text reads
        // "file:line: code (reason)", with x as the file.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("an unpacked map moved out of its staging folder")
            << QStringLiteral("result.file = GlobalUtils::moveToNextValidFilename(unpacked, folder, base, suffix);")
            << QStringList{QStringLiteral("x:1: result.file = GlobalUtils::moveToNextValidFilename(unpacked, folder, "
                                          "base, suffix); (a file put in place without its note)")};
        QTest::newRow("a style folder renamed into place, and one noted")
            << QStringLiteral("GlobalUtils::renameWithoutReplacing(staging, folder);\n"
                              "PendingFiles::place(staging, folder);")
            << QStringList{QStringLiteral("x:1: GlobalUtils::renameWithoutReplacing(staging, folder); "
                                          "(a file put in place without its note)")};
        // Both calls match the pattern, but the second names its arrival on a line of its own,
        // which shows that arguments are followed across line ends.
        QTest::newRow("copies with and without their arrival")
            << QStringLiteral("WholeFile::copyToFreeName(source, folder, base, suffix);\n"
                              "WholeFile::copyToFreeName(source, folder, base, suffix, nullptr,\n"
                              "                          WholeFile::Arrival::AwaitingRow);")
            << QStringList{QStringLiteral("x:1: WholeFile::copyToFreeName(source, folder, base, suffix); "
                                          "(a copy that does not say how it arrives)")};
        // Only picture is reported: open() is no setArrival(). The name note is taken by the first
        // group of the pattern, m_archive by the second, and both find their call behind the
        // declaration.
        QTest::newRow("whole files with and without their arrival")
            << QStringLiteral("WholeFile picture(folder);\npicture.open(QIODevice::WriteOnly);\n"
                              "WholeFile note(folder);\nnote.setArrival(WholeFile::Arrival::AwaitingRow);\n"
                              "m_archive = new WholeFile(m_folder, this);\nm_archive->setArrival(arrival);")
            << QStringList{QStringLiteral("x:1: WholeFile picture(folder); (a whole file whose arrival is never set)")};
        QTest::newRow("in comments and texts")
            << QStringLiteral("// GlobalUtils::moveToNextValidFilename(a, b, c, d);\n"
                              "qWarning(\"WholeFile file(folder) copyToFreeName(x)\");")
            << QStringList();
    }

    void theCheckFindsUnnotedPlacements()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        // Compares whole texts, so a wrong line, a wrong reason or another order fails as well as
        // a missing finding.
        QCOMPARE(described(unnotedPlacementsIn(QStringLiteral("x"), source)), found);
    }
};

// The test only reads and matches text, so it runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestCppPendingFiles)
#include "tst_cpppendingfiles.moc"
