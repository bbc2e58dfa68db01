#!/usr/bin/env bash
# A new user's first steps with the libraries, on the real program in a fresh
# HOME, driven with xdotool through the window and the real file dialogs:
#   1. the maps page imports a zipped Mapsforge map, which is listed first
#      and, chosen as the map, renders;
#   2. the styles page imports a zipped render theme with its symbols, which,
#      chosen as the map's style, draws the map.
# Screenshots of each step land in OUTPUT.
#   program_new_user.sh PROGRAM SQLITE3 WRITE_CITY_MAP OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
sqlite3=$2
write_city_map=$3
output=$4

fail() {
  echo "FAIL: $*" >&2
  [ -n "${window:-}" ] && shot "failure" || true
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"
settings="$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf"
database="$HOME/Documents/Ombrelin/maindb.sqlite"
mkdir -p "$output"
work="$HOME/work"
mkdir -p "$work/map" "$work/style/symbols"

# Fixtures: the city map zipped, a theme that draws every point of interest
# with a red symbol from its archive.
"$write_city_map" "$work/map/city.map" >/dev/null
python3 - "$work" <<'EOF'
import os, struct, sys, zipfile, zlib
work = sys.argv[1]

def png(path, width, height, rgb):
    row = b"\x00" + bytes(rgb) * width
    raw = zlib.compress(row * height)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", raw) + chunk(b"IEND", b""))

png(os.path.join(work, "style", "symbols", "spot.png"), 24, 24, (255, 0, 0))
with open(os.path.join(work, "style", "redspots.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<rendertheme xmlns="http://mapsforge.org/renderTheme" version="5" map-background="#fffff0">\n'
            '  <rule e="way" k="*" v="*"><line stroke="#808080" stroke-width="1.0"/></rule>\n'
            '  <rule e="node" k="amenity|shop|tourism" v="*"><symbol src="file:symbols/spot.png"/></rule>\n'
            '</rendertheme>\n')
for archive, folder in (("city.zip", "map"), ("redspots.zip", "style")):
    with zipfile.ZipFile(os.path.join(work, archive), "w", zipfile.ZIP_DEFLATED) as z:
        for top, _, files in os.walk(os.path.join(work, folder)):
            for name in sorted(files):
                path = os.path.join(top, name)
                z.write(path, os.path.relpath(path, os.path.join(work, folder)))
EOF

"$program" >"$HOME/stdout" 2>"$HOME/stderr" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null || true' EXIT
window=$(find_window 60 '^Ombrelin$') || fail "no window"
sleep 2

shot() {
  import -window "$window" "$output/new-user-$1.png"
}

# click X Y: a left click at the window's point (X, Y).
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.7
}

# answer_dialog TITLE FILE: types FILE into the file dialog titled TITLE and accepts it.
answer_dialog() {
  local dialog
  dialog=$(find_window 20 "^$1\$") || fail "no dialog '$1'"
  sleep 0.5
  xdotool windowfocus --sync "$dialog"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$2"
  xdotool key Return
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "dialog '$1' still open"
}

# wait_for SQL VALUE: waits until the database answers SQL with VALUE.
wait_for() {
  for _ in $(seq 1 100); do
    [ "$("$sqlite3" "$database" "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.2
  done
  fail "the database does not answer '$1' with '$2' but '$("$sqlite3" "$database" "$1")'"
}

# open_page X Y: clicks the toolbar button at (X, Y) until a page shows (its
# green title bar), as a user clicks again when the first click is not taken.
open_page() {
  for _ in 1 2 3 4 5; do
    click "$1" "$2"
    for _ in $(seq 1 20); do
      import -window "$window" "$HOME/probe.png"
      [ "$(convert "$HOME/probe.png" -format '%[pixel:p{700,25}]' info:)" = 'srgb(92,170,21)' ] && return 0
      sleep 0.2
    done
  done
  fail "no page after clicking ($1, $2)"
}

# colours_in FILE COLOUR: how many pixels of COLOUR the picture FILE holds.
colours_in() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}

# The window's layout at 800 x 600: the toolbar 40 high, a page's toolbar 50,
# its menu 280 wide with 70 for a section heading and 64 for an entry.
shot 01-start

# 1. The map: globe button, "Import offline map", the dialog.
open_page 20 20
shot 02-maps-page
click 140 216
answer_dialog "Import offline map" "$work/city.zip"
wait_for "SELECT COUNT(*) FROM MAPS WHERE map_filename LIKE '%city.map'" 1
sleep 1
shot 03-map-imported
[ -f "$HOME/Documents/Ombrelin/Offline maps/city.map" ] || fail "the map is not in the offline maps folder"
# The first row's "Map" button.
click "${MAP_BUTTON_X:-530}" 82
sleep 2
# To the city: the left menu's "Goto coordinate", then closer with the zoom button.
click 20 300
sleep 1
shot 04-left-menu
click 150 428
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "45.2125"
xdotool key Tab ctrl+a
xdotool type --delay 5 "6.1150"
xdotool key Return
sleep 1
for _ in $(seq 1 16); do
  click 400 560
done
# The tiles come from the map file as they are drawn.
for _ in $(seq 1 60); do
  shot 05-map-shown
  [ "$(convert "$output/new-user-05-map-shown.png" -format '%k' info:)" -gt 20 ] && break
  sleep 0.5
done
[ "$(convert "$output/new-user-05-map-shown.png" -format '%k' info:)" -gt 20 ] || fail "the map draws nothing"

# 2. The style: eye button, "Import style", the dialog, then "Load as map style".
open_page 104 20
click 140 216
answer_dialog "Import map style" "$work/redspots.zip"
wait_for "SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename LIKE '%redspots.xml'" 1
sleep 1
shot 06-style-imported
click "${STYLE_BUTTON_X:-625}" 82
sleep 1
# Back to the map, which draws with the new style.
click 25 25
# The map area is drawn with the archive's theme: its own background colour.
theme=0
for _ in $(seq 1 60); do
  shot 07-style-drawn
  theme=$(colours_in "$output/new-user-07-style-drawn.png" '#fffff0')
  [ "$theme" -ge 200000 ] && break
  sleep 0.5
done
[ "$theme" -ge 200000 ] || fail "the map is not drawn with the imported theme ($theme pixels of its background)"
[ "$("$sqlite3" "$database" "SELECT COUNT(*) FROM MAPSTYLES")" -eq 2 ] || fail "styles listed twice or lost"

kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
echo PASS
