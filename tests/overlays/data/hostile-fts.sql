-- `info` is a full-text virtual table: its module's code would run on a read.
CREATE VIRTUAL TABLE info USING fts5(info_key, info_value);
CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY);
CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);
INSERT INTO info VALUES ('name', 'FTS'), ('id', 'fts');
