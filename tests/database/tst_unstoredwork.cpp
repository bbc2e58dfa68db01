// The file of work the database had not taken, on real files and a real
// database, read back with the sqlite3 program: what a run kept is stored by
// the next one exactly once, also when the database had in fact taken part of
// it before the run was killed; a record torn by a kill is dropped and nothing
// else; the file is the user's alone, grows no bigger than its bound, goes
// once all it holds is stored, and a file of that name that is not ours is
// neither used nor removed. While another program holds the database (a real
// sqlite3 process), the kept work waits in the file.

#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "UnstoredWorkFrames.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <UnstoredWork.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// No translation is loaded here: the texts read as the sources have them.

TrackPoint *pointAt(int step)
{
    return new TrackPoint(47.0 + step * 0.001, 8.0, 400, 1'700'000'000'000 + step * 60'000, 0, 0, step ? 111.2f : 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
}

} // namespace

class TestUnstoredWork : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_database;
    std::unique_ptr<DatabaseManager> m_manager;
    std::unique_ptr<GpsTrack> m_track;

    QStringList rows(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(m_database, sql); }
    QString unstored() const { return m_database + QStringLiteral("-unstored"); }

    /// A recording's track with @p points points, stored.
    void storeRecording(int points)
    {
        m_track = std::make_unique<GpsTrack>(0, QStringLiteral("Walk"));
        m_track->appendNewSegment();
        for (int step = 0; step < points; ++step)
            m_track->segments.last()->points.append(pointAt(step));
        m_track->set_distance(111.2f * qMax(0, points - 1));
        m_track->set_duration(60'000 * qMax(0, points - 1));
        QVERIFY(m_manager->fullAddTrack(m_track.get()));
    }

    /// Records @p count more points into the track, kept as refused.
    void keepRecorded(int count)
    {
        TrackSegment *segment = m_track->segments.last();
        for (int i = 0; i < count; ++i) {
            const int step = segment->points.size();
            segment->points.append(pointAt(step));
            m_track->set_distance(m_track->distance() + 111.2f);
            m_track->set_duration(m_track->duration() + 60'000);
            QVERIFY(m_manager->unstoredWork().keepPoints(*m_track, *segment, {segment->points.last()}));
        }
    }

    /// The program ends (or is killed): a new start opens the same database.
    void startAgain()
    {
        m_track.reset();
        m_manager = std::make_unique<DatabaseManager>(m_folder.path());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        QFile::remove(m_folder.filePath(QStringLiteral("maindb.sqlite")));
        QFile::remove(m_folder.filePath(QStringLiteral("maindb.sqlite-unstored")));
        m_manager = std::make_unique<DatabaseManager>(m_folder.path());
        m_database = m_manager->databaseFilePath();
    }

    void cleanup()
    {
        m_track.reset();
        m_manager.reset();
    }

    void keptPointsAreStoredByTheNextStartOnce()
    {
        storeRecording(2);
        const qint64 id = m_track->dbRowId();
        keepRecorded(3);
        QCOMPARE(QFileInfo(unstored()).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // The database had taken the first of them before the program was killed.
        TrackSegment *segment = m_track->segments.last();
        const qint64 segmentId = segment->id;
        const TrackPoint *taken = segment->points.at(2);
        DatabaseTestSupport::execute(m_database,
                                     QStringLiteral("INSERT INTO TRACK_POINT (segment_id, tp_lat, tp_lon, tp_time) "
                                                    "VALUES (%1, %2, %3, %4)")
                                         .arg(segmentId)
                                         .arg(taken->latitude, 0, 'g', 17)
                                         .arg(taken->longitude, 0, 'g', 17)
                                         .arg(taken->time));

        startAgain();
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCOMPARE(work.stored, QStringList{QStringLiteral("2 recorded point(s) of the track \"Walk\"")});
        QVERIFY(work.waiting.isEmpty());
        QVERIFY(!QFile::exists(unstored()));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT WHERE segment_id = %1").arg(segmentId)),
                 QStringList{QStringLiteral("5")});
        QCOMPARE(rows(QStringLiteral("SELECT track_duration FROM TRACKS WHERE track_id = %1").arg(id)),
                 QStringList{QStringLiteral("240000")});

        // Nothing is left for a later start.
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().stored.isEmpty());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT WHERE segment_id = %1").arg(segmentId)),
                 QStringList{QStringLiteral("5")});
    }

    void aKeptTrackStoredTwiceIsStoredOnce_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("a stored track") << true;
        QTest::newRow("a new track (a route)") << false;
    }

    void aKeptTrackStoredTwiceIsStoredOnce()
    {
        QFETCH(bool, stored);
        if (stored) {
            storeRecording(2);
            m_track->segments.last()->points.append(pointAt(2));
            m_track->appendNewSegment();
            m_track->segments.last()->points.append(pointAt(3));
        } else {
            m_track = std::make_unique<GpsTrack>(1'700'000'000'000, QStringLiteral("Route"));
            m_track->appendNewSegment();
            for (int step = 0; step < 4; ++step)
                m_track->segments.last()->points.append(pointAt(step));
        }
        QVERIFY(m_manager->unstoredWork().keepTrack(*m_track, QStringLiteral("the track")));
        const QByteArray kept = [this] {
            QFile file(unstored());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QString name = m_track->name();

        // Stored by the next start; a run killed before it noted so stores it again.
        for (int start = 0; start < 2; ++start) {
            startAgain();
            const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
            QCOMPARE(work.stored, start == 0 || stored ? QStringList{QStringLiteral("the track")} : QStringList());
            QVERIFY(!QFile::exists(unstored()));
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_name = '%1'").arg(name)),
                     QStringList{QStringLiteral("1")});
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                         "JOIN TRACKS USING (track_id) WHERE track_name = '%1'")
                              .arg(name)),
                     QStringList{QStringLiteral("4")});
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT JOIN TRACKS USING (track_id) "
                                         "WHERE track_name = '%1'")
                              .arg(name)),
                     QStringList{stored ? QStringLiteral("2") : QStringLiteral("1")});
            QFile file(unstored());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
    }

    void aTornRecordIsDroppedAndNothingElse()
    {
        storeRecording(1);
        keepRecorded(2);
        QFile file(unstored());
        const qint64 whole = file.size();
        keepRecorded(1);
        // Killed in the middle of the write of the last record.
        QVERIFY(file.resize(file.size() - 7));
        startAgain();
        QCOMPARE(QFileInfo(unstored()).size(), whole);
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCOMPARE(work.stored, QStringList{QStringLiteral("2 recorded point(s) of the track \"Walk\"")});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), QStringList{QStringLiteral("3")});
    }

    void workTheDatabaseTakesLeavesNoFile()
    {
        storeRecording(1);
        keepRecorded(2);
        QVERIFY(QFile::exists(unstored()));
        QVERIFY(m_manager->storeRecordedPoints(m_track.get()));
        QVERIFY(!QFile::exists(unstored()));
        QVERIFY(m_manager->unstoredWork().keepTrack(*m_track, QStringLiteral("the track")));
        QVERIFY(m_manager->fullAddTrack(m_track.get()));
        QVERIFY(!QFile::exists(unstored()));
        keepRecorded(1);
        QVERIFY(m_manager->fullDeleteTracks({m_track->dbRowId()}));
        QVERIFY(!QFile::exists(unstored()));
    }

    void keptWorkWaitsWhileTheDatabaseIsHeld()
    {
        storeRecording(1);
        keepRecorded(2);
        startAgain();
        {
            HeldDatabase held(m_database);
            QVERIFY(held.isHeld());
            const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
            QVERIFY(work.stored.isEmpty());
            QCOMPARE(work.waiting, QStringList{QStringLiteral("the recorded points of the track \"Walk\"")});
            QVERIFY(QFile::exists(unstored()));
        }
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCOMPARE(work.stored, QStringList{QStringLiteral("2 recorded point(s) of the track \"Walk\"")});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), QStringList{QStringLiteral("3")});
        QVERIFY(!QFile::exists(unstored()));
    }

    void theFileStaysWithinItsBound()
    {
        storeRecording(1);
        keepRecorded(1);
        const qint64 before = QFileInfo(unstored()).size();
        // A track too big to keep is refused whole; what was kept stays as it was, and so does what comes next.
        GpsTrack huge(0, QStringLiteral("Huge"));
        huge.appendNewSegment();
        const int points = int(UnstoredWork::maxFileBytes / 100);
        for (int step = 0; step < points; ++step)
            huge.segments.last()->points.append(pointAt(step));
        QVERIFY(!m_manager->unstoredWork().keepTrack(huge, QStringLiteral("the huge track")));
        QCOMPARE(QFileInfo(unstored()).size(), before);
        keepRecorded(1);
        QVERIFY(QFileInfo(unstored()).size() > before);
        QVERIFY(QFileInfo(unstored()).size() <= UnstoredWork::maxFileBytes);
        startAgain();
        QCOMPARE(m_manager->storeUnstoredWork().stored, QStringList{QStringLiteral("2 recorded point(s) of the track \"Walk\"")});
    }

    void aRecordThatDoesNotReadIsNamedAndTheRestIsStored_data()
    {
        QTest::addColumn<int>("body");       // the record crafted: 2 a mark of stored ones, 3 points, 4 a track
        QTest::addColumn<bool>("name");      // its name's length crafted, not a list's count
        QTest::addColumn<QString>("warning"); // what the log says of it
        QTest::addColumn<QString>("named");   // what the start tells of it; empty: nothing, it is no work of the user's
        QTest::addColumn<int>("walkPoints");  // the points of the recorded track stored then
        QTest::addColumn<bool>("route");      // the route stored
        QTest::newRow("points counting 0x10000000")
            << 3 << false << QStringLiteral("^Kept points of an earlier run do not read: they are dropped\\.$")
            << QStringLiteral("the recorded points of the track \"Walk\"") << 2 << true;
        // The points it marked are stored again, which finds those the database has.
        QTest::newRow("a mark of stored records counting 0x10000000 numbers")
            << 2 << false << QStringLiteral("^A mark of stored work that does not read is skipped in ") << QString() << 4
            << true;
        QTest::newRow("a track counting 0x10000000 deleted points")
            << 4 << false << QStringLiteral("^A kept track of an earlier run does not read: it is dropped\\.$")
            << QStringLiteral("the route \"Route\"") << 3 << false;
        QTest::newRow("a track whose name is 0x10000000 bytes long")
            << 4 << true << QStringLiteral("^A record of unstored work that does not read is skipped: 5 ")
            << QStringLiteral("a record that does not read") << 3 << false;
    }

    void aRecordThatDoesNotReadIsNamedAndTheRestIsStored()
    {
        QFETCH(int, body);
        QFETCH(bool, name);
        QFETCH(QString, warning);
        QFETCH(QString, named);
        QFETCH(int, walkPoints);
        QFETCH(bool, route);
        storeRecording(2);
        const qint64 segmentId = m_track->segments.last()->id;
        QVERIFY(m_manager->unstoredWork().keepNote(QStringLiteral("Deleting tracks")));
        keepRecorded(1);
        // A mark: the database took those points after all.
        m_manager->unstoredWork().pointsStored(*m_track);
        keepRecorded(1);
        GpsTrack drawn(1'700'000'000'000, QStringLiteral("Route"));
        drawn.appendNewSegment();
        drawn.segments.last()->points << pointAt(10) << pointAt(11);
        drawn.deletedTrackPoints << pointAt(12);
        drawn.deletedTrackPoints.last()->id = 4'000'001;
        QVERIFY(m_manager->unstoredWork().keepTrack(drawn, QStringLiteral("the route \"Route\"")));
        const TrackPoint *last = m_track->segments.last()->points.last();
        QByteArray pattern;
        QDataStream stream(&pattern, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_15);
        if (body == 2)
            stream << quint32(1) << quint64(2);
        else if (body == 3)
            stream << quint32(1) << last->latitude;
        else if (!name)
            stream << quint32(1) << qint64(4'000'001);
        else
            stream << QStringLiteral("the route \"Route\"");
        qDeleteAll(drawn.deletedTrackPoints);
        drawn.deletedTrackPoints.clear();
        m_track.reset();
        m_manager.reset();

        // Whole records, as the program frames them, with one count that the rest of the record cannot hold.
        QFile file(unstored());
        QVERIFY(file.open(QIODevice::ReadOnly));
        UnstoredWorkFrames frames = UnstoredWorkFrames::of(file.readAll());
        file.close();
        // The note, points, the mark of their store, points, the route.
        QCOMPARE(frames.bodies.size(), 5);
        const int at = frames.bodies.at(body).indexOf(pattern);
        QVERIFY(at > 0);
        qToBigEndian<quint32>(0x10000000u, frames.bodies[body].data() + at);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(frames.bytes()), qint64(frames.bytes().size()));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

        // The program starts, names what does not read and stores the rest.
        m_manager = std::make_unique<DatabaseManager>(m_folder.path());
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCOMPARE(work.unreadable, named.isEmpty() ? QStringList() : QStringList{named});
        QCOMPARE(work.notDone, QStringList{QStringLiteral("Deleting tracks")});
        QVERIFY(work.waiting.isEmpty());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT WHERE segment_id = %1").arg(segmentId)),
                 QStringList{QString::number(walkPoints)});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_name = 'Route'")),
                 QStringList{route ? QStringLiteral("1") : QStringLiteral("0")});
        QVERIFY(!QFile::exists(unstored()));
        // Told once.
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().unreadable.isEmpty());
    }

    void aNoteIsToldOnce()
    {
        QVERIFY(m_manager->unstoredWork().keepNote(QStringLiteral("Deleting tracks")));
        startAgain();
        QCOMPARE(m_manager->storeUnstoredWork().notDone, QStringList{QStringLiteral("Deleting tracks")});
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().notDone.isEmpty());
    }

    void aFileThatIsNotOursIsLeftAlone_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file of the user's") << false;
        QTest::newRow("a link to one") << true;
    }

    void aFileThatIsNotOursIsLeftAlone()
    {
        QFETCH(bool, link);
        const QString own = link ? m_folder.filePath(QStringLiteral("notes.txt")) : unstored();
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my own notes\n");
        file.close();
        if (link)
            QVERIFY(QFile::link(own, unstored()));
        startAgain();
        storeRecording(1);
        TrackSegment *segment = m_track->segments.last();
        segment->points.append(pointAt(1));
        QVERIFY(!m_manager->unstoredWork().keepPoints(*m_track, *segment, {segment->points.last()}));
        QVERIFY(m_manager->storeUnstoredWork().stored.isEmpty());
        startAgain();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("my own notes\n"));
        QVERIFY(QFileInfo(unstored()).exists() || QFileInfo(unstored()).isSymLink());
        QFile::remove(unstored());
        QFile::remove(own);
    }
};

QTEST_GUILESS_MAIN(TestUnstoredWork)
#include "tst_unstoredwork.moc"
