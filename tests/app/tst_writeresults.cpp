// Walks the program's C++ and QML sources for writes to the database whose
// result is dropped. A write the database refuses (another program holds
// the file, the disk is full) must change nothing else and tell the user,
// so every caller looks at what the write returns: a map's files were once
// deleted after its row had stayed, and editors closed as if their record
// had been saved. Flagged are a write of DatabaseManager called as a
// statement of its own in C++ (outside the database layer itself) or QML,
// one handed on in QML as a function whose caller cannot be followed, and
// a call of the map handler's own writes that tell whether the database
// took them (saving a map, a style, a waypoint, options, a drawing, a
// route) whose answer QML drops. The few places that may drop the result
// are listed below with their reason.

#include "SourceCallWalk.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using SourceCallWalk::described;
using SourceCallWalk::FoundPlace;
using SourceCallWalk::KnownPlace;
using SourceCallWalk::lex;
using SourceCallWalk::lineAt;

const QString sourceRoot = QStringLiteral(OMBRELIN_SOURCE_DIR);

/// Places that may drop the result of a write, each with its reason.
const QList<KnownPlace> &knownPlaces()
{
    static const QList<KnownPlace> places{
        {QStringLiteral("src/positioning/LocationManager.cpp"), QStringLiteral("m_database->addTrackPoint("),
         QStringLiteral("a recorded point stays in its track, which the recording's end stores whole")},
    };
    return places;
}

QString readSource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The names of the writes of DatabaseManager, as its header declares them: the operations that store, delete or replace.
QStringList databaseWrites()
{
    static const QRegularExpression write(
        QStringLiteral("\\bbool\\s+((?:add|delete|fullAdd|fullDelete|vacuum|import)\\w*)\\s*\\("));
    QString code;
    QString blanked;
    lex(readSource(sourceRoot + QStringLiteral("/database/DatabaseManager.h")), &code, &blanked);
    QStringList names;
    auto matches = write.globalMatch(blanked);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

/// The map handler's writes that answer whether the database took them.
const QStringList handlerWrites{QStringLiteral("saveMapObject"),      QStringLiteral("saveStyle"),
                                QStringLiteral("addWaypointPoint"),   QStringLiteral("storeOptions"),
                                QStringLiteral("finishTrackDrawing"), QStringLiteral("saveCalculatedRoute")};

/// The last character of @p blanked before @p offset that is no blank, or a null character.
QChar before(const QString &blanked, int offset, int *at = nullptr)
{
    for (int i = offset - 1; i >= 0; --i) {
        if (!blanked.at(i).isSpace()) {
            if (at)
                *at = i;
            return blanked.at(i);
        }
    }
    return QChar();
}

/**
 * Whether the expression starting at @p start in @p blanked begins a
 * statement of its own: after a ";", a brace, the ")" of a condition, an
 * "else", or in QML the ":" of a signal handler.
 */
bool startsStatement(const QString &blanked, int start, bool qml)
{
    int at = -1;
    const QChar previous = before(blanked, start, &at);
    if (previous.isNull() || previous == QLatin1Char(';') || previous == QLatin1Char('{')
        || previous == QLatin1Char('}') || previous == QLatin1Char(')'))
        return true;
    if (blanked.leftRef(at + 1).endsWith(QLatin1String("else")))
        return true;
    if (qml && previous == QLatin1Char(':')) {
        static const QRegularExpression handler(QStringLiteral("\\bon[A-Z]\\w*\\s*$"));
        return handler.match(blanked.left(at)).hasMatch();
    }
    return false;
}

/// Whether what follows the call that ends at @p close in @p blanked ends its statement.
bool endsStatement(const QString &blanked, int close, bool qml)
{
    for (int i = close + 1; i < blanked.size(); ++i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char('\n'))
            return qml;
        if (c.isSpace())
            continue;
        return c == QLatin1Char(';') || (qml && c == QLatin1Char('}'));
    }
    return true;
}

/// The places of @p source (the file @p file) where the result of a write named in @p writes, called on a receiver that @p receiver matches, is dropped.
QList<FoundPlace> droppedIn(const QString &file, const QString &source, const QString &receiver,
                            const QStringList &writes, bool qml)
{
    const QRegularExpression call(QStringLiteral("%1\\s*(?:->|\\.)\\s*(%2)\\b(\\s*\\()?")
                                      .arg(receiver, writes.join(QLatin1Char('|'))));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    QList<FoundPlace> found;
    auto matches = call.globalMatch(blanked);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto [line, text] = lineAt(source, match.capturedStart());
        if (match.captured(2).isEmpty()) {
            if (qml)
                found.append({file, line, text, QStringLiteral("%1 handed on: whoever calls it cannot be followed")
                                                    .arg(match.captured(1))});
            continue;
        }
        int close = 0;
        SourceCallWalk::arguments(blanked, match.capturedEnd() - 1, &close);
        if (startsStatement(blanked, match.capturedStart(), qml) && endsStatement(blanked, close, qml))
            found.append({file, line, text, QStringLiteral("the result of %1 is dropped").arg(match.captured(1))});
    }
    return found;
}

/**
 * The places of @p source (the file @p file) where a write's refusal is told
 * without its reason: a message shown within a few lines after a write found
 * refused (`!m_database->write(...)`) that does not go through the shared
 * refused-write message, which says the database could not be written.
 */
QList<FoundPlace> toldWithoutReasonIn(const QString &file, const QString &source, const QStringList &writes)
{
    static const QRegularExpression shown(
        QStringLiteral("\\bshowError\\s*\\((?!\\s*GlobalLanguageHandler::refusedWriteMessage\\b)"));
    const QRegularExpression refused(
        QStringLiteral("!\\s*(?:m_database|database)\\s*->\\s*(?:%1)\\s*\\(").arg(writes.join(QLatin1Char('|'))));
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    QList<FoundPlace> found;
    auto matches = shown.globalMatch(blanked);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The write and its message lie a few lines apart at most.
        const int from = qMax(0, match.capturedStart() - 400);
        if (!refused.match(blanked.mid(from, match.capturedStart() - from)).hasMatch())
            continue;
        const auto [line, text] = lineAt(source, match.capturedStart());
        found.append({file, line, text, QStringLiteral("a refused write told without its reason")});
    }
    return found;
}

bool isKnown(const FoundPlace &place)
{
    const QList<KnownPlace> &places = knownPlaces();
    return std::any_of(places.cbegin(), places.cend(), [&place](const KnownPlace &known) {
        return place.file == known.file && place.code.contains(known.code);
    });
}

/// Every file below the folder "src" whose name matches @p patterns, with its path from the project's root.
QList<SourceCallWalk::SourceFile> sources(const QStringList &patterns)
{
    QList<SourceCallWalk::SourceFile> files;
    const QDir root(sourceRoot);
    QDirIterator entries(root.path(), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        files.append({QStringLiteral("src/") + root.relativeFilePath(path), readSource(path)});
    }
    return files;
}

} // namespace

class TestWriteResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWritesAreKnown()
    {
        const QStringList writes = databaseWrites();
        for (const char *name : {"addMap", "deleteMap", "deleteMapStyle", "deleteOverlayWithOptions", "addTrack",
                                 "addTrackWaypoint", "fullAddTrack", "addDatabaseParameterItem",
                                 "addBluetoothDevice", "deleteDownloadItem", "vacuumDatabase"})
            QVERIFY2(writes.contains(QLatin1String(name)), name);
        const QString handler = readSource(sourceRoot + QStringLiteral("/app/GlobalMapHandler.h"));
        for (const QString &name : handlerWrites)
            QVERIFY2(handler.contains(QStringLiteral("Q_INVOKABLE bool %1(").arg(name)), qPrintable(name));
    }

    void cppLooksAtEveryWritesResult()
    {
        const QStringList writes = databaseWrites();
        QList<FoundPlace> dropped;
        for (const auto &file : sources({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            // The database layer itself answers for its own statements.
            if (file.path.startsWith(QLatin1String("src/database/")))
                continue;
            for (const FoundPlace &place :
                 droppedIn(file.path, file.text, QStringLiteral("\\b(?:m_database|database|m_databaseManager|db)"),
                           writes, false)) {
                if (!isKnown(place))
                    dropped.append(place);
            }
        }
        QVERIFY2(dropped.isEmpty(), qPrintable(described(dropped).join(QLatin1Char('\n'))));
    }

    void qmlLooksAtEveryWritesResult()
    {
        const QStringList writes = databaseWrites();
        QList<FoundPlace> dropped;
        for (const auto &file : sources({QStringLiteral("*.qml"), QStringLiteral("*.js")})) {
            dropped += droppedIn(file.path, file.text, QStringLiteral("\\bDatabaseManager"), writes, true);
            dropped += droppedIn(file.path, file.text, QStringLiteral("\\bGlobalMapHandler"), handlerWrites, true);
        }
        QVERIFY2(dropped.isEmpty(), qPrintable(described(dropped).join(QLatin1Char('\n'))));
    }

    /// A refused write tells the user why, the same way everywhere; the map handler's showRefusedWrite() does so.
    void aRefusedWriteIsToldWithItsReason()
    {
        const QStringList writes = databaseWrites();
        QList<FoundPlace> told;
        for (const auto &file : sources({QStringLiteral("*.cpp")}))
            told += toldWithoutReasonIn(file.path, file.text, writes);
        QVERIFY2(told.isEmpty(), qPrintable(described(told).join(QLatin1Char('\n'))));
        const QString sample =
            QStringLiteral("if (!m_database->addTrack(t)) {\n    showError(tr(\"lost\"));\n}\n"
                           "if (!m_database->addTrack(t))\n"
                           "    showError(GlobalLanguageHandler::refusedWriteMessage(tr(\"kept\")));\n");
        QCOMPARE(toldWithoutReasonIn(QStringLiteral("sample"), sample, writes).size(), 1);
    }

    /// The walk finds what it looks for: a dropped write in each of the ways it was dropped before.
    void theWalkFindsDroppedWrites_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("qml");
        QTest::addColumn<int>("dropped");
        QTest::newRow("C++ statement") << "void f() {\n    m_database->deleteMap(map);\n    files();\n}" << false << 1;
        QTest::newRow("C++ in a lambda") << "run([database] { database->vacuumDatabase(); });" << false << 1;
        QTest::newRow("C++ after a condition") << "if (x)\n    m_database->addMap(map);\n" << false << 1;
        QTest::newRow("C++ after else") << "if (x) y(); else m_database->addMap(map);" << false << 1;
        QTest::newRow("C++ checked") << "if (!m_database->addMap(map))\n    return;\nok = m_database->addMap(a) && ok;"
                                     << false << 0;
        QTest::newRow("C++ returned") << "run([database] { return database->vacuumDatabase(); });" << false << 0;
        QTest::newRow("C++ a read") << "m_database->getMaps(list, -1);" << false << 0;
        QTest::newRow("QML handler") << "Item {\n    onStoreRequested: DatabaseManager.addTrack(track)\n}" << true << 1;
        QTest::newRow("QML statement") << "function f() {\n    DatabaseManager.addTrack(t)\n    done()\n}" << true << 1;
        QTest::newRow("QML handed on") << "Item {\n    store: DatabaseManager.addSearchProviderParameters\n}" << true << 1;
        QTest::newRow("QML handler's write") << "onClicked: {\n    GlobalMapHandler.saveMapObject(map)\n    close()\n}"
                                             << true << 1;
        QTest::newRow("QML checked") << "if (!DatabaseManager.addTrack(t)) {\n    tell()\n}\n"
                                        "if (GlobalMapHandler.saveStyle(s)) back()" << true << 0;
        QTest::newRow("QML in an object") << "var v = {stored: DatabaseManager.addTrack(t)}" << true << 0;
    }

    void theWalkFindsDroppedWrites()
    {
        QFETCH(QString, source);
        QFETCH(bool, qml);
        QFETCH(int, dropped);
        const QStringList writes = databaseWrites();
        QList<FoundPlace> found = droppedIn(QStringLiteral("sample"), source,
                                            qml ? QStringLiteral("\\bDatabaseManager")
                                                : QStringLiteral("\\b(?:m_database|database)"),
                                            writes, qml);
        if (qml)
            found += droppedIn(QStringLiteral("sample"), source, QStringLiteral("\\bGlobalMapHandler"), handlerWrites, true);
        QVERIFY2(found.size() == dropped, qPrintable(described(found).join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWriteResults)
#include "tst_writeresults.moc"
