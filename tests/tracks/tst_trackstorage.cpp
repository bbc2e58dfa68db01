/*
 * Runs the storage layer against a real SQLite file and compares what it reports with what the
 * file holds. Each test gets a private copy of one freshly created database, works on it through
 * m_manager, then reads or alters the same file with plain SQL through rows(), count() and
 * execute(). Sample tracks built in memory supply the data, and their row ids, signals and unsaved
 * flag are checked as closely as the rows. Failures are provoked with SQL triggers or a closed
 * database, so that rollback can be seen both in the tables and in the objects. Expected log
 * warnings must be announced before the call that causes them.
 */
#include "DatabaseManager.h"
#include "DatabaseTestSupport.h"
#include "StoredReal.h"

#include <GenericDBCategory.h>
#include <GpsTrack.h>
#include <GroundSpeakCachePoint.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <QQmlObjectListModel.h>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Tracks, segments, points, waypoints and categories in the application
// database, checked through a connection of the test's own.
class TestTrackStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these three by name: initTestCase() once before all tests, init() before each
    // test and cleanup() after each, even when the test failed.
    void initTestCase();
    void init();
    void cleanup();

    void storedRealsMatchPrintf();
    void defaultCategories();
    void wholeTrackSurvivesReopening();
    void fullAddTrackUpdatesStoredRecords();
    void fullAddTrackIsAllOrNothing();
    void failedPointBatchLeavesNoRowIds();
    void failedWaypointBatchLeavesNoRowIds();
    void fullDeleteTrackLeavesNoOrphans();
    void fullDeleteTrackOfUnstoredTrackDeletesNothing();
    void failedFullDeleteKeepsEveryRow();
    void fullDeleteSegment();
    void pointStorage();
    void deleteTrackPointsForgetsIds();
    void specialFieldsBlob();
    void unreadableSpecialFieldsAreLeftOut();
    void waypointVisibility();
    void addTrackGivesWaypointsTheTrackId();
    void getTracksSelection();
    void fillTrackVariants();
    void categoryStorage();
    void refusesMissingRecords();
    void closedDatabaseFailsWithoutEffect();

private:
    // Valid only between init() and cleanup(), because the path is taken from m_folder.
    QString databasePath() const;
    QStringList rows(const QString &sql) const;
    // Converts the text of the first row to a number, so it also serves to read a single integer
    // column. A query without rows and a value that is no number both give 0, which makes an
    // expected 0 meaningful only for queries that surely return a row, such as COUNT(*).
    int count(const QString &sql) const { return rows(sql).value(0).toInt(); }
    void execute(const QString &sql) const;
    void reopen();

    // The template database that init() copies. It lives as long as the test object, since its
    // directory is removed on destruction.
    QTemporaryDir m_newDatabase;
    // Declared before m_manager so that member destruction, which runs in reverse order, closes
    // the manager before the directory disappears. cleanup() keeps the same order explicitly.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DatabaseManager> m_manager;
};

namespace {

// Returns a heap object that the caller must hand to a segment or delete. Only position, altitude
// and time vary; the fixed remaining values have at most six significant digits, so rounding on
// storage leaves them unchanged and tests can compare them directly.
TrackPoint *point(double latitude, double longitude, float altitude, qint64 time)
{
    return new TrackPoint(latitude, longitude, altitude, time, 12.5f, 90, 15, 0, 120, 80, 21.5f,
                          300, 55, 0, 0, 95000, 0, -1);
}

// Fills nested lists as well as plain fields, so that a round trip through the special fields has
// to carry three attributes and a log entry, each wrapped in its own QVariant.
GroundSpeakCachePoint geocache()
{
    GroundSpeakCachePoint cache;
    cache.id = 12345;
    cache.available = false;
    cache.name = QStringLiteral("Old mill");
    cache.owner = QStringLiteral("owner");
    cache.owner_id = 7;
    cache.difficulty = 1.5f;
    cache.terrain = 3.5f;
    cache.long_description = QStringLiteral("<p>Behind the mill</p>");
    for (int i = 0; i < 3; ++i) {
        GroundSpeakCachePointAttribute attribute;
        attribute.id = i;
        attribute.inc = 1;
        attribute.text = QStringLiteral("attribute %1").arg(i);
        cache.attributes << QVariant::fromValue(attribute);
    }
    GroundSpeakCachePointLog log;
    log.id = 99;
    log.date = 1700000000000;
    log.type = QStringLiteral("Found it");
    log.finder = QStringLiteral("finder");
    log.text = QStringLiteral("TFTC");
    cache.logs << QVariant::fromValue(log);
    return cache;
}

// Two segments of 3 and 2 points and two waypoints, one with geocache data.
std::unique_ptr<GpsTrack> sampleTrack()
{
    auto track = std::make_unique<GpsTrack>(1700000000000, QStringLiteral("It's 50% done"),
                                            QStringLiteral("desc"), 0, 0, 5, 0xff112233, 4,
                                            0.75f, QStringLiteral("texture"));
    auto *first = new TrackSegment();
    first->name = QStringLiteral("Leg 'one'");
    // The first point carries more digits than are stored: latitude 48.123456789012345 is kept to
    // 11 decimals as 48.12345678901, and altitude 1234.567 to six significant digits as 1234.57.
    first->points << point(48.123456789012345, 11.5, 1234.567f, 1000)
                  << point(48.2, 11.6, 1300, 2000) << point(48.3, 11.7, 1250, 3000);
    auto *second = new TrackSegment();
    second->points << point(48.4, 11.8, 1200, 10000) << point(48.5, 11.9, 1100, 11000);
    // Another value that needs rounding: 1234567.8 has more than six significant digits and comes
    // back as 1234570.
    second->points.last()->distance = 1234567.8f;
    track->segments << first << second;
    // Called once both segments are attached, so that the statistics compared after loading are
    // derived from the complete track.
    track->updateTrackStats(true);

    // Sets nearly every waypoint property to a value of its own, so that two columns swapped while
    // writing or reading would show up.
    auto *plain = new TrackWaypoint(48.25, 11.65, -1, QStringLiteral("Hut's 100%"),
                                    QStringLiteral("desc"), QStringLiteral("icon.png"), 1500, 1500,
                                    2, QStringLiteral("http://example.org"), true,
                                    QStringLiteral("/media/photo.jpg"),
                                    QStringLiteral("thumbs/photo.jpg"),
                                    TrackWaypoint::AttachmentImage, 250);
    auto *cache = new TrackWaypoint(48.35, 11.75, -1, QStringLiteral("GC12345"));
    // Stored under the key that the reading side looks up. The waypoint before this one has no
    // special fields, so both cases are covered by one track.
    cache->specialFieldsRef().insert(GroundSpeakCachePoint::specialFieldsKey,
                                     QVariant::fromValue(geocache()));
    track->waypoints << plain << cache;
    // Raises the flag so that a successful store has something to clear and a failed one has
    // something to leave alone.
    track->set_unsafedChanges(true);
    return track;
}

// Returns the SQL text, not the counts; pass it to rows(). The result is one row in the order
// tracks, segments, points, waypoints, so a stored sample track reads "1,2,5,2".
QString rowCounts()
{
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACKS) || ',' || "
                          "(SELECT COUNT(*) FROM TRACK_SEGMENT) || ',' || "
                          "(SELECT COUNT(*) FROM TRACK_POINT) || ',' || (SELECT COUNT(*) FROM POI)");
}

// The order is fixed: the track, then each segment followed by its points, then the waypoints. A
// sample track gives 1 + (1 + 3) + (1 + 2) + 2 = 10 ids. Comparisons by position rely on this
// order, and objects that are not stored contribute -1.
QList<qint64> allIds(const GpsTrack &track)
{
    QList<qint64> ids{track.dbRowId()};
    for (const TrackSegment *segment : track.segments) {
        ids << segment->id;
        for (const TrackPoint *p : segment->points)
            ids << p->id;
    }
    for (const TrackWaypoint *waypoint : track.waypoints)
        ids << waypoint->dbRowId();
    return ids;
}

// Announces the three warnings of one failed database operation. Call it right before that
// operation and once per failure: each entry swallows a single message, and Qt Test fails the test
// if an announced message never arrives.
void ignoreFailureLog()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Exception Occured"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SQLite result code"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DatabaseManager.*,\\d+$"));
}

} // namespace

void TestTrackStorage::initTestCase()
{
    // Comes before any geocache data is put into a QVariant or written to a database, because the
    // tests store that type inside the special fields map.
    GroundSpeakCachePoint::registerMetaTypes();
    // Creating a database writes its default content statement by statement;
    // every test starts from a copy of one new database instead.
    QVERIFY(m_newDatabase.isValid());
    // The constructor creates maindb.sqlite in the folder. The object is destroyed at the end of
    // this function, so no manager holds the template when init() copies it.
    DatabaseManager creator(m_newDatabase.path());
}

void TestTrackStorage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Must precede the construction of the manager: QFile::copy() refuses to overwrite, so a
    // database already created in the folder would make the copy fail.
    QVERIFY(QFile::copy(m_newDatabase.filePath(QStringLiteral("maindb.sqlite")), databasePath()));
    m_manager = std::make_unique<DatabaseManager>(m_folder->path());
}

void TestTrackStorage::cleanup()
{
    // The manager goes first, since resetting the folder deletes the directory, and some platforms
    // cannot remove a file that is still open.
    m_manager.reset();
    m_folder.reset();
}

QString TestTrackStorage::databasePath() const
{
    return m_folder->filePath(QStringLiteral("maindb.sqlite"));
}

// Works from the path and not through m_manager, so it sees what has been committed to the file
// rather than the manager's own view. Columns of a row are joined with '|' and a null value
// appears as NULL.
QStringList TestTrackStorage::rows(const QString &sql) const
{
    return DatabaseTestSupport::rows(databasePath(), sql);
}

// Used to plant triggers and odd values behind the manager's back while it has the database open.
void TestTrackStorage::execute(const QString &sql) const
{
    DatabaseTestSupport::execute(databasePath(), sql);
}

void TestTrackStorage::reopen()
{
    // The new manager is built before the assignment destroys the old one, so for a moment both
    // exist on the same file.
    m_manager = std::make_unique<DatabaseManager>(m_folder->path());
}

void TestTrackStorage::storedRealsMatchPrintf()
{
    // The fast rounding must give exactly what printing and reading back gives.
    QRandomGenerator random(7);
    auto viaText = [](const char *format, double value) {
        // Large enough for any double printed with %.11f: the largest has 309 digits before the
        // point, plus sign, point and 11 decimals.
        char text[400];
        std::snprintf(text, sizeof text, format, value);
        return std::strtod(text, nullptr);
    };
    // Compares bits instead of using ==, which would accept 0.0 for -0.0.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int i = 0; i < 50000; ++i) {
        // Covers -180 up to but not including 180, the whole range of longitudes and with it that
        // of latitudes.
        const double coordinate = random.bounded(360.0) - 180.0;
        // Odd rounds use values that went through float, as most stored reals do. Even rounds aim
        // at rounding ties: 123456 becomes 123.456 + 0.0005 = 123.4565, halfway between 123.456
        // and 123.457 at six digits, where a shortcut is most likely to differ from printf.
        const double real = i % 2 ? double(float(random.bounded(20000.0) - 10000.0))
                                  : double(random.generate64() % 100000000) / 1000.0 + 0.0005;
        // On failure the message prints 17 significant digits, enough to identify the exact
        // double.
        QVERIFY2(same(StoredReal::coordinate(coordinate), viaText("%.11f", coordinate)),
                 qPrintable(QString::number(coordinate, 'g', 17)));
        QVERIFY2(same(StoredReal::significant(real), viaText("%.6g", real)),
                 qPrintable(QString::number(real, 'g', 17)));
    }
    QCOMPARE(StoredReal::significant(1234.567), 1234.57);
    QCOMPARE(StoredReal::significant(1234567.8), 1234570.0);
    QCOMPARE(StoredReal::coordinate(48.123456789012345), 48.12345678901);
    // NaN is unequal to itself, so it needs a check of its own instead of QCOMPARE with an
    // expected value.
    QVERIFY(std::isnan(StoredReal::significant(std::nan(""))));
}

void TestTrackStorage::defaultCategories()
{
    QCOMPARE(rows(QStringLiteral("SELECT wp_cat_id, cat_name, cat_icon, cat_type FROM "
                                 "GENERIC_CATEGORY WHERE cat_type = 0 ORDER BY wp_cat_id")),
             (QStringList{QStringLiteral("1|Waypoint|qrc:/caticons/marker_red.png|0"),
                          QStringLiteral("2|Drinking water|qrc:/caticons/marker_blue.png|0"),
                          QStringLiteral("3|Summit|qrc:/caticons/marker_green.png|0")}));
    const QStringList tracks = rows(QStringLiteral(
        "SELECT wp_cat_id, cat_name, cat_icon FROM GENERIC_CATEGORY WHERE cat_type = 1 "
        "ORDER BY wp_cat_id"));
    // Ids 4 to 34 make 31 track categories. They follow the three waypoint ones directly, so index
    // 10 in the next checks is id 14.
    QCOMPARE(tracks.size(), 31);
    QCOMPARE(tracks.first(), QStringLiteral("4|Skiing|qrc:/caticons/skiing.png"));
    QCOMPARE(tracks.at(10), QStringLiteral("14|Kayaking/Canoeing|qrc:/caticons/kayaking.png"));
    QCOMPARE(tracks.last(), QStringLiteral("34|Walking|qrc:/caticons/walking.png"));

    QList<GenericDBCategory *> waypoints;
    QVERIFY(m_manager->getGenericCategories(waypoints, DatabaseManager::CategoryWaypoint));
    QStringList names;
    for (const GenericDBCategory *category : waypoints)
        names << category->name();
    // The manager sorts by name, unlike the query above that sorts by id: "Waypoint" has id 1 but
    // comes last, and the first entry has id 2.
    QCOMPARE(names, (QStringList{"Drinking water", "Summit", "Waypoint"}));
    QCOMPARE(waypoints.first()->dbRowId(), 2);
    qDeleteAll(waypoints);

    // A reopened database keeps its categories and gets no second set.
    reopen();
    // 3 waypoint and 31 track categories; a second set of defaults would double this to 68.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GENERIC_CATEGORY")), 34);
}

void TestTrackStorage::wholeTrackSurvivesReopening()
{
    std::unique_ptr<GpsTrack> original = sampleTrack();
    // Connected after sampleTrack() has raised the flag, so the only change it can record is the
    // clearing done by the store.
    QSignalSpy unsafed(original.get(), &GpsTrack::unsafedChangesChanged);
    QVERIFY(m_manager->fullAddTrack(original.get()));
    QCOMPARE(unsafed.count(), 1);
    QVERIFY(!original->unsafedChanges());
    const qint64 trackId = original->dbRowId();
    QVERIFY(trackId >= 1);
    for (qint64 id : allIds(*original))
        QVERIFY(id >= 1);
    for (const TrackWaypoint *waypoint : qAsConst(original->waypoints))
        QCOMPARE(waypoint->track_id(), trackId);
    QCOMPARE(rows(rowCounts()), QStringList{"1,2,5,2"});

    // From here on everything must come from the file, through a manager that never saw the
    // original objects.
    reopen();
    QList<GpsTrack *> tracks;
    QVERIFY(m_manager->getTracks(tracks, trackId));
    QCOMPARE(tracks.size(), 1);
    std::unique_ptr<GpsTrack> loaded(tracks.first());
    QCOMPARE(loaded->name(), original->name());
    QCOMPARE(loaded->description(), original->description());
    QCOMPARE(loaded->time(), original->time());
    QCOMPARE(loaded->duration(), original->duration());
    // The expected value repeats the path of storage: the float is widened to double, rounded to
    // six significant digits and narrowed again. Comparing with the original float directly would
    // fail wherever rounding changed it.
    QCOMPARE(loaded->distance(), float(StoredReal::significant(original->distance())));
    QCOMPARE(loaded->cat_activity_id(), 5);
    QCOMPARE(loaded->color(), qlonglong(0xff112233));
    QCOMPARE(loaded->line_width(), 4);
    QCOMPARE(loaded->opacity(), 0.75f);
    QCOMPARE(loaded->texture(), QStringLiteral("texture"));
    // getTracks() delivers only the track's own row; segments and waypoints arrive with
    // fillTrack().
    QVERIFY(loaded->segments.isEmpty());

    QVERIFY(m_manager->fillTrack(loaded.get()));
    QCOMPARE(loaded->segments.size(), 2);
    for (int s = 0; s < 2; ++s) {
        const TrackSegment *want = original->segments.at(s);
        const TrackSegment *got = loaded->segments.at(s);
        // Equal ids at equal positions show that segments come back in the order in which they
        // were stored.
        QCOMPARE(got->id, want->id);
        QCOMPARE(got->name, want->name);
        QCOMPARE(got->time, want->time);
        QCOMPARE(got->duration, want->duration);
        QCOMPARE(got->distance, float(StoredReal::significant(want->distance)));
        QCOMPARE(got->ascent, float(StoredReal::significant(want->ascent)));
        QCOMPARE(got->avgspeed, float(StoredReal::significant(want->avgspeed)));
        QCOMPARE(got->points.size(), want->points.size());
        for (int p = 0; p < want->points.size(); ++p) {
            const TrackPoint *a = want->points.at(p);
            const TrackPoint *b = got->points.at(p);
            QCOMPARE(b->id, a->id);
            QCOMPARE(b->latitude, StoredReal::coordinate(a->latitude));
            QCOMPARE(b->longitude, StoredReal::coordinate(a->longitude));
            QCOMPARE(b->altitude, float(StoredReal::significant(a->altitude)));
            QCOMPARE(b->time, a->time);
            // Compared without rounding because point() sets 12.5, which six significant digits
            // hold exactly. Altitude and distance above and below do need it.
            QCOMPARE(b->speed, a->speed);
            QCOMPARE(b->course, a->course);
            QCOMPARE(b->distance, float(StoredReal::significant(a->distance)));
            QCOMPARE(b->bpm, a->bpm);
            QCOMPARE(b->cadence, a->cadence);
            QCOMPARE(b->temperature, a->temperature);
            QCOMPARE(b->lightintensity, a->lightintensity);
            QCOMPARE(b->humidity, a->humidity);
            QCOMPARE(b->airpressure, a->airpressure);
        }
    }
    // The rounding rules at work.
    QCOMPARE(loaded->segments.at(0)->points.at(0)->altitude, 1234.57f);
    QCOMPARE(loaded->segments.at(0)->points.at(0)->latitude, 48.12345678901);
    QCOMPARE(loaded->segments.at(1)->points.at(1)->distance, 1234570.0f);

    QCOMPARE(loaded->waypoints.size(), 2);
    const TrackWaypoint *plain = loaded->waypoints.at(0);
    const TrackWaypoint *wanted = original->waypoints.at(0);
    QCOMPARE(plain->dbRowId(), wanted->dbRowId());
    QCOMPARE(plain->track_id(), trackId);
    QCOMPARE(plain->name(), QStringLiteral("Hut's 100%"));
    QCOMPARE(plain->latitude(), 48.25);
    QCOMPARE(plain->altitude(), 1500.0f);
    QCOMPARE(plain->time(), 1500);
    QCOMPARE(plain->wp_cat_id(), 2);
    QCOMPARE(plain->url(), wanted->url());
    QCOMPARE(plain->icon(), wanted->icon());
    QCOMPARE(plain->attachment(), wanted->attachment());
    QCOMPARE(plain->attachment2(), wanted->attachment2());
    QCOMPARE(plain->attachment_type(), TrackWaypoint::AttachmentImage);
    QCOMPARE(plain->distance(), 250.0f);
    QVERIFY(plain->visible());
    QVERIFY(plain->specialFields().isEmpty());
    const TrackWaypoint *cache = loaded->waypoints.at(1);
    // Compares the whole map; the check after it also unwraps the stored value as its real type.
    QCOMPARE(cache->specialFields(), original->waypoints.at(1)->specialFields());
    QCOMPARE(cache->specialFields()
                 .value(GroundSpeakCachePoint::specialFieldsKey)
                 .value<GroundSpeakCachePoint>()
                 .attributes.size(),
             3);

    // Text is stored in the escaped form.
    QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS")),
             QStringList{QStringLiteral("It\\''s 50\\%\\ done")});
}

void TestTrackStorage::fullAddTrackUpdatesStoredRecords()
{
    std::unique_ptr<GpsTrack> track = sampleTrack();
    QVERIFY(m_manager->fullAddTrack(track.get()));
    const QList<qint64> ids = allIds(*track);

    // One change each to the track, a point and a waypoint, plus a new point, so the second store
    // must mix updates with an insert.
    track->set_name(QStringLiteral("renamed"));
    track->segments.first()->points.first()->time = 500;
    track->waypoints.first()->set_name(QStringLiteral("moved"));
    track->segments.last()->points << point(49, 12, 0, 12000);
    QSignalSpy unsafed(track.get(), &GpsTrack::unsafedChangesChanged);
    QVERIFY(m_manager->fullAddTrack(track.get()));
    // The first store already cleared the flag, so the second has nothing to signal.
    QCOMPARE(unsafed.count(), 0);

    // The new point is the ninth entry of the list, ahead of the two waypoints, and pushes those
    // back by one. Only the first 10 - 2 = 8 ids therefore keep their position, and they must be
    // unchanged.
    QCOMPARE(allIds(*track).mid(0, ids.size() - 2), ids.mid(0, ids.size() - 2));
    // Only the point count grows, from 5 to 6; inserting stored records again would have raised
    // the others too.
    QCOMPARE(rows(rowCounts()), QStringList{"1,2,6,2"});
    QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS")), QStringList{"renamed"});
    QCOMPARE(count(QStringLiteral("SELECT tp_time FROM TRACK_POINT WHERE tp_id = %1")
                       .arg(track->segments.first()->points.first()->id)),
             500);
}

void TestTrackStorage::fullAddTrackIsAllOrNothing()
{
    // The trigger is part of the database file, so it also applies to statements of the manager's
    // connection. RAISE(ABORT) makes the insert of a point with time 666 fail and leaves the other
    // points alone.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TRACK_POINT "
                           "WHEN NEW.tp_time = 666 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    std::unique_ptr<GpsTrack> track = sampleTrack();
    // Picks the last point of the last segment, so the failure concerns one row among many valid
    // ones.
    track->segments.last()->points.last()->time = 666;
    QSignalSpy trackId(track.get(), &GpsTrack::dbRowIdChanged);
    QSignalSpy waypointId(track->waypoints.first(), &TrackWaypoint::dbRowIdChanged);
    QSignalSpy waypointTrack(track->waypoints.first(), &TrackWaypoint::track_idChanged);

    ignoreFailureLog();
    QVERIFY(!m_manager->fullAddTrack(track.get()));

    // One refused point must undo the whole track, including the tables the trigger does not
    // touch.
    QCOMPARE(rows(rowCounts()), QStringList{"0,0,0,0"});
    for (qint64 id : allIds(*track))
        QCOMPARE(id, -1);
    QCOMPARE(track->waypoints.first()->track_id(), -1);
    // The counts cannot be negative, so a sum of 0 means that none of the three signals fired. Ids
    // must not be set and then taken back, because listeners would have seen row ids that do not
    // exist.
    QCOMPARE(trackId.count() + waypointId.count() + waypointTrack.count(), 0);
    // The track is still not stored, so it must keep reporting unsaved changes.
    QVERIFY(track->unsafedChanges());

    // Once the obstacle is gone the same track stores whole.
    execute(QStringLiteral("DROP TRIGGER refuse"));
    QVERIFY(m_manager->fullAddTrack(track.get()));
    QCOMPARE(rows(rowCounts()), QStringList{"1,2,5,2"});
}

void TestTrackStorage::failedPointBatchLeavesNoRowIds()
{
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TRACK_POINT "
                           "WHEN NEW.tp_time = 666 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The refused point stands in the middle, with a valid one on either side: the first must lose
    // its row again and the last must not be stored on its own.
    QList<TrackPoint *> points{point(1, 1, 0, 1), point(2, 2, 0, 666), point(3, 3, 0, 3)};
    ignoreFailureLog();
    // No segment 1 exists here; the points carry the segment id they are given without the segment
    // being required.
    QVERIFY(!m_manager->addTrackPoints(points, 1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), 0);
    for (const TrackPoint *p : qAsConst(points))
        QCOMPARE(p->id, -1);

    // An empty batch is an empty transaction.
    QVERIFY(m_manager->addTrackPoints({}, 1));
    qDeleteAll(points);
}

void TestTrackStorage::failedWaypointBatchLeavesNoRowIds()
{
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON POI "
                           "WHEN NEW.poi_name = 'refused' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    TrackWaypoint first(1, 1, -1, QStringLiteral("first"));
    TrackWaypoint refused(2, 2, -1, QStringLiteral("refused"));
    QSignalSpy firstId(&first, &TrackWaypoint::dbRowIdChanged);
    ignoreFailureLog();
    // The first waypoint is acceptable by itself and is lost only because it shares the batch with
    // the refused one.
    QVERIFY(!m_manager->addTrackWaypoints({&first, &refused}));
    QCOMPARE(first.dbRowId(), -1);
    QCOMPARE(firstId.count(), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POI")), 0);

    // The trigger is still in place but looks only at the name, so the first waypoint can now be
    // stored. Its earlier failure must not have left it in a state that prevents this.
    QVERIFY(m_manager->addTrackWaypoint(&first));
    QCOMPARE(firstId.count(), 1);
    // The signal must carry the id that was assigned, not the old -1.
    QCOMPARE(firstId.first().at(0).toLongLong(), first.dbRowId());
}

void TestTrackStorage::fullDeleteTrackLeavesNoOrphans()
{
    std::unique_ptr<GpsTrack> doomed = sampleTrack();
    // A second identical track is the control: deleting by anything less precise than the ids
    // would take its rows too.
    std::unique_ptr<GpsTrack> kept = sampleTrack();
    QVERIFY(m_manager->fullAddTrack(doomed.get()));
    QVERIFY(m_manager->fullAddTrack(kept.get()));
    QCOMPARE(rows(rowCounts()), QStringList{"2,4,10,4"});

    // As the track list holds it: the header alone, nothing loaded.
    QList<GpsTrack *> tracks;
    QVERIFY(m_manager->getTracks(tracks, doomed->dbRowId()));
    // value(0) gives a null pointer for an empty list, which the following check catches before
    // the pointer is used.
    std::unique_ptr<GpsTrack> headerOnly(tracks.value(0));
    QVERIFY(headerOnly && headerOnly->segments.isEmpty());
    // With no segments in memory, the points and segments to delete can only be found through the
    // database.
    QVERIFY(m_manager->fullDeleteTrack(headerOnly.get()));

    QCOMPARE(rows(rowCounts()), QStringList{"1,2,5,2"});
    // The totals alone could be right with the wrong rows removed, so this and the next two
    // queries look for children whose parent is gone.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT WHERE segment_id NOT IN "
                                  "(SELECT segment_id FROM TRACK_SEGMENT)")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT WHERE track_id NOT IN "
                                  "(SELECT track_id FROM TRACKS)")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POI WHERE track_id NOT IN "
                                  "(SELECT track_id FROM TRACKS)")),
             0);
    // The row ids in memory stay as they were.
    QCOMPARE(headerOnly->dbRowId(), doomed->dbRowId());
}

void TestTrackStorage::fullDeleteTrackOfUnstoredTrackDeletesNothing()
{
    // Never assigned to a track, so it is stored with track id -1, the same value an unstored
    // track has as its row id. A delete that simply matched on that id would remove this waypoint.
    TrackWaypoint loose(1, 1, -1, QStringLiteral("of no track"));
    QVERIFY(m_manager->addTrackWaypoint(&loose));
    GpsTrack unstored;
    // Having nothing to delete counts as success, not as an error.
    QVERIFY(m_manager->fullDeleteTrack(&unstored));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POI")), 1);

    // Nor does filling an unstored track pick up the waypoints of no track.
    QVERIFY(m_manager->fillTrack(&unstored));
    QVERIFY(unstored.waypoints.isEmpty());
    QList<TrackWaypoint *> loose2;
    // Asking for -1 explicitly does return the loose waypoint; only fillTrack() treats the id as
    // "not stored".
    QVERIFY(m_manager->getTrackWaypoints(-1, loose2));
    QCOMPARE(loose2.size(), 1);
    qDeleteAll(loose2);
}

void TestTrackStorage::failedFullDeleteKeepsEveryRow()
{
    std::unique_ptr<GpsTrack> track = sampleTrack();
    QVERIFY(m_manager->fullAddTrack(track.get()));
    // Refuses only the deletion of the track row, so any segments, points and waypoints already
    // deleted in the same operation have to be restored.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON TRACKS "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ignoreFailureLog();
    QVERIFY(!m_manager->fullDeleteTrack(track.get()));
    QCOMPARE(rows(rowCounts()), QStringList{"1,2,5,2"});
}

void TestTrackStorage::fullDeleteSegment()
{
    std::unique_ptr<GpsTrack> track = sampleTrack();
    QVERIFY(m_manager->fullAddTrack(track.get()));
    const qint64 segmentId = track->segments.first()->id;

    // deleteTrackSegment alone leaves the points; fullDeleteSegment takes them.
    TrackSegment copy(0, 0, 0, QString(), QString(), 0, 0, 0, segmentId);
    QVERIFY(m_manager->deleteTrackSegment(&copy));
    QCOMPARE(copy.id, -1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT WHERE segment_id = %1")
                       .arg(segmentId)),
             3);
    // The segment row is already gone at this point, yet its three points must still be found by
    // the segment id and removed. What remains is one segment with two points.
    QVERIFY(m_manager->fullDeleteSegment(track->segments.first()));
    QCOMPARE(rows(rowCounts()), QStringList{"1,1,2,2"});
    // Unlike deleteTrackSegment(), the full variant leaves the id in memory as it was.
    QCOMPARE(track->segments.first()->id, segmentId);
}

void TestTrackStorage::pointStorage()
{
    // Equal times keep the order of storing; a stored point moves with a new segment id.
    QList<TrackPoint *> points{point(1, 1, 0, 50), point(2, 2, 0, 10), point(3, 3, 0, 10)};
    QVERIFY(m_manager->addTrackPoints(points, 7));
    QList<TrackPoint *> read;
    QVERIFY(m_manager->getTrackPoints(7, read));
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(0)->id, points.at(1)->id);
    QCOMPARE(read.at(1)->id, points.at(2)->id);
    QCOMPARE(read.at(2)->id, points.at(0)->id);
    qDeleteAll(read);
    read.clear();

    // This point already has an id, so its row is updated rather than inserted, and segment 7
    // keeps two of its three points.
    QVERIFY(m_manager->addTrackPoint(points.at(0), 8));
    QVERIFY(m_manager->getTrackPoints(7, read));
    QCOMPARE(read.size(), 2);
    QVERIFY(m_manager->getTrackPoints(8, read));
    // getTrackPoints() appends to the list it is given: the 2 points of segment 7 are still in it
    // and segment 8 adds 1.
    QCOMPARE(read.size(), 3);
    qDeleteAll(read);

    // An id that names no row updates nothing and stays; 0 counts as not stored.
    std::unique_ptr<TrackPoint> phantom(point(4, 4, 0, 1));
    phantom->id = 5000;
    // Succeeds although no row has id 5000: any id from 1 up means an update, and an update that
    // matches nothing is not an error.
    QVERIFY(m_manager->addTrackPoint(phantom.get(), 7));
    QCOMPARE(phantom->id, 5000);
    phantom->id = 0;
    QVERIFY(m_manager->addTrackPoint(phantom.get(), 7));
    QVERIFY(phantom->id >= 1);
    // The three original points plus the one inserted with id 0; the attempt with id 5000 added no
    // row.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), 4);

    // A NaN is stored as NULL, which reads as 0.
    std::unique_ptr<TrackPoint> nan(point(5, 5, std::nanf(""), 1));
    QVERIFY(m_manager->addTrackPoint(nan.get(), 9));
    QCOMPARE(rows(QStringLiteral("SELECT tp_alt FROM TRACK_POINT WHERE segment_id = 9")),
             QStringList{"NULL"});
    read.clear();
    QVERIFY(m_manager->getTrackPoints(9, read));
    // NULL does not survive as NaN, so a missing altitude cannot be told from a real 0 after
    // loading.
    QCOMPARE(read.value(0)->altitude, 0.0f);
    qDeleteAll(read);
    qDeleteAll(points);
}

void TestTrackStorage::deleteTrackPointsForgetsIds()
{
    QList<TrackPoint *> points{point(1, 1, 0, 1), point(2, 2, 0, 2)};
    QVERIFY(m_manager->addTrackPoints(points, 1));
    // Deleting through the single-record calls resets the ids, so that the objects count as
    // unstored and a later add would insert them anew.
    QVERIFY(m_manager->deleteTrackPoints(points.toVector()));
    QCOMPARE(points.at(0)->id, -1);
    QCOMPARE(points.at(1)->id, -1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), 0);
    // Not stored: nothing to delete, the id stays -1.
    QVERIFY(m_manager->deleteTrackPoint(points.at(0)));
    QCOMPARE(points.at(0)->id, -1);
    qDeleteAll(points);
}

void TestTrackStorage::specialFieldsBlob()
{
    // The third argument is the track id under which the waypoint is read back below.
    TrackWaypoint plain(1, 1, 3, QStringLiteral("plain"));
    QVERIFY(m_manager->addTrackWaypoint(&plain));
    // An empty set of special fields is written as four zero bytes, not as NULL, so the reader has
    // to handle both forms.
    QCOMPARE(rows(QStringLiteral("SELECT hex(poi_special_fields) FROM POI")),
             QStringList{"00000000"});

    // A row from before the special fields holds NULL.
    execute(QStringLiteral("UPDATE POI SET poi_special_fields = NULL"));
    QList<TrackWaypoint *> read;
    QVERIFY(m_manager->getTrackWaypoints(3, read));
    QCOMPARE(read.size(), 1);
    QVERIFY(read.first()->specialFields().isEmpty());
    qDeleteAll(read);
}

void TestTrackStorage::unreadableSpecialFieldsAreLeftOut()
{
    TrackWaypoint cache(1, 1, 3, QStringLiteral("cache"));
    cache.specialFieldsRef().insert(GroundSpeakCachePoint::specialFieldsKey,
                                    QVariant::fromValue(geocache()));
    // Stored with valid special fields first, so that only the blob replaced below differs from an
    // ordinary waypoint.
    QVERIFY(m_manager->addTrackWaypoint(&cache));
    // An imported file whose blob names a type the program does not carry.
    execute(QStringLiteral("UPDATE POI SET poi_special_fields = "
                           "X'00000001000000020061000004000000000008515069786D617000'"));
    QList<TrackWaypoint *> read;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("special fields of waypoint \\d+ are "
                                                          "unreadable.*QPixmap"));
    // Unreadable special fields cost only themselves: the call succeeds with a warning that names
    // the waypoint and the type, and the rest of the row is still delivered.
    QVERIFY(m_manager->getTrackWaypoints(3, read));
    QCOMPARE(read.size(), 1);
    QVERIFY(read.first()->specialFields().isEmpty());
    QCOMPARE(read.first()->name(), QStringLiteral("cache"));
    qDeleteAll(read);
}

void TestTrackStorage::waypointVisibility()
{
    TrackWaypoint waypoint(1, 1, 4);
    QVERIFY(m_manager->addTrackWaypoint(&waypoint));
    QCOMPARE(rows(QStringLiteral("SELECT poi_visible FROM POI")), QStringList{"1"});
    // Paired by index with the list below. Only a stored 1 means visible; 2 and NULL read as
    // hidden, so the column is not treated as "anything but zero".
    const QStringList stored{"1", "0", "2", "NULL"};
    const QList<bool> visible{true, false, false, false};
    for (int i = 0; i < stored.size(); ++i) {
        execute(QStringLiteral("UPDATE POI SET poi_visible = %1").arg(stored.at(i)));
        QList<TrackWaypoint *> read;
        QVERIFY(m_manager->getTrackWaypoints(4, read));
        QCOMPARE(read.value(0)->visible(), visible.at(i));
        qDeleteAll(read);
    }
}

void TestTrackStorage::addTrackGivesWaypointsTheTrackId()
{
    GpsTrack track;
    auto *modelled = new TrackWaypoint(1, 1);
    // Added to the model only, while the raw waypoints list stays empty; that is the case in which
    // addTrack() passes the new id on to the model's entries.
    track.qmlWaypoints()->append(modelled);
    QSignalSpy trackId(modelled, &TrackWaypoint::track_idChanged);
    QVERIFY(m_manager->addTrack(&track));
    QVERIFY(track.dbRowId() >= 1);
    QCOMPARE(modelled->track_id(), track.dbRowId());
    QCOMPARE(trackId.count(), 1);
    // Nothing of the waypoints is written.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POI")), 0);

    // With raw waypoints, only those are updated.
    auto *raw = new TrackWaypoint(2, 2);
    track.waypoints << raw;
    // Reset so that an unwanted update by the next addTrack() would be visible; it must still be
    // -1 afterwards.
    modelled->set_track_id(-1);
    QVERIFY(m_manager->addTrack(&track));
    QCOMPARE(raw->track_id(), track.dbRowId());
    QCOMPARE(modelled->track_id(), -1);
}

void TestTrackStorage::getTracksSelection()
{
    QList<qint64> ids;
    for (int i = 0; i < 4; ++i) {
        // Each track is 1000 later than the one before, and the lists below are expected newest
        // first, the reverse of the order of storing.
        GpsTrack track(1000 * (i + 1), QStringLiteral("track %1").arg(i));
        QVERIFY(m_manager->addTrack(&track));
        ids << track.dbRowId();
    }
    auto names = [](const QList<GpsTrack *> &tracks) {
        QStringList result;
        for (const GpsTrack *track : tracks)
            result << track->name();
        return result;
    };

    QList<GpsTrack *> tracks;
    // The id -1 selects every track here, whereas for waypoints it means those without a track.
    QVERIFY(m_manager->getTracks(tracks, -1));
    QCOMPARE(names(tracks), (QStringList{"track 3", "track 2", "track 1", "track 0"}));
    qDeleteAll(tracks);
    tracks.clear();

    // The last argument inverts the selection: false loads the listed ids, true loads all the
    // others.
    QVERIFY(m_manager->getTracks(tracks, {ids.at(0), ids.at(2)}, false));
    QCOMPARE(names(tracks), (QStringList{"track 2", "track 0"}));
    qDeleteAll(tracks);
    tracks.clear();

    QVERIFY(m_manager->getTracks(tracks, {ids.at(0), ids.at(2)}, true));
    QCOMPARE(names(tracks), (QStringList{"track 3", "track 1"}));
    qDeleteAll(tracks);
    tracks.clear();

    // An unknown id is an empty result, not a failure.
    QVERIFY(m_manager->getTracks(tracks, 999));
    QVERIFY(tracks.isEmpty());

    QQmlObjectListModel<GpsTrack> model;
    model.append(new GpsTrack(0, QStringLiteral("held")));
    QVERIFY(m_manager->getTracks(model, -1));
    QCOMPARE(model.size(), 5);
    QCOMPARE(model.at(0)->name(), QStringLiteral("track 3"));
    // Loading into a model keeps what it already holds and puts the stored tracks in front, so the
    // earlier entry moves from index 0 to 4.
    QCOMPARE(model.at(4)->name(), QStringLiteral("held"));

    // Only the row id at the end matters; the delete does not need the track's other values.
    GpsTrack first(0, QString(), QString(), 0, 0, 0, -1, -1, 1, QString(), ids.at(0));
    QSignalSpy dbRowId(&first, &GpsTrack::dbRowIdChanged);
    QVERIFY(m_manager->deleteTrack(&first));
    QCOMPARE(first.dbRowId(), -1);
    QCOMPARE(dbRowId.count(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRACKS")), 3);
}

void TestTrackStorage::fillTrackVariants()
{
    std::unique_ptr<GpsTrack> stored = sampleTrack();
    QVERIFY(m_manager->fullAddTrack(stored.get()));
    // A bare track with the stored row id is enough for filling, because the id leads to the
    // segments and waypoints.
    GpsTrack track(0, QString(), QString(), 0, 0, 0, -1, -1, 1, QString(), stored->dbRowId());

    QVERIFY(m_manager->fillTrack(&track));
    // The second call must give the same result as the first, as clearing beforehand is the
    // default.
    QVERIFY(m_manager->fillTrack(&track));
    QCOMPARE(track.segments.size(), 2);
    QCOMPARE(track.waypoints.size(), 2);
    QCOMPARE(track.segments.at(0)->points.size(), 3);

    // Without clearing everything is appended, and the old segments receive
    // their points a second time.
    QVERIFY(m_manager->fillTrack(&track, false));
    QCOMPARE(track.segments.size(), 4);
    QCOMPARE(track.waypoints.size(), 4);
    QCOMPARE(track.segments.at(0)->points.size(), 6);
    QCOMPARE(track.segments.at(2)->points.size(), 3);

    // Waypoints only: the segments stay, the model is emptied.
    track.finializeTrack();
    QVERIFY(m_manager->fillTrackWithWaypointsOnly(&track));
    QCOMPARE(track.segments.size(), 4);
    QVERIFY(track.qmlWaypoints()->isEmpty());
    // Two and not six: the waypoints gathered by the earlier calls are dropped, even though the
    // segments are kept.
    QCOMPARE(track.waypoints.size(), 2);
}

void TestTrackStorage::categoryStorage()
{
    GenericDBCategory hiking(QStringLiteral("hiking"), QStringLiteral("qrc:/h.png"));
    GenericDBCategory biking(QStringLiteral("Biking's 100%"), QStringLiteral("b.png"));
    GenericDBCategory canoe(QStringLiteral("canoe"));
    QSignalSpy hikingId(&hiking, &GenericDBCategory::dbRowIdChanged);
    for (GenericDBCategory *category : {&hiking, &biking, &canoe})
        QVERIFY(m_manager->addGenericCategory(category, DatabaseManager::CategoryUnspecified));
    QCOMPARE(hikingId.count(), 1);
    // The 34 default categories take ids 1 to 34, so the first one added gets 35.
    QCOMPARE(hiking.dbRowId(), 35);

    QList<GenericDBCategory *> read;
    QVERIFY(m_manager->getGenericCategories(read, DatabaseManager::CategoryUnspecified));
    QStringList names;
    for (const GenericDBCategory *category : qAsConst(read))
        names << category->name();
    QCOMPARE(names, (QStringList{"Biking's 100%", "canoe", "hiking"}));
    qDeleteAll(read);

    // An update under another kind matches no row.
    hiking.set_name(QStringLiteral("walking"));
    // The call reports success, yet the name in memory and the stored one now differ; the kind is
    // part of what identifies the row for an update.
    QVERIFY(m_manager->addGenericCategory(&hiking, DatabaseManager::CategoryTrack));
    QCOMPARE(rows(QStringLiteral("SELECT cat_name, cat_type FROM GENERIC_CATEGORY "
                                 "WHERE wp_cat_id = 35")),
             QStringList{"hiking|2"});

    // Deleting ignores the kind; tracks keep the old id.
    GpsTrack track(0, QString(), QString(), 0, 0, 35);
    QVERIFY(m_manager->addTrack(&track));
    QVERIFY(m_manager->deleteGenericCategory(&hiking, DatabaseManager::CategoryWaypoint));
    QCOMPARE(hiking.dbRowId(), -1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GENERIC_CATEGORY WHERE wp_cat_id = 35")), 0);
    // Reads the column itself and not a number of rows: the reference to category 35 is neither
    // cleared nor checked.
    QCOMPARE(count(QStringLiteral("SELECT track_cat_id FROM TRACKS")), 35);

    QQmlObjectListModel<GenericDBCategory> model;
    QVERIFY(m_manager->getGenericCategories(model, DatabaseManager::CategoryWaypoint));
    QCOMPARE(model.size(), 3);
    QCOMPARE(model.at(0)->name(), QStringLiteral("Drinking water"));
}

void TestTrackStorage::refusesMissingRecords()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fullAddTrack: no record"));
    QVERIFY(!m_manager->fullAddTrack(nullptr));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("addTrackPoints: no record"));
    // One missing entry refuses the whole list; it is not skipped.
    QVERIFY(!m_manager->addTrackPoints({nullptr}, 1));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("addGenericCategory: no record"));
    QVERIFY(!m_manager->addGenericCategory(nullptr, DatabaseManager::CategoryTrack));
}

void TestTrackStorage::closedDatabaseFailsWithoutEffect()
{
    // Only the connection is closed. The manager object stays usable, so its methods must fail
    // cleanly by returning false.
    m_manager->closeDatabase();
    std::unique_ptr<GpsTrack> track = sampleTrack();
    ignoreFailureLog();
    QVERIFY(!m_manager->fullAddTrack(track.get()));
    // The ids and the flag are as they were before the attempt, the same outcome as for a store
    // that is rolled back.
    for (qint64 id : allIds(*track))
        QCOMPARE(id, -1);
    QVERIFY(track->unsafedChanges());
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTrackStorage)
#include "tst_trackstorage.moc"
