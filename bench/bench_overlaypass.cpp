// One loading pass of an overlay database source over a 100,000-feature
// overlay with 1,000 features in the view, against the floor of the same
// bound query stepped through SQLite's C API with every column read.
//
// The features of the pass are dropped outside the timing, so that every
// pass builds, moves and publishes 1,000 features anew. The report ends with
// the ratio of the pass to the floor.

#include <DBOverlayProvider.h>
#include <GlobalSettings.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

constexpr int FeatureCount = 100000;
constexpr int FeaturesInView = 1000;

const QGeoRectangle view(QGeoCoordinate(46, 10), QGeoCoordinate(45, 11));

// ?1 stands twice, so a single binding of the zoom level serves both comparisons. The order of the
// columns matters: BM_FloorQuery reads them by index, 0 to 14. The limit equals FeaturesInView, so
// it cuts nothing off as long as the fixture holds no more than that in the view.
const char *const passQuery =
    "SELECT overlay_id, overlay_min_lat, overlay_min_lon, overlay_max_lat, overlay_max_lon, "
    "overlay_type, overlay_shape, overlay_name, overlay_description, overlay_url, image_name, "
    "overlay_color_stroke, overlay_color_fill, overlay_min_zoom, overlay_max_zoom FROM overlays "
    "WHERE overlay_min_zoom <= ?1 AND overlay_max_zoom >= ?1 AND overlay_max_lat <= ?2 "
    "AND overlay_min_lon >= ?3 AND overlay_min_lat >= ?4 AND overlay_max_lon <= ?5 LIMIT 1000";

// An error is printed and the run goes on; callers get no result to check.
void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
}

/// The overlay: every 100th feature a marker in the view, the others spread over the world.
QString writeOverlay(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("bench.overlaydb"));
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY AUTOINCREMENT, overlay_max_lat NUMERIC, "
             "overlay_min_lon NUMERIC, overlay_min_lat NUMERIC, overlay_max_lon NUMERIC, overlay_name TEXT, "
             "overlay_description TEXT, overlay_url TEXT, image_name TEXT, overlay_color_stroke TEXT, "
             "overlay_color_fill TEXT, overlay_type INTEGER, overlay_shape TEXT, overlay_min_zoom INTEGER, "
             "overlay_max_zoom INTEGER);"
             "CREATE TABLE info (info_key TEXT, info_value TEXT);"
             "CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);"
             "INSERT INTO info VALUES ('name', 'Benchmark'), ('id', 'bench');"
             "BEGIN;");
    sqlite3_stmt *insert = nullptr;
    // ?1 and ?2 are each used for the minimum and the maximum, which makes every feature's box a
    // single point.
    sqlite3_prepare_v2(db,
                       "INSERT INTO overlays (overlay_max_lat, overlay_min_lon, overlay_min_lat, overlay_max_lon, "
                       "overlay_name, overlay_description, overlay_url, image_name, overlay_color_stroke, "
                       "overlay_color_fill, overlay_type, overlay_shape, overlay_min_zoom, overlay_max_zoom) "
                       "VALUES (?1, ?2, ?1, ?2, ?3, 'A hut with a view', 'https://example.org/hut', 'icon', '', '', "
                       "0, '', 0, 20)",
                       -1, &insert, nullptr);
    for (int i = 0; i < FeatureCount; ++i) {
        // 100000 / 1000 = 100, so features 0, 100, 200 and so on fall into the view, 1,000 in all.
        const bool inView = i % (FeatureCount / FeaturesInView) == 0;
        // In the view the latitude runs from 45.1 to 45.1 + 996 * 0.0008 = 45.8968 and the
        // longitude up to 10.1 + 990 * 0.0008 = 10.892, both inside the rectangle. The others can
        // reach its latitudes: a remainder of 1255 gives -80 + 125.5 = 45.5, which the shift below
        // turns into 50.5.
        const double lat = inView ? 45.1 + (i % 997) * 0.0008 : -80 + (i % 1597) * 0.1;
        const double lon = inView ? 10.1 + (i % 991) * 0.0008 : -170 + (i % 3389) * 0.1;
        // Features outside the view never fall into it.
        const double shiftedLat = !inView && lat > 44 && lat < 47 ? lat + 5 : lat;
        sqlite3_bind_double(insert, 1, shiftedLat);
        sqlite3_bind_double(insert, 2, lon);
        const QByteArray name = QStringLiteral("Hut %1").arg(i).toUtf8();
        // SQLite has to copy the text, because the binding outlasts the reset while the byte array
        // ends with this round of the loop.
        sqlite3_bind_text(insert, 3, name.constData(), name.size(), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Ends the transaction begun with the tables, which spares a commit per row. The index is
    // built once over the finished rows and holds all the columns the query filters by.
    exec(db, "COMMIT;"
             "CREATE INDEX index_overlaylocation ON overlays(overlay_min_zoom,overlay_max_zoom,overlay_max_lat,"
             "overlay_min_lon,overlay_min_lat,overlay_max_lon);");
    sqlite3_close(db);
    return path;
}

// The folder must stay declared before the path: members are initialised in that order, and
// writeOverlay() needs the folder to exist.
struct Fixture
{
    Fixture()
        : path(writeOverlay(folder))
    {
    }
    QTemporaryDir folder;
    QString path;
};

// Built on the first call and shared by both benchmarks. Each calls it ahead of its timed loop, so
// writing the overlay is not measured.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// CPU time per iteration, summed over the repetitions, and their number.
double floorTime = 0;
double passTime = 0;
int floorRuns = 0;
int passRuns = 0;

// Opening the database and preparing the statement happen once, before the loop. Timed are the
// reset, the bindings, the steps and the column reads.
void BM_FloorQuery(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, passQuery, -1, &select, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(select);
        sqlite3_bind_int(select, 1, 12);
        // The bindings ask for boxes lying wholly inside the view: the top edge limits the maximum
        // latitude, the left edge the minimum longitude, then the bottom and right edges follow.
        sqlite3_bind_double(select, 2, view.topLeft().latitude());
        sqlite3_bind_double(select, 3, view.topLeft().longitude());
        sqlite3_bind_double(select, 4, view.bottomRight().latitude());
        sqlite3_bind_double(select, 5, view.bottomRight().longitude());
        // Starts again in each iteration, so the counter shows the rows of one query and not their
        // sum.
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(select, 0));
            for (int c = 1; c <= 4; ++c)
                benchmark::DoNotOptimize(sqlite3_column_double(select, c));
            benchmark::DoNotOptimize(sqlite3_column_int(select, 5));
            for (int c = 6; c <= 12; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(select, c));
            benchmark::DoNotOptimize(sqlite3_column_int(select, 13));
            benchmark::DoNotOptimize(sqlite3_column_int(select, 14));
            ++rows;
        }
    }
    state.counters["features"] = rows;
    sqlite3_finalize(select);
    sqlite3_close(db);
}

void BM_OverlayPass(benchmark::State &state)
{
    DBOverlayProvider provider(GlobalSettings::getInstance(), nullptr);
    DBOverlayProvider::OpenOptions options = DBOverlayProvider::openOptionsFor(*GlobalSettings::getInstance());
    options.withImages = false;
    if (!provider.open(fixture().path, options)) {
        state.SkipWithError("the overlay does not open");
        return;
    }
    int loaded = 0;
    for (auto _ : state) {
        // The same view and zoom level as the floor binds; the two must change together or the
        // ratio loses its meaning.
        provider.loadNewObjectsInternal(view, 12, QThread::currentThread());
        state.PauseTiming();
        // Has to be read before the removal below empties the provider.
        loaded = provider.loadedObjectCount();
        // Drops every feature (no zoom level suits them) and their announcements.
        provider.removeInvisibleObjects(view, 99);
        // No event loop runs here, so events posted to the provider would pile up from pass to
        // pass.
        QCoreApplication::removePostedEvents(&provider);
        // Without an event loop, objects given to deleteLater() are freed only by asking for it
        // explicitly. It comes after the removal so that deletions requested there are carried out
        // too, still outside the timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["features"] = loaded;
}

BENCHMARK(BM_FloorQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayPass)->Unit(benchmark::kMillisecond);

/**
 * Keeps each repetition's CPU time per iteration, for the ratio at the end:
 * on a shared machine the CPU time varies less than the real time.
 */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions the library also reports aggregates such as mean and median; adding
            // those would count the same measurements twice.
            if (run.run_type != Run::RT_Iteration)
                continue;
            // Compares the start of the name only, since the library may append suffixes to it,
            // for instance for repetitions.
            if (run.benchmark_name().find("BM_FloorQuery") == 0) {
                // This time is per iteration and in the benchmark's own unit. Both benchmarks are
                // registered in milliseconds, and they must share a unit for the ratio to hold.
                floorTime += run.GetAdjustedCPUTime();
                ++floorRuns;
            } else if (run.benchmark_name().find("BM_OverlayPass") == 0) {
                passTime += run.GetAdjustedCPUTime();
                ++passRuns;
            }
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark filter can leave either one out, and its count of 0 would then be a divisor.
    // With three repetitions each, sums of 9 ms for the pass and 6 ms for the floor give 3 / 2,
    // printed as 1.50.
    if (floorRuns > 0 && passRuns > 0)
        std::printf("pass / floor (CPU time): %.2f\n", (passTime / passRuns) / (floorTime / floorRuns));
    return 0;
}
