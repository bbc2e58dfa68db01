-- A name only in French, a time that is no number, no identifier.
INSERT INTO info VALUES ('name_fr', 'Alpes'), ('time', 'soon');
