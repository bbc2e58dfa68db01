// Walks the sources of the map, style and overlay imports for the messages a
// failed import shows: each names the file it is about, so that a user who
// handed over several files can tell which one failed. A message is a text
// handed to the failure signals of the imports or to an importer's failure(),
// or assigned to an importer's error or to a refusal; each text there holds
// its "%1".

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using namespace SourceCallWalk;

using UnnamedFile = FoundPlace;

/// The files of the imports: their importers and the map handler's parts that finish them.
const QStringList &importSources()
{
    static const QStringList files{
        QStringLiteral("src/app/ImportFiles.cpp"),       QStringLiteral("src/app/OfflineMapImporter.cpp"),
        QStringLiteral("src/app/MapStyleImporter.cpp"),  QStringLiteral("src/app/OverlayImporter.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerMapImport.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerStyleLibrary.cpp"),
        QStringLiteral("src/app/GlobalMapHandlerOverlays.cpp"),
    };
    return files;
}

/// The messages of @p source (the file @p file) whose text names no file.
QList<UnnamedFile> unnamedFilesIn(const QString &file, const QString &source)
{
    // The failure signals and failure(): their first argument is the message.
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:offlineMapImportFailed|mapStyleImportFailed|offlineOverlayImportFailed|failure)\\s*\\("));
    // An importer's error, or a refusal made before it is sent: the text up to the end of the statement.
    static const QRegularExpression assignment(QStringLiteral("\\b(?:error|refused)\\s*=(?!=)"));

    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    QList<UnnamedFile> found;
    const auto check = [&](int offset, const QPair<int, int> &range, const QString &why) {
        const QString text = literalText(code, blanked, range);
        if (text.isNull() || text.contains(QLatin1String("%1")))
            return;
        found.append(placeAt(file, code, offset, why));
    };
    for (auto match = call.globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        int close = 0;
        const QList<QPair<int, int>> args = arguments(blanked, m.capturedEnd() - 1, &close);
        if (!args.isEmpty())
            check(m.capturedStart(), args.first(), QStringLiteral("a failed import's message names no file"));
    }
    for (auto match = assignment.globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const int end = blanked.indexOf(QLatin1Char(';'), m.capturedEnd());
        check(m.capturedStart(), {m.capturedEnd(), end < 0 ? blanked.size() : end},
              QStringLiteral("an importer's error names no file"));
    }
    return found;
}

} // namespace

class TestCppImportMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckFindsAMessageWithoutItsFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");

        QTest::newRow("signal, no file") << QStringLiteral(
            "Q_EMIT offlineMapImportFailed(tr(\"The map could not be stored in the database.\"));") << 1;
        QTest::newRow("signal, file") << QStringLiteral(
            "Q_EMIT offlineMapImportFailed(tr(\"The map '%1' could not be stored.\").arg(file));") << 0;
        QTest::newRow("signal, message made elsewhere") << QStringLiteral(
            "Q_EMIT mapStyleImportFailed(result.error);") << 0;
        QTest::newRow("failure(), texts over lines") << QStringLiteral(
            "return failure(tr(\"The format of the offline overlay could not be detected, \"\n"
            "                  \"or the file is corrupt.\"));") << 1;
        QTest::newRow("error assigned, no file") << QStringLiteral(
            "result.error = QCoreApplication::translate(\"GlobalMapHandler\", \"Error extracting.\");") << 1;
        QTest::newRow("error assigned, file") << QStringLiteral(
            "result.error = tr(\"Error extracting zip file '%1'.\").arg(filename);") << 0;
        QTest::newRow("refusal made first, no file") << QStringLiteral(
            "const QString refused = tr(\"The overlay is already imported.\");\n"
            "Q_EMIT offlineOverlayImportFailed(refused);") << 1;
        QTest::newRow("refusal made first, file") << QStringLiteral(
            "const QString refused = tr(\"The overlay \\\"%1\\\" is already imported.\").arg(choice.name);") << 0;
        QTest::newRow("comparison") << QStringLiteral("if (error == \"x\") return;") << 0;
        QTest::newRow("in a comment") << QStringLiteral(
            "// Q_EMIT offlineOverlayImportFailed(tr(\"Failed.\"));") << 0;
    }

    void theCheckFindsAMessageWithoutItsFile()
    {
        QFETCH(QString, source);
        QFETCH(int, found);
        QCOMPARE(unnamedFilesIn(QStringLiteral("example.cpp"), source).size(), found);
    }

    void everyFailedImportNamesItsFile()
    {
        const QDir root(QStringLiteral(OMBRELIN_SOURCE_DIR "/.."));
        QList<UnnamedFile> found;
        for (const QString &path : importSources()) {
            QFile file(root.filePath(path));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            found += unnamedFilesIn(path, QString::fromUtf8(file.readAll()));
        }
        QVERIFY2(found.isEmpty(), qPrintable(described(found).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestCppImportMessages)
#include "tst_cppimportmessages.moc"
