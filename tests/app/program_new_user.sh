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

. "$(dirname "$0")/program_test_start.sh" new-user program sqlite3 write_city_map output -- "$@"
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
window=$(find_window "$busy_seconds" '^Ombrelin$') || fail "no window"

shot() {
  screenshot "$window" "$output/new-user-$1.png"
}

# click X Y WHAT: a left click on WHAT at the window's point (X, Y).
click() {
  click_in "$window" "$1" "$2" "$3"
}

# scroll_down X Y NOTCHES WHAT: turns the mouse wheel down NOTCHES times over WHAT at the window's point (X, Y).
scroll_down() {
  for _ in $(seq 1 "$3"); do
    click_in "$window" "$1" "$2" "$4" 5
  done
}

# db_answers SQL VALUE: whether the database answers SQL with VALUE.
db_answers() {
  [ "$("$sqlite3" "$database" "$1" 2>/dev/null)" = "$2" ]
}

# colours_in FILE COLOUR [AREA]: how many pixels near COLOUR the picture FILE
# holds, in its part AREA (WxH+X+Y) when given.
colours_in() {
  convert "$1" -crop "${3:-100%x100%+0+0}" +repage -fuzz 4% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}

# What the window shows of its states, read at places of its layout: the
# map with the right-menu button at rest (the black middle bar of its glyph);
map_shown() { shows "$window" 780 300 1A1A1A; }
# a page slid in all the way, its green title bar at the left edge, and at rest;
page_shown() { shows "$window" 2 25 5CAA15 && settled "$window"; }
# a page gone all the way, its title bar no more at the right edge;
page_gone() { ! shows "$window" 798 25 5CAA15 && map_shown; }
# the first row of the styles list with its "Load as map style" button;
style_row_shown() { shows "$window" 555 66 E0E0E0; }
# the GPS settings chosen in the page's menu, with their "Direction marker
# icon" button, read above its text: a point between the letters lands on
# one of them as soon as the text moves by a pixel;
gps_settings_shown() { shows "$window" 20 376 5CAA15 && shows "$window" 350 376 E0E0E0 && settled "$window"; }
# an entry of the page's menu chosen, its row green across to the menu's
# right edge (the green text of a section heading ends well before), at rest;
entry_chosen() { [ "$(pixels_like "$window" 5CAA15 1x540+270+60)" -gt 0 ] && settled "$window"; }
# the icon picker over the dimmed page, with its "Import new icons" button, at rest;
icon_picker_shown() { shows "$window" 20 376 B3B3B3 && shows "$window" 628 557 DEDEDE && settled "$window"; }

# open_page X Y WHAT: clicks the toolbar button WHAT at (X, Y) and waits for its page.
open_page() {
  wait_for "$busy_seconds" "the map with its toolbar" map_shown
  click "$1" "$2" "$3"
  wait_for "$busy_seconds" "the page of $3" page_shown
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
window_at_rest() { drawn "$window" && settled "$window"; }
wait_for "$busy_seconds" "the window drawn and at rest" window_at_rest
shot 01-start

# 1. The map: globe button, "Import offline map", the dialog.
open_page 20 20 "the toolbar's globe button"
shot 02-maps-page
# The first row, where the imported map will be listed first.
keep_area "$window" 180x40+300+60 "$HOME/first-row.png"
click 140 216 "the maps page's entry \"Import offline map\""
answer_dialog "Import offline map" "$work/city.zip"
wait_for "$busy_seconds" "the map in the database" db_answers "SELECT COUNT(*) FROM MAPS WHERE map_filename LIKE '%city.map'" 1
wait_for "$busy_seconds" "the map listed first" area_differs "$window" 180x40+300+60 "$HOME/first-row.png"
wait_for "$busy_seconds" "the list at rest" settled "$window"
shot 03-map-imported
[ -f "$HOME/Documents/Ombrelin/Offline maps/city.map" ] || fail "the map is not in the offline maps folder"
# The first row's "Map" button: the page closes on the new map's own area,
# at its start position and zoom.
click "${MAP_BUTTON_X:-530}" 82 "the first map's button \"Map\""
wait_for "$busy_seconds" "the maps page to close" page_gone
# The streets come from the map file as the tiles are drawn.
map_drawn() {
  shot 04-map-shown
  streets_drawn "$output/new-user-04-map-shown.png"
}
wait_for "$busy_seconds" "the map's streets where the map has them" map_drawn

# 2. The style: eye button, "Import style", the dialog, then "Load as map style".
open_page 146 20 "the toolbar's eye button"
click 140 216 "the styles page's entry \"Import style\""
answer_dialog "Import map style" "$work/redspots.zip"
wait_for "$busy_seconds" "the style in the database" \
  db_answers "SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename LIKE '%redspots.xml'" 1
wait_for "$busy_seconds" "the style listed first" style_row_shown
wait_for "$busy_seconds" "the list at rest" settled "$window"
shot 05-style-imported
click "${STYLE_BUTTON_X:-625}" 82 "the first style's button \"Load as map style\""
# Back to the map, which draws with the new style: its own background and
# the archive's symbol on the map's places.
click 25 25 "the page's Back button"
wait_for "$busy_seconds" "the styles page to close" page_gone
theme_drawn() {
  shot 06-style-drawn
  [ "$(colours_in "$output/new-user-06-style-drawn.png" '#fffff0')" -ge 200000 ] \
    && symbols_drawn "$output/new-user-06-style-drawn.png"
}
wait_for "$busy_seconds" "the map drawn with the imported theme and its symbol on the map's places" theme_drawn
[ "$("$sqlite3" "$database" "SELECT COUNT(*) FROM MAPSTYLES")" -eq 2 ] || fail "styles listed twice or lost"

# 3. An icon: the settings page's "GPS settings", "Direction marker icon",
# the picker's "Import new icons" and its dialog; the new icon, last in the
# list, chosen.
open_page 356 20 "the toolbar's settings button"
# The page's menu scrolled to its end, where "GPS settings" is. On a busy
# machine the wheel's notches can still be on their way while the menu
# looks at rest, and the click then lands on another entry: the menu is
# scrolled and the entry clicked again until the GPS settings show. Each
# click is judged once the page shows an entry chosen and has come to rest,
# which on a busy machine can take many seconds.
open_gps_settings() {
  scroll_down 140 400 10 "the settings page's menu"
  settled "$window" || return 1
  click 140 376 "the settings page's entry \"GPS settings\""
  wait_for "$busy_seconds" "an entry of the settings menu chosen" entry_chosen
  gps_settings_shown
}
wait_for "$((2 * busy_seconds))" "the GPS settings" open_gps_settings
shot 07-gps-settings
click 422 400 "the button \"Direction marker icon\""
wait_for "$busy_seconds" "the icon picker" icon_picker_shown
shot 08-icon-picker
click 628 557 "the icon picker's button \"Import new icons\""
answer_dialog "Import icons" "$work/icon.png"
icon="$HOME/Documents/Ombrelin/cached_icons/icons.png"
icon_stored() { [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = 128x64 ]; }
wait_for "$busy_seconds" "an icon of 128 x 64 stored" icon_stored
# Below the built-in icons: the list scrolled to its end, where the
# picture's blue shows once the list holds the new icon.
icon_listed() {
  scroll_down 400 300 40 "the icon picker's list"
  settled "$window" || return 1
  shot 09-icon-listed
  [ "$(colours_in "$output/new-user-09-icon-listed.png" '#0000ff')" -ge 300 ]
}
wait_for "$busy_seconds" "the new icon listed" icon_listed
# A click on its row chooses it.
listed=$(convert "$output/new-user-09-icon-listed.png" -fuzz 4% -fill black +opaque '#0000ff' -trim -format '%O' info:)
click 400 "$(( ${listed##*+} + 10 ))" "the new icon's row"
icon_chosen() { grep -qx 'directionMarkerIcon=icons.png' "$settings"; }
wait_for "$busy_seconds" "the chosen icon stored in the settings" icon_chosen
# Beside the page's button: the icon in the place of the built-in marker.
icon_shown() {
  shot 10-icon-chosen
  [ "$(colours_in "$output/new-user-10-icon-chosen.png" '#0000ff' 40x40+295+380)" -ge 300 ]
}
wait_for "$busy_seconds" "the chosen icon beside the button" icon_shown

kill -TERM "$pid"
await_exit "$busy_seconds" "$pid" "the program after SIGTERM"
trap - EXIT
echo PASS
