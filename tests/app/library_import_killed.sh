#!/usr/bin/env bash
# The real program killed with SIGKILL while it imports a map: a second start
# hands it a zip archive of more than 5 MiB holding a map, and the first is
# killed a while later: 10, 30, 80 or 200 ms after the hand-over, the moment
# the map appears in "Offline maps", and once its row is stored. The next
# start finds either the map's row and its file, or neither, and nothing
# hidden in the folder but the mark beside each map it placed; the same archive handed over again then gives one
# row on one file (no "_0" copy beside it). A map whose name a file of the
# user's holds goes under the name's free variant, killed as it appears
# there; handed over again and again it is that one copy, one row. The
# database is read with sqlite3.
#   library_import_killed.sh PROGRAM SQLITE3 WRITE_CITY_MAP
# Runs with a display (xvfb-run) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
sqlite3=$2
write_city_map=$3

. "$(dirname "$0")/program_test_home.sh"
data="$HOME/Documents/Ombrelin"
database="$data/maindb.sqlite"
maps="$data/Offline maps"
work="$HOME/work"
mkdir -p "$work"
moments="10 30 80 200 appears stored"

# The archives, one for each moment: 5 MiB that do not compress, then the
# city map named after the moment, so that one run of the program can take
# the next archive once the last one is in the library.
"$write_city_map" "$work/town.map" >/dev/null
python3 - "$work" $moments <<'PY'
import os, sys, zipfile
work = sys.argv[1]
for moment in sys.argv[2:]:
    with zipfile.ZipFile(os.path.join(work, "big-%s.zip" % moment), "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("pictures/cover.jpg", os.urandom(5 << 20))
        archive.write(os.path.join(work, "town.map"), "town-%s.map" % moment)
PY
for moment in $moments; do
  [ "$(stat -c %s "$work/big-$moment.zip")" -gt $((5 << 20)) ] || fail "the archive is not larger than 5 MiB"
done

sql() { "$sqlite3" "$database" "$1" 2>/dev/null; }
# map_rows NAME: the file names in the rows of the map NAME (also as NAME_0 and so on), one a line.
map_rows() { sql "SELECT map_filename FROM MAPS WHERE map_type = 1 AND map_filename LIKE '$1%' ORDER BY map_filename"; }
# map_files NAME: the files of the map NAME (also as NAME_0 and so on) in the folder, one a line.
map_files() { (cd "$maps" 2>/dev/null && ls -1 -- "$1"*.map 2>/dev/null) || true; }
# hidden_entries: everything hidden in the folder (notes, staging folders, temporaries) but the marks
# ".ombrelin-pending-…" beside the maps the program placed, which go with their rows.
hidden_entries() { (cd "$maps" 2>/dev/null && ls -1A | grep '^\.' | grep -v '^\.ombrelin-pending-') || true; }
# marks: how many maps the folder marks as placed by the program.
marks() { (cd "$maps" 2>/dev/null && ls -1A | grep -c '^\.ombrelin-pending-') || true; }
# map_count: how many maps lie in the folder.
map_count() { (cd "$maps" 2>/dev/null && ls -1 | grep -c '\.map$') || true; }
folder_time() { stat -c %y "$maps" 2>/dev/null || true; }

# start NAME: the program on the data as they are; waits for its window.
start() {
  "$program" >"$HOME/$1.out" 2>"$HOME/$1.err" &
  pid=$!
  find_window "$busy_seconds" '^Ombrelin$' >/dev/null || fail "no window of the start $1"
}

# kill_program: SIGKILL, as a crash or a killed session ends it.
kill_program() {
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# hand_over MOMENT: a second start hands the archive of MOMENT to the running program.
hand_over() {
  "$program" "$work/big-$1.zip" >"$HOME/hand-over.out" 2>"$HOME/hand-over.err" || fail "the hand-over failed"
}

# whole_or_nothing MOMENT: the library holds the map's row and its file, or
# neither, and nothing hidden lies in the folder.
whole_or_nothing() {
  local name=town-$1 rows files hidden
  rows=$(map_rows "$name")
  files=$(map_files "$name")
  hidden=$(hidden_entries)
  [ -z "$hidden" ] || fail "killed $1: hidden entries left in the folder: $hidden"
  # Every map in the folder came from an archive: each one is marked, and no mark is left without its map.
  [ "$(marks)" = "$(map_count)" ] || fail "killed $1: $(marks) marks for $(map_count) maps"
  [ "$rows" = "$files" ] || fail "killed $1: rows [$rows], files [$files]"
  [ -z "$rows" ] || [ "$rows" = "$name.map" ] || fail "killed $1: the map is stored as [$rows]"
  echo "killed $1: ${rows:-nothing}"
}

# imported_once MOMENT SINCE: the import that changed the folder after SINCE
# has ended with one row on one file.
imported_once() {
  local name=town-$1
  [ "$(folder_time)" != "$2" ] && [ "$(map_rows "$name")" = "$name.map" ] \
    && [ "$(map_files "$name")" = "$name.map" ] && [ -z "$(hidden_entries)" ]
}

# A table of moments of the kill after the hand-over. Each start after a kill
# also takes the next moment's archive.
start first
for moment in $moments; do
  hand_over "$moment"
  case $moment in
    appears)
      # The moment the unpacked map takes its name in the folder, before its
      # row: asked without pause, so that the kill follows within microseconds.
      deadline=$((SECONDS + busy_seconds))
      while [ ! -e "$maps/town-$moment.map" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after $busy_seconds s waiting for the map to appear"
      done
      ;;
    stored) wait_for "$busy_seconds" "the map's row" eval '[ "$(map_rows town-stored)" = town-stored.map ]' ;;
    *) sleep "$(printf '0.%03d' "$moment")" ;;
  esac
  kill_program

  start "after-$moment"
  # The start has put the folder right before its window came.
  whole_or_nothing "$moment"
  since=$(folder_time)
  hand_over "$moment"
  wait_for "$busy_seconds" "the map imported again, one row on one file" imported_once "$moment" "$since"
done
kill_program

# A map whose name the folder holds in a file of the user's with other
# bytes: handed over, it takes the name's free variant; killed the moment
# it appears there, and handed over again three times after the next start,
# it is one map: one row on that one copy, no further copy, and the user's
# file as it was.
"$write_city_map" "$work/other.map" 7 >/dev/null
python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
with zipfile.ZipFile(os.path.join(work, "big-variant.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("pictures/cover.jpg", os.urandom(5 << 20))
    archive.write(os.path.join(work, "town.map"), "town-variant.map")
PY
cp "$work/other.map" "$maps/town-variant.map"
# one_copy SINCE: an import that changed the folder after SINCE has ended, and the map is one row on
# town-variant_0.map, the user's file beside it as it was.
one_copy() {
  [ "$(folder_time)" != "$1" ] && [ -z "$(hidden_entries)" ] && [ "$(map_rows town-variant)" = town-variant_0.map ] \
    && [ "$(map_files town-variant)" = "$(printf 'town-variant.map\ntown-variant_0.map')" ] \
    && cmp -s "$maps/town-variant.map" "$work/other.map"
}
start variant
hand_over variant
deadline=$((SECONDS + busy_seconds))
while [ ! -e "$maps/town-variant_0.map" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "timed out after $busy_seconds s waiting for the copy to appear"
done
kill_program
start after-variant
cmp -s "$maps/town-variant.map" "$work/other.map" || fail "the user's file changed"
for time in 1 2 3; do
  since=$(folder_time)
  hand_over variant
  wait_for "$busy_seconds" "the hand-over $time of the map, one row on its one copy" one_copy "$since"
done
kill_program
one_copy "" || fail "after the hand-overs: rows [$(map_rows town-variant)], files [$(map_files town-variant)]"
echo "PASS"
