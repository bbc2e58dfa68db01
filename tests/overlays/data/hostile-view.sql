-- `overlays` is a view over another table, whose evaluation would be work the file chose.
CREATE TABLE info (info_key TEXT, info_value TEXT);
CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);
CREATE TABLE features (overlay_id INTEGER PRIMARY KEY, overlay_name TEXT);
CREATE VIEW overlays AS SELECT overlay_id, randomblob(100000000) AS overlay_name FROM features;
INSERT INTO info VALUES ('name', 'View'), ('id', 'view');
INSERT INTO features VALUES (1, 'x');
