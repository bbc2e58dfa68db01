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

program=$1
sqlite3=$2
output=$3
mkdir -p "$output"

fail() {
  echo "FAIL: $*" >&2
  import -window root "$output/xdotool-failure.png" || true
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"
cat >>"$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf" <<'EOF'
mainWindowPosition=@Point(0 0)
mainWindowSize=@Size(800 600)
zoomButtonsVisible=false
openTrackAfterLoading=false
EOF
database="$HOME/Documents/Ombrelin/maindb.sqlite"

gpx="$HOME/alpine crossing.gpx"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gpx version="1.1" creator="track_window.sh" xmlns="http://www.topografix.com/GPX/1/1">'
  echo '<trk><name>Alpine crossing</name><trkseg>'
  awk 'BEGIN { for (i = 0; i <= 40; i++)
    printf "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%d</ele><time>2024-06-01T08:%02d:00Z</time></trkpt>\n",
      46.5 + i * 0.002, 8.0 + (i % 10) * 0.004 + i * 0.001, 1000 + i * 5, i }'
  echo '</trkseg></trk></gpx>'
} >"$gpx"

sql() { "$sqlite3" "$database" "$1"; }
# count_is QUERY N: whether QUERY counts N rows.
count_is() { [ "$(sql "$1" 2>/dev/null)" = "$2" ]; }

# click_at X Y WHAT: a left click on WHAT at the window's point (X, Y), the
# screen's as well: the window lies at the top left of the screen.
click_at() {
  click_in "$window" "$1" "$2" "$3"
}

# Pixels of the line colour (opaque blue: the default track colour) on the screen.
line_pixels() {
  pixels_like root 0000FF 800x600+0+0
}

# What the screen shows of the window's states, read at places of its layout:
# the map with the right-menu button at rest at the right edge (the black
# middle bar of its glyph) and no menu dimming the map;
map_shown() { shows root 780 300 1A1A1A && shows root 700 450 FFFFFF; }
# the right menu open all the way, its left edge (with its shadow) 300 units
# from the right;
right_menu_open() { shows root 499 590 B0B0B0 && shows root 501 590 FFFFFF; }
# a page slid in all the way: its green title bar at the left edge;
page_shown() { shows root 2 25 5CAA15; }
# a page gone all the way: its title bar no more at the right edge.
page_gone() { ! shows root 798 25 5CAA15 && map_shown; }
# the track manager's list with a row, where the empty list is white;
list_has_row() { ! shows root 450 100 FFFFFF; }
# the drawing buttons, with the glyph of the list button, their last;
drawing_buttons_shown() { [ "$(pixels_like root 1A1A1A 20x20+490+550)" -ge 10 ]; }
# point_drawn X Y: a drawn point's green ring around (X, Y).
point_drawn() { [ "$(pixels_like root 00FF00 20x20+$(($1 - 10))+$(($2 - 10)))" -ge 20 ]; }

# open_right_menu_entry Y WHAT: opens the right menu and clicks its row WHAT at Y.
open_right_menu_entry() {
  wait_for 60 "the map with the right-menu button" map_shown
  click_at 780 300 "the right-menu button"
  wait_for 30 "the right menu to open" right_menu_open
  click_at 650 "$1" "$2"
}

"$program" >"$HOME/stdout" 2>"$HOME/stderr" &
pid=$!
window=$(find_window 60 '^Ombrelin$') || fail "no window"

# The right menu's first entry opens the track manager.
open_right_menu_entry 102 "the right menu's entry \"Track manager\""
wait_for 60 "the track manager page" page_shown
# "Import track(s)", the second row of its side menu, asks for the files.
click_at 140 216 "the track manager's entry \"Import track(s)\""
answer_dialog 'Import tracks' "$gpx"
wait_for 60 "the track's 41 points in the database" count_is 'SELECT COUNT(*) FROM TRACK_POINT' 41
wait_for 30 "the track in the track manager's list" list_has_row
# A double click on the track's row opens it on the map, fitted, and closes the page.
click_in "$window" 540 82 "the track's row" --repeat 2 --delay 80 1
wait_for 30 "the track manager page to close" page_gone
line_on_map() { [ "$(line_pixels)" -gt 200 ]; }
wait_for 30 "the track's line on the map" line_on_map
import -window root "$output/xdotool-imported-track.png"

# "Draw track": the second row of the right menu's section (two route rows are hidden).
open_right_menu_entry 166 "the right menu's entry \"Draw track\""
wait_for 30 "the right menu to close" map_shown
wait_for 30 "the drawing buttons" drawing_buttons_shown
wait_for 30 "the drawing track in the database" \
  count_is "SELECT COUNT(*) FROM TRACKS WHERE track_name LIKE 'Drawing track%'" 1
for point in "200 200" "300 320" "420 220"; do
  read -r x y <<<"$point"
  click_at "$x" "$y" "the map, for a drawn point"
  wait_for 30 "the drawn point at ($x, $y)" point_drawn "$x" "$y"
done
import -window root "$output/xdotool-drawing.png"
[ "$(sql 'SELECT COUNT(*) FROM TRACK_POINT')" -eq 41 ] || fail "points stored before the check button"
# The check button, fourth of the five in the control row.
click_at 450 560 "the check button"
points="SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
        WHERE track_name LIKE 'Drawing track%'"
wait_for 30 "the 3 drawn points in the database" count_is "$points" 3
drawing_done() { ! drawing_buttons_shown; }
wait_for 30 "the drawing buttons to go" drawing_done
import -window root "$output/xdotool-drawn-track.png"

kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "PASS"
