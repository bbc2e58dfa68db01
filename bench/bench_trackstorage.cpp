// Storing and loading a large track through DatabaseManager, against the floor
// of the same rows written and read with SQLite's C API directly.
//
// The track has 100,000 points in 10 segments and 500 waypoints (one with
// geocache data). Each iteration stores into a new database file. The report
// ends with points per second both ways, the ratios to the floor and the
// peak resident memory of the process.

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <GroundSpeakCachePoint.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Measures how much DatabaseManager costs over plain SQLite when a large track is stored and
// loaded. One source track is built once and shared read-only; the storing benchmarks write it, or
// a clone of it, into a fresh database per iteration, and the loading ones fill a database once
// and read it repeatedly. The floor benchmarks let the manager create the schema, close it and
// open the same file through the C API. RatioReporter collects the times as the runs are reported,
// and main() divides each manager time by its floor afterwards.
constexpr int SegmentCount = 10;
constexpr int PointsPerSegment = 10000;
constexpr int PointCount = SegmentCount * PointsPerSegment;
constexpr int WaypointCount = 500;

// Builds the track from index arithmetic alone, without random numbers, so that each run of the
// program stores the same values.
std::unique_ptr<GpsTrack> makeTrack()
{
    auto track = std::make_unique<GpsTrack>(1700000000000, QStringLiteral("Benchmark"),
                                            QStringLiteral("100,000 points"));
    qint64 time = 1700000000000;
    for (int s = 0; s < SegmentCount; ++s) {
        auto *segment = new TrackSegment();
        segment->name = QStringLiteral("Leg %1").arg(s);
        for (int p = 0; p < PointsPerSegment; ++p) {
            // Running index over the whole track: segment 3, point 250 gives 30,250. The values
            // derive from it, so positions continue across segments; the last point, 99,999, lies
            // near 48.2346, 13.3457.
            const int i = s * PointsPerSegment + p;
            segment->points.append(new TrackPoint(
                47.0 + i * 1.234567e-5, 11.0 + i * 2.345678e-5, 500.0f + float(i % 700) * 0.37f,
                time, 12.3f + float(i % 17), float(i % 360), 3.7f + float(i % 11) * 0.1f, 0,
                qint16(120 + i % 40), qint16(80 + i % 20), 18.5f, 1000.0f, 45.0f, 0, 0, 95000,
                0, -1));
            // One second per point, never reset between segments. No two points share a time, so
            // sorting by time restores the order in which they were made.
            time += 1000;
        }
        segment->updateSegmentStats();
        track->segments.append(segment);
    }
    GroundSpeakCachePoint cache;
    cache.id = 4711;
    cache.name = QStringLiteral("Benchmark cache");
    cache.long_description = QString(2000, QLatin1Char('x'));
    for (int w = 0; w < WaypointCount; ++w) {
        auto *waypoint = new TrackWaypoint(47.0 + w * 0.001, 11.0 + w * 0.001, -1,
                                           QStringLiteral("Waypoint %1").arg(w),
                                           QStringLiteral("It's 50% of the way"));
        // Only the first waypoint carries the cache with its 2,000-character description; the
        // other 499 are plain.
        if (w == 0)
            waypoint->specialFieldsRef().insert(GroundSpeakCachePoint::specialFieldsKey,
                                                QVariant::fromValue(cache));
        track->waypoints.append(waypoint);
    }
    track->updateTrackStats(false);
    return track;
}

// The track is built on the first call, which main() makes before the benchmarks so that no timing
// includes it. It is const because the benchmarks share it: those that hand a track to
// fullAddTrack() pass a clone.
const GpsTrack &sourceTrack()
{
    static const std::unique_ptr<GpsTrack> track = makeTrack();
    return *track;
}

// A fresh database file with the application's schema, in a folder of its own.
struct FreshDatabase
{
    // Must stay above manager: the manager is constructed with this path, and members are
    // destroyed in reverse order, so the manager goes before the folder is deleted.
    QTemporaryDir folder;
    std::unique_ptr<DatabaseManager> manager{new DatabaseManager(folder.path())};
};

long peakResidentKilobytes()
{
    // Zero-initialised, so a failing getrusage() gives 0. ru_maxrss is in kilobytes on Linux and
    // is a high-water mark: a benchmark's figure includes the peaks of those that ran before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void reportPoints(benchmark::State &state)
{
    // Scaled by the iterations and divided by the run's time: 8 passes in 4 s give 100,000 * 8 / 4
    // = 200,000 points/s.
    state.counters["points/s"] =
        benchmark::Counter(double(PointCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MB"] = double(peakResidentKilobytes()) / 1024.0;
}

void BM_FullAddTrack(benchmark::State &state)
{
    for (auto _ : state) {
        // Creating the database and cloning the track are preparation, so the clock runs only from
        // fullAddTrack() on.
        state.PauseTiming();
        FreshDatabase database;
        std::unique_ptr<GpsTrack> track(sourceTrack().clone(false));
        state.ResumeTiming();
        if (!database.manager->fullAddTrack(track.get()))
            state.SkipWithError("fullAddTrack failed");
        state.PauseTiming();
        track.reset();
        database.manager.reset();
        state.ResumeTiming();
    }
    reportPoints(state);
}

void BM_FillTrack(benchmark::State &state)
{
    FreshDatabase database;
    std::unique_ptr<GpsTrack> stored(sourceTrack().clone(false));
    database.manager->fullAddTrack(stored.get());
    // An empty track that knows only the row id of the stored one; fillTrack() has to fetch the
    // content through that id. The id is read before stored is released.
    GpsTrack track(0, QString(), QString(), 0, 0, 0, -1, -1, 1, QString(), stored->dbRowId());
    stored.reset();
    for (auto _ : state) {
        if (!database.manager->fillTrack(&track, false))
            state.SkipWithError("fillTrack failed");
        state.PauseTiming();
        int points = 0;
        for (const TrackSegment *segment : qAsConst(track.segments))
            points += segment->points.size();
        // Guards the timing against a partial load: the points of all segments must add up to
        // 100,000, and the 500 waypoints must be there.
        if (points != PointCount || track.waypoints.size() != WaypointCount)
            state.SkipWithError("fillTrack loaded the wrong content");
        // The same object is filled again in the next iteration, so its content is dropped first,
        // off the clock.
        track.unload();
        state.ResumeTiming();
    }
    reportPoints(state);
}

// --- The floor: one prepared statement, one transaction, SQLite's C API ------

void check(int rc, sqlite3 *db)
{
    // These three codes mean success: a finished INSERT step returns SQLITE_DONE, a step with a
    // row SQLITE_ROW. Anything else ends the program, since a floor that did less work would
    // distort the ratio.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "SQLite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Opens the file that the manager created in the folder. Both callers close the manager's database
// first, and they must release the handle with sqlite3_close().
sqlite3 *openRaw(const FreshDatabase &database)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QDir(database.folder.path()).filePath("maindb.sqlite").toUtf8().constData(),
                       &db),
          db);
    return db;
}

// Writes the point rows only, with no track, segment or waypoint rows, so the floor does less than
// fullAddTrack().
void BM_FloorInsert(benchmark::State &state)
{
    const GpsTrack &track = sourceTrack();
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase database;
        database.manager->closeDatabase();
        sqlite3 *db = openRaw(database);
        state.ResumeTiming();

        // One transaction around all rows; without it SQLite would commit each of the 100,000
        // inserts separately.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_stmt *insert = nullptr;
        check(sqlite3_prepare_v2(db,
                  "INSERT INTO TRACK_POINT (segment_id, tp_lat, tp_lon, tp_alt, tp_time, "
                  "tp_speed, tp_course, tp_distance, tp_watt, tp_bpm, tp_cadence, "
                  "tp_temperature, tp_lightintensity, tp_humidity, tp_heartbeats, tp_calories, "
                  "tp_airpressure, tp_steps) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?)",
                  -1, &insert, nullptr),
              db);
        for (int s = 0; s < track.segments.size(); ++s) {
            for (const TrackPoint *p : track.segments.at(s)->points) {
                // Bind indexes count from 1 and follow the column list above, so a new column
                // shifts those after it. The segment ids are simply 1 to 10.
                sqlite3_bind_int64(insert, 1, s + 1);
                sqlite3_bind_double(insert, 2, p->latitude);
                sqlite3_bind_double(insert, 3, p->longitude);
                sqlite3_bind_double(insert, 4, p->altitude);
                sqlite3_bind_int64(insert, 5, p->time);
                sqlite3_bind_double(insert, 6, p->speed);
                sqlite3_bind_double(insert, 7, p->course);
                sqlite3_bind_double(insert, 8, p->distance);
                sqlite3_bind_double(insert, 9, p->watt);
                sqlite3_bind_int64(insert, 10, p->bpm);
                sqlite3_bind_int64(insert, 11, p->cadence);
                sqlite3_bind_double(insert, 12, p->temperature);
                sqlite3_bind_double(insert, 13, p->lightintensity);
                sqlite3_bind_double(insert, 14, p->humidity);
                sqlite3_bind_int64(insert, 15, p->heartbeats);
                sqlite3_bind_int64(insert, 16, p->calories);
                sqlite3_bind_int64(insert, 17, p->airpressure);
                sqlite3_bind_int64(insert, 18, p->steps);
                check(sqlite3_step(insert), db);
                // A stepped statement has to be reset before new values can be bound. Reset keeps
                // the old bindings, but all 18 are overwritten for the next point.
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        // The commit stays inside the timing because it completes the write.
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    reportPoints(state);
}

// One row of the floor's SELECT. It is filled by position, so the field order must match the
// column order there, from tp_lat at 0 to tp_id at 17.
struct RawPoint
{
    double latitude, longitude, altitude;
    qint64 time;
    double speed, course, distance, watt;
    int bpm, cadence;
    double temperature, lightintensity, humidity;
    int heartbeats, calories, airpressure, steps;
    qint64 id;
};

void BM_FloorRead(benchmark::State &state)
{
    FreshDatabase database;
    std::unique_ptr<GpsTrack> stored(sourceTrack().clone(false));
    database.manager->fullAddTrack(stored.get());
    QVector<qint64> segmentIds;
    // The ids were assigned during storing and are needed for the WHERE clause, so they are copied
    // out before the track is released.
    for (const TrackSegment *segment : qAsConst(stored->segments))
        segmentIds.append(segment->id);
    stored.reset();
    database.manager->closeDatabase();
    sqlite3 *db = openRaw(database);

    std::vector<RawPoint> points;
    for (auto _ : state) {
        // clear() keeps the capacity, so only the first iteration allocates memory for the points.
        points.clear();
        points.reserve(PointCount);
        sqlite3_stmt *select = nullptr;
        check(sqlite3_prepare_v2(db,
                  "SELECT tp_lat, tp_lon, tp_alt, tp_time, tp_speed, tp_course, tp_distance, "
                  "tp_watt, tp_bpm, tp_cadence, tp_temperature, tp_lightintensity, tp_humidity, "
                  "tp_heartbeats, tp_calories, tp_airpressure, tp_steps, tp_id FROM TRACK_POINT "
                  "WHERE segment_id = ? ORDER BY tp_time ASC, tp_id ASC",
                  -1, &select, nullptr),
              db);
        for (qint64 segmentId : qAsConst(segmentIds)) {
            sqlite3_bind_int64(select, 1, segmentId);
            // The loop ends on any code other than a row, an error included; the count check below
            // notices points that are missing.
            while (sqlite3_step(select) == SQLITE_ROW) {
                points.push_back(RawPoint{
                    sqlite3_column_double(select, 0), sqlite3_column_double(select, 1),
                    sqlite3_column_double(select, 2), sqlite3_column_int64(select, 3),
                    sqlite3_column_double(select, 4), sqlite3_column_double(select, 5),
                    sqlite3_column_double(select, 6), sqlite3_column_double(select, 7),
                    sqlite3_column_int(select, 8), sqlite3_column_int(select, 9),
                    sqlite3_column_double(select, 10), sqlite3_column_double(select, 11),
                    sqlite3_column_double(select, 12), sqlite3_column_int(select, 13),
                    sqlite3_column_int(select, 14), sqlite3_column_int(select, 15),
                    sqlite3_column_int(select, 16), sqlite3_column_int64(select, 17)});
            }
            sqlite3_reset(select);
        }
        sqlite3_finalize(select);
        if (points.size() != size_t(PointCount))
            state.SkipWithError("the floor read the wrong number of points");
        // Marks the result as used, so that the compiler cannot drop the work of filling it.
        benchmark::DoNotOptimize(points.data());
    }
    sqlite3_close(db);
    reportPoints(state);
}

// The floors and the manager's benchmarks share unit, iteration count and clock, which keeps their
// times comparable.
BENCHMARK(BM_FloorInsert)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_FullAddTrack)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_FloorRead)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_FillTrack)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

// Keeps the console report and remembers each run's time, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The adjusted time is per iteration in the benchmark's own unit. All are registered in
        // milliseconds, so 250 becomes 0.25 s; another unit would need another divisor.
        for (const Run &run : runs)
            seconds[QString::fromStdString(run.benchmark_name())] =
                run.GetAdjustedRealTime() / 1000.0;
    }

    /// Time of the run @p name over that of @p floor; 0 when one did not run.
    double ratio(const char *name, const char *floor) const
    {
        // Matched by prefix because the reported names carry suffixes such as the iteration count.
        // With 0.9 s against a floor of 0.3 s the result is 3.
        for (auto it = seconds.cbegin(); it != seconds.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String(name)))
                continue;
            for (auto f = seconds.cbegin(); f != seconds.cend(); ++f) {
                if (f.key().startsWith(QLatin1String(floor)))
                    return it.value() / f.value();
            }
        }
        return 0;
    }

    // Keyed by the full reported name; a later run with the same name replaces the earlier time.
    QMap<QString, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    // Comes before sourceTrack(), which puts a GroundSpeakCachePoint into a QVariant.
    GroundSpeakCachePoint::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    sourceTrack();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double store = reporter.ratio("BM_FullAddTrack", "BM_FloorInsert");
    const double load = reporter.ratio("BM_FillTrack", "BM_FloorRead");
    // A ratio of 0 means that a benchmark of the pair did not run, for instance because a filter
    // left it out, so its line is omitted.
    if (store > 0)
        std::printf("\nfullAddTrack / floor insert: %.2fx\n", store);
    if (load > 0)
        std::printf("fillTrack / floor read:      %.2fx\n", load);
    std::printf("peak resident memory:        %.1f MB\n", peakResidentKilobytes() / 1024.0);
    benchmark::Shutdown();
    return 0;
}
