// Another program's lock on the application database and the threads of the
// program, on a real file held by a real sqlite3 process. A write of another
// thread that waits for the lock does not keep the window's thread (the one
// the manager lives on) off the manager: its reads answer, its writes fail
// after their own short wait, and the other thread's write is stored once
// the lock ends within its wait. A write that waits fails after the wait of
// its thread, not another's. Writes that must not wait (a stream's) never
// block, not even when another thread has the manager. A write whose commit
// waits for a reader runs again whole and leaves each row once, with each
// record holding its own row id.

#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "JoiningThread.h"
#include "ThreadCpuTime.h"

#include <BackgroundDownloadItem.h>
#include <DatabaseManager.h>
#include <DatabaseParameterInterface.h>
#include <GenericDBCategory.h>
#include <GpsTrack.h>
#include <MapFileObject.h>
#include <MapStyleObject.h>
#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

using DatabaseTestSupport::OptionOwner;
using namespace std::chrono_literals;

namespace {

/// What one call cost the calling thread, in milliseconds.
struct Cost
{
    /// From its start to its end, on the wall clock.
    qint64 elapsed = 0;
    /// The part in which the thread waited by its own choice (asleep, for a
    /// lock): not on a processor and not waiting for one, so that a busy
    /// machine does not add to it. The whole time where the system does not count.
    qint64 waited = 0;
};

Cost costOf(const std::function<void()> &call)
{
    const ThreadSchedule before = currentThreadSchedule();
    QElapsedTimer wall;
    wall.start();
    call();
    const qint64 elapsed = wall.nsecsElapsed();
    const ThreadSchedule after = currentThreadSchedule();
    const qint64 busy = (after.onCpu - before.onCpu) + (after.waitingForCpu - before.waitingForCpu);
    return {elapsed / 1000000, qMax<qint64>(0, elapsed - busy) / 1000000};
}

/// The waits of these tests: the other threads' long enough that a wait for them shows.
constexpr std::chrono::milliseconds runningWait = 6s;
constexpr std::chrono::milliseconds windowWait = 300ms;
/// What an operation of the window's thread may wait at most here, an attempt's slice past its wait included.
constexpr qint64 windowBound = 1000;

/// A new track with one segment of @p count points, not stored.
std::unique_ptr<GpsTrack> newTrack(const QString &name, int count)
{
    auto track = std::make_unique<GpsTrack>(1700000000000, name);
    track->appendNewSegment();
    for (int i = 0; i < count; ++i)
        track->segments.last()->points.append(new TrackPoint(48.2 + i * 0.001, 16.37, 0, 1700000000000 + i * 1000,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
    return track;
}

} // namespace

class TestDatabaseLockWaits : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;

    QString path() const { return m_manager->databaseFilePath(); }
    QStringList rows(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(path(), sql); }
    int count(const QString &sql) const { return rows(sql).value(0, QStringLiteral("-1")).toInt(); }

private Q_SLOTS:
    void init()
    {
        // Every commit waits for the disk: a memory-backed folder keeps the test quick where there is one.
        const QString shm = QStringLiteral("/dev/shm");
        m_dir = std::make_unique<QTemporaryDir>(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/ombrelin-XXXXXX")
                                                                             : QDir::tempPath() + QStringLiteral("/ombrelin-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_manager = std::make_unique<DatabaseManager>(m_dir->path());
    }

    void cleanup()
    {
        m_manager.reset();
        m_dir.reset();
    }

    void aWriteWaitingElsewhereLeavesTheWindowThreadTheManager()
    {
        const LockWaitsForTest waits(runningWait, 30s, windowWait);
        OptionOwner stored(QStringLiteral("stored"));
        stored.options.insert(QStringLiteral("colour"), QStringLiteral("red"));
        QVERIFY(m_manager->addDatabaseParameterItem(&stored));

        auto held = std::make_unique<HeldDatabase>(path());
        QVERIFY(held->isHeld());
        OptionOwner waiting(QStringLiteral("waiting"));
        waiting.options.insert(QStringLiteral("size"), QStringLiteral("large"));
        std::atomic<bool> waitingStored{false};
        std::atomic<bool> waitingDone{false};
        JoiningThread other([&] {
            waitingStored = m_manager->addDatabaseParameterItem(&waiting);
            waitingDone = true;
        });

        // Meanwhile the window's thread reads and writes, again and again, each within its own wait.
        QElapsedTimer meanwhile;
        meanwhile.start();
        int rounds = 0;
        while (meanwhile.elapsed() < 1500) {
            OptionOwner reader(QStringLiteral("stored"));
            bool read = false;
            const Cost reading = costOf([&] { read = m_manager->fillDatabaseParameterItem(&reader); });
            QVERIFY(read);
            QCOMPARE(reader.options, stored.options);
            QVERIFY2(reading.waited < windowBound, qPrintable(QStringLiteral("a read waited %1 ms").arg(reading.waited)));

            OptionOwner refused(QStringLiteral("refused"));
            refused.options.insert(QStringLiteral("shape"), QStringLiteral("round"));
            bool written = true;
            const Cost writing = costOf([&] { written = m_manager->addDatabaseParameterItem(&refused); });
            QVERIFY(!written);
            QVERIFY2(writing.waited < windowBound, qPrintable(QStringLiteral("a write waited %1 ms").arg(writing.waited)));
            ++rounds;
        }
        QVERIFY(rounds >= 2);
        QVERIFY(!waitingDone);

        // Once the other program lets go, within the other thread's wait, its write is stored.
        held.reset();
        other.join();
        QVERIFY(waitingStored);
        QCOMPARE(rows(QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_hash = %1").arg(waiting.hash())),
                 QStringList{QStringLiteral("large")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS")), 2);
    }

    void aWriteFailsAfterTheWaitOfItsThread_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("windowThread");
        for (const char *operation : {"options", "map", "whole track", "category"}) {
            QTest::addRow("%s on the window's thread", operation) << QString::fromLatin1(operation) << true;
            QTest::addRow("%s on another thread", operation) << QString::fromLatin1(operation) << false;
        }
    }

    void aWriteFailsAfterTheWaitOfItsThread()
    {
        QFETCH(QString, operation);
        QFETCH(bool, windowThread);
        // The other threads wait a little longer than the window's, here: that each waits its own shows either way.
        const std::chrono::milliseconds otherWait = 1200ms;
        const LockWaitsForTest waits(otherWait, 30s, windowWait);
        OptionOwner owner(QStringLiteral("owner"));
        owner.options.insert(QStringLiteral("key"), QStringLiteral("value"));
        MapFileObject map(-1, MapFileObject::MapType_Online);
        map.set_name(QStringLiteral("Held map"));
        const std::unique_ptr<GpsTrack> track = newTrack(QStringLiteral("Held track"), 3);
        GenericDBCategory category(QStringLiteral("Held category"), QStringLiteral("qrc:/caticons/other.png"));
        const QHash<QString, std::function<bool()>> writes{
            {QStringLiteral("options"), [&] { return m_manager->addDatabaseParameterItem(&owner); }},
            {QStringLiteral("map"), [&] { return m_manager->addMap(&map); }},
            {QStringLiteral("whole track"), [&] { return m_manager->fullAddTrack(track.get()); }},
            {QStringLiteral("category"),
             [&] { return m_manager->addGenericCategory(&category, DatabaseManager::CategoryTrack); }},
        };
        const std::function<bool()> write = writes.value(operation);
        QVERIFY(write);

        HeldDatabase held(path());
        QVERIFY(held.isHeld());
        bool written = true;
        Cost cost;
        if (windowThread) {
            cost = costOf([&] { written = write(); });
        } else {
            JoiningThread other([&] { cost = costOf([&] { written = write(); }); });
            other.join();
        }
        QVERIFY(!written);
        const std::chrono::milliseconds expected = windowThread ? windowWait : otherWait;
        // It waits as long as its thread may, not shorter, on any machine; not much longer, on its own clock.
        QVERIFY2(cost.elapsed >= expected.count(), qPrintable(QStringLiteral("failed after %1 ms").arg(cost.elapsed)));
        QVERIFY2(cost.waited < expected.count() + 700,
                 qPrintable(QStringLiteral("waited %1 ms for a wait of %2 ms").arg(cost.waited).arg(expected.count())));
        // Nothing of it is stored, and no record holds a row id.
        QVERIFY(held.release());
        QCOMPARE(map.dbRowId(), qlonglong(-1));
        QCOMPARE(track->dbRowId(), qlonglong(-1));
        QCOMPARE(category.dbRowId(), qlonglong(-1));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS")), 0);
    }

    void aWriteWithoutWaitingNeverBlocks_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::newRow("another program holds the lock") << QStringLiteral("lock");
        QTest::newRow("another thread works on the manager") << QStringLiteral("thread");
    }

    void aWriteWithoutWaitingNeverBlocks()
    {
        QFETCH(QString, busy);
        const LockWaitsForTest waits(runningWait, 30s, windowWait);
        std::unique_ptr<HeldDatabase> held;
        std::atomic<bool> otherDone{false};
        JoiningThread other;
        const std::unique_ptr<GpsTrack> big = newTrack(QStringLiteral("Big"), 0);
        if (busy == QLatin1String("lock")) {
            held = std::make_unique<HeldDatabase>(path());
            QVERIFY(held->isHeld());
        } else {
            // Work of some seconds with the mutex held: many points in one transaction.
            for (int i = 0; i < 300000; ++i)
                big->segments.last()->points.append(new TrackPoint(i * 1e-6, 0, 0, i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
            other = JoiningThread([&] {
                m_manager->fullAddTrack(big.get());
                otherDone = true;
            });
        }

        MapFileObject map(-1, MapFileObject::MapType_Online);
        map.set_name(QStringLiteral("Shown map"));
        int refusals = 0;
        qint64 longest = 0;
        QElapsedTimer meanwhile;
        meanwhile.start();
        // Until a good many have met the busy database, or the other thread's work is done.
        while (refusals < 20 && !otherDone && meanwhile.elapsed() < BusyMachine::TimeoutMs) {
            bool written = false;
            bool metBusy = false;
            const Cost cost = costOf([&] {
                DatabaseManager::WithoutWaiting scope;
                written = m_manager->addMap(&map);
                metBusy = scope.metBusyDatabase();
            });
            longest = qMax(longest, cost.waited);
            if (!written) {
                QVERIFY(metBusy);
                ++refusals;
            }
        }
        QVERIFY2(longest < 100, qPrintable(QStringLiteral("a write without waiting waited %1 ms").arg(longest)));
        QVERIFY(refusals > 0);
        other.join();
        held.reset();

        // Once free, the same write goes through at once.
        DatabaseManager::WithoutWaiting scope;
        QVERIFY(m_manager->addMap(&map));
        QVERIFY(!scope.metBusyDatabase());
        QCOMPARE(rows(QStringLiteral("SELECT map_name FROM MAPS WHERE map_id = %1").arg(map.dbRowId())),
                 QStringList{QStringLiteral("Shown map")});
    }

    void aWriteRunAgainLeavesEachRowOnce_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"points", "whole track", "styles", "categories", "download", "options"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void aWriteRunAgainLeavesEachRowOnce()
    {
        QFETCH(QString, operation);
        const LockWaitsForTest waits(runningWait, 30s, windowWait);
        // Two threads store two records each of the same kind while a reader keeps every commit
        // waiting: each thread's write runs again, and the one that commits second finds the
        // other's rows where its own earlier attempts had put theirs.
        struct Records
        {
            std::unique_ptr<GpsTrack> track;
            std::unique_ptr<MapStyleObject> styles[2];
            std::unique_ptr<GenericDBCategory> categories[2];
            std::unique_ptr<BackgroundDownloadItem> download;
            std::unique_ptr<OptionOwner> owner;
        };
        Records records[2];
        std::unique_ptr<GpsTrack> stored = newTrack(QStringLiteral("Stored"), 0);
        QVERIFY(m_manager->fullAddTrack(stored.get()));
        const qint64 segmentId = stored->segments.last()->id;
        for (int t = 0; t < 2; ++t) {
            Records &r = records[t];
            r.track = newTrack(QStringLiteral("Track %1").arg(t), 3);
            for (int i = 0; i < 2; ++i) {
                r.styles[i] = std::make_unique<MapStyleObject>(-1, QStringLiteral("style-%1-%2.xml").arg(t).arg(i), 0,
                                                               MapFileObject::MapType_Mapsforge,
                                                               QStringLiteral("Style %1 %2").arg(t).arg(i), QString());
                r.categories[i] = std::make_unique<GenericDBCategory>(QStringLiteral("Category %1 %2").arg(t).arg(i),
                                                                      QStringLiteral("qrc:/caticons/other.png"));
            }
            r.download = std::make_unique<BackgroundDownloadItem>(
                QStringLiteral("http://127.0.0.1:9/%1.map").arg(t), QStringLiteral("/tmp/%1.map").arg(t), 10, 0,
                BackgroundDownloadItem::State_WaitingForDownload, BackgroundDownloadItem::Type_Map, -1);
            r.owner = std::make_unique<OptionOwner>(QStringLiteral("owner %1").arg(t));
            r.owner->options = {{QStringLiteral("a"), QString::number(t)}, {QStringLiteral("b"), QString::number(t)}};
        }
        const auto write = [&](Records &r) {
            if (operation == QLatin1String("points"))
                return m_manager->addTrackPoints(r.track->segments.last()->points, segmentId);
            if (operation == QLatin1String("whole track"))
                return m_manager->fullAddTrack(r.track.get());
            if (operation == QLatin1String("styles"))
                return m_manager->addMapStyles({r.styles[0].get(), r.styles[1].get()});
            if (operation == QLatin1String("categories"))
                return m_manager->addGenericCategory(r.categories[0].get(), DatabaseManager::CategoryTrack)
                    && m_manager->addGenericCategory(r.categories[1].get(), DatabaseManager::CategoryTrack);
            if (operation == QLatin1String("download"))
                return m_manager->addDownloadItem(r.download.get());
            return m_manager->addDatabaseParameterItem(r.owner.get());
        };

        {
            HeldDatabase reader(path(), 800ms, HeldDatabase::Hold::Reading);
            QVERIFY(reader.isHeld());
            bool written[2] = {false, false};
            JoiningThread threads[2];
            for (int t = 0; t < 2; ++t)
                threads[t] = JoiningThread([&, t] { written[t] = write(records[t]); });
            for (JoiningThread &thread : threads)
                thread.join();
            QVERIFY(written[0] && written[1]);
            QVERIFY(reader.waitForEnd(BusyMachine::TimeoutMs));
        }

        // Each record once, under the row id the record holds.
        for (int t = 0; t < 2; ++t) {
            const Records &r = records[t];
            if (operation == QLatin1String("points") || operation == QLatin1String("whole track")) {
                for (const TrackPoint *point : r.track->segments.last()->points) {
                    QVERIFY(point->id > 0);
                    QCOMPARE(rows(QStringLiteral("SELECT tp_time FROM TRACK_POINT WHERE tp_id = %1").arg(point->id)),
                             QStringList{QString::number(point->time)});
                }
            }
            if (operation == QLatin1String("whole track")) {
                QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(r.track->dbRowId())),
                         QStringList{r.track->name()});
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT WHERE segment_id = %1 AND track_id = %2")
                                   .arg(r.track->segments.last()->id)
                                   .arg(r.track->dbRowId())),
                         1);
            }
            for (int i = 0; operation == QLatin1String("styles") && i < 2; ++i)
                QCOMPARE(rows(QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_id = %1").arg(r.styles[i]->dbRowId())),
                         QStringList{r.styles[i]->name()});
            for (int i = 0; operation == QLatin1String("categories") && i < 2; ++i)
                QCOMPARE(rows(QStringLiteral("SELECT cat_name FROM GENERIC_CATEGORY WHERE wp_cat_id = %1")
                                  .arg(r.categories[i]->dbRowId())),
                         QStringList{r.categories[i]->name()});
            if (operation == QLatin1String("download"))
                QCOMPARE(rows(QStringLiteral("SELECT dl_url FROM DOWNLOAD_QUEUE WHERE dl_id = %1").arg(r.download->dbRowId())),
                         QStringList{r.download->url()});
        }
        const QHash<QString, QPair<QString, int>> counts{
            {QStringLiteral("points"), {QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT"), 6}},
            {QStringLiteral("whole track"), {QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT"), 6}},
            {QStringLiteral("styles"), {QStringLiteral("SELECT COUNT(*) FROM MAPSTYLES WHERE style_name LIKE 'Style %'"), 4}},
            {QStringLiteral("categories"),
             {QStringLiteral("SELECT COUNT(*) FROM GENERIC_CATEGORY WHERE cat_name LIKE 'Category %'"), 4}},
            {QStringLiteral("download"), {QStringLiteral("SELECT COUNT(*) FROM DOWNLOAD_QUEUE"), 2}},
            {QStringLiteral("options"), {QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS"), 4}},
        };
        QCOMPARE(count(counts.value(operation).first), counts.value(operation).second);
        if (operation == QLatin1String("whole track"))
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), 3);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLockWaits)
#include "tst_databaselockwaits.moc"
