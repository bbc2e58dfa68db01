#pragma once

#include "CheckedCalls.h"

#include <OmbrelinQmlResources.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>

#include <algorithm>

/**
 * A walk of the interface's QML files as the program ships them, for checks
 * that read the sources: every element with its type, where it starts and
 * its property bindings. A binding's expression is joined from all the
 * lines it spans; property declarations with a value count as bindings, a
 * function as the binding "function NAME" of its parameters and body, and
 * dotted names ("ToolTip.text", "Component.onCompleted") keep their dots.
 */
namespace QmlSourceWalk {

/// One element of a QML document: its type, where it starts and its property bindings.
struct Element
{
    QString type;
    QString file;
    int line = 0;
    QHash<QString, QString> bindings;
    /// Per binding: the line each piece of its expression came from, as (offset in the expression, line).
    QHash<QString, QVector<QPair<int, int>>> lines;

    QString where() const { return QStringLiteral("%1:%2 (%3)").arg(file).arg(line).arg(type); }

    /// The line of the file that holds @p offset of the expression of @p binding.
    int lineOf(const QString &binding, int offset) const
    {
        int found = line;
        for (const auto &piece : lines.value(binding)) {
            if (piece.first > offset)
                break;
            found = piece.second;
        }
        return found;
    }
};

/// @p line without its comment, with the contents of its string literals kept.
inline QString withoutComment(const QString &line)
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
inline const QRegularExpression &stringLiterals()
{
    static const QRegularExpression strings(QString::fromLatin1("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'"));
    return strings;
}

/// @p text with every string literal emptied, so that braces and brackets in texts do not count.
inline QString withoutStrings(QString text)
{
    return text.replace(stringLiterals(), QStringLiteral("\"\""));
}

/// @p text with the contents of every string literal blanked, its quotes and every offset kept.
inline QString blankedStrings(const QString &text)
{
    QString blanked = text;
    auto literals = stringLiterals().globalMatch(text);
    while (literals.hasNext()) {
        const QRegularExpressionMatch literal = literals.next();
        for (int i = literal.capturedStart() + 1; i < literal.capturedEnd() - 1; ++i)
            blanked[i] = QLatin1Char(' ');
    }
    return blanked;
}

/// How many more opening than closing parentheses, brackets and braces @p text has.
inline int openBrackets(const QString &text)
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

/// @p line with a property declaration's head dropped, so that it reads as the binding it makes.
inline QString asBinding(const QString &line)
{
    static const QRegularExpression declaration(
        QString::fromLatin1("^(?:(?:readonly|default|required)\\s+)*property\\s+[\\w.<>]+\\s+(?=\\w+\\s*:)"));
    return QString(line).remove(declaration);
}

/// The elements of the QML document @p source, nested ones included.
inline QList<Element> elementsOf(const QString &file, const QString &source)
{
    static const QRegularExpression elementStart(QString::fromLatin1("^(?:([\\w.]+)\\s*:\\s*)?([A-Z][\\w.]*)\\s*\\{(.*)$"));
    static const QRegularExpression binding(QString::fromLatin1("^([\\w.]+)\\s*:\\s*(.*)$"));
    // A function reads as a binding named "function NAME" whose expression is its parameters and body.
    static const QRegularExpression function(QString::fromLatin1("^(function\\s+\\w+)\\s*(\\(.*)$"));
    static const QRegularExpression inlineBinding(QString::fromLatin1("(\\w+)\\s*:\\s*([^;}]*)"));
    static const QRegularExpression continues(QString::fromLatin1("(\\+|\\?|:|&&|\\|\\||,)\\s*$"));
    static const QRegularExpression continuation(QString::fromLatin1("^\\s*(\\?|:|\\+|\\.)"));

    QStringList lines;
    for (const QString &line : source.split(QLatin1Char('\n')))
        lines.append(asBinding(withoutComment(line).trimmed()));
    QList<Element> elements;
    QList<int> open; // indexes into elements; -1 for a brace that opens no element
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString code = withoutStrings(line);
        if (const QRegularExpressionMatch start = elementStart.match(code); start.hasMatch()) {
            Element element{start.captured(2), file, i + 1, {}, {}};
            // An element that is the value of its parent's property ("contentItem: Text {").
            if (!start.captured(1).isEmpty() && !open.isEmpty() && open.last() >= 0)
                elements[open.last()].bindings.insert(start.captured(1), element.type);
            if (openBrackets(start.captured(3)) < 0) {
                // The whole element on one line: its bindings read from the line itself, texts kept.
                const QString rest = line.mid(line.indexOf(QLatin1Char('{')) + 1);
                const QString blankedRest = blankedStrings(rest);
                auto bindings = inlineBinding.globalMatch(blankedRest);
                while (bindings.hasNext()) {
                    const QRegularExpressionMatch match = bindings.next();
                    const QString expression = rest.mid(match.capturedStart(2), match.capturedLength(2));
                    element.bindings.insert(match.captured(1), expression.trimmed());
                    element.lines.insert(match.captured(1), {{0, i + 1}});
                }
                elements.append(element);
            } else {
                elements.append(element);
                open.append(elements.size() - 1);
            }
            continue;
        }
        QRegularExpressionMatch match = binding.match(line);
        if (!match.hasMatch())
            match = function.match(line);
        if (match.hasMatch() && !open.isEmpty()) {
            QString expression = match.captured(2);
            QVector<QPair<int, int>> pieces{{0, i + 1}};
            while (i + 1 < lines.size()
                   && (openBrackets(expression) > 0 || continues.match(expression).hasMatch()
                       || continuation.match(lines.at(i + 1)).hasMatch())) {
                expression += QLatin1Char(' ');
                pieces.append({expression.size(), i + 2});
                expression += lines.at(++i);
            }
            if (open.last() >= 0) {
                elements[open.last()].bindings.insert(match.captured(1), expression);
                elements[open.last()].lines.insert(match.captured(1), pieces);
            }
            continue;
        }
        for (int depth = openBrackets(code); depth > 0; --depth)
            open.append(-1);
        for (int depth = openBrackets(code); depth < 0 && !open.isEmpty(); ++depth)
            open.removeLast();
    }
    return elements;
}

/// The elements of every QML file of the interface; @p files counts the files.
inline QList<Element> interfaceElements(int *files)
{
    initOmbrelinQmlResources();
    QDirIterator entries(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    QList<Element> elements;
    *files = 0;
    while (entries.hasNext()) {
        QFile file(entries.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        elements += elementsOf(file.fileName(), QString::fromUtf8(file.readAll()));
        ++*files;
    }
    return elements;
}

/**
 * The elements of every QML file of the interface, walked once for the whole
 * test program; @p files, when given, gets how many files the walk read.
 */
inline const QList<Element> &interfaceElementsWalked(int *files = nullptr)
{
    static int read = 0;
    static const QList<Element> elements = interfaceElements(&read);
    if (files)
        *files = read;
    return elements;
}

/**
 * interfaceElementsWalked(), checked: more than 50 files, or the running test
 * fails (its caller stops through CHECKED()).
 */
inline const QList<Element> &interfaceElementsOnce()
{
    int files = 0;
    const QList<Element> &elements = interfaceElementsWalked(&files);
    QTest::qVerify(files > 50, "files > 50", "the interface's QML files are found", __FILE__, __LINE__);
    return elements;
}

} // namespace QmlSourceWalk
