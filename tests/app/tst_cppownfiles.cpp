// Walks the sources of the libraries of maps, styles and overlays for
// removals and replacements of files that do not ask whether the program
// placed the file: a file of the user's (a map, a theme with its folder, an
// overlay database, a zip archive) is never removed, so every removal there
// goes through PendingFiles::removePlaced(), removeFromPlaced() or
// renewPlaced(). The few removals of what the program alone makes (its
// hidden staging folders, the tile caches) are listed below with the reason.

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using namespace SourceCallWalk;

/// The sources of the three libraries: their imports, deletions and clean-ups.
const QStringList &librarySources()
{
    static const QStringList files{
        QStringLiteral("src/app/GlobalMapHandlerStyleLibrary.cpp"), QStringLiteral("src/app/MapStyleImporter.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerOverlays.cpp"),     QStringLiteral("src/app/OverlayImporter.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerMapImport.cpp"),    QStringLiteral("src/app/OfflineMapImporter.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerMapLibrary.cpp"),   QStringLiteral("src/app/MapLibraryFiles.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerDownloads.cpp"),    QStringLiteral("src/app/ImportFiles.cpp"),
        QStringLiteral("src/app/LeftoverFiles.cpp"),
    };
    return files;
}

const QList<KnownPlace> &knownPlaces()
{
    static const QList<KnownPlace> places{
        {QStringLiteral("src/app/GlobalMapHandlerStyleLibrary.cpp"), QStringLiteral("QDir(path).removeRecursively()"),
         QStringLiteral("the hidden staging folder of an archive that found no place")},
        {QStringLiteral("src/app/MapStyleImporter.cpp"), QStringLiteral("QDir(staging).removeRecursively();"),
         QStringLiteral("the hidden staging folder of an archive that held no theme")},
        {QStringLiteral("src/app/MapStyleImporter.cpp"), QStringLiteral("QDir(staging).removeRecursively();"),
         QStringLiteral("the hidden staging folder, emptied into the archive's folder")},
        {QStringLiteral("src/app/ImportFiles.cpp"), QStringLiteral("removeRecursively()"),
         QStringLiteral("the hidden staging folders that ended runs left")},
        {QStringLiteral("src/app/ImportFiles.cpp"), QStringLiteral("QDir(staging).removeRecursively();"),
         QStringLiteral("the hidden staging folder of an unpacked archive")},
        {QStringLiteral("src/app/MapLibraryFiles.cpp"), QStringLiteral("QFile::remove(path)"),
         QStringLiteral("a map's tile cache, which the program alone writes")},
    };
    return places;
}

/// The places of @p source (the file @p file) that remove or replace a file without asking whether it is the program's.
QList<FoundPlace> unaskedRemovalsIn(const QString &file, const QString &source)
{
    if (!librarySources().contains(file) && file != QLatin1String("x"))
        return {};
    static const QRegularExpression removal(
        QStringLiteral("\\b(?:QFile::remove|removeRecursively|rmdir|rmpath|PendingFiles::remove|"
                       "moveReplacing|renameReplacing)\\s*\\(|\\.\\s*remove\\s*\\(\\s*\\)"));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    QList<FoundPlace> found;
    auto matches = removal.globalMatch(blanked);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        found.append(placeAt(file, source, match.capturedStart(),
                             QStringLiteral("a removal that does not ask whether the program placed the file")));
    }
    return found;
}

} // namespace

class TestCppOwnFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void librariesRemoveOnlyWhatTheProgramPlaced()
    {
        const CppSourceCheck check =
            checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), unaskedRemovalsIn, knownPlaces());
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        for (const QString &file : librarySources())
            QVERIFY2(QFile::exists(QStringLiteral(OMBRELIN_SOURCE_DIR "/..") + QLatin1Char('/') + file), qPrintable(file));
        QVERIFY2(check.faults.isEmpty(),
                 qPrintable(QStringLiteral("removals of library files that do not ask whether the program placed them "
                                           "(use PendingFiles::removePlaced()):\n")
                            + described(check.faults).join(QLatin1Char('\n'))));
        // A place that no longer removes anything leaves the list.
        QVERIFY2(check.unused.isEmpty(), qPrintable(describedKnown(check.unused).join(QLatin1Char('\n'))));
    }

    void theCheckFindsUnaskedRemovals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("a style's folder removed because a theme lies in it")
            << QStringLiteral("QDir(folder).removeRecursively();")
            << QStringList{QStringLiteral("x:1: QDir(folder).removeRecursively(); (a removal that does not ask "
                                          "whether the program placed the file)")};
        QTest::newRow("an overlay file removed, and one asked about")
            << QStringLiteral("QFile::remove(file);\nPendingFiles::removePlaced(file);")
            << QStringList{QStringLiteral("x:1: QFile::remove(file); (a removal that does not ask whether the "
                                          "program placed the file)")};
        QTest::newRow("a listed overlay's file replaced, and one replaced when placed")
            << QStringLiteral("WholeFile::moveReplacing(arrived, held);\nPendingFiles::renewPlaced(arrived, held, store);")
            << QStringList{QStringLiteral("x:1: WholeFile::moveReplacing(arrived, held); (a removal that does not "
                                          "ask whether the program placed the file)")};
        QTest::newRow("in comments and texts")
            << QStringLiteral("// QFile::remove(file);\nqWarning(\"PendingFiles::remove(x)\");") << QStringList();
    }

    void theCheckFindsUnaskedRemovals()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(unaskedRemovalsIn(QStringLiteral("x"), source)), found);
    }
};

QTEST_MAIN(TestCppOwnFiles)
#include "tst_cppownfiles.moc"
