-- `info` computes its values: every read of one of its twenty thousand rows
-- builds eight megabytes of text, work the file chose. The size depends on
-- the row, so that SQLite cannot compute it once for all rows.
-- The column comes after the rows: inserted into the table that has it,
-- each row's value would be built once at the insert, minutes of work for
-- the whole table.
CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY AUTOINCREMENT, overlay_max_lat NUMERIC, overlay_min_lon NUMERIC, overlay_min_lat NUMERIC, overlay_max_lon NUMERIC, overlay_name TEXT, overlay_description TEXT, overlay_url TEXT, image_name TEXT, overlay_color_stroke TEXT, overlay_color_fill TEXT, overlay_type INTEGER, overlay_shape TEXT, overlay_min_zoom INTEGER, overlay_max_zoom INTEGER);
CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);
CREATE TABLE info (info_key TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO info (info_key) SELECT 'key' || i FROM n;
ALTER TABLE info ADD COLUMN info_value TEXT GENERATED ALWAYS AS (substr(replace(hex(zeroblob(2000000 + length(info_key))), '0', 'ab'), 1, 1) || info_key) VIRTUAL;
