-- Ordinary tables with triggers that would empty the file if anything wrote to it.
INSERT INTO info VALUES ('name', 'Triggers'), ('id', 'triggers');
INSERT INTO overlays (overlay_max_lat, overlay_min_lon, overlay_min_lat, overlay_max_lon, overlay_name,
  overlay_description, overlay_url, image_name, overlay_color_stroke, overlay_color_fill, overlay_type,
  overlay_shape, overlay_min_zoom, overlay_max_zoom)
  VALUES (45, 10, 45, 10, 'Marker', '', '', '', '', '', 0, '', 0, 20);
CREATE TABLE log (entry TEXT);
CREATE TRIGGER wipe_images AFTER INSERT ON overlays BEGIN DELETE FROM images; DELETE FROM info; END;
CREATE TRIGGER wipe_on_update AFTER UPDATE ON info BEGIN DELETE FROM overlays; END;
CREATE TRIGGER log_delete BEFORE DELETE ON overlays BEGIN INSERT INTO log VALUES ('deleted'); END;
