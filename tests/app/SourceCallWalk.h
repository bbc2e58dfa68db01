#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

/**
 * Reads program sources (C++, QML, JavaScript) as text, for the checks that
 * walk them for calls: comments and the contents of string literals blanked
 * with their offsets kept, a call's arguments, a literal's text.
 */
namespace SourceCallWalk {

/// @p source with its comments blanked and, in @p blanked, the contents of its string literals too; offsets kept.
inline void lex(const QString &source, QString *code, QString *blanked)
{
    *code = source;
    *blanked = source;
    QChar quote;
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\') && i + 1 < source.size()) {
                (*blanked)[i] = (*blanked)[i + 1] = QLatin1Char(' ');
                ++i;
            } else if (c == quote) {
                quote = QChar();
            } else if (c != QLatin1Char('\n')) {
                (*blanked)[i] = QLatin1Char(' ');
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            quote = c;
        } else if (source.midRef(i, 2) == QLatin1String("//")) {
            for (; i < source.size() && source.at(i) != QLatin1Char('\n'); ++i)
                (*code)[i] = (*blanked)[i] = QLatin1Char(' ');
        } else if (source.midRef(i, 2) == QLatin1String("/*")) {
            const int end = source.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? source.size() : end + 2;
            for (; i < stop; ++i) {
                if (source.at(i) != QLatin1Char('\n'))
                    (*code)[i] = (*blanked)[i] = QLatin1Char(' ');
            }
            --i;
        }
    }
}

/// The top-level arguments of the call whose "(" is at @p open in @p blanked, as ranges; @p close gets its ")".
inline QList<QPair<int, int>> arguments(const QString &blanked, int open, int *close)
{
    QList<QPair<int, int>> found;
    int depth = 0;
    int start = open + 1;
    for (int i = open; i < blanked.size(); ++i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                if (!blanked.midRef(start, i - start).trimmed().isEmpty())
                    found.append({start, i});
                *close = i;
                return found;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            found.append({start, i});
            start = i + 1;
        }
    }
    *close = blanked.size();
    return found;
}

/// The offset of the bracket that closes the one at @p open in @p blanked.
inline int closing(const QString &blanked, int open)
{
    int close = 0;
    arguments(blanked, open, &close);
    return close;
}

/// The text of the string literals in @p range of @p code (adjacent literals joined), or a null text when it has none.
inline QString literalText(const QString &code, const QString &blanked, const QPair<int, int> &range)
{
    QString text;
    for (int i = range.first; i < range.second; ++i) {
        const QChar c = blanked.at(i);
        if (c != QLatin1Char('"') && c != QLatin1Char('\''))
            continue;
        const int end = blanked.indexOf(c, i + 1);
        if (end < 0 || end > range.second)
            break;
        const QString body = code.mid(i + 1, end - i - 1);
        for (int j = 0; j < body.size(); ++j)
            text += body.at(j) == QLatin1Char('\\') && j + 1 < body.size() ? body.at(++j) : body.at(j);
        if (text.isNull())
            text = QLatin1String("");
        i = end;
    }
    return text;
}

/// A place of a source that a check finds.
struct FoundPlace
{
    QString file;
    int line = 0;
    /// The source line, trimmed.
    QString code;
    QString why;

    QString describe() const { return QStringLiteral("%1:%2: %3 (%4)").arg(file).arg(line).arg(code, why); }
};

/// A place that a check lets pass on purpose, told by its file and a piece of its line.
struct KnownPlace
{
    QString file;
    QString code;
    QString reason;
};

/// The number of the line of @p source that holds @p offset, and that line trimmed.
inline QPair<int, QString> lineAt(const QString &source, int offset)
{
    const int start = offset > 0 ? source.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1 : 0;
    int end = source.indexOf(QLatin1Char('\n'), offset);
    if (end < 0)
        end = source.size();
    return {source.leftRef(offset).count(QLatin1Char('\n')) + 1, source.mid(start, end - start).trimmed()};
}

/// The place of @p source (the file @p file) at @p offset, found for @p why.
inline FoundPlace placeAt(const QString &file, const QString &source, int offset, const QString &why)
{
    const QPair<int, QString> line = lineAt(source, offset);
    return {file, line.first, line.second, why};
}

/// Blanks the preprocessor lines of @p blanked: an include names a class without using it.
inline void blankDirectives(QString *blanked)
{
    static const QRegularExpression directive(QStringLiteral("^[ \\t]*#[^\\n]*"), QRegularExpression::MultilineOption);
    for (auto directives = directive.globalMatch(*blanked); directives.hasNext();) {
        const QRegularExpressionMatch match = directives.next();
        blanked->replace(match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), QLatin1Char(' ')));
    }
}

/// One source file: its path from the project's root ("src/...") and its text.
struct SourceFile
{
    QString path;
    QString text;
};

/**
 * Every file below the project's folder @p root (named @p folder, as "src")
 * whose name matches one of @p patterns, read whole, its path from the
 * project's root.
 */
inline QList<SourceFile> sourcesBelow(const QString &root, const QString &folder, const QStringList &patterns)
{
    const QDir sources(root);
    QDirIterator entries(sources.path(), patterns, QDir::Files, QDirIterator::Subdirectories);
    QList<SourceFile> files;
    while (entries.hasNext()) {
        QFile file(entries.next());
        if (file.open(QIODevice::ReadOnly))
            files.append({folder + QLatin1Char('/') + sources.relativeFilePath(file.fileName()),
                          QString::fromUtf8(file.readAll())});
    }
    return files;
}

/// Every C++ source and header below the folder @p root (the project's "src"), read whole.
inline QList<SourceFile> cppSources(const QString &root)
{
    return sourcesBelow(root, QStringLiteral("src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
}

/// What a walk of the sources found, held against the places it lets pass.
struct CppSourceCheck
{
    /// How many files the walk read.
    int files = 0;
    /// The places found that no known place lets pass.
    QList<FoundPlace> faults;
    /// The known places that nothing found matched: each leaves the list.
    QList<KnownPlace> unused;
};

/**
 * Walks every source @p files but those @p skipped, finds places with
 * @p placesIn (called with a file's path and text, returning its FoundPlace
 * list) and lets pass each one that a place of @p known names by its file and
 * a piece of its line, once.
 */
template <class PlacesIn>
CppSourceCheck checkSources(const QList<SourceFile> &files, PlacesIn placesIn, const QList<KnownPlace> &known,
                            const QStringList &skipped = {})
{
    CppSourceCheck check;
    check.unused = known;
    check.files = files.size();
    for (const SourceFile &file : files) {
        if (skipped.contains(file.path))
            continue;
        const QList<FoundPlace> found = placesIn(file.path, file.text);
        for (const FoundPlace &place : found) {
            const auto allowed = std::find_if(check.unused.begin(), check.unused.end(), [&place](const KnownPlace &k) {
                return k.file == place.file && place.code.contains(k.code);
            });
            if (allowed != check.unused.end())
                check.unused.erase(allowed);
            else
                check.faults.append(place);
        }
    }
    return check;
}

/// checkSources() of every C++ source below @p root (the project's "src").
template <class PlacesIn>
CppSourceCheck checkCppSources(const QString &root, PlacesIn placesIn, const QList<KnownPlace> &known,
                               const QStringList &skipped = {})
{
    return checkSources(cppSources(root), placesIn, known, skipped);
}

/// The known places @p places as a failed check names them: a place that no longer needs its entry leaves the list.
inline QStringList describedKnown(const QList<KnownPlace> &places)
{
    QStringList lines;
    for (const KnownPlace &known : places)
        lines.append(known.file + QStringLiteral(": ") + known.code);
    return lines;
}

/// The lines that the places @p places, each with a describe(), read as in a failed check.
template <class Place>
QStringList described(const QList<Place> &places)
{
    QStringList lines;
    for (const Place &place : places)
        lines.append(place.describe());
    return lines;
}

} // namespace SourceCallWalk
