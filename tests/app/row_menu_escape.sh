#!/usr/bin/env bash
# The real program under a window manager, driven from outside with xdotool
# as a user drives it: on the maps page the "…" menu of a row opened and
# closed with Escape, then "…" pressed right after, on the same row where
# the pointer rests and on the next one: the first press opens its menu
# each time. The next row's menu
# deletes its map ("Delete", answered "Delete"), and its row is gone from
# the database (read with sqlite3) while the other map's stays. Screenshots
# go to OUTPUT.
#   row_menu_escape.sh PROGRAM SQLITE3 WRITE_CITY_MAP OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
#
# The clicks go to places of the window's fixed layout at 1000 x 900: the
# left-menu button in the middle of the left edge, its entry "Maps" below
# the heading "Maps and Styles"; on the maps page the list's rows, 64 units
# high below a 50-unit title bar, each with its "…" button at the right,
# whose menu opens with its corner at the pointer and shows "Edit", "Clear
# cache" and "Delete" for a map of a file; the question in the middle of the
# window.
set -euo pipefail

. "$(dirname "$0")/program_test_start.sh" row-menu-escape program sqlite3 write_city_map output -- "$@"
window_at_top_left 1000 900
add_settings zoomButtonsVisible=false fadeOutMainMenus=false
offline_city_maps harbour quay
. "$(dirname "$0")/program_window_manager.sh"

stored_maps="SELECT COUNT(*) FROM MAPS WHERE map_filename IN ('harbour.map', 'quay.map')"

# What the window shows of its states, read at places of its layout in its
# own picture (the window manager frames it):
# the "…" button of the row whose middle is at Y, drawn grey above its text;
row_button_shown() { shows "$window" 925 $(($1 - 12)) E0E0E0; }
# the menu of the row whose middle is at Y, open and white over the next row's "…";
row_menu_open() { shows "$window" 970 $(($1 + 68)) FFFFFF; }
row_menu_closed() { ! row_menu_open "$1"; }
# the question, its box white in the middle of the dimmed window.
question_shown() { shows "$window" 500 400 FFFFFF; }
question_gone() { ! question_shown; }

start_window "$offline/harbour.map" "$offline/quay.map"
layout=$window
wait_for "$busy_seconds" "the two maps stored" count_is "$stored_maps" 2
open_maps_page
wait_for "$busy_seconds" "the first row's button \"…\"" row_button_shown 82
wait_for "$busy_seconds" "the second row's button \"…\"" row_button_shown 146
wait_for "$busy_seconds" "the maps page at rest" settled "$window"
# The map of the second row, the one it deletes.
second=$(sql "SELECT map_filename FROM MAPS WHERE map_filename IN ('harbour.map', 'quay.map')
              ORDER BY map_id DESC LIMIT 1 OFFSET 1")

# open_row_menu Y WHAT: presses "…" of the row at Y once and waits for its
# menu; then rests the pointer a few pixels further, inside the menu and on
# the "…" still, as a hand's pointer rests where it pressed.
open_row_menu() {
  click_at 940 "$1" "$2"
  wait_for "$busy_seconds" "the menu of $2 at the first press" row_menu_open "$1"
  wait_for "$busy_seconds" "the menu at rest" settled "$window"
  xdotool mousemove --window "$window" 942 $(($1 + 6))
}
# escape_and_open Y WHAT: Escape, and right after it, within the second in
# which a press at the place of a menu the program closed would be kept, a
# press on "…" of the row at Y, whose menu opens.
escape_and_open() {
  xdotool key Escape
  open_row_menu "$1" "$2"
}

# Escape closes the first row's menu.
open_row_menu 82 "the first row's button \"…\""
screenshot "$window" "$output/row-menu-escape-open.png"
xdotool key Escape
wait_for "$busy_seconds" "Escape to close the menu" row_menu_closed 82
# Closed with Escape, the menu opens again at the first press on its "…",
# where the pointer rests, and then the next row's at the first press.
open_row_menu 82 "the first row's button \"…\" again"
escape_and_open 82 "the first row's button \"…\" right after Escape"
escape_and_open 146 "the second row's button \"…\" right after Escape"
screenshot "$window" "$output/row-menu-escape-next-row.png"
click_at 822 246 "the second row's menu entry \"Delete\""
wait_for "$busy_seconds" "the question" question_shown
wait_for "$busy_seconds" "the question at rest" settled "$window"
screenshot "$window" "$output/row-menu-escape-question.png"
click_at 680 483 "the question's button \"Delete\""
wait_for "$busy_seconds" "the question to close" question_gone
wait_for "$busy_seconds" "the second row's map to go" count_is "$stored_maps" 1
count_is "SELECT COUNT(*) FROM MAPS WHERE map_filename = '$second'" 0 || fail "the second row's map $second stays"
page_shown || fail "the maps page closed"
wait_for "$busy_seconds" "the window at rest" settled "$window"
screenshot "$window" "$output/row-menu-escape-deleted.png"

stop_program
echo "PASS"
