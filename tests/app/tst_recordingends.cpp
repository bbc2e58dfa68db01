// Walks the program's sources (C++, QML and JavaScript) for calls that end a
// recording in the position manager. Only the map handler's stopRecording()
// may: it also stores the recorded track with the distance and duration the
// recording gave it, for the Stop button, the program's end and a failing
// source alike. A recording ended anywhere else leaves its track stored
// without them, as it once did when the window was closed.

#include "SourceCallWalk.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

/// The one place that ends the position manager's recording, by its file and receiver.
const QString handlerFile = QStringLiteral("app/GlobalMapHandlerRecording.cpp");
const QString handlerReceiver = QStringLiteral("m_locationManager");

/// The ends of a recording in @p source: "receiver at line" for each stopRecording() called on an object
/// other than the map handler (as the interface calls it, "GlobalMapHandler"); of a chain of calls the
/// receiver is its last link.
QStringList recordingEndsIn(const QString &source)
{
    static const QRegularExpression call(QStringLiteral(R"(([\w.]+(?:\(\))?)\s*(?:->|\.)\s*stopRecording\s*\()"));
    QString code;
    QString blanked;
    SourceCallWalk::lex(source, &code, &blanked);
    QStringList found;
    QRegularExpressionMatchIterator matches = call.globalMatch(blanked);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString receiver = match.captured(1);
        if (receiver == QLatin1String("GlobalMapHandler"))
            continue;
        found << QStringLiteral("%1 at line %2").arg(receiver).arg(blanked.leftRef(match.capturedStart()).count(QLatin1Char('\n')) + 1);
    }
    return found;
}

} // namespace

class TestRecordingEnds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckSeesEndsOfARecording_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("ends");
        QTest::newRow("the position manager in QML") << "onClicked: LocationManager.stopRecording()"
                                                     << QStringList{"LocationManager at line 1"};
        QTest::newRow("the position manager in C++") << "void f()\n{\n    m_handler->getLocationManager()->stopRecording();\n}"
                                                     << QStringList{"getLocationManager() at line 3"};
        QTest::newRow("the map handler in QML") << "onCanceled: GlobalMapHandler.stopRecording()" << QStringList();
        QTest::newRow("a comment") << "// LocationManager.stopRecording() would not store the track" << QStringList();
        QTest::newRow("a text") << "qWarning(\"location->stopRecording() failed\");" << QStringList();
    }

    void theCheckSeesEndsOfARecording()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, ends);
        QCOMPARE(recordingEndsIn(source), ends);
    }

    void onlyTheMapHandlerEndsARecording()
    {
        int files = 0;
        QStringList stray;
        QDirIterator walk(QStringLiteral(OMBRELIN_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                                QStringLiteral("*.qml"), QStringLiteral("*.js")},
                          QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            const QString relative = path.mid(int(qstrlen(OMBRELIN_SOURCE_DIR)) + 1);
            // The position manager ends its own recording when its source fails; the handler hears of it.
            if (relative.startsWith(QLatin1String("positioning/")))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            for (const QString &end : recordingEndsIn(QString::fromUtf8(file.readAll()))) {
                if (relative == handlerFile && end.startsWith(handlerReceiver + QLatin1Char(' ')))
                    continue;
                stray << relative + QLatin1String(": ") + end;
            }
        }
        QVERIFY2(files > 100, "the program's sources are not where the check looks");
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestRecordingEnds)
#include "tst_recordingends.moc"
