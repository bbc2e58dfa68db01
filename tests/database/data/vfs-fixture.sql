-- A small database spread over many pages, read back through the QFile file system.
PRAGMA page_size = 1024;
CREATE TABLE places (id INTEGER PRIMARY KEY, name TEXT, lat NUMERIC, lon NUMERIC, icon BLOB);
CREATE INDEX index_places_name ON places (name);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO places (id, name, lat, lon, icon)
SELECT i, 'place ' || i, 47.0 + i / 1000.0, 11.0 - i / 1000.0, zeroblob(i % 7) FROM n;
UPDATE places SET name = 'Zugspitze', icon = x'89504e470d0a1a0a' WHERE id = 42;
