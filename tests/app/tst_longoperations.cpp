/*
 * Work runs beside the window here: a job goes to a worker thread, the overlay shows the newest
 * running operation, and closing steps bring the job's result back to the window's thread. The
 * tests drive this through the handler of a MapHandlerFixture, new for each test. Destroying the
 * fixture stands for the end of a run, which waits for jobs, takes in their results and stores
 * changed tracks; building another stands for the next start, which tells what was left undone.
 * The fixtures share one database file in an isolated home, so a path must be read before its
 * fixture goes. Compacting, exporting and importing that database are tested on the same footing.
 */
#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "FileDialogAnswer.h"
#include "HeldDatabase.h"
#include "TrackManagerObject.h"
#include "WarningRecorder.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>

#include <QApplication>
#include <QAtomicInt>
#include <QFileDialog>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

/// A cancelable process that counts its cancel requests.
class CountingProcess : public QObject, public CancelableProcess
{
public:
    // Just counts and does not end the operation, which lets a test see that an operation keeps
    // running after a cancel until something ends it.
    void cancelRequest() override { ++cancels; }
    int cancels = 0;
};

/// Writes every change of the overlay's three properties into @p log.
void logOverlay(GlobalMapHandler &handler, QStringList &log)
{
    // The three signals write into one list, so a test can compare their order and not just their
    // values. A bool becomes 1 or 0 in the text, as in "show 1".
    QObject::connect(&handler, &GlobalMapHandler::showProgressIndicatorChanged, &handler,
                     [&log](bool show) { log << QStringLiteral("show %1").arg(show); });
    QObject::connect(&handler, &GlobalMapHandler::progressIndicatorTextChanged, &handler,
                     [&log](const QString &text) { log << QStringLiteral("text ") + text; });
    QObject::connect(&handler, &GlobalMapHandler::progressIndicatorCancelableChanged, &handler,
                     [&log](bool cancelable) { log << QStringLiteral("cancelable %1").arg(cancelable); });
}

QStringList trackNames(const QString &path)
{
    // Sorted by id, so a renamed track keeps its place. The rows are read by path, which also
    // works when no handler is alive.
    return DatabaseTestSupport::rows(path, QStringLiteral("SELECT track_name FROM TRACKS ORDER BY track_id"));
}

} // namespace

class TestLongOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void overlayJobAndClosingSteps();
    void jobWithoutResult();
    void theNewestRunningOperationShows();
    void cancelReachesTheShownOperationOnce();
    void waitingCoversRunningAndQueuedJobs();
    void operationsInTurnRunOneAfterAnother();
    void theEndTakesInWorkDoneInItsTime();
    void closingStepsOfWorkOutlastingTheEndAreDropped();
    void workLeftAtTheEndIsNamedInTheLanguageOfTheNextStart_data();
    void workLeftAtTheEndIsNamedInTheLanguageOfTheNextStart();
    void closingStepsThatWriteComeOnceTheDatabaseIsFree_data();
    void closingStepsThatWriteComeOnceTheDatabaseIsFree();
    void cancelReachesTheProcessWeakly();
    void vacuum();
    void exportThroughTheDialog();
    void exportOntoAnExistingFile();
    void cancelledDialogsStartNothing();
    void refusedImportKeepsTheDatabase();
    void importedDatabaseGetsNoOldTracks();
    void unsavedTracksAreStoredAtTheEnd();

private:
    /// A track in the list and the database, opened and changed since.
    GpsTrack *addChangedTrack(const QString &storedName, const QString &changedName);

    // Declared before m_fixture and so destroyed after it; the database of the fixture lies in
    // this folder.
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestLongOperations::initTestCase()
{
    // Must precede the first use of the settings in init(), which takes the database path from
    // them.
    QVERIFY(isolateUserFolders(m_home));
}

void TestLongOperations::init()
{
    // Every test starts without stored tracks.
    const QString path = GlobalSettings::getInstance()->mainDatabasePath() + QStringLiteral("/maindb.sqlite");
    // Before the first test there may be no file yet. The rows are deleted while no handler is
    // alive, as cleanup() has ended the last one, so the new handler starts from an empty table.
    if (QFile::exists(path))
        DatabaseTestSupport::execute(path, QStringLiteral("DELETE FROM TRACKS"));
    m_fixture = std::make_unique<MapHandlerFixture>();
}

void TestLongOperations::cleanup()
{
    // Runs after a failed test too. A test that has already reset its fixture leaves null here,
    // for which reset() does nothing.
    m_fixture.reset();
}

GpsTrack *TestLongOperations::addChangedTrack(const QString &storedName, const QString &changedName)
{
    auto *track = new GpsTrack(1000, storedName);
    // Stored under the first name and renamed afterwards, so the row and the object differ.
    // Reading the row later tells whether the change was written: "Stored" means no, "Changed"
    // means yes.
    m_fixture->handler.getDatabaseManager()->fullAddTrack(track);
    m_fixture->handler.getTrackManager()->append(track);
    // The end stores a changed track if it is also loaded; unsavedTracksAreStoredAtTheEnd clears
    // this flag to show the other case.
    track->set_loaded(true);
    track->set_name(changedName);
    track->set_unsafedChanges(true);
    return track;
}

void TestLongOperations::overlayJobAndClosingSteps()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QStringList log;
    logOverlay(handler, log);
    QThread *jobThread = nullptr;
    QThread *finishThread = nullptr;
    int result = 0;

    // run() returns while the job is still to come or under way. The overlay is already up by
    // then, but the closing steps need the event loop.
    handler.longOperations().run(
        NamedWork::asWritten(QStringLiteral("Working...")),
        [&jobThread] {
            jobThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            finishThread = QThread::currentThread();
            log << QStringLiteral("finished %1").arg(value);
            result = value;
        });
    // No line for the cancel property: the operation has no process, so that property does not
    // change.
    QCOMPARE(log, (QStringList{"show 1", "text Working..."}));
    QVERIFY(handler.showProgressIndicator());

    // The wait runs the event loop, without which the closing steps would not be called.
    QTRY_COMPARE(result, 42);
    // With run() the overlay is gone before the closing steps are called. runInTurn() does it the
    // other way round and keeps it up during them.
    QCOMPARE(log, (QStringList{"show 1", "text Working...", "show 0", "finished 42"}));
    QVERIFY(jobThread && jobThread != QThread::currentThread());
    QCOMPARE(finishThread, QThread::currentThread());
}

void TestLongOperations::jobWithoutResult()
{
    GlobalMapHandler &handler = m_fixture->handler;
    LongOperationRunner &runner = handler.longOperations();
    CountingProcess process;
    // begin() starts an operation without a job. It runs until end() is called with the number it
    // returned.
    const LongOperationRunner::Operation earlier = runner.begin(NamedWork::asWritten(QStringLiteral("Earlier")), &process);
    bool finished = false;
    // A job without a result has closing steps without a parameter.
    runner.run(NamedWork::asWritten(QStringLiteral("Void")), [] {}, [&finished] { finished = true; });
    // The newest operation shows its text, and no cancel.
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Void"));
    // The cancel belongs to the shown operation. The earlier one has a process, but must not lend
    // it to this one.
    QVERIFY(!handler.progressIndicatorCancelable());
    QTRY_VERIFY(finished);
    // Its end shows the earlier one again, which still runs, with its cancel.
    QVERIFY(handler.showProgressIndicator());
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Earlier"));
    QVERIFY(handler.progressIndicatorCancelable());
    runner.end(earlier);
    QVERIFY(!handler.showProgressIndicator());
}

void TestLongOperations::theNewestRunningOperationShows()
{
    GlobalMapHandler &handler = m_fixture->handler;
    LongOperationRunner &runner = handler.longOperations();
    // Puts the three overlay properties into one string, such as "Searching (cancel)", or "(none)"
    // when the overlay is hidden, whatever text it still holds.
    const auto shown = [&handler] {
        return handler.showProgressIndicator()
            ? handler.progressIndicatorText() + (handler.progressIndicatorCancelable() ? QStringLiteral(" (cancel)") : QString())
            : QStringLiteral("(none)");
    };
    CountingProcess searcher;
    // On the heap, because the test deletes it while its operation runs.
    auto *checker = new CountingProcess();

    const LongOperationRunner::Operation import = runner.begin(NamedWork::asWritten(QStringLiteral("Importing")));
    const LongOperationRunner::Operation search = runner.begin(NamedWork::asWritten(QStringLiteral("Searching")), &searcher);
    // A started operation has a number other than 0; 0 is the answer when none was started.
    QVERIFY(import && search && import != search);
    QCOMPARE(shown(), QStringLiteral("Searching (cancel)"));
    // A process does one operation at a time.
    QCOMPARE(runner.begin(NamedWork::asWritten(QStringLiteral("Searching again")), &searcher), 0);
    // The refused begin leaves the running operation with its process and the overlay as they
    // were.
    QCOMPARE(runner.operationOf(&searcher), search);
    QCOMPARE(shown(), QStringLiteral("Searching (cancel)"));

    const LongOperationRunner::Operation check = runner.begin(NamedWork::asWritten(QStringLiteral("Checking")), checker);
    QCOMPARE(shown(), QStringLiteral("Checking (cancel)"));
    // An older one ends: the newest still shows; its text changes where it runs.
    runner.end(search);
    QVERIFY(!runner.isRunning(search));
    QCOMPARE(shown(), QStringLiteral("Checking (cancel)"));
    // Changes the text of an operation that is not shown. That must not bring it to the front; the
    // new text appears once the newer ones have ended.
    runner.setWork(import, NamedWork::asWritten(QStringLiteral("Importing the second file")));
    QCOMPARE(shown(), QStringLiteral("Checking (cancel)"));
    // A process that goes ends its operation.
    delete checker;
    // Nobody called end() for this one: the deletion of its process was enough. With the search
    // ended before, the import is the one left to show.
    QVERIFY(!runner.isRunning(check));
    QCOMPARE(shown(), QStringLiteral("Importing the second file"));
    // Ending none, or one that has ended, changes nothing.
    runner.end(0);
    runner.end(search);
    QCOMPARE(shown(), QStringLiteral("Importing the second file"));
    // The searcher may search again.
    const LongOperationRunner::Operation again = runner.begin(NamedWork::asWritten(QStringLiteral("Searching")), &searcher);
    // The number is a new one. Were it used again, a late end() for the first search would stop
    // this one.
    QVERIFY(again && again != search);
    runner.end(again);
    runner.end(import);
    QCOMPARE(shown(), QStringLiteral("(none)"));
}

void TestLongOperations::cancelReachesTheShownOperationOnce()
{
    GlobalMapHandler &handler = m_fixture->handler;
    LongOperationRunner &runner = handler.longOperations();
    CountingProcess catalogue;
    CountingProcess searcher;
    // Registers a process without an operation of its own. It is asked when the shown operation
    // has none.
    runner.setCancelableProcess(&catalogue);
    const LongOperationRunner::Operation import = runner.begin(NamedWork::asWritten(QStringLiteral("Importing")));
    const LongOperationRunner::Operation search = runner.begin(NamedWork::asWritten(QStringLiteral("Searching")), &searcher);

    handler.requestToCancelCurrentOperation();
    QCOMPARE(searcher.cancels, 1);
    // Asked once; it runs until its process reports the cancel, shown without a cancel.
    QVERIFY(runner.isRunning(search));
    QVERIFY(!handler.progressIndicatorCancelable());
    handler.requestToCancelCurrentOperation();
    QCOMPARE(searcher.cancels, 1);
    // The second request went nowhere: the search had been asked already, and the catalogue does
    // not step in while the shown operation has its own process.
    QCOMPARE(catalogue.cancels, 0);

    // The shown operation has no process: a cancel reaches the catalogue, once.
    runner.end(search);
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Importing"));
    handler.requestToCancelCurrentOperation();
    QCOMPARE(catalogue.cancels, 1);
    handler.requestToCancelCurrentOperation();
    QCOMPARE(catalogue.cancels, 1);
    QCOMPARE(searcher.cancels, 1);
    // The catalogue's cancel does not end the import, which runs until its own end().
    QVERIFY(runner.isRunning(import));
    runner.end(import);
}

void TestLongOperations::waitingCoversRunningAndQueuedJobs()
{
    LongOperationRunner &runner = m_fixture->handler.longOperations();
    QAtomicInt done;
    // More jobs than the global pool has threads, so that some have to queue: with 8 threads there
    // are 24 jobs, and at most 8 can run at once. Waiting for the running ones alone would leave
    // the count short.
    const int jobs = 3 * QThreadPool::globalInstance()->maxThreadCount();
    for (int i = 0; i < jobs; ++i) {
        runner.startJob([&done] {
            QThread::msleep(20);
            done.ref();
        });
    }
    runner.waitForJobs();
    // Compared without running the event loop, so the jobs themselves must be over when
    // waitForJobs() returns.
    QCOMPARE(done.loadAcquire(), jobs);
}

void TestLongOperations::operationsInTurnRunOneAfterAnother()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QStringList log;
    logOverlay(handler, log);
    QAtomicInt running;
    QAtomicInt together;
    // The first job is the slowest, so that only turn-taking keeps the order.
    for (int i = 0; i < 3; ++i) {
        handler.longOperations().runInTurn(
            NamedWork::asWritten(QStringLiteral("Import %1").arg(i)),
            [&running, &together, i] {
                // fetchAndAddOrdered gives the value before the addition. More than 0 means that
                // another job is inside at this moment, which is counted as an overlap.
                if (running.fetchAndAddOrdered(1) > 0)
                    together.ref();
                // Sleeps 60, 40 and 20 ms for jobs 0, 1 and 2. Started together, the last would
                // finish first and the log would be out of order.
                QThread::msleep(60 - 20 * i);
                running.deref();
                return i;
            },
            [&log, &handler](int value) {
                // Each finish runs before the next job starts, under the overlay.
                log << QStringLiteral("finished %1 %2").arg(value).arg(handler.showProgressIndicator());
            });
    }
    // Eight lines: one show, a text and a finish for each of the three operations, and one hide.
    QTRY_COMPARE(log.count(), 8);
    // In "finished 0 1" the first number is the job's result and the second the overlay, still up.
    // There is no "show 0" between the operations, so the overlay does not flicker from one to the
    // next.
    QCOMPARE(log, (QStringList{"show 1", "text Import 0", "finished 0 1", "text Import 1", "finished 1 1",
                               "text Import 2", "finished 2 1", "show 0"}));
    QCOMPARE(together.loadAcquire(), 0);
}

void TestLongOperations::theEndTakesInWorkDoneInItsTime()
{
    bool finished = false;
    QAtomicInt jobDone;
    m_fixture->handler.longOperations().run(
        NamedWork::asWritten(QStringLiteral("Slow")),
        [&jobDone] {
            // Long enough for the fixture to be destroyed while the job still runs.
            QThread::msleep(100);
            jobDone.storeRelease(1);
        },
        [&finished] { finished = true; });
    m_fixture.reset(); // waits for the job and takes in its result, then goes
    QCOMPARE(jobDone.loadAcquire(), 1);
    // The test has not run the event loop since run(), so the end itself must have called the
    // closing steps.
    QVERIFY(finished);
    QCoreApplication::processEvents();
}

void TestLongOperations::closingStepsOfWorkOutlastingTheEndAreDropped()
{
    // A short end; the job ends only once the end has named it for the next start.
    const LockWaitsForTest waits(std::chrono::seconds(1), std::chrono::milliseconds(600));
    const QString unstored = m_fixture->handler.getDatabaseManager()->databaseFilePath() + QStringLiteral("-unstored");
    // A file left from before would make the releaser below let the job go too early.
    QVERIFY(!QFile::exists(unstored));
    QSemaphore mayEnd;
    bool finished = false;
    m_fixture->handler.longOperations().run(
        NamedWork::asWritten(QStringLiteral("Slow work...")), [&mayEnd] { mayEnd.acquire(); }, [&finished] { finished = true; });
    bool named = false;
    // The main thread is blocked in the fixture's destruction, so another thread has to watch for
    // the file and free the job. It also frees it when the file does not come in time: the test
    // then fails instead of hanging.
    std::unique_ptr<QThread> releaser(QThread::create([&] {
        named = QTest::qWaitFor([&] { return QFile::exists(unstored); }, BusyMachine::TimeoutMs);
        mayEnd.release();
    }));
    releaser->start();
    m_fixture.reset(); // the end gives up on the job, then the handler waits for it and goes
    // After this join, named can be read without a lock, and the lambda no longer uses the local
    // variables it captured.
    releaser->wait();
    QVERIFY2(named, "the end did not name the work it gave up on");
    // Gives a closing step that is still queued the chance to run, so that the check below would
    // catch it.
    QCoreApplication::processEvents();
    QVERIFY(!finished);

    // The next start tells that it was not done, and why.
    m_fixture = std::make_unique<MapHandlerFixture>();
    // Attached before uiIsInitialized(), which sends the message before it returns.
    QSignalSpy told(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    m_fixture->handler.uiIsInitialized();
    QCOMPARE(told.count(), 1);
    // The work is listed without the dots that the overlay showed at its end: "Slow work..."
    // becomes "Slow work".
    QCOMPARE(told.first().first().toString(),
             QStringLiteral("Not done by the last run of Ombrelin, it was still running when that run ended:\n\u2022 Slow work"));
    // Told once: the file is gone afterwards, so a further start has nothing to repeat.
    QVERIFY(!QFile::exists(unstored));
}

void TestLongOperations::workLeftAtTheEndIsNamedInTheLanguageOfTheNextStart_data()
{
    QTest::addColumn<QString>("endingLanguage");
    QTest::addColumn<QString>("nextLanguage");
    QTest::addColumn<bool>("refused");
    // The overlay's text in the ending run's language, with its dots. The next column holds the
    // whole message in the language of the next start, where the dots are dropped.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("told");
    // The expected texts are written out and not taken from the translations, so a missing
    // translation fails the test. Work still running and work refused have different first lines.
    const QString stillRunningDe =
        QStringLiteral("Vom letzten Lauf von Ombrelin nicht erledigt, es lief noch, als dieser Lauf endete:\n\u2022 ");
    const QString refusedEn = QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n\u2022 ");
    QTest::newRow("still running, English, then German")
        << QStringLiteral("en") << QStringLiteral("de") << false << QStringLiteral("Importing tracks...")
        << stillRunningDe + QStringLiteral("Tracks werden importiert");
    QTest::newRow("still running, German, then English")
        << QStringLiteral("de") << QStringLiteral("en") << false << QStringLiteral("Tracks werden importiert...")
        << QStringLiteral("Not done by the last run of Ombrelin, it was still running when that run ended:\n\u2022 "
                          "Importing tracks");
    QTest::newRow("refused, German, then English")
        << QStringLiteral("de") << QStringLiteral("en") << true << QStringLiteral("Tracks werden importiert...")
        << refusedEn + QStringLiteral("Importing tracks");
    QTest::newRow("refused, English, then German")
        << QStringLiteral("en") << QStringLiteral("de") << true << QStringLiteral("Importing tracks...")
        << QStringLiteral("Vom letzten Lauf von Ombrelin nicht erledigt, die Datenbank hat es abgelehnt:\n\u2022 "
                          "Tracks werden importiert");
}

/**
 * Work that the end names, still running or refused by the database, is
 * named by the next start in its own language, whichever language the run
 * that ended spoke; the overlay showed it in that run's language.
 */
void TestLongOperations::workLeftAtTheEndIsNamedInTheLanguageOfTheNextStart()
{
    QFETCH(QString, endingLanguage);
    QFETCH(QString, nextLanguage);
    QFETCH(bool, refused);
    QFETCH(QString, shown);
    QFETCH(QString, told);
    GlobalSettings *settings = GlobalSettings::getInstance();
    // The system's language again for the tests that follow, whatever happens here.
    const auto systemLanguage = qScopeGuard([settings] { settings->selectLanguage(QString()); });
    // Before the work starts, because the overlay text is compared in this language.
    settings->selectLanguage(endingLanguage);
    const LockWaitsForTest waits(std::chrono::seconds(1), refused ? std::chrono::seconds(2) : std::chrono::milliseconds(600));
    DatabaseManager *database = m_fixture->handler.getDatabaseManager();
    const QString path = database->databaseFilePath();
    const QString unstored = path + QStringLiteral("-unstored");
    QVERIFY(!QFile::exists(unstored));
    // The work of a track import, as the import names it.
    const NamedWork importing("TrackManagerObject", "Importing tracks...");
    QSemaphore mayEnd;
    std::unique_ptr<QThread> releaser;
    std::unique_ptr<HeldDatabase> held;
    bool named = false;
    if (refused) {
        // The database is held by someone else, so the job succeeds and it is the write in the
        // closing steps that is refused.
        held = std::make_unique<HeldDatabase>(path);
        QVERIFY(held->isHeld());
        m_fixture->handler.longOperations().run(importing, [] { return 1; }, [database](int) {
            GpsTrack track(0, QStringLiteral("Refused"));
            database->addTrack(&track);
        });
    } else {
        // The job ends only once the end has named it for the next start.
        m_fixture->handler.longOperations().run(importing, [&mayEnd] { mayEnd.acquire(); }, [] {});
        // Needed for the same reason as in the test before: the main thread waits inside the
        // fixture's destruction until the job is let go.
        releaser.reset(QThread::create([&] {
            named = QTest::qWaitFor([&] { return QFile::exists(unstored); }, BusyMachine::TimeoutMs);
            mayEnd.release();
        }));
        releaser->start();
    }
    // Compared before the event loop runs, so the operation cannot have finished yet, even with a
    // job that returns at once.
    QCOMPARE(m_fixture->handler.progressIndicatorText(), shown);
    // In the refused case the closing steps run in here, on this thread, and meet the held
    // database.
    m_fixture.reset();
    if (releaser) {
        releaser->wait();
        QVERIFY2(named, "the end did not name the work it gave up on");
    }
    // Held until the end is over, so that the write has no chance, and let go before the next
    // start opens the same file. In the other case the pointer is null.
    held.reset();

    // Chosen before the new handler exists, so that the next start speaks this language from the
    // beginning.
    settings->selectLanguage(nextLanguage);
    m_fixture = std::make_unique<MapHandlerFixture>();
    QSignalSpy toldSpy(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    m_fixture->handler.uiIsInitialized();
    QCOMPARE(toldSpy.count(), 1);
    QCOMPARE(toldSpy.first().first().toString(), told);
    QVERIFY(!QFile::exists(unstored));
}

void TestLongOperations::closingStepsThatWriteComeOnceTheDatabaseIsFree_data()
{
    QTest::addColumn<bool>("releasedInTime");
    QTest::newRow("let go within the end's time") << true;
    QTest::newRow("held beyond it") << false;
}

void TestLongOperations::closingStepsThatWriteComeOnceTheDatabaseIsFree()
{
    QFETCH(bool, releasedInTime);
    // The end has 4 s here, well above the 1 s after which the database is let go in the first
    // case.
    const LockWaitsForTest waits(std::chrono::seconds(1), std::chrono::seconds(4));
    DatabaseManager *database = m_fixture->handler.getDatabaseManager();
    const QString path = database->databaseFilePath();
    // With 1 s the holder lets go by itself while the end still waits. With 0 it keeps the
    // database until release() is called after the end.
    HeldDatabase held(path, releasedInTime ? std::chrono::seconds(1) : std::chrono::seconds(0));
    QVERIFY(held.isHeld());
    // As a library import does: the job unpacks, its closing steps store the row on the window's thread.
    bool stored = false;
    m_fixture->handler.longOperations().runInTurn(
        NamedWork::asWritten(QStringLiteral("Arriving...")), [] { return 1; },
        [database, &stored](int) {
            // The track can live on the stack, as it is needed just for the duration of this call.
            GpsTrack track(0, QStringLiteral("Arrived"));
            stored = database->addTrack(&track);
        });
    // The closing steps have not run yet, since the event loop has not. They run in here and have
    // to cope with the held database.
    m_fixture.reset();
    held.release();
    QCOMPARE(stored, releasedInTime);
    // The return value alone is not trusted: the file must hold one such row when the write
    // succeeded and none when it was refused.
    QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_name = 'Arrived'")),
             QStringList{releasedInTime ? QStringLiteral("1") : QStringLiteral("0")});

    // Done, or named as refused by the next start.
    m_fixture = std::make_unique<MapHandlerFixture>();
    QSignalSpy told(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    m_fixture->handler.uiIsInitialized();
    // Stored work must not be reported, and refused work must be reported once.
    QCOMPARE(told.count(), releasedInTime ? 0 : 1);
    if (!releasedInTime)
        QCOMPARE(told.first().first().toString(),
                 QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n\u2022 Arriving"));
}

void TestLongOperations::cancelReachesTheProcessWeakly()
{
    GlobalMapHandler &handler = m_fixture->handler;
    CountingProcess process;
    // No operation runs in this test. A registered process can be asked all the same.
    handler.longOperations().setCancelableProcess(&process);
    handler.requestToCancelCurrentOperation();
    QCOMPARE(process.cancels, 1);
    // Forgotten after the request.
    handler.requestToCancelCurrentOperation();
    QCOMPARE(process.cancels, 1);

    // A process that a page destroyed is no longer reached.
    auto *gone = new CountingProcess();
    // Registering does not keep the process alive, and its deletion needs no call to the runner.
    // cancelCurrentOperation() then returns false, as nobody is left to ask.
    handler.longOperations().setCancelableProcess(gone);
    delete gone;
    QVERIFY(!handler.longOperations().cancelCurrentOperation());

    handler.longOperations().setCancelableProcess(&process);
    // Takes the registration back before a request comes, so the count stays at the one cancel
    // from the beginning.
    handler.longOperations().forgetCancelableProcess();
    handler.requestToCancelCurrentOperation();
    QCOMPARE(process.cancels, 1);
}

void TestLongOperations::vacuum()
{
    GlobalMapHandler &handler = m_fixture->handler;
    // Made before the work starts, so that the signal cannot be missed.
    QSignalSpy finished(&handler, &GlobalMapHandler::vacuumDatabaseFinished);
    handler.vacuumDatabase();
    QVERIFY(handler.showProgressIndicator());
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Compacting database..."));
    QVERIFY(!handler.progressIndicatorCancelable());
    // wait() looks for a signal that comes while it runs the event loop. Nothing above it in this
    // test runs that loop, so a finish queued by the job is still ahead.
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QVERIFY(!handler.showProgressIndicator());
}

void TestLongOperations::exportThroughTheDialog()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy finished(&handler, &GlobalMapHandler::exportDatabaseFinished);
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    const QString target = m_home.filePath(QStringLiteral("exported.sqlite"));
    // An export refuses a file that exists, so one from an earlier run has to go.
    QFile::remove(target);

    // The answer is set up first, because the dialog opens inside exportDatabase(), which returns
    // with the export already started.
    answerFileDialog(target);
    handler.exportDatabase();
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Exporting database..."));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(messages.count(), 0);
    QVERIFY(!handler.showProgressIndicator());
    // SQLite answers with the single row "ok" when the file is a sound database, so a partly
    // copied file would fail.
    QCOMPARE(DatabaseTestSupport::rows(target, QStringLiteral("PRAGMA integrity_check")),
             QStringList{QStringLiteral("ok")});
}

void TestLongOperations::exportOntoAnExistingFile()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy finished(&handler, &GlobalMapHandler::exportDatabaseFinished);
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    const QString target = m_home.filePath(QStringLiteral("taken.sqlite"));
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("taken");
    existing.close();

    // Has to be announced before the export. Qt Test also fails the test if this warning does not
    // come, so the text must match the real one exactly.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Database export refused: the file exists: ") + target));
    handler.exportDatabaseToFile(target);
    QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    // The signal carries the text and the title of the message box. The title is taken from the
    // language handler, so it is not fixed here.
    QCOMPARE(messages.first(), (QVariantList{QStringLiteral("Error while copying database file."),
                                             GlobalLanguageHandler::getInstance()->errorTitle()}));
    // A failed export sends the message and not the finished signal.
    QCOMPARE(finished.count(), 0);
    QVERIFY(!handler.showProgressIndicator());
    // Same SHA-256 as the five bytes written above, so the refused export has not touched the
    // file.
    QCOMPARE(DatabaseTestSupport::checksum(target),
             QCryptographicHash::hash("taken", QCryptographicHash::Sha256));
}

void TestLongOperations::cancelledDialogsStartNothing()
{
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy overlay(&handler, &GlobalMapHandler::showProgressIndicatorChanged);
    const QByteArray before = DatabaseTestSupport::checksum(handler.getDatabaseManager()->databaseFilePath());

    // An empty name stands for a dialog that was cancelled. It is set again before the second
    // dialog.
    answerFileDialog(QString());
    handler.exportDatabase();
    answerFileDialog(QString());
    handler.importDatabase();

    // Lets anything that was queued start, so that an overlay shown late would be counted too.
    QCoreApplication::processEvents();
    QCOMPARE(overlay.count(), 0);
    QCOMPARE(DatabaseTestSupport::checksum(handler.getDatabaseManager()->databaseFilePath()), before);
}

void TestLongOperations::refusedImportKeepsTheDatabase()
{
    GlobalMapHandler &handler = m_fixture->handler;
    const QString path = handler.getDatabaseManager()->databaseFilePath();
    const QString text = m_home.filePath(QStringLiteral("notes.sqlite"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 17 bytes repeated 300 times make 5100, more than the 100-byte header of an SQLite file. The
    // file is refused for its content, not for being too short.
    file.write(QByteArray("Just some notes.\n").repeated(300));
    file.close();
    const QByteArray before = DatabaseTestSupport::checksum(path);
    QSignalSpy finished(&handler, &GlobalMapHandler::importDatabaseFinished);
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);

    {
        WarningRecorder warnings;
        handler.importDatabaseFromFile(text);
        QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Importing database..."));
        QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    }
    QCOMPARE(messages.first(), (QVariantList{QStringLiteral("Error while importing database file."),
                                             GlobalLanguageHandler::getInstance()->errorTitle()}));
    QCOMPARE(finished.count(), 0);
    // The bytes are the same as before, so the current database is not changed for a source that
    // turns out to be no database.
    QCOMPARE(DatabaseTestSupport::checksum(path), before);
}

void TestLongOperations::importedDatabaseGetsNoOldTracks()
{
    GlobalMapHandler &handler = m_fixture->handler;
    const QString path = handler.getDatabaseManager()->databaseFilePath();
    // Leaves an unsaved change behind, which the end of the handler would normally write into the
    // database.
    addChangedTrack(QStringLiteral("Old stored"), QStringLiteral("Old changed"));

    QTemporaryDir otherFolder;
    QString source;
    {
        // In a scope of its own, so that this manager is gone before its file is imported.
        DatabaseManager other(otherFolder.path());
        GpsTrack imported(2000, QStringLiteral("Imported"));
        other.addTrack(&imported);
        source = other.databaseFilePath();
    }
    QSignalSpy finished(&handler, &GlobalMapHandler::importDatabaseFinished);
    handler.importDatabaseFromFile(source);
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // The import replaces the content and does not merge it: the old row is gone.
    QCOMPARE(trackNames(path), QStringList{QStringLiteral("Imported")});

    // The old lifetime ends without writing its track into the new content.
    m_fixture.reset();
    QCOMPARE(trackNames(path), QStringList{QStringLiteral("Imported")});
}

void TestLongOperations::unsavedTracksAreStoredAtTheEnd()
{
    const QString path = m_fixture->handler.getDatabaseManager()->databaseFilePath();
    addChangedTrack(QStringLiteral("Stored"), QStringLiteral("Changed"));
    GpsTrack *unloaded = addChangedTrack(QStringLiteral("Unloaded"), QStringLiteral("Changed, not loaded"));
    // Changed like the first track, but no longer loaded. The end must leave its row alone, so its
    // stored name stays.
    unloaded->set_loaded(false);

    m_fixture.reset();
    // The first row has the new name and the second its old one, in the order in which they were
    // added.
    QCOMPARE(trackNames(path), (QStringList{QStringLiteral("Changed"), QStringLiteral("Unloaded")}));
}

QTEST_MAIN(TestLongOperations)
#include "tst_longoperations.moc"
