-- The tables and indexes of an overlay database, as the overlay creator writes them.
CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY AUTOINCREMENT, overlay_max_lat NUMERIC, overlay_min_lon NUMERIC, overlay_min_lat NUMERIC, overlay_max_lon NUMERIC, overlay_name TEXT, overlay_description TEXT, overlay_url TEXT, image_name TEXT, overlay_color_stroke TEXT, overlay_color_fill TEXT, overlay_type INTEGER, overlay_shape TEXT, overlay_min_zoom INTEGER, overlay_max_zoom INTEGER);
CREATE TABLE info (info_key TEXT, info_value TEXT);
CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);
CREATE INDEX index_overlaylocation ON overlays(overlay_min_zoom,overlay_max_zoom,overlay_max_lat,overlay_min_lon,overlay_min_lat,overlay_max_lon);
CREATE INDEX index_images ON images(image_name);
CREATE UNIQUE INDEX index_info ON info(info_key);
