// Every write of the database manager that stores or deletes several items
// in one call does all of it or nothing, on a real database file. Another
// program (the sqlite3 program) adds a trigger that lets the call's items
// through but the last one, which it refuses: the call fails, and the file
// holds what it held before, row for row, and the records in memory keep
// their row ids. A write that committed item by item, or stored one track
// per write, would leave the items before the refused one behind. Without
// the trigger the same call does all. A hold of the whole file cannot tell
// this: it refuses the first item as well.

#include "DatabaseTestSupport.h"

#include <DBOverlayProvider.h>
#include <DatabaseManager.h>
#include <GenericDBCategory.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <MapFileObject.h>
#include <MapStyleObject.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using DatabaseTestSupport::OptionOwner;

/// One call that writes several items, as a test row prepares it on a database.
struct SeveralItemWrite
{
    /// The call; whether it reports success.
    std::function<bool()> call;
    /// The event whose firings are the call's items ("INSERT ON POI"), and
    /// which of them is its last item: the one refused.
    QString event;
    // Counted from 1 over the firings of the event. The default of 0 means not set, and the test
    // fails on it before it calls anything.
    int lastItem = 0;
    /// What the records in memory hold of the rows (row ids), when the call has records; a refused call leaves it.
    std::function<QStringList()> records;
    /// A query of what the call writes, and its rows once the call has done all.
    QString written;
    // One string for each row, its columns joined by '|', in the order in which the query returns
    // them. The entries below fill this struct by position, so a new field in the middle would
    // shift their values.
    QStringList allDone;
};

TrackPoint *point(double latitude, qint64 time)
{
    return new TrackPoint(latitude, 11.5, 500, time, 1.5f, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
}

/// A track @p name of one segment of two points, with two waypoints.
std::shared_ptr<GpsTrack> track(const QString &name, qint64 time)
{
    auto made = std::make_shared<GpsTrack>(time, name, QString(), 0, 0, 5, 0xff112233, 4, 1.0f, QString());
    auto *segment = new TrackSegment();
    // The points lie 1000 ms apart: a track made with time 1000000 ends at 1001000, which is why
    // the entries below add further points at 1002000 and 1003000.
    segment->points << point(48.1, time) << point(48.2, time + 1000);
    made->segments << segment;
    made->waypoints << new TrackWaypoint(48.1, 11.5, -1, name + QStringLiteral(" hut"))
                    << new TrackWaypoint(48.2, 11.5, -1, name + QStringLiteral(" peak"));
    // The track's figures are derived from its points, so they are brought up to date after the
    // points are in.
    made->updateTrackStats(true);
    made->set_unsafedChanges(true);
    return made;
}

/// The row ids of @p tracks and of everything they hold.
QStringList idsOf(const QList<std::shared_ptr<GpsTrack>> &tracks)
{
    // Flattened in a fixed order: the track, each segment followed by its points, then the
    // waypoints. Two such lists are equal only if no id changed anywhere in the tracks, so an id
    // that a refused write leaves in a single point is enough to fail the comparison.
    QStringList ids;
    for (const std::shared_ptr<GpsTrack> &held : tracks) {
        ids << QString::number(held->dbRowId());
        for (const TrackSegment *segment : held->segments) {
            ids << QString::number(segment->id);
            for (const TrackPoint *p : segment->points)
                ids << QString::number(p->id);
        }
        // A waypoint also carries the id of its track, which is noted too: after a refused store
        // neither of the two may be left behind.
        for (const TrackWaypoint *waypoint : held->waypoints)
            ids << QString::number(waypoint->dbRowId()) + QLatin1Char('/') + QString::number(waypoint->track_id());
    }
    return ids;
}

std::shared_ptr<MapStyleObject> style(const QString &name)
{
    // The dusk/ folder sets these styles apart: the queries below filter on 'dusk/%' and so count
    // no style stored under another path.
    return std::make_shared<MapStyleObject>(-1, QStringLiteral("dusk/%1.xml").arg(name), 2000,
                                            MapFileObject::MapType_Mapsforge, name);
}

std::shared_ptr<MapFileObject> map(const QString &name, MapFileObject::MapType type, const QString &file)
{
    auto made = std::make_shared<MapFileObject>(-1, type);
    made->set_name(name);
    made->set_mapFilePath(file);
    return made;
}

std::shared_ptr<DBOverlayProvider> overlay(const QString &name)
{
    auto made = std::make_shared<DBOverlayProvider>(GlobalSettings::getInstance(), nullptr);
    made->update_name(name);
    made->update_providerId(name.toLower());
    // Exactly one option, so storing or deleting the overlay's options touches one row of
    // APP_PARAMETERS. For the name Alps its value is alps.overlaydb.
    made->setOptions({{QStringLiteral("filepath"), name.toLower() + QStringLiteral(".overlaydb")}});
    return made;
}

// For records that carry just their own row id. A list of tracks still goes to the function above,
// since a plain function wins over an equally good template. A braced list such as {harbour} gives
// the compiler nothing to deduce Record from, which is why those calls name the type.
template <class Record>
QStringList idsOf(const QList<std::shared_ptr<Record>> &records)
{
    QStringList ids;
    for (const std::shared_ptr<Record> &record : records)
        ids << QString::number(record->dbRowId());
    return ids;
}

using Prepare = std::function<SeveralItemWrite(DatabaseManager &)>;

/// Every several-item write of the manager, prepared on a new database, by name.
const QMap<QString, Prepare> &severalItemWrites()
{
    // The map is built once, but it holds functions: records and rows come into being when a test
    // runs its entry on its own manager, so no two tests share them. The returned closures refer
    // to that manager and must not outlive it. They hold their records by shared pointer, since
    // the same call runs twice after the preparing function has returned.
    static const QMap<QString, Prepare> writes{
        {QStringLiteral("addDatabaseParameterItem: a provider's options"),
         [](DatabaseManager &database) {
             auto owner = std::make_shared<OptionOwner>(QStringLiteral("Search"),
                                                        QHash<QString, QString>{{QStringLiteral("key"), QStringLiteral("k1")},
                                                                                {QStringLiteral("user"), QStringLiteral("u1")}});
             // Two options make two inserts, and the second is refused. The owner has no row id to
             // watch, hence the empty records. The query sorts by key because a QHash has no order
             // to rely on.
             return SeveralItemWrite{[&database, owner] { return database.addDatabaseParameterItem(owner.get()); },
                                     QStringLiteral("INSERT ON APP_PARAMETERS"), 2, {},
                                     QStringLiteral("SELECT par_key, par_value FROM APP_PARAMETERS WHERE par_hash = %1 "
                                                    "ORDER BY par_key").arg(owner->hash()),
                                     {QStringLiteral("key|k1"), QStringLiteral("user|u1")}};
         }},
        {QStringLiteral("deleteDatabaseParameters: options named"),
         [](DatabaseManager &database) {
             // Three options are stored and two are named for deletion, so the full call must
             // leave url in place: it deletes what was named and not all that the owner has.
             auto owner = std::make_shared<OptionOwner>(QStringLiteral("Live"),
                                                        QHash<QString, QString>{{QStringLiteral("key"), QStringLiteral("k1")},
                                                                                {QStringLiteral("user"), QStringLiteral("u1")},
                                                                                {QStringLiteral("url"), QStringLiteral("x")}});
             // Anything stored while preparing is written before the trigger exists, so it is
             // neither counted nor refused.
             database.addDatabaseParameterItem(owner.get());
             return SeveralItemWrite{
                 [&database, owner] {
                     return database.deleteDatabaseParameters(owner.get(), {QStringLiteral("key"), QStringLiteral("user")});
                 },
                 QStringLiteral("DELETE ON APP_PARAMETERS"), 2, {},
                 QStringLiteral("SELECT par_key FROM APP_PARAMETERS WHERE par_hash = %1").arg(owner->hash()),
                 {QStringLiteral("url")}};
         }},
        {QStringLiteral("deleteDatabaseParameterItem: all options of a provider"),
         [](DatabaseManager &database) {
             auto owner = std::make_shared<OptionOwner>(QStringLiteral("Route"),
                                                        QHash<QString, QString>{{QStringLiteral("key"), QStringLiteral("k1")},
                                                                                {QStringLiteral("user"), QStringLiteral("u1")}});
             database.addDatabaseParameterItem(owner.get());
             // Unlike the entry above, no option is named, so both rows have to go and the count
             // under this hash ends at 0.
             return SeveralItemWrite{[&database, owner] { return database.deleteDatabaseParameterItem(owner.get()); },
                                     QStringLiteral("DELETE ON APP_PARAMETERS"), 2, {},
                                     QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS WHERE par_hash = %1").arg(owner->hash()),
                                     {QStringLiteral("0")}};
         }},
        {QStringLiteral("deleteMap: a map with the multi-maps that held it"),
         [](DatabaseManager &database) {
             auto harbour = map(QStringLiteral("harbour"), MapFileObject::MapType_Mapsforge, QStringLiteral("harbour.map"));
             auto hills = map(QStringLiteral("hills"), MapFileObject::MapType_Mapsforge, QStringLiteral("hills.map"));
             // Both maps are stored first because the multi-maps refer to them by row id. If
             // harbour got 1 and hills 2, both would be "1,2" and left would be "2".
             database.addMap(harbour.get());
             database.addMap(hills.get());
             const QString both = QStringLiteral("%1,%2").arg(harbour->dbRowId()).arg(hills->dbRowId());
             const QString left = QString::number(hills->dbRowId());
             QList<std::shared_ptr<MapFileObject>> multiMaps;
             for (const QString &name : {QStringLiteral("Coast"), QStringLiteral("Shore")}) {
                 auto multiMap = map(name, MapFileObject::MapType_MapsforgeMultimap, both);
                 // Stored while it still lists both maps. The shorter list set afterwards exists
                 // in memory alone, and it is the tested call that has to bring it into the row.
                 database.addMap(multiMap.get());
                 // As it is without the map.
                 multiMap->set_mapFilePath(left);
                 multiMaps << multiMap;
             }
             // The refused item is the single delete in MAPS, that of harbour itself. The
             // multi-maps' rows must then list both maps as before; a multi-map already shortened
             // while harbour still exists would show in the comparison of the file.
             return SeveralItemWrite{
                 [&database, harbour, multiMaps] {
                     // The call gets bare pointers; the captured list of shared pointers keeps the
                     // multi-maps alive for it.
                     return database.deleteMap(harbour.get(), {multiMaps.at(0).get(), multiMaps.at(1).get()});
                 },
                 QStringLiteral("DELETE ON MAPS"), 1, [harbour] { return idsOf<MapFileObject>({harbour}); },
                 QStringLiteral("SELECT map_name, map_filename FROM MAPS WHERE map_name IN ('harbour', 'Coast', 'Shore') "
                                "ORDER BY map_name"),
                 {QStringLiteral("Coast|") + left, QStringLiteral("Shore|") + left}};
         }},
        {QStringLiteral("addMapStyles: the styles of an archive"),
         [](DatabaseManager &database) {
             const QList<std::shared_ptr<MapStyleObject>> styles{style(QStringLiteral("dawn")), style(QStringLiteral("night"))};
             // The second insert is refused, by which time dawn may already have been given a row
             // id, so the ids of both styles are watched. Sorting by style_id shows that the rows
             // were added in the order of the list.
             return SeveralItemWrite{
                 [&database, styles] { return database.addMapStyles({styles.at(0).get(), styles.at(1).get()}); },
                 QStringLiteral("INSERT ON MAPSTYLES"), 2, [styles] { return idsOf(styles); },
                 QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_filename LIKE 'dusk/%' ORDER BY style_id"),
                 {QStringLiteral("dawn"), QStringLiteral("night")}};
         }},
        {QStringLiteral("deleteMapStyles: the styles of an archive"),
         [](DatabaseManager &database) {
             const QList<std::shared_ptr<MapStyleObject>> styles{style(QStringLiteral("dawn")), style(QStringLiteral("night"))};
             // Stored first so that there are two rows to delete; the second delete is then the
             // refused one.
             database.addMapStyles({styles.at(0).get(), styles.at(1).get()});
             return SeveralItemWrite{
                 [&database, styles] { return database.deleteMapStyles({styles.at(0).get(), styles.at(1).get()}); },
                 QStringLiteral("DELETE ON MAPSTYLES"), 2, [styles] { return idsOf(styles); },
                 QStringLiteral("SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename LIKE 'dusk/%'"), {QStringLiteral("0")}};
         }},
        {QStringLiteral("addOverlayWithOptions: an overlay's row and options"),
         [](DatabaseManager &database) {
             auto alps = overlay(QStringLiteral("Alps"));
             // The refused insert is that of the option, not of the overlay. The overlay's row
             // lies in another table and must not stay without its options, nor may the object
             // keep a row id. The hash goes into the query before the overlay is stored, so it
             // must not depend on the store.
             return SeveralItemWrite{[&database, alps] { return database.addOverlayWithOptions(alps.get()); },
                                     QStringLiteral("INSERT ON APP_PARAMETERS"), 1,
                                     [alps] { return idsOf<DBOverlayProvider>({alps}); },
                                     QStringLiteral("SELECT overlay_name, par_value FROM OVERLAYS, APP_PARAMETERS "
                                                    "WHERE par_hash = %1 AND par_key = 'filepath'").arg(alps->hash()),
                                     {QStringLiteral("Alps|alps.overlaydb")}};
         }},
        {QStringLiteral("deleteOverlayWithOptions: an overlay's row and options"),
         [](DatabaseManager &database) {
             auto alps = overlay(QStringLiteral("Alps"));
             database.addOverlayWithOptions(alps.get());
             // Refusing the delete of the option must also leave the overlay's row and its id in
             // memory. The query adds two counts, neither of which can be negative, so 0 means
             // that both tables are empty of it.
             return SeveralItemWrite{[&database, alps] { return database.deleteOverlayWithOptions(alps.get()); },
                                     QStringLiteral("DELETE ON APP_PARAMETERS"), 1,
                                     [alps] { return idsOf<DBOverlayProvider>({alps}); },
                                     QStringLiteral("SELECT (SELECT COUNT(*) FROM OVERLAYS) + "
                                                    "(SELECT COUNT(*) FROM APP_PARAMETERS WHERE par_hash = %1)").arg(alps->hash()),
                                     {QStringLiteral("0")}};
         }},
        {QStringLiteral("addTrackPoints: points of a segment"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             // Gives the segment its row id, which the call below needs as the target of the new
             // points.
             database.fullAddTrack(walk.get());
             TrackSegment *segment = walk->segments.first();
             const QList<TrackPoint *> points{point(48.3, 1002000), point(48.4, 1003000)};
             // The new points join the segment before the call so that idsOf() sees them: their
             // ids must still be those of unstored points after the refusal. The table ends with 2
             // + 2 = 4 points.
             segment->points << points;
             return SeveralItemWrite{[&database, walk, points, segment] { return database.addTrackPoints(points, segment->id); },
                                     QStringLiteral("INSERT ON TRACK_POINT"), 2, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT"), {QStringLiteral("4")}};
         }},
        {QStringLiteral("deleteTrackPoints: points of a segment"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             database.fullAddTrack(walk.get());
             const QList<TrackPoint *> &points = walk->segments.first()->points;
             // Capturing points copies the list although it is a reference here, so the call keeps
             // its own two pointers whatever happens to the segment's list.
             return SeveralItemWrite{
                 [&database, walk, points] { return database.deleteTrackPoints({points.at(0), points.at(1)}); },
                 QStringLiteral("DELETE ON TRACK_POINT"), 2, [walk] { return idsOf({walk}); },
                 QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT"), {QStringLiteral("0")}};
         }},
        {QStringLiteral("fullAddTrack: a track with its waypoints, segments and points"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             // Refusing the second point comes late in the store: the rows of the track, its
             // waypoints, its segment and the first point all have to go back, and so do the ids
             // in each of these records. The full result "1,2,2" stands for one track, two
             // waypoints and two points.
             return SeveralItemWrite{[&database, walk] { return database.fullAddTrack(walk.get()); },
                                     QStringLiteral("INSERT ON TRACK_POINT"), 2, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACKS) || ',' || (SELECT COUNT(*) FROM POI) "
                                                    "|| ',' || (SELECT COUNT(*) FROM TRACK_POINT)"),
                                     {QStringLiteral("1,2,2")}};
         }},
        {QStringLiteral("fullAddTracks: tracks"),
         [](DatabaseManager &database) {
             const QList<std::shared_ptr<GpsTrack>> tracks{track(QStringLiteral("Walk"), 1000000),
                                                           track(QStringLiteral("Ride"), 2000000)};
             // Two tracks of two points make four inserts. With the tracks written one after the
             // other, the fourth falls into the second track, so the first is complete by then and
             // must still disappear. The query counts waypoints for each track, which shows that
             // each got its own two; sorting by name puts Ride ahead of Walk.
             return SeveralItemWrite{
                 [&database, tracks] { return database.fullAddTracks({tracks.at(0).get(), tracks.at(1).get()}); },
                 QStringLiteral("INSERT ON TRACK_POINT"), 4, [tracks] { return idsOf(tracks); },
                 QStringLiteral("SELECT track_name || ':' || (SELECT COUNT(*) FROM POI p WHERE p.track_id = t.track_id) "
                                "FROM TRACKS t ORDER BY track_name"),
                 {QStringLiteral("Ride:2"), QStringLiteral("Walk:2")}};
         }},
        {QStringLiteral("storeRecordedPoints: points with the track's figures"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             database.fullAddTrack(walk.get());
             walk->segments.first()->points << point(48.3, 1002000) << point(48.4, 1003000);
             // The call stores the figures along with the points, so they must cover the new ones
             // first: from 1000000 to 1003000 the duration is 3000, and with four points the row
             // reads "3000|4".
             walk->updateTrackStats(true);
             // What is refused is the update of the track's row. The two new points must not stay
             // in the file beside figures that leave them out.
             return SeveralItemWrite{[&database, walk] { return database.storeRecordedPoints(walk.get()); },
                                     QStringLiteral("UPDATE ON TRACKS"), 1, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT track_duration, (SELECT COUNT(*) FROM TRACK_POINT) FROM TRACKS"),
                                     {QStringLiteral("3000|4")}};
         }},
        {QStringLiteral("fullDeleteTrack: a track with its waypoints, segments and points"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             database.fullAddTrack(walk.get());
             // The one delete in TRACKS is refused, so the waypoints, segment and points that go
             // with the track must all still be there. At the end the four counts are added up,
             // and 0 means that none of the tables kept a row.
             return SeveralItemWrite{[&database, walk] { return database.fullDeleteTrack(walk.get()); },
                                     QStringLiteral("DELETE ON TRACKS"), 1, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACKS) + (SELECT COUNT(*) FROM POI) + "
                                                    "(SELECT COUNT(*) FROM TRACK_SEGMENT) + (SELECT COUNT(*) FROM TRACK_POINT)"),
                                     {QStringLiteral("0")}};
         }},
        {QStringLiteral("fullDeleteTracks: tracks"),
         [](DatabaseManager &database) {
             const QList<std::shared_ptr<GpsTrack>> tracks{track(QStringLiteral("Walk"), 1000000),
                                                           track(QStringLiteral("Ride"), 2000000)};
             database.fullAddTracks({tracks.at(0).get(), tracks.at(1).get()});
             // The call works on row ids and never sees the track objects. The tracks are kept all
             // the same, to check that their ids stay as they were.
             const QVector<qlonglong> ids{tracks.at(0)->dbRowId(), tracks.at(1)->dbRowId()};
             // Refusing the second track's row must bring back the first track as well, together
             // with all that belonged to it.
             return SeveralItemWrite{[&database, ids] { return database.fullDeleteTracks(ids); },
                                     QStringLiteral("DELETE ON TRACKS"), 2, [tracks] { return idsOf(tracks); },
                                     QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACKS) + (SELECT COUNT(*) FROM POI) + "
                                                    "(SELECT COUNT(*) FROM TRACK_SEGMENT) + (SELECT COUNT(*) FROM TRACK_POINT)"),
                                     {QStringLiteral("0")}};
         }},
        {QStringLiteral("fullDeleteSegment: a segment with its points"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             database.fullAddTrack(walk.get());
             // The segment is looked up anew at each call, so after the refusal the track must
             // still hold it for the second run. The track's own row is meant to stay and is
             // therefore left out of the final count.
             return SeveralItemWrite{[&database, walk] { return database.fullDeleteSegment(walk->segments.first()); },
                                     QStringLiteral("DELETE ON TRACK_POINT"), 2, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACK_SEGMENT) + (SELECT COUNT(*) FROM TRACK_POINT)"),
                                     {QStringLiteral("0")}};
         }},
        {QStringLiteral("addTrackWaypoints: waypoints"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             // The track itself is never stored here, just its waypoints. The copied list holds
             // the same pointers as the track, so ids given to them show up through idsOf() on the
             // track.
             const QList<TrackWaypoint *> waypoints = walk->waypoints;
             return SeveralItemWrite{[&database, walk, waypoints] { return database.addTrackWaypoints(waypoints); },
                                     QStringLiteral("INSERT ON POI"), 2, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT poi_name FROM POI ORDER BY poi_id"),
                                     {QStringLiteral("Walk hut"), QStringLiteral("Walk peak")}};
         }},
        {QStringLiteral("deleteTrackWaypoints: waypoints"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             database.fullAddTrack(walk.get());
             // A copy of the list, so the call keeps the same two waypoints even if the track's
             // own list changes.
             const QList<TrackWaypoint *> waypoints = walk->waypoints;
             return SeveralItemWrite{[&database, walk, waypoints] { return database.deleteTrackWaypoints(waypoints); },
                                     QStringLiteral("DELETE ON POI"), 2, [walk] { return idsOf({walk}); },
                                     QStringLiteral("SELECT COUNT(*) FROM POI"), {QStringLiteral("0")}};
         }},
        {QStringLiteral("deleteTrackWaypointRows: waypoint rows"),
         [](DatabaseManager &database) {
             auto walk = track(QStringLiteral("Walk"), 1000000);
             database.fullAddTrack(walk.get());
             // Only the ids leave this function: nothing captures the track, so it is gone when
             // the call runs. That is why this entry has no records to watch.
             const QVector<qlonglong> ids{walk->waypoints.at(0)->dbRowId(), walk->waypoints.at(1)->dbRowId()};
             return SeveralItemWrite{[&database, ids] { return database.deleteTrackWaypointRows(ids); },
                                     QStringLiteral("DELETE ON POI"), 2, {},
                                     QStringLiteral("SELECT COUNT(*) FROM POI"), {QStringLiteral("0")}};
         }},
        {QStringLiteral("addDefaultWaypointCategories: categories"),
         [](DatabaseManager &database) {
             const QString waypointCategories = QStringLiteral("SELECT COUNT(*) FROM GENERIC_CATEGORY WHERE cat_type = %1")
                                                    .arg(DatabaseManager::CategoryWaypoint);
             // A new database already holds a set of these categories, and the call adds as many
             // again without looking for duplicates. With 5 there before, the fifth insert would
             // be the refused one and the full call would end at 10. A count of 0 would make the
             // test fail at its check of lastItem.
             const int before = DatabaseTestSupport::rows(database.databaseFilePath(), waypointCategories).value(0).toInt();
             return SeveralItemWrite{[&database] { return database.addDefaultWaypointCategories(); },
                                     QStringLiteral("INSERT ON GENERIC_CATEGORY"), before, {}, waypointCategories,
                                     {QString::number(2 * before)}};
         }},
        {QStringLiteral("addDefaultTrackCategories: categories"),
         [](DatabaseManager &database) {
             const QString trackCategories = QStringLiteral("SELECT COUNT(*) FROM GENERIC_CATEGORY WHERE cat_type = %1")
                                                 .arg(DatabaseManager::CategoryTrack);
             // Counted apart from the waypoint categories, which share the table and differ in
             // cat_type. The number there before again serves as the number of the last insert and
             // doubles in the end.
             const int before = DatabaseTestSupport::rows(database.databaseFilePath(), trackCategories).value(0).toInt();
             return SeveralItemWrite{[&database] { return database.addDefaultTrackCategories(); },
                                     QStringLiteral("INSERT ON GENERIC_CATEGORY"), before, {}, trackCategories,
                                     {QString::number(2 * before)}};
         }},
    };
    return writes;
}

/**
 * The trigger that refuses the @p nth firing of @p event ("INSERT ON POI"),
 * with the table that counts the firings: a refused statement takes its own
 * count back, a rolled-back transaction all of them.
 */
QString refusingFiring(const QString &event, int nth)
{
    // The trigger first adds its own firing and then counts, so with nth = 2 the first item sees 1
    // and passes, and the second sees 2 and is refused. ABORT undoes the failing statement but
    // leaves the transaction open with its earlier changes, so taking those back is up to the
    // manager. Because the refused firing is uncounted again, a call that went on to further items
    // would be refused at the next one too.
    return QStringLiteral("CREATE TABLE refusal_firings (n INTEGER);\n"
                          "CREATE TRIGGER refusal BEFORE %1 BEGIN\n"
                          "  INSERT INTO refusal_firings VALUES (1);\n"
                          "  SELECT RAISE(ABORT, 'refused') WHERE (SELECT COUNT(*) FROM refusal_firings) = %2;\n"
                          "END;")
        .arg(event)
        .arg(nth);
}

} // namespace

// Runs each prepared write twice on the same database: first with its last item refused, comparing
// the file and the records with what they were, then without the trigger, comparing the rows with
// those of a complete write.
class TestSeveralItemWrites : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Below the folder, so that it is destroyed before the folder that holds its file.
    std::unique_ptr<DatabaseManager> m_manager;

    QString path() const { return m_manager->databaseFilePath(); }
    /// Runs @p sql with the sqlite3 program, as another program would; its output.
    QStringList outside(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(path(), sql); }
    /// Every row of every table of the program, table by table.
    QStringList content() const
    {
        QStringList rows;
        // The tables are asked from the database and not listed here, so a table added to the
        // program is compared without a change to this test. The trigger's counting table is left
        // out, as it is no part of the program's data and is checked separately.
        const QStringList tables = DatabaseTestSupport::rows(
            path(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'refusal_firings' "
                                   "ORDER BY name"));
        for (const QString &table : tables) {
            // The heading keeps equal rows of different tables apart and makes an empty table
            // visible too.
            rows << table + QLatin1Char(':');
            // Sorting by rowid gives both snapshots the same order, so a difference between them
            // is one of content. It needs tables that have a rowid.
            rows << DatabaseTestSupport::rows(path(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_manager = std::make_unique<DatabaseManager>(m_dir->path());
    }

    void cleanup()
    {
        // Destroyed ahead of the folder, while its database file still exists.
        m_manager.reset();
        m_dir.reset();
    }

    void aWriteOfSeveralItemsDoesAllOrNothing_data()
    {
        // The column carries just the name; the test looks up the function by it, which keeps the
        // function type out of the test data.
        QTest::addColumn<QString>("write");
        for (const QString &write : severalItemWrites().keys())
            QTest::newRow(qPrintable(write)) << write;
    }

    void aWriteOfSeveralItemsDoesAllOrNothing()
    {
        QFETCH(QString, write);
        // Prepared before the trigger is created, so that the rows an entry stores in advance pass
        // unhindered. Creating the trigger first would count and refuse those instead.
        const SeveralItemWrite several = severalItemWrites().value(write)(*m_manager);
        QVERIFY(several.lastItem > 0);

        // Successful statements that return no rows print nothing, hence the empty list.
        QCOMPARE(outside(refusingFiring(several.event, several.lastItem)), QStringList());
        // Taken after the preparation, so it includes the rows stored in advance, which have to
        // survive the refusal as well.
        const QStringList before = content();
        // Entries without records give an empty list both times, so the comparison below holds for
        // them.
        const auto records = [&several] { return several.records ? several.records() : QStringList(); };
        const QStringList recordsBefore = records();
        // Expected as well as silenced: Qt Test fails a test if an ignored message does not
        // appear. So the refusal must also be logged, with the trigger's own text in the first
        // warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Exception Occured: .*refused")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLite result code")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("DatabaseManager.*,\\d+$")));
        QVERIFY2(!several.call(), "the last item was refused, yet the call reports success");
        QCOMPARE(content(), before);
        // An id left over from the rolled-back write would name a row that does not exist, and the
        // record would wrongly pass for a stored one.
        QCOMPARE(records(), recordsBefore);
        // The counts of the items before the refused one went back with them.
        QCOMPARE(DatabaseTestSupport::rows(path(), QStringLiteral("SELECT COUNT(*) FROM refusal_firings")),
                 QStringList{QStringLiteral("0")});

        QCOMPARE(outside(QStringLiteral("DROP TRIGGER refusal; DROP TABLE refusal_firings;")), QStringList());
        // The very same call with the same records, now without a trigger. It also shows that the
        // refusal left the manager and the records fit for another try, and that the trigger was
        // what stopped the first run.
        QVERIFY(several.call());
        QCOMPARE(DatabaseTestSupport::rows(path(), several.written), several.allDone);
    }
};

QTEST_MAIN(TestSeveralItemWrites)
#include "tst_severalitemwrites.moc"
