-- 1,500 markers in one square degree, all shown from zoom level 5.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
INSERT INTO overlays (overlay_max_lat, overlay_min_lon, overlay_min_lat, overlay_max_lon, overlay_name,
  overlay_description, overlay_url, image_name, overlay_color_stroke, overlay_color_fill, overlay_type,
  overlay_shape, overlay_min_zoom, overlay_max_zoom)
SELECT 45 + (i % 39) / 40.0, 10 + (i / 39) / 40.0, 45 + (i % 39) / 40.0, 10 + (i / 39) / 40.0,
  'Marker ' || i, '', '', 'icon', '', '', 0, '', 5, 20 FROM n;
INSERT INTO info VALUES ('name', 'Many'), ('id', 'many');
