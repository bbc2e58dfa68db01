// The interface going while tracks are imported: the teardown waits for the
// running import, then does the import that waited its turn (work the user
// started before the end is done, or named as not done), and leaves only
// whole tracks stored. Run
// under the sanitizers too, it shows that nothing is used after it is gone.

#include "TrackManagerTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

constexpr int FileCount = 20;
const QVector<int> segmentSizes = {400, 300, 300};
constexpr int PointsPerTrack = 1000;

} // namespace

class TestTrackImportTeardown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void teardownWaitsForTheRunningImport();
    void teardownAfterTheJobBeforeTakingItIn();
    void waitingImportIsDoneByTheEnd();

private:
    /// Every listed track after a restart is whole: its segments and points.
    void checkStoredTracks(int expected);

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QStringList m_paths;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestTrackImportTeardown::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    for (int i = 0; i < FileCount; ++i) {
        const std::unique_ptr<GpsTrack> track(
            makeTrack(QStringLiteral("Track %1").arg(i), 1700000000000 + i * 86400000LL, segmentSizes, 40.0 + i * 0.1));
        m_paths << m_files.filePath(QStringLiteral("track%1.gpx").arg(i));
        QVERIFY(writeGpx(m_paths.last(), track.get()));
    }
}

void TestTrackImportTeardown::init()
{
    m_fixture = freshFixture();
}

void TestTrackImportTeardown::checkStoredTracks(int expected)
{
    m_fixture = std::make_unique<MapHandlerFixture>();
    TrackManagerObject *tracks = m_fixture->handler.getTrackManager();
    const QString path = databasePath(*m_fixture);
    QCOMPARE(tracks->count(), expected);
    QCOMPARE(rowCount(path, QStringLiteral("TRACKS")), tracks->count());
    QSignalSpy loaded(tracks, &TrackManagerObject::trackLoaded);
    for (GpsTrack *track : tracks->toList()) {
        tracks->openGpsTrackInMap(track);
        QCOMPARE(track->segments.size(), segmentSizes.size());
        QCOMPARE(loaded.last().at(1).value<QJSValue>().property(QStringLiteral("length")).toInt(), PointsPerTrack);
        track->unload();
    }
    m_fixture.reset();
}

void TestTrackImportTeardown::teardownWaitsForTheRunningImport()
{
    const QString path = databasePath(*m_fixture);
    m_fixture->handler.getTrackManager()->importTracks(m_paths);
    QVERIFY(m_fixture->handler.showProgressIndicator());
    QVERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);
    m_fixture.reset();
    // The whole job ran before the interface went.
    QCOMPARE(rowCount(path, QStringLiteral("TRACKS")), FileCount);
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_POINT")), FileCount * PointsPerTrack);
    checkStoredTracks(FileCount);
}

void TestTrackImportTeardown::teardownAfterTheJobBeforeTakingItIn()
{
    TrackManagerObject *tracks = m_fixture->handler.getTrackManager();
    QSignalSpy finished(tracks, &TrackManagerObject::trackImportFinished);
    tracks->importTracks(m_paths.mid(0, 3));
    // The job ends, but no event is handled: its result is never taken in.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(tracks->count(), 0);
    m_fixture.reset();
    QCOMPARE(finished.count(), 0);
    checkStoredTracks(3);
}

void TestTrackImportTeardown::waitingImportIsDoneByTheEnd()
{
    TrackManagerObject *tracks = m_fixture->handler.getTrackManager();
    tracks->importTracks(m_paths.mid(0, 5));
    tracks->importTracks(m_paths.mid(5)); // waits its turn, which the end gives it
    m_fixture.reset();
    checkStoredTracks(FileCount);
}

QTEST_MAIN(TestTrackImportTeardown)
#include "tst_trackimportteardown.moc"
