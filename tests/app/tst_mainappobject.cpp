// The interface lifetime in process, with a real window: start-up, the
// window's side of the map handler, reloads, the requests that wait for the
// interface, and the end of the process.

#include "AbstractTrackSharingProvider.h"
#include "AppTestSupport.h"
#include "BasicGallerySaver.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "JoiningThread.h"
#include "MacSandboxHelper.h"
#include "MainAppObject.h"
#include "MainWindowTestSupport.h"
#include "TrackManagerObject.h"
#include "WarningRecorder.h"

#include <DatabaseManager.h>

#include <QAtomicInt>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QtPlugin>

#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

namespace {

const QEvent::Type probeType = static_cast<QEvent::Type>(QEvent::registerEventType());

/// A request posted through the map handler's queue, numbered.
class ProbeEvent : public QEvent
{
public:
    explicit ProbeEvent(int number)
        : QEvent(probeType)
        , number(number)
    {
    }
    const int number;
};

/// Collects the numbers of the probes delivered to the application object.
class ProbeCollector : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != probeType)
            return QObject::eventFilter(receiver, event);
        numbers << static_cast<ProbeEvent *>(event)->number;
        return true;
    }
    QList<int> numbers;
};

class CountingProcess : public QObject, public CancelableProcess
{
public:
    void cancelRequest() override { ++cancels; }
    int cancels = 0;
};

QList<QQuickWindow *> mainWindows()
{
    QList<QQuickWindow *> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (quickWindow && quickWindow->title() == QLatin1String("Ombrelin"))
            windows << quickWindow;
    }
    return windows;
}

QQuickWindow *mainWindow()
{
    const QList<QQuickWindow *> windows = mainWindows();
    return windows.size() == 1 ? windows.first() : nullptr;
}

QObject *contextObject(QQuickWindow *window, const char *name)
{
    return qmlEngine(window)->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>();
}

GlobalMapHandler *handlerOf(QQuickWindow *window)
{
    return qobject_cast<GlobalMapHandler *>(contextObject(window, "GlobalMapHandler"));
}

bool pressBack(QQuickWindow *window)
{
    QVariant consumed;
    QMetaObject::invokeMethod(window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, consumed));
    return consumed.toBool();
}

/// Logs every new main window and the end of its map handler, noting how
/// many main windows existed at that end.
class LifetimeLog : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // Windows also get events while they are destroyed: look only at shows.
        if (event->type() != QEvent::Show)
            return QObject::eventFilter(receiver, event);
        auto *window = qobject_cast<QQuickWindow *>(receiver);
        if (window && !m_seen.contains(window)) {
            m_seen << window;
            entries << QStringLiteral("shown");
            connect(handlerOf(window), &QObject::destroyed, this, [this] {
                entries << QStringLiteral("gone with %1 windows").arg(mainWindows().size());
            });
        }
        return QObject::eventFilter(receiver, event);
    }
    QStringList entries;

private:
    /**
     * Guarded: a window of the next lifetime may be made at the address of
     * one that has gone, and would pass for it, its show never logged.
     */
    QList<QPointer<QObject>> m_seen;
};

QString databasePath()
{
    return GlobalSettings::getInstance()->mainDatabasePath() + QStringLiteral("/maindb.sqlite");
}

/// A track stored under @p storedName, in the list, opened and renamed.
GpsTrack *addChangedTrack(GlobalMapHandler *handler, const QString &storedName, const QString &changedName)
{
    auto *track = new GpsTrack(1000, storedName);
    handler->getDatabaseManager()->fullAddTrack(track);
    handler->getTrackManager()->append(track);
    track->set_loaded(true);
    track->set_name(changedName);
    track->set_unsafedChanges(true);
    return track;
}

} // namespace

class TestMainAppObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startsIntoTheMainWindow();
    void messageDialogShowsGlobalMessages();
    void overlayCancelsByClickAndBack();
    void requestsWaitDuringAReload();
    void twoReloadsWithin100Milliseconds();
    void endOfProcessStoresTracksAfterJobs();

private:
    QTemporaryDir m_home;
    ProbeCollector m_probes;
    std::unique_ptr<WarningRecorder> m_warnings;
    MainAppObject *m_app = nullptr;
};

void TestMainAppObject::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    // The layers stay empty: the default map is an online one, beyond this machine.
    GlobalSettings::getInstance()->set_lastMapId(-1);
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    qApp->installEventFilter(&m_probes);
    m_warnings = std::make_unique<WarningRecorder>(WarningRecorder::PassOn);
    // Before any interface exists, requests wait.
    QVERIFY(!GlobalMapHandler::isInitiallized());
    GlobalMapHandler::addGlobalEvent(new ProbeEvent(1));
    GlobalMapHandler::addGlobalEvent(new ProbeEvent(2));
    QCoreApplication::processEvents();
    QVERIFY(m_probes.numbers.isEmpty());
}

void TestMainAppObject::init()
{
    // The first test function starts the window.
    if (QQuickWindow *window = mainWindow())
        CHECKED(MainWindowTestSupport::bringToKnownState(window));
}

void TestMainAppObject::cleanup()
{
    // No warning while starting, working or closing, QML's included.
    QCOMPARE(m_warnings->warnings(), QStringList());
}

void TestMainAppObject::startsIntoTheMainWindow()
{
    m_app = new MainAppObject();
    m_app->requestAppReload();
    QQuickWindow *window = mainWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window, BusyMachine::TimeoutMs));
    QCOMPARE(window->size(), QSize(800, 600));

    // The waiting requests arrive once each, in order.
    QTRY_COMPARE(m_probes.numbers, (QList<int>{1, 2}));
    QVERIFY(GlobalMapHandler::isInitiallized());

    for (const char *name : {"GlobalLanguageHandler", "GlobalMapHandler", "GlobalSettings", "MapUnitsHandler",
                             "GlobalAppStyle", "DatabaseManager", "LocationManager", "TripComputerObject",
                             "trackCategoryModel", "waypointCategoryModel", "gpsTracks", "mapsList",
                             "mapStyles", "overlayProviders"})
        QVERIFY2(contextObject(window, name), name);

    GlobalMapHandler *handler = handlerOf(window);
    auto *mapRoot = window->findChild<QQuickItem *>(QStringLiteral("mapRoot"));
    QVERIFY(mapRoot);
    QCOMPARE(handler->screenWidth(), int(window->width() / GlobalSettings::getInstance()->mapScaleFactor()));
    QCOMPARE(handler->screenHeight(), int(window->height() / GlobalSettings::getInstance()->mapScaleFactor()));
    QVERIFY(QFile::exists(databasePath()));
    QVERIFY(window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/main-window.png")));

    // The platform classes of sandboxed and mobile builds stay unmade.
    for (QObject *root : QList<QObject *>{qApp, m_app, qmlEngine(window), window, handler}) {
        QVERIFY(root->findChildren<MacSandboxHelper *>().isEmpty());
        QVERIFY(root->findChildren<BasicGallerySaver *>().isEmpty());
        QVERIFY(root->findChildren<AbstractTrackSharingProvider *>().isEmpty());
    }
}

void TestMainAppObject::messageDialogShowsGlobalMessages()
{
    QQuickWindow *window = mainWindow();
    auto *dialog = window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());

    handlerOf(window)->showMessagebox(QStringLiteral("The database was compacted."), QStringLiteral("Success"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Success"));
    QCOMPARE(dialog->property("text").toString(), QStringLiteral("The database was compacted."));
    QVERIFY(window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/message-dialog.png")));

    // Back closes the dialog; with nothing open a second press within a
    // second passes the key on (the first may already have been made).
    QVERIFY(pressBack(window));
    QVERIFY(!dialog->isVisible());
    pressBack(window);
    QVERIFY(!pressBack(window));
}

void TestMainAppObject::overlayCancelsByClickAndBack()
{
    QQuickWindow *window = mainWindow();
    GlobalMapHandler *handler = handlerOf(window);
    auto *overlay = window->findChild<QQuickItem *>(QStringLiteral("progressOverlay"));
    QVERIFY(overlay);
    CountingProcess process;
    LongOperationRunner &runner = handler->longOperations();

    const LongOperationRunner::Operation download = runner.begin(NamedWork::asWritten(QStringLiteral("Downloading...")), &process);
    QVERIFY(overlay->isVisible());
    // At rest, for the click below and the picture, though its busy indicator turns.
    QVERIFY(MainWindowTestSupport::waitUntilSettled(overlay));
    QVERIFY(window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/progress-overlay.png")));
    MainWindowTestSupport::click(overlay);
    QCOMPARE(process.cancels, 1);

    // Not cancelable: a click does nothing, Back still asks to cancel (the catalogue's process).
    runner.end(download);
    runner.setCancelableProcess(&process);
    const LongOperationRunner::Operation import = runner.begin(NamedWork::asWritten(QStringLiteral("Importing...")));
    MainWindowTestSupport::click(overlay);
    QCOMPARE(process.cancels, 1);
    QVERIFY(pressBack(window));
    QCOMPARE(process.cancels, 2);

    runner.end(import);
    QVERIFY(!overlay->isVisible());
    QVERIFY(!pressBack(window));
}

void TestMainAppObject::requestsWaitDuringAReload()
{
    GlobalMapHandler *oldHandler = handlerOf(mainWindow());
    bool waitedDuringTeardown = false;
    connect(oldHandler, &QObject::destroyed, this, [&waitedDuringTeardown] {
        waitedDuringTeardown = !GlobalMapHandler::isInitiallized();
        GlobalMapHandler::addGlobalEvent(new ProbeEvent(3));
        JoiningThread([] { GlobalMapHandler::addGlobalEvent(new ProbeEvent(4)); }).join();
    });
    m_app->requestAppReload();
    QVERIFY(waitedDuringTeardown);
    QVERIFY(mainWindow());
    QTRY_COMPARE(m_probes.numbers, (QList<int>{1, 2, 3, 4}));

    // Once the interface is ready, requests go straight through.
    GlobalMapHandler::addGlobalEvent(new ProbeEvent(5));
    QTRY_COMPARE(m_probes.numbers, (QList<int>{1, 2, 3, 4, 5}));
}

void TestMainAppObject::twoReloadsWithin100Milliseconds()
{
    GlobalMapHandler *handler = handlerOf(mainWindow());
    const qlonglong id = addChangedTrack(handler, QStringLiteral("Stored"),
                                         QStringLiteral("Changed in the old lifetime"))
                             ->dbRowId();
    LifetimeLog log;
    connect(handler, &QObject::destroyed, &log, [&log] {
        log.entries << QStringLiteral("gone with %1 windows").arg(mainWindows().size());
    });
    qApp->installEventFilter(&log);

    // What the interface's reload request does, twice in a row.
    handler->requestAppReload();
    handler->requestAppReload();
    const QStringList expected = {"gone with 0 windows", "shown", "gone with 0 windows", "shown"};
    // Two lifetimes, each loading the whole interface: under heavy load that
    // takes twenty times as long as alone.
    QTRY_COMPARE_WITH_TIMEOUT(log.entries, expected, 2 * BusyMachine::TimeoutMs);
    qApp->removeEventFilter(&log);

    // The new lifetime read what the old one wrote at its end.
    QQuickWindow *window = mainWindow();
    QVERIFY(window);
    TrackManagerObject *tracks = handlerOf(window)->getTrackManager();
    const GpsTrack *track = nullptr;
    for (const GpsTrack *entry : tracks->toList())
        track = entry->dbRowId() == id ? entry : track;
    QVERIFY(track);
    QCOMPARE(track->name(), QStringLiteral("Changed in the old lifetime"));
}

void TestMainAppObject::endOfProcessStoresTracksAfterJobs()
{
    GlobalMapHandler *handler = handlerOf(mainWindow());
    addChangedTrack(handler, QStringLiteral("Stored"), QStringLiteral("Changed before the end"));
    DatabaseManager *database = handler->getDatabaseManager();
    QAtomicInt jobFinished;
    handler->longOperations().startJob([database, &jobFinished] {
        QThread::msleep(300);
        GpsTrack track(5000, QStringLiteral("Written by a running job"));
        database->addTrack(&track);
        jobFinished.storeRelease(1);
    });

    const QString path = databasePath();
    const QString settingsFile = QSettings().fileName();
    QFile::remove(settingsFile);
    delete m_app;
    m_app = nullptr;

    QCOMPARE(jobFinished.loadAcquire(), 1);
    QVERIFY(mainWindows().isEmpty());
    const QStringList names =
        DatabaseTestSupport::rows(path, QStringLiteral("SELECT track_name FROM TRACKS"));
    QVERIFY2(names.contains(QStringLiteral("Changed before the end")), qPrintable(names.join(", ")));
    QVERIFY(names.contains(QStringLiteral("Written by a running job")));
    QVERIFY(QFile::exists(settingsFile));
}

QTEST_MAIN(TestMainAppObject)
#include "tst_mainappobject.moc"
