// Walks the program's C++, QML and JavaScript sources for the texts that
// tell the user a write was not done ("… was not saved.", "… was not
// imported.", "could not be stored", "Error while storing …"). Each goes
// through the one refused-write message (GlobalLanguageHandler::
// refusedWriteMessage(), or the map handler's showRefusedWrite() that shows
// it), which adds the reason: the database could not be written, another
// program may be using it; or, while the program ends, through the end's
// notice, which names it under the same reason. Imports once said only that a map "could not be
// stored in the database", and a refused combination only "Error while
// storing the combined track", leaving the user to guess why. A text may
// reach the one message through a variable it is assigned to first.
// Whatever a message says, it is also found where it is made: the branch
// that a write of the database manager takes when it fails (an if on the
// write or on the variable it went to, the else of one that asks whether it
// was done, the call that is handed the write) makes no text of its own, or
// one that goes through the one message, directly or in the functions it
// calls.

#include "SourceCallWalk.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using namespace SourceCallWalk;

/// A text that tells of a write not done.
const QRegularExpression &refusal()
{
    static const QRegularExpression text(
        QStringLiteral("\\b(?:was|were) not (?:saved|stored|deleted|imported|cloned|copied|removed|started|"
                       "compacted|written)\\b|could not be (?:stored|saved)|[Ee]rror while storing"));
    return text;
}

/// The calls of the one message, as the C++ and QML sources make them.
const QRegularExpression &oneMessage()
{
    // The end's notice (LastWrites::notStored()), and the next start's account of it
    // (EndingNotice::listed()), name what was not stored under a heading that says why.
    static const QRegularExpression call(
        QStringLiteral("\\b(?:refusedWriteMessage|showRefusedWrite|notStored|EndingNotice::listed)\\s*\\("));
    return call;
}

/// The argument ranges of the calls of the one message in @p blanked.
QList<QPair<int, int>> oneMessageArguments(const QString &blanked)
{
    QList<QPair<int, int>> ranges;
    for (auto match = oneMessage().globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        int close = 0;
        arguments(blanked, m.capturedEnd() - 1, &close);
        ranges.append({m.capturedEnd(), close});
    }
    return ranges;
}

/// The variable that the statement around @p offset of @p blanked assigns, or an empty text.
QString assignedVariable(const QString &blanked, int offset)
{
    int start = offset;
    while (start > 0 && !QStringLiteral(";{}").contains(blanked.at(start - 1)))
        --start;
    static const QRegularExpression assignment(QStringLiteral("(\\w+)\\s*=(?!=)[^=]*$"));
    const QRegularExpressionMatch match = assignment.match(blanked.mid(start, offset - start));
    return match.hasMatch() ? match.captured(1) : QString();
}

/// The texts of @p source (the file @p file) that tell of a write not done without the one message.
QList<FoundPlace> toldApartIn(const QString &file, const QString &source)
{
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    const QList<QPair<int, int>> told = oneMessageArguments(blanked);
    const auto withinOneMessage = [&told](int offset) {
        return std::any_of(told.cbegin(), told.cend(), [offset](const QPair<int, int> &range) {
            return offset >= range.first && offset < range.second;
        });
    };
    const auto handedToOneMessage = [&told, &blanked](const QString &variable) {
        const QRegularExpression name(QStringLiteral("\\b%1\\b").arg(variable));
        return std::any_of(told.cbegin(), told.cend(), [&](const QPair<int, int> &range) {
            return name.match(blanked.mid(range.first, range.second - range.first)).hasMatch();
        });
    };
    QList<FoundPlace> found;
    for (int i = 0; i < blanked.size(); ++i) {
        const QChar quote = blanked.at(i);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        const int end = blanked.indexOf(quote, i + 1);
        if (end < 0)
            break;
        const int literal = i;
        i = end;
        if (!refusal().match(code.mid(literal + 1, end - literal - 1)).hasMatch() || withinOneMessage(literal))
            continue;
        const QString variable = assignedVariable(blanked, literal);
        if (!variable.isEmpty() && handedToOneMessage(variable))
            continue;
        found.append(placeAt(file, code, literal, QStringLiteral("a write not done, told without its reason")));
    }
    return found;
}

/// The range [first, second) of a piece of a source.
using Range = QPair<int, int>;

/// Whether @p c opens or closes a bracket of any kind.
bool opens(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}
bool closes(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

/// The first offset from @p from of @p blanked that is no white space.
int skipSpace(const QString &blanked, int from)
{
    while (from < blanked.size() && blanked.at(from).isSpace())
        ++from;
    return from;
}

/**
 * One source as the walk for refused writes reads it: its comments and the
 * contents of its literals blanked; in QML and JavaScript a line ends a
 * statement as a semicolon does.
 */
struct WalkedSource
{
    QString path;
    QString text;
    QString blanked;
    bool script = false;

    explicit WalkedSource(const SourceFile &file)
        : path(file.path)
        , text(file.text)
        , script(file.path.endsWith(QLatin1String(".qml")) || file.path.endsWith(QLatin1String(".js")))
    {
        QString code;
        lex(file.text, &code, &blanked);
        blankDirectives(&blanked);
    }

    /// Whether the character at @p at ends a statement.
    bool endsStatement(int at) const
    {
        const QChar c = blanked.at(at);
        return c == QLatin1Char(';') || (script && c == QLatin1Char('\n'));
    }

    /// Whether the brace at @p brace opens the body of a lambda.
    bool isLambdaBody(int brace) const
    {
        static const QRegularExpression tail(QStringLiteral("(?:\\bmutable\\s*)?(?:->\\s*[\\w:<>*&\\s]+)?\\s*$"));
        QString before = blanked.left(brace);
        before.truncate(tail.match(before).capturedStart());
        if (before.endsWith(QLatin1Char(']')))
            return true;
        if (!before.endsWith(QLatin1Char(')')))
            return false;
        int depth = 0;
        for (int i = before.size() - 1; i >= 0; --i) {
            if (closes(before.at(i)))
                ++depth;
            else if (opens(before.at(i)) && --depth == 0)
                return before.left(i).trimmed().endsWith(QLatin1Char(']'));
        }
        return false;
    }

    /// The end (exclusive) of the statement that begins at @p from: a block, an if with its else, or up to its end.
    int statementEnd(int from) const
    {
        from = skipSpace(blanked, from);
        if (from >= blanked.size())
            return from;
        if (blanked.at(from) == QLatin1Char('{'))
            return closing(blanked, from) + 1;
        static const QRegularExpression conditional(QStringLiteral("^if\\s*\\("));
        if (conditional.match(blanked.midRef(from, 8)).hasMatch()) {
            const int then = closing(blanked, blanked.indexOf(QLatin1Char('('), from)) + 1;
            const int end = statementEnd(then);
            static const QRegularExpression otherwise(QStringLiteral("^\\s*else\\b"));
            const QRegularExpressionMatch elseBranch = otherwise.match(blanked.midRef(end, 80));
            return elseBranch.hasMatch() ? statementEnd(end + elseBranch.capturedEnd()) : end;
        }
        return scanEnd(from, true);
    }

    /// The beginning of the statement around @p at; a lambda's body belongs to the statement around the lambda.
    int statementStart(int at) const
    {
        int depth = 0;
        for (int i = at - 1; i >= 0; --i) {
            const QChar c = blanked.at(i);
            if (closes(c)) {
                ++depth;
            } else if (opens(c)) {
                if (depth > 0)
                    --depth;
                else if (c == QLatin1Char('{') && !isLambdaBody(i))
                    return i + 1;
            } else if (depth == 0 && (endsStatement(i) || c == QLatin1Char('}'))) {
                return i + 1;
            }
        }
        return 0;
    }

    /// The end of the block around @p at: its closing brace.
    int blockEnd(int at) const { return scanEnd(at, false); }

    /**
     * Scans from @p from for the bracket that closes the one around it, its
     * offset; when @p statement, also for the end of the statement there, the
     * offset after it.
     */
    int scanEnd(int from, bool statement) const
    {
        int depth = 0;
        for (int i = from; i < blanked.size(); ++i) {
            if (opens(blanked.at(i)))
                ++depth;
            else if (closes(blanked.at(i)) && --depth < 0)
                return i;
            else if (statement && depth == 0 && endsStatement(i))
                return i + 1;
        }
        return blanked.size();
    }

    /// The parentheses of the innermost if whose condition holds @p at; {-1, -1} when none does.
    Range conditionAround(int at) const
    {
        static const QRegularExpression conditional(QStringLiteral("\\bif\\s*\\("));
        Range found{-1, -1};
        for (auto match = conditional.globalMatch(blanked); match.hasNext();) {
            const int open = match.next().capturedEnd() - 1;
            if (open >= at)
                break;
            const int close = closing(blanked, open);
            if (close > at)
                found = {open, close};
        }
        return found;
    }

    /**
     * The code that runs when the term of the condition @p condition that
     * holds @p at is false: the if's own statement when the term is negated,
     * else its else, or without an else the rest of the block.
     */
    Range whenFalse(const Range &condition, int at) const
    {
        // The term around @p at, between the && and || of the condition itself.
        int start = condition.first + 1;
        int depth = 0;
        for (int i = condition.first + 1; i < at; ++i) {
            const QChar c = blanked.at(i);
            if (opens(c))
                ++depth;
            else if (closes(c))
                --depth;
            else if (depth == 0 && (blanked.midRef(i, 2) == QLatin1String("&&") || blanked.midRef(i, 2) == QLatin1String("||")))
                start = i + 2;
        }
        const bool negated = blanked.at(skipSpace(blanked, start)) == QLatin1Char('!');
        const int thenEnd = statementEnd(condition.second + 1);
        if (negated)
            return {condition.second + 1, thenEnd};
        static const QRegularExpression otherwise(QStringLiteral("^\\s*else\\b"));
        const QRegularExpressionMatch elseBranch = otherwise.match(blanked.midRef(thenEnd, 80));
        if (elseBranch.hasMatch())
            return {thenEnd + elseBranch.capturedEnd(), statementEnd(thenEnd + elseBranch.capturedEnd())};
        return {thenEnd, blockEnd(thenEnd)};
    }

    /// The code that runs when the write at @p at fails, or that is handed it; several pieces when its result is kept.
    QList<Range> failureBranches(int at, int depth = 0) const
    {
        const Range condition = conditionAround(at);
        if (condition.first >= 0)
            return {whenFalse(condition, at)};
        const int start = statementStart(at);
        const Range statement{start, statementEnd(start)};
        static const QRegularExpression assignment(
            QStringLiteral("^\\s*((?:(?:const|auto|bool|var|let)\\s+)*(?:[\\w:<>]+\\s+)?)(\\w+)\\s*=(?!=)"));
        const QRegularExpressionMatch assigned =
            assignment.match(blanked.midRef(statement.first, statement.second - statement.first));
        if (!assigned.hasMatch() || depth > 3)
            return {statement};
        // The result kept: every if on it and every statement that takes it further, up to the end of the
        // block that declares it, which holds this one when it is assigned here (a result gathered in a loop).
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(assigned.captured(2)));
        QList<Range> branches;
        int end = blockEnd(statement.second);
        if (assigned.captured(1).trimmed().isEmpty())
            end = blockEnd(end + 1);
        for (auto use = named.globalMatch(blanked.left(end), statement.second); use.hasNext();) {
            const int offset = use.next().capturedStart();
            const Range around = conditionAround(offset);
            if (around.first > statement.second) {
                branches << whenFalse(around, offset);
            } else {
                const int useStart = statementStart(offset);
                if (assignment.match(blanked.midRef(useStart, offset - useStart)).hasMatch())
                    branches << failureBranches(offset, depth + 1);
            }
        }
        return branches;
    }

    /// @p range without the statements that write to the log, which tell the user nothing.
    QString withoutLogs(const Range &range) const
    {
        QString piece = blanked.mid(range.first, range.second - range.first);
        static const QRegularExpression log(QStringLiteral("\\bq(?:Warning|Debug|Info|Critical)\\s*\\("));
        for (auto match = log.globalMatch(piece); match.hasNext();) {
            const int from = match.next().capturedStart();
            const int end = qMin(statementEnd(range.first + from) - range.first, piece.size());
            piece.replace(from, end - from, QString(end - from, QLatin1Char(' ')));
        }
        return piece;
    }
};

/// What a piece of code does with a refused write: whether it makes a text for the user, and whether
/// through the one message.
struct Telling
{
    bool text = false;
    bool oneMessage = false;
};

/**
 * The walk of the program's sources for the branches of refused writes, with
 * the functions they call by their name alone (the class's own, the file's):
 * defined in the same file or else in any.
 */
class RefusedWriteWalk
{
public:
    explicit RefusedWriteWalk(const QList<SourceFile> &files)
    {
        for (const SourceFile &file : files)
            m_sources.append(WalkedSource(file));
        for (int s = 0; s < m_sources.size(); ++s)
            collectDefinitions(s);
    }

    /**
     * The writes of the database manager whose failure branch makes a text of
     * its own; @p writes counts the writes, @p told those whose refusal is told.
     */
    QList<FoundPlace> toldApart(int *writes = nullptr, int *told = nullptr) const
    {
        // A write of the manager through any name of it, in C++ and QML; reads and file copies are no writes.
        static const QRegularExpression write(QStringLiteral(
            "\\b\\w*(?:[Dd]atabase|DatabaseManager)\\s*(?:->|\\.)\\s*(?:add|delete|fullAdd|fullDelete|store|vacuum)\\w*\\s*\\("));
        QList<FoundPlace> found;
        for (int s = 0; s < m_sources.size(); ++s) {
            const WalkedSource &source = m_sources.at(s);
            for (auto match = write.globalMatch(source.blanked); match.hasNext();) {
                const int at = match.next().capturedStart();
                if (writes)
                    ++*writes;
                Telling branches;
                for (const Range &branch : source.failureBranches(at)) {
                    const Telling piece = telling(s, source.withoutLogs(branch), 0);
                    branches.text = branches.text || piece.text;
                    branches.oneMessage = branches.oneMessage || piece.oneMessage;
                }
                if (told && branches.oneMessage)
                    ++*told;
                if (branches.text && !branches.oneMessage)
                    found.append(placeAt(source.path, source.text, at,
                                         QStringLiteral("a refused write becomes a message without its reason")));
            }
        }
        return found;
    }

private:
    struct Definition
    {
        int source;
        QString body;
    };

    void collectDefinitions(int s)
    {
        const WalkedSource &source = m_sources.at(s);
        static const QRegularExpression cpp(QStringLiteral("\\b(\\w+)\\s*\\("));
        static const QRegularExpression script(QStringLiteral("\\bfunction\\s+(\\w+)\\s*\\("));
        static const QRegularExpression bodyFollows(
            QStringLiteral("^\\s*(?:const\\b\\s*)?(?:override\\b\\s*)?(?:noexcept\\b\\s*)?(?:->\\s*[\\w:<>*&]+\\s*)?\\{"));
        for (auto match = (source.script ? script : cpp).globalMatch(source.blanked); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (keywords().contains(found.captured(1)))
                continue;
            const int close = closing(source.blanked, found.capturedEnd() - 1);
            const QRegularExpressionMatch body = bodyFollows.match(source.blanked.midRef(close + 1, 200));
            if (!body.hasMatch())
                continue;
            const int open = close + body.capturedEnd();
            const int end = closing(source.blanked, open);
            m_definitions.insert(found.captured(1), {s, source.blanked.mid(open, end - open + 1)});
        }
    }

    static const QSet<QString> &keywords()
    {
        static const QSet<QString> words{"if", "for", "while", "switch", "catch", "return", "sizeof", "function",
                                         "Q_EMIT", "emit", "tr", "qsTr", "QStringLiteral", "QLatin1String"};
        return words;
    }

    /// What @p code (of the source @p s) does, with the functions it calls, @p depth calls deep.
    Telling telling(int s, const QString &code, int depth) const
    {
        static const QRegularExpression text(QStringLiteral("\\b(?:tr|qsTr|QT_TR_NOOP|QT_TRANSLATE_NOOP)\\s*\\("));
        Telling told{text.match(code).hasMatch(), oneMessage().match(code).hasMatch()};
        if (told.oneMessage || depth >= 2)
            return told;
        // The functions called by their name alone: the class's own and the file's. What another object
        // does is its own: a name alike in another class would be another function.
        static const QRegularExpression call(QStringLiteral("(?<![\\w.>:])(\\w+)\\s*\\("));
        QSet<QString> called;
        for (auto match = call.globalMatch(code); match.hasNext();) {
            const QString name = match.next().captured(1);
            if (!keywords().contains(name))
                called.insert(name);
        }
        for (const QString &name : qAsConst(called)) {
            QList<Definition> definitions;
            for (const Definition &definition : m_definitions.values(name)) {
                if (definition.source == s)
                    definitions.append(definition);
            }
            if (definitions.isEmpty())
                definitions = m_definitions.values(name);
            for (const Definition &definition : qAsConst(definitions)) {
                const Telling inner = telling(definition.source, definition.body, depth + 1);
                told.text = told.text || inner.text;
                told.oneMessage = told.oneMessage || inner.oneMessage;
            }
        }
        return told;
    }

    QList<WalkedSource> m_sources;
    QMultiHash<QString, Definition> m_definitions;
};

} // namespace

class TestRefusedWriteWording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckFindsARefusalToldApart_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");

        QTest::newRow("import signal") << QStringLiteral(
            "Q_EMIT offlineMapImportFailed(tr(\"The map '%1' could not be stored in the database.\").arg(file));") << 1;
        QTest::newRow("error assigned") << QStringLiteral(
            "*error = tr(\"Error while storing the track of file '%1' in the database.\").arg(path);") << 1;
        QTest::newRow("shown as an error") << QStringLiteral(
            "showError(tr(\"The combined track \\\"%1\\\" was not saved.\").arg(name));") << 1;
        QTest::newRow("variable shown apart") << QStringLiteral(
            "const QString refused = tr(\"The waypoint was not saved.\");\nshowError(refused);") << 1;
        QTest::newRow("the handler's message") << QStringLiteral(
            "showRefusedWrite(tr(\"The map \\\"%1\\\" was not deleted.\").arg(map->name()));") << 0;
        QTest::newRow("the message, over lines") << QStringLiteral(
            "result.error = GlobalLanguageHandler::refusedWriteMessage(\n"
            "    tr(\"The combined track \\\"%1\\\" was not saved.\").arg(trackName));") << 0;
        QTest::newRow("variable handed to it") << QStringLiteral(
            "const QString refused = tr(\"The waypoint was not saved.\");\nif (x)\n    showRefusedWrite(refused);")
                                               << 0;
        QTest::newRow("QML") << QStringLiteral(
            "GlobalMapHandler.showRefusedWrite(qsTr(\"The track \\\"%1\\\" was not saved.\").arg(name))") << 0;
        QTest::newRow("QML apart") << QStringLiteral(
            "mainWindow.showMessage(title, qsTr('The track was not saved.'))") << 1;
        QTest::newRow("in a comment") << QStringLiteral(
            "// Q_EMIT failed(tr(\"The map could not be stored in the database.\"));") << 0;
        QTest::newRow("another text") << QStringLiteral("showError(tr(\"The file '%1' is too big.\"));") << 0;
    }

    void theCheckFindsARefusalToldApart()
    {
        QFETCH(QString, source);
        QFETCH(int, found);
        const QList<FoundPlace> places = toldApartIn(QStringLiteral("example"), source);
        QVERIFY2(places.size() == found, qPrintable(described(places).join(QLatin1Char('\n'))));
    }

    void theWalkFindsARefusedWriteToldApart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");

        const QString helper = QStringLiteral(
            "namespace {\nQString refusedImport(const ImportChoice &choice)\n{\n    return %1;\n}\n}\n"
            "void GlobalMapHandler::offlineMapArrived(const Result &result, const ImportChoice &choice)\n{\n"
            "    if (!m_database->addMap(result.map)) {\n        delete result.map;\n"
            "        Q_EMIT offlineMapImportFailed(refusedImport(choice));\n        return;\n    }\n"
            "    m_mapManager->putFirstAndSelect(result.map);\n}\n");
        QTest::newRow("a wording of its own, made by a function")
            << "src/app/x.cpp" << helper.arg("GlobalMapHandler::tr(\"Importing the map \\\"%1\\\" failed.\").arg(choice.name)") << 1;
        QTest::newRow("the one message, made by a function")
            << "src/app/x.cpp"
            << helper.arg("GlobalLanguageHandler::refusedWriteMessage(GlobalMapHandler::tr(\"The map \\\"%1\\\" was not "
                          "imported.\").arg(choice.name))")
            << 0;
        QTest::newRow("on the result kept")
            << "src/app/x.cpp"
            << "const bool stored = m_database->fullAddTrack(copy.get());\nPendingFiles::settleOrRemove(copies, stored);\n"
               "if (!stored) {\n    showError(tr(\"The clone could not be kept.\"));\n    return;\n}\nappend(copy.release());"
            << 1;
        QTest::newRow("in the else of a write asked whether it was done")
            << "src/app/x.cpp"
            << "if (database->fullAddTrack(combined.get()))\n    result.trackId = combined->dbRowId();\nelse\n"
               "    result.error = tr(\"No combination of \\\"%1\\\".\").arg(name);\nreturn result;"
            << 1;
        QTest::newRow("after a QML write asked whether it was done")
            << "src/qml/x.qml"
            << "function store(record) {\n    if (DatabaseManager.addTrack(record))\n        return true\n"
               "    mainWindow.showMessage(title, qsTr(\"Nothing happened.\"))\n    return false\n}"
            << 1;
        QTest::newRow("the QML message")
            << "src/qml/x.qml"
            << "if (track.unsafedChanges && !DatabaseManager.fullAddTrack(track)) {\n"
               "    GlobalMapHandler.showRefusedWrite(qsTr(\"The track stays open.\"))\n    return false\n}"
            << 0;
        QTest::newRow("a write handed in a function")
            << "src/app/x.cpp"
            << "if (!m_lastWrites.write([this, track] { return m_database->fullAddTrack(track); }))\n"
               "    Q_EMIT failed(tr(\"The drawing is lost.\"));"
            << 1;
        QTest::newRow("a call handed the write and its message")
            << "src/app/x.cpp"
            << "runFileTool(this, tr(\"Compacting...\"), [](DatabaseManager *database) { return database->vacuumDatabase(); },\n"
               "            &GlobalMapHandler::done, tr(\"Compacting failed.\"));"
            << 1;
        QTest::newRow("a call handed the write and the one message")
            << "src/app/x.cpp"
            << "runFileTool(this, tr(\"Compacting...\"), [](DatabaseManager *database) { return database->vacuumDatabase(); },\n"
               "            &GlobalMapHandler::done, GlobalLanguageHandler::refusedWriteMessage(tr(\"Not compacted.\")));"
            << 0;
        QTest::newRow("a write kept in a function, its result in a variable")
            << "src/app/x.cpp"
            << "for (MapFileObject *map : maps) {\n    const auto store = [database = m_database, map] { return database->addMap(map); };\n"
               "    const bool stored = m_lastWrites.hasBegun() ? m_lastWrites.write(store) : false;\n"
               "    if (!stored)\n        Q_EMIT viewLost(tr(\"The view is lost.\"));\n}"
            << 1;
        QTest::newRow("a result gathered in a loop")
            << "src/app/x.cpp"
            << "bool stored = true;\nfor (MapFileObject *held : holders) {\n    held->set_filesize(size);\n"
               "    stored = m_database->addMap(held) && stored;\n}\nif (stored)\n    Q_EMIT finished(first);\nelse\n"
               "    Q_EMIT failed(tr(\"Importing the map failed.\"));"
            << 1;
        QTest::newRow("a refusal only logged")
            << "src/app/x.cpp"
            << "const bool stored = database->addMap(map);\nif (!stored)\n    qWarning() << tr(\"The view is lost.\");"
            << 0;
        QTest::newRow("a refusal handed on") << "src/app/x.cpp"
                                             << "if (!database->deleteTrackWaypointRows(ids))\n    return false;\n"
                                                "showError(tr(\"Deleted.\"));"
                                             << 0;
    }

    void theWalkFindsARefusedWriteToldApart()
    {
        QFETCH(QString, path);
        QFETCH(QString, source);
        QFETCH(int, found);
        const QList<FoundPlace> places = RefusedWriteWalk({{path, source}}).toldApart();
        QVERIFY2(places.size() == found, qPrintable(QString::number(places.size()) + QLatin1Char(' ')
                                                    + described(places).join(QLatin1Char('\n'))));
    }

    void everyRefusedWriteBecomesTheOneMessage()
    {
        const QList<SourceFile> files =
            sourcesBelow(QStringLiteral(OMBRELIN_SOURCE_DIR), QStringLiteral("src"),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")});
        int writes = 0;
        int told = 0;
        const QList<FoundPlace> found = RefusedWriteWalk(files).toldApart(&writes, &told);
        // The walk sees the program's writes at all, and the refusals they tell.
        qInfo("%d writes, %d of them told when refused", writes, told);
        QVERIFY2(writes > 30 && told > 20, qPrintable(QStringLiteral("%1 writes, %2 told").arg(writes).arg(told)));
        QVERIFY2(found.isEmpty(), qPrintable(described(found).join(QLatin1Char('\n'))));
    }

    void everyRefusalIsToldWithItsReason()
    {
        QList<FoundPlace> found;
        const QList<SourceFile> files =
            sourcesBelow(QStringLiteral(OMBRELIN_SOURCE_DIR), QStringLiteral("src"),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")});
        QVERIFY(files.size() > 100);
        for (const SourceFile &file : files)
            found += toldApartIn(file.path, file.text);
        QVERIFY2(found.isEmpty(), qPrintable(described(found).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestRefusedWriteWording)
#include "tst_refusedwritewording.moc"
