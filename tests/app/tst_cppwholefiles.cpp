// Walks the program's C++ sources for writes of files that could leave a
// truncated file under a finished name when the program fails or is killed
// in the middle: every file written in one go goes through WholeFile (or,
// for a file the user chose to replace, QSaveFile). Flagged are a file
// opened for writing that is neither, copies and temporaries of Qt's own
// (QFile::copy, QTemporaryFile), renames outside the few places that put
// whole files in place, and images saved straight to a path. The few other
// writes are listed below with the reason they may write in place.

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

using namespace SourceCallWalk;

/// One place of a source that writes a file in place.
using InPlaceWrite = FoundPlace;

const QList<KnownPlace> &knownPlaces()
{
    static const QList<KnownPlace> places{
        {QStringLiteral("src/downloads/HttpFileDownloader.cpp"), QStringLiteral("device->open(QIODevice::ReadWrite)"),
         QStringLiteral("writes into the device its caller gives: a WholeFile, a download's partial file or a "
                        "buffer")},
        {QStringLiteral("src/downloads/GlobalUtils.cpp"),
         QStringLiteral("out.open(QIODevice::WriteOnly | QIODevice::Truncate)"),
         QStringLiteral("copyFile() writes its target in place by its contract; the program's copies go through "
                        "WholeFile")},
        {QStringLiteral("src/app/ImageFileWriter.cpp"), QStringLiteral("QSaveFile file(filename)"),
         QStringLiteral("a screenshot replaces the file the user chose in the save dialog")},
        {QStringLiteral("src/settings/SettingsFileCheck.cpp"), QStringLiteral("QSaveFile rewritten(path)"),
         QStringLiteral("a settings file written again whole without its unreadable values, through Qt's own "
                        "writer of whole files, which keeps the secrets file's owner-only mode from the first byte; "
                        "the settings lie below WholeFile")},
        {QStringLiteral("src/downloads/WholeFile.cpp"), QStringLiteral("std::rename("),
         QStringLiteral("a whole file takes its name")},
        {QStringLiteral("src/downloads/GlobalUtils.cpp"), QStringLiteral("::renameat2("),
         QStringLiteral("a whole file takes its name unless it is taken")},
        {QStringLiteral("src/downloads/GlobalUtils.cpp"), QStringLiteral("std::rename(source.constData()"),
         QStringLiteral("a whole file takes its name unless it is taken")},
        {QStringLiteral("src/database/DatabaseManagerFiles.cpp"), QStringLiteral("std::rename("),
         QStringLiteral("the old database comes back when the imported one does not open")},
        {QStringLiteral("src/database/DatabaseManagerFiles.cpp"), QStringLiteral("::link(livePath"),
         QStringLiteral("a second name keeps the old database until the imported one has opened")},
    };
    return places;
}

/// Whether @p name is declared in @p blanked as a WholeFile, a QSaveFile or a QBuffer.
bool isWholeOrInMemory(const QString &blanked, const QString &name)
{
    const QRegularExpression declaration(QStringLiteral("\\b(?:WholeFile|QSaveFile|QBuffer)\\s*\\*?\\s*\\b%1\\b")
                                             .arg(QRegularExpression::escape(name)));
    const QRegularExpression made(
        QStringLiteral("\\b%1\\s*=\\s*new\\s+WholeFile\\b").arg(QRegularExpression::escape(name)));
    return declaration.match(blanked).hasMatch() || made.match(blanked).hasMatch();
}

/// The places of @p source (a C++ file named @p file) that write a file in place.
QList<InPlaceWrite> inPlaceWritesIn(const QString &file, const QString &source)
{
    static const QRegularExpression open(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*(?:\\.|->)\\s*open\\s*\\("));
    static const QRegularExpression writeMode(QStringLiteral("\\b(?:WriteOnly|ReadWrite|Append|Truncate)\\b"));
    static const QRegularExpression qtOwn(QStringLiteral("\\bQFile\\s*::\\s*copy\\s*\\(|\\bQTemporaryFile\\b|\\bQSaveFile\\b"
                                                         "|\\bfopen\\s*\\(|\\bofstream\\b"));
    // Renames of files, and second names for them (not an OpenGL program's link()).
    static const QRegularExpression rename(
        QStringLiteral("(?:\\bstd\\s*::\\s*|(?<![\\w.>:])::|\\bQFile\\s*::\\s*|\\.\\s*|->\\s*)(?:rename|renameat2?)\\s*\\("
                       "|(?:(?<![\\w.>:])::|\\bQFile\\s*::\\s*)link\\s*\\("));
    static const QRegularExpression save(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]*\\s*(?:\\.|->)\\s*save\\s*\\("));
    // A first argument of save() that names a file rather than a device.
    static const QRegularExpression pathArgument(QStringLiteral("^\\s*(?:\"|\\w*(?:path|name|target)\\w*\\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    QList<InPlaceWrite> found;
    const auto add = [&](int offset, const QString &why) { found.append(placeAt(file, source, offset, why)); };

    auto opens = open.globalMatch(blanked);
    while (opens.hasNext()) {
        const QRegularExpressionMatch match = opens.next();
        int close = 0;
        const QList<QPair<int, int>> args = arguments(blanked, match.capturedEnd() - 1, &close);
        if (args.isEmpty() || !writeMode.match(blanked.mid(args.first().first, args.first().second - args.first().first)).hasMatch())
            continue;
        if (!isWholeOrInMemory(blanked, match.captured(1)))
            add(match.capturedStart(), QStringLiteral("a file opened for writing in place"));
    }
    auto owns = qtOwn.globalMatch(blanked);
    while (owns.hasNext()) {
        const QRegularExpressionMatch match = owns.next();
        QString name = match.captured();
        name.remove(QRegularExpression(QStringLiteral("[\\s(]")));
        add(match.capturedStart(), QStringLiteral("%1 instead of WholeFile").arg(name));
    }
    auto renames = rename.globalMatch(blanked);
    while (renames.hasNext())
        add(renames.next().capturedStart(), QStringLiteral("a rename outside WholeFile"));
    auto saves = save.globalMatch(blanked);
    while (saves.hasNext()) {
        const QRegularExpressionMatch match = saves.next();
        int close = 0;
        const QList<QPair<int, int>> args = arguments(blanked, match.capturedEnd() - 1, &close);
        // save(&device, …) writes into a device; save(path, …) writes the file in place.
        if (!args.isEmpty()
            && pathArgument.match(code.mid(args.first().first, args.first().second - args.first().first)).hasMatch())
            add(match.capturedStart(), QStringLiteral("saved straight to a path"));
    }
    return found;
}

} // namespace

class TestCppWholeFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAreWrittenWhole()
    {
        const CppSourceCheck check
            = checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), inPlaceWritesIn, knownPlaces());
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("files written in place (use WholeFile):\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
        // A place that no longer writes in place leaves the list.
        QVERIFY2(check.unused.isEmpty(),
                 qPrintable(describedKnown(check.unused).join(QLatin1Char('\n'))));
    }

    void theCheckFindsInPlaceWrites_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("an export opened under its name")
            << QStringLiteral("QFile file(path);\nif (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))")
            << QStringList{QStringLiteral("x:2: if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) "
                                          "(a file opened for writing in place)")};
        QTest::newRow("a whole file, a buffer, a file read")
            << QStringLiteral("WholeFile file(folder);\nfile.open(QIODevice::WriteOnly);\nQBuffer buffer(&png);\n"
                              "buffer.open(QIODevice::WriteOnly);\nQFile in(path);\nin.open(QIODevice::ReadOnly);\n"
                              "m_archive = new WholeFile(m_folder, this);\nm_archive->open(QIODevice::ReadWrite);")
            << QStringList();
        QTest::newRow("Qt's copy and temporaries")
            << QStringLiteral("QFile::copy(source, target);\nQTemporaryFile part(folder + \"/x\");\nQSaveFile icon(target);")
            << QStringList{QStringLiteral("x:1: QFile::copy(source, target); (QFile::copy instead of WholeFile)"),
                           QStringLiteral("x:2: QTemporaryFile part(folder + \"/x\"); (QTemporaryFile instead of WholeFile)"),
                           QStringLiteral("x:3: QSaveFile icon(target); (QSaveFile instead of WholeFile)")};
        QTest::newRow("renames and a second name")
            << QStringLiteral("std::rename(a, b);\nQFile::rename(a, b);\nfile.rename(b);\n::link(a, b);\n"
                              "GlobalUtils::renameWithoutReplacing(a, b);")
            << QStringList{QStringLiteral("x:1: std::rename(a, b); (a rename outside WholeFile)"),
                           QStringLiteral("x:2: QFile::rename(a, b); (a rename outside WholeFile)"),
                           QStringLiteral("x:3: file.rename(b); (a rename outside WholeFile)"),
                           QStringLiteral("x:4: ::link(a, b); (a rename outside WholeFile)")};
        QTest::newRow("an image saved to a path, and to a device")
            << QStringLiteral("image.save(path, \"PNG\");\nimage.save(&file, \"PNG\");")
            << QStringList{QStringLiteral("x:1: image.save(path, \"PNG\"); (saved straight to a path)")};
        QTest::newRow("in comments and texts")
            << QStringLiteral("// file.open(QIODevice::WriteOnly)\nqWarning(\"QFile::copy(a, b) failed\");")
            << QStringList();
    }

    void theCheckFindsInPlaceWrites()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(inPlaceWritesIn(QStringLiteral("x"), source)), found);
    }
};

QTEST_GUILESS_MAIN(TestCppWholeFiles)
#include "tst_cppwholefiles.moc"
