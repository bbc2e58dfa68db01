// Walks the program's sources, QML and C++, for translated texts that hold
// a count of things filled in with arg(): "Delete the %1 checked waypoints"
// reads "the 1 checked waypoints" for one, and no language but English gets
// its plural right that way. Such a text takes the count as its %n
// (qsTr(TEXT, "", COUNT), tr(TEXT, "", COUNT)), so that each catalogue gives
// it its own singular and plural forms.
//
// A count is a number of things: it is told by what fills the place (the
// size(), count() or length of a list, a value named a count) or by what the
// text says beside it (a number of the things the program counts: "%1 files",
// "%2 more", "remaining files: %1"). Sizes, versions, percentages, codes,
// measurements and positions in a file are numbers of other kinds and stay
// as they are, as does a second count beside the %n that governs no word of
// its own ("%1 of %n point(s)").
//
// Each count is written as the interface language writes it, "1,011" among
// English texts and "1.011" among German ones: the count as %Ln, a second
// count beside it as %L1 ("%L1 of %Ln point(s)"), in the sources and in
// every translation of the catalogues.

#include "SourceCallWalk.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

using SourceCallWalk::arguments;
using SourceCallWalk::described;
using SourceCallWalk::lex;
using SourceCallWalk::literalText;

/// One translation call's text with what fills its places.
struct CountedText
{
    QString file;
    int line = 0;
    QString text;
    /// The place (%1 ...) that holds a count, and what fills it.
    QString place;
    QString value;

    QString describe() const
    {
        return QStringLiteral("%1:%2: \"%3\" (%4: %5)").arg(file).arg(line).arg(text, place, value);
    }
};

/// Whether the arguments @p values of one arg() call fill one place with a formatted number (width, format, precision).
bool isOneFormattedNumber(const QStringList &values)
{
    static const QRegularExpression format(QString::fromLatin1("^(?:-?\\d+|'.'|QLatin1Char\\(.*\\)|QChar\\(.*\\))$"));
    return values.size() > 1 && format.match(values.at(1)).hasMatch();
}

/// Whether @p value, what fills a place, is a count: the size of a list, or a value named a count.
bool isCountValue(const QString &value)
{
    static const QRegularExpression count(QString::fromLatin1("\\.\\s*(?:size|count|length)\\b|\\b\\w*[Cc]ount\\b"));
    return count.match(value).hasMatch();
}

/// Whether @p text says that its place @p place holds a count of the things the program counts.
bool readsAsCount(const QString &text, const QString &place)
{
    static const QString things = QStringLiteral(
        "(?:waypoints?|tracks?|routes?|files?|maps?|points?|entries|entry|results?|styles?|overlays?|"
        "categor(?:y|ies)|icons?|segments?|items?|products?|markers?|services?|devices?|sensors?|tiles?|"
        "photos?|notes?|downloads?|requests?)");
    static const QString adjectives =
        QStringLiteral("(?:checked|selected|missing|new|other|remaining|downloaded|stored|loaded|open|opened)");
    const QString at = QRegularExpression::escape(place) + QStringLiteral("(?!\\d)");
    const QRegularExpression counted(QStringLiteral("%1\\s+(?:%2\\s+)?%3\\b|%1\\s+more\\b|"
                                                    "\\b(?:number of|remaining)\\s+\\w+(?:\\s+\\w+)?\\s*:\\s*%1")
                                         .arg(at, adjectives, things),
                                     QRegularExpression::CaseInsensitiveOption);
    return counted.match(text).hasMatch();
}

/// One translation call of a source: its text, the line it starts on and the offset after its ")".
struct TranslationCall
{
    QString text;
    int line = 0;
    int end = 0;
};

/**
 * The translation calls (qsTr, qsTranslate, tr, translate) of @p source with
 * a literal text, in order; @p code and @p blanked get the source as lex()
 * gives it.
 */
QList<TranslationCall> translationCalls(const QString &source, QString *code, QString *blanked)
{
    static const QRegularExpression call(QString::fromLatin1("\\b(qsTr|qsTranslate|tr|translate)\\s*\\("));
    lex(source, code, blanked);
    QList<TranslationCall> calls;
    for (auto matches = call.globalMatch(*blanked); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const bool withContext = match.captured(1).endsWith(QLatin1String("ranslate"));
        int close = 0;
        const QList<QPair<int, int>> args = arguments(*blanked, match.capturedEnd() - 1, &close);
        const int textIndex = withContext ? 1 : 0;
        if (args.size() <= textIndex)
            continue;
        const QString text = literalText(*code, *blanked, args.at(textIndex));
        if (text.isNull())
            continue;
        calls.append({text, source.leftRef(match.capturedStart()).count(QLatin1Char('\n')) + 1, close + 1});
    }
    return calls;
}

/// The translated texts of @p source (a file named @p file) whose count is filled in with arg(); @p texts counts those with places.
QList<CountedText> countsWithoutPluralForm(const QString &file, const QString &source, int *texts = nullptr)
{
    static const QRegularExpression argCall(QString::fromLatin1("^\\s*\\.\\s*arg\\s*\\("));
    static const QRegularExpression placeMark(QString::fromLatin1("%L?([1-9])"));
    QString code;
    QString blanked;
    QList<CountedText> found;
    for (const TranslationCall &call : translationCalls(source, &code, &blanked)) {
        const QString &text = call.text;
        QList<int> places;
        auto marks = placeMark.globalMatch(text);
        while (marks.hasNext()) {
            const int number = marks.next().captured(1).toInt();
            if (!places.contains(number))
                places.append(number);
        }
        if (places.isEmpty())
            continue;
        std::sort(places.begin(), places.end());
        if (texts)
            ++*texts;
        // What fills the places, lowest place first, from the arg() calls that follow.
        QStringList values;
        int at = call.end;
        int close = 0;
        for (QRegularExpressionMatch next = argCall.match(blanked.mid(at)); next.hasMatch();
             next = argCall.match(blanked.mid(at))) {
            QStringList filled;
            for (const auto &range : arguments(blanked, at + next.capturedEnd() - 1, &close))
                filled.append(code.mid(range.first, range.second - range.first).trimmed());
            values += isOneFormattedNumber(filled) ? filled.mid(0, 1) : filled;
            at = close + 1;
        }
        for (int index = 0; index < places.size(); ++index) {
            const QString place = QStringLiteral("%%1").arg(places.at(index));
            const QString value = values.value(index);
            if (isCountValue(value) || readsAsCount(text, place))
                found.append({file, call.line, text, place, value});
        }
    }
    return found;
}

/**
 * The counts of a translated text that are not written in the interface
 * language's notation: its count %n, which takes it only as %Ln ("1,011",
 * "1.011"), and a second count beside it, "%1 of %Ln", only as %L1.
 */
QStringList countMarksWithoutNotation(const QString &text)
{
    static const QRegularExpression marks(QString::fromLatin1("%n|%[1-9](?=\\s+of\\s+%L?n)"));
    QStringList found;
    for (auto match = marks.globalMatch(text); match.hasNext();)
        found << match.next().captured(0);
    return found;
}

/// The translated texts of @p source (a file named @p file) with a count not written in the language's notation.
QList<CountedText> countsWithoutNotation(const QString &file, const QString &source)
{
    QString code;
    QString blanked;
    QList<CountedText> found;
    for (const TranslationCall &call : translationCalls(source, &code, &blanked)) {
        for (const QString &mark : countMarksWithoutNotation(call.text))
            found.append({file, call.line, call.text, mark, QStringLiteral("without L")});
    }
    return found;
}

/// The program's QML and C++ sources below @p root, each with its path from the project ("src/...").
QList<QPair<QString, QString>> programSources(const QString &root)
{
    QDirIterator entries(root, {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
    QList<QPair<QString, QString>> sources;
    while (entries.hasNext()) {
        QFile file(entries.next());
        if (file.open(QIODevice::ReadOnly))
            sources.append({QStringLiteral("src/") + QDir(root).relativeFilePath(file.fileName()),
                            QString::fromUtf8(file.readAll())});
    }
    return sources;
}

} // namespace

class TestCountedTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckFindsCounts_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("a count of checked things")
            << QStringLiteral("text: qsTr(\"Delete the %1 checked waypoints?\").arg(page.checkedCount)")
            << QStringList{QStringLiteral("x:1: \"Delete the %1 checked waypoints?\" (%1: page.checkedCount)")};
        QTest::newRow("its plural form")
            << QStringLiteral("text: qsTr(\"Delete the %n checked waypoint(s)?\", \"\", page.checkedCount)")
            << QStringList();
        QTest::newRow("more, the second of two")
            << QStringLiteral("names = tr(\"%1 and %2 more\").arg(names).arg(missing.size() - shown);")
            << QStringList{QStringLiteral("x:1: \"%1 and %2 more\" (%2: missing.size() - shown)")};
        QTest::newRow("a list's length in QML")
            << QStringLiteral("files = qsTr(\"%1 and %2 more\")\n    .arg(files)\n    .arg(heightFiles.length - shown)")
            << QStringList{QStringLiteral("x:1: \"%1 and %2 more\" (%2: heightFiles.length - shown)")};
        QTest::newRow("told by the text, over lines")
            << QStringLiteral("emit failed(tr(\"Only two to 50 points are allowed (current \"\n"
                              "               \"number of points: %1).\")\n               .arg(coordinates.size()));")
            << QStringList{QStringLiteral("x:1: \"Only two to 50 points are allowed (current number of points: %1).\""
                                          " (%1: coordinates.size())")};
        QTest::newRow("remaining things")
            << QStringLiteral("tr(\"Downloading (remaining files: %1)\").arg(m_missing.size())")
            << QStringList{QStringLiteral("x:1: \"Downloading (remaining files: %1)\" (%1: m_missing.size())")};
        QTest::newRow("things after the place, whatever fills it")
            << QStringLiteral("QCoreApplication::translate(\"Page\", \"%1 tracks imported\").arg(imported)")
            << QStringList{QStringLiteral("x:1: \"%1 tracks imported\" (%1: imported)")};
        QTest::newRow("a second count beside the %n")
            << QStringLiteral("tr(\"The altitudes of %1 of %n point(s) were updated.\", \"\", points).arg(written)")
            << QStringList();
        QTest::newRow("a name beside the %n")
            << QStringLiteral("tr(\"The route of %1 has more than %n point(s).\", \"\", limit).arg(name())")
            << QStringList();
        QTest::newRow("sizes, durations, a percentage, a version")
            << QStringLiteral("tr(\"%1 bytes arrived of the %2 the server announced\").arg(size).arg(stated);\n"
                              "tr(\"The answer of %1 is larger than %2.\").arg(address, locale.formattedDataSize(n));\n"
                              "tr(\"No answer from %1 within %2 seconds.\").arg(address).arg(timeout / 1000.0);\n"
                              "qsTr(\"Version %1, %2% done\").arg(model.version).arg(progress * 100)")
            << QStringList();
        QTest::newRow("a formatted number, positions, an ordinal")
            << QStringLiteral("tr(\"Altitude: %1%2\").arg(height, 0, 'f', 1).arg(unit);\n"
                              "tr(\"Line %1, column %2: %3\").arg(line).arg(column).arg(error);\n"
                              "qsTr(\"Field %1\").arg(fieldChoice.cell + 1)")
            << QStringList();
        QTest::newRow("in a comment, or no text")
            << QStringLiteral("// tr(\"%1 files\").arg(list.size())\n/* qsTr(\"%1 maps\").arg(n) */\n"
                              "tr(name).arg(list.count()); attr(\"%1 files\").arg(n)")
            << QStringList();
    }

    void theCheckFindsCounts()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(countsWithoutPluralForm(QStringLiteral("x"), source)), found);
    }

    void everyCountTakesThePluralForm()
    {
        const QList<QPair<QString, QString>> sources = programSources(QStringLiteral(OMBRELIN_SOURCE_DIR));
        int texts = 0;
        QList<CountedText> found;
        for (const auto &[file, source] : sources)
            found += countsWithoutPluralForm(file, source, &texts);
        // The walk reads the program's QML and C++, and its texts with places by the dozen.
        QVERIFY2(sources.size() > 300, qPrintable(QString::number(sources.size())));
        QVERIFY2(texts > 60, qPrintable(QString::number(texts)));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("counts filled in without the %n plural form:\n")
                                             + described(found).join(QLatin1Char('\n'))));
    }

    void theCheckFindsCountsOutOfTheLanguagesNotation_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("a plural count")
            << QStringLiteral("text: qsTr(\"Delete the %n checked waypoint(s)?\", \"\", page.checkedCount)")
            << QStringList{QStringLiteral("x:1: \"Delete the %n checked waypoint(s)?\" (%n: without L)")};
        QTest::newRow("in the language's notation")
            << QStringLiteral("tr(\"Delete the %Ln checked waypoint(s)?\", \"\", count);\n"
                              "tr(\"The altitudes of %L1 of %Ln point(s) were updated.\", \"\", points).arg(written)")
            << QStringList();
        QTest::newRow("a second count beside it, over lines")
            << QStringLiteral("QString text =\n    tr(\"The altitudes of %1 of \"\n       \"%Ln point(s) were updated.\", \"\", n);")
            << QStringList{QStringLiteral("x:2: \"The altitudes of %1 of %Ln point(s) were updated.\" (%1: without L)")};
        QTest::newRow("names, sizes and positions beside it")
            << QStringLiteral("tr(\"The route of %1 has more than %Ln point(s).\", \"\", n).arg(name);\n"
                              "tr(\"Line %1, column %2\").arg(line).arg(column)")
            << QStringList();
    }

    void theCheckFindsCountsOutOfTheLanguagesNotation()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(countsWithoutNotation(QStringLiteral("x"), source)), found);
    }

    // "1,011" among English texts and "1.011" among German ones: every count
    // a translation fills in is written in the interface language's notation.
    void everyCountIsWrittenInTheLanguagesNotation()
    {
        QList<CountedText> found;
        int counted = 0;
        for (const auto &[file, source] : programSources(QStringLiteral(OMBRELIN_SOURCE_DIR))) {
            found += countsWithoutNotation(file, source);
            counted += source.count(QStringLiteral("%Ln"));
        }
        QVERIFY2(counted > 10, qPrintable(QString::number(counted)));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("counts not written in the language's notation (%Ln, %L1):\n")
                                             + described(found).join(QLatin1Char('\n'))));
    }

    // The catalogues keep each count in its notation, in every plural form.
    void everyTranslationKeepsTheNotationOfItsCounts()
    {
        int messages = 0;
        QStringList found;
        for (const char *name : {"ombrelin_de.ts", "ombrelin_en.ts"}) {
            QFile file(QStringLiteral(OMBRELIN_SOURCE_DIR "/settings/translations/") + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            QXmlStreamReader xml(&file);
            QString source;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                const QStringRef element = xml.name();
                if (element != QLatin1String("source") && element != QLatin1String("translation")
                    && element != QLatin1String("numerusform"))
                    continue;
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (element == QLatin1String("source")) {
                    source = text;
                    messages += source.contains(QStringLiteral("%Ln")) ? 1 : 0;
                    continue;
                }
                static const QRegularExpression plainMark(QString::fromLatin1("%[n1-9]"));
                for (auto marks = plainMark.globalMatch(text); marks.hasNext();) {
                    const QString mark = marks.next().captured(0);
                    if (source.contains(QLatin1String("%L") + mark.mid(1)))
                        found << QStringLiteral("%1: \"%2\" (%3) for \"%4\"").arg(QLatin1String(name), text, mark, source);
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        }
        QVERIFY2(messages > 20, qPrintable(QString::number(messages)));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("translations that write a count otherwise than their source:\n")
                                             + found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestCountedTexts)
#include "tst_countedtexts.moc"
