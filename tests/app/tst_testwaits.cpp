// Walks the tests' own sources (C++ and the QML of the Qt Quick tests) for
// waits that give a fixed time of their own: a wait for something to happen
// lasts as long as a busy machine needs, BusyMachine::TimeoutMs or a multiple
// of it, and never Qt's five seconds of a wait that names no time (QSignalSpy::
// wait(), QTest::qWaitFor(), qWaitForWindowExposed(), QML's tryCompare() and
// tryVerify(); the QTRY_ macros that name none are given it by TestWaits.h).
// Flagged are such a wait whose time is a number or missing, a wait helper
// given a time of a second or more as a number, and a time limit declared with
// a number; a name given as a wait's time stands for the number it was
// declared with in the same file (a constant, a variable, a QML property). The
// shell scripts that drive the real program wait through wait_for and
// find_window with the busy machine's seconds of program_test_home.sh, never
// a number of their own, and never sleep a second or more (a number, or a
// variable of the script set to one) in the hope that something has come.
// A short wait for something that must not come, and a pause, are no wait for
// something to happen. The few places that may give a time of their own are
// listed below with the reason.

#include "ChildTestRun.h"
#include "SourceCallWalk.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

/// The time of the wait that must run out in failingWait().
constexpr int FailingWaitMs = 1000;

using SourceCallWalk::arguments;
using SourceCallWalk::described;
using SourceCallWalk::FoundPlace;
using SourceCallWalk::KnownPlace;
using SourceCallWalk::lex;
using SourceCallWalk::lineAt;

const QList<KnownPlace> &knownPlaces()
{
    static const QList<KnownPlace> places{
        {QStringLiteral("tests/app/MainWindowTestSupport.h"), QStringLiteral("QImage grabWhenSettled(Grab grab, int timeoutMs = 10000)"),
         QStringLiteral("a picture is taken as it is once this time has passed: a busy indicator never comes to rest")},
        {QStringLiteral("tests/app/MainWindowTestSupport.h"),
         QStringLiteral("inline QImage grabWhenSettled(QQuickWindow *window, int timeoutMs = 10000)"),
         QStringLiteral("a picture is taken as it is once this time has passed: a busy indicator never comes to rest")},
        {QStringLiteral("tests/app/held_keys.sh"), QStringLiteral("sleep 1.5"),
         QStringLiteral("the time a key is held down, as a user holds it: no wait for something to happen")},
        {QStringLiteral("tests/app/refused_map_delete.sh"), QStringLiteral("sleep 600 >\"$HOME/hold\" &"),
         QStringLiteral("a writer that keeps a pipe open in the background until it is killed: no wait")},
        {QStringLiteral("tests/app/tst_testwaits.cpp"),
         QStringLiteral("QTRY_VERIFY_WITH_TIMEOUT((QThread::msleep(100), false), FailingWaitMs);"),
         QStringLiteral("a wait that must run out, to tell how long a failing wait lasts")},
    };
    return places;
}

/// Every source of the tests below @p root (the project's "tests"), read whole, its path from the project's root.
QList<SourceCallWalk::SourceFile> testSources(const QString &root)
{
    return SourceCallWalk::sourcesBelow(
        root, QStringLiteral("tests"),
        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.sh")});
}

/// The integer numbers in @p text that are a time worth naming: @p least milliseconds or more.
bool holdsNumber(const QString &text, int least)
{
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])(\\d+)(?![\\w.])"));
    for (auto match = number.globalMatch(text); match.hasNext();) {
        if (match.next().captured(1).toLongLong() >= least)
            return true;
    }
    return false;
}

/// Why the time @p time of a wait for something to happen is fixed; empty when it is the busy machine's.
QString fixedTime(const QString &time)
{
    if (time.contains(QLatin1String("BusyMachine::TimeoutMs")) || time.contains(QLatin1String("busyMachineTimeoutMs")))
        return QString();
    return holdsNumber(time, 100) ? QStringLiteral("waits a time of its own") : QString();
}

/**
 * The names that @p blanked declares with a value, and the values' text: C++
 * variables and constants of a number type, QML properties and script
 * variables. A wait given such a name waits what its value says.
 */
QHash<QString, QString> declaredValues(const QString &blanked, bool qml)
{
    static const QRegularExpression cpp(QStringLiteral(
        "\\b(?:int|qint64|qint32|long|unsigned|auto|double|std::chrono::\\w+)\\s+(\\w+)\\s*(?:=|\\{|\\()\\s*([^;,}\\n]+)"));
    static const QRegularExpression script(QStringLiteral(
        "\\b(?:property\\s+(?:int|real|double|var)\\s+(\\w+)\\s*:|(?:var|let|const)\\s+(\\w+)\\s*=)\\s*([^;\\n]+)"));
    QHash<QString, QString> values;
    for (auto match = (qml ? script : cpp).globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (qml)
            values.insert(found.captured(1).isEmpty() ? found.captured(2) : found.captured(1), found.captured(3));
        else
            values.insert(found.captured(1), found.captured(2));
    }
    return values;
}

/// @p time with the value of every name in it that @p values knows set beside it, a few levels deep.
QString withValues(QString time, const QHash<QString, QString> &values)
{
    static const QRegularExpression name(QStringLiteral("(?<![\\w.:])([A-Za-z_]\\w*)\\b"));
    QSet<QString> seen;
    for (int depth = 0; depth < 4; ++depth) {
        QString more;
        for (auto match = name.globalMatch(time); match.hasNext();) {
            const QString found = match.next().captured(1);
            if (values.contains(found) && !seen.contains(found)) {
                seen.insert(found);
                more += QLatin1Char(' ') + values.value(found);
            }
        }
        if (more.isEmpty())
            break;
        time += more;
    }
    return time;
}

class Walk
{
public:
    QList<FoundPlace> found;
    int waits = 0;

    void file(const SourceCallWalk::SourceFile &source)
    {
        m_path = source.path;
        m_source = source.text;
        if (m_path.endsWith(QLatin1String(".sh"))) {
            scriptWaits();
            return;
        }
        QString code;
        lex(m_source, &code, &m_blanked);
        const bool qml = m_path.endsWith(QLatin1String(".qml"));
        m_values = declaredValues(m_blanked, qml);
        if (qml) {
            qmlWaits();
            return;
        }
        // The signal spies of the file, by name: their wait() is QSignalSpy's.
        m_spies.clear();
        static const QRegularExpression spy(QStringLiteral("\\bQSignalSpy\\s+(\\w+)"));
        for (auto match = spy.globalMatch(m_blanked); match.hasNext();)
            m_spies.insert(match.next().captured(1));
        cppWaits();
        timeLimits();
    }

private:
    void flag(int offset, const QString &why)
    {
        const QPair<int, QString> line = lineAt(m_source, offset);
        const bool known = std::any_of(knownPlaces().cbegin(), knownPlaces().cend(), [&](const KnownPlace &place) {
            return place.file == m_path && line.second.contains(place.code);
        });
        if (!known)
            found.append({m_path, line.first, line.second, why});
    }
    /// The text of @p range, with the values of the names in it (see withValues()).
    QString text(const QPair<int, int> &range) const
    {
        return withValues(m_blanked.mid(range.first, range.second - range.first), m_values);
    }

    /// The scripts' wait_for and find_window, whose first argument is the seconds they wait, curl's
    /// --max-time, and sleep, whose seconds are a wait of their own from one second on.
    void scriptWaits()
    {
        static const QRegularExpression call(QStringLiteral("(?:^|[\\s;&|(=])(?:wait_for|find_window|--max-time)\\s+(\\S+)"));
        static const QRegularExpression sleep(QStringLiteral("(?:^|[\\s;&|(])sleep\\s+(\\S+)"));
        static const QRegularExpression comment(QStringLiteral("(?:^|\\s)#.*$"));
        // The script's variables set to a number, for a sleep given one.
        static const QRegularExpression assignment(QStringLiteral("(?:^|[\\s;&|(])(?:local\\s+)?(\\w+)=\\\"?(\\d[\\d.]*)\\b"));
        QHash<QString, QString> numbers;
        for (auto match = assignment.globalMatch(m_source); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            numbers.insert(found.captured(1), found.captured(2));
        }
        const QStringList lines = m_source.split(QLatin1Char('\n'));
        int offset = 0;
        for (const QString &line : lines) {
            const QString code = QString(line).remove(comment);
            // The definition names its parameters.
            const bool definition =
                code.startsWith(QLatin1String("wait_for()")) || code.startsWith(QLatin1String("find_window()"));
            const QRegularExpressionMatch found = definition ? QRegularExpressionMatch() : call.match(code);
            if (found.hasMatch()) {
                ++waits;
                static const QRegularExpression number(QStringLiteral("^\\d"));
                if (number.match(found.captured(1)).hasMatch())
                    flag(offset + found.capturedStart(1), QStringLiteral("waits a time of its own"));
            }
            const QRegularExpressionMatch slept = sleep.match(code);
            if (slept.hasMatch()) {
                ++waits;
                if (sleptSeconds(slept.captured(1), numbers) >= 1.0)
                    flag(offset + slept.capturedStart(1), QStringLiteral("sleeps a time of its own"));
            }
            offset += line.size() + 1;
        }
    }

    /// The seconds that sleep's argument @p given says (a number with its unit, or a variable set to a
    /// number); 0 when unknown.
    static double sleptSeconds(QString given, const QHash<QString, QString> &numbers)
    {
        given.remove(QLatin1Char('"'));
        static const QRegularExpression variable(QStringLiteral("^\\$\\{?(\\w+)\\}?$"));
        const QRegularExpressionMatch named = variable.match(given);
        if (named.hasMatch())
            given = numbers.value(named.captured(1));
        static const QRegularExpression number(QStringLiteral("^(\\d+(?:\\.\\d*)?)([smhd]?)$"));
        const QRegularExpressionMatch found = number.match(given);
        if (!found.hasMatch())
            return 0;
        static const QHash<QString, double> units{{QString(), 1}, {"s", 1}, {"m", 60}, {"h", 3600}, {"d", 86400}};
        return found.captured(1).toDouble() * units.value(found.captured(2));
    }

    /// The QTRY_ macros, QTest's waits for a condition, a signal spy's wait() and the tests' own wait helpers.
    void cppWaits()
    {
        static const QRegularExpression call(QStringLiteral(
            "\\b(QTRY_VERIFY_WITH_TIMEOUT|QTRY_COMPARE_WITH_TIMEOUT|QTRY_VERIFY2_WITH_TIMEOUT|qWaitFor|"
            "qWaitForWindowExposed|qWaitForWindowActive|wait|wait[A-Z]\\w*)\\s*\\("));
        for (auto match = call.globalMatch(m_blanked); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const QString name = found.captured(1);
            const int open = found.capturedEnd() - 1;
            int close = 0;
            const QList<QPair<int, int>> given = arguments(m_blanked, open, &close);
            if (name.startsWith(QLatin1String("QTRY_"))) {
                // The macros' own definitions name their parameters.
                if (given.isEmpty() || m_path.endsWith(QLatin1String("TestWaits.h")))
                    continue;
                ++waits;
                const QString why = fixedTime(text(given.last()));
                if (!why.isEmpty())
                    flag(found.capturedStart(), why);
            } else if (name.startsWith(QLatin1String("qWaitFor"))) {
                ++waits;
                if (given.size() < 2)
                    flag(found.capturedStart(), QStringLiteral("waits Qt's five seconds"));
                else if (!fixedTime(text(given.at(1))).isEmpty())
                    flag(found.capturedStart(), fixedTime(text(given.at(1))));
            } else if (name == QLatin1String("wait")) {
                static const QRegularExpression receiver(QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*$"));
                const QRegularExpressionMatch on = receiver.match(m_blanked.left(found.capturedStart()));
                if (!on.hasMatch() || !m_spies.contains(on.captured(1)))
                    continue;
                ++waits;
                if (given.isEmpty())
                    flag(found.capturedStart(), QStringLiteral("waits Qt's five seconds"));
                else if (!fixedTime(text(given.first())).isEmpty())
                    flag(found.capturedStart(), fixedTime(text(given.first())));
            } else {
                // A declaration names its parameters' types: its defaults are time limits, checked below.
                static const QRegularExpression declared(QStringLiteral("\\b(?:bool|void|QImage|QByteArray|auto)\\s+$"));
                if (declared.match(m_blanked.left(found.capturedStart())).hasMatch())
                    continue;
                ++waits;
                // A helper's time is one of its arguments, a number or a name
                // declared with one; counts and short polls are no time worth naming.
                for (const QPair<int, int> &argument : given) {
                    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)\\s*$"));
                    static const QRegularExpression name(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*$"));
                    const QString written = m_blanked.mid(argument.first, argument.second - argument.first);
                    const QRegularExpressionMatch named = name.match(written);
                    const QString value = named.hasMatch() ? m_values.value(named.captured(1)) : written;
                    const QRegularExpressionMatch bare = number.match(value);
                    if (bare.hasMatch() && bare.captured(1).toLongLong() >= 1000)
                        flag(found.capturedStart(), QStringLiteral("waits a time of its own"));
                }
            }
        }
    }

    /// Time limits declared with a number: a parameter's default, a constant. The busy machine's own is the one.
    void timeLimits()
    {
        if (m_path == QLatin1String("tests/support/BusyMachine.h"))
            return;
        static const QRegularExpression limit(
            QStringLiteral("\\b(?:int|qint64|long)\\s+(\\w*[Tt]imeout\\w*|msec)\\s*=\\s*([^,;){]+)"));
        for (auto match = limit.globalMatch(m_blanked); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (holdsNumber(found.captured(2), 100) && !found.captured(2).contains(QLatin1String("BusyMachine::TimeoutMs")))
                flag(found.capturedStart(), QStringLiteral("a time limit of its own"));
        }
    }

    /// tryCompare() and tryVerify() of the Qt Quick tests.
    void qmlWaits()
    {
        static const QRegularExpression call(QStringLiteral("(?<![\\w.])(tryCompare|tryVerify)\\s*\\("));
        for (auto match = call.globalMatch(m_blanked); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            int close = 0;
            const QList<QPair<int, int>> given = arguments(m_blanked, found.capturedEnd() - 1, &close);
            const int time = found.captured(1) == QLatin1String("tryCompare") ? 3 : 1;
            ++waits;
            if (given.size() <= time)
                flag(found.capturedStart(), QStringLiteral("waits Qt's five seconds"));
            else if (!fixedTime(text(given.at(time))).isEmpty())
                flag(found.capturedStart(), fixedTime(text(given.at(time))));
        }
    }

    QString m_path;
    QString m_source;
    QString m_blanked;
    QSet<QString> m_spies;
    QHash<QString, QString> m_values;
};

} // namespace

/**
 * The places of @p source (the test file @p path) that build the interface
 * anew and so must find the new window themselves: only rebuilt() may, as it
 * follows the old window by a guard and not by its address, where the new
 * one may be made. A reload that the test expects refused builds nothing.
 * The reload is found however it is asked for: called, named as a member
 * (a connection, a timer) or by its name in a text, as
 * QMetaObject::invokeMethod() takes it.
 */
QList<FoundPlace> reloadsOutsideRebuilt(const QString &path, const QString &source)
{
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    const QString why = QStringLiteral("builds the interface anew outside rebuilt()");
    // Called or named; the signal of the same name is another thing.
    static const QRegularExpression reload(QStringLiteral("(!\\s*)?\\b[\\w.>&:-]*\\brequestAppReload\\b"));
    QList<FoundPlace> places;
    for (auto match = reload.globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(1).isEmpty())
            places.append(SourceCallWalk::placeAt(path, source, found.capturedStart(), why));
    }
    // Named to the meta-object system: invokeMethod()'s method name.
    static const QRegularExpression invoke(QStringLiteral("\\binvokeMethod\\s*\\("));
    for (auto match = invoke.globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        int close = 0;
        const QList<QPair<int, int>> given = arguments(blanked, found.capturedEnd() - 1, &close);
        if (given.size() > 1 && SourceCallWalk::literalText(code, blanked, given.at(1)) == QLatin1String("requestAppReload"))
            places.append(SourceCallWalk::placeAt(path, source, found.capturedStart(), why));
    }
    return places;
}

/// The reloads that reloadsOutsideRebuilt() lets pass, each once, with the reason.
const QList<KnownPlace> &knownReloads()
{
    static const QString ofTheReload = QStringLiteral("tests the reload itself, not a window it brings");
    static const QList<KnownPlace> places{
        {QStringLiteral("tests/app/MainWindowTestSupport.h"), QStringLiteral("app->requestAppReload();"),
         QStringLiteral("the first interface: no window before it")},
        {QStringLiteral("tests/app/MainWindowTestSupport.h"), QStringLiteral("handlerOf(window)->requestAppReload()"),
         QStringLiteral("rebuilt() itself")},
        {QStringLiteral("tests/app/tst_mainappobject.cpp"), QStringLiteral("m_app->requestAppReload();"), ofTheReload},
        {QStringLiteral("tests/app/tst_mainappobject.cpp"), QStringLiteral("m_app->requestAppReload();"), ofTheReload},
        {QStringLiteral("tests/app/tst_mainappobject.cpp"), QStringLiteral("handler->requestAppReload();"), ofTheReload},
        {QStringLiteral("tests/app/tst_mainappobject.cpp"), QStringLiteral("handler->requestAppReload();"), ofTheReload},
        {QStringLiteral("tests/app/tst_mainwindowmaps.cpp"), QStringLiteral("m_app->requestAppReload();"), ofTheReload},
        {QStringLiteral("tests/app/tst_mainwindowmaps.cpp"), QStringLiteral("m_app->requestAppReload();"), ofTheReload},
        {QStringLiteral("tests/app/tst_maphandlerinterface.cpp"), QStringLiteral("handler.requestAppReload()"),
         QStringLiteral("a handler without a window")},
    };
    return places;
}

class TestTestWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWaitLastsAsLongAsABusyMachineNeeds()
    {
        Walk walk;
        for (const SourceCallWalk::SourceFile &source : testSources(QStringLiteral(OMBRELIN_TESTS_DIR)))
            walk.file(source);
        // The walk sees the tests' waits at all.
        QVERIFY2(walk.waits > 500, qPrintable(QString::number(walk.waits)));
        QVERIFY2(walk.found.isEmpty(), qPrintable(QStringLiteral("waits with a time of their own:\n")
                                                  + described(walk.found).join(QLatin1Char('\n'))));
    }

    /// A test that builds the interface anew follows the new window through rebuilt(), never by the old one's address.
    void aRebuiltWindowIsFollowedByAGuard()
    {
        QList<KnownPlace> unused = knownReloads();
        QList<FoundPlace> faults;
        int reloads = 0;
        for (const SourceCallWalk::SourceFile &source : testSources(QStringLiteral(OMBRELIN_TESTS_DIR))) {
            if (!source.path.endsWith(QLatin1String(".cpp")) && !source.path.endsWith(QLatin1String(".h")))
                continue;
            for (const FoundPlace &place : reloadsOutsideRebuilt(source.path, source.text)) {
                ++reloads;
                const auto known = std::find_if(unused.begin(), unused.end(), [&place](const KnownPlace &k) {
                    return k.file == place.file && place.code.contains(k.code);
                });
                if (known != unused.end())
                    unused.erase(known);
                else
                    faults.append(place);
            }
        }
        QVERIFY2(reloads >= knownReloads().size(), qPrintable(QString::number(reloads)));
        QVERIFY2(faults.isEmpty(), qPrintable(described(faults).join(QLatin1Char('\n'))));
        QVERIFY2(unused.isEmpty(), qPrintable(SourceCallWalk::describedKnown(unused).join(QLatin1Char('\n'))));
    }

    void reloadsOutsideRebuiltAreFound_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");
        QTest::newRow("a rebuild followed by the address")
            << "QQuickWindow *old = m_window;\nm_handler->requestAppReload();\n"
               "QTRY_VERIFY(mainWindow() && mainWindow() != old);"
            << 1;
        QTest::newRow("a rebuild asked for by its name")
            << "QQuickWindow *old = m_window;\nQMetaObject::invokeMethod(m_handler, \"requestAppReload\", Qt::QueuedConnection);\n"
               "QTRY_VERIFY(mainWindow() && mainWindow() != old);"
            << 1;
        QTest::newRow("a rebuild asked for as a member")
            << "QTimer::singleShot(0, m_handler, &GlobalMapHandler::requestAppReload);" << 1;
        QTest::newRow("a rebuild in a connection")
            << "connect(button, SIGNAL(clicked()), m_handler, SLOT(requestAppReload()));" << 1;
        QTest::newRow("its signal") << "QSignalSpy rebuilds(m_handler, &GlobalMapHandler::requestAppReloadSignal);" << 0;
        QTest::newRow("through rebuilt()") << "QVERIFY(rebuildInterface());" << 0;
        QTest::newRow("a refused reload") << "QVERIFY(!m_handler->requestAppReload());" << 0;
        QTest::newRow("in a comment or text") << "// requestAppReload()\nconst char *name = \"requestAppReload()\";" << 0;
    }

    void reloadsOutsideRebuiltAreFound()
    {
        QFETCH(QString, source);
        QFETCH(int, found);
        QCOMPARE(reloadsOutsideRebuilt(QStringLiteral("tests/x/tst_x.cpp"), source).size(), found);
    }

    /**
     * A wait whose condition does not come ends once its time has passed on
     * the clock, however long the condition takes to be asked, and not three
     * times as late as Qt's own wait does (TestWaits.h).
     */
    void aFailingWaitEndsOnceItsTimeHasPassed()
    {
        const auto [exitCode, output] = runChildTest("failingWait", "TESTWAITS_CHILD");
        static const QRegularExpression ended(QStringLiteral("the wait ended after (\\d+) ms"));
        const QRegularExpressionMatch match = ended.match(output);
        QVERIFY2(match.hasMatch() && exitCode != 0, qPrintable(output));
        QVERIFY2(match.captured(1).toLongLong() < 2 * FailingWaitMs, qPrintable(output));
    }

    /// Run alone by aFailingWaitEndsOnceItsTimeHasPassed(), whose verdict it is.
    void failingWait()
    {
        if (!qEnvironmentVariableIsSet("TESTWAITS_CHILD"))
            QSKIP("run by aFailingWaitEndsOnceItsTimeHasPassed()");
        // Told however the function ends.
        struct Report
        {
            QElapsedTimer clock;
            ~Report() { qInfo("the wait ended after %lld ms", clock.elapsed()); }
        } report;
        report.clock.start();
        // Slow to ask, as a condition that runs sqlite3.
        QTRY_VERIFY_WITH_TIMEOUT((QThread::msleep(100), false), FailingWaitMs);
    }

    /// The walk flags what it is meant to: a table of waits, each as a test would write it.
    void theWalkFlagsFixedWaits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("why"); // empty: passes
        QTest::newRow("QTRY with a number") << "tests/x/tst_x.cpp" << "QTRY_VERIFY_WITH_TIMEOUT(done, 8000);"
                                            << "waits a time of its own";
        QTest::newRow("QTRY with the busy machine's time")
            << "tests/x/tst_x.cpp" << "QTRY_COMPARE_WITH_TIMEOUT(a.size(), 6, 2 * BusyMachine::TimeoutMs);" << "";
        QTest::newRow("qWaitFor without a time") << "tests/x/tst_x.cpp" << "QTest::qWaitFor([&] { return done; });"
                                                 << "waits Qt's five seconds";
        QTest::newRow("qWaitFor with a number in its condition")
            << "tests/x/tst_x.cpp" << "QTest::qWaitFor([&] { return size > 20000; }, BusyMachine::TimeoutMs);" << "";
        QTest::newRow("a spy's wait without a time") << "tests/x/tst_x.cpp" << "QSignalSpy done(a, &A::b);\ndone.wait();"
                                                     << "waits Qt's five seconds";
        QTest::newRow("a thread's wait") << "tests/x/tst_x.cpp" << "QThread thread;\nthread.wait();" << "";
        QTest::newRow("a helper given a number") << "tests/x/tst_x.cpp" << "QVERIFY(process.waitForFinished(10000));"
                                                 << "waits a time of its own";
        QTest::newRow("a short wait for what must not come")
            << "tests/x/tst_x.cpp" << "QVERIFY(!client.waitForReadyRead(300));" << "";
        QTest::newRow("a count") << "tests/x/tst_x.cpp" << "QVERIFY(server.waitForRequests(40));" << "";
        QTest::newRow("a default limit") << "tests/x/X.h" << "bool waitForEnd(int timeoutMs = 10000);"
                                         << "a time limit of its own";
        QTest::newRow("a limit") << "tests/x/X.h" << "constexpr int StepTimeout = 20000;" << "a time limit of its own";
        QTest::newRow("QML without a time") << "tests/x/tst_x.qml" << "tryCompare(list, \"count\", 4)"
                                            << "waits Qt's five seconds";
        QTest::newRow("QML with a number") << "tests/x/tst_x.qml" << "tryVerify(function() { return done }, 5000)"
                                           << "waits a time of its own";
        QTest::newRow("QML with the busy machine's time")
            << "tests/x/tst_x.qml" << "tryCompare(list, \"count\", 4, busyMachineTimeoutMs)" << "";
        QTest::newRow("QTRY with a named constant")
            << "tests/x/tst_x.cpp" << "const int patience = 3000;\nQTRY_VERIFY_WITH_TIMEOUT(done, patience);"
            << "waits a time of its own";
        QTest::newRow("qWaitFor with a named constant")
            << "tests/x/tst_x.cpp" << "constexpr qint64 patience{3000};\nQTest::qWaitFor([&] { return done; }, patience);"
            << "waits a time of its own";
        QTest::newRow("a spy's wait with a variable")
            << "tests/x/tst_x.cpp" << "QSignalSpy done(a, &A::b);\nint patience = 2 * 1500;\ndone.wait(patience);"
            << "waits a time of its own";
        QTest::newRow("a helper given a named constant")
            << "tests/x/tst_x.cpp" << "const int patience = 3000;\nQVERIFY(process.waitForFinished(patience));"
            << "waits a time of its own";
        QTest::newRow("a named constant of the busy machine's time")
            << "tests/x/tst_x.cpp"
            << "const int patience = 2 * BusyMachine::TimeoutMs;\nQTRY_VERIFY_WITH_TIMEOUT(done, patience);" << "";
        QTest::newRow("a constant named through another")
            << "tests/x/tst_x.cpp"
            << "const int base = 3000;\nconst int patience = 2 * base;\nQTRY_VERIFY_WITH_TIMEOUT(done, patience);"
            << "waits a time of its own";
        QTest::newRow("QML with a property")
            << "tests/x/tst_x.qml" << "property int patience: 3000\ntryVerify(function() { return done }, patience)"
            << "waits a time of its own";
        QTest::newRow("QML with a script constant")
            << "tests/x/tst_x.qml" << "const patience = 3000\ntryCompare(list, \"count\", 4, patience)"
            << "waits a time of its own";
        QTest::newRow("a script waiting seconds of its own")
            << "tests/x/x.sh" << "wait_for 30 \"the page\" page_shown" << "waits a time of its own";
        QTest::newRow("a script looking for a window for seconds of its own")
            << "tests/x/x.sh" << "window=$(find_window 60 '^Ombrelin$') || fail" << "waits a time of its own";
        QTest::newRow("a script giving a request seconds of its own")
            << "tests/x/x.sh" << "curl -s --max-time 10 \"http://127.0.0.1:$port/\"" << "waits a time of its own";
        QTest::newRow("a script sleeping seconds of its own")
            << "tests/x/x.sh" << "start_window\nsleep 7\nclick_in 100 200" << "sleeps a time of its own";
        QTest::newRow("a script sleeping a variable's seconds")
            << "tests/x/x.sh" << "settle=2\nsleep \"$settle\"" << "sleeps a time of its own";
        QTest::newRow("a script sleeping a minute")
            << "tests/x/x.sh" << "do_it && sleep 1m" << "sleeps a time of its own";
        QTest::newRow("a script polling in short steps")
            << "tests/x/x.sh" << "while ! ready; do\n  sleep 0.1\ndone" << "";
        QTest::newRow("a sleep in a comment or the held database's own")
            << "tests/x/x.sh" << "# sleep 7\nprintf '.shell sleep %s\\n' \"$1\" | sqlite3 db" << "";
        QTest::newRow("a script waiting the busy machine's seconds")
            << "tests/x/x.sh" << "# wait_for 30 in a comment\nwait_for \"$busy_seconds\" \"the page\" page_shown" << "";
    }

    void theWalkFlagsFixedWaits()
    {
        QFETCH(QString, path);
        QFETCH(QString, source);
        QFETCH(QString, why);
        Walk walk;
        walk.file({path, source});
        QCOMPARE(walk.found.isEmpty() ? QString() : walk.found.first().why, why);
    }
};

QTEST_GUILESS_MAIN(TestTestWaits)
#include "tst_testwaits.moc"
