#!/usr/bin/env bash
# The real program deletes a map while another program holds its database:
# the sqlite3 program in a transaction begun with "begin immediate;", held
# past the program's wait for the lock. The maps page's
# "Delete" for a map whose file lies in "Offline maps" is refused with a
# message that names the map, answered with Return; the map's row, its file
# and its cache file stay, and after a restart the map is listed again on
# its file. Once the other program lets go, the same "Delete" removes the
# row and the cache file; the map file, which the user put in "Offline maps"
# and the program used where it lies, stays. The database is read with sqlite3;
# screenshots go to OUTPUT.
#   refused_map_delete.sh PROGRAM SQLITE3 WRITE_CITY_MAP OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
#
# The clicks go to places of the window's fixed layout at 1000 x 900 at the
# top left of the screen: the left-menu button in the middle of the left
# edge, its entry "Maps" below the heading "Maps and Styles"; on the maps
# page the first row of the list (the map, first by name) with its "…"
# button at the right, whose menu shows "Edit", "Clear cache" and "Delete";
# the question and the message in the middle of the window.
set -euo pipefail

. "$(dirname "$0")/program_test_start.sh" refused-map-delete program sqlite3 write_city_map output -- "$@"
window_at_top_left 1000 900
add_settings zoomButtonsVisible=false fadeOutMainMenus=false
offline_city_maps harbour
folder=$(dirname "$database")

pid=""
holder=""
keeper=""
stop_all() {
  for process in $keeper $holder $pid; do
    kill -KILL "$process" 2>/dev/null || true
  done
}
trap stop_all EXIT

map_rows="SELECT COUNT(*) FROM MAPS WHERE map_name = 'harbour' AND map_filename = 'harbour.map'"

# What the screen shows of the window's states, read at places of its layout:
# the first row's "…" button drawn at its place, grey above its text;
row_button_shown() { shows root 925 70 E0E0E0; }
# the row menu open over the second row's "…" button;
row_menu_open() { shows root 970 150 FFFFFF; }
# a question or a message, its box white in the middle of the dimmed window.
box_shown() { shows root 500 400 FFFFFF; }
box_gone() { ! box_shown; }

# Presses "Delete" in the menu of the first row and "Delete" in the question,
# whose picture goes to OUTPUT as refused-map-delete-question-$1.png (it asks
# to delete the map "harbour" from the list, its map file staying where it is).
delete_first_map() {
  # On a busy machine the list's rows can come a while after the page.
  wait_for "$busy_seconds" "the first row's button \"…\"" row_button_shown
  wait_for "$busy_seconds" "the maps page at rest" settled root
  click_in "$window" 940 82 "the first row's button \"…\""
  wait_for "$busy_seconds" "the row's menu" row_menu_open
  wait_for "$busy_seconds" "the row's menu at rest" settled root
  click_in "$window" 822 182 "the menu's entry \"Delete\""
  wait_for "$busy_seconds" "the question" box_shown
  wait_for "$busy_seconds" "the question at rest" settled root
  screenshot root -crop 1000x900+0+0 +repage "$output/refused-map-delete-question-$1.png"
  click_in "$window" 680 483 "the question's button \"Delete\""
}

# The map handed over on the command line lies in "Offline maps": its row
# names it there, by its name in that folder.
start_window "$offline/harbour.map"
wait_for "$busy_seconds" "the map's row" count_is "$map_rows" 1
cache="$folder/cached_maps/$(sql "SELECT map_cachefile FROM MAPS WHERE map_name = 'harbour'")"
mkdir -p "$(dirname "$cache")"
printf 'tiles' >"$cache"
open_maps_page

# Another program takes the database: sqlite3 reads its statements from a
# pipe that a sleeping writer keeps open, and holds the lock until told.
mkfifo "$HOME/hold"
sleep $((10 * busy_seconds)) >"$HOME/hold" &
keeper=$!
# It waits for its lock while the program writes (a view, a setting row).
"$sqlite3" -cmd ".timeout $((busy_seconds * 1000))" "$database" <"$HOME/hold" >"$HOME/hold.out" 2>&1 &
holder=$!
# It answers once its transaction holds the lock: a probe of the lock from
# here would take the lock itself, now and then, just as sqlite3 asks for it.
printf "begin immediate;\nselect 'held';\n" >"$HOME/hold"
wait_for "$busy_seconds" "sqlite3 to hold the database" grep -q -x held "$HOME/hold.out"
locked() { ! "$sqlite3" -cmd '.timeout 0' "$database" 'begin immediate; rollback;' >/dev/null 2>&1; }

delete_first_map held
# The program waits for the lock as long as it may, then gives up and says so.
wait_for "$busy_seconds" "the refused write in the log" grep -q 'database is locked' "$HOME/stderr"
wait_for "$busy_seconds" "the message" box_shown
wait_for "$busy_seconds" "the message at rest" settled root
screenshot root -crop 1000x900+0+0 +repage "$output/refused-map-delete-message.png"
xdotool key Return
wait_for "$busy_seconds" "Return to answer the message" box_gone
count_is "$map_rows" 1 || fail "the row of the refused map is gone"
[ -f "$offline/harbour.map" ] || fail "the file of the refused map is gone"
[ -f "$cache" ] || fail "the cache file of the refused map is gone"
page_shown || fail "the maps page closed"
screenshot root -crop 1000x900+0+0 +repage "$output/refused-map-delete-kept.png"

# The other program lets go; the program ends and starts again.
echo 'rollback;' >"$HOME/hold"
kill -TERM "$keeper"
await_exit "$busy_seconds" "$holder" "sqlite3"
[ "$exit_code" -eq 0 ] || fail "sqlite3 ended with $exit_code"
holder=""
keeper=""
locked && fail "the database is still held"
stop_program
start_window
open_maps_page
count_is "$map_rows" 1 || fail "the map's row is gone after the restart"
[ -f "$offline/harbour.map" ] || fail "the map's file is gone after the restart"
screenshot root -crop 1000x900+0+0 +repage "$output/refused-map-delete-restarted.png"

# The same press goes through now: the row, then the cache file. The map
# file is the user's: it stays where it lies.
delete_first_map free
wait_for "$busy_seconds" "the question to close" box_gone
wait_for "$busy_seconds" "the map's row to go" count_is "$map_rows" 0
wait_for "$busy_seconds" "the cache file to go" test ! -e "$cache"
[ -f "$offline/harbour.map" ] || fail "the user's map file is gone with the map's row"
wait_for "$busy_seconds" "the window at rest" settled root
box_gone || fail "a message shows after the deletion"
screenshot root -crop 1000x900+0+0 +repage "$output/refused-map-delete-done.png"

stop_program
echo "PASS"
