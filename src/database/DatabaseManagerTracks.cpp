// Storage of tracks, their segments, points and waypoints.

#include "DatabaseManager.h"

#include "RowDeletion.h"
#include "RowWriter.h"
#include "KeptTrackData.h"
#include "StoredReal.h"
#include "UnstoredWork.h"
#include "sqlite/SqliteStatement.h"

#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>
#include <WaypointSpecialFields.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QQmlObjectListModel.h>
#include <QScopeGuard>
#include <QtDebug>

using sqlite::SqliteDatabase;
using sqlite::SqliteStatement;

namespace {

/*
 * Row ids handed out inside a transaction. They reach the records only after
 * the transaction has committed, so that a rolled-back write leaves no record
 * with an id that names no row, and change signals go out after the database
 * mutex is released.
 */
struct NewRowIds
{
    // Stays null where the track itself was not written, as in addTrackPoints(); apply() then sets
    // no track id.
    GpsTrack *track = nullptr;
    qint64 trackId = -1;
    /// Waypoints that take trackId as their track_id.
    QList<TrackWaypoint *> trackWaypoints;
    // The writers add an entry here, and to the two lists below, when run() returns an id other
    // than the one the record has. A plain update of an existing row therefore leaves no entry.
    QVector<QPair<TrackSegment *, qint64>> segments;
    QVector<QPair<TrackPoint *, qint64>> points;
    QVector<QPair<TrackWaypoint *, qint64>> waypoints;

    // Hands the collected ids to the records, once runLocked() has returned true. The methods that
    // store kept work of an earlier run do without it, because they discard their records at the
    // end of the call.
    void apply() const
    {
        if (track)
            track->set_dbRowId(trackId);
        for (TrackWaypoint *waypoint : trackWaypoints)
            waypoint->set_track_id(trackId);
        for (const auto &entry : segments)
            entry.first->id = entry.second;
        for (const auto &entry : points)
            entry.first->id = entry.second;
        for (const auto &entry : waypoints)
            entry.first->set_dbRowId(entry.second);
    }
};

// Runs the one-parameter @p deleteById for every stored id, in one transaction.
void deleteRows(SqliteDatabase &database, const QString &deleteById, const QVector<qint64> &rowIds)
{
    // One transaction makes the deletion all or nothing and spares SQLite a commit for each row.
    // SQLite does not nest BEGIN, so code that is already in a transaction calls deleteRowsById()
    // directly, as fullDeleteTracks() does.
    database.beginTransaction();
    deleteRowsById(database, deleteById, rowIds);
    database.commitTransaction();
}

// The waypoints of a track: its raw list while that holds any, else its model.
QList<TrackWaypoint *> waypointsOf(GpsTrack *track)
{
    // The two sources are not merged: with 2 waypoints in the raw list and 3 in the model, the
    // result is the 2 of the raw list. Null entries are left out of the model's list only.
    if (!track->waypoints.isEmpty())
        return track->waypoints;
    QList<TrackWaypoint *> modelled;
    for (TrackWaypoint *waypoint : track->qmlWaypoints()->toList()) {
        if (waypoint)
            modelled.append(waypoint);
    }
    return modelled;
}

// Text columns hold the escaped text form.
QString stored(const QString &text)
{
    return DatabaseManager::quoteQuotes(text);
}

// The counterpart of stored(). A text that is compared with a column in SQL needs the escaped form
// too, which is why storeKeptTrack() passes the track's name through stored() before it searches.
QString loaded(const SqliteStatement &row, int column)
{
    return DatabaseManager::unquoteQuotes(row.columnText(column));
}

// SQLite returns a REAL as double, while the records are built from float for these values, so the
// narrowing is done in one place.
float loadedFloat(const SqliteStatement &row, int column)
{
    return float(row.columnDouble(column));
}

// Both statements list the 18 columns in the same order, so write() binds places 1 to 18 without
// knowing which statement it was given. The UPDATE has the row id as one more place, the 19th, and
// that number goes to RowWriter. A new column changes both statements, the bindings and this
// number together.
class PointWriter : public RowWriter
{
public:
    explicit PointWriter(SqliteDatabase &database)
        : RowWriter(database,
                    QStringLiteral(
                        "INSERT INTO TRACK_POINT (segment_id, tp_lat, tp_lon, tp_alt, tp_time, "
                        "tp_speed, tp_course, tp_distance, tp_watt, tp_bpm, tp_cadence, "
                        "tp_temperature, tp_lightintensity, tp_humidity, tp_heartbeats, "
                        "tp_calories, tp_airpressure, tp_steps) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QStringLiteral(
                        "UPDATE TRACK_POINT SET segment_id = ?, tp_lat = ?, tp_lon = ?, "
                        "tp_alt = ?, tp_time = ?, tp_speed = ?, tp_course = ?, tp_distance = ?, "
                        "tp_watt = ?, tp_bpm = ?, tp_cadence = ?, tp_temperature = ?, "
                        "tp_lightintensity = ?, tp_humidity = ?, tp_heartbeats = ?, "
                        "tp_calories = ?, tp_airpressure = ?, tp_steps = ? WHERE tp_id = ?"),
                    19)
    {
    }

    // Writes the points in list order under the given segment id. The id is a parameter because a
    // segment stored in the same transaction does not carry its new id yet. For a point that has a
    // row, the UPDATE sets segment_id as well, so the point moves to this segment. New ids go into
    // ids and the points stay unchanged until the commit.
    void write(const QList<TrackPoint *> &points, qint64 segmentId, NewRowIds &ids)
    {
        for (TrackPoint *point : points) {
            SqliteStatement &statement = statementFor(point->id);
            statement.bindInt64(1, segmentId);
            // KnownPoints::has() puts its search values through the same StoredReal::coordinate()
            // and compares for equality. If the two ways of preparing a coordinate differed,
            // points already stored would not be recognised and would be added a second time.
            statement.bindDouble(2, StoredReal::coordinate(point->latitude));
            statement.bindDouble(3, StoredReal::coordinate(point->longitude));
            statement.bindDouble(4, StoredReal::significant(point->altitude));
            statement.bindInt64(5, point->time);
            statement.bindDouble(6, StoredReal::significant(point->speed));
            statement.bindDouble(7, StoredReal::significant(point->course));
            statement.bindDouble(8, StoredReal::significant(point->distance));
            statement.bindDouble(9, StoredReal::significant(point->watt));
            statement.bindInt64(10, point->bpm);
            statement.bindInt64(11, point->cadence);
            statement.bindDouble(12, StoredReal::significant(point->temperature));
            statement.bindDouble(13, StoredReal::significant(point->lightintensity));
            statement.bindDouble(14, StoredReal::significant(point->humidity));
            statement.bindInt64(15, point->heartbeats);
            statement.bindInt64(16, point->calories);
            statement.bindInt64(17, point->airpressure);
            statement.bindInt64(18, point->steps);
            const qint64 id = run(statement, point->id);
            if (id != point->id)
                ids.points.append({point, id});
        }
    }
};

// Works like PointWriter with nine columns, which makes the row id the 10th place of the UPDATE.
// The track's id is the third place in both statements, between time and duration.
class SegmentWriter : public RowWriter
{
public:
    explicit SegmentWriter(SqliteDatabase &database)
        : RowWriter(database,
                    QStringLiteral(
                        "INSERT INTO TRACK_SEGMENT (seg_distance, seg_time, track_id, "
                        "seg_duration, seg_name, seg_description, seg_avgspeed, seg_ascent, "
                        "seg_descent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QStringLiteral(
                        "UPDATE TRACK_SEGMENT SET seg_distance = ?, seg_time = ?, track_id = ?, "
                        "seg_duration = ?, seg_name = ?, seg_description = ?, seg_avgspeed = ?, "
                        "seg_ascent = ?, seg_descent = ? WHERE segment_id = ?"),
                    10)
    {
    }

    /// Returns the segment's row id, new or old.
    qint64 write(TrackSegment *segment, qint64 trackId, NewRowIds &ids)
    {
        SqliteStatement &statement = statementFor(segment->id);
        statement.bindDouble(1, StoredReal::significant(segment->distance));
        statement.bindInt64(2, segment->time);
        statement.bindInt64(3, trackId);
        statement.bindInt64(4, segment->duration);
        statement.bindText(5, stored(segment->name));
        statement.bindText(6, stored(segment->description));
        statement.bindDouble(7, StoredReal::significant(segment->avgspeed));
        statement.bindDouble(8, StoredReal::significant(segment->ascent));
        statement.bindDouble(9, StoredReal::significant(segment->descent));
        // The caller needs the returned id for the points it writes next: until NewRowIds::apply()
        // runs, segment->id still holds the former value, which is no row id for a new segment.
        const qint64 id = run(statement, segment->id);
        if (id != segment->id)
            ids.segments.append({segment, id});
        return id;
    }
};

// Sixteen columns are bound, and the row id is the 17th place of the UPDATE. The blob of special
// fields is the last column in both statements, directly before that id.
class WaypointWriter : public RowWriter
{
public:
    explicit WaypointWriter(SqliteDatabase &database)
        : RowWriter(database,
                    QStringLiteral(
                        "INSERT INTO POI (poi_lat, poi_lon, track_id, poi_name, poi_desc, "
                        "poi_icon, poi_alt, poi_time, poi_type, poi_url, poi_visible, "
                        "poi_attachment, poi_attachment2, poi_attachment_type, poi_distance, "
                        "poi_special_fields) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QStringLiteral(
                        "UPDATE POI SET poi_lat = ?, poi_lon = ?, track_id = ?, poi_name = ?, "
                        "poi_desc = ?, poi_icon = ?, poi_alt = ?, poi_time = ?, poi_type = ?, "
                        "poi_url = ?, poi_visible = ?, poi_attachment = ?, poi_attachment2 = ?, "
                        "poi_attachment_type = ?, poi_distance = ?, poi_special_fields = ? "
                        "WHERE poi_id = ?"),
                    17)
    {
    }

    /// Writes @p waypoint under @p trackId with the special-fields @p blob.
    void write(TrackWaypoint *waypoint, qint64 trackId, const QByteArray &blob, NewRowIds &ids)
    {
        // The row is written under the trackId argument and not under waypoint->track_id(). In
        // fullAddTracks() the track may have got its row a moment ago, and its waypoints learn the
        // new id only after the commit.
        const qint64 oldId = waypoint->dbRowId();
        SqliteStatement &statement = statementFor(oldId);
        statement.bindDouble(1, StoredReal::coordinate(waypoint->latitude()));
        statement.bindDouble(2, StoredReal::coordinate(waypoint->longitude()));
        statement.bindInt64(3, trackId);
        statement.bindText(4, stored(waypoint->name()));
        statement.bindText(5, stored(waypoint->description()));
        statement.bindText(6, stored(waypoint->icon()));
        statement.bindDouble(7, StoredReal::significant(waypoint->altitude()));
        statement.bindInt64(8, waypoint->time());
        statement.bindInt64(9, waypoint->wp_cat_id());
        statement.bindText(10, stored(waypoint->url()));
        statement.bindInt64(11, waypoint->visible() ? 1 : 0);
        statement.bindText(12, stored(waypoint->attachment()));
        statement.bindText(13, stored(waypoint->attachment2()));
        statement.bindInt64(14, waypoint->attachment_type());
        statement.bindDouble(15, StoredReal::significant(waypoint->distance()));
        // Bound as it was handed in. Encoding can fail, so it is done by encodeSpecialFields()
        // before the transaction, or the blob comes from a kept record that was checked first.
        statement.bindBlob(16, blob);
        const qint64 id = run(statement, oldId);
        if (id != oldId)
            ids.waypoints.append({waypoint, id});
    }
};

// The special-fields blobs of @p waypoints, encoded before the database is
// locked; false when one of them cannot be stored.
bool encodeSpecialFields(const QList<TrackWaypoint *> &waypoints, QVector<QByteArray> &blobs)
{
    // The blobs stand in the order of the waypoints, and the callers pair the two lists by index.
    // On false the list is incomplete; the callers then give up the whole store before the
    // database is touched.
    blobs.reserve(waypoints.size());
    for (const TrackWaypoint *waypoint : waypoints) {
        QByteArray blob;
        QString error;
        if (!WaypointSpecialFields::toBlob(waypoint->specialFields(), &blob, &error)) {
            qWarning().noquote() << "DatabaseManager: waypoint" << waypoint->name()
                                 << "cannot be stored:" << error;
            return false;
        }
        blobs.append(blob);
    }
    return true;
}

// Inserts or updates the row of the track and returns its id, leaving the track object as it is;
// new ids are handed on by the caller after success. No transaction is begun here, so that
// fullAddTracks() and storeKeptTrack() can call it within theirs. The column name tack_texture is
// spelled the same in the SELECT of getTracks(), and the two have to stay alike.
qint64 writeTrack(SqliteDatabase &database, GpsTrack *track)
{
    RowWriter writer(database,
                     QStringLiteral(
                         "INSERT INTO TRACKS (track_time, track_name, track_description, "
                         "track_duration, track_distance, track_cat_id, track_color, "
                         "track_line_width, track_opacity, tack_texture) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     QStringLiteral(
                         "UPDATE TRACKS SET track_time = ?, track_name = ?, "
                         "track_description = ?, track_duration = ?, track_distance = ?, "
                         "track_cat_id = ?, track_color = ?, track_line_width = ?, "
                         "track_opacity = ?, tack_texture = ? WHERE track_id = ?"),
                     11);
    // The id chooses the statement, and the same id goes to run() below; the two calls have to
    // agree on it.
    SqliteStatement &statement = writer.statementFor(track->dbRowId());
    statement.bindInt64(1, track->time());
    statement.bindText(2, stored(track->name()));
    statement.bindText(3, stored(track->description()));
    statement.bindInt64(4, track->duration());
    statement.bindDouble(5, StoredReal::significant(track->distance()));
    statement.bindInt64(6, track->cat_activity_id());
    statement.bindInt64(7, track->color());
    statement.bindInt64(8, track->line_width());
    statement.bindDouble(9, StoredReal::significant(track->opacity()));
    statement.bindText(10, stored(track->texture()));
    return writer.run(statement, track->dbRowId());
}

// The points come in order of time, and the row id decides between equal times, so that each
// reading gives the same order. The SELECT names its columns in the order of TrackPoint's
// arguments, with tp_id last as column 17. The new points belong to whoever takes the list.
void readPoints(SqliteDatabase &database, qint64 segmentId, QList<TrackPoint *> &points)
{
    SqliteStatement select(database,
        QStringLiteral("SELECT tp_lat, tp_lon, tp_alt, tp_time, tp_speed, tp_course, tp_distance, "
                       "tp_watt, tp_bpm, tp_cadence, tp_temperature, tp_lightintensity, "
                       "tp_humidity, tp_heartbeats, tp_calories, tp_airpressure, tp_steps, tp_id "
                       "FROM TRACK_POINT WHERE segment_id = ? ORDER BY tp_time ASC, tp_id ASC"));
    select.bindInt64(1, segmentId);
    while (select.fetchRow()) {
        points.append(new TrackPoint(
            select.columnDouble(0), select.columnDouble(1), loadedFloat(select, 2),
            select.columnInt64(3), loadedFloat(select, 4), loadedFloat(select, 5),
            loadedFloat(select, 6), loadedFloat(select, 7), qint16(select.columnInt(8)),
            qint16(select.columnInt(9)), loadedFloat(select, 10), loadedFloat(select, 11),
            loadedFloat(select, 12), qint16(select.columnInt(13)), select.columnInt(14),
            select.columnInt(15), select.columnInt(16), select.columnInt64(17)));
    }
}

// Reads the segments without their points; fillTrack() calls readPoints() for each of them
// afterwards. The row id is the last column, 8, as it is the last argument of TrackSegment.
void readSegments(SqliteDatabase &database, qint64 trackId, QVector<TrackSegment *> &segments)
{
    // Segments of equal time keep the order in which they were stored.
    SqliteStatement select(database,
        QStringLiteral("SELECT seg_distance, seg_time, seg_duration, seg_name, seg_description, "
                       "seg_avgspeed, seg_ascent, seg_descent, segment_id FROM TRACK_SEGMENT "
                       "WHERE track_id = ? ORDER BY seg_time ASC, segment_id ASC"));
    select.bindInt64(1, trackId);
    while (select.fetchRow()) {
        segments.append(new TrackSegment(loadedFloat(select, 0), select.columnInt64(1),
                                         select.columnInt64(2), loaded(select, 3),
                                         loaded(select, 4), loadedFloat(select, 5),
                                         loadedFloat(select, 6), loadedFloat(select, 7),
                                         select.columnInt64(8)));
    }
}

void readWaypoints(SqliteDatabase &database, qint64 trackId, QList<TrackWaypoint *> &waypoints)
{
    SqliteStatement select(database,
        QStringLiteral("SELECT poi_lat, poi_lon, track_id, poi_name, poi_desc, poi_icon, poi_alt, "
                       "poi_time, poi_type, poi_url, poi_visible, poi_attachment, "
                       "poi_attachment2, poi_attachment_type, poi_distance, poi_id, "
                       "poi_special_fields FROM POI WHERE track_id = ? ORDER BY poi_id ASC"));
    select.bindInt64(1, trackId);
    while (select.fetchRow()) {
        // Taken out before the blob is decoded, since the warning below names the waypoint by it.
        const qint64 id = select.columnInt64(15);
        QVariantMap specialFields;
        QString error;
        // A blob that does not read costs the waypoint its special fields but not its place in the
        // list. Reading goes on with the next row, so one bad blob does not make the whole track
        // unreadable.
        if (!WaypointSpecialFields::fromBlob(select.columnBlob(16), &specialFields, &error))
            qWarning().noquote() << "DatabaseManager: the special fields of waypoint" << id
                                 << "are unreadable and left out:" << error;
        // Visible means exactly 1, the value WaypointWriter binds for a visible waypoint; 0, NULL
        // and other numbers read as hidden.
        waypoints.append(new TrackWaypoint(
            select.columnDouble(0), select.columnDouble(1), select.columnInt64(2),
            loaded(select, 3), loaded(select, 4), loaded(select, 5), loadedFloat(select, 6),
            select.columnInt64(7), select.columnInt64(8), loaded(select, 9),
            select.columnInt(10) == 1, loaded(select, 11), loaded(select, 12),
            TrackWaypoint::WaypointAttachment(select.columnInt(13)), loadedFloat(select, 14), id,
            specialFields));
    }
}


/**
 * Whether a segment holds a point already, known by its time and position:
 * its row has an id that the point as kept may lack.
 */
class KnownPoints
{
public:
    explicit KnownPoints(SqliteDatabase &database)
        : m_known(database, QStringLiteral("SELECT 1 FROM TRACK_POINT WHERE segment_id = ? AND tp_time = ? AND "
                                           "tp_lat = ? AND tp_lon = ? LIMIT 1"))
    {
    }

    // Points count as the same when segment, time and both stored coordinates agree; altitude,
    // speed and the other values are not compared. A point of time 50 at 1.5, 2.5 is known if the
    // segment has a row with those three values, while one of time 50 at 1.5, 2.6 is not.
    bool has(qint64 segmentId, const TrackPoint &point)
    {
        m_known.bindInt64(1, segmentId);
        m_known.bindInt64(2, point.time);
        m_known.bindDouble(3, StoredReal::coordinate(point.latitude));
        m_known.bindDouble(4, StoredReal::coordinate(point.longitude));
        const bool there = m_known.fetchRow();
        // The statement serves one point after another, and SQLite takes no new bindings while a
        // statement is still stepping. The answer is therefore saved first and the statement reset
        // before the return.
        m_known.reset();
        return there;
    }

private:
    SqliteStatement m_known;
};

/// Writes the figures of a track that its recording changes as points come: its time, duration and distance.
class RecordingFiguresWriter
{
public:
    explicit RecordingFiguresWriter(SqliteDatabase &database)
        : m_update(database, QStringLiteral("UPDATE TRACKS SET track_time = ?, track_duration = ?, "
                                            "track_distance = ? WHERE track_id = ?"))
    {
    }

    // Touches three columns and leaves name, colour, category and the rest of the row as they are,
    // so that storing points does not write back other fields of the track. A track id without a
    // row changes nothing.
    void write(qint64 trackId, qint64 time, qint64 duration, double distance)
    {
        m_update.bindInt64(1, time);
        m_update.bindInt64(2, duration);
        m_update.bindDouble(3, StoredReal::significant(distance));
        m_update.bindInt64(4, trackId);
        m_update.execute();
        m_update.reset();
    }

private:
    SqliteStatement m_update;
};

/**
 * Writes recorded points kept by an earlier run into their segment, inside
 * the caller's transaction, one record after another: the points the
 * segment has not yet (a point the database took before the run ended, or
 * an earlier store of the same record took, has its row), and the track's
 * figures as they were kept.
 */
class KeptPointsWriter
{
public:
    // The statements are prepared once and serve every record passed to write(), which is why each
    // lookup is reset after use.
    explicit KeptPointsWriter(SqliteDatabase &database)
        : m_segment(database, QStringLiteral("SELECT 1 FROM TRACK_SEGMENT WHERE segment_id = ? AND track_id = ?"))
        , m_known(database)
        , m_points(database)
        , m_figures(database)
    {
    }

    /**
     * Writes the points of @p kept into the track @p trackId; false when its
     * segment is no longer there in it. @p added learns how many were new.
     */
    bool write(const KeptTrackData::Points &kept, qint64 trackId, int *added)
    {
        *added = 0;
        // The segment has to exist and to belong to this very track; a segment of the same id
        // under another track counts as gone. The test comes before any write, so on false neither
        // points nor figures have been changed.
        m_segment.bindInt64(1, kept.segmentId);
        m_segment.bindInt64(2, trackId);
        const bool there = m_segment.fetchRow();
        m_segment.reset();
        if (!there)
            return false;
        QList<TrackPoint *> missing;
        for (TrackPoint *point : kept.points) {
            if (!m_known.has(kept.segmentId, *point)) {
                // The lookup found no row for this point in the segment, so an id kept with it is
                // of no use here. With -1 PointWriter inserts a row instead of updating one.
                point->id = -1;
                missing.append(point);
            }
        }
        NewRowIds ids;
        // Later records in the same transaction see these rows. If one record holds points of
        // times 100 and 101 and the next holds the same point of 101 and one of 102, the first
        // adds 2 and the second adds 1. The new ids are not applied, since the points are freed by
        // storeKeptPoints().
        m_points.write(missing, kept.segmentId, ids);
        *added = missing.size();
        // Written even when no point was missing, as the figures may still be older than the
        // points. When several records of a track follow one another, those of the last remain, so
        // the records have to come in the order in which they were kept.
        m_figures.write(trackId, kept.trackTime, kept.trackDuration, kept.trackDistance);
        return true;
    }

private:
    SqliteStatement m_segment;
    KnownPoints m_known;
    PointWriter m_points;
    RecordingFiguresWriter m_figures;
};


} // namespace

// Gives a warning with the name of the operation and returns false for null. The methods that take
// a list call it with nullptr once they have found a null entry, to get the same warning and the
// result false in one step.
bool DatabaseManager::checkRecord(const void *record, const char *operation)
{
    if (!record)
        qWarning("DatabaseManager::%s: no record given", operation);
    return record != nullptr;
}

// --- Track points and segments ------------------------------------------------

bool DatabaseManager::addTrackPoint(TrackPoint *point, qlonglong segment_id)
{
    if (!checkRecord(point, "addTrackPoint"))
        return false;
    return addTrackPoints({point}, segment_id);
}

// A single null entry refuses the whole list before the database is touched. The points are stored
// all or none, and they get their row ids only after the commit.
bool DatabaseManager::addTrackPoints(const QList<TrackPoint *> &points, qlonglong segment_id)
{
    if (points.contains(nullptr))
        return checkRecord(nullptr, "addTrackPoints");
    NewRowIds ids;
    const bool stored = runLocked([&] {
        // Starts empty on each run of the block, because runLocked() may run it again. Ids from an
        // attempt that did not commit name no rows and must not reach apply().
        ids = NewRowIds();
        m_database.beginTransaction();
        PointWriter(m_database).write(points, segment_id, ids);
        m_database.commitTransaction();
    });
    if (stored)
        ids.apply();
    return stored;
}

bool DatabaseManager::getTrackPoints(qlonglong segment_id, QList<TrackPoint *> &points)
{
    return runRead(points, [&](QList<TrackPoint *> &read) { readPoints(m_database, segment_id, read); });
}

bool DatabaseManager::deleteTrackPoint(TrackPoint *point)
{
    if (!checkRecord(point, "deleteTrackPoint"))
        return false;
    return deleteTrackPoints({point});
}

// The row ids are gathered before the lock is taken. After success each point gets the id -1, so
// that a later store inserts it again rather than updating a row that is gone. After a failure the
// points keep their ids.
bool DatabaseManager::deleteTrackPoints(const QVector<TrackPoint *> &points)
{
    if (points.contains(nullptr))
        return checkRecord(nullptr, "deleteTrackPoints");
    QVector<qint64> rowIds;
    for (const TrackPoint *point : points)
        rowIds.append(point->id);
    const bool deleted = runLocked([&] {
        deleteRows(m_database, QStringLiteral("DELETE FROM TRACK_POINT WHERE tp_id = ?"), rowIds);
    });
    if (deleted) {
        for (TrackPoint *point : points)
            point->id = -1;
    }
    return deleted;
}

// Stores the segment's own row. Its points need a call of addTrackPoints() with segment->id, which
// is set once this has returned true. A single statement needs no explicit transaction, as SQLite
// commits it by itself.
bool DatabaseManager::addTrackSegment(TrackSegment *segment, qlonglong track_id)
{
    if (!checkRecord(segment, "addTrackSegment"))
        return false;
    NewRowIds ids;
    const bool stored = runLocked([&] {
        ids = NewRowIds();
        SegmentWriter(m_database).write(segment, track_id, ids);
    });
    if (stored)
        ids.apply();
    return stored;
}

bool DatabaseManager::getTrackSegments(qlonglong track_id, QVector<TrackSegment *> &segments)
{
    return runRead(segments, [&](QVector<TrackSegment *> &read) { readSegments(m_database, track_id, read); });
}

// The statement names the segment's row alone; fullDeleteSegment() is the method that deletes the
// points as well.
bool DatabaseManager::deleteTrackSegment(TrackSegment *segment)
{
    if (!checkRecord(segment, "deleteTrackSegment"))
        return false;
    const bool deleted = runLocked([&] {
        deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACK_SEGMENT WHERE segment_id = ?"), {segment->id});
    });
    if (deleted)
        segment->id = -1;
    return deleted;
}

// --- Tracks ------------------------------------------------------------------

bool DatabaseManager::addTrack(GpsTrack *track)
{
    if (!checkRecord(track, "addTrack"))
        return false;
    NewRowIds ids;
    // Writes the row of the track without its segments, points and waypoints, which
    // fullAddTracks() stores. The id is kept in ids and not set on the track here, so that the
    // setter runs after the lock is released.
    const bool stored = runLocked([&] { ids.trackId = writeTrack(m_database, track); });
    if (!stored)
        return false;
    // The new track id reaches the waypoints' rows with their next store.
    ids.track = track;
    ids.trackWaypoints = waypointsOf(track);
    ids.apply();
    m_unstoredWork->changesStored(*track);
    return true;
}

bool DatabaseManager::getTracks(QQmlObjectListModel<GpsTrack> &model, qlonglong id)
{
    QList<GpsTrack *> tracks;
    const bool read = getTracks(tracks, id);
    model.prepend(tracks);
    return read;
}

// An id above 0 asks for that one track. Any other value gives an empty id list, which the
// overload below takes as a request for all tracks.
bool DatabaseManager::getTracks(QList<GpsTrack *> &tracks, qlonglong id)
{
    return getTracks(tracks, id > 0 ? QVector<qlonglong>{id} : QVector<qlonglong>(), false);
}

// With an empty id list no condition is added, so all tracks are read whatever exclude says. For
// the ids 4 and 9 the condition is WHERE track_id IN (?, ?), or NOT IN when exclude is set, with 4
// bound to place 1 and 9 to place 2. The newest track comes first.
bool DatabaseManager::getTracks(QList<GpsTrack *> &tracks, const QVector<qlonglong> &ids,
                                bool exclude)
{
    QString sql = QStringLiteral(
        "SELECT track_time, track_name, track_description, track_duration, track_distance, "
        "track_cat_id, track_color, track_line_width, track_opacity, tack_texture, track_id "
        "FROM TRACKS");
    if (!ids.isEmpty()) {
        QStringList placeholders;
        placeholders.reserve(ids.size());
        for (int i = 0; i < ids.size(); ++i)
            placeholders << QStringLiteral("?");
        sql += exclude ? QStringLiteral(" WHERE track_id NOT IN (") : QStringLiteral(" WHERE track_id IN (");
        sql += placeholders.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY track_time DESC");

    return runRead(tracks, [&](QList<GpsTrack *> &read) {
        // More ids than SQLite takes as parameters fail with its own message.
        SqliteStatement select(m_database, sql);
        for (int i = 0; i < ids.size(); ++i)
            select.bindInt64(i + 1, ids.at(i));
        while (select.fetchRow()) {
            read.append(new GpsTrack(select.columnInt64(0), loaded(select, 1),
                                       loaded(select, 2), select.columnInt64(3),
                                       loadedFloat(select, 4), select.columnInt64(5),
                                       select.columnInt64(6), select.columnInt(7),
                                       loadedFloat(select, 8), loaded(select, 9),
                                       select.columnInt64(10)));
        }
    });
}

// Deletes the row in TRACKS and marks the object as unstored with -1; fullDeleteTracks() also
// deletes what belongs to the track.
bool DatabaseManager::deleteTrack(GpsTrack *track)
{
    if (!checkRecord(track, "deleteTrack"))
        return false;
    const bool deleted = runLocked([&] {
        deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACKS WHERE track_id = ?"), {track->dbRowId()});
    });
    if (deleted)
        track->set_dbRowId(-1);
    return deleted;
}

// Reads everything into local lists under the lock and attaches it to the track afterwards, so the
// track stays untouched while the database is in use. With clear the old content is unloaded
// first, also for a track that has no row. Without it, what is read is added to what the track
// holds.
bool DatabaseManager::fillTrack(GpsTrack *track, bool clear)
{
    if (!checkRecord(track, "fillTrack"))
        return false;
    if (clear)
        track->unload();
    // A track that is not stored has no content; its id would name the rows
    // of no track (-1) or none at all.
    if (track->dbRowId() < 1)
        return true;
    const qint64 trackId = track->dbRowId();
    QList<TrackWaypoint *> waypoints;
    QVector<TrackSegment *> segments;
    // The points of the segments held before, then of those read, in that order.
    QVector<QList<TrackPoint *>> points;
    const bool read = runLocked([&] {
        // When runLocked() runs the block again, the records of the attempt before are still in
        // these lists. They are discarded first, or they would end up in the track twice.
        discardRecords(waypoints);
        discardRecords(segments);
        for (QList<TrackPoint *> &segmentPoints : points)
            discardRecords(segmentPoints);
        points.clear();
        readWaypoints(m_database, trackId, waypoints);
        readSegments(m_database, trackId, segments);
        // Without clearing, segments held before receive their points again.
        for (const TrackSegment *segment : track->segments + segments) {
            // The list is added before its points are read. If the reading breaks off, the points
            // found so far are still at the index of their segment.
            points.append(QList<TrackPoint *>());
            readPoints(m_database, segment->id, points.last());
        }
    });
    // What the last attempt read, all of it or what came before a failure.
    track->waypoints.append(waypoints);
    // Has to come before the loop, which pairs points.at(i) with track->segments.at(i). With 1
    // segment held before and 2 read, index 0 is the old one and 1 and 2 are the new ones, the
    // same order as in the block above. The loop runs over points because after a failure there
    // may be fewer point lists than segments.
    track->segments.append(segments);
    for (int i = 0; i < points.size(); ++i)
        track->segments.at(i)->points.append(points.at(i));
    return read;
}

bool DatabaseManager::fillTrackWithWaypointsOnly(GpsTrack *track, bool clear)
{
    if (!checkRecord(track, "fillTrackWithWaypointsOnly"))
        return false;
    if (clear) {
        // The raw list holds bare pointers, so its waypoints are unloaded and deleted here, and
        // the list is cleared at once so that it keeps no pointer to a freed object. The waypoints
        // of the model are unloaded too but left to its clear().
        for (TrackWaypoint *waypoint : qAsConst(track->waypoints)) {
            waypoint->unload();
            delete waypoint;
        }
        track->waypoints.clear();
        TrackWaypointItemListModel *model = track->qmlWaypoints();
        for (TrackWaypoint *waypoint : model->toList()) {
            if (waypoint)
                waypoint->unload();
        }
        model->clear();
    }
    if (track->dbRowId() < 1)
        return true;
    // Segments and points are left alone here, and the waypoints read go into the raw list of the
    // track, not into its model.
    const qint64 trackId = track->dbRowId();
    return runRead(track->waypoints,
                   [&](QList<TrackWaypoint *> &read) { readWaypoints(m_database, trackId, read); });
}

bool DatabaseManager::fullAddTrack(GpsTrack *track)
{
    if (!checkRecord(track, "fullAddTrack"))
        return false;
    return fullAddTracks({track});
}

// Stores the tracks with their waypoints, segments and points in a single transaction, so a
// failure at one track leaves none of them stored. The special fields of all waypoints are encoded
// first; one that cannot be encoded ends the call before the lock is taken.
bool DatabaseManager::fullAddTracks(const QList<GpsTrack *> &tracks)
{
    if (tracks.contains(nullptr))
        return checkRecord(nullptr, "fullAddTracks");
    QVector<QList<TrackWaypoint *>> waypoints;
    QVector<QVector<QByteArray>> blobs;
    for (GpsTrack *track : tracks) {
        waypoints.append(waypointsOf(track));
        blobs.append(QVector<QByteArray>());
        if (!encodeSpecialFields(waypoints.last(), blobs.last()))
            return false;
    }

    QVector<NewRowIds> ids;
    const bool stored = runLocked([&] {
        ids = QVector<NewRowIds>(tracks.size());
        m_database.beginTransaction();
        // The three writers are made once and shared by all tracks, so that their statements are
        // not prepared anew for each track.
        WaypointWriter waypointWriter(m_database);
        SegmentWriter segmentWriter(m_database);
        PointWriter pointWriter(m_database);
        for (int t = 0; t < tracks.size(); ++t) {
            GpsTrack *track = tracks.at(t);
            NewRowIds &trackIds = ids[t];
            // The order runs from parent to child: waypoints and segments need the row id of the
            // track, points that of their segment. Both ids are taken from the return values,
            // because the objects carry their former ids until the commit.
            trackIds.trackId = writeTrack(m_database, track);
            for (int i = 0; i < waypoints.at(t).size(); ++i)
                waypointWriter.write(waypoints.at(t).at(i), trackIds.trackId, blobs.at(t).at(i), trackIds);
            for (TrackSegment *segment : qAsConst(track->segments)) {
                const qint64 segmentId = segmentWriter.write(segment, trackIds.trackId, trackIds);
                pointWriter.write(segment->points, segmentId, trackIds);
            }
        }
        m_database.commitTransaction();
    });
    if (!stored)
        return false;
    // Reached only after the commit. The ids are applied before trackStored() is told, so that it
    // is given a track that already carries its row id.
    for (int t = 0; t < tracks.size(); ++t) {
        ids[t].track = tracks.at(t);
        ids[t].trackWaypoints = waypoints.at(t);
        ids.at(t).apply();
        tracks.at(t)->set_unsafedChanges(false);
        m_unstoredWork->trackStored(*tracks.at(t));
    }
    return true;
}

// Serves repeated calls while a track grows: it adds the new points at the end of the last segment
// and renews the track's figures, without writing the rest again. The track and that segment must
// have rows already, or nothing is written and the result is false.
bool DatabaseManager::storeRecordedPoints(GpsTrack *track)
{
    if (!checkRecord(track, "storeRecordedPoints"))
        return false;
    TrackSegment *segment = track->segments.isEmpty() ? nullptr : track->segments.last();
    if (track->dbRowId() < 1 || !segment || segment->id < 1) {
        qWarning("DatabaseManager::storeRecordedPoints: the track or its last segment is not stored");
        return false;
    }
    // Every earlier point was stored by an earlier call or the track's full store.
    int firstUnstored = segment->points.size();
    // Walks back from the end to the last point that has a row, so the cost depends on the number
    // of new points and not on the length of the track. With the ids 11, 12, -1, -1 the index goes
    // from 4 to 2, and mid(2) gives the last two points.
    while (firstUnstored > 0 && segment->points.at(firstUnstored - 1)->id < 1)
        --firstUnstored;
    const QList<TrackPoint *> unstored = segment->points.mid(firstUnstored);

    NewRowIds ids;
    const bool stored = runLocked([&] {
        ids = NewRowIds();
        m_database.beginTransaction();
        PointWriter(m_database).write(unstored, segment->id, ids);
        // In the same transaction as the points, so that the stored distance and duration belong
        // to the stored points. It runs also when there is no new point.
        RecordingFiguresWriter(m_database).write(track->dbRowId(), track->time(), track->duration(), track->distance());
        m_database.commitTransaction();
    });
    if (stored) {
        // The ids mark these points as stored. Without them the next call would walk back over the
        // same points and insert them again.
        ids.apply();
        m_unstoredWork->pointsStored(*track);
    }
    return stored;
}

bool DatabaseManager::fullDeleteTrack(GpsTrack *track)
{
    if (!checkRecord(track, "fullDeleteTrack"))
        return false;
    return fullDeleteTracks({track->dbRowId()});
}

bool DatabaseManager::fullDeleteTracks(const QVector<qlonglong> &trackIds)
{
    const bool deleted = runLocked([&] {
        // Rows with track id -1 belong to no track, not to an unstored one:
        // deleteRowsById() passes such ids over. The points are found through
        // the stored segments, so none stays behind whether or not the
        // track's segments are loaded.
        m_database.beginTransaction();
        // The points have to go first. They are found through the rows of TRACK_SEGMENT, so with
        // the segments deleted before them the subquery would match nothing and the points would
        // stay behind.
        deleteRowsById(m_database,
                       QStringLiteral("DELETE FROM TRACK_POINT WHERE segment_id IN "
                                      "(SELECT segment_id FROM TRACK_SEGMENT WHERE track_id = ?)"),
                       trackIds);
        deleteRowsById(m_database, QStringLiteral("DELETE FROM POI WHERE track_id = ?"), trackIds);
        deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACK_SEGMENT WHERE track_id = ?"), trackIds);
        deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACKS WHERE track_id = ?"), trackIds);
        m_database.commitTransaction();
    });
    // Told after the commit and only on success, as a failed deletion leaves the tracks in the
    // database.
    if (deleted)
        m_unstoredWork->tracksDeleted(trackIds);
    return deleted;
}

bool DatabaseManager::fullDeleteSegment(TrackSegment *segment)
{
    if (!checkRecord(segment, "fullDeleteSegment"))
        return false;
    // A segment without a row has nothing to delete, which counts as success.
    if (segment->id < 1)
        return true;
    const qint64 segmentId = segment->id;
    return runLocked([&] {
        m_database.beginTransaction();
        // The segment may go before its points here, unlike in fullDeleteTracks(), because the
        // points are found by the segment id itself and not by way of the segment's row.
        deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACK_SEGMENT WHERE segment_id = ?"), {segmentId});
        deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACK_POINT WHERE segment_id = ?"), {segmentId});
        m_database.commitTransaction();
    });
}

// --- Waypoints ---------------------------------------------------------------

bool DatabaseManager::addTrackWaypoint(TrackWaypoint *wp)
{
    if (!checkRecord(wp, "addTrackWaypoint"))
        return false;
    return addTrackWaypoints({wp});
}

// Each waypoint is written under its own track_id(), so one list may hold waypoints of several
// tracks. They are stored all or none; a null entry or special fields that cannot be encoded
// refuse the list beforehand.
bool DatabaseManager::addTrackWaypoints(const QList<TrackWaypoint *> &waypoints)
{
    if (waypoints.contains(nullptr))
        return checkRecord(nullptr, "addTrackWaypoints");
    QVector<QByteArray> blobs;
    if (!encodeSpecialFields(waypoints, blobs))
        return false;
    NewRowIds ids;
    const bool stored = runLocked([&] {
        ids = NewRowIds();
        m_database.beginTransaction();
        WaypointWriter writer(m_database);
        for (int i = 0; i < waypoints.size(); ++i)
            writer.write(waypoints.at(i), waypoints.at(i)->track_id(), blobs.at(i), ids);
        m_database.commitTransaction();
    });
    if (!stored)
        return false;
    ids.apply();
    // Comes after apply(), so that each waypoint is reported with the row id it has now.
    for (const TrackWaypoint *waypoint : waypoints)
        m_unstoredWork->changesStored(*waypoint);
    return true;
}

bool DatabaseManager::getTrackWaypoints(qlonglong track_id, QList<TrackWaypoint *> &waypoints)
{
    return runRead(waypoints, [&](QList<TrackWaypoint *> &read) { readWaypoints(m_database, track_id, read); });
}

bool DatabaseManager::deleteTrackWaypoint(TrackWaypoint *wp)
{
    if (!checkRecord(wp, "deleteTrackWaypoint"))
        return false;
    return deleteTrackWaypoints({wp});
}

// Deletes through deleteTrackWaypointRows(), which also reports the ids to m_unstoredWork. The ids
// are copied first, since the waypoints lose theirs after success.
bool DatabaseManager::deleteTrackWaypoints(const QList<TrackWaypoint *> &waypoints)
{
    if (waypoints.contains(nullptr))
        return checkRecord(nullptr, "deleteTrackWaypoints");
    QVector<qlonglong> rowIds;
    for (const TrackWaypoint *waypoint : waypoints)
        rowIds.append(waypoint->dbRowId());
    const bool deleted = deleteTrackWaypointRows(rowIds);
    if (deleted) {
        for (TrackWaypoint *waypoint : waypoints)
            waypoint->set_dbRowId(-1);
    }
    return deleted;
}

// Works from row ids alone, for use without the waypoint objects. An object that carries one of
// these ids is not changed here; deleteTrackWaypoints() does that for its own list.
bool DatabaseManager::deleteTrackWaypointRows(const QVector<qlonglong> &rowIds)
{
    const bool deleted =
        runLocked([&] { deleteRows(m_database, QStringLiteral("DELETE FROM POI WHERE poi_id = ?"), rowIds); });
    if (deleted)
        m_unstoredWork->waypointsDeleted(rowIds);
    return deleted;
}

// --- Work the database had not taken ----------------------------------------

QVector<DatabaseManager::KeptPointsStore> DatabaseManager::storeKeptPoints(const QVector<QByteArray> &records,
                                                                          qint64 trackId)
{
    // Read before the lock: the transaction holds it only for the writes.
    QVector<KeptTrackData::Points> kept(records.size());
    // Runs parallel to records and kept. A record that does not read keeps its place, so that the
    // result has one entry for each record at the same index, on which storeUnstoredWork() relies.
    QVector<bool> readable(records.size());
    // The points are bare pointers, and KeptPointsWriter does not free them. The guard does so on
    // both ways out, after success and after failure, for everything readPoints() has put into
    // kept.
    const auto freePoints = qScopeGuard([&] {
        for (const KeptTrackData::Points &points : qAsConst(kept))
            qDeleteAll(points.points);
    });
    for (int i = 0; i < records.size(); ++i) {
        readable[i] = KeptTrackData::readPoints(records.at(i), kept[i]);
        if (!readable.at(i))
            qWarning("Kept points of an earlier run do not read: they are dropped.");
    }
    QVector<KeptPointsStore> stores;
    const bool done = runLocked([&] {
        // An attempt made again learns every outcome afresh.
        stores = QVector<KeptPointsStore>(records.size());
        m_database.beginTransaction();
        KeptPointsWriter writer(m_database);
        for (int i = 0; i < records.size(); ++i) {
            KeptPointsStore &store = stores[i];
            // A record that is unreadable or whose segment is gone gets its outcome and does not
            // stop the others. A record of which no point was missing is told apart as
            // StoredAlready, with added at 0.
            if (!readable.at(i))
                store.outcome = KeptStore::Unreadable;
            else if (!writer.write(kept.at(i), trackId, &store.added))
                store.outcome = KeptStore::Gone;
            else
                store.outcome = store.added > 0 ? KeptStore::Stored : KeptStore::StoredAlready;
        }
        m_database.commitTransaction();
    });
    // The records share one transaction, so a failure means that none of them is stored. The
    // outcomes noted in stores before the failure are therefore replaced by Failed for every
    // record.
    if (!done)
        return QVector<KeptPointsStore>(records.size(), {KeptStore::Failed, 0});
    return stores;
}

// Stores a whole kept track in such a way that storing the same record again does not double it. A
// track with a row id is updated if its row still exists and is otherwise Gone. A track without
// one is inserted, unless a stored track with the same name, time and number of points is found.
DatabaseManager::KeptStore DatabaseManager::storeKeptTrack(const QByteArray &data)
{
    const std::unique_ptr<GpsTrack> track = KeptTrackData::readTrack(data);
    if (!track) {
        qWarning("A kept track of an earlier run does not read: it is dropped.");
        return KeptStore::Unreadable;
    }
    int points = 0;
    QVector<qint64> storedSegments;
    for (const TrackSegment *segment : qAsConst(track->segments)) {
        points += segment->points.size();
        // These segments know their rows. The ids are collected so that no other segment of the
        // track can claim one of those rows further down.
        if (segment->id > 0)
            storedSegments << segment->id;
    }
    QVector<qint64> deleted;
    for (const TrackPoint *point : qAsConst(track->deletedTrackPoints))
        deleted << point->id;
    // What has no row in the kept track may have got one before the run ended (or from an earlier store of this
    // record): it is found by what it holds. Rows keep their ids, which this run may hold already.
    QVector<qint64> segmentIds;
    // Indexed by segment and then by point, like the track itself. The block below writes a
    // claimed row id into a segment, and a repeated run must not build on a claim made in an
    // attempt that was rolled back.
    QVector<QVector<qint64>> pointIds;
    for (const TrackSegment *segment : qAsConst(track->segments)) {
        segmentIds << segment->id;
        pointIds.append(QVector<qint64>());
        for (const TrackPoint *point : segment->points)
            pointIds.last() << point->id;
    }
    const qint64 id = track->dbRowId();
    KeptStore outcome = KeptStore::Stored;
    const bool done = runLocked([&] {
        outcome = KeptStore::Stored;
        // An attempt made again starts from the ids as kept.
        track->set_dbRowId(id);
        for (int s = 0; s < track->segments.size(); ++s) {
            track->segments.at(s)->id = segmentIds.at(s);
            for (int p = 0; p < track->segments.at(s)->points.size(); ++p)
                track->segments.at(s)->points.at(p)->id = pointIds.at(s).at(p);
        }
        m_database.beginTransaction();
        // A track that had a row is not inserted anew when that row is missing: it was deleted
        // since, and storing it would bring it back.
        if (id > 0) {
            SqliteStatement there(m_database, QStringLiteral("SELECT 1 FROM TRACKS WHERE track_id = ?"));
            there.bindInt64(1, id);
            if (!there.fetchRow())
                outcome = KeptStore::Gone;
        } else {
            // Compares the name in its stored form, the time and the number of points over all
            // segments. For a kept track with 3 points, a row of the same name and time whose
            // segments hold 3 points means StoredAlready; if they hold 2, the kept track is
            // inserted.
            SqliteStatement same(m_database,
                QStringLiteral("SELECT 1 FROM TRACKS t WHERE track_name = ? AND track_time = ? AND "
                               "(SELECT COUNT(*) FROM TRACK_POINT p JOIN TRACK_SEGMENT s USING (segment_id) "
                               "WHERE s.track_id = t.track_id) = ? LIMIT 1"));
            same.bindText(1, stored(track->name()));
            same.bindInt64(2, track->time());
            same.bindInt64(3, points);
            if (same.fetchRow())
                outcome = KeptStore::StoredAlready;
        }
        if (outcome == KeptStore::Stored) {
            NewRowIds ids;
            // Removes the rows of points that were deleted from the track before it was kept. This
            // happens in the same transaction as the rest, so the points do not vanish if the
            // track cannot be stored. Ids of -1 are passed over.
            deleteRowsById(m_database, QStringLiteral("DELETE FROM TRACK_POINT WHERE tp_id = ?"), deleted);
            const qint64 trackId = writeTrack(m_database, track.get());
            SegmentWriter segmentWriter(m_database);
            PointWriter pointWriter(m_database);
            SqliteStatement segmentsThere(m_database, QStringLiteral("SELECT segment_id, seg_time FROM TRACK_SEGMENT "
                                                                     "WHERE track_id = ? ORDER BY segment_id"));
            segmentsThere.bindInt64(1, trackId);
            QVector<QPair<qint64, qint64>> unclaimed;
            // Collects the rows of this track that no kept segment names by its id. The loop reads
            // to the end before any segment is written, so rows inserted below cannot appear among
            // them.
            while (segmentsThere.fetchRow()) {
                if (!storedSegments.contains(segmentsThere.columnInt64(0)))
                    unclaimed.append({segmentsThere.columnInt64(0), segmentsThere.columnInt64(1)});
            }
            KnownPoints known(m_database);
            for (TrackSegment *segment : qAsConst(track->segments)) {
                // A segment without an id looks for a row with its time among the unclaimed ones.
                // Say the kept segments have ids 5 and -1 and times 100 and 200, and the table has
                // rows 5 and 6 with these times: row 6 is unclaimed, the second segment takes it
                // and is updated instead of inserted. takeAt() removes the row from the list, so
                // two segments of equal time cannot claim the same one.
                if (segment->id < 1) {
                    for (int u = 0; u < unclaimed.size(); ++u) {
                        if (unclaimed.at(u).second == segment->time) {
                            segment->id = unclaimed.takeAt(u).first;
                            break;
                        }
                    }
                }
                const qint64 segmentId = segmentWriter.write(segment, trackId, ids);
                QList<TrackPoint *> written;
                for (TrackPoint *point : qAsConst(segment->points)) {
                    // Points with a row are written again as an update. Those without one are
                    // skipped if the segment already has a row of the same time and place. The
                    // list is complete before the first point is written, so two equal points of
                    // the same kept segment do not hide each other.
                    if (point->id < 1 && known.has(segmentId, *point))
                        continue;
                    written << point;
                }
                // The ids collected here and by the segment writer are not applied, as the track
                // is freed when the method returns.
                pointWriter.write(written, segmentId, ids);
            }
        }
        m_database.commitTransaction();
    });
    return done ? outcome : KeptStore::Failed;
}

// Applies changed fields of a track or waypoint kept by an earlier run. The first byte tells which
// of the two follows, and everything is decoded before the lock is taken. Nothing is inserted: if
// the row is missing, the change has nothing left to apply to and the outcome is Gone.
DatabaseManager::KeptStore DatabaseManager::storeKeptChanges(const QByteArray &data)
{
    QDataStream stream(data);
    // QDataStream encodes some types differently from version to version, so the version is fixed
    // before the first read and does not follow the Qt the program runs with.
    stream.setVersion(QDataStream::Qt_5_15);
    quint8 item = 0;
    stream >> item;
    KeptTrackData::TrackFields fields;
    std::unique_ptr<TrackWaypoint> waypoint;
    QByteArray blob;
    QVariantMap specialFields;
    QString error;
    if (item == quint8(UnstoredWork::ChangedItem::Track)) {
        if (!KeptTrackData::readTrackFields(stream, fields)) {
            qWarning("Kept changes of a track of an earlier run do not read: they are dropped.");
            return KeptStore::Gone;
        }
    } else if (item == quint8(UnstoredWork::ChangedItem::Waypoint)) {
        waypoint = KeptTrackData::readWaypoint(stream, &blob);
        // The blob goes into the row as it is: only one that reads as special fields.
        if (!waypoint || !WaypointSpecialFields::fromBlob(blob, &specialFields, &error)) {
            qWarning("Kept changes of a waypoint of an earlier run do not read: they are dropped.");
            return KeptStore::Gone;
        }
    } else {
        qWarning("Kept changes of an earlier run do not read: they are dropped.");
        return KeptStore::Gone;
    }
    bool there = false;
    const bool done = runLocked([&] {
        m_database.beginTransaction();
        if (waypoint) {
            // Looked up first, so that a waypoint deleted since then is not written at all.
            SqliteStatement row(m_database, QStringLiteral("SELECT 1 FROM POI WHERE poi_id = ?"));
            row.bindInt64(1, waypoint->dbRowId());
            there = row.fetchRow();
            if (there) {
                NewRowIds ids;
                WaypointWriter(m_database).write(waypoint.get(), waypoint->track_id(), blob, ids);
            }
        } else {
            // Sets only the six fields that a kept change carries. Time, duration, distance and
            // texture keep what the row holds.
            SqliteStatement update(m_database,
                QStringLiteral("UPDATE TRACKS SET track_name = ?, track_description = ?, track_cat_id = ?, "
                               "track_color = ?, track_line_width = ?, track_opacity = ? WHERE track_id = ?"));
            update.bindText(1, stored(fields.name));
            update.bindText(2, stored(fields.description));
            update.bindInt64(3, fields.category);
            update.bindInt64(4, fields.color);
            update.bindInt64(5, fields.lineWidth);
            update.bindDouble(6, StoredReal::significant(fields.opacity));
            update.bindInt64(7, fields.trackId);
            update.execute();
            // SQLite counts a matched row as changed even if the new values equal the old ones. A
            // count of 0 therefore means that the track has no row, not that there was nothing to
            // change.
            there = m_database.changes() > 0;
        }
        m_database.commitTransaction();
    });
    if (!done)
        return KeptStore::Failed;
    return there ? KeptStore::Stored : KeptStore::Gone;
}

// Goes through the records of earlier runs in order, stores what can be stored and sorts a line
// for each into the lists of the result. Records that are settled, also those that are unreadable
// or belong to something gone, are reported to earlierRecordsDone(). Those that wait are not, so
// that they stay for a later try.
DatabaseManager::EarlierWork DatabaseManager::storeUnstoredWork()
{
    EarlierWork work;
    // Points are told by track, in the order they were kept.
    QStringList pointTracks;
    QHash<QString, int> storedPoints;
    bool busy = false;
    // Several records of one track can give the same line, which is then listed once.
    const auto addLine = [](QStringList &lines, const QString &line) {
        if (!lines.contains(line))
            lines << line;
    };
    const QVector<UnstoredWork::Record> records = m_unstoredWork->earlierRecords();
    for (int first = 0; first < records.size();) {
        const UnstoredWork::Record &record = records.at(first);
        // In the language of this run, whatever the language of the run that kept it.
        const QString line = record.name.text();
        // Needs no database, so it is settled even after the database was found busy. The same
        // holds for the notes below, which only report something.
        if (!record.readable) {
            const QString unnamed = QCoreApplication::translate("UnstoredWork", "a record that does not read");
            addLine(work.unreadable, line.isEmpty() ? unnamed : line);
            m_unstoredWork->earlierRecordsDone({record});
            ++first;
            continue;
        }
        if (record.kind == UnstoredWork::Kind::Note) {
            addLine(record.reason == UnstoredWork::NoteReason::Unfinished ? work.unfinished : work.notDone, line);
            m_unstoredWork->earlierRecordsDone({record});
            ++first;
            continue;
        }
        // Once the database was busy, the remaining records are not tried but listed as waiting.
        if (busy) {
            addLine(work.waiting, line);
            ++first;
            continue;
        }
        // A recording held away from the database keeps a record a point: those of its track that follow go along.
        int end = first + 1;
        // Extends the batch over directly following readable point records of the same track, up
        // to keptPointsPerTransaction records. With the tracks 4, 4, 9 the first batch ends before
        // index 2 and the next begins there. Records in between are not jumped over, which keeps
        // the order in which they were kept.
        if (record.kind == UnstoredWork::Kind::Points) {
            while (end < records.size() && end - first < keptPointsPerTransaction
                   && records.at(end).kind == UnstoredWork::Kind::Points && records.at(end).readable
                   && records.at(end).trackId == record.trackId)
                ++end;
        }
        const QVector<UnstoredWork::Record> batch = records.mid(first, end - first);
        // Moved on before the work is done, so that each pass makes progress whatever the outcome.
        // record stays usable below, as it refers to an element of records and not to an index.
        first = end;
        QVector<KeptPointsStore> stores;
        {
            // Lives until the end of this block and covers just the attempt to store.
            // metBusyDatabase() has to be asked while it exists.
            WithoutWaiting scope;
            switch (record.kind) {
            case UnstoredWork::Kind::Points: {
                QVector<QByteArray> data;
                for (const UnstoredWork::Record &kept : batch)
                    data << kept.data;
                stores = storeKeptPoints(data, record.trackId);
                break;
            }
            case UnstoredWork::Kind::Changes:
                stores = {{storeKeptChanges(record.data), 0}};
                break;
            default:
                stores = {{storeKeptTrack(record.data), 0}};
                break;
            }
            const bool metBusy = scope.metBusyDatabase();
            // The store methods know only Failed. If the database was busy during the attempt, the
            // failure becomes Busy, which stops further attempts in this call; a plain Failed lets
            // the records after it have their turn.
            for (KeptPointsStore &store : stores) {
                if (store.outcome == KeptStore::Failed && metBusy)
                    store.outcome = KeptStore::Busy;
            }
        }
        QVector<UnstoredWork::Record> done;
        for (int i = 0; i < batch.size(); ++i) {
            const UnstoredWork::Record &stored = batch.at(i);
            const QString storedLine = stored.name.text();
            // Inside this switch, continue goes on with the next record of the batch and so skips
            // the line that adds it to done. The outcomes that end with break are settled and
            // reach that line.
            switch (stores.at(i).outcome) {
            case KeptStore::Busy:
                busy = true;
                addLine(work.waiting, storedLine);
                continue;
            case KeptStore::Failed:
                // Kept: the file goes only once what it holds is stored.
                qWarning().noquote() << "Kept work of an earlier run waits, the database refused it:" << storedLine;
                addLine(work.waiting, storedLine);
                continue;
            case KeptStore::Gone:
                qWarning().noquote() << "Kept work of an earlier run belongs to a track or waypoint that is gone:"
                                     << storedLine;
                // Lost changes are told in the result. Points and whole tracks whose target is
                // gone appear in the log only.
                if (stored.kind == UnstoredWork::Kind::Changes)
                    addLine(work.dropped, storedLine);
                break;
            case KeptStore::Unreadable:
                addLine(work.unreadable, storedLine);
                break;
            case KeptStore::StoredAlready:
                break;
            case KeptStore::Stored:
                // Points are counted per track instead of listed per record, since a recording can
                // leave many records. If two records of a track added 3 and 4 points, storedPoints
                // holds 7 for it. A record whose points were all there already is StoredAlready
                // and adds nothing.
                if (stored.kind == UnstoredWork::Kind::Points) {
                    if (!pointTracks.contains(stored.what))
                        pointTracks << stored.what;
                    storedPoints[stored.what] += stores.at(i).added;
                } else {
                    addLine(work.stored, storedLine);
                }
                break;
            }
            done << stored;
        }
        // One synced mark for the batch: a kill before it stores the batch again, which adds no point twice.
        m_unstoredWork->earlierRecordsDone(done);
    }
    // Makes one line for each track, in the order the tracks first came up; the hash alone would
    // not keep that order. The translation puts the count in place of %Ln and arg() the name in
    // place of %1.
    QStringList points;
    for (const QString &name : qAsConst(pointTracks))
        points << QCoreApplication::translate("UnstoredWork", "%Ln recorded point(s) of the track \"%1\"", "",
                                              storedPoints.value(name))
                      .arg(name);
    // The lines about points come before those about whole tracks and changes, which were gathered
    // in work.stored along the way.
    work.stored = points + work.stored;
    return work;
}
