// Walks every QML file of the interface, as the program ships it, for texts
// that a user reads but no translation reaches: a string literal with
// letters shown through a text property (text, title, placeholderText, a
// label, the entries of a model...) outside qsTr(). Such a text never
// enters the catalogue, so neither the build's catalogue check nor a window
// test in German notices it; this walk does. What must stay literal (the
// program's name, notations, units that read the same in every language)
// is allowed by name below.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

using QmlSourceWalk::Element;

/// Texts that read the same in every language, each with the reason.
const QHash<QString, QString> &literalTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("Ombrelin"), QStringLiteral("the program's name")},
        {QStringLiteral("#rrggbb"), QStringLiteral("the notation of a colour the field takes")},
        {QStringLiteral("MB"), QStringLiteral("a unit symbol")},
    };
    return texts;
}

/// The calls whose string arguments go into the catalogue.
const QRegularExpression &translationCall()
{
    static const QRegularExpression calls(QString::fromLatin1(
        "\\b(?:qsTr|qsTranslate|qsTrId|QT_TR_NOOP|QT_TRANSLATE_NOOP|QT_TRID_NOOP)\\s*\\("));
    return calls;
}

/// Whether a property named @p name shows its value as text: its last part names a text, a label, a title...
bool namesShownText(const QString &name)
{
    static const QRegularExpression shown(QString::fromLatin1(
        "(?:^|[a-z])(?:[Tt]ext|[Ll]abel|[Tt]itle|[Mm]essage|[Hh]eading|[Cc]aption|[Dd]escription|[Ss]ection)$"));
    static const QStringList models{QStringLiteral("model")};
    const QString last = name.section(QLatin1Char('.'), -1);
    return models.contains(last) || shown.match(last).hasMatch();
}

/// @p literal (with its quotes) as the text it stands for: escapes decoded.
QString decoded(const QString &literal)
{
    const QString body = literal.mid(1, literal.size() - 2);
    QString text;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c != QLatin1Char('\\') || i + 1 == body.size()) {
            text += c;
            continue;
        }
        const QChar next = body.at(++i);
        if (next == QLatin1Char('u') && i + 4 < body.size()) {
            text += QChar(body.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else if (next == QLatin1Char('n') || next == QLatin1Char('t')) {
            text += QLatin1Char(' ');
        } else {
            text += next;
        }
    }
    return text;
}

/// Whether @p text has words for a reader: letters outside markup, entities and placeholders.
bool hasWords(QString text)
{
    static const QRegularExpression notWords(QString::fromLatin1("<[^>]*>|&#?\\w+;|%L?\\d+|%L?n"));
    text.remove(notWords);
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

/// The identifier that ends just before @p end in @p code (after spaces), or an empty one.
QString identifierBefore(const QString &code, int end)
{
    int i = end;
    while (i > 0 && code.at(i - 1).isSpace())
        --i;
    const int last = i;
    while (i > 0 && (code.at(i - 1).isLetterOrNumber() || code.at(i - 1) == QLatin1Char('_')))
        --i;
    return code.mid(i, last - i);
}

/// The first character at or after @p from that is no space, or a null one.
QChar nextCharacter(const QString &code, int from)
{
    for (int i = from; i < code.size(); ++i) {
        if (!code.at(i).isSpace())
            return code.at(i);
    }
    return QChar();
}

/// The position of the last character before @p end that is no space, or -1.
int previousPosition(const QString &code, int end)
{
    for (int i = end - 1; i >= 0; --i) {
        if (!code.at(i).isSpace())
            return i;
    }
    return -1;
}

/// How a string literal in an expression is used.
enum class Use {
    Shown, ///< it reaches the user: a text
    Data, ///< a key, a compared value, an argument, an index
    AsTheBinding, ///< shown if the binding holding it is
};

/**
 * How the string literal at [@p begin, @p end) of @p expression is used
 * (@p code: the expression with its strings blanked), read from what stands around it: the bracket
 * it is in, the operator before it and the character after it.
 */
Use useOf(const QString &expression, const QString &code, int begin, int end)
{
    QList<int> brackets;
    for (int i = 0; i < begin; ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            brackets.append(i);
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && !brackets.isEmpty())
            brackets.removeLast();
    }
    const int previous = previousPosition(code, begin);
    const QChar before = previous >= 0 ? code.at(previous) : QChar();
    const QChar after = nextCharacter(code, end);
    const QString afterTwo = code.mid(end).trimmed().left(2);

    // Compared: the other side of ==, !=, === or !==.
    if (afterTwo == QLatin1String("==") || afterTwo == QLatin1String("!="))
        return Use::Data;
    if (before == QLatin1Char('=') && previous > 0
        && QStringLiteral("=!<>").contains(code.at(previous - 1)))
        return Use::Data;
    if (identifierBefore(code, begin) == QLatin1String("case"))
        return Use::Data;
    // Assigned: to a property that shows it or to something else.
    if (before == QLatin1Char('=')) {
        int target = previous;
        if (target > 0 && code.at(target - 1) == QLatin1Char('+'))
            --target;
        return namesShownText(identifierBefore(code, target)) ? Use::Shown : Use::Data;
    }

    const int open = brackets.isEmpty() ? -1 : brackets.last();
    const QChar bracket = open >= 0 ? code.at(open) : QChar();
    if (bracket == QLatin1Char('{')) {
        // A key of an object, or its value, shown when its key names a text.
        if (after == QLatin1Char(':') && (before == QLatin1Char('{') || before == QLatin1Char(',')))
            return Use::Data;
        if (before == QLatin1Char(':')) {
            QString key = identifierBefore(code, previous);
            const int keyEnd = previousPosition(code, previous);
            if (key.isEmpty() && keyEnd > 0 && (code.at(keyEnd) == QLatin1Char('"') || code.at(keyEnd) == QLatin1Char('\''))) {
                // A quoted key: its text is blanked in the code, not in the expression.
                const int keyStart = code.lastIndexOf(code.at(keyEnd), keyEnd - 1);
                key = expression.mid(keyStart + 1, keyEnd - keyStart - 1);
            }
            return namesShownText(key) ? Use::Shown : Use::Data;
        }
        return identifierBefore(code, begin) == QLatin1String("return") ? Use::AsTheBinding : Use::Data;
    }
    if (bracket == QLatin1Char('[')) {
        // An index, or an entry of an array.
        const int beforeOpen = previousPosition(code, open);
        const QChar indexed = beforeOpen >= 0 ? code.at(beforeOpen) : QChar();
        return indexed.isLetterOrNumber() || indexed == QLatin1Char('_') || indexed == QLatin1Char(')')
                || indexed == QLatin1Char(']')
            ? Use::Data
            : Use::AsTheBinding;
    }
    if (bracket == QLatin1Char('(')) {
        // An argument of a call, or a part of a grouping; .arg() puts its argument into a text.
        const QString called = identifierBefore(code, open);
        if (called.isEmpty() || called == QLatin1String("return"))
            return Use::AsTheBinding;
        return called == QLatin1String("arg") ? Use::AsTheBinding : Use::Data;
    }
    return Use::AsTheBinding;
}

/// One text found: where, in which binding, and the literal as written.
struct Finding
{
    QString file;
    int line;
    QString binding;
    QString literal;

    /// "src/qml/FILE:LINE: BINDING: LITERAL", the file named as in the source tree.
    QString describe() const
    {
        QString source = file;
        if (source.startsWith(QLatin1String(":/qml/")))
            source.replace(0, 1, QStringLiteral("src"));
        return QStringLiteral("%1:%2: %3: %4").arg(source).arg(line).arg(binding, literal);
    }
};

/**
 * The string literals with words of @p elements that a user reads without
 * a translation: outside every translation call, used as a shown text, and
 * not one of the literalTexts().
 */
QList<Finding> untranslatedTexts(const QList<Element> &elements)
{
    QList<Finding> findings;
    for (const Element &element : elements) {
        for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
            const QString &expression = binding.value();
            const QString code = QmlSourceWalk::blankedStrings(expression);
            // The stretches inside translation calls: their texts are in the catalogue.
            QList<QPair<int, int>> translated;
            auto calls = translationCall().globalMatch(code);
            while (calls.hasNext()) {
                const QRegularExpressionMatch call = calls.next();
                int depth = 0;
                int end = call.capturedEnd() - 1;
                for (; end < code.size(); ++end) {
                    depth += code.at(end) == QLatin1Char('(') ? 1 : code.at(end) == QLatin1Char(')') ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                translated.append({call.capturedStart(), end});
            }
            static const QRegularExpression handler(QString::fromLatin1("(?:^|\\.)on[A-Z]\\w*$"));
            const bool shownBinding = namesShownText(binding.key()) && !handler.match(binding.key()).hasMatch();
            auto literals = QmlSourceWalk::stringLiterals().globalMatch(expression);
            while (literals.hasNext()) {
                const QRegularExpressionMatch literal = literals.next();
                const int begin = literal.capturedStart();
                if (std::any_of(translated.cbegin(), translated.cend(),
                                [begin](const QPair<int, int> &call) { return begin > call.first && begin < call.second; }))
                    continue;
                const QString text = decoded(literal.captured());
                if (!hasWords(text) || literalTexts().contains(text.trimmed()))
                    continue;
                const Use use = useOf(expression, code, begin, literal.capturedEnd());
                if (use == Use::Shown || (use == Use::AsTheBinding && shownBinding))
                    findings.append({element.file, element.lineOf(binding.key(), begin), binding.key(),
                                     literal.captured()});
            }
        }
    }
    std::sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return std::make_pair(a.file, a.line) < std::make_pair(b.file, b.line);
    });
    return findings;
}

QStringList described(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(finding.describe());
    return lines;
}

} // namespace

class TestQmlTranslatedTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWalkFindsBareTexts_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        const auto in = [](const QString &body) { return QStringLiteral("Item {\n%1\n}\n").arg(body); };
        QTest::newRow("label") << in(QStringLiteral("Label { text: \"Plain\" }"))
                               << QStringList{QStringLiteral("x.qml:2: text: \"Plain\"")};
        QTest::newRow("translated")
            << in(QStringLiteral("Label {\ntext: qsTr(\"Fine\") + GlobalSettings.emptyString\n"
                                 "title: qsTr(\"Fine\", \"with a comment\")\n}"))
            << QStringList();
        QTest::newRow("glyph, number, markup") << in(QStringLiteral("Label {\ntext: ok ? \"\\u2713\" : \"\"\n"
                                                                    "title: \"<b>\" + count + \" (%1)</b>\"\n}"))
                                               << QStringList();
        QTest::newRow("ternary over two lines")
            << in(QStringLiteral("Button {\ntext: recording\n? qsTr(\"Stop\")\n: \"Start\"\n}"))
            << QStringList{QStringLiteral("x.qml:5: text: \"Start\"")};
        QTest::newRow("keys and comparisons")
            << in(QStringLiteral("Label {\ntext: mode === \"left\" ? qsTr(\"A\") : names[\"right\"]"
                                 " + GlobalMapHandler.textOf(\"key\")\n}"))
            << QStringList();
        QTest::newRow("model entries")
            << in(QStringLiteral("ComboBox {\nmodel: [\"One\", qsTr(\"Two\"),\n"
                                 "{\"property\": \"avoidFerry\", \"text\": QT_TR_NOOP(\"ferries\")},\n"
                                 "{key: \"tollRoads\", text: \"toll roads\"}]\n}"))
            << QStringList{QStringLiteral("x.qml:3: model: \"One\""),
                           QStringLiteral("x.qml:5: model: \"toll roads\"")};
        QTest::newRow("declared property") << in(QStringLiteral("readonly property string heading: \"Hello\"\n"
                                                                "property string dateFormat: \"yyyy-MM-dd\""))
                                           << QStringList{QStringLiteral("x.qml:2: heading: \"Hello\"")};
        QTest::newRow("handler") << in(QStringLiteral("Button {\nonClicked: {\nstatus.text = \"Done\"\n"
                                                      "stack.push(page, {title: \"Bare\", kind: \"data\"})\n}\n}"))
                                 << QStringList{QStringLiteral("x.qml:4: onClicked: \"Done\""),
                                                QStringLiteral("x.qml:5: onClicked: \"Bare\"")};
        QTest::newRow("function") << in(QStringLiteral("function finish(done) {\nif (done)\nstatus.text = \"Done\"\n"
                                                       "return done ? \"finished\" : qsTr(\"Open\")\n}"))
                                  << QStringList{QStringLiteral("x.qml:4: function finish: \"Done\"")};
        QTest::newRow("argument of a text")
            << in(QStringLiteral("Label { text: qsTr(\"%1 found\").arg(\"Nothing\") }"))
            << QStringList{QStringLiteral("x.qml:2: text: \"Nothing\"")};
        QTest::newRow("allowed") << in(QStringLiteral("ApplicationWindow { title: \"Ombrelin\" }"))
                                 << QStringList();
    }

    void theWalkFindsBareTexts()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(untranslatedTexts(QmlSourceWalk::elementsOf(QStringLiteral("x.qml"), source))), found);
    }

    void everyShownTextIsTranslated()
    {
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        // The walk reads the shown texts the interface has, translated ones by the hundred.
        int translated = 0;
        for (const Element &element : elements) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding)
                translated += namesShownText(binding.key()) && binding.value().contains(QLatin1String("qsTr("));
        }
        QVERIFY2(translated > 300, qPrintable(QString::number(translated)));

        const QStringList found = described(untranslatedTexts(elements));
        QVERIFY2(found.isEmpty(),
                 qPrintable(QStringLiteral("texts shown without qsTr(), so without a translation:\n")
                            + found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlTranslatedTexts)
#include "tst_qmltranslatedtexts.moc"
