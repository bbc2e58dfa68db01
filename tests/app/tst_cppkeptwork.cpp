// Walks the program's C++ sources for stores of whole tracks that the end's
// last writes make (LastWrites::write()) without GlobalMapHandler::storeTracks():
// what the database refuses of them would not be kept for the next start, and
// the end would not name it. And the QML for stores of a track's or a
// waypoint's changes that go to the database around the map handler, for the
// same reason. And for jobs of the application core started beside the map
// handler's runner (LongOperationRunner): the end waits only for the runner's
// jobs, takes in their results and names what they could not do; a job of its
// own would be dropped by the end without a word. And the C++ for work named
// for the end and the next start (NamedWork) in words already translated: a
// later start in another language would name it in the language of the run
// that kept it. The end's own code names no work in words at all: it names
// the work its operations carry, so a text of this run wrapped there (an
// operation's overlay text, a refusal) is flagged too.
// And the file of unstored work for a record told by its item with a
// comparison of its own: an object that went leaves its address to the next
// one, and a row read again comes in a new object, so a record knows its
// item through UnstoredWork::keepsWorkOf() alone, by its row once it has one.

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using namespace SourceCallWalk;

/// The places of @p source (a C++ file named @p file) where a last write stores whole tracks itself.
QList<FoundPlace> unkeptTrackStoresIn(const QString &file, const QString &source)
{
    static const QRegularExpression lastWrite(QStringLiteral("\\bm_lastWrites\\s*\\.\\s*write\\s*\\("));
    static const QRegularExpression trackStore(QStringLiteral("\\bfullAddTracks?\\s*\\("));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    QList<FoundPlace> found;
    auto writes = lastWrite.globalMatch(blanked);
    while (writes.hasNext()) {
        const QRegularExpressionMatch match = writes.next();
        int close = 0;
        arguments(blanked, match.capturedEnd() - 1, &close);
        if (trackStore.match(blanked.mid(match.capturedEnd(), close - match.capturedEnd())).hasMatch())
            found.append(placeAt(file, source, match.capturedStart(),
                                 QStringLiteral("a whole track stored as a last write without storeTracks()")));
    }
    return found;
}

/// The places of @p source (the file @p file) in the application core that start a job beside the runner.
QList<FoundPlace> jobsBesideTheRunnerIn(const QString &file, const QString &source)
{
    if (!file.startsWith(QLatin1String("src/app/")) || file == QLatin1String("src/app/LongOperationRunner.h"))
        return {};
    static const QRegularExpression job(QStringLiteral(
        "\\bQtConcurrent\\s*::\\s*run\\b|\\bQFutureWatcher\\b|\\bQThreadPool\\s*::\\s*globalInstance\\s*\\(\\s*\\)\\s*->\\s*start\\b"));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    QList<FoundPlace> found;
    for (auto match = job.globalMatch(blanked); match.hasNext();)
        found.append(placeAt(file, source, match.next().capturedStart(),
                             QStringLiteral("a job started beside the map handler's runner")));
    return found;
}

/// The places of @p source (the file @p file) where a record of unstored work is told by its item beside keepsWorkOf().
QList<FoundPlace> itemComparisonsIn(const QString &file, const QString &source)
{
    if (!file.startsWith(QLatin1String("src/database/UnstoredWork")))
        return {};
    static const QRegularExpression comparison(
        QStringLiteral("\\.\\s*item\\s*[!=]=|[!=]=\\s*[\\w.>-]*\\.\\s*item\\b(?!\\s*\\()"));
    static const QRegularExpression knower(QStringLiteral("\\bUnstoredWork\\s*::\\s*keepsWorkOf\\s*\\("));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    // The one place that tells a record's item: its body.
    int bodyStart = -1;
    int bodyEnd = -1;
    const QRegularExpressionMatch defined = knower.match(blanked);
    if (defined.hasMatch()) {
        bodyStart = blanked.indexOf(QLatin1Char('{'), defined.capturedEnd());
        bodyEnd = bodyStart < 0 ? -1 : closing(blanked, bodyStart);
    }
    QList<FoundPlace> found;
    for (auto match = comparison.globalMatch(blanked); match.hasNext();) {
        const int at = match.next().capturedStart();
        if (at > bodyStart && at < bodyEnd)
            continue;
        found.append(placeAt(file, source, at, QStringLiteral("a record told by its item beside keepsWorkOf()")));
    }
    return found;
}

/**
 * The places of @p source (a C++ file named @p file) where work is named in
 * words translated already: a translation wrapped anywhere, and anything
 * wrapped in the end's code, which hands on the work of its operations.
 */
QList<FoundPlace> translatedNamesIn(const QString &file, const QString &source)
{
    static const QRegularExpression asWritten(QStringLiteral("\\bNamedWork\\s*::\\s*asWritten\\s*\\("));
    static const QRegularExpression translation(QStringLiteral("\\b(?:tr|translate|qsTr)\\s*\\("));
    // What the end names and keeps for the next start comes through these.
    static const QRegularExpression endsCode(
        QStringLiteral("\\b(?:m_lastWrites|LastWrites|workUnderWay|waitingWork|runClosings|JobQueue)\\b"));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    const bool ofTheEnd = endsCode.match(blanked).hasMatch();
    QList<FoundPlace> found;
    auto calls = asWritten.globalMatch(blanked);
    while (calls.hasNext()) {
        const QRegularExpressionMatch match = calls.next();
        int close = 0;
        arguments(blanked, match.capturedEnd() - 1, &close);
        if (translation.match(blanked.mid(match.capturedEnd(), close - match.capturedEnd())).hasMatch())
            found.append(placeAt(file, source, match.capturedStart(),
                                 QStringLiteral("work named in words translated already")));
        else if (ofTheEnd)
            found.append(placeAt(file, source, match.capturedStart(),
                                 QStringLiteral("work named at the end in the words of this run")));
    }
    return found;
}

} // namespace

class TestCppKeptWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastWritesOfTracksAreKept()
    {
        const CppSourceCheck check = checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), unkeptTrackStoresIn, {});
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("tracks stored without being kept for the next "
                                                                   "start (use GlobalMapHandler::storeTracks()):\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
    }

    void theCoresJobsRunThroughTheRunner()
    {
        const CppSourceCheck check = checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), jobsBesideTheRunnerIn, {});
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("jobs that the end would neither wait for nor name "
                                                                   "(use LongOperationRunner):\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
    }

    void theCheckFindsJobsBesideTheRunner_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");
        QTest::newRow("a watcher and a run of the core")
            << QStringLiteral("src/app/X.cpp")
            << QStringLiteral("QFutureWatcher<int> m_watcher;\nm_watcher.setFuture(QtConcurrent::run(job));") << 2;
        QTest::newRow("the runner's own")
            << QStringLiteral("src/app/LongOperationRunner.h")
            << QStringLiteral("auto future = QtConcurrent::run(QThreadPool::globalInstance(), job);") << 0;
        QTest::newRow("a comment") << QStringLiteral("src/app/X.cpp")
                                   << QStringLiteral("// not QtConcurrent::run(job)") << 0;
        QTest::newRow("another subsystem") << QStringLiteral("src/overlays/X.cpp")
                                           << QStringLiteral("QThreadPool::globalInstance()->start(task);") << 0;
    }

    void theCheckFindsJobsBesideTheRunner()
    {
        QFETCH(QString, file);
        QFETCH(QString, source);
        QFETCH(int, found);
        QCOMPARE(jobsBesideTheRunnerIn(file, source).size(), found);
    }

    void keptWorkKnowsItsItemByItsRow()
    {
        const CppSourceCheck check = checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), itemComparisonsIn, {});
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("records of unstored work told by the address of "
                                                                   "their item (use UnstoredWork::keepsWorkOf()):\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
    }

    void theCheckFindsItemComparisons_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("comparisons beside the one place, and the place")
            << QStringLiteral("src/database/UnstoredWork.cpp")
            << QStringLiteral("bool UnstoredWork::keepsWorkOf(const Open &open, const ItemKey &item)\n{\n"
                              "    return open.item && open.item == item.object;\n}\n"
                              "void f() { closeMatching([&](const Open &open) { return open.item == &track; }); }\n"
                              "bool g() { return other.covers == note.covers && note.item != other.item; }")
            << QStringList{QStringLiteral("src/database/UnstoredWork.cpp:5: void f() { closeMatching([&](const Open "
                                          "&open) { return open.item == &track; }); } (a record told by its item "
                                          "beside keepsWorkOf())"),
                           QStringLiteral("src/database/UnstoredWork.cpp:6: bool g() { return other.covers == "
                                          "note.covers && note.item != other.item; } (a record told by its item "
                                          "beside keepsWorkOf())")};
        QTest::newRow("an assignment, a test for none, a comment")
            << QStringLiteral("src/database/UnstoredWork.cpp")
            << QStringLiteral("open.item = &track;\n// not open.item == &track\nif (note.item) {}") << QStringList();
        QTest::newRow("another file") << QStringLiteral("src/app/RefusedEdits.cpp")
                                      << QStringLiteral("return !waiting.item || waiting.item == item;") << QStringList();
    }

    void theCheckFindsItemComparisons()
    {
        QFETCH(QString, file);
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(itemComparisonsIn(file, source)), found);
    }

    void theQmlStoresATracksChangesThroughTheMapHandler()
    {
        static const QRegularExpression store(QStringLiteral("\\bDatabaseManager\\s*\\.\\s*(?:fullAddTrack|addTrack|"
                                                             "addTrackWaypoints?)\\b"));
        for (const SourceFile &file : sourcesBelow(QStringLiteral(OMBRELIN_SOURCE_DIR "/qml"), QStringLiteral("src/qml"),
                                                   {QStringLiteral("*.qml"), QStringLiteral("*.js")}))
            QVERIFY2(!store.match(file.text).hasMatch(),
                     qPrintable(file.path + QStringLiteral(": a track or waypoint stored around GlobalMapHandler's "
                                                           "storeChangesOf(), storeTrackFields() or addWaypointPoint()")));
    }

    void keptWorkIsNamedUntranslated()
    {
        const CppSourceCheck check = checkCppSources(QStringLiteral(OMBRELIN_SOURCE_DIR), translatedNamesIn, {});
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("work named in translated words (name it with "
                                                                   "NamedWork's source text and names):\n")
                                                    + described(check.faults).join(QLatin1Char('\n'))));
    }

    void theCheckFindsTranslatedNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a translated name, and the overlay's text of an operation, at the end")
            << QStringLiteral("m_lastWrites.notStored(NamedWork::asWritten(tr(\"the view of the map\")), false);\n"
                              "m_lastWrites.notStored(NamedWork::asWritten(withoutDots(refused)), false);\n"
                              "// not NamedWork::asWritten(text)")
            << QStringList{QStringLiteral("x:1: m_lastWrites.notStored(NamedWork::asWritten(tr(\"the view of the map\")), "
                                          "false); (work named in words translated already)"),
                           QStringLiteral("x:2: m_lastWrites.notStored(NamedWork::asWritten(withoutDots(refused)), "
                                          "false); (work named at the end in the words of this run)")};
        QTest::newRow("work under way in its words, at the end")
            << QStringLiteral("for (const QString &text : workUnderWay())\n"
                              "    m_lastWrites.notFinished(NamedWork::asWritten(text));")
            << QStringList{QStringLiteral("x:2: m_lastWrites.notFinished(NamedWork::asWritten(text)); (work named at "
                                          "the end in the words of this run)")};
        QTest::newRow("a provider's progress, which the end never names")
            << QStringLiteral("m_longOperations.setWork(operation, NamedWork::asWritten(message));") << QStringList();
        QTest::newRow("a translated name beside the end")
            << QStringLiteral("m_longOperations.begin(NamedWork::asWritten(tr(\"Searching...\")), provider);")
            << QStringList{QStringLiteral("x:1: m_longOperations.begin(NamedWork::asWritten(tr(\"Searching...\")), "
                                          "provider); (work named in words translated already)")};
        QTest::newRow("a source text with its names")
            << QStringLiteral("return {\"GlobalMapHandler\", QT_TRANSLATE_NOOP(\"GlobalMapHandler\", \"the route\"), {n}};")
            << QStringList();
    }

    void theCheckFindsTranslatedNames()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(translatedNamesIn(QStringLiteral("x"), source)), found);
    }

    void theCheckFindsUnkeptStores_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a route stored as a last write, and one kept")
            << QStringLiteral("if (!m_lastWrites.write([this, route] { return m_database->fullAddTrack(route); }))\n"
                              "storeTracks({route}, {what}, [this, route] { return m_database->fullAddTrack(route); });")
            << QStringList{QStringLiteral("x:1: if (!m_lastWrites.write([this, route] { return "
                                          "m_database->fullAddTrack(route); })) (a whole track stored as a last "
                                          "write without storeTracks())")};
        QTest::newRow("a view, a deletion, and a comment")
            << QStringLiteral("m_lastWrites.write(store);\n"
                              "m_lastWrites.write([this, track] { return m_database->fullDeleteTrack(track); });\n"
                              "// m_lastWrites.write(fullAddTrack(track))")
            << QStringList();
    }

    void theCheckFindsUnkeptStores()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(unkeptTrackStoresIn(QStringLiteral("x"), source)), found);
    }
};

QTEST_GUILESS_MAIN(TestCppKeptWork)
#include "tst_cppkeptwork.moc"
