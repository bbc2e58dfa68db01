// Walks every QML file of the interface, as the program ships it, for the
// items that show texts: a Text or Label shows its text as plain text unless
// the text is the program's own (string literals, qsTr() texts, glyphs), and
// no control whose label reads markup (check boxes, delegates, menu entries,
// buttons) is given the data of a model. Names, descriptions and messages
// come from files and servers: read as markup, an <img> in one of them would
// make the window fetch any address.

#include <OmbrelinQmlResources.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

/// One element of a QML document: its type, where it starts and its property bindings.
struct Element
{
    QString type;
    QString file;
    int line = 0;
    QHash<QString, QString> bindings;

    QString where() const { return QStringLiteral("%1:%2 (%3)").arg(file).arg(line).arg(type); }
};

/// @p line without its comment, with the contents of its string literals kept.
QString withoutComment(const QString &line)
{
    QChar quote;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (line.midRef(i, 2) == QLatin1String("//")) {
            return line.left(i);
        }
    }
    return line;
}

/// The string literals of QML, in double or single quotes.
const QRegularExpression &stringLiterals()
{
    static const QRegularExpression strings(QString::fromLatin1("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'"));
    return strings;
}

/// @p text with every string literal emptied, so that braces and brackets in texts do not count.
QString withoutStrings(QString text)
{
    return text.replace(stringLiterals(), QStringLiteral("\"\""));
}

/// How many more opening than closing parentheses, brackets and braces @p text has.
int openBrackets(const QString &text)
{
    const QString code = withoutStrings(text);
    int open = 0;
    for (const QChar c : code) {
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++open;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --open;
    }
    return open;
}

/// The elements of the QML document @p source, nested ones included.
QList<Element> elementsOf(const QString &file, const QString &source)
{
    static const QRegularExpression elementStart(QString::fromLatin1("^(?:([\\w.]+)\\s*:\\s*)?([A-Z][\\w.]*)\\s*\\{(.*)$"));
    static const QRegularExpression binding(QString::fromLatin1("^(\\w+)\\s*:\\s*(.*)$"));
    static const QRegularExpression inlineBinding(QString::fromLatin1("(\\w+)\\s*:\\s*([^;}]*)"));
    static const QRegularExpression continues(QString::fromLatin1("(\\+|\\?|:|&&|\\|\\||,)\\s*$"));
    static const QRegularExpression continuation(QString::fromLatin1("^\\s*(\\?|:|\\+|\\.)"));

    QStringList lines;
    for (const QString &line : source.split(QLatin1Char('\n')))
        lines.append(withoutComment(line).trimmed());
    QList<Element> elements;
    QList<int> open; // indexes into elements; -1 for a brace that opens no element
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString code = withoutStrings(line);
        if (const QRegularExpressionMatch start = elementStart.match(code); start.hasMatch()) {
            Element element{start.captured(2), file, i + 1, {}};
            // An element that is the value of its parent's property ("contentItem: Text {").
            if (!start.captured(1).isEmpty() && !open.isEmpty() && open.last() >= 0)
                elements[open.last()].bindings.insert(start.captured(1), element.type);
            if (openBrackets(start.captured(3)) < 0) {
                // The whole element on one line; its texts emptied, so that a brace in one ends nothing.
                auto bindings = inlineBinding.globalMatch(start.captured(3));
                while (bindings.hasNext()) {
                    const QRegularExpressionMatch match = bindings.next();
                    element.bindings.insert(match.captured(1), match.captured(2).trimmed());
                }
                elements.append(element);
            } else {
                elements.append(element);
                open.append(elements.size() - 1);
            }
            continue;
        }
        if (const QRegularExpressionMatch match = binding.match(line); match.hasMatch() && !open.isEmpty()) {
            QString expression = match.captured(2);
            while (i + 1 < lines.size()
                   && (openBrackets(expression) > 0 || continues.match(expression).hasMatch()
                       || continuation.match(lines.at(i + 1)).hasMatch()))
                expression += QLatin1Char(' ') + lines.at(++i);
            if (open.last() >= 0)
                elements[open.last()].bindings.insert(match.captured(1), expression);
            continue;
        }
        for (int depth = openBrackets(code); depth > 0; --depth)
            open.append(-1);
        for (int depth = openBrackets(code); depth < 0 && !open.isEmpty(); ++depth)
            open.removeLast();
    }
    return elements;
}

/// Whether @p expression is made only of the program's own texts: string literals, qsTr() texts and glyphs.
bool isOwnText(const QString &expression)
{
    static const QRegularExpression translated(QString::fromLatin1("\\bqsTr\\(\\s*S\\s*\\)"));
    static const QRegularExpression glyphs(QString::fromLatin1("\\bGlyphs\\.\\w+"));
    static const QRegularExpression rest(QString::fromLatin1("[S+()\\s]"));
    QString text = expression;
    text.replace(stringLiterals(), QStringLiteral("S"));
    text.replace(translated, QStringLiteral("S"));
    text.replace(QLatin1String("GlobalSettings.emptyString"), QLatin1String("S"));
    text.replace(glyphs, QStringLiteral("S"));
    return text.remove(rest).isEmpty();
}

/// Whether @p expression hands data of a model (its roles, modelData, a section) to a label, outside qsTr().
bool carriesModelData(const QString &expression)
{
    static const QRegularExpression translated(QString::fromLatin1("\\bqsTr\\([^()]*\\)"));
    static const QRegularExpression modelData(QString::fromLatin1("\\bmodel\\.|\\bmodelData\\b|\\bsection\\b"));
    QString text = expression;
    return modelData.match(text.remove(translated)).hasMatch();
}

/// The texts of the program's own menu: keys of its entries, turned into qsTr() texts.
bool isOwnMenuEntry(const Element &element)
{
    return element.type == QLatin1String("MenuItem")
        && element.bindings.value(QStringLiteral("text")) == QLatin1String("page.entryText(modelData)");
}

} // namespace

class TestQmlPlainText : public QObject
{
    Q_OBJECT

    QList<Element> m_elements;

private Q_SLOTS:
    void initTestCase()
    {
        initOmbrelinQmlResources();
        QDirIterator files(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_elements += elementsOf(file.fileName(), QString::fromUtf8(file.readAll()));
            ++count;
        }
        QVERIFY2(count > 50, "the interface's QML files are found");
    }

    void theWalkSeesTheTexts()
    {
        // The walk reads what it should: the labels, the result rows of the search page, the rules' cases.
        int texts = 0;
        for (const Element &element : qAsConst(m_elements))
            texts += element.type == QLatin1String("Text") || element.type == QLatin1String("Label");
        QVERIFY2(texts > 100, qPrintable(QString::number(texts)));
        bool searchRow = false;
        for (const Element &element : qAsConst(m_elements)) {
            if (element.file.endsWith(QLatin1String("SearchPage.qml"))
                && element.bindings.value(QStringLiteral("text")) == QLatin1String("model.name"))
                searchRow = element.bindings.value(QStringLiteral("textFormat")) == QLatin1String("Text.PlainText");
        }
        QVERIFY(searchRow);
        QVERIFY(isOwnText(QString::fromLatin1("qsTr(\"Results\") + GlobalSettings.emptyString")));
        QVERIFY(isOwnText(QString::fromLatin1("\"<a href=\\\"x\\\">\" + qsTr(\"Link\") + \"</a>\"")));
        QVERIFY(!isOwnText(QStringLiteral("model.name")));
        QVERIFY(!isOwnText(QString::fromLatin1("qsTr(\"%1\").arg(model.name)")));
        QVERIFY(carriesModelData(QStringLiteral("row.text + modelData")));
        QVERIFY(!carriesModelData(QStringLiteral("qsTr(modelData.text) + GlobalSettings.emptyString")));
    }

    void textsFromOutsideArePlain()
    {
        QStringList markup;
        for (const Element &element : qAsConst(m_elements)) {
            if (element.type != QLatin1String("Text") && element.type != QLatin1String("Label"))
                continue;
            const QString format = element.bindings.value(QStringLiteral("textFormat"));
            const bool own = element.bindings.contains(QStringLiteral("text"))
                && isOwnText(element.bindings.value(QStringLiteral("text")));
            // Markup is for the program's own texts only; everything else declares plain text.
            if (format.isEmpty() ? !own : format != QLatin1String("Text.PlainText") && !own)
                markup.append(element.where() + QStringLiteral(": ") + element.bindings.value(QStringLiteral("text")));
        }
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QLatin1Char('\n'))));
    }

    void controlsGetNoModelData()
    {
        static const QStringList controls{
            QStringLiteral("CheckBox"),      QStringLiteral("RadioButton"),    QStringLiteral("Switch"),
            QStringLiteral("ItemDelegate"),  QStringLiteral("CheckDelegate"),  QStringLiteral("RadioDelegate"),
            QStringLiteral("SwitchDelegate"), QStringLiteral("SwipeDelegate"), QStringLiteral("MenuItem"),
            QStringLiteral("Button"),        QStringLiteral("ToolButton"),     QStringLiteral("RoundButton"),
            QStringLiteral("TabButton"),     QStringLiteral("DelayButton"),    QStringLiteral("ToolTip")};
        QStringList markup;
        for (const Element &element : qAsConst(m_elements)) {
            // A control with a plain label of its own shows its text through it.
            if (!controls.contains(element.type) || element.bindings.contains(QStringLiteral("contentItem"))
                || isOwnMenuEntry(element))
                continue;
            const QString text = element.bindings.value(QStringLiteral("text"));
            if (carriesModelData(text))
                markup.append(element.where() + QStringLiteral(": ") + text);
        }
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlPlainText)
#include "tst_qmlplaintext.moc"
