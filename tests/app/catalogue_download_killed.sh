#!/usr/bin/env bash
# The real program cut off at every stage of a catalogue download and started
# again. Each moment has a catalogue map of its own: "Austria MOMENT" in the
# download queue (the row the catalogue's "Download" stores), a zip archive
# mapcat-MOMENT.zip of 6 MiB that does not compress with the map
# austria-MOMENT.map, served slowly by the loopback server with byte ranges
# and a validator. The program is killed with SIGKILL while the archive comes,
# the moment it takes its name, while it is unpacked (its staging folder
# appears), the moment the map takes its name, and once the map's row is
# stored; and ended with SIGTERM while the archive is unpacked. After the next
# start the download is finished: one row of the map on one file, the queue's
# row "Downloaded", and nothing else of it in the folder (no archive, no
# partial file, no second copy). At no moment does the queue's row say
# "Downloaded" while the library lacks the map. Then a map downloaded before
# is downloaded again (its row as the catalogue's "Download" leaves it), and
# the program is killed while the new file comes, and, downloaded once more,
# the moment the new file takes its name beside the map's: the next start
# renews the map's file, one row on one file, no "_0" copy; so does the
# start after a kill the moment the new edition has taken the map's name,
# before its row says "Downloaded". Once the user has renamed the map's file
# outside the program, and once deleted it, the download again cut off the
# same ways gives the map's one row its file again under its name, and the
# renamed file stays as it was. The database is read with sqlite3.
#   catalogue_download_killed.sh PROGRAM SQLITE3 TEST_HTTP_SERVER WRITE_CITY_MAP
# Runs with a display (xvfb-run) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
sqlite3=$2
http_server=$3
write_city_map=$4

# The server goes with the test.
fail() {
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
  fail_test "$@"
}

. "$(dirname "$0")/program_test_home.sh"
data="$HOME/Documents/Ombrelin"
maps="$data/Offline maps"
work="$HOME/work"
mkdir -p "$work"
moments="transfer named unpacking map stored term-unpacking"

# The archives: 6 MiB that do not compress, then the map.
"$write_city_map" "$work/austria.map" >/dev/null
"$write_city_map" "$work/austria-new.map" 7 >/dev/null
"$write_city_map" "$work/austria-third.map" 11 >/dev/null
python3 - "$work" $moments again <<'PY'
import json, os, sys, zipfile
work = sys.argv[1]
routes = {}
for moment in sys.argv[2:]:
    archive = os.path.join(work, "mapcat-%s.zip" % moment)
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as zip:
        zip.writestr("pictures/cover.jpg", os.urandom(6 << 20))
        zip.write(os.path.join(work, "austria.map"), "austria-%s.map" % moment)
    # Each answer waits a while, so that the window has come before the file does: the program
    # starts the queue before it shows its window. The archive then comes in about six seconds.
    routes["/maps/mapsforge/mapcat-%s.zip" % moment] = {
        "file": archive, "etag": '"%s-1"' % moment, "delayMs": 3000, "chunkSize": 65536, "chunkDelayMs": 60}
# A map file downloaded as it is; later its new edition comes slowly under the same address.
routes["/maps/mapsforge/bigmap.map"] = {"file": os.path.join(work, "austria.map"), "etag": '"big-1"'}
def write(name, routes):
    with open(os.path.join(work, name), "w") as out:
        json.dump(routes, out)
# The routes of the kills while a file comes: there the file stops after its first part, until
# the test has killed the program and serves the whole file again. On a busy machine the file
# would otherwise have come whole before the test looks: the window of a start can come many
# seconds after its download has begun.
def stalled(routes, path, size):
    routes = json.loads(json.dumps(routes))
    routes[path]["stallAfter"] = size
    return routes
write("routes.json", routes)
write("routes-transfer.json", stalled(routes, "/maps/mapsforge/mapcat-transfer.zip", 2 << 20))
routes["/maps/mapsforge/bigmap.map"] = {
    "file": os.path.join(work, "austria-new.map"), "etag": '"big-2"', "delayMs": 3000, "chunkSize": 4096,
    "chunkDelayMs": 40}
write("routes-new.json", routes)
write("routes-new-transfer.json", stalled(routes, "/maps/mapsforge/bigmap.map", 40000))
routes["/maps/mapsforge/bigmap.map"] = {"file": os.path.join(work, "austria-third.map"), "etag": '"big-3"', "delayMs": 3000}
write("routes-third.json", routes)
PY

# serve ROUTES [PORT]: the loopback server on the routes of the file ROUTES; base is its address.
serve() {
  rm -f "$HOME/server.out"
  "$http_server" --routes "$1" --port "${2:-0}" >"$HOME/server.out" 2>"$HOME/server.err" &
  server_pid=$!
  wait_for "$busy_seconds" "the server's address" test -s "$HOME/server.out"
  base=$(head -n1 "$HOME/server.out")
}
# reserve ROUTES: the server, on the port it had, serves the routes of the file ROUTES now.
reserve() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  serve "$1" "${base##*:}"
}
serve "$work/routes-transfer.json"

q() { "$sqlite3" "$database" "$1" 2>/dev/null; }
# download_state MOMENT: the state in the queue's row of the map of MOMENT.
download_state() { q "SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_name = 'Austria $1'"; }
# map_rows NAME: the file names in the rows of the map NAME (also as NAME_0 and so on), one a line.
map_rows() { q "SELECT map_filename FROM MAPS WHERE map_type = 1 AND map_filename LIKE '$1%' ORDER BY map_filename"; }
# map_files NAME: the maps NAME (also as NAME_0 and so on) in the folder, one a line.
map_files() { (cd "$maps" 2>/dev/null && ls -1 -- "$1"*.map 2>/dev/null) || true; }
# leftovers MOMENT: what of the download of MOMENT lies in the folder beside its map: the archive,
# its partial file, staging folders, temporaries.
leftovers() {
  (cd "$maps" 2>/dev/null && ls -1A | grep -e "^mapcat-$1" -e "^\.mapcat-$1" -e '^\.import-' -e '^\.ombrelin-[0-9]') \
    || true
}
# row_settled NAME: whether the queue's row of "Austria NAME" has settled as the program writes it
# once the download and its import have ended: Downloaded, Failed or Canceled (or Paused). From
# then on nothing of it changes: what the test finds then is what the program made of it.
row_settled() {
  case "$(download_state "$1")" in
    3 | 4 | 5 | 7) true ;;
    *) false ;;
  esac
}
# finished NAME MAP WHAT CHECK...: waits until the download of "Austria NAME" has ended (its row
# settled), then CHECK must hold, WHAT; fails at once otherwise, naming what the program left of
# the map MAP: the queue's row, the map's rows and files. A wait for CHECK itself would only run
# out when the program is wrong.
finished() {
  local name=$1 map=$2 what=$3
  shift 3
  wait_for "$busy_seconds" "the download of $name to end, its queue row settled" row_settled "$name"
  "$@" || fail "$what: the queue's row reads $(download_state "$name"), rows [$(map_rows "$map" | paste -sd ' ')]," \
    "files [$(map_files "$map" | paste -sd ' ')], beside them [$(cd "$maps" && ls -1A | grep -F "$map" | paste -sd ' ')]"
}
# part_past NAME PATTERN SIZE: whether the partial files of the folder of maps named by the
# pattern PATTERN, of the download of "Austria NAME", hold more than SIZE bytes. Fails the test at
# once when the download's row has settled instead: its file comes no further then.
part_past() {
  local size
  size=$( (cd "$maps" && cat -- $2 2>/dev/null) | wc -c) || true
  [ "$size" -gt "$3" ] && return 0
  ! row_settled "$1" || fail "the download of $1 ended before its file held $3 bytes: its row reads $(download_state "$1")"
  return 1
}
# honest MOMENT: the queue's row says "Downloaded" only while the library holds the map.
honest() {
  [ "$(download_state "$1")" != 3 ] || [ -n "$(map_rows "austria-$1")" ] \
    || fail "$1: the download reads \"Downloaded\" without its map"
}

start() {
  "$program" >"$HOME/$1.out" 2>"$HOME/$1.err" &
  pid=$!
  find_window "$busy_seconds" '^Ombrelin$' >/dev/null || fail "no window of the start $1"
}
stop_program() {
  kill "-$1" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# queue NAME URL TARGET: the row that the catalogue's "Download" of the entry NAME stores.
queue() {
  q "INSERT INTO DOWNLOAD_QUEUE (dl_url, dl_target, dl_filesize, dl_bytesdownloaded, dl_state, dl_type, dl_name)
     VALUES ('$2', '$3', -1, 0, 1, 0, '$1')" || fail "cannot queue $1"
}

# The first start makes the database and the folders.
start first
wait_for "$busy_seconds" "the database" test -s "$database"
stop_program KILL

# downloaded MOMENT: the map of MOMENT is downloaded: one row on one file, the queue's row
# "Downloaded", nothing else of it in the folder.
downloaded() {
  local name=austria-$1
  honest "$1"
  [ "$(download_state "$1")" = 3 ] && [ "$(map_rows "$name")" = "$name.map" ] \
    && [ "$(map_files "$name")" = "$name.map" ] && [ -z "$(leftovers "$1")" ]
}

for moment in $moments; do
  queue "Austria $moment" "$base/maps/mapsforge/mapcat-$moment.zip" "$maps/mapcat-$moment.zip"
  start "$moment"
  case $moment in
    transfer)
      wait_for "$busy_seconds" "the first MiB" part_past "$moment" ".mapcat-$moment.zip.part" 1048576
      stop_program KILL
      # The next start gets the whole archive.
      reserve "$work/routes.json" ;;
    named)
      # Asked without pause, so that the kill follows within microseconds. On
      # a busy machine the name may come and go between two looks: the map
      # unpacked from it is then a later moment, cut off all the same.
      deadline=$((SECONDS + busy_seconds))
      while [ ! -e "$maps/mapcat-$moment.zip" ] && [ ! -e "$maps/austria-$moment.map" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for the archive to take its name"
      done
      stop_program KILL ;;
    unpacking | term-unpacking)
      deadline=$((SECONDS + busy_seconds))
      until compgen -G "$maps/.import-*" >/dev/null || [ -e "$maps/austria-$moment.map" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for the archive to be unpacked"
      done
      if [ "$moment" = term-unpacking ]; then stop_program TERM; else stop_program KILL; fi ;;
    map)
      deadline=$((SECONDS + busy_seconds))
      while [ ! -e "$maps/austria-$moment.map" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for the map to take its name"
      done
      stop_program KILL ;;
    stored)
      wait_for "$busy_seconds" "the map's row" eval '[ -n "$(map_rows austria-stored)" ]'
      stop_program KILL ;;
  esac
  honest "$moment"
  echo "cut off at $moment: queue row $(download_state "$moment"), maps [$(map_rows "austria-$moment")]"

  start "after-$moment"
  honest "$moment"
  finished "$moment" "austria-$moment" "the download of $moment finished, one row on one file" downloaded "$moment"
  stop_program KILL
done

# Downloaded, then downloaded again and killed while the new edition comes.
queue "Austria again" "$base/maps/mapsforge/bigmap.map" "$maps/bigmap.map"
start again
finished again bigmap "the first download" eval \
  '[ "$(download_state again)" = 3 ] && [ "$(map_rows bigmap)" = bigmap.map ]'
stop_program KILL
# The row keeps the file the download became, which downloading it again renews.
[ "$(q "SELECT dl_library_file FROM DOWNLOAD_QUEUE WHERE dl_name = 'Austria again'")" = "$maps/bigmap.map" ] \
  || fail "the queue's row does not name the map's file"
# What the catalogue's "Download" leaves in the row of a downloaded map.
download_again() {
  q "UPDATE DOWNLOAD_QUEUE SET dl_state = 1, dl_bytesdownloaded = 0, dl_filesize = -1, dl_validator = NULL
     WHERE dl_name = 'Austria again'"
}
# renewed EDITION: the map's one row on its one file, which holds EDITION; nothing else of it in the folder.
renewed() {
  [ "$(download_state again)" = 3 ] && cmp -s "$maps/bigmap.map" "$1" && [ "$(map_rows bigmap)" = bigmap.map ] \
    && [ "$(map_files bigmap)" = bigmap.map ] && [ -z "$(cd "$maps" && ls -1A | grep '^\.bigmap')" ]
}
# The server has the map's new edition now.
reserve "$work/routes-new-transfer.json"
download_again
start again-transfer
wait_for "$busy_seconds" "part of the new edition" part_past again .bigmap.map.part 20000
stop_program KILL
reserve "$work/routes-new.json"
cmp -s "$maps/bigmap.map" "$work/austria.map" || fail "the map in use changed while its new edition came"
start after-again
finished again bigmap "the new edition in place of the map, one row on one file" renewed "$work/austria-new.map"
stop_program KILL

# Once more, killed the moment the new edition takes its name beside the map's file.
reserve "$work/routes-third.json"
download_again
start again-named
deadline=$((SECONDS + busy_seconds))
while [ ! -e "$maps/bigmap_0.map" ] && ! cmp -s "$maps/bigmap.map" "$work/austria-third.map"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for the new edition to take its name"
done
stop_program KILL
echo "cut off as the new edition took its name: maps [$(map_rows bigmap)], files [$(map_files bigmap)]"
start after-again-named
finished again bigmap "the third edition in place of the map, one row on one file" renewed "$work/austria-third.map"
stop_program KILL

# And the moment after that, made exactly from the renewal it ended in: the
# new edition holds the map's name, the queue's row still reads
# "Downloading" with the name the edition arrived under, and the note that
# marked that name still names it (a note is the marked file's identity
# and name; the arrival's was the map's with its own name).
[ "$(download_state again)" = 3 ] || fail "the third edition's row does not read \"Downloaded\""
q "UPDATE DOWNLOAD_QUEUE SET dl_state = 2, dl_target = '$maps/bigmap_0.map' WHERE dl_name = 'Austria again'"
note() { echo "$maps/.ombrelin-pending-$(printf %s "$1" | sha1sum | cut -c1-40)"; }
sed '3s/.*/bigmap_0.map/' "$(note bigmap.map)" >"$(note bigmap_0.map)"
start after-renewed
finished again bigmap "the renewed map kept, one row on one file" renewed "$work/austria-third.map"
[ ! -e "$(note bigmap_0.map)" ] || fail "the note of the name the edition arrived under stays"
stop_program KILL

# The user renames the map's file outside the program, then downloads the
# entry again, cut off while the new edition comes: the next start gives the
# map's one row its file again under its name; the renamed file stays the
# user's, as it was. Then the user deletes the file, and the download again is
# cut off the moment the new edition has taken a name: the same.
row_id=$(q "SELECT map_id FROM MAPS WHERE map_filename = 'bigmap.map'")
[ -n "$row_id" ] || fail "the map has no row"
# same_row EDITION: renewed EDITION, in the row the map had, and the user's renamed file as it was.
same_row() {
  renewed "$1" && [ "$(q "SELECT map_id FROM MAPS WHERE map_filename = 'bigmap.map'")" = "$row_id" ] \
    && cmp -s "$maps/my_big.map" "$work/austria-third.map"
}
mv "$maps/bigmap.map" "$maps/my_big.map"
reserve "$work/routes-new-transfer.json"
download_again
start gone-transfer
wait_for "$busy_seconds" "part of the new edition after the rename" part_past again '.bigmap*.part' 20000
stop_program KILL
reserve "$work/routes-new.json"
start after-gone-transfer
wait_for "$busy_seconds" "the new edition under the map's name in its row" same_row "$work/austria-new.map"
stop_program KILL
rm "$maps/bigmap.map"
reserve "$work/routes-third.json"
download_again
start gone-named
deadline=$((SECONDS + busy_seconds))
while ! compgen -G "$maps/bigmap*.map" >/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for the new edition to take a name after the deletion"
done
stop_program KILL
echo "cut off as the new edition took a name after the deletion: maps [$(map_rows bigmap)], files [$(map_files bigmap)]"
start after-gone-named
wait_for "$busy_seconds" "the third edition under the map's name in its row" same_row "$work/austria-third.map"
stop_program KILL
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
echo "PASS"
