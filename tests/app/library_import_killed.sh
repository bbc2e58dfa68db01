#!/usr/bin/env bash
# The real program killed with SIGKILL while it imports a map: a second start
# hands it a zip archive of more than 5 MiB holding a map, and the first is
# killed a while later: 10, 30, 80 or 200 ms after the hand-over, the moment
# the map appears in "Offline maps", and once its row is stored. The next
# start finds either the map's row and its file, or neither, and nothing
# hidden in the folder; the same archive handed over again then gives one
# row on one file (no "town_0.map" beside it). The database is read with
# sqlite3.
#   library_import_killed.sh PROGRAM SQLITE3 WRITE_CITY_MAP
# Runs with a display (xvfb-run) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
sqlite3=$2
write_city_map=$3

fail() {
  echo "FAIL: $*" >&2
  for log in "$HOME"/*.err; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"
data="$HOME/Documents/Ombrelin"
database="$data/maindb.sqlite"
maps="$data/Offline maps"
work="$HOME/work"
mkdir -p "$work"
cp "$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf" "$work/settings.conf"

# The archive: 5 MiB that do not compress, then the city map.
"$write_city_map" "$work/town.map" >/dev/null
python3 - "$work" <<'EOF'
import os, sys, zipfile
work = sys.argv[1]
with zipfile.ZipFile(os.path.join(work, "big.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("pictures/cover.jpg", os.urandom(5 << 20))
    archive.write(os.path.join(work, "town.map"), "town.map")
EOF
[ "$(stat -c %s "$work/big.zip")" -gt $((5 << 20)) ] || fail "the archive is not larger than 5 MiB"

sql() { "$sqlite3" "$database" "$1" 2>/dev/null; }
# The Mapsforge maps' rows: their file names, one a line.
map_rows() { sql "SELECT map_filename FROM MAPS WHERE map_type = 1 ORDER BY map_filename"; }
# The map files of the folder, one a line; and everything hidden there (notes, staging, temporaries).
map_files() { (cd "$maps" 2>/dev/null && ls -1 -- *.map 2>/dev/null) || true; }
hidden_entries() { (cd "$maps" 2>/dev/null && ls -1A | grep '^\.') || true; }
folder_time() { stat -c %y "$maps" 2>/dev/null || true; }

# start NAME: the program on the data as they are; waits for its window.
start() {
  "$program" >"$HOME/$1.out" 2>"$HOME/$1.err" &
  pid=$!
  find_window 60 '^Ombrelin$' >/dev/null || fail "no window of the start $1"
}

# kill_program: SIGKILL, as a crash or a killed session ends it.
kill_program() {
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# hand_over: a second start hands the archive to the running program.
hand_over() {
  "$program" "$work/big.zip" >"$HOME/hand-over.out" 2>"$HOME/hand-over.err" || fail "the hand-over failed"
}

# whole_or_nothing WHEN: the library holds the map's row and its file, or neither, and nothing hidden lies in the folder.
whole_or_nothing() {
  local rows files hidden
  rows=$(map_rows)
  files=$(map_files)
  hidden=$(hidden_entries)
  [ -z "$hidden" ] || fail "$1: hidden entries left in the folder: $hidden"
  [ "$rows" = "$files" ] || fail "$1: rows [$rows], files [$files]"
  [ -z "$rows" ] || [ "$rows" = town.map ] || fail "$1: the map is stored as [$rows]"
  echo "$1: ${rows:-nothing}"
}

# imported_once SINCE: the import that changed the folder after SINCE has ended with one row on one file.
imported_once() {
  [ "$(folder_time)" != "$1" ] && [ "$(map_rows)" = town.map ] && [ "$(map_files)" = town.map ] \
    && [ -z "$(hidden_entries)" ]
}

# A table of moments of the kill after the hand-over.
for moment in 10 30 80 200 appears stored; do
  # A new user's data each time.
  rm -rf "$data"
  cp "$work/settings.conf" "$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf"
  start "killed-$moment"
  hand_over
  case $moment in
    appears)
      # The moment the unpacked map takes its name in the folder, before its row:
      # asked without pause, so that the kill follows within microseconds.
      deadline=$((SECONDS + 60))
      while [ ! -e "$maps/town.map" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after 60 s waiting for the map to appear"
      done
      ;;
    stored) wait_for 60 "the map's row" eval '[ "$(map_rows)" = town.map ]' ;;
    *) sleep "$(printf '0.%03d' "$moment")" ;;
  esac
  kill_program

  start "after-$moment"
  # The next start has put the folder right before its window came.
  whole_or_nothing "killed $moment"
  since=$(folder_time)
  hand_over
  wait_for 60 "the map imported again, one row on one file" imported_once "$since"
  kill_program
done
echo "PASS"
