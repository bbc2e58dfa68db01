-- A small overlay over the Alps: every kind of feature, the escapes, the
-- image-name rules and icons that decode, fail or are too large to decode.
INSERT INTO info VALUES ('name', 'Alps'), ('name_de', 'Alpen'), ('description', 'Huts'),
  ('description_de', 'Hütten'), ('id', 'a b'), ('version', '2.1'), ('time', '1700000000'),
  ('bb_min_lat', '40'), ('bb_min_lon', '0'), ('bb_max_lat', '50'), ('bb_max_lon', '20');

INSERT INTO images VALUES
  ('icon', 'png', X'89504e470d0a1a0a0000000d4948445200000004000000040802000000269309290000001049444154789c63f8cfc000470cc47100ae930ff1d05f239e0000000049454e44ae426082'),
  ('star', 'SVG', CAST('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="blue"/></svg>' AS BLOB)),
  ('broken', 'png', X'00010203'),
  -- A complete PNG one pixel wider than an icon may be: it would decode.
  ('huge', 'png', X'89504e470d0a1a0a0000000d494844520000040100000001080200000020ae205c0000001b4944415478daedc2010d00000cc3a04abff40b1984ba5455d59d0fc16d009fba0914510000000049454e44ae426082');

INSERT INTO overlays VALUES
  (1, 45, 10, 45, 10, 'It\''''s 100\%\', 'Hut \''''A\''''', 'https://example.org/a', 'icon', '', '', 0, '', 0, 20),
  (2, 45.5, 10.5, 45.5, 10.5, 'Script', '', 'javascript:alert(1)', 'FILE:/caticons/x.png', '', '', 0, '', 0, 20),
  (3, 46, 11, 46, 11, 'Web icon', '', 'file:///etc/passwd', 'HTTPS://example.org/i.png', '', '', 0, '', 0, 20),
  (4, 46.5, 11.5, 46.5, 11.5, 'Star', '', '', 'star', '', '', 0, '', 0, 20),
  (5, 47, 9, 44, 12, 'Line', '', '', '', 'blue', '', 1, '44,9,45.5,10.5,47,12', 0, 20),
  (6, 45, 12, 44, 13, 'Rectangle', '', '', '', 'red', '#00ff00', 2, '', 0, 20),
  (7, 47, 12, 46, 13, 'Circle', '', '', '', 'red', 'yellow', 3, '', 0, 20),
  (8, 44.5, 9, 43.5, 10, 'Polygon', '', '', '', 'black', 'white', 4, '43.5,9,44.5,9.5,43.5,10', 0, 20),
  (9, 45, 12.5, 45, 12.5, 'From zoom 10', '', '', 'icon', '', '', 0, '', 10, 20),
  (10, 49, 9, 44, 25, 'Partly in view', '', '', '', 'red', 'red', 2, '', 0, 20),
  (11, 41, 1, 41, 1, 'Broken icon', '', '', 'broken', '', '', 0, '', 0, 20),
  (12, 41.5, 1.5, 41.5, 1.5, 'Huge icon', '', '', 'huge', '', '', 0, '', 0, 20);
