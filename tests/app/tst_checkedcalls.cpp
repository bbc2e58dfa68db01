// Walks the tests' own C++ sources for calls of helpers that check: a
// function or a named lambda whose body holds a check of Qt Test (QVERIFY,
// QCOMPARE, a QTRY_ macro, QFAIL, QTest::qVerify() and the like, or a macro
// of the tests built on them) or calls such a helper itself. A failed check
// ends only the function it is written in, so each call of such a helper is
// made through CHECKED() or CHECKED_OR_RETURN() (CheckedCalls.h), which end
// the caller too, or is the last thing its function or lambda does (a
// statement that ends the body, or the value it returns): the caller is a
// helper that checks then, and its own callers stop. Otherwise a test that
// has failed in a helper goes on, waits out its next wait for nothing and
// reports failures that only follow from the first. The few places that go
// on after a failed helper on purpose are listed below with the reason.
//
// A helper is known by its name among the definitions of the file and of
// the tests' headers it includes; a named lambda only inside the body that
// defines it. A call on another object (a.f(), p->f()) is that object's.

#include "CheckedCalls.h"
#include "ChildTestRun.h"
#include "SourceCallWalk.h"

#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

using SourceCallWalk::described;
using SourceCallWalk::FoundPlace;
using SourceCallWalk::KnownPlace;

const QList<KnownPlace> &knownPlaces()
{
    static const QString childRun =
        QStringLiteral("a child run whose verdict its parent reads from the output: it goes on to tell what the press reached");
    static const QList<KnownPlace> places{
        {QStringLiteral("tests/support/tst_quickclicks.cpp"), QStringLiteral("QuickClicks::click(item(\"beyond\"));"), childRun},
        {QStringLiteral("tests/support/tst_quickclicks.cpp"),
         QStringLiteral("QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_view.get(), QPoint(320, 100));"), childRun},
        {QStringLiteral("tests/support/QmlWarningGuard.h"),
         QStringLiteral("fail(QStringLiteral(\"QML warning: \") + warning.toString());"),
         QStringLiteral("the engine's handler names every warning of its batch: it runs between a test's steps, not as one")},
        {QStringLiteral("tests/app/tst_checkedcalls.cpp"), QStringLiteral("failingHelper(); // unguarded"),
         QStringLiteral("the child run that shows what an unguarded call does")},
    };
    return places;
}

/// Words that a "(...) {" or a name with "(" follows without being a function's.
const QSet<QString> &keywords()
{
    static const QSet<QString> words{
        QStringLiteral("if"),       QStringLiteral("for"),     QStringLiteral("while"),   QStringLiteral("switch"),
        QStringLiteral("catch"),    QStringLiteral("foreach"), QStringLiteral("Q_FOREACH"), QStringLiteral("return"),
        QStringLiteral("sizeof"),   QStringLiteral("decltype"), QStringLiteral("alignof"), QStringLiteral("static_assert"),
        QStringLiteral("else"),     QStringLiteral("do"),      QStringLiteral("case"),    QStringLiteral("throw"),
        QStringLiteral("co_return"), QStringLiteral("delete"), QStringLiteral("new"),     QStringLiteral("noexcept"),
    };
    return words;
}

/// The checks of Qt Test, and the macros that guard a call.
const QRegularExpression &qtChecks()
{
    static const QRegularExpression checks(
        QStringLiteral("\\b(?:QVERIFY2?|QCOMPARE|QTRY_\\w+|QFAIL|QVERIFY_EXCEPTION_THROWN|QTest::q(?:Verify|Compare|Fail))\\s*\\("));
    return checks;
}

/// The offset of the last character of @p text before @p offset that is no white space; -1 when none.
int before(const QString &text, int offset)
{
    int i = offset - 1;
    while (i >= 0 && text.at(i).isSpace())
        --i;
    return i;
}

/// The offset of the first character of @p text from @p offset on that is no white space.
int after(const QString &text, int offset)
{
    int i = offset;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

/// The word of @p text that ends at @p last (inclusive); empty when none does.
QString wordEndingAt(const QString &text, int last, int *start = nullptr)
{
    int i = last;
    while (i >= 0 && isWordCharacter(text.at(i)))
        --i;
    if (start)
        *start = i + 1;
    return text.mid(i + 1, last - i);
}

/// The offset of the bracket that opens the one at @p close in @p blanked, -1 when none does.
int opening(const QString &blanked, int close)
{
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            ++depth;
        else if ((c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) && --depth == 0)
            return i;
    }
    return -1;
}

/// A function's or a lambda's body in a source.
struct Body
{
    /// The function's name, or the name a lambda is given; empty for a lambda passed as it is.
    QString name;
    bool lambda = false;
    /// A test function of Qt Test (a private slot), which only Qt Test calls.
    bool testFunction = false;
    /// The classes and namespaces it is a member of.
    QSet<QString> owners;
    /// The offsets of its braces.
    int open = 0;
    int close = 0;
    /// A lambda called where it stands ([&] { ... }()): the offset of its capture, else -1.
    int calledAt = -1;
    /// Where a named lambda is known: the body it is defined in, from its definition on.
    int scopeEnd = 0;
    /// Whether it checks, itself or through a helper that does.
    bool checks = false;
};

/// A source read for the walk: its text with comments and literals blanked, its bodies and the macros that check.
struct Source
{
    QString path;
    QString text;
    QString blanked;
    QList<Body> bodies;
    /// Every pair of braces, by the offset of the opening one.
    QHash<int, int> braces;
    /// The test headers it includes, by their file names.
    QStringList includes;
    /// The macros it defines that check.
    QSet<QString> checkingMacros;
};

/// The sections of access of @p blanked ("private:", "private Q_SLOTS:").
const QRegularExpression &accessLabel()
{
    static const QRegularExpression label(QStringLiteral("\\b(?:public|private|protected)\\b\\s*(Q_SLOTS|slots)?\\s*:(?!:)"));
    return label;
}

/// The names of the test functions that the slot sections of @p blanked declare.
QSet<QString> testFunctionsOf(const QString &blanked)
{
    QSet<QString> names;
    QList<QRegularExpressionMatch> labels;
    for (auto match = accessLabel().globalMatch(blanked); match.hasNext();)
        labels.append(match.next());
    static const QRegularExpression declared(QStringLiteral("\\bvoid\\s+(\\w+)\\s*\\(\\s*\\)\\s*;"));
    for (int i = 0; i < labels.size(); ++i) {
        if (labels.at(i).captured(1).isEmpty())
            continue;
        // Up to the next section or the end of the class.
        const int from = labels.at(i).capturedEnd();
        int to = i + 1 < labels.size() ? labels.at(i + 1).capturedStart() : blanked.size();
        int depth = 0;
        for (int j = from; j < to; ++j) {
            if (blanked.at(j) == QLatin1Char('{'))
                ++depth;
            else if (blanked.at(j) == QLatin1Char('}') && --depth < 0)
                to = j;
        }
        for (auto match = declared.globalMatch(blanked.mid(from, to - from)); match.hasNext();)
            names.insert(match.next().captured(1));
    }
    return names;
}

/// The bodies of @p blanked: what a "{" opens after a parameter list (a function's, a lambda's) or a lambda's capture.
QList<Body> bodiesOf(const QString &blanked, QHash<int, int> *braces)
{
    static const QRegularExpression qualifiers(
        QStringLiteral("^\\s*(?:(?:const|override|noexcept|final|mutable)\\s*)*(?:->[^;{}()=]*)?\\s*$"));
    static const QRegularExpression assigned(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*=\\s*$"));
    QList<Body> bodies;
    QList<int> open;
    for (int i = 0; i < blanked.size(); ++i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char('{')) {
            open.append(i);
        } else if (c == QLatin1Char('}') && !open.isEmpty()) {
            braces->insert(open.takeLast(), i);
        }
    }
    for (auto brace = braces->cbegin(); brace != braces->cend(); ++brace) {
        const int at = brace.key();
        // The bracket that ends what stands before the brace, past the qualifiers.
        int end = at - 1;
        while (end >= 0 && blanked.at(end) != QLatin1Char(')') && blanked.at(end) != QLatin1Char(']')
               && blanked.at(end) != QLatin1Char(';') && blanked.at(end) != QLatin1Char('{')
               && blanked.at(end) != QLatin1Char('}'))
            --end;
        if (end < 0 || blanked.at(end) == QLatin1Char(';') || blanked.at(end) == QLatin1Char('{')
            || blanked.at(end) == QLatin1Char('}'))
            continue;
        if (!qualifiers.match(blanked.mid(end + 1, at - end - 1)).hasMatch())
            continue;
        Body body;
        body.open = at;
        body.close = brace.value();
        int capture = -1;
        if (blanked.at(end) == QLatin1Char(']')) {
            capture = opening(blanked, end);
        } else {
            const int parameters = opening(blanked, end);
            if (parameters < 0)
                continue;
            const int last = before(blanked, parameters);
            if (last >= 0 && blanked.at(last) == QLatin1Char(']')) {
                capture = opening(blanked, last);
            } else {
                int start = 0;
                const QString name = last >= 0 ? wordEndingAt(blanked, last, &start) : QString();
                if (name.isEmpty() || keywords().contains(name) || name.at(0).isDigit())
                    continue;
                body.name = name;
                // Defined outside its class: Class::name.
                const int qualifier = before(blanked, start);
                if (qualifier >= 1 && blanked.at(qualifier) == QLatin1Char(':') && blanked.at(qualifier - 1) == QLatin1Char(':'))
                    body.owners.insert(wordEndingAt(blanked, before(blanked, qualifier - 1)));
            }
        }
        if (capture >= 0) {
            body.lambda = true;
            const int next = after(blanked, body.close + 1);
            if (next < blanked.size() && blanked.at(next) == QLatin1Char('('))
                body.calledAt = capture;
            // A lambda called where it stands gives a value its name, not itself.
            const QRegularExpressionMatch named = assigned.match(blanked.left(capture));
            if (named.hasMatch() && body.calledAt < 0) {
                body.name = named.captured(1);
                // Known from its definition to the end of the body that defines it.
                int enclosing = -1;
                for (auto other = braces->cbegin(); other != braces->cend(); ++other) {
                    if (other.key() < capture && other.value() > body.close && other.key() > enclosing)
                        enclosing = other.key();
                }
                body.scopeEnd = enclosing >= 0 ? braces->value(enclosing) : blanked.size();
            }
        }
        bodies.append(body);
    }
    // The classes and namespaces around each body, and its section of access.
    static const QRegularExpression scope(QStringLiteral("\\b(?:namespace|class|struct)\\s+(\\w+)[^;{}()]*$"));
    QList<QPair<QPair<int, int>, QString>> scopes;
    for (auto brace = braces->cbegin(); brace != braces->cend(); ++brace) {
        const int from = qMax(0, brace.key() - 300);
        const QRegularExpressionMatch named = scope.match(blanked.mid(from, brace.key() - from));
        if (named.hasMatch())
            scopes.append({{brace.key(), brace.value()}, named.captured(1)});
    }
    const QSet<QString> testFunctions = testFunctionsOf(blanked);
    for (Body &body : bodies) {
        int enclosing = -1;
        for (const auto &around : scopes) {
            if (around.first.first < body.open && around.first.second > body.close) {
                body.owners.insert(around.second);
                enclosing = qMax(enclosing, around.first.first);
            }
        }
        QString section;
        bool inSection = false;
        for (auto match = accessLabel().globalMatch(blanked.left(body.open)); match.hasNext();) {
            const QRegularExpressionMatch label = match.next();
            if (label.capturedStart() > enclosing) {
                inSection = true;
                section = label.captured(1);
            }
        }
        // A lambda is no test function, wherever it lies.
        body.testFunction =
            !body.lambda && ((enclosing >= 0 && inSection && !section.isEmpty()) || testFunctions.contains(body.name));
    }
    return bodies;
}

/// The macros @p source defines whose text holds a check.
QSet<QString> checkingMacrosOf(const QString &source)
{
    static const QRegularExpression define(QStringLiteral("^[ \\t]*#[ \\t]*define[ \\t]+(\\w+)\\(((?:[^\\n]*\\\\\\n)*[^\\n]*)"),
                                           QRegularExpression::MultilineOption);
    QSet<QString> macros;
    for (auto match = define.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (qtChecks().match(found.captured(2)).hasMatch())
            macros.insert(found.captured(1));
    }
    return macros;
}

/**
 * @p text with what SourceCallWalk::lex() would take for quotes made plain,
 * offsets kept: the digit separators of numbers (1'000) and the contents of
 * raw string literals, which hold quotes of their own.
 */
QString withoutStrayQuotes(QString text)
{
    static const QRegularExpression separator(QStringLiteral("(?<=\\d)'(?=[0-9A-Fa-f])"));
    text.replace(separator, QStringLiteral("_"));
    static const QRegularExpression raw(QStringLiteral("(?<!\\w)R\"([^(\\s\"]*)\\((.*?)\\)\\1\""),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (auto match = raw.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        for (int i = found.capturedStart(2); i < found.capturedEnd(2); ++i) {
            if (text.at(i) != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
        }
    }
    return text;
}

Source read(const QString &path, const QString &text)
{
    Source source;
    source.path = path;
    source.text = text;
    QString code;
    SourceCallWalk::lex(withoutStrayQuotes(text), &code, &source.blanked);
    source.checkingMacros = checkingMacrosOf(code);
    // Macros are walked as any code; their directives are read above.
    static const QRegularExpression include(QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    for (auto match = include.globalMatch(code); match.hasNext();)
        source.includes.append(QFileInfo(match.next().captured(1)).fileName());
    source.bodies = bodiesOf(source.blanked, &source.braces);
    return source;
}

/// A call of a named function, or of a lambda where it stands, in a source: where it starts and its argument list ends.
struct Call
{
    /// Empty for a lambda.
    QString name;
    /// The class or namespace it is called in (Foo::name), if any.
    QString qualifier;
    int start = 0;
    int open = 0;
    int close = 0;
    /// The index of the lambda's body in its source's, for a lambda; else -1.
    int lambda = -1;
};

/**
 * The calls in @p blanked of a name followed by "(": not a declaration or
 * a definition (a name after a type), not a member of another object.
 */
QList<Call> callsIn(const QString &blanked)
{
    static const QRegularExpression name(QStringLiteral("(?<![\\w])([A-Za-z_]\\w*)\\s*\\("));
    QList<Call> calls;
    for (auto match = name.globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        Call call{found.captured(1), QString(), found.capturedStart(1), found.capturedEnd() - 1, 0, -1};
        if (keywords().contains(call.name))
            continue;
        // Past the qualifiers of its namespace or class (Foo::bar).
        int last = before(blanked, call.start);
        while (last >= 1 && blanked.at(last) == QLatin1Char(':') && blanked.at(last - 1) == QLatin1Char(':')) {
            int start = 0;
            const QString qualifier = wordEndingAt(blanked, before(blanked, last - 1), &start);
            if (qualifier.isEmpty())
                break;
            if (call.qualifier.isEmpty())
                call.qualifier = qualifier;
            last = before(blanked, start);
        }
        if (last >= 0) {
            const QChar c = blanked.at(last);
            if (c == QLatin1Char('.') || c == QLatin1Char('~') || c == QLatin1Char('#'))
                continue;
            if (c == QLatin1Char('>') && last >= 1 && blanked.at(last - 1) == QLatin1Char('-')) {
                int start = 0;
                if (wordEndingAt(blanked, before(blanked, last - 1), &start) != QLatin1String("this"))
                    continue;
            } else if (isWordCharacter(c)) {
                // After a type: a declaration. After a word that begins an expression: a call.
                if (!keywords().contains(wordEndingAt(blanked, last)))
                    continue;
            } else if (c == QLatin1Char('>')) {
                continue;
            } else if (c == QLatin1Char('*') || c == QLatin1Char('&')) {
                const int typed = before(blanked, last);
                if (typed >= 0 && (isWordCharacter(blanked.at(typed)) || blanked.at(typed) == QLatin1Char('>'))
                    && !keywords().contains(wordEndingAt(blanked, typed)))
                    continue;
            }
        }
        call.close = SourceCallWalk::closing(blanked, call.open);
        calls.append(call);
    }
    return calls;
}

class Walk
{
public:
    /// The unguarded calls of helpers that check.
    QList<FoundPlace> found;
    /// The known places that no unguarded call matched: each leaves the list.
    QList<KnownPlace> unused = knownPlaces();
    /// How many calls of helpers that check the walk saw, and how many functions that check.
    int checkedCalls = 0;
    int helpers = 0;

    void add(const QString &path, const QString &text) { m_sources.append(read(path, text)); }

    void run()
    {
        for (int i = 0; i < m_sources.size(); ++i)
            m_byFileName.insert(QFileInfo(m_sources.at(i).path).fileName(), i);
        QVector<QList<Call>> calls;
        for (const Source &source : m_sources) {
            calls.append(callsIn(source.blanked));
            // A lambda called where it stands is a call of what it checks.
            for (int index = 0; index < source.bodies.size(); ++index) {
                const Body &body = source.bodies.at(index);
                if (body.calledAt < 0)
                    continue;
                const int open = after(source.blanked, body.close + 1);
                calls.last().append({QString(), QString(), body.calledAt, open,
                                     SourceCallWalk::closing(source.blanked, open), index});
            }
        }
        // Which bodies check: their own checks first, then the helpers they call, until nothing changes.
        // A lambda in a body runs when whatever it is handed to calls it (a connection, a thread, a helper
        // that checks itself): its checks are its own, not its surrounding function's.
        for (Source &source : m_sources) {
            const QSet<QString> macros = visibleMacros(source);
            for (Body &body : source.bodies) {
                QString own = source.blanked.mid(body.open, body.close - body.open);
                for (const Body &inner : qAsConst(source.bodies)) {
                    if (inner.lambda && inner.open > body.open && inner.close < body.close)
                        own.replace(inner.open - body.open, inner.close - inner.open, QString(inner.close - inner.open, QLatin1Char(' ')));
                }
                body.checks = holdsCheck(own, macros);
            }
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 0; i < m_sources.size(); ++i) {
                Source &source = m_sources[i];
                for (Body &body : source.bodies) {
                    if (body.checks)
                        continue;
                    for (const Call &call : calls.at(i)) {
                        if (call.start > body.open && call.start < body.close && !inLambdaOf(source, body, call)
                            && checks(i, call)) {
                            body.checks = changed = true;
                            break;
                        }
                    }
                }
            }
        }
        for (const Source &source : m_sources)
            helpers += int(std::count_if(source.bodies.cbegin(), source.bodies.cend(), [](const Body &body) {
                return body.checks && !body.name.isEmpty() && !body.testFunction;
            }));
        for (int i = 0; i < m_sources.size(); ++i) {
            for (const Call &call : calls.at(i)) {
                if (!checks(i, call))
                    continue;
                ++checkedCalls;
                const QString why = unguarded(m_sources.at(i), call);
                if (!why.isEmpty())
                    flag(m_sources.at(i), call.start, why);
            }
        }
    }

private:
    QList<Source> m_sources;
    QHash<QString, int> m_byFileName;

    /// The sources whose definitions @p source sees: itself and the tests' headers it includes, however deep.
    QList<int> visible(const Source &source) const
    {
        QList<int> seen;
        QStringList pending = source.includes;
        // Ahead of every test's sources.
        pending << QStringLiteral("TestWaits.h");
        while (!pending.isEmpty()) {
            const int index = m_byFileName.value(pending.takeFirst(), -1);
            if (index < 0 || seen.contains(index))
                continue;
            seen.append(index);
            pending += m_sources.at(index).includes;
        }
        return seen;
    }

    QSet<QString> visibleMacros(const Source &source) const
    {
        QSet<QString> macros = source.checkingMacros;
        for (int index : visible(source))
            macros += m_sources.at(index).checkingMacros;
        return macros;
    }

    static bool holdsCheck(const QString &body, const QSet<QString> &macros)
    {
        if (qtChecks().match(body).hasMatch())
            return true;
        static const QRegularExpression macro(QStringLiteral("\\b([A-Z][A-Z0-9_]+)\\s*\\("));
        for (auto match = macro.globalMatch(body); match.hasNext();) {
            if (macros.contains(match.next().captured(1)))
                return true;
        }
        return false;
    }

    /// Whether @p call lies in a lambda inside @p body.
    static bool inLambdaOf(const Source &source, const Body &body, const Call &call)
    {
        return std::any_of(source.bodies.cbegin(), source.bodies.cend(), [&](const Body &inner) {
            return inner.lambda && inner.open > body.open && inner.open < call.start && inner.close > call.start;
        });
    }

    /// Whether @p body is a helper that checks and that @p call names.
    static bool isCalled(const Body &body, const Call &call)
    {
        return body.checks && !body.testFunction && body.name == call.name
            && (call.qualifier.isEmpty() || body.owners.contains(call.qualifier));
    }

    /// Whether @p call, in the source @p index, calls a helper that checks.
    bool checks(int index, const Call &call) const
    {
        const Source &source = m_sources.at(index);
        if (call.lambda >= 0)
            return source.bodies.at(call.lambda).checks;
        for (const Body &body : source.bodies) {
            if (isCalled(body, call) && (!body.lambda || (call.start > body.close && call.start < body.scopeEnd)))
                return true;
        }
        for (int other : visible(source)) {
            if (other == index)
                continue;
            for (const Body &body : m_sources.at(other).bodies) {
                if (!body.lambda && isCalled(body, call))
                    return true;
            }
        }
        return false;
    }

    /// Why @p call of a helper that checks goes on after a failure in it; empty when it does not.
    static QString unguarded(const Source &source, const Call &call)
    {
        const QString &blanked = source.blanked;
        // The innermost braces around the call, and the guard's brackets it lies in.
        int brace = -1;
        for (auto pair = source.braces.cbegin(); pair != source.braces.cend(); ++pair) {
            if (pair.key() < call.start && pair.value() > call.start && pair.key() > brace)
                brace = pair.key();
        }
        static const QRegularExpression guard(QStringLiteral("\\b(?:CHECKED|CHECKED_OR_RETURN|CHECKED_INIT)\\s*\\("));
        for (auto match = guard.globalMatch(blanked.left(call.start)); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const int open = found.capturedEnd() - 1;
            if (open > brace && SourceCallWalk::closing(blanked, open) > call.close)
                return QString();
        }
        const QString why = QStringLiteral("%1 checks: a failure in it would not end the caller")
                                .arg(call.name.isEmpty() ? QStringLiteral("the lambda") : call.name + QStringLiteral("()"));
        // What stands before the call's name (past its qualifiers), and after its arguments.
        int first = call.start;
        int last = before(blanked, first);
        while (last >= 1 && blanked.at(last) == QLatin1Char(':') && blanked.at(last - 1) == QLatin1Char(':')) {
            wordEndingAt(blanked, before(blanked, last - 1), &first);
            last = before(blanked, first);
        }
        if (last >= 0 && blanked.at(last) == QLatin1Char('>') && last >= 1 && blanked.at(last - 1) == QLatin1Char('-')) {
            wordEndingAt(blanked, before(blanked, last - 1), &first);
            last = before(blanked, first);
        }
        const int next = after(blanked, call.close + 1);
        if (next >= blanked.size() || blanked.at(next) != QLatin1Char(';'))
            return why;
        // The value its function returns: the caller of that function stops.
        if (last >= 0 && wordEndingAt(blanked, last) == QLatin1String("return"))
            return QString();
        // A statement of its own that ends a function's or a lambda's body.
        const bool statement = last < 0 || blanked.at(last) == QLatin1Char(';') || blanked.at(last) == QLatin1Char('{')
            || blanked.at(last) == QLatin1Char('}');
        const int end = after(blanked, next + 1);
        const bool endsBody = std::any_of(source.bodies.cbegin(), source.bodies.cend(), [&](const Body &body) {
            return body.open == brace && body.close == end;
        });
        return statement && endsBody ? QString() : why;
    }

    void flag(const Source &source, int offset, const QString &why)
    {
        const FoundPlace place = SourceCallWalk::placeAt(source.path, source.text, offset, why);
        const auto known = std::find_if(unused.begin(), unused.end(), [&](const KnownPlace &k) {
            return k.file == place.file && place.code.contains(k.code);
        });
        if (known != unused.end())
            unused.erase(known);
        else
            found.append(place);
    }
};

/// A helper whose check fails, for the child run.
void failingHelper()
{
    QVERIFY2(false, "the helper's check");
}

} // namespace

class TestCheckedCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCallOfAHelperThatChecksIsGuarded()
    {
        Walk walk;
        for (const SourceCallWalk::SourceFile &file :
             SourceCallWalk::sourcesBelow(QStringLiteral(OMBRELIN_TESTS_DIR), QStringLiteral("tests"),
                                          {QStringLiteral("*.cpp"), QStringLiteral("*.h")}))
            walk.add(file.path, file.text);
        walk.run();
        // The walk sees the tests' helpers at all.
        QVERIFY2(walk.helpers > 100 && walk.checkedCalls > 500,
                 qPrintable(QStringLiteral("%1 helpers, %2 calls").arg(walk.helpers).arg(walk.checkedCalls)));
        QVERIFY2(walk.found.isEmpty(), qPrintable(QStringLiteral("calls that go on after a failed check:\n")
                                                  + described(walk.found).join(QLatin1Char('\n'))));
        QVERIFY2(walk.unused.isEmpty(), qPrintable(QStringLiteral("known places that are no longer there:\n")
                                                   + SourceCallWalk::describedKnown(walk.unused).join(QLatin1Char('\n'))));
    }

    /// The walk flags what it is meant to: a table of calls, each as a test would write it.
    void theWalkFlagsUnguardedCalls_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("flagged"); // the line flagged; empty: passes
        const QString helper = QStringLiteral("void press(QQuickItem *item)\n{\n    QVERIFY(item);\n    click(item);\n}\n");
        QTest::newRow("unguarded") << helper + "void test()\n{\n    press(a);\n    QVERIFY(b);\n}\n"
                                   << "press(a);";
        QTest::newRow("guarded") << helper + "void test()\n{\n    CHECKED(press(a));\n    QVERIFY(b);\n}\n" << "";
        QTest::newRow("guarded, with a value")
            << helper + "bool test()\n{\n    CHECKED_OR_RETURN(false, press(a));\n    return b;\n}\n" << "";
        QTest::newRow("the last thing a helper does")
            << helper + "void twice()\n{\n    CHECKED(press(a));\n    press(b);\n}\n" << "";
        QTest::newRow("the value a helper returns")
            << "QString answer()\n{\n    QVERIFY2(dialog, \"none\");\n    return text;\n}\n"
               "QString asked()\n{\n    return answer();\n}\n"
            << "";
        QTest::newRow("the last thing of a loop")
            << helper + "void test()\n{\n    for (auto *item : items) {\n        press(item);\n    }\n}\n"
            << "press(item);";
        QTest::newRow("in a check")
            << "QStringList answer()\n{\n    QTest::qVerify(closed, \"closed\", \"open\", __FILE__, __LINE__);\n"
               "    return {};\n}\n"
                                       "void test()\n{\n    QCOMPARE(answer(), expected);\n}\n"
                                    << "QCOMPARE(answer(), expected);";
        QTest::newRow("through a helper that calls one")
            << helper + "void pressBoth()\n{\n    CHECKED(press(a));\n    CHECKED(press(b));\n}\n"
                        "void test()\n{\n    pressBoth();\n    QVERIFY(c);\n}\n"
            << "pressBoth();";
        QTest::newRow("a qualified call")
            << "namespace Clicks {\nvoid click(QQuickItem *item)\n{\n    QTest::qFail(\"no\", __FILE__, __LINE__);\n}\n}\n"
               "void test()\n{\n    Clicks::click(a);\n    QVERIFY(b);\n}\n"
            << "Clicks::click(a);";
        QTest::newRow("a named lambda")
            << "void test()\n{\n    const auto open = [&](int row) {\n        QTRY_VERIFY(shown(row));\n    };\n"
               "    open(1);\n    QVERIFY(b);\n}\n"
            << "open(1);";
        QTest::newRow("a call in a passed lambda's end")
            << helper + "void test()\n{\n    CHECKED(run([&] { press(a); }));\n}\n" << "";
        QTest::newRow("another object's function of the same name")
            << helper + "void test()\n{\n    m_view->press(a);\n    button.press(b);\n    QVERIFY(c);\n}\n" << "";
        QTest::newRow("a declaration") << helper + "class T\n{\n    void press(QQuickItem *item);\n};\n" << "";
        QTest::newRow("a macro that checks")
            << "#define SHOWN_NOW(item) QTRY_VERIFY((item)->isVisible())\n"
               "void showBoth()\n{\n    SHOWN_NOW(a);\n    SHOWN_NOW(b);\n}\n"
               "void test()\n{\n    showBoth();\n    QVERIFY(c);\n}\n"
            << "showBoth();";
        QTest::newRow("a test function named as the program's function")
            << "class TestUtils : public QObject\n{\n    Q_OBJECT\nprivate Q_SLOTS:\n    void parse()\n    {\n"
               "        QCOMPARE(Utils::parse(a), b);\n        QVERIFY(c);\n    }\n};\n"
            << "";
        QTest::newRow("a lambda handed on, which checks when it is called")
            << "void watch(QObject *o)\n{\n    QObject::connect(o, &O::x, [] { QFAIL(\"late\"); });\n}\n"
               "void test()\n{\n    watch(a);\n    QVERIFY(b);\n}\n"
            << "";
        QTest::newRow("a lambda called where it stands")
            << "void test()\n{\n    [&] { QTRY_VERIFY(shown); }();\n    QVERIFY(b);\n}\n"
            << "[&] { QTRY_VERIFY(shown); }();";
        QTest::newRow("a lambda called where it stands, guarded")
            << "bool test()\n{\n    CHECKED_OR_RETURN(false, [&] { QTRY_VERIFY(shown); }());\n    return b;\n}\n" << "";
        QTest::newRow("quotes that open no text")
            << helper + "void test()\n{\n    const int big = 1'000;\n    const char *xml = R\"(<a b=\"c\">)\";\n"
                        "    press(a);\n    QVERIFY(b);\n}\n"
            << "press(a);";
        QTest::newRow("a value declared")
            << "QString answer()\n{\n    QTest::qVerify(closed, \"closed\", \"open\", __FILE__, __LINE__);\n"
               "    return {};\n}\n"
               "void test()\n{\n    CHECKED_INIT(const QString text, answer());\n    QCOMPARE(text, expected);\n}\n"
            << "";
        QTest::newRow("a named lambda in a test function")
            << "class TestX : public QObject\n{\n    Q_OBJECT\nprivate Q_SLOTS:\n    void test()\n    {\n"
               "        const auto refused = [&] { QTRY_VERIFY(shown); };\n        refused();\n        QVERIFY(b);\n    }\n};\n"
            << "refused();";
        QTest::newRow("a helper that does not check")
            << "bool shown(QQuickItem *item)\n{\n    return item->isVisible();\n}\n"
               "void test()\n{\n    shown(a);\n    QVERIFY(shown(b));\n}\n"
            << "";
    }

    void theWalkFlagsUnguardedCalls()
    {
        QFETCH(QString, source);
        QFETCH(QString, flagged);
        Walk walk;
        walk.add(QStringLiteral("tests/x/tst_x.cpp"), source);
        walk.run();
        QCOMPARE(walk.found.isEmpty() ? QString() : walk.found.first().code.section(QStringLiteral(" //"), 0, 0), flagged);
        QVERIFY2(walk.found.size() <= 1, qPrintable(described(walk.found).join(QLatin1Char('\n'))));
    }

    /// A failed check in a helper called through CHECKED() ends the test function: one failure, not two.
    void aFailedHelperEndsItsTestFunction_data()
    {
        QTest::addColumn<QByteArray>("child");
        QTest::addColumn<int>("failures");
        QTest::newRow("guarded") << QByteArray("guardedCall") << 1;
        // What the guard prevents: the test goes on and fails again.
        QTest::newRow("unguarded") << QByteArray("unguardedCall") << 2;
    }

    void aFailedHelperEndsItsTestFunction()
    {
        QFETCH(QByteArray, child);
        QFETCH(int, failures);
        const auto [exitCode, output] = runChildTest(child.constData(), "CHECKEDCALLS_CHILD");
        QCOMPARE(output.count(QStringLiteral("FAIL!")), failures);
        QVERIFY2(output.contains(QStringLiteral("the helper's check")), qPrintable(output));
        QVERIFY2(exitCode != 0, qPrintable(output));
    }

    /// Run alone by aFailedHelperEndsItsTestFunction(), whose verdict it is.
    void guardedCall()
    {
        if (!qEnvironmentVariableIsSet("CHECKEDCALLS_CHILD"))
            QSKIP("run by aFailedHelperEndsItsTestFunction()");
        CHECKED(failingHelper());
        QFAIL("went on after the helper failed");
    }

    /// Run alone by aFailedHelperEndsItsTestFunction(), whose verdict it is.
    void unguardedCall()
    {
        if (!qEnvironmentVariableIsSet("CHECKEDCALLS_CHILD"))
            QSKIP("run by aFailedHelperEndsItsTestFunction()");
        failingHelper(); // unguarded
        QFAIL("went on after the helper failed");
    }
};

QTEST_GUILESS_MAIN(TestCheckedCalls)
#include "tst_checkedcalls.moc"
