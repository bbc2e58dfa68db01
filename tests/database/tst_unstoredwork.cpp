// The file of work the database had not taken, on real files and a real
// database, read back with the sqlite3 program: what a run kept is stored by
// the next one exactly once, also when the database had in fact taken part of
// it before the run was killed; a record torn by a kill is dropped and nothing
// else; the file is the user's alone, grows no bigger than its bound, goes
// once all it holds is stored, and a file of that name that is not ours is
// neither used nor removed. While another program holds the database (a real
// sqlite3 process), the kept work waits in the file.

#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "ThreadSafeMessages.h"
#include "UnstoredWorkFrames.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <KeptTrackData.h>
#include <NamedWork.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>
#include <UnstoredWork.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// No translation is loaded here: the texts read as the sources have them.

TrackPoint *pointAt(int step)
{
    return new TrackPoint(47.0 + step * 0.001, 8.0, 400, 1'700'000'000'000 + step * 60'000, 0, 0, step ? 111.2f : 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
}

/// German for the few texts the tests keep, as the catalogue of a German start gives them.
class GermanTexts : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QString text = QString::fromLatin1(context) + QLatin1Char('/') + QString::fromUtf8(source);
        if (text == QLatin1String("GlobalMapHandler/the view of the map"))
            return QStringLiteral("die Kartenansicht");
        if (text == QLatin1String("GlobalMapHandler/the changes of the track \"%1\""))
            return QStringLiteral("die \u00c4nderungen des Tracks \u201e%1\u201c");
        if (text == QLatin1String("UnstoredWork/the recorded points of the track \"%1\""))
            return QStringLiteral("die aufgezeichneten Punkte des Tracks \u201e%1\u201c");
        return QString();
    }

    bool isEmpty() const override { return false; }
};

/// The English of the count of points stored, as the catalogue of an English start gives it.
class EnglishTexts : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int n) const override
    {
        const QString text = QString::fromLatin1(context) + QLatin1Char('/') + QString::fromUtf8(source);
        if (text == QLatin1String("UnstoredWork/%Ln recorded point(s) of the track \"%1\""))
            return n == 1 ? QStringLiteral("%Ln recorded point of the track \"%1\"")
                          : QStringLiteral("%Ln recorded points of the track \"%1\"");
        return QString();
    }

    bool isEmpty() const override { return false; }
};

/// The points a recording held away from the database keeps, a record each, as a run killed then leaves them.
constexpr int longRecording = 1011;

/// The record @p body as the file frames it: its length, the first bytes of its MD5, itself.
QByteArray framed(const QByteArray &body)
{
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), length.data());
    return length + QCryptographicHash::hash(body, QCryptographicHash::Md5).left(8) + body;
}

const NamedWork mapView("GlobalMapHandler", "the view of the map");

NamedWork changesOf(const QString &name)
{
    return NamedWork("GlobalMapHandler", "the changes of the track \"%1\"", {name});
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
        // Whatever a failed test left under the names of the files of unstored work.
        for (const QString &name : {QStringLiteral("maindb.sqlite-unstored"), QStringLiteral("maindb.sqlite-unkept")}) {
            QDir(m_folder.filePath(name)).removeRecursively();
            QFile::remove(m_folder.filePath(name));
        }
        m_manager = std::make_unique<DatabaseManager>(m_folder.path());
        m_database = m_manager->databaseFilePath();
    }

    void cleanup()
    {
        m_track.reset();
        m_manager.reset();
    }

    /// The bytes of the file of unstored work.
    QByteArray unstoredBytes() const
    {
        QFile file(unstored());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// Puts @p bytes in the place of the file of unstored work.
    void putBack(const QByteArray &bytes)
    {
        QFile file(unstored());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    /// The number of the track's points in the database, and its duration there.
    QStringList storedRecording(qint64 trackId) const
    {
        return rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                   "WHERE track_id = %1), track_duration FROM TRACKS WHERE track_id = %1")
                        .arg(trackId));
    }

    /// What storeUnstoredWork() tells of the long recording's points, stored all, in English.
    QStringList storedLongRecording()
    {
        EnglishTexts english;
        QCoreApplication::installTranslator(&english);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QLocale::setDefault(before);
        QCoreApplication::removeTranslator(&english);
        return work.stored + work.waiting + work.unreadable;
    }

    void keptPointsAreStoredByTheNextStartOnce()
    {
        CHECKED(storeRecording(2));
        const qint64 id = m_track->dbRowId();
        CHECKED(keepRecorded(3));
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

    void theKeptPointsOfALongRecordingAreStoredTogetherMarkedByTheFew()
    {
        CHECKED(storeRecording(1));
        const qint64 id = m_track->dbRowId();
        CHECKED(keepRecorded(longRecording));
        startAgain();
        // This run's own work keeps the file there, with the marks of what the start stores.
        QVERIFY(m_manager->unstoredWork().keepNote(mapView));
        const int records = UnstoredWorkFrames::of(unstoredBytes()).bodies.size();
        QCOMPARE(records, longRecording + 1);

        QCOMPARE(storedLongRecording(),
                 QStringList{QStringLiteral("1,011 recorded points of the track \"Walk\"")});
        QCOMPARE(storedRecording(id),
                 (QStringList{QStringLiteral("%1|%2").arg(longRecording + 1).arg(60'000 * longRecording)}));
        // A mark for each transaction, not for each record.
        const int transactions = (longRecording + DatabaseManager::keptPointsPerTransaction - 1)
            / DatabaseManager::keptPointsPerTransaction;
        QCOMPARE(UnstoredWorkFrames::of(unstoredBytes()).bodies.size(), records + transactions);
        QVERIFY(!m_manager->unstoredWork().holdsTrack(id));
    }

    void aKillBetweenTheStoreAndItsMarkStoresNoPointTwice()
    {
        CHECKED(storeRecording(1));
        const qint64 id = m_track->dbRowId();
        CHECKED(keepRecorded(longRecording));
        const QByteArray kept = unstoredBytes();
        startAgain();
        QCOMPARE(storedLongRecording(),
                 QStringList{QStringLiteral("1,011 recorded points of the track \"Walk\"")});
        QVERIFY(!QFile::exists(unstored()));

        // Killed after the commits, before the marks were written: the next start finds the records open.
        m_manager.reset();
        CHECKED(putBack(kept));
        startAgain();
        QCOMPARE(storedLongRecording(), QStringList());
        QCOMPARE(storedRecording(id),
                 (QStringList{QStringLiteral("%1|%2").arg(longRecording + 1).arg(60'000 * longRecording)}));
        QVERIFY(!QFile::exists(unstored()));
    }

    void aBusyDatabaseLeavesEveryKeptPointWaitingAndTheFileWhole()
    {
        CHECKED(storeRecording(1));
        const qint64 id = m_track->dbRowId();
        CHECKED(keepRecorded(longRecording));
        const QByteArray kept = unstoredBytes();
        startAgain();
        {
            HeldDatabase held(m_database);
            QVERIFY(held.isHeld());
            QCOMPARE(storedLongRecording(), QStringList{QStringLiteral("the recorded points of the track \"Walk\"")});
            QCOMPARE(unstoredBytes(), kept);
        }
        QCOMPARE(storedRecording(id), (QStringList{QStringLiteral("1|0")}));
        QCOMPARE(storedLongRecording(),
                 QStringList{QStringLiteral("1,011 recorded points of the track \"Walk\"")});
        QCOMPARE(storedRecording(id),
                 (QStringList{QStringLiteral("%1|%2").arg(longRecording + 1).arg(60'000 * longRecording)}));
        QVERIFY(!QFile::exists(unstored()));
    }

    void theStoresOfKeptPointsShareHowTheyKnowAPointAndWriteTheFigures_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("a point the segment has") << QStringLiteral("FROM TRACK_POINT WHERE segment_id = ? AND");
        QTest::newRow("the figures a recording changes") << QStringLiteral("SET track_time = ?, track_duration = ?");
    }

    /// The stores of recorded points, of kept ones and of kept tracks go through one statement each, not copies.
    void theStoresOfKeptPointsShareHowTheyKnowAPointAndWriteTheFigures()
    {
        QFETCH(QString, statement);
        int found = 0;
        const QDir sources(QStringLiteral(OMBRELIN_SOURCE_DIR "/database"));
        const QStringList files = sources.entryList({QStringLiteral("*.cpp")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            QFile file(sources.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            found += QString::fromUtf8(file.read(4 * 1024 * 1024)).count(statement);
        }
        QCOMPARE(found, 1);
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
            CHECKED(storeRecording(2));
            m_track->segments.last()->points.append(pointAt(2));
            m_track->appendNewSegment();
            m_track->segments.last()->points.append(pointAt(3));
        } else {
            m_track = std::make_unique<GpsTrack>(1'700'000'000'000, QStringLiteral("Route"));
            m_track->appendNewSegment();
            for (int step = 0; step < 4; ++step)
                m_track->segments.last()->points.append(pointAt(step));
        }
        QVERIFY(m_manager->unstoredWork().keepTrack(*m_track, NamedWork::asWritten(QStringLiteral("the track"))));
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
        CHECKED(storeRecording(1));
        CHECKED(keepRecorded(2));
        QFile file(unstored());
        const qint64 whole = file.size();
        CHECKED(keepRecorded(1));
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
        CHECKED(storeRecording(1));
        CHECKED(keepRecorded(2));
        QVERIFY(QFile::exists(unstored()));
        QVERIFY(m_manager->storeRecordedPoints(m_track.get()));
        QVERIFY(!QFile::exists(unstored()));
        QVERIFY(m_manager->unstoredWork().keepTrack(*m_track, NamedWork::asWritten(QStringLiteral("the track"))));
        QVERIFY(m_manager->fullAddTrack(m_track.get()));
        QVERIFY(!QFile::exists(unstored()));
        CHECKED(keepRecorded(1));
        QVERIFY(m_manager->fullDeleteTracks({m_track->dbRowId()}));
        QVERIFY(!QFile::exists(unstored()));
    }

    void keptWorkWaitsWhileTheDatabaseIsHeld()
    {
        CHECKED(storeRecording(1));
        CHECKED(keepRecorded(2));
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
        CHECKED(storeRecording(1));
        CHECKED(keepRecorded(1));
        const qint64 before = QFileInfo(unstored()).size();
        // A track too big to keep is refused whole; what was kept stays as it was, and so does what comes next.
        GpsTrack huge(0, QStringLiteral("Huge"));
        huge.appendNewSegment();
        const int points = int(UnstoredWork::maxFileBytes / 100);
        for (int step = 0; step < points; ++step)
            huge.segments.last()->points.append(pointAt(step));
        QVERIFY(!m_manager->unstoredWork().keepTrack(huge, NamedWork::asWritten(QStringLiteral("the huge track"))));
        QCOMPARE(QFileInfo(unstored()).size(), before);
        CHECKED(keepRecorded(1));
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
        CHECKED(storeRecording(2));
        const qint64 segmentId = m_track->segments.last()->id;
        QVERIFY(m_manager->unstoredWork().keepNote(NamedWork::asWritten(QStringLiteral("Deleting tracks"))));
        CHECKED(keepRecorded(1));
        // A mark: the database took those points after all.
        m_manager->unstoredWork().pointsStored(*m_track);
        CHECKED(keepRecorded(1));
        GpsTrack drawn(1'700'000'000'000, QStringLiteral("Route"));
        drawn.appendNewSegment();
        drawn.segments.last()->points << pointAt(10) << pointAt(11);
        drawn.deletedTrackPoints << pointAt(12);
        drawn.deletedTrackPoints.last()->id = 4'000'001;
        QVERIFY(m_manager->unstoredWork().keepTrack(drawn, NamedWork::asWritten(QStringLiteral("the route \"Route\""))));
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

    void whatIsDroppedUnreadIsNamedAndTheRestIsStored_data()
    {
        QTest::addColumn<QString>("craft");   // what the file holds besides two records of points, each whole
        QTest::addColumn<QString>("warning"); // what the log says of it
        QTest::addColumn<bool>("end");        // named by the bytes of the end of the file, not as a record
        QTest::addColumn<int>("walkPoints");  // the points of the recorded track stored then
        const QString end = QStringLiteral("^The unstored work ends in a record that is not whole, which is dropped: ");
        QTest::newRow("bytes that frame no record after the last one") << QStringLiteral("garbage") << end << true << 4;
        QTest::newRow("a length of 0x10000000 bytes before the second record")
            << QStringLiteral("length") << end << true << 3;
        QTest::newRow("the second record torn") << QStringLiteral("torn") << end << true << 3;
        QTest::newRow("a record of a kind that is never written between them")
            << QStringLiteral("kind")
            << QStringLiteral("^A record of unstored work of a kind that is not known is skipped: 7 ") << false << 4;
    }

    void whatIsDroppedUnreadIsNamedAndTheRestIsStored()
    {
        QFETCH(QString, craft);
        QFETCH(QString, warning);
        QFETCH(bool, end);
        QFETCH(int, walkPoints);
        CHECKED(storeRecording(2));
        const qint64 segmentId = m_track->segments.last()->id;
        CHECKED(keepRecorded(1));
        CHECKED(keepRecorded(1));
        m_track.reset();
        m_manager.reset();

        QFile file(unstored());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const UnstoredWorkFrames frames = UnstoredWorkFrames::of(file.readAll());
        file.close();
        QCOMPARE(frames.bodies.size(), 2);
        UnstoredWorkFrames first = frames;
        first.bodies.removeLast();
        UnstoredWorkFrames second = frames;
        second.bodies.removeFirst();
        const QByteArray secondFrame = second.bytes().mid(second.mark.size());
        QByteArray bytes;
        qint64 dropped = 0;
        if (craft == QLatin1String("garbage")) {
            dropped = 700;
            bytes = frames.bytes() + QByteArray(int(dropped), 'x');
        } else if (craft == QLatin1String("length")) {
            QByteArray head(12, '\0');
            qToBigEndian<quint32>(0x10000000u, head.data());
            bytes = first.bytes() + head + secondFrame;
            dropped = head.size() + secondFrame.size();
        } else if (craft == QLatin1String("torn")) {
            bytes = frames.bytes();
            bytes.chop(7);
            dropped = secondFrame.size() - 7;
        } else {
            QByteArray body;
            QDataStream stream(&body, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_15);
            stream << quint8(9) << quint64(7) << quint32(0x10000000);
            UnstoredWorkFrames between = frames;
            between.bodies.insert(1, body);
            bytes = between.bytes();
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

        // The program starts, names what it did not read and stores the rest.
        m_manager = std::make_unique<DatabaseManager>(m_folder.path());
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCOMPARE(work.unreadable,
                 QStringList{end ? QStringLiteral("%1 byte(s) at the end of the file that do not read").arg(dropped)
                                 : QStringLiteral("a record that does not read")});
        QVERIFY(work.waiting.isEmpty());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT WHERE segment_id = %1").arg(segmentId)),
                 QStringList{QString::number(walkPoints)});
        QVERIFY(!QFile::exists(unstored()));
        // Told once.
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().unreadable.isEmpty());
    }

    void aNoteIsToldOnce()
    {
        QVERIFY(m_manager->unstoredWork().keepNote(NamedWork::asWritten(QStringLiteral("Deleting tracks"))));
        startAgain();
        QCOMPARE(m_manager->storeUnstoredWork().notDone, QStringList{QStringLiteral("Deleting tracks")});
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().notDone.isEmpty());
    }

    void aFileThatIsNotOursIsLeftAlone_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a file of the user's") << QStringLiteral("file");
        QTest::newRow("an empty file of the user's") << QStringLiteral("empty");
        QTest::newRow("a link to one") << QStringLiteral("link");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    void aFileThatIsNotOursIsLeftAlone()
    {
        QFETCH(QString, what);
        const QString own = what == QLatin1String("link") ? m_folder.filePath(QStringLiteral("notes.txt")) : unstored();
        const QByteArray content = what == QLatin1String("empty") ? QByteArray() : QByteArray("my own notes\n");
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(unstored()));
        } else {
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        if (what == QLatin1String("link"))
            QVERIFY(QFile::link(own, unstored()));
        startAgain();
        QStringList told;
        m_manager->unstoredWork().setRefusalHandler([&told](const QString &why) { told << why; });
        CHECKED(storeRecording(1));
        TrackSegment *segment = m_track->segments.last();
        {
            const ThreadSafeMessages messages;
            for (int step = 1; step < 4; ++step) {
                segment->points.append(pointAt(step));
                QVERIFY(!m_manager->unstoredWork().keepPoints(*m_track, *segment, {segment->points.last()}));
            }
            // The log claims "kept" of nothing.
            for (const QString &message : messages.everyLevel())
                QVERIFY2(!message.contains(QLatin1String("Kept")), qPrintable(message));
            QCOMPARE(messages.count(QStringLiteral("Not kept, named at the next start")), 1);
        }
        // Told once why, naming the file.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("\"%1\"").arg(unstored())), qPrintable(told.first()));
        QVERIFY(m_manager->storeUnstoredWork().stored.isEmpty());

        // Killed before the database took them: the next start names them, once.
        m_track.reset();
        startAgain();
        QCOMPARE(m_manager->storeUnstoredWork().notDone,
                 QStringList{QStringLiteral("the recorded points of the track \"Walk\"")});
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().notDone.isEmpty());

        // Taken by the database before the end: nothing is named.
        CHECKED(storeRecording(1));
        segment = m_track->segments.last();
        segment->points.append(pointAt(1));
        QVERIFY(!m_manager->unstoredWork().keepPoints(*m_track, *segment, {segment->points.last()}));
        QVERIFY(m_manager->storeRecordedPoints(m_track.get()));
        startAgain();
        QVERIFY(m_manager->storeUnstoredWork().notDone.isEmpty());
        QVERIFY(!QFile::exists(m_database + QStringLiteral("-unkept")));

        // The user's own is as it was.
        if (what == QLatin1String("folder")) {
            QVERIFY(QFileInfo(unstored()).isDir());
            QVERIFY(QDir().rmdir(unstored()));
        } else {
            QFile file(own);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
            QVERIFY(QFileInfo(unstored()).exists() || QFileInfo(unstored()).isSymLink());
            QFile::remove(unstored());
            QFile::remove(own);
        }
    }

    void aWholeTrackTakesThePlaceOfThePointsKeptOfItBefore()
    {
        CHECKED(storeRecording(2));
        CHECKED(keepRecorded(2));
        // The recording's stop was refused too: the whole track holds the points kept before.
        QVERIFY(m_manager->unstoredWork().keepTrack(*m_track, NamedWork::asWritten(QStringLiteral("the track"))));
        startAgain();
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        // Named once, as the track: not its points beside it.
        QCOMPARE(work.stored, QStringList{QStringLiteral("the track")});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), QStringList{QStringLiteral("4")});
        QVERIFY(!QFile::exists(unstored()));
    }

    void keptChangesAreStoredOnceTheLastOfThemLast_data()
    {
        QTest::addColumn<bool>("waypoint");
        QTest::newRow("the fields of a track") << false;
        QTest::newRow("a waypoint") << true;
    }

    void keptChangesAreStoredOnceTheLastOfThemLast()
    {
        QFETCH(bool, waypoint);
        CHECKED(storeRecording(2));
        const qint64 trackId = m_track->dbRowId();
        TrackWaypoint spring(47.0, 8.0, trackId, QStringLiteral("Spring"));
        QVERIFY(m_manager->addTrackWaypoint(&spring));
        const QString query = waypoint
            ? QStringLiteral("SELECT poi_name, poi_desc, poi_lat, track_id FROM POI WHERE poi_id = %1").arg(spring.dbRowId())
            : QStringLiteral("SELECT track_name, track_description, track_cat_id, track_duration FROM TRACKS "
                             "WHERE track_id = %1")
                  .arg(trackId);
        const QStringList before = rows(query);
        // Two changes, each refused and kept; the later one is what the user left.
        const auto change = [&](const QString &name, const QString &description) {
            if (waypoint) {
                spring.set_name(name);
                spring.set_description(description);
                spring.set_latitude(47.5);
                return m_manager->unstoredWork().keepChanges(spring, NamedWork::asWritten(QStringLiteral("the waypoint")));
            }
            m_track->set_name(name);
            m_track->set_description(description);
            m_track->set_cat_activity_id(7);
            return m_manager->unstoredWork().keepChanges(*m_track, changesOf(m_track->name()));
        };
        QVERIFY(change(QStringLiteral("First 'try'"), QStringLiteral("one")));
        QVERIFY(change(QStringLiteral("Lake \"tour\""), QStringLiteral("two")));
        QCOMPARE(rows(query), before);
        const QByteArray kept = [this] {
            QFile file(unstored());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QStringList after = waypoint
            ? QStringList{QStringLiteral("Lake \"tour\"|two|47.5|%1").arg(trackId)}
            : QStringList{QStringLiteral("Lake \"tour\"|two|7|60000")};
        const QStringList told = waypoint ? QStringList{QStringLiteral("the waypoint")}
                                          : QStringList{QStringLiteral("the changes of the track \"Lake \"tour\"\"")};

        // Stored by the next start; a start after a run killed before it noted so stores the same again.
        for (int start = 0; start < 2; ++start) {
            startAgain();
            const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
            QCOMPARE(work.stored, told);
            QVERIFY(work.dropped.isEmpty());
            QCOMPARE(rows(query), after);
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), QStringList{QStringLiteral("1")});
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM POI")), QStringList{QStringLiteral("1")});
            QVERIFY(!QFile::exists(unstored()));
            QFile file(unstored());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
        QFile::remove(unstored());
    }

    void keptChangesThatTheDatabaseTakesLeaveNothing()
    {
        CHECKED(storeRecording(1));
        TrackWaypoint spring(47.0, 8.0, m_track->dbRowId(), QStringLiteral("Spring"));
        QVERIFY(m_manager->addTrackWaypoint(&spring));
        QVERIFY(m_manager->unstoredWork().keepChanges(*m_track, changesOf(m_track->name())));
        QVERIFY(m_manager->unstoredWork().keepChanges(spring, NamedWork::asWritten(QStringLiteral("the waypoint"))));
        QVERIFY(m_manager->addTrack(m_track.get()));
        QVERIFY(QFile::exists(unstored()));
        QVERIFY(m_manager->addTrackWaypoint(&spring));
        QVERIFY(!QFile::exists(unstored()));
        // Deleted in this run: what was kept of it is of no use.
        QVERIFY(m_manager->unstoredWork().keepChanges(spring, NamedWork::asWritten(QStringLiteral("the waypoint"))));
        QVERIFY(m_manager->deleteTrackWaypoint(&spring));
        QVERIFY(!QFile::exists(unstored()));
    }

    void keptChangesGoWithTheirRowNotWithTheAddressOfTheirObject_data()
    {
        QTest::addColumn<bool>("waypoint");
        // Stored next: another row at the address of the object whose changes were kept, or their row read again
        // into an object elsewhere.
        QTest::addColumn<bool>("sameRow");
        QTest::newRow("another waypoint") << true << false;
        QTest::newRow("the same waypoint read again") << true << true;
        QTest::newRow("another track") << false << false;
        QTest::newRow("the same track read again") << false << true;
    }

    /**
     * The changes of a track or a waypoint, refused and kept, belong to its
     * row. Its object may go while they wait (a track's waypoints go when it
     * is unloaded), and the allocator gives its address to the next object
     * of its size: the store of another row there leaves them kept, and the
     * store of the same row, read again and changed since, is the later
     * change that takes their place, which the next start leaves as it is.
     */
    void keptChangesGoWithTheirRowNotWithTheAddressOfTheirObject()
    {
        QFETCH(bool, waypoint);
        QFETCH(bool, sameRow);
        CHECKED(storeRecording(1));
        const qint64 trackId = m_track->dbRowId();
        GpsTrack otherTrack(0, QStringLiteral("Other"));
        QVERIFY(m_manager->addTrack(&otherTrack));
        TrackWaypoint spring(47.0, 8.0, trackId, QStringLiteral("Spring"));
        TrackWaypoint well(47.1, 8.1, trackId, QStringLiteral("Well"));
        QVERIFY(m_manager->addTrackWaypoint(&spring) && m_manager->addTrackWaypoint(&well));
        const QString query = waypoint
            ? QStringLiteral("SELECT poi_id, poi_name FROM POI ORDER BY poi_id")
            : QStringLiteral("SELECT track_id, track_name FROM TRACKS ORDER BY track_id");
        const qint64 keptRow = waypoint ? spring.dbRowId() : trackId;
        const qint64 storedRow = waypoint ? (sameRow ? spring.dbRowId() : well.dbRowId())
                                          : (sameRow ? trackId : otherTrack.dbRowId());

        // Here for sure: the next object of the size takes the address of the one that went.
        alignas(GpsTrack) alignas(TrackWaypoint) unsigned char place[std::max(sizeof(GpsTrack), sizeof(TrackWaypoint))];
        alignas(GpsTrack) alignas(TrackWaypoint) unsigned char elsewhere[sizeof(place)];
        const auto made = [&](qint64 row, const QString &name, unsigned char *at) -> QObject * {
            if (waypoint) {
                auto *made = new (at) TrackWaypoint(47.0, 8.0, trackId, name);
                made->set_dbRowId(row);
                return made;
            }
            auto *made = new (at) GpsTrack(0, name);
            made->set_dbRowId(row);
            return made;
        };
        const auto gone = [&](QObject *object) {
            if (waypoint)
                static_cast<TrackWaypoint *>(object)->~TrackWaypoint();
            else
                static_cast<GpsTrack *>(object)->~GpsTrack();
        };
        QObject *kept = made(keptRow, QStringLiteral("Kept name"), place);
        const NamedWork what = NamedWork::asWritten(QStringLiteral("the kept"));
        QVERIFY(waypoint ? m_manager->unstoredWork().keepChanges(*static_cast<TrackWaypoint *>(kept), what)
                         : m_manager->unstoredWork().keepChanges(*static_cast<GpsTrack *>(kept), what));
        gone(kept);
        QObject *next = made(storedRow, QStringLiteral("Stored name"), sameRow ? elsewhere : place);
        QCOMPARE(next == kept, !sameRow);
        const bool stored = waypoint ? m_manager->addTrackWaypoint(static_cast<TrackWaypoint *>(next))
                                     : m_manager->addTrack(static_cast<GpsTrack *>(next));
        gone(next);
        QVERIFY(stored);
        QCOMPARE(QFile::exists(unstored()), !sameRow);

        startAgain();
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCOMPARE(work.stored, sameRow ? QStringList() : QStringList{QStringLiteral("the kept")});
        const QString keptName = sameRow ? QStringLiteral("Stored name") : QStringLiteral("Kept name");
        const QStringList expected = waypoint
            ? QStringList{QStringLiteral("%1|%2").arg(spring.dbRowId()).arg(keptName),
                          QStringLiteral("%1|%2").arg(well.dbRowId()).arg(sameRow ? QStringLiteral("Well")
                                                                                  : QStringLiteral("Stored name"))}
            : QStringList{QStringLiteral("%1|%2").arg(trackId).arg(keptName),
                          QStringLiteral("%1|%2").arg(otherTrack.dbRowId()).arg(sameRow ? QStringLiteral("Other")
                                                                                        : QStringLiteral("Stored name"))};
        QCOMPARE(rows(query), expected);
        QVERIFY(!QFile::exists(unstored()));
    }

    void keptChangesOfWhatWasDeletedSinceAreDroppedAndTold()
    {
        CHECKED(storeRecording(1));
        const qint64 trackId = m_track->dbRowId();
        TrackWaypoint spring(47.0, 8.0, trackId, QStringLiteral("Spring"));
        QVERIFY(m_manager->addTrackWaypoint(&spring));
        m_track->set_name(QStringLiteral("Renamed"));
        spring.set_name(QStringLiteral("Well"));
        QVERIFY(m_manager->unstoredWork().keepChanges(*m_track, changesOf(m_track->name())));
        QVERIFY(m_manager->unstoredWork().keepChanges(spring, NamedWork::asWritten(QStringLiteral("the waypoint"))));
        startAgain();
        // Another program deleted them meanwhile.
        DatabaseTestSupport::execute(m_database, QStringLiteral("DELETE FROM POI; DELETE FROM TRACK_POINT; "
                                                                "DELETE FROM TRACK_SEGMENT; DELETE FROM TRACKS;"));
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QVERIFY(work.stored.isEmpty());
        QCOMPARE(work.dropped, (QStringList{QStringLiteral("the changes of the track \"Renamed\""),
                                            QStringLiteral("the waypoint")}));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), QStringList{QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM POI")), QStringList{QStringLiteral("0")});
        QVERIFY(!QFile::exists(unstored()));
    }

    void keptWorkIsNamedInTheLanguageOfTheStartThatNamesIt()
    {
        CHECKED(storeRecording(1));
        CHECKED(keepRecorded(1));
        QVERIFY(m_manager->unstoredWork().keepNote(mapView));
        // A name that holds what looks like a place of a text stays as the user wrote it.
        m_track->set_name(QStringLiteral("Walk %2"));
        QVERIFY(m_manager->unstoredWork().keepTrack(*m_track, changesOf(m_track->name())));
        const QByteArray ours = [this] {
            QFile file(unstored());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!ours.isEmpty());
        // Records as an earlier version wrote them, in the language of its run: their text is all there is.
        QByteArray note;
        {
            QDataStream stream(&note, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_15);
            stream << quint8(3) << quint64(1000) << QStringLiteral("Kartenansicht (alt)");
        }
        QByteArray track;
        {
            QDataStream stream(&track, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_15);
            stream << quint8(2) << quint64(1001) << qint64(m_track->dbRowId()) << QStringLiteral("alte Route")
                   << int(1);
            KeptTrackData::writeTrack(stream, *m_track);
        }
        m_track.reset();
        m_manager.reset();
        QFile file(unstored());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ours + framed(note) + framed(track));
        file.close();

        GermanTexts german;
        QCoreApplication::installTranslator(&german);
        startAgain();
        const DatabaseManager::EarlierWork work = m_manager->storeUnstoredWork();
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(work.notDone, (QStringList{QStringLiteral("die Kartenansicht"), QStringLiteral("Kartenansicht (alt)")}));
        QCOMPARE(work.stored, (QStringList{QStringLiteral("die \u00c4nderungen des Tracks \u201eWalk %2\u201c"),
                                           QStringLiteral("alte Route")}));
        QVERIFY(!QFile::exists(unstored()));
    }
};

QTEST_GUILESS_MAIN(TestUnstoredWork)
#include "tst_unstoredwork.moc"
