// The interface going while tracks are imported: the teardown waits for the
// running import, takes in its result, then does the import that waited its
// turn (work the user started before the end is done, or named as not done),
// and leaves only whole tracks stored. While another program (sqlite3) holds
// the database, an import whose own wait for it ends within the end's time
// waits on and is done once the database is free; held beyond the end's
// time, it is named as not done, and the next start says so. Run
// under the sanitizers too, it shows that nothing is used after it is gone.

#include "HeldDatabase.h"
#include "CheckedCalls.h"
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
    void importUnderWayWhileTheDatabaseIsHeld_data();
    void importUnderWayWhileTheDatabaseIsHeld();

private:
    /// Every listed track after a restart is whole: its segments and points.
    void checkStoredTracks(int expected);
    /// What the next start tells of earlier runs, one message each.
    QStringList toldByTheNextStart();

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

QStringList TestTrackImportTeardown::toldByTheNextStart()
{
    m_fixture = std::make_unique<MapHandlerFixture>();
    QSignalSpy told(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    m_fixture->handler.uiIsInitialized();
    QStringList messages;
    for (const QList<QVariant> &message : qAsConst(told))
        messages << message.first().toString();
    m_fixture.reset();
    return messages;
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
    // The job ends, but no event is handled: the end takes its result in, once.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(tracks->count(), 0);
    m_fixture.reset();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first(), (QList<QVariant>{false, QStringLiteral("ok")}));
    checkStoredTracks(3);
}

void TestTrackImportTeardown::waitingImportIsDoneByTheEnd()
{
    TrackManagerObject *tracks = m_fixture->handler.getTrackManager();
    tracks->importTracks(m_paths.mid(0, 5));
    tracks->importTracks(m_paths.mid(5)); // waits its turn, which the end gives it
    m_fixture.reset();
    QCOMPARE(toldByTheNextStart(), QStringList());
    checkStoredTracks(FileCount);
}

void TestTrackImportTeardown::importUnderWayWhileTheDatabaseIsHeld_data()
{
    QTest::addColumn<bool>("releasedInTime");
    QTest::newRow("released after the import's own wait, within the end's") << true;
    QTest::newRow("held beyond the end's time") << false;
}

void TestTrackImportTeardown::importUnderWayWhileTheDatabaseIsHeld()
{
    QFETCH(bool, releasedInTime);
    // The import's own wait ends soon after the end begins; the end's writes wait about 4 s.
    const LockWaitsForTest waits(std::chrono::milliseconds(300), std::chrono::seconds(6));
    const QString path = databasePath(*m_fixture);
    HeldDatabase held(path, releasedInTime ? std::chrono::milliseconds(1200) : std::chrono::milliseconds(0));
    QVERIFY(held.isHeld());
    TrackManagerObject *tracks = m_fixture->handler.getTrackManager();
    tracks->importTracks(m_paths.mid(0, 5));
    tracks->importTracks(m_paths.mid(5)); // waits its turn
    m_fixture.reset();
    held.release();

    if (releasedInTime) {
        // Done within the end's time, both imports, and nothing named.
        QCOMPARE(toldByTheNextStart(), QStringList());
        CHECKED(checkStoredTracks(FileCount));
    } else {
        // All or nothing: nothing stored. The running import was refused; the
        // one after it, begun once the first was taken in, was refused too or
        // still ran when the end's time was over.
        QCOMPARE(rowCount(path, QStringLiteral("TRACKS")), 0);
        const QStringList told = toldByTheNextStart();
        QVERIFY2(!told.isEmpty() && told.size() <= 2, qPrintable(told.join(QLatin1Char('\n'))));
        QCOMPARE(told.first(), QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n"
                                              "\u2022 Importing tracks"));
        if (told.size() == 2)
            QCOMPARE(told.last(), QStringLiteral("Not done by the last run of Ombrelin, it was still running when "
                                                 "that run ended:\n\u2022 Importing tracks"));
        CHECKED(checkStoredTracks(0));
    }
}

QTEST_MAIN(TestTrackImportTeardown)
#include "tst_trackimportteardown.moc"
