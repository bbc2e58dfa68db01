-- An `info` of one column: the value column a reader takes does not exist.
CREATE TABLE info (info_key TEXT);
CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY);
CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);
INSERT INTO info VALUES ('name');
