#!/usr/bin/env bash
# Track files handed to the real program from outside, as a file manager or a
# shell does: a GPX file on the command line of the first start, then a KML
# file from a second start while the program runs. Each track lands in the
# database and, with "open track after loading" on, on the map, where the
# right menu's entry of the track and "Fit to viewport" bring it into view.
# Screenshots go to OUTPUT.
#   track_files_from_outside.sh PROGRAM SQLITE3 OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
#
# The clicks go to places of the window's fixed layout at 1000 x 900 at the
# top left of the screen: the right-menu button in the middle of the right
# edge and the right menu (360 units wide), whose shown rows are the
# "Tracks and Routes" heading (70 units), "Track manager", "Draw track" and
# "Live tracking" (64 units each), the "Loaded tracks" heading and the
# loaded tracks, the latest first; a track's pop-up menu opens where it was
# clicked, kept inside the window, with entries 40 units high.
set -euo pipefail

program=$1
sqlite3=$2
output=$3
mkdir -p "$output"

fail() {
  echo "FAIL: $*" >&2
  import -window root "$output/outside-failure.png" || true
  [ -f "$HOME/first.err" ] && tail -n 20 "$HOME/first.err" >&2
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"
cat >>"$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf" <<'EOF'
mainWindowPosition=@Point(0 0)
mainWindowSize=@Size(1000 900)
openTrackAfterLoading=true
fadeOutMainMenus=false
EOF
database="$HOME/Documents/Ombrelin/maindb.sqlite"

# A walk in the Alps as GPX, and a loop far from it as KML: after each "Fit
# to viewport" only the fitted track can be in view.
gpx="$HOME/alpine walk.gpx"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gpx version="1.1" creator="track_files_from_outside.sh" xmlns="http://www.topografix.com/GPX/1/1">'
  echo '<trk><name>Alpine walk</name><trkseg>'
  awk 'BEGIN { for (i = 0; i <= 40; i++)
    printf "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%d</ele><time>2024-06-01T08:%02d:00Z</time></trkpt>\n",
      46.5 + i * 0.002, 8.0 + (i % 10) * 0.004 + i * 0.001, 1000 + i * 5, i }'
  echo '</trkseg></trk></gpx>'
} >"$gpx"
kml="$HOME/lake loop.kml"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Lake loop</name>'
  echo '<Placemark><name>Loop</name><LineString><coordinates>'
  awk 'BEGIN { for (i = 0; i < 30; i++)
    printf "%.6f,%.6f,420 ", 9.2 + 0.02 * cos(i / 29 * 6.2832), 47.6 + 0.012 * sin(i / 29 * 6.2832) }'
  echo '</coordinates></LineString></Placemark></Document></kml>'
} >"$kml"

sql() { "$sqlite3" "$database" "$1"; }
# points_of NAME N: whether the track NAME has N stored points.
points_of() {
  [ "$(sql "SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
            WHERE track_name = '$1'" 2>/dev/null)" = "$2" ]
}

# click_at X Y WHAT: a left click on WHAT at the window's point (X, Y), the
# screen's as well: the window lies at the top left of the screen.
click_at() {
  click_in "$window" "$1" "$2" "$3"
}

# Pixels of the line colour (opaque blue: the default track colour) in the
# map, in the screenshot FILE.
line_pixels() {
  import -window root "$1"
  convert "$1" -crop 1000x800+0+40 +repage -fill black -fuzz 10% +opaque '#0000ff' \
    -fill white -opaque '#0000ff' -format '%[fx:round(mean*w*h)]' info:
}

# moved_from FILE EARLIER: whether the map of FILE is not the one of EARLIER.
moved_from() {
  [ -z "$2" ] || [ "$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true)" -gt 1000 ]
}

# fitted FILE [EARLIER]: whether the map, kept in FILE, shows a track line
# and is no longer the view of EARLIER.
fitted() { [ "$(line_pixels "$1")" -gt 150 ] && moved_from "$1" "${2:-}"; }

# What the screen shows of the window's states, read at places of its layout:
# the map with the right-menu button at rest at the right edge (the black
# middle bar of its glyph) and no menu dimming the map's bottom left corner;
map_shown() { shows root 980 450 1A1A1A && shows root 20 880 FFFFFF; }
# the right menu open all the way, its left edge (with its shadow) 360 units
# from the right;
right_menu_open() { shows root 639 600 B0B0B0 && shows root 641 600 FFFFFF; }
# a loaded track's pop-up menu, opened at its row: its frame's left side;
track_menu_open() { shows root 795 600 353637; }
track_menu_closed() { ! track_menu_open && right_menu_open; }

# fit_first_loaded_track FILE [EARLIER]: the right menu's first loaded track,
# then "Fit to viewport", the fifth entry of its pop-up menu; Escape closes
# the right menu, which dims the map while it is open. The map then shows
# the fitted track, kept in FILE, and no longer the view of EARLIER.
fit_first_loaded_track() {
  wait_for 60 "the map with the right-menu button" map_shown
  click_at 980 450 "the right-menu button"
  wait_for 30 "the right menu to open" right_menu_open
  click_at 850 367 "the right menu's first loaded track"
  wait_for 30 "the track's pop-up menu" track_menu_open
  wait_for 30 "the pop-up menu at rest" settled root
  click_at 900 547 "the pop-up menu's entry \"Fit to viewport\""
  wait_for 30 "the pop-up menu to close after 'Fit to viewport'" track_menu_closed
  xdotool key Escape
  wait_for 30 "the right menu to close" map_shown
  wait_for 30 "the track fitted into the view" fitted "$@"
}

"$program" "$gpx" >"$HOME/first.out" 2>"$HOME/first.err" &
pid=$!
window=$(find_window 60 '^Ombrelin$') || fail "no window"

wait_for 30 "the GPX file of the command line in the database" points_of 'Alpine walk' 41
fit_first_loaded_track "$output/outside-command-line.png"

# A second start hands its file to the running program and ends.
status=0
"$program" "$kml" >"$HOME/second.out" 2>"$HOME/second.err" || status=$?
[ "$status" -eq 0 ] || fail "the second start exited with $status"
wait_for 30 "the KML file of the second start in the database" points_of 'Lake loop' 30
[ "$(sql 'SELECT COUNT(*) FROM TRACKS')" -eq 2 ] || fail "not two tracks"
fit_first_loaded_track "$output/outside-second-start.png" "$output/outside-command-line.png"
[ "$(xdotool search --onlyvisible --name '^Ombrelin$' | wc -l)" -eq 1 ] || fail "more than one window"

kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "PASS"
