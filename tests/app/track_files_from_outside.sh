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

# wait_for SECONDS COMMAND...: until COMMAND succeeds.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

click_at() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.3
}

# Pixels of the line colour (opaque blue: the default track colour) in the
# map, in the screenshot FILE.
line_pixels() {
  import -window root "$1"
  convert "$1" -crop 1000x800+0+40 +repage -fill black -fuzz 10% +opaque '#0000ff' \
    -fill white -opaque '#0000ff' -format '%[fx:round(mean*w*h)]' info:
}

# shows_line FILE: whether the map shows a track line.
shows_line() { [ "$(line_pixels "$1")" -gt 150 ]; }

# moved_from FILE EARLIER: whether the map of FILE is not the one of EARLIER.
moved_from() {
  [ -z "$2" ] || [ "$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true)" -gt 1000 ]
}

# fitted_into_view FILE [EARLIER]: the first loaded track fitted into the
# view, shown in FILE (and no longer the view of EARLIER); a click that a busy
# window missed is tried again.
fitted_into_view() {
  for _ in 1 2 3; do
    fit_first_loaded_track
    wait_for 5 shows_line "$1" && moved_from "$1" "${2:-}" && return 0
  done
  return 1
}

# fit_first_loaded_track: the right menu's first loaded track, then "Fit to
# viewport", the fifth entry of its pop-up menu; Escape closes the menu,
# which dims the map while it is open.
fit_first_loaded_track() {
  click_at 980 450
  sleep 0.8
  click_at 850 367
  sleep 0.5
  click_at 900 547
  xdotool key Escape
  sleep 0.8
}

"$program" "$gpx" >"$HOME/first.out" 2>"$HOME/first.err" &
pid=$!
find_window 60 '^Ombrelin$' >/dev/null || fail "no window"

wait_for 30 points_of 'Alpine walk' 41 || fail "the GPX file of the command line was not imported"
fitted_into_view "$output/outside-command-line.png" || fail "the GPX track is not on the map"

# A second start hands its file to the running program and ends.
status=0
"$program" "$kml" >"$HOME/second.out" 2>"$HOME/second.err" || status=$?
[ "$status" -eq 0 ] || fail "the second start exited with $status"
wait_for 30 points_of 'Lake loop' 30 || fail "the KML file of the second start was not imported"
[ "$(sql 'SELECT COUNT(*) FROM TRACKS')" -eq 2 ] || fail "not two tracks"
fitted_into_view "$output/outside-second-start.png" "$output/outside-command-line.png" \
  || fail "the KML track is not on the map"
[ "$(xdotool search --onlyvisible --name '^Ombrelin$' | wc -l)" -eq 1 ] || fail "more than one window"

kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "PASS"
