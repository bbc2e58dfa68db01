// The messages and questions of the real main window taking turns, in
// English and German: the failures of track files that a second start hands
// over at once, each shown after the other and naming its file; a map file
// cut off, handed over with a whole one, refused naming its file; a failure
// that arrives while a deletion question waits, shown only once the question
// is answered and its answer has landed in the database; a text too long for
// the box, cut in its middle so that its end shows; and the window's
// queue itself: arrival order, repeats, questions never dropped, a held key
// answering only the one shown, also when a busy machine delivers its
// repetitions as new presses. The database is read with sqlite3.

#include "BusyMachine.h"
#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "CommandLineRequests.h"
#include "JoiningThread.h"
#include "MainWindowTestSupport.h"
#include "RunningInstance.h"
#include "TestFiles.h"
#include "TileFileFixtures.h"
#include "TrackManagerTestSupport.h"

#include <GlobalLanguageHandler.h>

#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <cmath>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace TrackManagerTestSupport;

namespace {

using TestFiles::writeFile;

/// A loop of 30 points around a lake as KML, its track named @p name.
QByteArray lakeKml(const QString &name)
{
    QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>"
        + name.toUtf8() + "</name>\n<Placemark><name>Loop</name><LineString><coordinates>";
    for (int i = 0; i < 30; ++i) {
        const double angle = i / 29.0 * 6.2832;
        kml += QByteArray::number(9.2 + 0.02 * std::cos(angle), 'f', 6) + ','
            + QByteArray::number(47.6 + 0.012 * std::sin(angle), 'f', 6) + ",420 ";
    }
    return kml + "</coordinates></LineString></Placemark></Document></kml>\n";
}

/// A GPX file that breaks off in its first point: no track can be read from it.
const QByteArray brokenGpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                             "<trk><name>Broken</name><trkseg><trkpt lat=\"46.1\" lon=";
/// A file named like a GPX file that holds no XML at all.
const QByteArray notXmlGpx = "These are notes about a walk, not a track.\n";

/// What the window's queue is given, one message or question.
struct Arrival
{
    QString title;
    QString text;
    bool question = false;
};

/// A question's handler, as the pages give one: it counts its acceptances.
class Answers : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void acceptedHandlerFnc() { ++accepted; }
    int accepted = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Arrival>)

class TestMainWindowMessages : public MainWindowTest
{
    Q_OBJECT

    GlobalSettings *m_settings = nullptr;
    QTemporaryDir m_files;
    QTemporaryDir m_runtime;
    // The running program's side of a second start's hand-over.
    std::unique_ptr<RunningInstance> m_instance;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *dialog() const { return item("messageDialog"); }
    QString shownTitle() const { return dialog()->property("title").toString(); }
    QString shownText() const { return dialog()->property("text").toString(); }
    int waiting() const { return dialog()->property("waitingCount").toInt(); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }

    // The clock of the keys sent as X stamps them, ahead of those QTest stamps.
    unsigned long m_keyClock = 1ul << 30;

    /// @p type of @p key, writing @p text, @p afterMs after the key sent before, as the platform hands it over.
    void keyAfter(int afterMs, QEvent::Type type, Qt::Key key, const QString &text)
    {
        m_keyClock += afterMs;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            m_window, m_keyClock, type, key, Qt::NoModifier, text);
        QCoreApplication::processEvents();
    }

    /**
     * @p key held down for the repeat delay and five repetitions, delivered as a busy machine delivers
     * them: X sends each repetition as a release and a press of one moment, and Qt, finding no press
     * behind the release yet, marks neither as a repetition.
     */
    void holdOnABusyMachine(Qt::Key key, const QString &text)
    {
        keyAfter(100, QEvent::KeyPress, key, text);
        for (int repetition = 0; repetition < 5; ++repetition) {
            keyAfter(repetition == 0 ? 660 : 40, QEvent::KeyRelease, key, text);
            keyAfter(0, QEvent::KeyPress, key, text);
        }
        keyAfter(20, QEvent::KeyRelease, key, text);
    }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }

    /// What the sqlite3 program prints for @p sql on the program's database.
    QString sqlite3(const QString &sql) const
    {
        QProcess process;
        process.start(QStringLiteral(SQLITE3_PROGRAM), {database(), sql});
        if (!process.waitForFinished(BusyMachine::TimeoutMs) || process.exitCode() != 0)
            return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    int storedTracksNamed(const QString &name) const
    {
        return sqlite3(QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_name = '%1'").arg(name)).toInt();
    }

    /// Hands @p files over as a second start of the program does, through the running program's socket.
    void handOver(const QStringList &files)
    {
        std::atomic<int> outcome{-1};
        JoiningThread second([&] {
            outcome = RunningInstance(m_runtime.filePath(QStringLiteral("instance"))).handOver(files);
        });
        const bool answered = QTest::qWaitFor([&] { return outcome != -1; }, BusyMachine::TimeoutMs);
        second.join();
        QVERIFY(answered);
        QCOMPARE(outcome.load(), int(RunningInstance::HandedOver));
    }

    /// The first line of the failure of the track file @p path, in the interface language.
    static QString unreadable(const QString &path)
    {
        return QCoreApplication::translate("TrackManagerObject",
                                           "Error while opening file '%1' for reading. Make sure that the file "
                                           "format is supported (supported formats: %2)")
            .arg(path, QStringLiteral("gpx,kml"));
    }

    /// Clicks the button @p name of the shown message, once it rests.
    void answer(const char *name)
    {
        QQuickItem *button = item(name, dialog());
        QVERIFY(button && dialog()->isVisible());
        QVERIFY(waitUntilSettled(button));
        click(button);
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    /// Shows the interface in @p language until the returned guard goes.
    auto speak(const QString &language)
    {
        m_settings->selectLanguage(language);
        return qScopeGuard([this] { m_settings->selectLanguage(QStringLiteral("en")); });
    }

    static void addLanguages()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("German") << "de";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_settings = GlobalSettings::getInstance();
        m_settings->set_openTrackAfterLoading(false);
        m_window = startKnownWindow(m_app, QStringLiteral("en"), 0);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
        m_window->resize(1000, 800);
        QTRY_COMPARE(m_window->size(), QSize(1000, 800));
        // As the program's start does, later starts hand their files to this one.
        m_instance = std::make_unique<RunningInstance>(m_runtime.filePath(QStringLiteral("instance")));
        QCOMPARE(m_instance->handOver({}), RunningInstance::NotRunning);
        QVERIFY(m_instance->listen());
        connect(m_instance.get(), &RunningInstance::requestsReceived, &CommandLineRequests::post);
    }

    void cleanupTestCase()
    {
        m_instance.reset();
        m_app.reset();
    }

    void init() { bringToKnownState(m_window); }

    void theQueueShowsEachInTurn_data()
    {
        QTest::addColumn<QList<Arrival>>("arrivals");
        // The titles shown, one after the other, each accepted.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("accepted");
        const Arrival first{QStringLiteral("First"), QStringLiteral("One")};
        const Arrival second{QStringLiteral("Second"), QStringLiteral("Two")};
        const Arrival third{QStringLiteral("Third"), QStringLiteral("Three")};
        const Arrival question{QStringLiteral("Delete?"), QStringLiteral("Delete it?"), true};
        // The question's texts in a plain message.
        const Arrival likeTheQuestion{QStringLiteral("Delete?"), QStringLiteral("Delete it?")};
        const Arrival sameTitle{QStringLiteral("First"), QStringLiteral("Another text")};
        QTest::newRow("in arrival order") << QList<Arrival>{first, second, third}
                                          << QStringList{"First", "Second", "Third"} << 0;
        QTest::newRow("a repeat right behind shows once") << QList<Arrival>{first, first, second, second}
                                                          << QStringList{"First", "Second"} << 0;
        QTest::newRow("a repeat behind another shows again") << QList<Arrival>{first, second, first}
                                                             << QStringList{"First", "Second", "First"} << 0;
        QTest::newRow("the same title with another text shows") << QList<Arrival>{first, sameTitle}
                                                                << QStringList{"First", "First"} << 0;
        QTest::newRow("a question behind messages is asked") << QList<Arrival>{first, second, question}
                                                             << QStringList{"First", "Second", "Delete?"} << 1;
        QTest::newRow("a message waits behind a question") << QList<Arrival>{question, first}
                                                           << QStringList{"Delete?", "First"} << 1;
        QTest::newRow("a repeated question is asked twice") << QList<Arrival>{question, question}
                                                            << QStringList{"Delete?", "Delete?"} << 2;
        QTest::newRow("a message like the question shows") << QList<Arrival>{question, likeTheQuestion}
                                                           << QStringList{"Delete?", "Delete?"} << 1;
        QTest::newRow("a question like the message is asked") << QList<Arrival>{likeTheQuestion, question}
                                                              << QStringList{"Delete?", "Delete?"} << 1;
    }

    void theQueueShowsEachInTurn()
    {
        QFETCH(QList<Arrival>, arrivals);
        QFETCH(QStringList, shown);
        QFETCH(int, accepted);
        Answers answers;
        for (const Arrival &arrival : arrivals) {
            const QVariant handler = arrival.question ? QVariant::fromValue<QObject *>(&answers) : QVariant();
            QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, arrival.title),
                                      Q_ARG(QVariant, arrival.text),
                                      Q_ARG(QVariant, arrival.question ? QStringLiteral("Delete") : QString()),
                                      Q_ARG(QVariant, arrival.question ? QStringLiteral("Cancel") : QString()),
                                      Q_ARG(QVariant, handler));
        }
        QStringList seen;
        for (int turn = 0; turn < shown.size(); ++turn) {
            QVERIFY2(dialog()->isVisible(), qPrintable(seen.join(QLatin1String(", "))));
            QCOMPARE(waiting(), shown.size() - turn - 1);
            seen << shownTitle();
            // A question shows its own answers; a message its "Ok" alone.
            const bool asked = item("messageRejectButton", dialog())->isVisible();
            QCOMPARE(item("messageAcceptButton", dialog())->property("text").toString(),
                     asked ? QStringLiteral("Delete") : QStringLiteral("Ok"));
            const QString text = shownText();
            CHECKED(answer("messageAcceptButton"));
            if (turn + 1 < shown.size())
                QTRY_VERIFY(shownText() != text || shownTitle() != seen.last() || waiting() < shown.size() - turn - 1);
        }
        QTRY_VERIFY(!dialog()->isVisible());
        QCOMPARE(seen, shown);
        QCOMPARE(answers.accepted, accepted);
    }

    void aLongTextKeepsItsStartAndItsEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        const QString reason = QStringLiteral(" The database could not be written: another program may be using it.");
        QTest::newRow("fits") << QStringLiteral("a").repeated(4000) << false;
        QTest::newRow("a long name before the reason")
            << QStringLiteral("The map \"") + QStringLiteral("b").repeated(9000) + QStringLiteral("\" was not deleted.")
                   + reason
            << true;
        // Characters of two UTF-16 units each, wherever the cuts fall.
        QTest::newRow("characters of two units") << QString::fromUtf8("\xF0\x9F\x8C\x8D").repeated(5000) << true;
        QTest::newRow("characters of two units, then one of one")
            << QString::fromUtf8("\xF0\x9F\x8C\x8D").repeated(5000) + QStringLiteral("c") << true;
    }

    // A text longer than the box shows is cut in its middle: its end, where a message says why, stays.
    void aLongTextKeepsItsStartAndItsEnd()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("Long")),
                                  Q_ARG(QVariant, text), Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(dialog()->isVisible());
        const QString shown = shownText();
        const int maximum = dialog()->property("maximumLength").toInt();
        if (!cut) {
            QCOMPARE(shown, text);
        } else {
            QVERIFY2(shown.size() <= maximum && shown.size() >= maximum - 2, qPrintable(QString::number(shown.size())));
            const int ellipsis = shown.indexOf(QChar(0x2026));
            QVERIFY(ellipsis > maximum / 2);
            QVERIFY(text.startsWith(shown.left(ellipsis)));
            QVERIFY(text.endsWith(shown.mid(ellipsis + 1)));
            QVERIFY(shown.size() - ellipsis > maximum / 5);
            // No character is split.
            for (int at = 0; at < shown.size(); ++at) {
                const bool paired = shown.at(at).isHighSurrogate()
                                        ? at + 1 < shown.size() && shown.at(at + 1).isLowSurrogate()
                                        : !shown.at(at).isLowSurrogate() || (at > 0 && shown.at(at - 1).isHighSurrogate());
                QVERIFY2(paired, qPrintable(QString::number(at)));
            }
        }
        CHECKED(answer("messageAcceptButton"));
        QTRY_VERIFY(!dialog()->isVisible());
    }

    void aHeldKeyAnswersTheShownOneOnly()
    {
        Answers answers;
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("First")),
                                  Q_ARG(QVariant, QStringLiteral("One")), Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()));
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("Delete?")),
                                  Q_ARG(QVariant, QStringLiteral("Delete it?")), Q_ARG(QVariant, QStringLiteral("Delete")),
                                  Q_ARG(QVariant, QStringLiteral("Cancel")),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(&answers)));
        QTRY_VERIFY(item("messageAcceptButton", dialog())->hasActiveFocus());
        // Return answers the message; its repetitions, while the key is held, leave the question waiting.
        QTest::keyPress(m_window, Qt::Key_Return);
        QTRY_COMPARE(shownTitle(), QStringLiteral("Delete?"));
        for (int repeat = 0; repeat < 5; ++repeat) {
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(m_window, &held);
        }
        QTest::keyRelease(m_window, Qt::Key_Return);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(shownTitle(), QStringLiteral("Delete?"));
        QCOMPARE(answers.accepted, 0);
        // Space held on the question's "Delete": the keyboard repeats it as releases and presses, which
        // press the button once.
        QVERIFY(item("messageAcceptButton", dialog())->hasActiveFocus());
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("Last")),
                                  Q_ARG(QVariant, QStringLiteral("Three")), Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()));
        QTest::keyPress(m_window, Qt::Key_Space);
        for (int repeat = 0; repeat < 5; ++repeat) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(m_window, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(m_window, &press);
        }
        QTest::keyRelease(m_window, Qt::Key_Space);
        QTRY_COMPARE(answers.accepted, 1);
        QTRY_COMPARE(shownTitle(), QStringLiteral("Last"));
        QVERIFY(dialog()->isVisible());
        // Once more the question, for Escape.
        CHECKED(answer("messageAcceptButton"));
        QTRY_VERIFY(!dialog()->isVisible());
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("Delete?")),
                                  Q_ARG(QVariant, QStringLiteral("Delete it?")), Q_ARG(QVariant, QStringLiteral("Delete")),
                                  Q_ARG(QVariant, QStringLiteral("Cancel")),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(&answers)));
        QTRY_VERIFY(dialog()->isVisible());
        // Escape, held as well, answers the question only: nothing is deleted.
        QTest::keyPress(m_window, Qt::Key_Escape);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(m_window, &held);
        QTest::keyRelease(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog()->isVisible());
        QCOMPARE(answers.accepted, 1);
    }

    void aKeyHeldOnABusyMachineAnswersTheShownOneOnly_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("accepted"); // the question's acceptances by the key
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << " " << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString() << 0;
    }

    /**
     * A question and two failures over the track manager, a key held down on each as a busy machine
     * delivers it: the key answers the one shown, and its repetitions neither the next one, unseen, nor
     * the page beneath once the last has gone. A press after the finger lifted answers the next.
     */
    void aKeyHeldOnABusyMachineAnswersTheShownOneOnly()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, accepted);
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QCoreApplication::translate("MainRightMenuEntries", "Track manager")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        Answers answers;
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("Delete?")),
                                  Q_ARG(QVariant, QStringLiteral("Delete it?")), Q_ARG(QVariant, QStringLiteral("Delete")),
                                  Q_ARG(QVariant, QStringLiteral("Cancel")),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(&answers)));
        for (const QString &title : {QStringLiteral("Second"), QStringLiteral("Third")}) {
            QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, title),
                                      Q_ARG(QVariant, QStringLiteral("The file could not be read.")),
                                      Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()));
        }
        QTRY_VERIFY(item("messageAcceptButton", dialog())->hasActiveFocus());

        holdOnABusyMachine(Qt::Key(key), text);
        QVERIFY2(dialog()->isVisible(), "the held key answered every message");
        QCOMPARE(shownTitle(), QStringLiteral("Second"));
        QCOMPARE(waiting(), 1);
        QCOMPARE(answers.accepted, accepted);

        // The finger lifted, the key pressed again a moment later.
        keyAfter(80, QEvent::KeyPress, Qt::Key(key), text);
        keyAfter(80, QEvent::KeyRelease, Qt::Key(key), text);
        QTRY_COMPARE(shownTitle(), QStringLiteral("Third"));
        QVERIFY(dialog()->isVisible());
        QCOMPARE(waiting(), 0);

        holdOnABusyMachine(Qt::Key(key), text);
        QTRY_VERIFY(!dialog()->isVisible());
        QVERIFY2(pageStackAt(m_window, 2), "the held key closed the page beneath the last message");
        QCOMPARE(answers.accepted, accepted);
    }

    void aDoubleClickAnswersTheShownOneOnly()
    {
        Answers answers;
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("First")),
                                  Q_ARG(QVariant, QStringLiteral("One")), Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()));
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("Delete?")),
                                  Q_ARG(QVariant, QStringLiteral("One")), Q_ARG(QVariant, QStringLiteral("Delete")),
                                  Q_ARG(QVariant, QStringLiteral("Cancel")),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(&answers)));
        // The question takes the message's place under the pointer, its "Delete" where "Ok" was.
        QQuickItem *accept = item("messageAcceptButton", dialog());
        QVERIFY(waitUntilSettled(accept));
        const QPoint centre = accept->mapToScene(QPointF(accept->width() / 2, accept->height() / 2)).toPoint();
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseDClick, m_window, centre));
        QTRY_COMPARE(shownTitle(), QStringLiteral("Delete?"));
        QVERIFY(accept->mapToScene(QPointF(accept->width() / 2, accept->height() / 2)).toPoint() == centre);
        // Time for a late click to land.
        QTest::qWait(100);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(answers.accepted, 0);
        CHECKED(answer("messageRejectButton"));
        QTRY_VERIFY(!dialog()->isVisible());
        QCOMPARE(answers.accepted, 0);
    }

    void failingFilesHandedOverAtOnceAreNamedInOneMessage_data() { addLanguages(); }

    void failingFilesHandedOverAtOnceAreNamedInOneMessage()
    {
        QFETCH(QString, language);
        const auto english = speak(language);
        const QString folder = m_files.filePath(language);
        QVERIFY(QDir().mkpath(folder));
        const QString broken = folder + QStringLiteral("/broken.gpx");
        const QString notXml = folder + QStringLiteral("/notxml.gpx");
        const QString lake = folder + QStringLiteral("/track.kml");
        const QString lakeName = QStringLiteral("Lake loop ") + language;
        QVERIFY(writeFile(broken, brokenGpx));
        QVERIFY(writeFile(notXml, notXmlGpx));
        QVERIFY(writeFile(lake, lakeKml(lakeName)));
        const QString tracksBefore = sqlite3(QStringLiteral("SELECT COUNT(*) FROM TRACKS"));

        QSignalSpy imports(tracks(), &TrackManagerObject::trackImportFinished);
        CHECKED(handOver({broken, notXml, lake}));
        // Files handed over together are one import, with one message naming each file it could not take.
        QTRY_COMPARE_WITH_TIMEOUT(imports.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());

        QTRY_VERIFY(dialog()->isVisible());
        const QString errorTitle = GlobalLanguageHandler::getInstance()->errorTitle();
        QCOMPARE(shownTitle(), errorTitle);
        QVERIFY2(shownText().startsWith(unreadable(broken)), qPrintable(shownText()));
        QVERIFY2(shownText().contains(unreadable(notXml)), qPrintable(shownText()));
        QCOMPARE(waiting(), 0);
        if (language == QLatin1String("de")) {
            QCOMPARE(errorTitle, QStringLiteral("Fehler"));
            QVERIFY2(shownText().startsWith(QStringLiteral("Fehler beim Öffnen")), qPrintable(shownText()));
        }
        CHECKED(screenshot(QStringLiteral("messages-handed-over-") + language));
        CHECKED(answer("messageAcceptButton"));
        QTRY_VERIFY(!dialog()->isVisible());

        // The good file of the three is stored, nothing of the two others.
        QCOMPARE(storedTracksNamed(lakeName), 1);
        QCOMPARE(storedTracksNamed(QStringLiteral("Broken")), 0);
        QCOMPARE(sqlite3(QStringLiteral("SELECT COUNT(*) FROM TRACKS")).toInt(), tracksBefore.toInt() + 1);
    }

    void aMapCutOffIsRefusedNamingItsFile_data() { addLanguages(); }

    void aMapCutOffIsRefusedNamingItsFile()
    {
        QFETCH(QString, language);
        const auto english = speak(language);
        const QString folder = m_files.filePath(QStringLiteral("maps-") + language);
        QVERIFY(QDir().mkpath(folder));
        const QString town = folder + QStringLiteral("/town.map");
        QVERIFY(TileFileFixtures::writeCity(town));
        // As `head -c 5000 town.map > truncated.map` leaves it.
        const QString truncated = folder + QStringLiteral("/truncated.map");
        QFile whole(town);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QVERIFY(whole.size() > 10000);
        QVERIFY(writeFile(truncated, whole.read(5000)));
        const auto rowsOf = [this](const QString &file) {
            return sqlite3(QStringLiteral("SELECT COUNT(*) FROM MAPS WHERE map_filename = '%1'").arg(file));
        };

        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        QSignalSpy failed(m_handler, &GlobalMapHandler::offlineMapImportFailed);
        CHECKED(handOver({truncated, town}));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count() + failed.count(), 2, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(failed.count(), 1);

        // The message a broken map gets, naming the file of the two that failed.
        QTRY_VERIFY(dialog()->isVisible());
        QCOMPARE(shownTitle(), GlobalLanguageHandler::getInstance()->errorTitle());
        const QString refused = QCoreApplication::translate(
            "GlobalMapHandler",
            "The format of the offline map '%1' could not be detected, there is insufficient free disk space, or "
            "the map file is corrupt. Please check the website for supported formats and eventually try to "
            "re-download the map file.");
        QVERIFY(refused.contains(QLatin1String("%1")));
        QCOMPARE(shownText(), refused.arg(truncated));
        if (language == QLatin1String("de"))
            QVERIFY2(shownText().startsWith(QStringLiteral("Das Format der Offline-Karte „%1“").arg(truncated)),
                     qPrintable(shownText()));
        CHECKED(screenshot(QStringLiteral("messages-map-cut-off-") + language));
        CHECKED(answer("messageAcceptButton"));
        QTRY_VERIFY(!dialog()->isVisible());

        // One row, for the whole file; none for the one cut off, which stays where the user has it.
        QCOMPARE(rowsOf(town), QStringLiteral("1"));
        QCOMPARE(rowsOf(truncated), QStringLiteral("0"));
        QVERIFY(QFile::exists(truncated));
    }

    void anOverlayThatFailsIsToldWithOrWithoutItsPage_data()
    {
        QTest::addColumn<bool>("pageOpen");
        QTest::newRow("over the map") << false;
        QTest::newRow("over the overlay page") << true;
    }

    void anOverlayThatFailsIsToldWithOrWithoutItsPage()
    {
        QFETCH(bool, pageOpen);
        if (pageOpen) {
            CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Overlays")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
        }
        const QString file = m_files.filePath(QStringLiteral("notes %1.overlaydb").arg(pageOpen));
        QVERIFY(writeFile(file, notXmlGpx));
        QSignalSpy failed(m_handler, &GlobalMapHandler::offlineOverlayImportFailed);
        CHECKED(handOver({file}));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(dialog()->isVisible());
        QCOMPARE(shownTitle(), GlobalLanguageHandler::getInstance()->errorTitle());
        QCOMPARE(shownText(), failed.first().first().toString());
        // Told once, whoever listens.
        QCOMPARE(waiting(), 0);
        CHECKED(answer("messageAcceptButton"));
        QTRY_VERIFY(!dialog()->isVisible());
        QVERIFY(pageStackAt(m_window, pageOpen ? 2 : 1));
    }

    void aFailureWaitsForTheDeletionQuestion_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("English, Delete") << "en" << true;
        QTest::newRow("English, Escape") << "en" << false;
        QTest::newRow("German, Delete") << "de" << true;
        QTest::newRow("German, Escape") << "de" << false;
    }

    void aFailureWaitsForTheDeletionQuestion()
    {
        QFETCH(QString, language);
        QFETCH(bool, deleted);
        const auto english = speak(language);
        const QString folder = m_files.filePath(QStringLiteral("question-%1-%2").arg(language).arg(deleted));
        QVERIFY(QDir().mkpath(folder));
        const QString doomedName = QStringLiteral("Doomed walk %1 %2").arg(language).arg(deleted);
        const QString walk = folder + QStringLiteral("/walk.gpx");
        QVERIFY(writeFile(walk, walkGpx(doomedName, 46.2, 7.3)));
        QSignalSpy imports(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks({walk});
        QTRY_COMPARE_WITH_TIMEOUT(imports.count(), 1, BusyMachine::TimeoutMs);
        QCOMPARE(storedTracksNamed(doomedName), 1);
        GpsTrack *doomed = trackNamed(tracks(), doomedName);
        QVERIFY(doomed);

        // The track's "Delete" on the track manager page asks first.
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QCoreApplication::translate("MainRightMenuEntries", "Track manager")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QQuickItem *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        makeAllRows(page);
        QQuickItem *row = itemWith(page, "trackRow", "track", QVariant::fromValue<QObject *>(doomed));
        QVERIFY(row);
        QQuickItem *more = item("trackActionsButton", row);
        QTRY_VERIFY(waitUntilSettled(scrolledTo(more)));
        CHECKED(click(more));
        auto *menu = row->findChild<QObject *>(QStringLiteral("trackActionsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *remove = popupMenuEntry(menu, QCoreApplication::translate("TrackListView", "Delete"));
        QVERIFY(remove);
        QVERIFY(waitUntilSettled(remove));
        CHECKED(click(remove));
        const QString questionTitle = QCoreApplication::translate("TrackListView", "Delete track");
        QTRY_VERIFY(dialog()->isVisible());
        QCOMPARE(shownTitle(), questionTitle);
        QVERIFY(shownText().contains(doomedName));

        // A second start hands over a file that fails and one that is stored, which sorts the list anew.
        const QString broken = folder + QStringLiteral("/broken.gpx");
        const QString lakeName = QStringLiteral("Lake beside %1 %2").arg(language).arg(deleted);
        const QString lake = folder + QStringLiteral("/track.kml");
        QVERIFY(writeFile(broken, brokenGpx));
        QVERIFY(writeFile(lake, lakeKml(lakeName)));
        CHECKED(handOver({broken, lake}));
        // Files handed over together are one import.
        QTRY_COMPARE_WITH_TIMEOUT(imports.count(), 2, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(storedTracksNamed(lakeName), 1);

        // The question stays, with its answers; the failure waits.
        QVERIFY(dialog()->isVisible());
        QCOMPARE(shownTitle(), questionTitle);
        QVERIFY(shownText().contains(doomedName));
        QVERIFY(item("messageRejectButton", dialog())->isVisible());
        QCOMPARE(waiting(), 1);
        CHECKED(screenshot(QStringLiteral("messages-question-waits-%1-%2").arg(language).arg(deleted ? "delete" : "escape")));

        if (deleted)
            CHECKED(answer("messageAcceptButton"));
        else
            QTest::keyClick(m_window, Qt::Key_Escape);
        // The answer lands first, then the failure shows.
        QTRY_COMPARE(storedTracksNamed(doomedName), deleted ? 0 : 1);
        QTRY_COMPARE(trackNamed(tracks(), doomedName) != nullptr, !deleted);
        QTRY_VERIFY2(shownText().startsWith(unreadable(broken)), qPrintable(shownText()));
        QVERIFY(dialog()->isVisible());
        QCOMPARE(shownTitle(), GlobalLanguageHandler::getInstance()->errorTitle());
        QVERIFY(!item("messageRejectButton", dialog())->isVisible());
        QCOMPARE(waiting(), 0);
        CHECKED(screenshot(QStringLiteral("messages-failure-after-question-%1-%2").arg(language).arg(deleted ? "delete" : "escape")));
        // Escape takes the failure alone: the page stays open beneath it.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog()->isVisible());
        QVERIFY(pageStackAt(m_window, 2));
        QCOMPARE(storedTracksNamed(doomedName), deleted ? 0 : 1);
    }
};

QTEST_MAIN(TestMainWindowMessages)
#include "tst_mainwindowmessages.moc"
