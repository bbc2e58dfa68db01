// The interface ended while the user is in the middle of something, in the
// real main window under Xvfb, on a real database read back with sqlite3. A
// recording (positions sent over HTTP to the program's own position server)
// is stored as the Stop button stores it when the window closes, when the
// event loop ends and when its source fails; a drawing with points is stored as its check button stores it, one
// without points leaves no track; a track whose stored figures were lost is
// put right once it has been opened and stored again. A recording's figures
// are stored with its points as they come. While another program holds the
// database (a real sqlite3 process in a write transaction), what the Stop
// button, the check button or the end could not store is kept and stored once
// more: a stopped recording by itself once the database is free (not beside
// the end's own store of it), the rest when the track closes or the program
// ends, whose last writes wait for the lock as long as the end allows. What
// even they cannot store is kept beside the database: the end's notice says
// so, and the next start stores it and says what it stored and what the end
// could not do. The window is not built anew under a recording. Each end is
// followed by the next start, which shows what was stored. The last writes of an end (a recording, a drawing, a track with
// changes, the map's view as the window closed) share the one time the end
// waits for a held database; while they wait, a small window says what is
// being stored, in the interface's language, and counts down the seconds
// until the end is over. The end is over within its time of the close: the
// writes give up at their share of it, and the notice names what they could
// not store in the rest.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "LastWrites.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "NmeaFixtures.h"
#include "PtyPair.h"
#include "RecordingTestSupport.h"
#include "TestTiles.h"
#include "ThreadSafeMessages.h"
#include "TrackManagerObject.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <LocationManager.h>
#include <QQmlObjectListModel.h>
#include <TrackSegment.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QPointer>
#include <QQmlContext>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtPlugin>

#include <cmath>
#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace std::chrono_literals;

namespace {

/// How much later than its time an end may be over in a test: the rest of the interface's teardown.
constexpr std::chrono::milliseconds EndMargin{1000};

/// How the interface of a test ends.
enum class End {
    /// The window is closed, then the interface is torn down as at the program's end.
    WindowClosed,
    /// The interface is built again, as after a new tile size.
    Rebuilt,
    /// The Stop button is pressed and the window closed in the same moment.
    StoppedAndClosed,
};

/// A track's distance in metres and duration in milliseconds.
struct Figures
{
    double distance = -1;
    qint64 duration = -1;

    QString text() const { return QStringLiteral("%1 m in %2 ms").arg(distance, 0, 'f', 1).arg(duration); }
};

/// Whether @p stored is what @p points give, the distance as the database keeps it (six digits).
bool sameFigures(const Figures &stored, const Figures &points)
{
    return stored.duration == points.duration
        && qAbs(stored.distance - points.distance) <= 1e-5 * qMax(1.0, points.distance);
}

} // namespace

Q_DECLARE_METATYPE(End)

/// Fails the test unless the walk of recordWalk() with the row id @p id, or its
/// first @p ... positions, is stored whole (walkStoredProblem()).
#define QVERIFY_WALK_STORED(id, ...)                                                                      \
    do {                                                                                                  \
        const QString problem_ = walkStoredProblem(id, ##__VA_ARGS__);                                    \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                               \
    } while (false)

class TestMainWindowEnding : public MainWindowTest
{
    Q_OBJECT

    quint16 m_port = 0;
    LoopbackHttpServer m_tiles;
    QString m_database;
    QTemporaryDir m_files;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }

    LocationManager *location() const { return m_handler->getLocationManager(); }
    QStringList rows(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(m_database, sql); }
    int count(const QString &sql) const { return rows(sql).value(0).toInt(); }
    int storedPoints(qint64 trackId) const { return RecordingTestSupport::storedPoints(m_database, trackId); }
    int segmentRows(qint64 trackId) const { return RecordingTestSupport::segmentRows(m_database, trackId); }

    /// The figures the row of track @p trackId holds.
    Figures storedFigures(qint64 trackId) const
    {
        const QStringList columns =
            rows(QStringLiteral("SELECT track_distance, track_duration FROM TRACKS WHERE track_id = %1").arg(trackId))
                .value(0)
                .split(QLatin1Char('|'));
        if (columns.size() != 2)
            return {};
        return {columns.at(0).toDouble(), columns.at(1).toLongLong()};
    }

    /// The figures the stored points of track @p trackId give, segment by segment.
    Figures pointFigures(qint64 trackId) const
    {
        Figures figures{0, 0};
        qint64 segment = -1;
        qint64 first = 0;
        qint64 last = 0;
        QGeoCoordinate previous;
        const QStringList points =
            rows(QStringLiteral("SELECT segment_id, tp_lat, tp_lon, tp_time FROM TRACK_POINT JOIN TRACK_SEGMENT "
                                "USING (segment_id) WHERE track_id = %1 ORDER BY seg_time, segment_id, tp_time, tp_id")
                     .arg(trackId));
        for (const QString &point : points) {
            const QStringList columns = point.split(QLatin1Char('|'));
            const QGeoCoordinate here(columns.value(1).toDouble(), columns.value(2).toDouble());
            const qint64 time = columns.value(3).toLongLong();
            if (columns.value(0).toLongLong() != segment) {
                figures.duration += last - first;
                segment = columns.value(0).toLongLong();
                first = time;
                previous = QGeoCoordinate();
            }
            if (previous.isValid())
                figures.distance += previous.distanceTo(here);
            previous = here;
            last = time;
        }
        figures.duration += last - first;
        return figures;
    }

    /// Sends the @p step-th position of the walk (RecordingTestSupport::positionPath()); whether it was taken.
    bool sendPosition(int step) { return RecordingTestSupport::sendPosition(m_port, step); }

    /// The record button records into a new track: at once, or through the options when there is a current track.
    GpsTrack *recordNewTrack()
    {
        if (location()->isRecording())
            return nullptr;
        const bool ask = tracks()->getCurrentTrack() != nullptr;
        CHECKED_OR_RETURN({}, click(item("recordButton")));
        if (ask) {
            QQuickItem *options = m_window->findChild<QQuickItem *>(QStringLiteral("recordingOptionsDialog"));
            if (!QTest::qWaitFor([options] { return options->isVisible(); }, BusyMachine::TimeoutMs))
                return nullptr;
            QQuickItem *newTrack = itemNamed(m_window, "newTrackButton", options);
            if (!waitUntilSettled(newTrack))
                return nullptr;
            CHECKED_OR_RETURN({}, click(newTrack));
        }
        if (!QTest::qWaitFor([this] { return location()->isRecording(); }, BusyMachine::TimeoutMs))
            return nullptr;
        return tracks()->getCurrentTrack();
    }

    /// Records a walk of four positions into a new track; its row id, or -1.
    qint64 recordWalk()
    {
        GpsTrack *track = nullptr;
        CHECKED_OR_RETURN(-1, track = recordNewTrack());
        if (!track || track->dbRowId() < 1)
            return -1;
        const qint64 id = track->dbRowId();
        for (int step = 0; step < 4; ++step) {
            if (!sendPosition(step))
                return -1;
        }
        return QTest::qWaitFor([&] { return storedPoints(id) == 4; }, BusyMachine::TimeoutMs) ? id : -1;
    }

    /**
     * What keeps the walk of recordWalk() with the row id @p id, as far as its
     * position @p positions, from being stored as the Stop button stores it
     * (4 points in one segment, about 333.6 m in 3 minutes; a step of about
     * 111.2 m in one minute each further position); empty when nothing does.
     */
    QString walkStoredProblem(qint64 id, int positions = 4) const
    {
        if (storedPoints(id) != positions || segmentRows(id) != 1)
            return QStringLiteral("%1 points in %2 segments").arg(storedPoints(id)).arg(segmentRows(id));
        const Figures stored = storedFigures(id);
        const int steps = positions - 1;
        if (!sameFigures(stored, pointFigures(id)) || stored.duration != steps * 60000
            || stored.distance < steps * 110 || stored.distance > steps * 112.3)
            return QStringLiteral("stored with %1").arg(stored.text());
        return QString();
    }

    /// Ends the interface @p how; afterwards no interface lives, or the rebuilt one. Fails the test when it would not end or show again.
    void endInterface(End how)
    {
        switch (how) {
        case End::Rebuilt:
            QVERIFY2(rebuildInterface(), "no window shows again");
            return;
        case End::StoppedAndClosed:
            CHECKED(click(item("recordButton")));
            QVERIFY2(closeInterface(), "the window stays");
            return;
        case End::WindowClosed:
            QVERIFY2(closeInterface(), "the window stays");
            return;
        }
    }

    /// Starts the program again after endInterface(), with its stored settings.
    void startAgain()
    {
        if (!m_app)
            QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        bringToKnownState(m_window);
    }

    GpsTrack *listedTrack(qint64 id) const
    {
        for (GpsTrack *track : tracks()->toList()) {
            if (track->dbRowId() == id)
                return track;
        }
        return nullptr;
    }

    /// Starts drawing a new track from the right menu and clicks @p points on the map; the drawn track.
    GpsTrack *drawTrack(const QList<QPointF> &points)
    {
        CHECKED_OR_RETURN({}, sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Draw track")));
        if (!QTest::qWaitFor([this] { return m_window->property("trackDrawingEnabled").toBool(); }, BusyMachine::TimeoutMs))
            return nullptr;
        auto *track = m_window->property("drawingTrack").value<GpsTrack *>();
        // The closing menu would take the clicks on its side of the map.
        if (!track || !QTest::qWaitFor([this] { return !item("rightMenu")->isVisible(); }, BusyMachine::TimeoutMs))
            return nullptr;
        QQuickItem *map = item("mapNormal");
        auto *drawn = m_handler->getDrawingTrackPoints();
        for (const QPointF &point : points) {
            const int before = drawn->count();
            CHECKED_OR_RETURN({}, clickAt(map, point));
            if (!QTest::qWaitFor([&] { return drawn->count() == before + 1; }, BusyMachine::TimeoutMs))
                return nullptr;
        }
        return track;
    }

    /// Work under way: a drawing of three points, or the walk of recordWalk(); its track's row id, or -1.
    qint64 startWork(bool drawing)
    {
        if (!drawing)
            return recordWalk();
        GpsTrack *track = nullptr;
        CHECKED_OR_RETURN(-1, track = drawTrack({{200, 200}, {300, 320}, {420, 220}}));
        return track ? track->dbRowId() : -1;
    }

    /// Settings, Map settings, then @p size in the tile size's list, as a user chooses it.
    void chooseTileSize(const QString &size)
    {
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        CHECKED(pageMenuClick(item("pageStack")->property("currentItem").value<QQuickItem *>(), QStringLiteral("Map settings")));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = item("tileSizeBox")) && box->isVisible() && box->isEnabled());
        CHECKED(click(box));
        auto *list = box->property("popup").value<QObject *>()->property("contentItem").value<QQuickItem *>();
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = [&]() -> QQuickItem * {
            for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (row->property("text").toString() == size)
                    return row;
            }
            return nullptr;
        }()));
        QVERIFY(waitUntilSettled(entry));
        click(entry);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(m_files.isValid());
        m_port = RecordingTestSupport::recordFromServer(GlobalSettings::getInstance());
        QVERIFY(m_port);
        QVERIFY(TestTiles::startServer(m_tiles));
        QVERIFY(startMainWindow());
        m_database = m_handler->getDatabaseManager()->databaseFilePath();
    }

    void init()
    {
        QVERIFY(keepAnInterface());
        bringToKnownState(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void theEventLoopsEndStoresTheRecordingBeforeAnythingElse()
    {
        CHECKED_INIT(const qint64 id, recordWalk());
        QVERIFY(id > 0);
        // The figures are stored with the points as they come.
        QVERIFY_WALK_STORED(id);

        // The program's own end: the window manager closes the last window,
        // the event loop ends. Once per process: the loop's end is announced once.
        qApp->setQuitOnLastWindowClosed(true);
        QTimer::singleShot(0, m_window, &QWindow::close);
        bool timedOut = false;
        // Gone with the test: a quit() of a later test would end every event loop it enters at once.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        guard.start(60000);
        QCoreApplication::exec();
        qApp->setQuitOnLastWindowClosed(false);
        QVERIFY(!timedOut);

        // Stored before the teardown, which may be cut short by work that does not end.
        QVERIFY(!location()->isRecording());
        QVERIFY_WALK_STORED(id);
        m_app.reset();
        QVERIFY_WALK_STORED(id);

        // The next start shows the recorded track, open and current, with its figures.
        CHECKED(startAgain());
        GpsTrack *track = tracks()->getCurrentTrack();
        QVERIFY(track);
        QCOMPARE(track->dbRowId(), id);
        QCOMPARE(track->duration(), qint64(180000));
        QCOMPARE(track->segments.size(), 1);
        QCOMPARE(track->segments.first()->points.size(), 4);
    }

    void aRecordingEndsWithTheInterfaceAsWithItsStop_data()
    {
        QTest::addColumn<End>("how");
        QTest::newRow("window closed") << End::WindowClosed;
        QTest::newRow("stopped as the window closes") << End::StoppedAndClosed;
    }

    void aRecordingEndsWithTheInterfaceAsWithItsStop()
    {
        QFETCH(End, how);
        CHECKED_INIT(const qint64 id, recordWalk());
        QVERIFY(id > 0);
        CHECKED(endInterface(how));
        QVERIFY_WALK_STORED(id);

        CHECKED(startAgain());
        QVERIFY(!location()->isRecording());
        QVERIFY_WALK_STORED(id);
        GpsTrack *track = listedTrack(id);
        QVERIFY(track);
        QCOMPARE(track->duration(), qint64(180000));
        QCOMPARE(tracks()->getCurrentTrack(), track);
    }

    void aRecordingWhoseSourceFailsIsStoredAsWithItsStop()
    {
        // A serial receiver, unplugged in the middle of the recording.
        PtyPair receiver;
        QVERIFY(receiver.isReady());
        CHECKED(endInterface(End::WindowClosed));
        // The settings of the next start (those of the last one went with it).
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_gpsSource(QStringLiteral("serial_device"));
        settings->set_gpsCOMPort(receiver.sourcePath());
        // The sentences of one fix come one after another: only the first of them counts.
        settings->set_minGpsDistance(10);
        CHECKED(startAgain());

        CHECKED_INIT(GpsTrack *track, recordNewTrack());
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        const QString gpx = m_files.filePath(QStringLiteral("walk.gpx"));
        QVERIFY(NmeaFixtures::writeGpx(gpx, NmeaFixtures::walk(6)));
        const QByteArray nmea = NmeaFixtures::gpsbabelNmea(gpx, gpx + QStringLiteral(".nmea"));
        QVERIFY(!nmea.isEmpty());
        for (const QByteArray &line : NmeaFixtures::lines(nmea))
            QVERIFY(receiver.feed(line));
        QTRY_COMPARE_WITH_TIMEOUT(storedPoints(id), 6, BusyMachine::TimeoutMs);

        receiver.kill();
        QTRY_VERIFY(!location()->isRecording());
        QTRY_VERIFY(item("messageDialog")->isVisible());
        QVERIFY(!item("recordButton")->property("checked").toBool());
        // Stored at once, not only at the end of the program.
        const Figures stored = storedFigures(id);
        QVERIFY2(stored.duration == 25000 && sameFigures(stored, pointFigures(id)), qPrintable(stored.text()));

        CHECKED(endInterface(End::WindowClosed));
        QVERIFY(sameFigures(storedFigures(id), pointFigures(id)));
        takePositionsFromServer(GlobalSettings::getInstance(), m_port);
        startAgain();
    }

    void aDrawingEndsWithTheInterfaceAsItsCheckButtonStoresIt_data()
    {
        QTest::addColumn<End>("how");
        QTest::addColumn<int>("points");
        QTest::newRow("three points, window closed") << End::WindowClosed << 3;
        QTest::newRow("three points, interface rebuilt") << End::Rebuilt << 3;
        QTest::newRow("no point, window closed") << End::WindowClosed << 0;
        QTest::newRow("no point, interface rebuilt") << End::Rebuilt << 0;
    }

    void aDrawingEndsWithTheInterfaceAsItsCheckButtonStoresIt()
    {
        QFETCH(End, how);
        QFETCH(int, points);
        const QList<QPointF> clicks = QList<QPointF>{{200, 200}, {300, 320}, {420, 220}}.mid(0, points);
        const int tracksBefore = count(QStringLiteral("SELECT COUNT(*) FROM TRACKS"));
        const int segmentsBefore = count(QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT"));
        CHECKED_INIT(GpsTrack *track, drawTrack(clicks));
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        QVERIFY(id > 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), tracksBefore + 1);
        QCOMPARE(storedPoints(id), 0);

        CHECKED(endInterface(how));
        if (points > 0) {
            QCOMPARE(storedPoints(id), points);
            QCOMPARE(segmentRows(id), 1);
            const Figures stored = storedFigures(id);
            QVERIFY2(stored.distance > 0 && sameFigures(stored, pointFigures(id)), qPrintable(stored.text()));
        } else {
            // Neither an empty track nor a track without a segment stays behind.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), tracksBefore);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT")), segmentsBefore);
            QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), qint64(-1));
            QVERIFY(!GlobalSettings::getInstance()->loadedTrackIds.contains(id));
        }

        // The next start opens the drawn track as the current one, or none.
        CHECKED(startAgain());
        QVERIFY(!m_window->property("trackDrawingEnabled").toBool());
        GpsTrack *current = tracks()->getCurrentTrack();
        if (points > 0) {
            QVERIFY(current);
            QCOMPARE(current->dbRowId(), id);
            QCOMPARE(current->segments.size(), 1);
            QCOMPARE(current->segments.first()->points.size(), points);
        } else {
            QVERIFY(!current);
            QVERIFY(!listedTrack(id));
        }
    }

    void aDrawingOnAStoredTrackKeepsTheTrackWhenItEnds()
    {
        // A track the user made empty on purpose, then the start of drawing its points.
        GpsTrack *empty = tracks()->createNewEmptyTrack();
        empty->set_name(QStringLiteral("Planned walk"));
        QVERIFY(m_handler->getDatabaseManager()->addTrack(empty));
        tracks()->append(empty);
        tracks()->openGpsTrackInMap(empty, false, false);
        QVERIFY(empty->loaded());
        CHECKED(trackMenuClick(m_window, empty->name(), QStringLiteral("Edit track points")));
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(m_window->property("drawingTrack").value<GpsTrack *>(), empty);
        const qint64 id = empty->dbRowId();

        CHECKED(endInterface(End::WindowClosed));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_id = %1").arg(id)), 1);
        CHECKED(startAgain());
        QVERIFY(listedTrack(id));
    }

    void aTrackWithLostFiguresIsPutRightOnceOpenedAndStored()
    {
        CHECKED_INIT(const qint64 current, recordWalk());
        QVERIFY(current > 0);
        CHECKED(click(item("recordButton")));
        QTRY_VERIFY(!location()->isRecording());
        // A second track, not open at the next start.
        CHECKED_INIT(const qint64 closed, recordWalk());
        QVERIFY(closed > 0);
        CHECKED(click(item("recordButton")));
        QTRY_VERIFY(!location()->isRecording());
        listedTrack(closed)->unload();
        GlobalSettings::getInstance()->removeTrackFromLoadedTracksList(closed);
        tracks()->setTrackAsCurrentTrack(listedTrack(current));
        CHECKED(endInterface(End::WindowClosed));

        // The figures as a recording that ended without its stop left them.
        QVERIFY(TrackManagerTestSupport::runSqlite3(
            m_database, QStringLiteral("UPDATE TRACKS SET track_distance = 0, track_duration = 0 WHERE track_id IN (%1, %2);")
                            .arg(current)
                            .arg(closed)));

        // The current track is opened by the start and stored by the end.
        CHECKED(startAgain());
        QCOMPARE(tracks()->getCurrentTrack(), listedTrack(current));
        QCOMPARE(listedTrack(current)->duration(), qint64(180000));
        QCOMPARE(listedTrack(closed)->duration(), qint64(0));
        CHECKED(endInterface(End::WindowClosed));
        QVERIFY_WALK_STORED(current);
        QCOMPARE(storedFigures(closed).duration, qint64(0));

        // The other one once it is opened from the track list.
        CHECKED(startAgain());
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item("trackList")) != nullptr);
        makeAllRows(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith(list, "trackRow", "track", QVariant::fromValue(listedTrack(closed)))) != nullptr);
        QQuickItem *open = scrolledTo(itemNamed(m_window, "openTrackButton", row));
        QVERIFY(waitUntilSettled(open));
        CHECKED(click(open));
        QTRY_VERIFY(pageStackAt(m_window, 1));
        QTRY_VERIFY(listedTrack(closed)->loaded());
        QCOMPARE(listedTrack(closed)->duration(), qint64(180000));
        CHECKED(endInterface(End::WindowClosed));
        QVERIFY_WALK_STORED(closed);
        startAgain();
    }

    void aRecordingTheDatabaseRefusesAtItsStopIsStoredOnceMore_data()
    {
        QTest::addColumn<bool>("freeBeforeTheEnd");
        QTest::newRow("the database free before the end") << true;
        // Its store, tried again meanwhile, does not run beside the end's.
        QTest::newRow("the database free while the end waits") << false;
    }

    void aRecordingTheDatabaseRefusesAtItsStopIsStoredOnceMore()
    {
        QFETCH(bool, freeBeforeTheEnd);
        const LockWaitsForTest waits(1s, 8s);
        CHECKED_INIT(const qint64 id, recordWalk());
        QVERIFY(id > 0);
        QVERIFY_WALK_STORED(id);

        // Two positions and the Stop button while another program holds the database.
        auto held = std::make_unique<HeldDatabase>(m_database);
        QVERIFY(held->isHeld());
        QVERIFY(sendPosition(4));
        QVERIFY(sendPosition(5));
        CHECKED(click(item("recordButton")));
        QTRY_VERIFY(!location()->isRecording());
        QQuickItem *message = item("messageDialog");
        QTRY_VERIFY(message->isVisible());
        QVERIFY2(message->property("text").toString().contains(QStringLiteral("is kept")),
                 qPrintable(message->property("text").toString()));
        // What is stored still agrees with itself.
        QVERIFY_WALK_STORED(id);
        CHECKED(click(itemNamed(m_window, "messageAcceptButton", message)));
        QTRY_VERIFY(!message->isVisible());
        if (freeBeforeTheEnd) {
            // Once the other program lets go, the track is stored without anything more done, once.
            held.reset();
            QTRY_COMPARE_WITH_TIMEOUT(storedPoints(id), 6, BusyMachine::TimeoutMs);
            QVERIFY_WALK_STORED(id, 6);
        } else {
            // Held on into the end, which waits for it while the retry's time comes several times.
            held.reset();
            held = std::make_unique<HeldDatabase>(m_database, 3s);
            QVERIFY(held->isHeld());
        }
        auto messages = std::make_unique<ThreadSafeMessages>();
        CHECKED(endInterface(End::WindowClosed));
        const QStringList logged = messages->all();
        messages.reset();
        QVERIFY_WALK_STORED(id, 6);
        // The end stored it, not the retry beside it.
        for (const QString &line : logged)
            QVERIFY2(!line.startsWith(QStringLiteral("Stored now that the database is free")), qPrintable(line));
        CHECKED(startAgain());
        QCOMPARE(listedTrack(id)->duration(), qint64(300000));
    }

    /**
     * Kept by an end that gave up, and stored by the next start only once the
     * other program lets go: the track list, read while the database was
     * held, then shows what is stored, the loaded track's points too.
     */
    void workStoredOnceTheDatabaseIsFreeShowsInTheList()
    {
        const LockWaitsForTest waits(1s, 2s);
        CHECKED_INIT(const qint64 id, recordWalk());
        QVERIFY(id > 0);
        auto held = std::make_unique<HeldDatabase>(m_database);
        QVERIFY(held->isHeld());
        QVERIFY(sendPosition(4));
        QVERIFY(sendPosition(5));
        CHECKED(endInterface(End::WindowClosed));
        QVERIFY_WALK_STORED(id);
        QVERIFY(QFile::exists(m_database + QStringLiteral("-unstored")));

        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        CHECKED_INIT(const QString waiting, answerMessage(m_window, QStringLiteral("Not stored yet, another program holds the database."),
                                                          MessageText::Contains, NextMessage::None));
        QVERIFY2(waiting.isEmpty(), qPrintable(waiting));
        GpsTrack *track = listedTrack(id);
        QVERIFY(track);
        QCOMPARE(track->duration(), qint64(180000));
        held.reset();
        CHECKED_INIT(const QString stored, answerMessage(m_window, QStringLiteral("Stored now that the database is free:"),
                                                         MessageText::Contains, NextMessage::None));
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
        QVERIFY_WALK_STORED(id, 6);
        QTRY_COMPARE(listedTrack(id), track);
        QTRY_COMPARE(track->duration(), qint64(300000));
        if (track->loaded())
            QTRY_COMPARE(track->segments.value(0) ? track->segments.first()->points.size() : 0, 6);
        bringToKnownState(m_window);
    }

    void theEndWaitsForAHeldDatabaseAsLongAsItMay_data()
    {
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<bool>("releasedInTime");
        QTest::newRow("recording, released within the wait") << false << true;
        QTest::newRow("recording, held beyond it") << false << false;
        QTest::newRow("drawing, released within the wait") << true << true;
        QTest::newRow("drawing, held beyond it") << true << false;
    }

    void theEndWaitsForAHeldDatabaseAsLongAsItMay()
    {
        QFETCH(bool, drawing);
        QFETCH(bool, releasedInTime);
        // The end waits 8 s; the other program lets go 3 s after the end began, or when the test lets it.
        const LockWaitsForTest waits(1s, 8s);
        CHECKED_INIT(const qint64 id, startWork(drawing));
        QVERIFY(id > 0);
        // A position the database refuses while the program runs.
        if (!drawing) {
            HeldDatabase refusing(m_database);
            QVERIFY(refusing.isHeld());
            QVERIFY(sendPosition(4));
            QVERIFY_WALK_STORED(id);
        }
        HeldDatabase held(m_database, releasedInTime ? 3s : 0s);
        QVERIFY(held.isHeld());
        QElapsedTimer end;
        end.start();
        CHECKED(endInterface(End::WindowClosed));
        QVERIFY2(end.elapsed() < 20000, qPrintable(QStringLiteral("the end took %1 ms").arg(end.elapsed())));
        held.release();

        if (drawing && releasedInTime) {
            QCOMPARE(storedPoints(id), 3);
            QCOMPARE(segmentRows(id), 1);
            QCOMPARE(GlobalSettings::getInstance()->newDrawingTrackId(), qint64(-1));
        } else if (drawing) {
            // The drawing waits beside the database; its row holds nothing yet.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_id = %1").arg(id)), 1);
            QCOMPARE(segmentRows(id), 0);
        } else {
            // The figures always agree with the points stored.
            QVERIFY_WALK_STORED(id, releasedInTime ? 5 : 4);
        }

        // The next start stores what the end could not, says so, and shows it all.
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        if (!releasedInTime) {
            CHECKED_INIT(const QString answered, answerMessage(m_window, QStringLiteral("Stored what the last run of Ombrelin could not store:"),
                                                               MessageText::Contains, NextMessage::None));
            QVERIFY2(answered.isEmpty(), qPrintable(answered));
        }
        CHECKED(bringToKnownState(m_window));
        if (drawing) {
            QCOMPARE(storedPoints(id), 3);
            QCOMPARE(segmentRows(id), 1);
        } else {
            QVERIFY_WALK_STORED(id, 5);
        }
        GpsTrack *track = listedTrack(id);
        QVERIFY(track);
        QCOMPARE(tracks()->getCurrentTrack(), track);
        QCOMPARE(track->segments.value(0) ? track->segments.first()->points.size() : 0, drawing ? 3 : 5);
        QCOMPARE(GlobalSettings::getInstance()->newDrawingTrackId(), qint64(-1));
        QVERIFY(!QFile::exists(m_database + QStringLiteral("-unstored")));
    }

    void theLastWritesShareTheEndsOneWait_data()
    {
        // A recording and a drawing do not go on together: each with a track with changes and the view.
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("releasedInTime");
        QTest::newRow("recording, English, held beyond the wait") << false << "en" << false;
        QTest::newRow("recording, German, released within the wait") << false << "de" << true;
        QTest::newRow("drawing, German, held beyond the wait") << true << "de" << false;
        QTest::newRow("drawing, English, released within the wait") << true << "en" << true;
    }

    void theLastWritesShareTheEndsOneWait()
    {
        QFETCH(bool, drawing);
        QFETCH(QString, language);
        QFETCH(bool, releasedInTime);
        // However many writes are left, the end waits for the database this
        // long in all: long enough that the writes' share and the result's
        // time tell apart on a busy machine.
        constexpr auto wait = 10s;
        const LockWaitsForTest waits(1s, wait);
        GlobalSettings *settings = GlobalSettings::getInstance();

        // A track whose stored figures were lost, opened by the start: its changes wait for the end.
        CHECKED_INIT(const qint64 changed, recordWalk());
        QVERIFY(changed > 0);
        CHECKED(click(item("recordButton")));
        QTRY_VERIFY(!location()->isRecording());
        CHECKED(endInterface(End::WindowClosed));
        QVERIFY(TrackManagerTestSupport::runSqlite3(
            m_database,
            QStringLiteral("UPDATE TRACKS SET track_distance = 0, track_duration = 0 WHERE track_id = %1;").arg(changed)));
        CHECKED(startAgain());
        settings = GlobalSettings::getInstance();
        QVERIFY(listedTrack(changed) && listedTrack(changed)->unsafedChanges());
        // A map in the lower layer, whose view the closing window keeps for the end.
        MapFileObject *map = storedOnlineMap(m_handler, QStringLiteral("Lake view"), TestTiles::tileUrl(m_tiles));
        m_handler->loadMap(map, 0);
        QTRY_COMPARE(settings->lastMapId(), map->dbRowId());
        const QString viewQuery =
            QStringLiteral("SELECT map_last_latitude, map_last_longitude, map_last_zoom FROM MAPS WHERE map_id = %1")
                .arg(map->dbRowId());
        const QStringList viewBefore = rows(viewQuery);
        QCOMPARE(viewBefore.size(), 1);

        const QString changedName = listedTrack(changed)->name();
        CHECKED_INIT(const qint64 underWay, startWork(drawing));
        QVERIFY(underWay > 0);
        const QString underWayName = listedTrack(underWay)->name();
        settings->selectLanguage(language);
        // Where the window leaves the map: it followed the positions so far.
        QQuickItem *mapItem = item("mapNormal");
        mapItem->setProperty("zoomLevel", 11);
        mapItem->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.31, 8.52)));
        const QGeoCoordinate view = mapItem->property("center").value<QGeoCoordinate>();

        // Held until the notice has been seen drawn, when the other program lets
        // go within the end's wait: however busy the machine, the notice shows
        // before the writes are done.
        HeldDatabase held(m_database);
        QVERIFY(held.isHeld());

        // The notice, as it shows while the end waits: its text and a picture of it;
        // the seconds it counts down, and when it said what was not stored, from the close.
        QString shownText;
        bool shownInk = false;
        int countedSeconds = -1;
        qint64 countedAt = -1;
        qint64 resultAt = -1;
        QElapsedTimer end;
        EndingNoticeWatch notice(50ms, [&](QWindow *window) {
            const QString text = window->property("text").toString();
            static const QRegularExpression counted(QStringLiteral("(\\d+) (?:more second|Sekunde)"));
            const QRegularExpressionMatch seconds = counted.match(text);
            if (seconds.hasMatch() && countedAt < 0) {
                countedSeconds = seconds.captured(1).toInt();
                countedAt = end.elapsed();
            }
            if (!seconds.hasMatch() && resultAt < 0)
                resultAt = end.elapsed();
            if (shownInk)
                return;
            shownText = text;
            const QImage picture = window->screen()->grabWindow(window->winId()).toImage();
            // Drawn once it shows the text's ink on its ground.
            const QRgb ground = picture.pixel(2, 2);
            for (int y = 0; y < picture.height() && !shownInk; ++y) {
                for (int x = 0; x < picture.width() && !shownInk; ++x)
                    shownInk = qGray(picture.pixel(x, y)) < qGray(ground) - 100;
            }
            if (shownInk && releasedInTime)
                held.release();
            if (shownInk) {
                QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
                picture.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/ending-notice-%1-%2.png")
                                 .arg(drawing ? QStringLiteral("drawing") : QStringLiteral("recording"), language));
            }
        });

        end.start();
        std::unique_ptr<ThreadSafeMessages> messages = std::make_unique<ThreadSafeMessages>();
        qint64 took = 0;
        {
            // From here on every wait is as long as the end's: a write that
            // waited on its own before the end's time began would show as a
            // second wait, however short the program's waits are.
            const LockWaitsForTest ownWaits(wait, wait, wait);
            CHECKED(endInterface(End::WindowClosed));
            took = end.elapsed();
        }
        const QStringList warnings = messages->all();
        messages.reset();
        notice.stop();
        // What it said last, once the writes were over.
        const QString resultText = notice.said();
        held.release();
        // The settings of the next start (those of the last one went with it).
        settings = GlobalSettings::getInstance();
        settings->selectLanguage(QStringLiteral("en"));

        // Within the one wait, not one wait for each write, and over within the
        // end's time of the close: the writes give up at their share of it, the
        // notice names what they could not store in the rest.
        const qint64 ending = std::chrono::milliseconds(wait).count();
        const qint64 writesShare = (wait - LastWrites::teardownTime(wait) - LastWrites::resultTime(wait)).count();
        const QString timing = QStringLiteral("the end took %1 ms; the notice counted %2 s at %3 ms, named what was "
                                              "not stored at %4 ms")
                                   .arg(took)
                                   .arg(countedSeconds)
                                   .arg(countedAt)
                                   .arg(resultAt);
        QVERIFY2(took <= ending + EndMargin.count(), qPrintable(timing));
        if (releasedInTime) {
            QVERIFY2(took < ending, qPrintable(timing));
        } else {
            QVERIFY2(took >= writesShare, qPrintable(timing));
            // Named once the writes' share is over and the jobs' results are
            // taken in (a quarter of the result's time): the rest up to two
            // thirds is left for a busy machine, not for writes that wait on.
            // A machine kept busy on purpose delays it by as much as such
            // writes would: there the end's own time is all it is held to.
            const qint64 resultLatest = BusyMachine::timeFactor() == 1
                ? writesShare + LastWrites::resultTime(wait).count() * 2 / 3
                : ending;
            QVERIFY2(resultAt >= writesShare && resultAt < resultLatest, qPrintable(timing));
        }
        // Its countdown agrees with the clock: the seconds left until the end is over, a second late at most.
        QVERIFY2(countedAt >= 0, qPrintable(timing));
        const int secondsLeft = int(std::ceil(double(ending - countedAt) / 1000.0));
        QVERIFY2(countedSeconds >= secondsLeft && countedSeconds <= secondsLeft + 1, qPrintable(timing));
        // What it stores, by name, in the interface's language.
        QVERIFY(shownInk);
        const bool german = language == QLatin1String("de");
        const QString quoted = german ? QStringLiteral("\u201e%1\u201c") : QStringLiteral("\"%1\"");
        QStringList lines = german ? QStringList{QStringLiteral("Ombrelin speichert:"),
                                                 QStringLiteral("\u2022 die \u00c4nderungen des Tracks ") + quoted.arg(changedName),
                                                 QStringLiteral("\u2022 die Kartenansicht"),
                                                 QStringLiteral("Ein anderes Programm h\u00e4lt die Datenbank belegt.")}
                                   : QStringList{QStringLiteral("Ombrelin is storing:"),
                                                 QStringLiteral("\u2022 the changes of the track ") + quoted.arg(changedName),
                                                 QStringLiteral("\u2022 the view of the map"),
                                                 QStringLiteral("Another program holds the database.")};
        if (drawing)
            lines << (german ? QStringLiteral("\u2022 die Zeichnung des Tracks ") : QStringLiteral("\u2022 the drawing of the track "))
                    + quoted.arg(underWayName);
        else
            lines << (german ? QStringLiteral("\u2022 den aufgezeichneten Track ") : QStringLiteral("\u2022 the recorded track "))
                    + quoted.arg(underWayName);
        for (const QString &line : qAsConst(lines))
            QVERIFY2(shownText.contains(line), qPrintable(shownText));
        // Gone with the end.
        for (QWindow *window : QGuiApplication::topLevelWindows())
            QVERIFY(window->objectName() != QLatin1String("endingNotice") || !window->isVisible());

        const QStringList viewAfter = rows(viewQuery);
        const QString refusedView = QStringLiteral("The view of the map is not stored now, the database refused it: Lake view");
        if (releasedInTime) {
            if (drawing)
                QCOMPARE(storedPoints(underWay), 3);
            else
                QVERIFY_WALK_STORED(underWay);
            QVERIFY_WALK_STORED(changed);
            const QStringList columns = viewAfter.value(0).split(QLatin1Char('|'));
            QCOMPARE(columns.size(), 3);
            QVERIFY2(qAbs(columns.at(0).toDouble() - view.latitude()) < 1e-4
                         && qAbs(columns.at(1).toDouble() - view.longitude()) < 1e-4 && columns.at(2).toDouble() == 11,
                     qPrintable(viewAfter.join(QLatin1Char(' '))));
            QVERIFY2(!warnings.contains(refusedView), qPrintable(warnings.join(QLatin1Char('\n'))));
        } else {
            // Not stored, and kept beside the database: the notice said so before it went; the points recorded
            // were stored as they came.
            if (drawing)
                QCOMPARE(storedPoints(underWay), 0);
            else
                QVERIFY_WALK_STORED(underWay);
            QCOMPARE(viewAfter, viewBefore);
            QVERIFY2(warnings.contains(refusedView), qPrintable(warnings.join(QLatin1Char('\n'))));
            const QStringList kept = german
                ? QStringList{QStringLiteral("Ein anderes Programm hielt die Datenbank bis zum Schluss belegt."),
                              QStringLiteral("\u2022 die \u00c4nderungen des Tracks ") + quoted.arg(changedName),
                              QStringLiteral("Nicht erledigt, die Datenbank hat es abgelehnt:\n\u2022 die Kartenansicht")}
                : QStringList{QStringLiteral("Another program held the database to the end."),
                              QStringLiteral("\u2022 the changes of the track ") + quoted.arg(changedName),
                              QStringLiteral("Not done, the database refused it:\n\u2022 the view of the map")};
            for (const QString &line : kept)
                QVERIFY2(resultText.contains(line), qPrintable(resultText));
            QVERIFY2(resultText.contains(lines.last()), qPrintable(resultText));
        }

        // The next start opens at the view stored, or stores what was kept and says what it stored and what was
        // not done: two messages, the second shown once the first is answered.
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        settings = GlobalSettings::getInstance();
        if (!releasedInTime) {
            CHECKED_INIT(QString answered, answerMessage(m_window,
                QStringLiteral("Stored what the last run of Ombrelin could not store:\n\u2022 "), MessageText::Begins));
            QVERIFY2(answered.isEmpty(), qPrintable(answered));
            CHECKED(answered = answerMessage(m_window,
                QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n\u2022 "),
                MessageText::Begins, NextMessage::None));
            QVERIFY2(answered.isEmpty(), qPrintable(answered));
            if (drawing)
                QCOMPARE(storedPoints(underWay), 3);
            else
                QVERIFY_WALK_STORED(underWay);
            QVERIFY_WALK_STORED(changed);
            QVERIFY(!QFile::exists(m_database + QStringLiteral("-unstored")));
        }
        CHECKED(bringToKnownState(m_window));
        if (releasedInTime) {
            const auto distance = [this, &view] {
                return item("mapNormal")->property("center").value<QGeoCoordinate>().distanceTo(view);
            };
            QTRY_VERIFY2(distance() < 20.0, qPrintable(QString::number(distance())));
        }
        m_handler->unloadMap(0);
        QTRY_COMPARE(settings->lastMapId(), qint64(-1));
    }

    /**
     * The end begins a while after the close, as on a busy machine: its time
     * still counts from the close. The drawing it could not store waits
     * beside the database, and the next start stores it.
     */
    void theEndsTimeCountsFromTheClose()
    {
        constexpr auto wait = 6s;
        const LockWaitsForTest waits(1s, wait);
        CHECKED_INIT(const qint64 id, startWork(true));
        QVERIFY(id > 0);
        HeldDatabase held(m_database);
        QVERIFY(held.isHeld());
        QElapsedTimer end;
        end.start();
        m_window->close();
        QTRY_VERIFY(!m_window || !m_window->isVisible());
        // A pause, as a busy machine makes one between the close and the end's work: half the end's time.
        QTest::qWait(int(std::chrono::milliseconds(wait).count() / 2));
        m_app.reset();
        const qint64 took = end.elapsed();
        held.release();
        QVERIFY2(took <= std::chrono::milliseconds(wait + EndMargin).count(),
                 qPrintable(QStringLiteral("the end was over %1 ms after the close").arg(took)));
        QCOMPARE(storedPoints(id), 0);

        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        CHECKED_INIT(const QString answered, answerMessage(m_window, QStringLiteral("Stored what the last run of Ombrelin could not store:"),
                                                           MessageText::Contains, NextMessage::None));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        CHECKED(bringToKnownState(m_window));
        QCOMPARE(storedPoints(id), 3);
    }

    void aDrawingTheDatabaseRefusesGoesOn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("check button") << QStringLiteral("check");
        QTest::newRow("window built anew") << QStringLiteral("rebuild");
        QTest::newRow("new tile size") << QStringLiteral("tile size");
    }

    void aDrawingTheDatabaseRefusesGoesOn()
    {
        QFETCH(QString, how);
        const LockWaitsForTest waits(1s, 8s);
        CHECKED_INIT(GpsTrack *track, drawTrack({{200, 200}, {300, 320}}));
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        QQuickItem *finish = item("drawingFinishButton");
        QSignalSpy rebuilds(m_handler, &GlobalMapHandler::requestAppReloadSignal);
        {
            HeldDatabase held(m_database);
            QVERIFY(held.isHeld());
            if (how == QLatin1String("rebuild")) {
                QVERIFY(!m_handler->requestAppReload());
            } else if (how == QLatin1String("check")) {
                CHECKED(click(finish));
            } else {
                CHECKED(chooseTileSize(QStringLiteral("512")));
            }
            CHECKED_INIT(const QString answered, answerMessage(m_window, QStringLiteral("The drawing goes on"),
                                                               MessageText::Contains, NextMessage::None));
            QVERIFY2(answered.isEmpty(), qPrintable(answered));
        }
        // The same window, still drawing the same points, which a second try stores; the tile size as it was.
        QCOMPARE(rebuilds.count(), 0);
        QCOMPARE(GlobalSettings::getInstance()->tileSize(), 256);
        if (how == QLatin1String("tile size")) {
            QCOMPARE(item("tileSizeBox")->property("currentText").toString(), QStringLiteral("256"));
            while (!pageStackAt(m_window, 1)) {
                QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
                QVariant used;
                QMetaObject::invokeMethod(m_window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));
                QVERIFY(used.toBool());
            }
        }
        QVERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(m_handler->getDrawingTrackPoints()->count(), 2);
        QCOMPARE(storedPoints(id), 0);
        if (how == QLatin1String("rebuild")) {
            CHECKED(endInterface(End::Rebuilt));
        } else {
            CHECKED(click(finish));
            QTRY_VERIFY(!m_window->property("trackDrawingEnabled").toBool());
        }
        QCOMPARE(storedPoints(id), 2);
        QCOMPARE(GlobalSettings::getInstance()->newDrawingTrackId(), qint64(-1));
    }

    void theWindowIsNotBuiltAnewUnderARecording()
    {
        CHECKED_INIT(const qint64 id, recordWalk());
        QVERIFY(id > 0);
        QSignalSpy rebuilds(m_handler, &GlobalMapHandler::requestAppReloadSignal);

        // The tile size, which builds the window anew, is not offered, and says why.
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        CHECKED(pageMenuClick(item("pageStack")->property("currentItem").value<QQuickItem *>(), QStringLiteral("Map settings")));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = item("tileSizeBox")) && box->isVisible());
        QVERIFY(!box->isEnabled());
        QVERIFY(item("tileSizeLockedLabel")->isVisible());
        CHECKED(QuickClicks::mouseAt(QTest::MouseClick, box, QPointF(box->width() / 2, box->height() / 2), Qt::LeftButton,
                                     Qt::NoModifier, QuickClicks::Reach::InViewAtRestEvenDisabled));
        QVERIFY(!box->property("popup").value<QObject *>()->property("visible").toBool());
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/ending-tile-size-while-recording.png")));

        // Nor does any other way of asking for it build the window anew: it says why.
        QVERIFY(!m_handler->requestAppReload());
        CHECKED_INIT(const QString answered, answerMessage(m_window, QStringLiteral("Stop the recording first"),
                                                           MessageText::Contains, NextMessage::None));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));

        // The recording goes on in the same window, into the same track.
        QCOMPARE(rebuilds.count(), 0);
        QVERIFY(location()->isRecording());
        QVERIFY(item("recordButton")->property("checked").toBool());
        QVERIFY(sendPosition(4));
        QTRY_COMPARE(storedPoints(id), 5);
        QVERIFY_WALK_STORED(id, 5);
        QCOMPARE(GlobalSettings::getInstance()->tileSize(), 256);

        // Once stopped, the tile size is offered again.
        CHECKED(bringToKnownState(m_window));
        CHECKED(click(item("recordButton")));
        QTRY_VERIFY(!location()->isRecording());
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        CHECKED(pageMenuClick(item("pageStack")->property("currentItem").value<QQuickItem *>(), QStringLiteral("Map settings")));
        QTRY_VERIFY((box = item("tileSizeBox")) && box->isVisible());
        QVERIFY(box->isEnabled());
        QVERIFY(!item("tileSizeLockedLabel")->isVisible());
    }
};

QTEST_MAIN(TestMainWindowEnding)
#include "tst_mainwindowending.moc"
