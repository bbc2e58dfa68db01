// Walks the program's C++ sources for work on several items that writes them
// one by one. Deleting three ticked tracks once deleted two and kept one when
// another program let go of the database part-way, and copying five ticked
// waypoints stood the window still for each of them: work on several items is
// one write, all or nothing, with one wait. Flagged is a loop whose body calls
// a write of DatabaseManager that has a twin for several items (the header
// declares both "fullDeleteTrack" and "fullDeleteTracks", say), or calls a
// function of the same file that makes such a write. The few places that may
// do so are listed below with their reason. A loop that removes the rows of
// a list model one at a time is flagged too: the list takes several at once.

#include "SourceCallWalk.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using SourceCallWalk::checkCppSources;
using SourceCallWalk::closing;
using SourceCallWalk::CppSourceCheck;
using SourceCallWalk::described;
using SourceCallWalk::describedKnown;
using SourceCallWalk::FoundPlace;
using SourceCallWalk::KnownPlace;
using SourceCallWalk::lex;
using SourceCallWalk::placeAt;

/// Places that may write items one by one in a loop, each with its reason.
const QList<KnownPlace> &knownPlaces()
{
    static const QList<KnownPlace> places{};
    return places;
}

/**
 * The writes of DatabaseManager, in the header @p header, that store or
 * delete one item while a twin named with an "s" more does it for several.
 */
QStringList singleItemWrites(const QString &header)
{
    static const QRegularExpression write(
        QStringLiteral("\\bbool\\s+((?:add|delete|fullAdd|fullDelete)\\w*)\\s*\\("));
    QString code;
    QString blanked;
    lex(header, &code, &blanked);
    QSet<QString> names;
    for (auto matches = write.globalMatch(blanked); matches.hasNext();)
        names.insert(matches.next().captured(1));
    QStringList singles;
    for (const QString &name : qAsConst(names)) {
        if (names.contains(name + QLatin1Char('s')))
            singles << name;
    }
    singles.sort();
    return singles;
}

/**
 * The functions that @p blanked defines at its top level (outside any
 * function) whose bodies call one of @p called, by name.
 */
QStringList functionsCalling(const QString &blanked, const QRegularExpression &call)
{
    static const QRegularExpression header(QStringLiteral("(\\w+)\\s*\\("));
    QStringList names;
    int statementStart = 0;
    for (int i = 0; i < blanked.size(); ++i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char(';') || c == QLatin1Char('}')) {
            statementStart = i + 1;
            continue;
        }
        if (c != QLatin1Char('{'))
            continue;
        const QString before = blanked.mid(statementStart, i - statementStart);
        const QRegularExpressionMatch function = header.match(before);
        // Namespaces, classes and initialiser lists open no function body of their own.
        if (!function.hasMatch() || before.contains(QLatin1String("namespace"))
            || before.trimmed().startsWith(QLatin1String("class")) || before.trimmed().startsWith(QLatin1String("struct"))) {
            statementStart = i + 1;
            continue;
        }
        const int end = closing(blanked, i);
        if (call.match(blanked.mid(i, end - i)).hasMatch() && !names.contains(function.captured(1)))
            names << function.captured(1);
        i = end;
        statementStart = end + 1;
    }
    return names;
}

/// The bodies of the loops (for, while) of @p blanked, as ranges: a block, or the one statement.
QList<QPair<int, int>> loopBodies(const QString &blanked)
{
    static const QRegularExpression loop(QStringLiteral("\\b(?:for|while)\\s*\\("));
    QList<QPair<int, int>> bodies;
    for (auto loops = loop.globalMatch(blanked); loops.hasNext();) {
        const QRegularExpressionMatch match = loops.next();
        int bodyStart = closing(blanked, match.capturedEnd() - 1) + 1;
        while (bodyStart < blanked.size() && blanked.at(bodyStart).isSpace())
            ++bodyStart;
        int bodyEnd = bodyStart;
        if (bodyStart < blanked.size() && blanked.at(bodyStart) == QLatin1Char('{')) {
            bodyEnd = closing(blanked, bodyStart);
        } else {
            // A statement of its own ends at its ";" outside any brackets.
            for (int depth = 0; bodyEnd < blanked.size(); ++bodyEnd) {
                const QChar c = blanked.at(bodyEnd);
                if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
                    ++depth;
                else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
                    --depth;
                else if (c == QLatin1Char(';') && depth <= 0)
                    break;
            }
        }
        bodies.append({bodyStart, bodyEnd});
    }
    return bodies;
}

/// The places of @p source (the file @p file) where a loop writes items one by one with a write of @p singles.
QList<FoundPlace> loopedWritesIn(const QString &file, const QString &source, const QStringList &singles)
{
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    SourceCallWalk::blankDirectives(&blanked);
    // A write of the database, on its manager; or a function of this file that makes one.
    const QRegularExpression write(
        QStringLiteral("\\b(?:m_database|database)\\s*(?:->|\\.)\\s*(%1)\\s*\\(").arg(singles.join(QLatin1Char('|'))));
    const QStringList writers = functionsCalling(blanked, write);
    const QRegularExpression helper(
        QStringLiteral("(?<![\\w.>:])(%1)\\s*\\(").arg(writers.isEmpty() ? QStringLiteral("(?!)") : writers.join(QLatin1Char('|'))));
    QList<FoundPlace> found;
    QSet<int> seen;
    for (const auto &[bodyStart, bodyEnd] : loopBodies(blanked)) {
        const QString body = blanked.mid(bodyStart, bodyEnd - bodyStart);
        for (const QRegularExpression *call : {&write, &helper}) {
            const QRegularExpressionMatch written = call->match(body);
            // A loop inside another one is found once, by the outer one.
            if (written.hasMatch() && !seen.contains(bodyStart + written.capturedStart())) {
                seen.insert(bodyStart + written.capturedStart());
                found.append(placeAt(file, source, bodyStart + written.capturedStart(),
                                     QStringLiteral("%1 in a loop: one write for all of them").arg(written.captured(1))));
            }
        }
    }
    return found;
}

/**
 * The places of @p source (the file @p file) where a loop removes rows of a
 * list model one at a time: thousands of ticked waypoints took half a minute
 * so, each a search of the list, a new count and a renumbered filtered view.
 * The list's remove() of several items takes them in blocks.
 */
QList<FoundPlace> rowsRemovedInALoop(const QString &file, const QString &source)
{
    static const QRegularExpression removal(QStringLiteral(
        "\\b\\w*(?:Manager|Model|model|Waypoints\\(\\)|Tracks|Categories)\\s*->\\s*remove\\s*\\("
        "|(?<![\\w.>:])remove\\s*\\(\\s*indexOf\\s*\\("));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    SourceCallWalk::blankDirectives(&blanked);
    QList<FoundPlace> found;
    QSet<int> seen;
    for (const auto &[bodyStart, bodyEnd] : loopBodies(blanked)) {
        const QString body = blanked.mid(bodyStart, bodyEnd - bodyStart);
        for (auto removals = removal.globalMatch(body); removals.hasNext();) {
            const int at = bodyStart + removals.next().capturedStart();
            if (!seen.contains(at)) {
                seen.insert(at);
                found.append(placeAt(file, source, at, QStringLiteral("rows removed one at a time: remove() them all at once")));
            }
        }
    }
    return found;
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString sourceRoot = QStringLiteral(OMBRELIN_SOURCE_DIR);

} // namespace

class TestBulkWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWritesOfOneItemAreKnown()
    {
        const QStringList singles = singleItemWrites(readFile(sourceRoot + QStringLiteral("/database/DatabaseManager.h")));
        for (const char *name : {"fullDeleteTrack", "fullAddTrack", "addTrackWaypoint", "deleteTrackWaypoint"})
            QVERIFY2(singles.contains(QLatin1String(name)), qPrintable(singles.join(QLatin1Char(' '))));
        QVERIFY(!singles.contains(QStringLiteral("fullDeleteTracks")));
    }

    void noLoopWritesItemsOneByOne()
    {
        const QStringList singles = singleItemWrites(readFile(sourceRoot + QStringLiteral("/database/DatabaseManager.h")));
        QVERIFY(!singles.isEmpty());
        // The database layer is where the one write of several loops over them.
        QStringList skipped;
        for (const SourceCallWalk::SourceFile &file : SourceCallWalk::cppSources(sourceRoot)) {
            if (file.path.startsWith(QLatin1String("src/database/")))
                skipped << file.path;
        }
        const CppSourceCheck check = checkCppSources(
            sourceRoot,
            [&singles](const QString &file, const QString &source) { return loopedWritesIn(file, source, singles); },
            knownPlaces(), skipped);
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("items written one by one:\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
        QVERIFY2(check.unused.isEmpty(), qPrintable(describedKnown(check.unused).join(QLatin1Char('\n'))));
    }

    void theCheckFindsLoopedWrites_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("a deletion per ticked track")
            << QStringLiteral("for (GpsTrack *track : doomed) {\n"
                              "    if (!m_database->fullDeleteTrack(track))\n"
                              "        kept << track->name();\n"
                              "}")
            << QStringList{QStringLiteral("x:2: if (!m_database->fullDeleteTrack(track)) "
                                          "(fullDeleteTrack in a loop: one write for all of them)")};
        QTest::newRow("a copy stored by a helper of the file, per waypoint")
            << QStringLiteral("namespace {\n"
                              "TrackWaypoint *storedCopy(TrackWaypoint *w, DatabaseManager *database)\n"
                              "{\n"
                              "    return database->addTrackWaypoint(w) ? w : nullptr;\n"
                              "}\n"
                              "}\n"
                              "void copy(const QList<TrackWaypoint *> &all)\n"
                              "{\n"
                              "    for (TrackWaypoint *w : all)\n"
                              "        storedCopy(w, m_database);\n"
                              "}")
            << QStringList{QStringLiteral("x:10: storedCopy(w, m_database); "
                                          "(storedCopy in a loop: one write for all of them)")};
        QTest::newRow("one write of several, and a single write outside a loop")
            << QStringLiteral("for (TrackWaypoint *w : all)\n"
                              "    ids << w->dbRowId();\n"
                              "m_database->deleteTrackWaypointRows(ids);\n"
                              "m_database->addTrackWaypoint(one);")
            << QStringList();
    }

    void theCheckFindsLoopedWrites()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        const QStringList singles{QStringLiteral("addTrackWaypoint"), QStringLiteral("fullDeleteTrack")};
        QCOMPARE(described(loopedWritesIn(QStringLiteral("x"), source, singles)), found);
    }
    void noLoopRemovesListRowsOneByOne()
    {
        const CppSourceCheck check = checkCppSources(sourceRoot, rowsRemovedInALoop, {});
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("list rows removed one by one:\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
    }

    void theCheckFindsRowsRemovedInALoop_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("the rows of deleted waypoints")
            << QStringLiteral("for (TrackWaypoint *victim : victims) {\n"
                              "    victim->unload();\n"
                              "    model->remove(victim);\n"
                              "}")
            << QStringList{QStringLiteral("x:3: model->remove(victim); (rows removed one at a time: remove() them all at once)")};
        QTest::newRow("a list manager's own rows, one statement")
            << QStringLiteral("for (GpsTrack *track : tracks)\n    remove(indexOf(track));")
            << QStringList{QStringLiteral("x:2: remove(indexOf(track)); (rows removed one at a time: remove() them all at once)")};
        QTest::newRow("all at once, and other lists")
            << QStringLiteral("for (GpsTrack *track : tracks)\n    gone << track;\nremove(gone);\n"
                              "for (const QString &name : names) {\n    loaded.remove(name);\n    QFile::remove(name);\n}\n"
                              "m_styleManager->remove(style);")
            << QStringList();
    }

    void theCheckFindsRowsRemovedInALoop()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(rowsRemovedInALoop(QStringLiteral("x"), source)), found);
    }
};

QTEST_MAIN(TestBulkWrites)
#include "tst_bulkwrites.moc"
