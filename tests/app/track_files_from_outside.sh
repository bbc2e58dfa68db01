#!/usr/bin/env bash
# Track files handed to the real program from outside, as a file manager or a
# shell does: a GPX file on the command line of the first start, then a KML
# file from a second start while the program runs. Each track lands in the
# database and, with "open track after loading" on, on the map, where the
# right menu's entry of the track and "Fit to viewport" bring it into view.
# A third start hands over two files that fail and one that is stored: they
# are imported together, and one message tells both failures. Screenshots go
# to OUTPUT.
#   track_files_from_outside.sh PROGRAM SQLITE3 OUTPUT [LANGUAGE]
# LANGUAGE (default en) is the interface language, en or de.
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
language=${4:-en}
mkdir -p "$output"
# The screenshots of a run in another language beside the English ones.
suffix=
[ "$language" = en ] || suffix="-$language"

failure_shot="$output/outside-failure$suffix.png"
. "$(dirname "$0")/program_test_home.sh"
window_at_top_left 1000 900
add_settings openTrackAfterLoading=true fadeOutMainMenus=false "userSelectedLanguage=$language"

# A walk in the Alps as GPX, and a loop far from it as KML: after each "Fit
# to viewport" only the fitted track can be in view.
gpx="$HOME/alpine walk.gpx"
write_walk_gpx "$gpx" 'Alpine walk'
kml="$HOME/lake loop.kml"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Lake loop</name>'
  echo '<Placemark><name>Loop</name><LineString><coordinates>'
  awk 'BEGIN { for (i = 0; i < 30; i++)
    printf "%.6f,%.6f,420 ", 9.2 + 0.02 * cos(i / 29 * 6.2832), 47.6 + 0.012 * sin(i / 29 * 6.2832) }'
  echo '</coordinates></LineString></Placemark></Document></kml>'
} >"$kml"

# points_of NAME N: whether the track NAME has N stored points.
points_of() {
  [ "$(sql "SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
            WHERE track_name = '$1'" 2>/dev/null)" = "$2" ]
}

# Pixels of the line colour (opaque blue: the default track colour) in the
# map, in the screenshot FILE.
line_pixels() {
  screenshot root "$1"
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
# a message over the map, whose cover dims the map's white to half, with the
# message's box in the middle of the window (its left margin, beside the
# text), within BOX;
message_shown() { shows root 20 880 7F7F7F && shows root 258 450 FFFFFF; }
box=500x500+250+200
# a loaded track's pop-up menu, opened at its row: its frame's left side;
track_menu_open() { shows root 795 600 353637; }
track_menu_closed() { ! track_menu_open && right_menu_open; }

# fit_first_loaded_track FILE [EARLIER]: the right menu's first loaded track,
# then "Fit to viewport", the fifth entry of its pop-up menu; Escape closes
# the right menu, which dims the map while it is open. The map then shows
# the fitted track, kept in FILE, and no longer the view of EARLIER.
fit_first_loaded_track() {
  open_right_menu
  click_at 850 367 "the right menu's first loaded track"
  wait_for "$busy_seconds" "the track's pop-up menu" track_menu_open
  wait_for "$busy_seconds" "the pop-up menu at rest" settled root
  click_at 900 547 "the pop-up menu's entry \"Fit to viewport\""
  wait_for "$busy_seconds" "the pop-up menu to close after 'Fit to viewport'" track_menu_closed
  xdotool key Escape
  wait_for "$busy_seconds" "the right menu to close" map_shown
  wait_for "$busy_seconds" "the track fitted into the view" fitted "$@"
}

start_window "$gpx"

wait_for "$busy_seconds" "the GPX file of the command line in the database" points_of 'Alpine walk' 41
fit_first_loaded_track "$output/outside-command-line$suffix.png"

# A second start hands its file to the running program and ends.
start_again second "$kml"
wait_for "$busy_seconds" "the KML file of the second start in the database" points_of 'Lake loop' 30
[ "$(sql 'SELECT COUNT(*) FROM TRACKS')" -eq 2 ] || fail "not two tracks"
fit_first_loaded_track "$output/outside-second-start$suffix.png" "$output/outside-command-line$suffix.png"
[ "$(xdotool search --onlyvisible --name '^Ombrelin$' | wc -l)" -eq 1 ] || fail "more than one window"

# A third start with a selection of three files: a GPX file that breaks off,
# one that holds no XML, and a KML track that is stored.
broken="$HOME/broken.gpx"
printf '%s' '<?xml version="1.0" encoding="UTF-8"?><gpx version="1.1"><trk><name>Broken</name><trkseg><trkpt lat="46.1" lon=' >"$broken"
notxml="$HOME/notxml.gpx"
echo 'These are notes about a walk, not a track.' >"$notxml"
river="$HOME/track.kml"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>River bend</name>'
  echo '<Placemark><name>Bend</name><LineString><coordinates>'
  awk 'BEGIN { for (i = 0; i < 20; i++) printf "%.6f,%.6f,300 ", 7.6 + i * 0.003, 47.55 + (i % 5) * 0.002 }'
  echo '</coordinates></LineString></Placemark></Document></kml>'
} >"$river"
start_again third "$broken" "$notxml" "$river"
# The files handed over together are imported together: with the file that
# could be read stored, one message names both failures.
wait_for "$busy_seconds" "the KML file of the third start in the database" points_of 'River bend' 20
[ "$(sql 'SELECT COUNT(*) FROM TRACKS')" -eq 3 ] || fail "not three tracks"
wait_for "$busy_seconds" "the message of both failures" message_shown
wait_for "$busy_seconds" "the message at rest" settled root
screenshot root "$output/outside-failures$suffix.png"
# Return answers it; nothing waits behind it.
xdotool key Return
wait_for "$busy_seconds" "the map without a message" map_shown

stop_program
echo "PASS"
