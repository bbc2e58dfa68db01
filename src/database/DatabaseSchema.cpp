/*
 * Brings an older or empty application database to the current form: it updates the version row,
 * adds columns that older files lack and creates missing tables with their indexes. The steps look
 * at the file's actual schema through existsTable() and existsColumn() before they alter it, so a
 * second run over a finished file changes nothing. They work in any order, because the column
 * steps skip a table that does not exist and the CREATE statements already contain the added
 * columns. No state is kept between calls; everything is read from the database.
 */
#include "DatabaseSchema.h"

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

#include <QDebug>
#include <QPair>

#include <cstdlib>
#include <vector>

namespace {

// One entry of the creation list. The name must be the one inside the CREATE statement: existence
// is looked up by name alone, so with differing names the table would be created again on the next
// run, and SQLite would refuse that.
struct TableDefinition
{
    const char *name;
    const char *createStatement;
    // Run only straight after their table has been created. An index added to this list therefore
    // reaches new tables, but not files that already have the table.
    std::vector<const char *> indexStatements;
};

// Tables in their order of creation. Ids are AUTOINCREMENT so that they are
// never reused; no column has a constraint, a default or a foreign key.
const std::vector<TableDefinition> applicationTables = {
    {"POI",
     "CREATE TABLE POI (poi_id INTEGER PRIMARY KEY AUTOINCREMENT, track_id INTEGER, "
     "poi_name TEXT, poi_desc TEXT, poi_lat NUMERIC, poi_lon NUMERIC, poi_alt NUMERIC, "
     "poi_time INTEGER, poi_type INTEGER, poi_url TEXT, poi_visible INTEGER, "
     "poi_attachment TEXT, poi_attachment2 TEXT, poi_attachment_type INTEGER, poi_icon TEXT, "
     "poi_distance NUMBER, poi_special_fields BLOB)",
     {"CREATE INDEX index_poi_trackid ON POI (track_id ASC)",
      "CREATE INDEX index_poi_visible ON POI (poi_visible)",
      "CREATE INDEX index_poi_position ON POI (poi_lat, poi_lon)"}},
    {"TRACKS",
     "CREATE TABLE TRACKS (track_id INTEGER PRIMARY KEY AUTOINCREMENT, track_name TEXT, "
     "track_description TEXT, track_time INTEGER, track_duration INTEGER, "
     "track_distance NUMBER, track_cat_id INTEGER, track_color INTEGER, "
     "track_line_width INTEGER, track_opacity NUMBER, tack_texture TEXT)",
     {"CREATE INDEX index_track_time ON TRACKS (track_time ASC)",
      "CREATE INDEX index_track_cat_id ON TRACKS (track_cat_id)"}},
    {"TRACK_SEGMENT",
     "CREATE TABLE TRACK_SEGMENT (segment_id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "seg_distance NUMERIC, seg_time INTEGER, track_id INTEGER, seg_duration INTEGER, "
     "seg_name TEXT, seg_description TEXT, seg_avgspeed NUMERIC, seg_ascent NUMERIC, "
     "seg_descent NUMERIC)",
     {"CREATE INDEX index_seg_trackid ON TRACK_SEGMENT (track_id ASC)"}},
    {"TRACK_POINT",
     "CREATE TABLE TRACK_POINT (tp_id INTEGER PRIMARY KEY AUTOINCREMENT, segment_id INTEGER, "
     "tp_lat NUMERIC, tp_lon NUMERIC, tp_alt NUMERIC, tp_time INTEGER, tp_speed NUMERIC, "
     "tp_course NUMERIC, tp_distance NUMERIC, tp_watt NUMERIC, tp_bpm INTEGER, "
     "tp_cadence INTEGER, tp_temperature NUMERIC, tp_lightintensity NUMERIC, "
     "tp_humidity NUMERIC, tp_heartbeats INTEGER, tp_calories INTEGER, "
     "tp_airpressure INTEGER, tp_steps INTEGER)",
     {"CREATE INDEX index_tp_segid ON TRACK_POINT (segment_id ASC)",
      "CREATE INDEX index_tp_time ON TRACK_POINT (tp_time ASC)"}},
    {"GENERIC_CATEGORY",
     "CREATE TABLE GENERIC_CATEGORY (wp_cat_id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "cat_name TEXT, cat_icon TEXT, cat_type INTEGER)",
     {"CREATE INDEX index_gencat_cat_type ON GENERIC_CATEGORY (cat_type)"}},
    {"MAPS",
     "CREATE TABLE MAPS (map_id INTEGER PRIMARY KEY AUTOINCREMENT, map_type INTEGER, "
     "map_identifier TEXT, map_name TEXT, map_comment TEXT, map_cachefile TEXT, "
     "map_supportscaching INTEGER, map_last_zoom NUMERIC, map_last_latitude NUMERIC, "
     "map_last_longitude NUMERIC, map_default_zoom INTEGER, map_default_latitude NUMERIC, "
     "map_default_longitude NUMERIC, map_minzoom INTEGER, map_maxzoom INTEGER, "
     "map_filename TEXT, map_useragent TEXT, map_filesize INTEGER, map_timeadded INTEGER, "
     "map_attribution TEXT, map_cachesize INTEGER, map_bb_tl_latitude NUMERIC, "
     "map_bb_tl_longitude NUMERIC, map_bb_br_latitude NUMERIC, map_bb_br_longitude NUMERIC, "
     "map_flags TEXT, map_languages TEXT, map_prefered_language TEXT, map_sandboxing TEXT, "
     "map_projection INTEGER)",
     {}},
    {"MAPSTYLES",
     "CREATE TABLE MAPSTYLES (style_id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "style_filename TEXT, style_timemodified INTEGER, style_maptype INTEGER, "
     "style_name TEXT, style_flags TEXT)",
     {}},
    {"APP_PARAMETERS",
     "CREATE TABLE APP_PARAMETERS (par_id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "par_hash INTEGER, par_key TEXT, par_value TEXT)",
     {"CREATE UNIQUE INDEX index_apppars ON APP_PARAMETERS (par_hash, par_key)"}},
    {"DOWNLOAD_QUEUE",
     "CREATE TABLE DOWNLOAD_QUEUE (dl_id INTEGER PRIMARY KEY AUTOINCREMENT, dl_url TEXT, "
     "dl_target TEXT, dl_filesize INTEGER, dl_bytesdownloaded INTEGER, dl_state INTEGER, "
     "dl_type INTEGER, dl_validator TEXT, dl_size_from_server INTEGER, dl_replaces_target INTEGER, "
     "dl_name TEXT, dl_library_file TEXT, dl_failure_reason TEXT)",
     {}},
    {"OVERLAYS",
     "CREATE TABLE OVERLAYS (row_id INTEGER PRIMARY KEY AUTOINCREMENT, overlay_name TEXT, "
     "overlay_internal_id TEXT, overlay_version TEXT, overlay_time INTEGER, "
     "overlay_type INTEGER, overlay_description TEXT)",
     {}},
    {"SANDBOXING",
     "CREATE TABLE SANDBOXING (row_id INTEGER PRIMARY KEY AUTOINCREMENT, sandbox_key TEXT, "
     "sandbox_value BLOB)",
     {"CREATE UNIQUE INDEX index_sandbox ON SANDBOXING (sandbox_key)"}},
    {"BLUETOOTH",
     "CREATE TABLE BLUETOOTH (bt_id INTEGER PRIMARY KEY AUTOINCREMENT, bt_name TEXT, "
     "bt_address TEXT, bt_type INTEGER, bt_flags TEXT)",
     {}},
};

const QString versionKey = QStringLiteral("db_version");
// Kept as text because app_value is a TEXT column; versionNumber() turns it back into a number for
// comparing.
const QString currentVersionText = QString::number(DatabaseSchema::CurrentVersion);

// The version row's value read as C's integer conversion reads it: leading
// digits, and 0 for a text without them.
qlonglong versionNumber(const QString &text)
{
    // "2" and "2 beta" both give 2, while "beta" gives 0 and so counts as an old version. The
    // temporary UTF-8 bytes live until the end of the full expression, long enough for the
    // conversion.
    return std::strtoll(text.toUtf8().constData(), nullptr, 10);
}

// The version row's value, or a null text when there is no version row.
QString storedVersion(sqlite::SqliteDatabase &database)
{
    sqlite::SqliteStatement select(database,
        QStringLiteral("SELECT app_value FROM APP_SETTINGS WHERE app_key = ?"));
    // SQLite numbers parameters from 1 but result columns from 0, hence the 1 here and the 0 in
    // the next line.
    select.bindText(1, versionKey);
    return select.fetchRow() ? select.columnText(0) : QString();
}

// Does nothing when POI is missing: createMissingTables() makes that table with the column already
// in it. In rows that exist before the column is added, it reads as NULL.
void addPoiSpecialFields(sqlite::SqliteDatabase &database)
{
    // An upgrade cut short after this step leaves the column behind; adding it
    // again would fail and keep the file from ever reaching the new version.
    if (DatabaseSchema::existsTable(database, QStringLiteral("POI"))
        && !DatabaseSchema::existsColumn(database, QStringLiteral("POI"),
                                         QStringLiteral("poi_special_fields"))) {
        database.execute(QStringLiteral("ALTER TABLE POI ADD COLUMN poi_special_fields BLOB"));
    }
}

} // namespace

namespace DatabaseSchema {

// Ends in one of three ways: a file without APP_SETTINGS gets the table and its row, a file with
// another version gets its row rewritten, and a file that is current or has no version row is left
// alone.
void updateVersion(sqlite::SqliteDatabase &database)
{
    if (!existsTable(database, QStringLiteral("APP_SETTINGS"))) {
        // A file from before the version row: its POI, if any, is of the older form too.
        addPoiSpecialFields(database);
        // This table is not in applicationTables, so createMissingTables() never makes it. Its
        // absence is what marks an unversioned file, which is why it comes after the POI step: if
        // that step throws, the next run still takes this branch.
        database.execute(QStringLiteral(
            "CREATE TABLE APP_SETTINGS (id INTEGER PRIMARY KEY, app_key TEXT, app_value TEXT)"));
        sqlite::SqliteStatement insert(database,
            QStringLiteral("INSERT INTO APP_SETTINGS (app_key, app_value) VALUES (?, ?)"));
        insert.bindText(1, versionKey);
        insert.bindText(2, currentVersionText);
        insert.execute();
        return;
    }

    const QString version = storedVersion(database);
    // The null test keeps a missing row apart from a value that merely reads as 0. A stored "1"
    // gives 1, which is not 2, and goes on to the upgrade; a stored "2" returns here.
    if (version.isNull() || versionNumber(version) == CurrentVersion)
        return;

    qDebug().nospace() << "DB version is old: " << versionNumber(version);
    // The column comes before the version row. In the other order, a failure in between could
    // leave a file that claims the current version but lacks the column, and later runs would
    // return early above.
    addPoiSpecialFields(database);
    sqlite::SqliteStatement update(database,
        QStringLiteral("UPDATE APP_SETTINGS SET app_value = ? WHERE app_key = ?"));
    update.bindText(1, currentVersionText);
    update.bindText(2, versionKey);
    update.execute();
}

// A column listed here must also be in the CREATE statement of DOWNLOAD_QUEUE, since a file
// without that table returns at once and gets it from createMissingTables(). The list follows the
// column order of that statement, because ALTER TABLE appends at the end.
void addMissingColumns(sqlite::SqliteDatabase &database)
{
    if (!existsTable(database, QStringLiteral("DOWNLOAD_QUEUE")))
        return;
    // Each checked first, like poi_special_fields: the column may be there already.
    for (const auto &column : {qMakePair(QStringLiteral("dl_validator"), QStringLiteral("TEXT")),
                               qMakePair(QStringLiteral("dl_size_from_server"), QStringLiteral("INTEGER")),
                               qMakePair(QStringLiteral("dl_replaces_target"), QStringLiteral("INTEGER")),
                               qMakePair(QStringLiteral("dl_name"), QStringLiteral("TEXT")),
                               qMakePair(QStringLiteral("dl_library_file"), QStringLiteral("TEXT")),
                               qMakePair(QStringLiteral("dl_failure_reason"), QStringLiteral("TEXT"))}) {
        // Checked for each column separately, so a file that has only dl_validator still gets the
        // other five.
        if (!existsColumn(database, QStringLiteral("DOWNLOAD_QUEUE"), column.first)) {
            // SQL parameters can stand for values but not for column names or types, so these are
            // put into the text; they come only from the literals above.
            database.execute(QStringLiteral("ALTER TABLE DOWNLOAD_QUEUE ADD COLUMN %1 %2")
                                 .arg(column.first, column.second));
        }
    }
}

QStringList createMissingTables(sqlite::SqliteDatabase &database)
{
    QStringList created;
    for (const TableDefinition &table : applicationTables) {
        const QString name = QString::fromLatin1(table.name);
        // An existing table is skipped together with its indexes, even if one of those is missing.
        if (existsTable(database, name))
            continue;
        database.execute(QString::fromLatin1(table.createStatement));
        for (const char *index : table.indexStatements)
            database.execute(QString::fromLatin1(index));
        // Noted only once the table and its indexes are made. If a statement throws, the caller
        // gets no list at all, not even of the tables created before it.
        created.append(name);
    }
    return created;
}

bool existsTable(sqlite::SqliteDatabase &database, const QString &name)
{
    // sqlite_master also lists indexes and views, so the type is part of the condition. The
    // comparison of names is case-sensitive: a table "poi" is not found as "POI".
    sqlite::SqliteStatement select(database,
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    select.bindText(1, name);
    return select.fetchRow() && select.columnInt(0) > 0;
}

bool existsColumn(sqlite::SqliteDatabase &database, const QString &table, const QString &column)
{
    sqlite::SqliteStatement select(database,
        QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"));
    select.bindText(1, table);
    select.bindText(2, column);
    return select.fetchRow() && select.columnInt(0) > 0;
}

} // namespace DatabaseSchema
