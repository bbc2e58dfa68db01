// Recording from the map handler: new and stored tracks, a database that
// refuses the track, no position source, and a serial receiver whose
// sentences (written by gpsbabel) end up as the stored track's points.

#include "BusyMachine.h"
#include "NmeaFixtures.h"
#include "PtyPair.h"
#include "TrackManagerTestSupport.h"

#include <GlobalLanguageHandler.h>
#include <AbstractLiveTrackingService.h>
#include <BackgroundNetworkThread.h>
#include <LocationManager.h>
#include <QQmlObjectListModel.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

// Reduces each caught emission to its first argument, so that a test compares the whole on and off
// sequence, order and repeats included. The spied signal must carry at least one argument.
QList<bool> states(const QSignalSpy &spy)
{
    QList<bool> result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.first().toBool());
    return result;
}

} // namespace

// Each test runs between init(), which resets shared settings, and cleanup(), which destroys the
// handler. A test calls startFixture() itself, and tracks() and location() may be used only after
// that, as they go through m_fixture.
class TestRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newTrackIsStoredListedAndOpenedButWithoutSourceEndsOff();
    void storedTrackGetsNoSegmentAndKeepsTheSelection();
    void refusedTrackIsNeitherListedNorRecorded();
    void stoppingWithoutCurrentTrackStoresNothing();
    void serialReceiverFillsTheStoredTrack();
    void liveTrackingFollowsRecordingAndItsServices();

private:
    // Stands outside the slots section, since Qt Test would run a private slot as a test.
    void startFixture();
    TrackManagerObject *tracks() { return m_fixture->handler.getTrackManager(); }
    LocationManager *location() { return m_fixture->handler.getLocationManager(); }

    // Declared before m_fixture and so destroyed after it: the folder outlives a handler that
    // works in it.
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestRecording::initTestCase()
{
    // When this fails, Qt Test runs none of the tests, so none of them touches the user's real
    // folders.
    QVERIFY(isolateUserFolders(m_home));
}

void TestRecording::init()
{
    // The settings object is shared by all tests in the process, so what one test leaves in it
    // would reach the next. Only these three values are reset here; a test that changes others
    // sets them again at its end.
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->loadedTrackIds.clear();
    settings->set_currentTrackId(-1);
    settings->set_gpsSource(QStringLiteral("default"));
}

void TestRecording::startFixture()
{
    // Kept out of init() so that a test can first choose its position source and intervals, which
    // the new handler then finds in place.
    m_fixture = freshFixture();
}

void TestRecording::cleanup()
{
    // Qt Test calls this after a failed test too, so a check that returns early leaves no handler
    // behind.
    m_fixture.reset();
}

void TestRecording::newTrackIsStoredListedAndOpenedButWithoutSourceEndsOff()
{
    startFixture();
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Older"), 1000, {2}));
    // The spies are made after the older track is stored, so they hold only what the new track and
    // its recording cause.
    QSignalSpy recording(&m_fixture->handler, &GlobalMapHandler::recordingStateChanged);
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);

    GpsTrack *track = tracks()->createNewEmptyTrack(-2);
    m_fixture->handler.startRecording(track);

    QVERIFY(track->dbRowId() > 0);
    QCOMPARE(track->segments.size(), 1);
    QVERIFY(track->segments.first()->id > 0);
    QCOMPARE(tracks()->count(), 2);
    QCOMPARE(tracks()->selectedIndex(), tracks()->getIndexForTrack(track, true));
    QVERIFY(track->loaded());
    QCOMPARE(tracks()->getCurrentTrack(), track);
    const QString path = databasePath(*m_fixture);
    // The second argument is a table name with an optional condition, which lets the count cover
    // this track's segments alone.
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_SEGMENT WHERE track_id=") + QString::number(track->dbRowId())), 1);
    // The record button went on, then off again with the position manager's reason.
    QCOMPARE(states(recording), (QList<bool>{true, false}));
    QVERIFY(!location()->isRecording());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().at(0).toString(),
             QStringLiteral("No GPS source found or setup. Make sure that GPS is enabled and setup correctly."));
    QCOMPARE(messages.first().at(1).toString(), GlobalLanguageHandler::getInstance()->errorTitle());
}

void TestRecording::storedTrackGetsNoSegmentAndKeepsTheSelection()
{
    startFixture();
    GpsTrack *first = storeAndList(*m_fixture, makeTrack(QStringLiteral("First"), 1000, {2, 3}));
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Second"), 2000, {2}));
    tracks()->openGpsTrackInMap(first);
    // Set before the spy below exists, so that the spy counts only a change made by
    // startRecording().
    tracks()->set_selectedIndex(1);
    const QString path = databasePath(*m_fixture);
    const int segments = rowCount(path, QStringLiteral("TRACK_SEGMENT"));
    QSignalSpy selection(tracks(), &TrackManagerObject::selectedIndexChanged);

    m_fixture->handler.startRecording(first);

    QCOMPARE(rowCount(path, QStringLiteral("TRACK_SEGMENT")), segments);
    // The two segments are those made from {2, 3}; recording into a stored track adds none, in
    // memory or in the database.
    QCOMPARE(first->segments.size(), 2);
    QCOMPARE(tracks()->count(), 2);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(tracks()->getCurrentTrack(), first);
}

void TestRecording::refusedTrackIsNeitherListedNorRecorded()
{
    startFixture();
    const QString path = databasePath(*m_fixture);
    // The database itself refuses the insert. The trigger needs its table, so it comes after
    // startFixture().
    QVERIFY(runSqlite3(path, failingTrigger(QStringLiteral("refuse_tracks"), QStringLiteral("INSERT ON TRACKS"))));
    QSignalSpy recording(&m_fixture->handler, &GlobalMapHandler::recordingStateChanged);
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy recordingChanges(location(), &AbstractLocationManager::isRecordingChanged);

    // The test owns this track, because a refused one does not enter the list. It is freed when
    // the function returns, before cleanup() destroys the handler.
    std::unique_ptr<GpsTrack> track(tracks()->createNewEmptyTrack(-2));
    m_fixture->handler.startRecording(track.get());

    QCOMPARE(tracks()->count(), 0);
    QCOMPARE(rowCount(path, QStringLiteral("TRACKS")), 0);
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_SEGMENT")), 0);
    // A single false: the button is told to be off without having gone on, and the position
    // manager below saw no change at all.
    QCOMPARE(states(recording), QList<bool>{false});
    QCOMPARE(recordingChanges.count(), 0);
    QCOMPARE(messages.count(), 1);
    // Only the beginning is compared, as more text may follow it.
    QVERIFY(messages.first().at(0).toString().startsWith(QStringLiteral("Error while storing the track")));
    QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), qlonglong(-1));
}

void TestRecording::stoppingWithoutCurrentTrackStoresNothing()
{
    startFixture();
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Stored"), 1000, {2}));
    const QString path = databasePath(*m_fixture);
    // Any update of a track's header would now fail, so the silence checked below means that the
    // stop did not try one.
    QVERIFY(runSqlite3(path, failingTrigger(QStringLiteral("no_writes"), QStringLiteral("UPDATE ON TRACKS"))));
    QSignalSpy recording(&m_fixture->handler, &GlobalMapHandler::recordingStateChanged);
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);

    m_fixture->handler.stopRecording();

    QCOMPARE(states(recording), QList<bool>{false});
    QCOMPARE(messages.count(), 0);
}

void TestRecording::serialReceiverFillsTheStoredTrack()
{
    PtyPair pair;
    QVERIFY(pair.isReady());
    QTemporaryDir files;
    const QVector<NmeaFixtures::Fix> fixes = NmeaFixtures::walk(12);
    const QString gpx = files.filePath(QStringLiteral("walk.gpx"));
    QVERIFY(NmeaFixtures::writeGpx(gpx, fixes));
    const QByteArray nmea = NmeaFixtures::gpsbabelNmea(gpx, files.filePath(QStringLiteral("walk.nmea")));
    QVERIFY(!nmea.isEmpty());
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    // Guards the checks below: with an empty list of epochs, the wait for the stored points would
    // succeed at once with 0 rows.
    QCOMPARE(epochs.size(), fixes.size());

    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_gpsSource(QStringLiteral("serial_device"));
    // The program opens this end of the pair as its serial port, while feed() writes the sentences
    // into the other.
    settings->set_gpsCOMPort(pair.sourcePath());
    // The filter lets every fix pass (it has tests of its own); a request
    // interval above 0 would also make the source skip sentences fed at once.
    settings->set_minGpsDistance(0);
    settings->set_minGpsInterval(0);
    startFixture();

    GpsTrack *track = tracks()->createNewEmptyTrack(-2);
    QSignalSpy recording(&m_fixture->handler, &GlobalMapHandler::recordingStateChanged);
    m_fixture->handler.startRecording(track);
    QVERIFY(location()->isRecording());
    QCOMPARE(states(recording), QList<bool>{true});

    const QString path = databasePath(*m_fixture);
    const QString points = QStringLiteral("TRACK_POINT");
    for (const QByteArray &line : NmeaFixtures::lines(nmea))
        QVERIFY(pair.feed(line));
    // Points arrive through the event loop, which this wait keeps running. Stopping before all
    // rows are there would cut off the end of the walk.
    QTRY_COMPARE_WITH_TIMEOUT(rowCount(path, points), epochs.size(), BusyMachine::TimeoutMs);
    m_fixture->handler.stopRecording();
    QVERIFY(!location()->isRecording());

    // Ordering by tp_id gives the points as they were stored, so row i belongs to epoch i.
    const QStringList stored = DatabaseTestSupport::rows(
        path, QStringLiteral("SELECT tp_lat || ',' || tp_lon || ',' || tp_time FROM TRACK_POINT ORDER BY tp_id"));
    QCOMPARE(stored.size(), epochs.size());
    for (int i = 0; i < stored.size(); ++i) {
        const QStringList values = stored.at(i).split(QLatin1Char(','));
        const NmeaFixtures::Epoch &epoch = epochs.at(i);
        // A difference of 1e-6 degrees is about 0.11 m of latitude. The expected values are read
        // from the sentences, not from the original fixes, so rounding in the sentences does not
        // count.
        QVERIFY2(qAbs(values.at(0).toDouble() - epoch.latitude) < 1e-6, qPrintable(stored.at(i)));
        QVERIFY2(qAbs(values.at(1).toDouble() - epoch.longitude) < 1e-6, qPrintable(stored.at(i)));
        QCOMPARE(values.at(2).toLongLong(), epoch.time.toMSecsSinceEpoch());
    }
    // The stop stored the track's header with its distance.
    QVERIFY(DatabaseTestSupport::rows(path, QStringLiteral("SELECT track_distance FROM TRACKS"))
                .value(0).toDouble() > 0);
    // init() leaves these two alone, so the zeros would otherwise carry over to the next test.
    settings->set_minGpsDistance(10);
    settings->set_minGpsInterval(5);
}

void TestRecording::liveTrackingFollowsRecordingAndItsServices()
{
    PtyPair pair;
    QVERIFY(pair.isReady());
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_gpsSource(QStringLiteral("serial_device"));
    settings->set_gpsCOMPort(pair.sourcePath());
    settings->set_backgroundBulkUploadInterval(30);
    startFixture();
    GlobalMapHandler &handler = m_fixture->handler;
    AbstractLiveTrackingService *service = handler.getLiveTrackingServices()->at(0);
    QSignalSpy active(&handler, &GlobalMapHandler::liveTrackingActiveChanged);
    QSignalSpy started(handler.getBackgroundNetworkThread(), &BackgroundNetworkThread::startTimer);
    QSignalSpy stopped(handler.getBackgroundNetworkThread(), &BackgroundNetworkThread::stopTimer);

    // Not recording: an enabled service uploads nothing.
    service->set_isEnabled(true);
    QVERIFY(!handler.liveTrackingActive());
    QCOMPARE(started.count(), 0);

    handler.startRecording(tracks()->createNewEmptyTrack(-2));
    QVERIFY(location()->isRecording());
    QVERIFY(handler.liveTrackingActive());
    // The setting is in seconds and the timer takes milliseconds: 30 becomes 30000, and 5 below
    // becomes 5000.
    QCOMPARE(started.last().first().toInt(), 30000);
    // A changed interval takes effect at once.
    settings->set_backgroundBulkUploadInterval(5);
    QCOMPARE(started.last().first().toInt(), 5000);

    // Forgets earlier stops, so that the one checked below comes from disabling the service.
    stopped.clear();
    service->set_isEnabled(false);
    QVERIFY(!handler.liveTrackingActive());
    QVERIFY(stopped.count() > 0);
    service->set_isEnabled(true);
    QVERIFY(handler.liveTrackingActive());
    QCOMPARE(started.last().first().toInt(), 5000);

    // The service is still enabled here, so the end of live tracking comes from the recording
    // alone.
    handler.stopRecording();
    QVERIFY(!handler.liveTrackingActive());
    // The four changes are on with the recording, off and on with the service, and off with the
    // stop. Enabling the service before the recording and changing the interval add none.
    QCOMPARE(active.count(), 4);
    service->set_isEnabled(false);
    settings->set_backgroundBulkUploadInterval(30);
}

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
