// The position manager against a source the test drives (a Qt position
// plugin reached by name): who starts and stops the source, which positions
// become points, what the points hold, and the messages.

#include "CheckedCalls.h"
#include "PositioningTestSupport.h"
#include "ScriptedPositionSource.h"

#include <TrackPoint.h>
#include <WebserverPositionSource.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

#include <memory>

// Drives LocationManager through a position source whose deliver() and fail() are called by the
// tests in place of a receiver. init() builds a new fixture with manager, track and database for
// each test and data row, and useScriptedSource() then installs the source. Results are read from
// signals, from the track in memory and from the database. GlobalSettings is one shared object, so
// init() and cleanup() put the settings back that other tests rely on. The static plugin has to be
// imported here for setGeoSource() to find it by name.
Q_IMPORT_PLUGIN(ScriptedPositionSourceFactory)

namespace {

const QString noSourceMessage =
    QStringLiteral("No GPS source found or setup. Make sure that GPS is enabled and setup correctly.");
// Has an altitude, which fixes made from it carry into the recorded points.
const QGeoCoordinate origin(47.0, 11.0, 600.0);
// Milliseconds since the epoch; the tests add their offsets to it.
const qint64 start = Q_INT64_C(1622541600000);

// Sets no attributes, so speed, direction and accuracy count as absent until a test adds them.
QGeoPositionInfo fix(const QGeoCoordinate &coordinate, qint64 time)
{
    return QGeoPositionInfo(coordinate, QDateTime::fromMSecsSinceEpoch(time, Qt::UTC));
}

/// The point north of @p from at the least distance that Qt measures as at least @p metres.
QGeoCoordinate northOf(const QGeoCoordinate &from, double metres)
{
    double low = 0;
    // A degree of latitude is about 111 km, so metres / 100000 degrees lies a little too far and
    // is a valid upper bound. For 10 m it is 0.0001 degrees, about 11 m.
    double high = metres / 100000;
    // Each round halves the interval, keeping high at a distance that measures at least the wanted
    // metres. 200 rounds are more than a double can resolve, so the two ends finish as close as
    // the type allows.
    for (int i = 0; i < 200; ++i) {
        const double middle = (low + high) / 2;
        (from.distanceTo(QGeoCoordinate(from.latitude() + middle, from.longitude())) >= metres ? high : low) = middle;
    }
    // Returns high, since low may measure just short of the limit, and the row for exactly 10 m
    // needs a distance that reaches it.
    return QGeoCoordinate(from.latitude() + high, from.longitude(), from.altitude());
}

// Reads the whole table, whatever track the points belong to, so that a point stored under a wrong
// track is noticed too.
QStringList allStoredPoints(const QString &database)
{
    return DatabaseTestSupport::rows(database, QStringLiteral("SELECT tp_id FROM TRACK_POINT"));
}

} // namespace

// Test functions run in the order of their declaration, each between init() and cleanup(). They
// share no manager or track, but they do share the settings object and the temporary home folder.
class TestLocationManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutSourceNothingStarts_data();
    void withoutSourceNothingStarts();
    void stoppingWithoutSourceChangesNothing();
    void sourceNames_data();
    void sourceNames();
    void sourceSetUp();
    void replacedSourceIsNotHeard();
    void stateTable_data();
    void stateTable();
    void sourceErrorStopsEverything();
    void sourceChangeKeepsWhatRuns_data();
    void sourceChangeKeepsWhatRuns();
    void firstPointAndSteps();
    void recordingFilter_data();
    void recordingFilter();
    void invalidPositionsArePublishedOnly();
    void pointValues_data();
    void pointValues();
    void headingAndAccuracy_data();
    void headingAndAccuracy();
    void sensorValues();
    void trackWithoutSegmentGetsNoPoint();
    void destroyedTrackGetsNoPoint();

private:
    /// Chooses the scripted source and returns it.
    ScriptedPositionSource *useScriptedSource();
    /// Calls the manager's operation @p call; startRecording records into the fixture's track.
    void apply(const QString &call);

    QTemporaryDir m_home;
    std::unique_ptr<RecordingFixture> m_fixture;
    // Borrowed from m_fixture. It dangles from cleanup() until the next init() sets it again.
    LocationManager *m_manager = nullptr;
};

void TestLocationManager::initTestCase()
{
    // Has to come before init() asks for the settings for the first time.
    QVERIFY(isolateUserFolders(m_home));
    // QSignalSpy can record an argument only if its type is registered; several spied signals
    // carry a QGeoCoordinate.
    qRegisterMetaType<QGeoCoordinate>();
}

// The source name is set before the fixture creates the manager. Qt has no default source for
// tests, so each test starts without one and has to choose its own.
void TestLocationManager::init()
{
    GlobalSettings::getInstance()->set_gpsSource(QStringLiteral("default"));
    m_fixture = std::make_unique<RecordingFixture>();
    m_manager = m_fixture->manager();
}

// Also runs after a failed test, so changed limits do not leak into the next one. The fixture goes
// first, so its manager no longer sees the settings change. The port is not put back; tests that
// depend on it set it themselves.
void TestLocationManager::cleanup()
{
    m_fixture.reset();
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_minGpsDistance(10);
    settings->set_minGpsInterval(5);
}

// Returns null if the manager refuses the source. A replaced source stays a child of the manager
// until the event loop deletes it, so there may be two; the new one was added last.
ScriptedPositionSource *TestLocationManager::useScriptedSource()
{
    if (!m_manager->setGeoSource(QStringLiteral("ombrelin-scripted")))
        return nullptr;
    return m_manager->findChildren<ScriptedPositionSource *>().last();
}

// startRecording needs a track and is called directly; the others are invoked by name, and a name
// the manager does not know fails the check. A failing QVERIFY leaves only this method, so callers
// wrap the call in CHECKED to stop as well.
void TestLocationManager::apply(const QString &call)
{
    if (call == QLatin1String("startRecording"))
        m_manager->startRecording(&m_fixture->track);
    else
        QVERIFY(QMetaObject::invokeMethod(m_manager, call.toLatin1().constData()));
}

void TestLocationManager::withoutSourceNothingStarts_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("tracking") << false;
    QTest::newRow("recording") << true;
}

// A start without a source has to end with both flags false, each announced once, and with a
// single message.
void TestLocationManager::withoutSourceNothingStarts()
{
    QFETCH(bool, recording);
    // Qt offers no default source to tests.
    QVERIFY(!m_manager->setGeoSource(QStringLiteral("default")));
    // The spies are created after setGeoSource(), so they count what the start causes and nothing
    // before it.
    QSignalSpy trackingChanges(m_manager, &AbstractLocationManager::isTrackingChanged);
    QSignalSpy recordingChanges(m_manager, &AbstractLocationManager::isRecordingChanged);
    QSignalSpy errors(m_manager, &AbstractLocationManager::locationError);

    if (recording)
        m_manager->startRecording(&m_fixture->track);
    else
        m_manager->startTracking();

    QVERIFY(!m_manager->isTracking());
    QVERIFY(!m_manager->isRecording());
    QCOMPARE(trackingChanges.count(), 1);
    QCOMPARE(trackingChanges.first().first().toBool(), false);
    // The flag that was not asked for is announced as well, so a view bound to either one is told
    // that nothing runs.
    QCOMPARE(recordingChanges.count(), 1);
    QCOMPARE(recordingChanges.first().first().toBool(), false);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), noSourceMessage);
    QVERIFY(!m_manager->lastPosition().isValid());
    QCOMPARE(m_manager->heading(), 0);
}

// Unlike a start, a stop without a source has nothing to report: neither flag is announced.
void TestLocationManager::stoppingWithoutSourceChangesNothing()
{
    QSignalSpy trackingChanges(m_manager, &AbstractLocationManager::isTrackingChanged);
    QSignalSpy recordingChanges(m_manager, &AbstractLocationManager::isRecordingChanged);
    m_manager->stopTracking();
    m_manager->stopRecording();
    QCOMPARE(trackingChanges.count(), 0);
    QCOMPARE(recordingChanges.count(), 0);
}

// An empty message column means that setGeoSource() fails without a signal.
void TestLocationManager::sourceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");

    // "default" is a special entry, but "Default" is looked up as a plugin name and not found.
    QTest::newRow("a plugin name is case-sensitive") << "Default" << QString() << QString();
    QTest::newRow("no such plugin") << "no-such-plugin" << QString() << QString();
    const QString portMessage =
        QStringLiteral("Error while starting position webserver. The port '%1' is not a valid port.");
    // A port must be a whole decimal number from 1 to 65535. The rows take letters, nothing, both
    // sides of the range and an exponent form; sourceSetUp() covers 65535 itself.
    for (const char *port : {"abc", "", "0", "-5", "65536", "1e3"})
        QTest::newRow(qPrintable(QStringLiteral("web server on port '%1'").arg(port)))
            << "webserver_source" << port << portMessage.arg(port);
}

void TestLocationManager::sourceNames()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(QString, message);
    GlobalSettings::getInstance()->set_gpsCOMPort(port);
    QSignalSpy errors(m_manager, &AbstractLocationManager::locationError);
    QVERIFY(!m_manager->setGeoSource(name));
    // An unknown plugin is refused silently, while a bad port is reported at once.
    QCOMPARE(errors.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(errors.first().first().toString(), message);

    // Without a source, starting says so.
    m_manager->startTracking();
    // Uses last() because the message about the port may already stand before it.
    QCOMPARE(errors.last().first().toString(), noSourceMessage);
    QVERIFY(!m_manager->isTracking());
}

void TestLocationManager::sourceSetUp()
{
    const QStringList names = QStringList{"default"} + QGeoPositionInfoSource::availableSources()
        + QStringList{"serial_device", "webserver_source"};
    // The order is part of the check: the default entry, then Qt's plugins, then the two kinds of
    // source the manager adds itself.
    QCOMPARE(m_manager->getGeoSources(), names);

    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_minGpsInterval(7);
    ScriptedPositionSource *source = useScriptedSource();
    QVERIFY(source);
    // The setting is in seconds and the source takes milliseconds, so 7 becomes 7000. It is set
    // exactly once.
    QCOMPARE(source->intervals, QList<int>{7000});
    QCOMPARE(source->preferredPositioningMethods(), QGeoPositionInfoSource::SatellitePositioningMethods);
    // A new source is not started.
    QCOMPARE(source->startCount, 0);
    settings->set_minGpsInterval(2);
    // A changed setting reaches the source already in use, without a new one being made. The extra
    // parentheses keep the macro from splitting at the comma.
    QCOMPARE(source->intervals, (QList<int>{7000, 2000}));

    settings->set_gpsCOMPort(QStringLiteral("65535"));
    QVERIFY(m_manager->setGeoSource(QStringLiteral("webserver_source")));
    QVERIFY(m_manager->findChild<WebserverPositionSource *>());
}

void TestLocationManager::replacedSourceIsNotHeard()
{
    ScriptedPositionSource *old = useScriptedSource();
    // Becomes null when the source is deleted, so the end of the test can see that happen without
    // touching freed memory.
    QPointer<ScriptedPositionSource> guard(old);
    ScriptedPositionSource *current = useScriptedSource();
    QVERIFY(current != old);
    QSignalSpy updates(m_manager, &AbstractLocationManager::locationUpdated);
    QSignalSpy errors(m_manager, &AbstractLocationManager::locationError);
    // The old source is still alive here, as its deletion waits for the event loop. What it sends
    // in the meantime must no longer reach the manager's listeners.
    old->deliver(fix(origin, start));
    old->fail(QGeoPositionInfoSource::ClosedError);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(errors.count(), 0);
    // Shows that the zero counts above come from the old source being cut off and not from spies
    // that hear nothing.
    current->deliver(fix(origin, start));
    QCOMPARE(updates.count(), 1);
    // QTRY_VERIFY runs the event loop, which carries out the pending deletion.
    QTRY_VERIFY(!guard);
}

// Tracking and recording share one source. It starts when the first of them begins and stops when
// the last one ends, so the rows with both running expect 0 starts and 0 stops.
void TestLocationManager::stateTable_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<bool>("recording");

    const QString track = QStringLiteral("startTracking");
    const QString record = QStringLiteral("startRecording");
    QTest::newRow("idle, start tracking") << QStringList{} << track << 1 << 0 << true << false;
    QTest::newRow("idle, start recording") << QStringList{} << record << 1 << 0 << false << true;
    QTest::newRow("tracking, start recording") << QStringList{track} << record << 0 << 0 << true << true;
    QTest::newRow("recording, start tracking") << QStringList{record} << track << 0 << 0 << true << true;
    QTest::newRow("both, stop tracking") << QStringList{track, record} << "stopTracking" << 0 << 0 << false << true;
    QTest::newRow("both, stop recording") << QStringList{track, record} << "stopRecording" << 0 << 0 << true << false;
    QTest::newRow("tracking, stop tracking") << QStringList{track} << "stopTracking" << 0 << 1 << false << false;
    QTest::newRow("recording, stop recording") << QStringList{record} << "stopRecording" << 0 << 1 << false << false;
    // Repeating a start leaves the source alone, but stateTable() still expects the flag to be
    // announced.
    QTest::newRow("tracking, start tracking again") << QStringList{track} << track << 0 << 0 << true << false;
    QTest::newRow("recording, start recording again") << QStringList{record} << record << 0 << 0 << false << true;
}

void TestLocationManager::stateTable()
{
    QFETCH(QStringList, before);
    QFETCH(QString, event);
    QFETCH(int, starts);
    QFETCH(int, stops);
    QFETCH(bool, tracking);
    QFETCH(bool, recording);

    ScriptedPositionSource *source = useScriptedSource();
    QVERIFY(source);
    for (const QString &call : before)
        CHECKED(apply(call));
    // Drops the counts from the preparing calls, so that the starts and stops below belong to the
    // event alone. The spies are created after them for the same reason.
    source->startCount = source->stopCount = 0;
    QSignalSpy trackingChanges(m_manager, &AbstractLocationManager::isTrackingChanged);
    QSignalSpy recordingChanges(m_manager, &AbstractLocationManager::isRecordingChanged);

    CHECKED(apply(event));
    QCOMPARE(source->startCount, starts);
    QCOMPARE(source->stopCount, stops);
    QCOMPARE(m_manager->isTracking(), tracking);
    QCOMPARE(m_manager->isRecording(), recording);
    // The flag of the event is announced, also when it does not change.
    QSignalSpy &announced = event.contains(QLatin1String("Tracking")) ? trackingChanges : recordingChanges;
    QCOMPARE(announced.count(), 1);
    // The announced value follows the name of the event: true for a start, false for a stop.
    QCOMPARE(announced.first().first().toBool(), event.startsWith(QLatin1String("start")));
}

void TestLocationManager::sourceErrorStopsEverything()
{
    ScriptedPositionSource *source = useScriptedSource();
    m_manager->startTracking();
    m_manager->startRecording(&m_fixture->track);
    QSignalSpy errors(m_manager, &AbstractLocationManager::locationError);
    source->fail(QGeoPositionInfoSource::ClosedError);
    QVERIFY(!m_manager->isTracking());
    QVERIFY(!m_manager->isRecording());
    // Two activities were running on the source, yet it is stopped once.
    QCOMPARE(source->stopCount, 1);
    QCOMPARE(errors.count(), 1);
    // The number in the text is the value of the Qt enum: ClosedError is 1.
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("GPS error: 1. Make sure that GPS and Location Services are enabled and setup correctly."));
    // Recording has ended with it.
    source->deliver(fix(origin, start));
    // The source is still connected to the test's deliver(), but a position arriving after the
    // error adds no point.
    QCOMPARE(m_fixture->pointsInMemory(), 0);
}

// An empty message stands for a change that succeeds. What ran before then goes on with the new
// source; in the other rows it ends.
void TestLocationManager::sourceChangeKeepsWhatRuns_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    const QString scripted = QStringLiteral("ombrelin-scripted");
    const QString track = QStringLiteral("startTracking");
    const QString record = QStringLiteral("startRecording");
    QTest::newRow("idle: the new source waits") << QStringList{} << scripted << QString();
    QTest::newRow("tracking goes on") << QStringList{track} << scripted << QString();
    QTest::newRow("recording goes on") << QStringList{record} << scripted << QString();
    QTest::newRow("both go on") << QStringList{track, record} << scripted << QString();
    QTest::newRow("tracking ends without a source") << QStringList{track} << "no-such-plugin" << noSourceMessage;
    QTest::newRow("recording ends without a source") << QStringList{record} << "no-such-plugin" << noSourceMessage;
    // The port message takes the place of the general one. A second message about the absent
    // source would make the error count 2.
    QTest::newRow("tracking ends, told only of the port")
        << QStringList{track} << "webserver_source"
        << "Error while starting position webserver. The port 'abc' is not a valid port.";
    QTest::newRow("idle, told only of the port")
        << QStringList{} << "webserver_source"
        << "Error while starting position webserver. The port 'abc' is not a valid port.";
}

void TestLocationManager::sourceChangeKeepsWhatRuns()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Not a valid port, so choosing the web server fails in its rows. The other rows do not depend
    // on it.
    GlobalSettings::getInstance()->set_gpsCOMPort(QStringLiteral("abc"));
    ScriptedPositionSource *old = useScriptedSource();
    QVERIFY(old);
    for (const QString &call : before)
        CHECKED(apply(call));
    const bool running = !before.isEmpty();
    QSignalSpy errors(m_manager, &AbstractLocationManager::locationError);

    // The same call serves all rows, including the change from the scripted source to another one
    // of the same name, which must give a new object.
    const bool made = m_manager->setGeoSource(name);
    QCOMPARE(made, message.isEmpty());
    // The old source has let go of what it held before the new one starts.
    QCOMPARE(old->stopCount, running ? 1 : 0);
    QCOMPARE(errors.count(), message.isEmpty() ? 0 : 1);
    // A failed change does not fall back to the old source: it has been stopped, and both flags
    // have to be false.
    if (!made) {
        QCOMPARE(errors.first().first().toString(), message);
        // Nothing claims to run without a source.
        QVERIFY(!m_manager->isTracking());
        QVERIFY(!m_manager->isRecording());
        return;
    }

    // The old source may still be among the children while it waits for deletion, so the last one
    // is taken.
    ScriptedPositionSource *current = m_manager->findChildren<ScriptedPositionSource *>().last();
    QVERIFY(current != old);
    // One start is expected even when both tracking and recording go on.
    QCOMPARE(current->startCount, running ? 1 : 0);
    QCOMPARE(m_manager->isTracking(), before.contains(QStringLiteral("startTracking")));
    QCOMPARE(m_manager->isRecording(), before.contains(QStringLiteral("startRecording")));
    current->deliver(fix(origin, start));
    QCOMPARE(m_manager->lastPosition(), origin);
    // The position reaches lastPosition() in any state, but it becomes a point only while
    // recording goes on.
    QCOMPARE(m_fixture->pointsInMemory(), m_manager->isRecording() ? 1 : 0);
}

// Follows a recording from its first point through a second one to a restart. The totals the track
// had before must grow by the new steps and not begin again at zero.
void TestLocationManager::firstPointAndSteps()
{
    // A track that already holds a leg of 500 m and 1 s.
    m_fixture->track.set_distance(500);
    m_fixture->track.set_duration(1000);
    ScriptedPositionSource *source = useScriptedSource();
    // Undated, as a track read from a file without times is.
    QVERIFY(!m_fixture->track.hasRecordedTimes());
    m_manager->startRecording(&m_fixture->track);
    QSignalSpy added(&m_fixture->track, &GpsTrack::trackPointAdded);

    source->deliver(fix(origin, start));
    // A reference to the segment's own list, so later sizes are seen without fetching it again.
    // The restart below adds to the same segment.
    const QList<TrackPoint *> &points = m_fixture->track.segments.last()->points;
    QCOMPARE(points.size(), 1);
    // Its first recorded point dates it.
    QCOMPARE(m_fixture->track.time(), start);
    QVERIFY(m_fixture->track.hasRecordedTimes());
    // A first point has no predecessor in this recording, so it adds neither distance nor duration
    // to the track's 500 m and 1000 ms.
    QCOMPARE(points.first()->distance, 0.0f);
    QCOMPARE(m_fixture->track.distance(), 500.0f);
    QCOMPARE(m_fixture->track.duration(), 1000);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first(), (QVariantList{QVariant::fromValue(origin), -1}));
    QCOMPARE(m_manager->getLastPosition(), origin);

    // 250 m and 60 s are far beyond the recording limits, so the filter does not interfere.
    const QGeoCoordinate next = origin.atDistanceAndAzimuth(250, 45);
    source->deliver(fix(next, start + 60000));
    QCOMPARE(points.size(), 2);
    const double step = origin.distanceTo(next);
    QCOMPARE(points.last()->distance, float(step));
    // The step is rounded to float before it is added, matching the distance kept in the point.
    QCOMPARE(m_fixture->track.distance(), 500.0f + float(step));
    // 1000 ms from before plus the step of 60000.
    QCOMPARE(m_fixture->track.duration(), 61000);
    QCOMPARE(m_fixture->track.time(), start);
    QCOMPARE(m_fixture->storedPoints().size(), 2);
    QVERIFY(points.last()->id > 0);

    // A new recording begins with a first point again.
    m_manager->stopRecording();
    // Stopping keeps the last recorded position; the next start is what clears it.
    QCOMPARE(m_manager->getLastPosition(), next);
    m_manager->startRecording(&m_fixture->track);
    QVERIFY(!m_manager->getLastPosition().isValid());
    // The same place one second later would be refused as a second point. It is recorded because
    // the restarted recording has no point to compare it with, and so its distance is 0.
    source->deliver(fix(next, start + 61000));
    QCOMPARE(points.size(), 3);
    QCOMPARE(points.last()->distance, 0.0f);
}

// Both limits are inclusive and both have to be met: being far enough does not make up for being
// early, nor does waiting make up for standing still. Each position is measured against the first
// recorded one.
void TestLocationManager::recordingFilter_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("exactly 10 m and 5 s") << 10.0 << qint64(5000) << true;
    QTest::newRow("a millisecond early") << 10.0 << qint64(4999) << false;
    QTest::newRow("a little short") << 9.999 << qint64(5000) << false;
    QTest::newRow("further and later") << 1000.0 << qint64(3600000) << true;
    // A fix dated before the last point has a negative interval, which must not pass as a large
    // one.
    QTest::newRow("far, but earlier") << 1000.0 << qint64(-5000) << false;
    QTest::newRow("the same place much later") << 0.0 << qint64(3600000) << false;
}

void TestLocationManager::recordingFilter()
{
    QFETCH(double, metres);
    QFETCH(qint64, milliseconds);
    QFETCH(bool, recorded);
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Sets the limits the rows are written for, so the test does not depend on the values left by
    // cleanup().
    settings->set_minGpsDistance(10);
    settings->set_minGpsInterval(5);
    ScriptedPositionSource *source = useScriptedSource();
    m_manager->startRecording(&m_fixture->track);
    source->deliver(fix(origin, start));
    const QGeoCoordinate there = metres > 0 ? northOf(origin, metres) : origin;
    // The overshoot must stay below a micrometre. Otherwise the row with 9.999 m could reach 10 m
    // and would no longer test the limit.
    QVERIFY(metres == 0 || origin.distanceTo(there) - metres < 1e-6);
    source->deliver(fix(there, start + milliseconds));
    QCOMPARE(m_fixture->pointsInMemory(), recorded ? 2 : 1);
    // Memory and database have to agree, so a refused position must not be stored either.
    QCOMPARE(m_fixture->storedPoints().size(), recorded ? 2 : 1);
}

// A position lacking a time or a coordinate is still announced and becomes the last position, but
// it is not recorded.
void TestLocationManager::invalidPositionsArePublishedOnly()
{
    ScriptedPositionSource *source = useScriptedSource();
    m_manager->startRecording(&m_fixture->track);
    QSignalSpy positions(m_manager, &AbstractLocationManager::lastPositionChanged);
    QSignalSpy updates(m_manager, &AbstractLocationManager::locationUpdated);

    // The coordinate is valid but the time is not, so the last position can be shown while no
    // point can be dated.
    source->deliver(QGeoPositionInfo(origin, QDateTime()));
    QCOMPARE(m_manager->lastPosition(), origin);
    source->deliver(fix(QGeoCoordinate(), start));
    QVERIFY(!m_manager->lastPosition().isValid());
    QCOMPARE(positions.count(), 2);
    QCOMPARE(updates.count(), 2);
    // 100 is the accuracy reported when a position carries none.
    QCOMPARE(updates.first(), (QVariantList{QVariant::fromValue(origin), 100}));
    QCOMPARE(m_fixture->pointsInMemory(), 0);

    // The same coordinate again changes nothing.
    source->deliver(fix(QGeoCoordinate(), start + 1000));
    // Three positions came in, but the last two have equal, invalid coordinates, so the position
    // changed twice.
    QCOMPARE(positions.count(), 2);
}

// NaN stands for a value the source did not give. An unusable value is stored as 0 and does not
// cost the point, since pointValues() expects one point in each row.
void TestLocationManager::pointValues_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("groundSpeed");
    QTest::addColumn<double>("direction");
    QTest::addColumn<float>("storedAltitude");
    QTest::addColumn<float>("storedSpeed");
    QTest::addColumn<float>("storedCourse");

    const double none = qQNaN();
    QTest::newRow("lowest altitude") << -10000.0 << none << none << -10000.0f << 0.0f << 0.0f;
    // The limits -10000 and 100000 m themselves are still accepted; half a metre more is not.
    QTest::newRow("highest altitude") << 100000.0 << none << none << 100000.0f << 0.0f << 0.0f;
    QTest::newRow("altitude too high") << 100000.5 << none << none << 0.0f << 0.0f << 0.0f;
    // 1e300 is outside the range of float, so it must be refused before it is converted.
    QTest::newRow("altitude beyond float") << 1e300 << none << none << 0.0f << 0.0f << 0.0f;
    QTest::newRow("no altitude") << none << none << none << 0.0f << 0.0f << 0.0f;
    // Speeds arrive in m/s and are stored in km/h: 10 * 3.6 = 36.
    QTest::newRow("10 m/s") << 5.0 << 10.0 << none << 5.0f << 36.0f << 0.0f;
    QTest::newRow("negative speed") << 5.0 << -1.0 << none << 5.0f << 0.0f << 0.0f;
    // 2778 * 3.6 = 10000.8, just above the limit.
    QTest::newRow("speed over 10000 km/h") << 5.0 << 2778.0 << none << 5.0f << 0.0f << 0.0f;
    QTest::newRow("course 360") << 5.0 << none << 360.0 << 5.0f << 0.0f << 360.0f;
    // Kept with its sign; a course is checked against -360 to 360 but not brought into 0 to 360.
    QTest::newRow("course -360") << 5.0 << none << -360.0 << 5.0f << 0.0f << -360.0f;
    QTest::newRow("course 360.5") << 5.0 << none << 360.5 << 5.0f << 0.0f << 0.0f;
}

void TestLocationManager::pointValues()
{
    QFETCH(double, altitude);
    QFETCH(double, groundSpeed);
    QFETCH(double, direction);
    QFETCH(float, storedAltitude);
    QFETCH(float, storedSpeed);
    QFETCH(float, storedCourse);

    ScriptedPositionSource *source = useScriptedSource();
    m_manager->startRecording(&m_fixture->track);
    QGeoPositionInfo position = fix(QGeoCoordinate(origin.latitude(), origin.longitude(), altitude), start);
    // The attribute is left out altogether for NaN, as a source without that value would do.
    // Setting it to NaN is a different case, tested in headingAndAccuracy().
    if (!qIsNaN(groundSpeed))
        position.setAttribute(QGeoPositionInfo::GroundSpeed, groundSpeed);
    if (!qIsNaN(direction))
        position.setAttribute(QGeoPositionInfo::Direction, direction);
    source->deliver(position);

    QCOMPARE(m_fixture->pointsInMemory(), 1);
    const TrackPoint *point = m_fixture->track.segments.last()->points.last();
    QCOMPARE(point->latitude, origin.latitude());
    QCOMPARE(point->longitude, origin.longitude());
    QCOMPARE(point->time, start);
    QCOMPARE(point->altitude, storedAltitude);
    QCOMPARE(point->speed, storedSpeed);
    QCOMPARE(point->course, storedCourse);
    QCOMPARE(point->id > 0, true);
}

// The heading is 90 before each row. An unusable direction leaves it there, while an unusable
// accuracy is reported as 100.
void TestLocationManager::headingAndAccuracy_data()
{
    QTest::addColumn<double>("direction");
    QTest::addColumn<double>("accuracy");
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("reportedAccuracy");

    const double none = qQNaN();
    QTest::newRow("no attributes") << none << none << 90 << 100;
    // Both numbers are cut to whole ones and not rounded: 359.9 gives 359, and 7.9 gives 7.
    QTest::newRow("359.9 degrees, 7.9 m") << 359.9 << 7.9 << 359 << 7;
    QTest::newRow("toward zero") << -12.7 << 0.4 << -12 << 0;
    // Neither number fits an int, so they must be refused before the conversion, whose result
    // would be undefined.
    QTest::newRow("too large for int") << 1e300 << 1e12 << 90 << 100;
    QTest::newRow("infinite") << qInf() << -qInf() << 90 << 100;
}

void TestLocationManager::headingAndAccuracy()
{
    QFETCH(double, direction);
    QFETCH(double, accuracy);
    QFETCH(int, heading);
    QFETCH(int, reportedAccuracy);

    ScriptedPositionSource *source = useScriptedSource();
    // Gives the manager a heading other than its initial 0, so that "kept" can be told from
    // "reset".
    QGeoPositionInfo facingEast = fix(origin, start);
    facingEast.setAttribute(QGeoPositionInfo::Direction, 90);
    source->deliver(facingEast);
    QCOMPARE(m_manager->heading(), 90);

    QSignalSpy headings(m_manager, &AbstractLocationManager::headingChanged);
    QSignalSpy updates(m_manager, &AbstractLocationManager::locationUpdated);
    QGeoPositionInfo position = fix(origin, start + 1000);
    if (!qIsNaN(direction))
        position.setAttribute(QGeoPositionInfo::Direction, direction);
    if (!qIsNaN(accuracy))
        position.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
    source->deliver(position);
    // Delivered twice on purpose: each position is published, but the heading is announced only
    // when it changes.
    source->deliver(position);
    QCOMPARE(m_manager->heading(), heading);
    QCOMPARE(headings.count(), heading == 90 ? 0 : 1);
    QCOMPARE(updates.count(), 2);
    QCOMPARE(updates.last().at(1).toInt(), reportedAccuracy);

    // A direction that is not a number leaves the heading alone.
    QGeoPositionInfo unknown = fix(origin, start + 2000);
    // The attribute is present but holds NaN, unlike the row without attributes, where it is
    // absent.
    unknown.setAttribute(QGeoPositionInfo::Direction, qQNaN());
    unknown.setAttribute(QGeoPositionInfo::HorizontalAccuracy, qQNaN());
    source->deliver(unknown);
    QCOMPARE(m_manager->heading(), heading);
    QCOMPARE(updates.last().at(1).toInt(), 100);
}

void TestLocationManager::sensorValues()
{
    ScriptedPositionSource *source = useScriptedSource();
    // These readings come before the recording starts and must not enter it, so the first point is
    // expected to hold 0 for both.
    m_manager->heartRateUpdated(150);
    m_manager->cadenceUpdated(90);
    m_manager->startRecording(&m_fixture->track);
    source->deliver(fix(origin, start));
    const QList<TrackPoint *> &points = m_fixture->track.segments.last()->points;
    QCOMPARE(points.last()->bpm, qint16(0));
    QCOMPARE(points.last()->cadence, qint16(0));

    m_manager->heartRateUpdated(123);
    m_manager->cadenceUpdated(87);
    // Called directly because the sensor values are a second argument that the scripted source
    // does not send. 20 m and 10 s get the position past the recording limits.
    m_manager->positionUpdated(fix(northOf(origin, 20), start + 10000), SensorInfo(1013.9f, 2.5f, 45.5f, 21.25f));
    QCOMPARE(points.size(), 2);
    const TrackPoint *point = points.last();
    QCOMPARE(point->bpm, qint16(123));
    QCOMPARE(point->cadence, qint16(87));
    // The pressure is kept as a whole number, so 1013.9 becomes 1013.
    QCOMPARE(point->airpressure, 1013);
    QCOMPARE(point->lightintensity, 2.5f);
    QCOMPARE(point->humidity, 45.5f);
    QCOMPARE(point->temperature, 21.25f);
    // SensorInfo was given four values; power and steps were not among them and stay 0.
    QCOMPARE(point->watt, 0.0f);
    QCOMPARE(point->steps, 0);

    // 20 m beyond the previous point, so it is recorded. NaN cannot be converted to a whole
    // number, and the pressure has to become 0.
    m_manager->positionUpdated(fix(northOf(origin, 40), start + 20000), SensorInfo(qQNaN()));
    QCOMPARE(points.last()->airpressure, 0);
}

void TestLocationManager::trackWithoutSegmentGetsNoPoint()
{
    ScriptedPositionSource *source = useScriptedSource();
    // Taken before the recording, so that the comparison at the end does not assume an empty
    // table.
    const QStringList stored = allStoredPoints(m_fixture->databasePath());
    GpsTrack bare;
    m_manager->startRecording(&bare);
    // Has to be set up before the position arrives. The test also fails if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg,
                         "LocationManager: the recording track has no segment; the position is not recorded");
    QSignalSpy updates(m_manager, &AbstractLocationManager::locationUpdated);
    source->deliver(fix(origin, start));
    QCOMPARE(updates.count(), 1);
    QVERIFY(bare.segments.isEmpty());
    // A position that was not recorded must not become the one from which the next step is
    // measured.
    QVERIFY(!m_manager->getLastPosition().isValid());
    QCOMPARE(allStoredPoints(m_fixture->databasePath()), stored);
}

void TestLocationManager::destroyedTrackGetsNoPoint()
{
    ScriptedPositionSource *source = useScriptedSource();
    const QStringList stored = allStoredPoints(m_fixture->databasePath());
    // Created on the heap so that it can be destroyed in the middle of the recording.
    auto *track = new GpsTrack;
    track->appendNewSegment();
    m_manager->startRecording(track);
    delete track;
    QSignalSpy updates(m_manager, &AbstractLocationManager::locationUpdated);
    // The manager still records into a track that is gone. It has to have noticed the deletion, as
    // using the old pointer would touch freed memory.
    source->deliver(fix(origin, start));
    QCOMPARE(updates.count(), 1);
    // Losing the track does not end the recording; positions go on being published and no point is
    // stored.
    QVERIFY(m_manager->isRecording());
    QCOMPARE(allStoredPoints(m_fixture->databasePath()), stored);
}

QTEST_MAIN(TestLocationManager)
#include "tst_locationmanager.moc"
