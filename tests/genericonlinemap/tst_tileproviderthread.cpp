// The worker framework shared by every tile provider thread, driven through a
// thread whose tiles wait at a gate, so that a test can hold the worker in the
// middle of a tile.

#include "AbstractTileProviderThread.h"
#include "BusyMachine.h"
#include "JoiningThread.h"
#include "ProviderThreadTestSupport.h"

#include <DataFolders.h>
#include <GlobalSettings.h>

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

/** Answers each tile with its column as text, after taking one permit of the gate when gated. */
class GatedTileThread : public AbstractTileProviderThread
{
public:
    using AbstractTileProviderThread::AbstractTileProviderThread;
    ~GatedTileThread() override { stopWorker(); }

    /// What the worker took over, one line per handed-over map or style.
    QStringList handedOver() const
    {
        QMutexLocker locker(&m_recordMutex);
        return m_handedOver;
    }
    /// Waits until @p count tiles have been started.
    bool waitStarted(int count) const
    {
        return QTest::qWaitFor([this, count] { return started.load() >= count; }, BusyMachine::TimeoutMs);
    }

    std::atomic<bool> gated{false};
    QSemaphore gate;
    std::atomic<int> started{0};

protected:
    void run() override
    {
        while (!isStopRequested()) {
            const WorkerPass pass = takeWork();
            record(pass);
            if (const std::optional<TileJob> job = servableJob(pass)) {
                ++started;
                if (gated.load())
                    gate.acquire();
                answerData(*job, QByteArray::number(job->x));
            }
            waitForWork();
        }
    }

private:
    void record(const WorkerPass &pass)
    {
        QMutexLocker locker(&m_recordMutex);
        if (pass.map)
            m_handedOver << (pass.map->hasMap ? QStringLiteral("map ") + pass.map->filePath : QStringLiteral("no map"));
        if (pass.style)
            m_handedOver << (pass.style->hasStyle ? QStringLiteral("style ") + pass.style->themePath
                                                  : QStringLiteral("no style"));
    }

    mutable QMutex m_recordMutex;
    QStringList m_handedOver;
};

QList<int> finishedColumns(const QList<GenericGeoTiledMapReply *> &replies)
{
    QList<int> columns;
    for (GenericGeoTiledMapReply *reply : replies)
        columns << reply->mapImageData().toInt();
    return columns;
}

} // namespace

class TestTileProviderThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstJobStartsTheThreadAndUnversionedJobsFinishWithoutData();
    void jobsQueuedDuringATileAreServedInOrder();
    void switchesHandOverValueCopies();
    void styleIsHandedOverOnlyWhenItChanges();
    void jobsOfAnOldVersionFinishWithoutData();
    void cancelAbortsQueuedRepliesOnly();
    void replyDeletedDuringItsTileGetsNoAnswer();
    void destructionAnswersEveryJob();
    void destructionOfAnIdleThread();

private:
    /// Switches @p thread to version 1 and starts a tile (1, 0, 5) that waits at the gate; null when it does not start.
    GenericGeoTiledMapReply *startHeldTile(GatedTileThread &thread, ReplyFactory &replies);

    GlobalSettings *m_settings = nullptr;
    std::unique_ptr<MapStyleObject> m_style;
    std::unique_ptr<MapFileObject> m_map;
};

void TestTileProviderThread::initTestCase()
{
    m_settings = GlobalSettings::getInstance();
    m_style = std::make_unique<MapStyleObject>(1, QStringLiteral("theme.xml"));
    m_map = offlineMap(MapFileObject::MapType_Sqlite_MBTiles, QStringLiteral("world.mbtiles"));
}

GenericGeoTiledMapReply *TestTileProviderThread::startHeldTile(GatedTileThread &thread, ReplyFactory &replies)
{
    thread.gated = true;
    thread.switchMap(m_map.get(), m_style.get(), 1, {});
    GenericGeoTiledMapReply *reply = replies.make(1, 0, 5, 1);
    thread.addJob(reply);
    return thread.waitStarted(1) ? reply : nullptr;
}

void TestTileProviderThread::firstJobStartsTheThreadAndUnversionedJobsFinishWithoutData()
{
    GatedTileThread thread(m_settings);
    ReplyFactory replies;
    QVERIFY(!thread.isRunning());
    QCOMPARE(thread.getTileVersion(), -1);

    // No version handed over yet: the job is taken and finished without data,
    // so that Qt Location asks for the tile again.
    GenericGeoTiledMapReply *early = replies.make(1, 2, 3, 0);
    thread.addJob(early);
    QVERIFY(thread.isRunning());
    QVERIFY(replies.waitAllFinished());
    QCOMPARE(outcomeOf(early), Outcome::NoData);
    QCOMPARE(replies.queue.count(), 0);
    QCOMPARE(thread.started.load(), 0);

    thread.updateTileVersion(0);
    QCOMPARE(thread.getTileVersion(), 0);
    GenericGeoTiledMapReply *served = replies.make(5, 2, 3, 0);
    thread.addJob(served);
    QVERIFY(replies.waitAllFinished());
    QCOMPARE(outcomeOf(served), Outcome::Data);
    QCOMPARE(served->mapImageData(), QByteArray("5"));
}

void TestTileProviderThread::jobsQueuedDuringATileAreServedInOrder()
{
    GatedTileThread thread(m_settings);
    thread.gated = true;
    ReplyFactory replies;
    thread.switchMap(m_map.get(), m_style.get(), 4, {});

    QList<GenericGeoTiledMapReply *> order;
    QList<GenericGeoTiledMapReply *> made;
    for (int x = 0; x < 4; ++x) {
        made << replies.make(x, 0, 5, 4);
        connect(made.last(), &QGeoTiledMapReply::finished, this, [&order, reply = made.last()] { order << reply; });
        thread.addJob(made.last());
        if (x == 0)
            QVERIFY(thread.waitStarted(1));
    }
    thread.gate.release(4);
    QVERIFY(replies.waitAllFinished());
    QCOMPARE(finishedColumns(order), QList<int>({0, 1, 2, 3}));
}

void TestTileProviderThread::switchesHandOverValueCopies()
{
    GatedTileThread thread(m_settings);
    const DataFolders folders = m_settings->dataFolders();
    auto absolute = offlineMap(MapFileObject::MapType_Sqlite_Locus, QStringLiteral("/elsewhere/alps.sqlitedb"));
    thread.switchMap(m_map.get(), m_style.get(), 1, {});
    QTRY_COMPARE(thread.handedOver().size(), 2);
    QCOMPARE(thread.handedOver(),
             QStringList({QStringLiteral("map ") + folders.folder(DataFolders::OfflineMaps) + QDir::separator()
                              + QStringLiteral("world.mbtiles"),
                          QStringLiteral("style ") + folders.folder(DataFolders::MapStyles) + QDir::separator()
                              + QStringLiteral("theme.xml")}));

    // The worker works on what it was handed: later changes of the record do not reach it.
    m_map->set_mapFilePath(QStringLiteral("changed.mbtiles"));
    thread.switchMap(absolute.get(), m_style.get(), 2, {});
    thread.switchMap(nullptr, nullptr, 3, {});
    QTRY_COMPARE(thread.handedOver().last(), QStringLiteral("no style"));
    QVERIFY(thread.handedOver().contains(QStringLiteral("no map")));
    QVERIFY(!thread.handedOver().join(QLatin1Char(' ')).contains(QLatin1String("changed.mbtiles")));
    m_map->set_mapFilePath(QStringLiteral("world.mbtiles"));
}

void TestTileProviderThread::styleIsHandedOverOnlyWhenItChanges()
{
    GatedTileThread thread(m_settings);
    ReplyFactory replies;
    auto otherMap = offlineMap(MapFileObject::MapType_Sqlite_MBTiles, QStringLiteral("/maps/other.mbtiles"));
    const auto passes = [&thread](const QString &prefix) {
        return thread.handedOver().filter(QRegularExpression(QStringLiteral("^") + prefix)).size();
    };

    thread.switchMap(m_map.get(), m_style.get(), 1, {});
    QTRY_COMPARE(passes(QStringLiteral("style")), 1);
    // The same style again: only the map is handed over.
    thread.switchMap(otherMap.get(), m_style.get(), 2, {});
    QTRY_COMPARE(passes(QStringLiteral("map")), 2);
    QCOMPARE(passes(QStringLiteral("style")), 1);
    // switchStyle and resetStyle hand it over also when it is the same.
    thread.switchStyle(m_style.get(), 3);
    QTRY_COMPARE(passes(QStringLiteral("style")), 2);
    thread.resetStyle(4);
    QTRY_COMPARE(passes(QStringLiteral("style")), 3);
    QCOMPARE(thread.getTileVersion(), 4);

    // A style deleted after it was switched to counts as none on reset and
    // compares as null, so that a switch to no style hands nothing over.
    auto doomed = std::make_unique<MapStyleObject>(7, QStringLiteral("/styles/doomed.xml"));
    thread.switchStyle(doomed.get(), 5);
    QTRY_COMPARE(passes(QStringLiteral("style /styles/doomed.xml")), 1);
    doomed.reset();
    thread.resetStyle(6);
    QTRY_COMPARE(thread.handedOver().last(), QStringLiteral("no style"));
    const int handed = thread.handedOver().size();
    thread.switchMap(otherMap.get(), nullptr, 7, {});
    QTRY_COMPARE(thread.handedOver().size(), handed + 1);
    QVERIFY(thread.handedOver().last().startsWith(QLatin1String("map ")));
}

void TestTileProviderThread::jobsOfAnOldVersionFinishWithoutData()
{
    GatedTileThread thread(m_settings);
    ReplyFactory replies;
    GenericGeoTiledMapReply *inProgress = startHeldTile(thread, replies);
    QVERIFY(inProgress);
    GenericGeoTiledMapReply *queuedOld = replies.make(2, 0, 5, 1);
    thread.addJob(queuedOld);
    thread.updateTileVersion(2);
    GenericGeoTiledMapReply *current = replies.make(3, 0, 5, 2);
    thread.addJob(current);
    thread.gate.release(3);
    QVERIFY(replies.waitAllFinished());

    // The tile already being made was of the version noted when it was taken.
    QCOMPARE(outcomeOf(inProgress), Outcome::Data);
    QCOMPARE(outcomeOf(queuedOld), Outcome::NoData);
    QCOMPARE(outcomeOf(current), Outcome::Data);
    QCOMPARE(thread.started.load(), 2);
    QCOMPARE(replies.queue.count(), 0);
}

void TestTileProviderThread::cancelAbortsQueuedRepliesOnly()
{
    GatedTileThread thread(m_settings);
    ReplyFactory replies;
    GenericGeoTiledMapReply *inProgress = startHeldTile(thread, replies);
    QVERIFY(inProgress);
    GenericGeoTiledMapReply *queued = replies.make(2, 0, 5, 1);
    GenericGeoTiledMapReply *alreadyFinished = replies.make(3, 0, 5, 1);
    thread.addJob(queued);
    thread.addJob(alreadyFinished);
    alreadyFinished->slot_imageData("kept");
    QSignalSpy finishedAgain(alreadyFinished, &QGeoTiledMapReply::finished);

    thread.cancelAllJobs();
    QCOMPARE(outcomeOf(queued), Outcome::NoData);
    QCOMPARE(finishedAgain.count(), 0);
    QCOMPARE(alreadyFinished->mapImageData(), QByteArray("kept"));
    QVERIFY(!inProgress->isFinished());

    thread.gate.release();
    QVERIFY(replies.waitAllFinished());
    QCOMPARE(inProgress->mapImageData(), QByteArray("1"));
    QCOMPARE(replies.queue.count(), 0);
}

void TestTileProviderThread::replyDeletedDuringItsTileGetsNoAnswer()
{
    GatedTileThread thread(m_settings);
    ReplyFactory replies;
    QVERIFY(startHeldTile(thread, replies));
    delete replies.replies.first().data();
    GenericGeoTiledMapReply *next = replies.make(2, 0, 5, 1);
    thread.addJob(next);
    thread.gate.release(2);
    QVERIFY(replies.waitAllFinished());
    QCOMPARE(next->mapImageData(), QByteArray("2"));
}

void TestTileProviderThread::destructionAnswersEveryJob()
{
    ReplyFactory replies;
    auto thread = std::make_unique<GatedTileThread>(m_settings);
    GenericGeoTiledMapReply *inProgress = startHeldTile(*thread, replies);
    QVERIFY(inProgress);
    GenericGeoTiledMapReply *queued = replies.make(2, 0, 5, 1);
    thread->addJob(queued);

    // The tile in progress ends while the destructor waits for the worker.
    JoiningThread opener([gate = &thread->gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate->release(10);
    });
    thread.reset();
    opener.join();

    // Both answered by the time the destructor returns: no reply is left waiting.
    QCOMPARE(outcomeOf(inProgress), Outcome::Data);
    QCOMPARE(outcomeOf(queued), Outcome::NoData);
    QCOMPARE(replies.queue.count(), 0);
}

void TestTileProviderThread::destructionOfAnIdleThread()
{
    ReplyFactory replies;
    {
        GatedTileThread neverStarted(m_settings);
    }
    auto sleeping = std::make_unique<GatedTileThread>(m_settings);
    sleeping->switchMap(m_map.get(), m_style.get(), 1, {});
    GenericGeoTiledMapReply *served = replies.make(1, 0, 5, 1);
    sleeping->addJob(served);
    QVERIFY(replies.waitAllFinished());
    // Lets the worker fall asleep; the result does not depend on it.
    QTest::qWait(20);
    sleeping.reset();
    QCOMPARE(served->mapImageData(), QByteArray("1"));
}

QTEST_GUILESS_MAIN(TestTileProviderThread)
#include "tst_tileproviderthread.moc"
