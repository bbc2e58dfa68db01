#!/usr/bin/env bash
# The real program driven from outside with xdotool, as a user would:
# a GPX file imported from the track manager page (reached through the
# right menu) and opened from the list shows as a line on the map; "Draw
# track", three clicks on the map and the check button store three points.
# Screenshots of both go to OUTPUT.
#   track_window.sh PROGRAM SQLITE3 OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
#
# The clicks go to places of the window's fixed layout at 800 x 600 at the
# top left of the screen: the right-menu button in the middle of the right
# edge, the menu's rows (a 70-unit section heading, then 64-unit rows), the
# track manager's side menu (280 units wide below a 50-unit toolbar), and
# the control row at the bottom centre (while drawing: map marker, crosshairs,
# undo, check and list, 40 units each 10 apart; zoom buttons switched off).
# Before each click the script waits until the screen shows the state that
# click needs, and after it for the state it brings.
set -euo pipefail

. "$(dirname "$0")/program_test_start.sh" xdotool program sqlite3 output -- "$@"
window_at_top_left 800 600
add_settings zoomButtonsVisible=false openTrackAfterLoading=false

gpx="$HOME/alpine crossing.gpx"
write_walk_gpx "$gpx" 'Alpine crossing'

# Pixels of the line colour (opaque blue: the default track colour) on the screen.
line_pixels() {
  pixels_like root 0000FF 800x600+0+0
}

# What the screen shows of the window's states, read at places of its layout:
# a page gone all the way: its title bar no more at the right edge.
page_gone() { ! shows root 798 25 5CAA15 && map_shown; }
# the track manager's list with a row, where the empty list is white;
list_has_row() { ! shows root 450 100 FFFFFF; }
# the drawing buttons, with the glyph of the list button, their last;
drawing_buttons_shown() { [ "$(pixels_like root 1A1A1A 20x20+490+550)" -ge 10 ]; }
# point_drawn X Y: a drawn point's green ring around (X, Y).
point_drawn() { [ "$(pixels_like root 00FF00 20x20+$(($1 - 10))+$(($2 - 10)))" -ge 20 ]; }

start_window

# The right menu's first entry opens the track manager.
open_right_menu_entry 102 "the right menu's entry \"Track manager\""
wait_for "$busy_seconds" "the track manager page" page_shown
# "Import track(s)", the second row of its side menu, asks for the files.
click_at 140 216 "the track manager's entry \"Import track(s)\""
answer_dialog 'Import tracks' "$gpx"
wait_for "$busy_seconds" "the track's 41 points in the database" count_is 'SELECT COUNT(*) FROM TRACK_POINT' 41
wait_for "$busy_seconds" "the track in the track manager's list" list_has_row
# A double click on the track's row opens it on the map, fitted, and closes the page.
click_in "$window" 540 82 "the track's row" --repeat 2 --delay 80 1
wait_for "$busy_seconds" "the track manager page to close" page_gone
line_on_map() { [ "$(line_pixels)" -gt 200 ]; }
wait_for "$busy_seconds" "the track's line on the map" line_on_map
screenshot root "$output/xdotool-imported-track.png"

# "Draw track": the second row of the right menu's section (two route rows are hidden).
open_right_menu_entry 166 "the right menu's entry \"Draw track\""
wait_for "$busy_seconds" "the right menu to close" map_shown
wait_for "$busy_seconds" "the drawing buttons" drawing_buttons_shown
wait_for "$busy_seconds" "the drawing track in the database" \
  count_is "SELECT COUNT(*) FROM TRACKS WHERE track_name LIKE 'Drawing track%'" 1
for point in "200 200" "300 320" "420 220"; do
  read -r x y <<<"$point"
  click_at "$x" "$y" "the map, for a drawn point"
  wait_for "$busy_seconds" "the drawn point at ($x, $y)" point_drawn "$x" "$y"
done
screenshot root "$output/xdotool-drawing.png"
[ "$(sql 'SELECT COUNT(*) FROM TRACK_POINT')" -eq 41 ] || fail "points stored before the check button"
# The check button, fourth of the five in the control row.
click_at 450 560 "the check button"
points="SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
        WHERE track_name LIKE 'Drawing track%'"
wait_for "$busy_seconds" "the 3 drawn points in the database" count_is "$points" 3
drawing_done() { ! drawing_buttons_shown; }
wait_for "$busy_seconds" "the drawing buttons to go" drawing_done
screenshot root "$output/xdotool-drawn-track.png"

stop_program
echo "PASS"
