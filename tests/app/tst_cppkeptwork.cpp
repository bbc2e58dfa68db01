// Walks the program's C++ sources for stores of whole tracks that the end's
// last writes make (LastWrites::write()) without GlobalMapHandler::storeTracks():
// what the database refuses of them would not be kept for the next start, and
// the end would not name it. And the QML for stores of a track's changes that
// go to the database around the map handler, for the same reason.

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

    void theQmlStoresATracksChangesThroughTheMapHandler()
    {
        for (const SourceFile &file : sourcesBelow(QStringLiteral(OMBRELIN_SOURCE_DIR "/qml"), QStringLiteral("src/qml"),
                                                   {QStringLiteral("*.qml"), QStringLiteral("*.js")}))
            QVERIFY2(!file.text.contains(QStringLiteral("DatabaseManager.fullAddTrack")),
                     qPrintable(file.path + QStringLiteral(": a track stored around GlobalMapHandler.storeChangesOf()")));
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
