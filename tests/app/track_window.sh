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

# Pixels of the line colour (opaque blue: the default track colour) on the screen.
line_pixels() {
  import -window root "$1"
  convert "$1" -crop 800x600+0+0 +repage -fill black -fuzz 10% +opaque '#0000ff' \
    -fill white -opaque '#0000ff' -format '%[fx:round(mean*w*h)]' info:
}

"$program" >"$HOME/stdout" 2>"$HOME/stderr" &
pid=$!
find_window 60 '^Ombrelin$' >/dev/null || fail "no window"
sleep 2

# The right menu's first entry opens the track manager.
click_at 780 300
sleep 1
click_at 650 102
sleep 2
# "Import track(s)", the second row of its side menu, asks for the files.
click_at 140 216
dialog=$(find_window 30 '^Import tracks$') \
  || fail "no import dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.5
xdotool type --delay 20 "$gpx"
xdotool key Return
wait_for 30 count_is 'SELECT COUNT(*) FROM TRACK_POINT' 41 || fail "the track was not imported"
sleep 1
# A double click on the track's row opens it on the map, fitted, and closes the page.
xdotool mousemove --sync 540 82 click --repeat 2 --delay 80 1
sleep 2
blue=$(line_pixels "$output/xdotool-imported-track.png")
[ "$blue" -gt 200 ] || fail "no track line on the map ($blue line pixels)"

# "Draw track": the fourth row of the right menu (two route rows are hidden).
click_at 780 300
sleep 1
click_at 650 166
sleep 1
click_at 200 200
click_at 300 320
click_at 420 220
import -window root "$output/xdotool-drawing.png"
[ "$(sql "SELECT COUNT(*) FROM TRACKS WHERE track_name LIKE 'Drawing track%'")" -eq 1 ] || fail "no drawing track"
[ "$(sql 'SELECT COUNT(*) FROM TRACK_POINT')" -eq 41 ] || fail "points stored before the check button"
# The check button, fourth of the five in the control row.
click_at 450 560
points="SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
        WHERE track_name LIKE 'Drawing track%'"
wait_for 10 count_is "$points" 3 || fail "$(sql "$points") drawn points stored, not 3"
sleep 1
import -window root "$output/xdotool-drawn-track.png"

kill -TERM "$pid"
wait "$pid" || fail "exit code $? after SIGTERM"
echo "PASS"
