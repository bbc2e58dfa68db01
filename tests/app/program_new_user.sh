#!/usr/bin/env bash
# A new user's first steps with the libraries, on the real program in a fresh
# HOME, driven with xdotool through the window and the real file dialogs:
#   1. the maps page imports a zipped Mapsforge map, which is listed first
#      and, chosen as the map, shows its own area with its streets;
#   2. the styles page imports a zipped render theme with its symbols, which,
#      chosen as the map's style, draws the map and its symbol on the map's
#      places;
#   3. the GPS settings' icon picker imports a picture, scaled into the icon
#      folder, and chooses it as the direction marker.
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

# Fixtures: the city map zipped, a theme that draws every place of the map
# with a red symbol from its archive, and a blue picture for an icon.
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
png(os.path.join(work, "icon.png"), 256, 128, (0, 0, 255))
with open(os.path.join(work, "style", "redspots.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<rendertheme xmlns="http://mapsforge.org/renderTheme" version="5" map-background="#fffff0">\n'
            '  <rule e="way" k="*" v="*"><line stroke="#808080" stroke-width="1.0"/></rule>\n'
            '  <rule e="node" k="place" v="*"><symbol src="file:symbols/spot.png"/></rule>\n'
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

# colours_in FILE COLOUR [AREA]: how many pixels near COLOUR the picture FILE
# holds, in its part AREA (WxH+X+Y) when given.
colours_in() {
  convert "$1" -crop "${3:-100%x100%+0+0}" +repage -fuzz 4% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}

# wait_for_page_closed: waits until the page's green title bar is gone.
wait_for_page_closed() {
  for _ in $(seq 1 50); do
    import -window "$window" "$HOME/probe.png"
    [ "$(convert "$HOME/probe.png" -format '%[pixel:p{700,25}]' info:)" != 'srgb(92,170,21)' ] && return 0
    sleep 0.2
  done
  fail "the page stays open"
}

# screen_points X,Y...: the window pixels PX,PY of the city's points X metres
# east and Y metres north of its south-west corner (45.20 N, 6.10 E), one a
# line, with the map filling the window and centred on the city's start, the
# middle of its 3600 m x 3000 m, at zoom 14; each followed by ",D", its
# distance in pixels from the nearest border of the 256 pixel map tiles.
screen_points() {
  python3 - "$@" <<'PY'
import math, sys
size = 256 * 2 ** 14

def pixel(x, y):
    latitude = math.radians(45.20 + y / 111320)
    longitude = 6.10 + x / (111320 * math.cos(math.radians(45.20)))
    return (size * (longitude + 180) / 360,
            size * (1 - math.log(math.tan(latitude) + 1 / math.cos(latitude)) / math.pi) / 2)

cx, cy = pixel(1800, 1500)
for point in sys.argv[1:]:
    px, py = pixel(*map(float, point.split(",")))
    border = min(px % 256, -px % 256, py % 256, -py % 256)
    print("%d,%d,%d" % (round(400 + px - cx), round(300 + py - cy), border))
PY
}

# Where the city lies on the screen: the primary roads nearest its start,
# north-south at x = 1920 m and east-west at y = 1920 m; its places, its
# centre and four suburbs.
read -r avenue street <<<"$(screen_points 1920,1500 1800,1920 | tr '\n' ' ')"
places=$(screen_points 1620,1650 720,1050 2880,1050 720,2250 2880,2250)

# streets_drawn FILE: the picture FILE shows both primary roads in the
# built-in theme's primary colour along most of their way between the
# window's controls.
streets_drawn() {
  local x y
  IFS=, read -r x _ _ <<<"$avenue"
  IFS=, read -r _ y _ <<<"$street"
  [ "$(colours_in "$1" '#f6b56b' "5x440+$((x - 2))+90")" -ge 150 ] \
    && [ "$(colours_in "$1" '#f6b56b' "700x5+50+$((y - 2))")" -ge 150 ]
}

# symbols_drawn FILE: the picture FILE shows the red symbol on every place
# whose symbol lies inside one map tile. (One that crosses into a tile drawn
# before its own may be dropped, as labels are, so as not to be cut at the
# border.)
symbols_drawn() {
  local place x y border checked=0
  for place in $places; do
    IFS=, read -r x y border <<<"$place"
    [ "$border" -ge 16 ] || continue
    [ "$(colours_in "$1" '#ff0000' "5x5+$((x - 2))+$((y - 2))")" -eq 25 ] || return 1
    checked=$((checked + 1))
  done
  [ "$checked" -ge 3 ] || fail "only $checked places away from the tile borders"
  # Nowhere else: no more red than a symbol on each place.
  [ "$(colours_in "$1" '#ff0000')" -le $((5 * 24 * 24)) ]
}

# The window's layout at 800 x 600: the toolbar 40 high, its buttons 42
# apart from x 20 (globe, refresh, cube, eye, road, search, car, picture,
# cogs), a page's toolbar 50, its menu 280 wide with 70 for a section heading
# and 64 for an entry.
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
# The first row's "Map" button: the page closes on the new map's own area,
# at its start position and zoom.
click "${MAP_BUTTON_X:-530}" 82
wait_for_page_closed
# The streets come from the map file as the tiles are drawn.
for _ in $(seq 1 60); do
  shot 04-map-shown
  streets_drawn "$output/new-user-04-map-shown.png" && break
  sleep 0.5
done
streets_drawn "$output/new-user-04-map-shown.png" || fail "no streets where the map has them"

# 2. The style: eye button, "Import style", the dialog, then "Load as map style".
open_page 146 20
click 140 216
answer_dialog "Import map style" "$work/redspots.zip"
wait_for "SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename LIKE '%redspots.xml'" 1
sleep 1
shot 05-style-imported
click "${STYLE_BUTTON_X:-625}" 82
sleep 1
# Back to the map, which draws with the new style: its own background and
# the archive's symbol on the map's places.
click 25 25
theme=0
for _ in $(seq 1 60); do
  shot 06-style-drawn
  theme=$(colours_in "$output/new-user-06-style-drawn.png" '#fffff0')
  [ "$theme" -ge 200000 ] && symbols_drawn "$output/new-user-06-style-drawn.png" && break
  sleep 0.5
done
[ "$theme" -ge 200000 ] || fail "the map is not drawn with the imported theme ($theme pixels of its background)"
symbols_drawn "$output/new-user-06-style-drawn.png" || fail "the archive's symbol is not on the map's places"
[ "$("$sqlite3" "$database" "SELECT COUNT(*) FROM MAPSTYLES")" -eq 2 ] || fail "styles listed twice or lost"

# 3. An icon: the settings page's "GPS settings", "Direction marker icon",
# the picker's "Import new icons" and its dialog; the new icon, last in the
# list, chosen.
open_page 356 20
# The page's menu scrolled to its end, where "GPS settings" is.
for _ in $(seq 1 10); do
  xdotool mousemove --window "$window" 140 400 click 5
done
sleep 1.5
click 140 376
sleep 1
shot 07-gps-settings
click 422 400
sleep 1
shot 08-icon-picker
click 628 557
answer_dialog "Import icons" "$work/icon.png"
icon="$HOME/Documents/Ombrelin/cached_icons/icons.png"
for _ in $(seq 1 50); do
  [ -f "$icon" ] && break
  sleep 0.2
done
[ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = 128x64 ] || fail "no icon of 128 x 64 stored"
sleep 1
# Below the built-in icons: the list scrolled to its end.
for _ in $(seq 1 40); do
  xdotool mousemove --window "$window" 400 300 click 5
done
sleep 1.5
shot 09-icon-listed
# The picture's blue, shown in the list: a click on its row chooses it.
listed=$(convert "$output/new-user-09-icon-listed.png" -fuzz 4% -fill black +opaque '#0000ff' -trim -format '%O' info:)
[ "$(colours_in "$output/new-user-09-icon-listed.png" '#0000ff')" -ge 300 ] || fail "the new icon is not listed"
click 400 "$(( ${listed##*+} + 10 ))"
grep -qx 'directionMarkerIcon=icons.png' "$settings" \
  || fail "the chosen icon is not stored: $(grep directionMarkerIcon "$settings")"
shot 10-icon-chosen
# Beside the page's button: the icon in the place of the built-in marker.
[ "$(colours_in "$output/new-user-10-icon-chosen.png" '#0000ff' 40x40+295+380)" -ge 300 ] \
  || fail "the chosen icon is not shown"

kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
echo PASS
