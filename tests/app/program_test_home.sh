# Sourced by the tests that start the real program: a fresh HOME of their own
# with a private runtime folder, and map layers that stay empty (the default
# map is an online one, beyond this machine); settings names the settings
# file the program starts with, database its database. Then the helpers with
# which they start the program and wait for the state they need, never for
# a fixed time: each wait has a time limit and, when it runs out, fails the
# test naming what it waited for.
# HOME is emptied: only the folder the test was given for it, never a user's
# own home (a script started by hand with HOME unchanged).
if [ -z "${OMBRELIN_TEST_HOME:-}" ] || [ "$HOME" != "$OMBRELIN_TEST_HOME" ]; then
  echo "FAIL: HOME ($HOME) is not the test's own folder (OMBRELIN_TEST_HOME); nothing is removed" >&2
  exit 1
fi
rm -rf "$HOME"
mkdir -p "$HOME"
# The seconds every wait gives what a step brings (a window, a page, a menu,
# a message, a row) before it fails (busy_seconds.sh): at the usual time
# factor longer than a test process's own wait (BusyMachine::TimeoutMs),
# since the scripts also read the screen through ImageMagick, which a busy
# machine slows as well.
. "$(dirname "$0")/../support/busy_seconds.sh"
export XDG_RUNTIME_DIR="$HOME/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
settings="$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf"
database="$HOME/Documents/Ombrelin/maindb.sqlite"
mkdir -p "$(dirname "$settings")"
printf '[General]\nlastMapId=-1\n' >"$settings"

# add_settings LINE...: adds the lines LINE (key=value) to the settings the
# program starts with.
add_settings() {
  printf '%s\n' "$@" >>"$settings"
}

# offline_city_maps NAME...: the city map of $write_city_map, written as
# NAME.map into the program's folder "Offline maps" ($offline), where a user
# puts maps of his own for the program to use where they lie.
offline_city_maps() {
  offline="$(dirname "$database")/Offline maps"
  mkdir -p "$offline"
  local name
  for name in "$@"; do
    "$write_city_map" "$offline/$name.map" >/dev/null
  done
}

# window_at_top_left WIDTH HEIGHT: the program's window opens WIDTH x HEIGHT
# at the top left of the screen, so that the screen's pixels are the
# window's and its clicks go to places of a fixed layout.
window_at_top_left() {
  window_width=$1
  window_height=$2
  add_settings 'mainWindowPosition=@Point(0 0)' "mainWindowSize=@Size($1 $2)"
}

# find_window SECONDS TITLE: prints the first visible window whose name
# matches the pattern TITLE, waiting up to SECONDS for one. xdotool's own
# --sync aborts with BadWindow when any window (a tooltip, a dialog closing)
# goes away while it looks at it, so each search is tried again instead.
find_window() {
  local limit=$(($1 * 10)) title=$2 ids
  for _ in $(seq 1 "$limit"); do
    ids=$(xdotool search --onlyvisible --name "$title" 2>/dev/null) || true
    if [ -n "$ids" ]; then
      echo "$ids" | head -n1
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# grab WINDOW ARG...: ImageMagick's picture of WINDOW (an X window id, or
# root for the screen) with import's arguments ARG: its options, then where
# the picture goes (a file, or miff:- for a pipe). False at once for a window
# that has gone, and once the busy machine's seconds have passed: import does
# not fail for a window that is not there, it waits for a click that picks
# another, which never comes. Every picture of the scripts is taken here.
grab() {
  local window=$1
  shift
  [ "$window" = root ] || xwininfo -id "$window" >/dev/null 2>&1 || return 1
  timeout -k 5 "$busy_seconds" import -window "$window" "$@" 2>/dev/null
}

# screenshot WINDOW ARG...: keeps the picture of WINDOW as grab takes it with
# the arguments ARG, its file last; fails the test when it cannot.
screenshot() {
  grab "$@" || fail "no screenshot ${*: -1} of the window $1"
}

# fail_test MESSAGE: ends the test with MESSAGE, keeping what tells why: a
# screenshot of the screen in $failure_shot (when the script names one) and
# the end of the program's errors, of $HOME/stderr and of each start's own
# $HOME/NAME.err; the program ($pid) is ended. Each of it is bounded in time:
# the test ends at once, naming its fault.
fail_test() {
  echo "FAIL: $*" >&2
  if [ -n "${failure_shot:-}" ]; then
    grab root "$failure_shot" || echo "no screenshot of the failure" >&2
  fi
  [ -f "$HOME/stderr" ] && tail -n 20 "$HOME/stderr" >&2
  for log in "$HOME"/*.err; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

# A script that must undo more first (busy processes) defines fail itself.
declare -F fail >/dev/null || fail() { fail_test "$@"; }

# start_window [ARG...]: starts the program ($program) with the arguments
# ARG, its output added to $HOME/stdout and $HOME/stderr, and waits for its
# window: pid names the process, window the window.
start_window() {
  "$program" "$@" >>"$HOME/stdout" 2>>"$HOME/stderr" &
  pid=$!
  window=$(find_window "$busy_seconds" '^Ombrelin$') || fail "no window"
}

# start_again NAME ARG...: a start of the program while it runs, as a file
# manager or a shell makes one: it hands the arguments ARG over and ends;
# the test fails unless it ends well. Its output goes to $HOME/NAME.out and
# $HOME/NAME.err.
start_again() {
  local name=$1 status=0
  shift
  "$program" "$@" >"$HOME/$name.out" 2>"$HOME/$name.err" || status=$?
  [ "$status" -eq 0 ] || fail "the $name start exited with $status"
}

# await_exit SECONDS PID WHAT: waits for the end of the script's child PID,
# WHAT (as "the program after SIGTERM"), and keeps its exit code in
# exit_code; fails the test when it has not ended within SECONDS. A bare
# wait waits as long as the child lives: a program that hangs on its end
# would hold the test until CTest's limit, which names nothing.
await_exit() {
  wait_for "$1" "$3 to end" eval "! kill -0 $2 2>/dev/null"
  exit_code=0
  wait "$2" || exit_code=$?
}

# stop_program: ends the program ($pid) with SIGTERM, as a desktop does; the
# test fails unless it ends within the busy machine's seconds with exit code 0.
stop_program() {
  kill -TERM "$pid"
  await_exit "$busy_seconds" "$pid" "the program after SIGTERM"
  pid=""
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after SIGTERM"
}

# sql QUERY: QUERY's answer from the program's database, read with $sqlite3;
# count_is QUERY N: whether QUERY counts N rows.
sql() { "$sqlite3" "$database" "$1"; }
count_is() { [ "$(sql "$1" 2>/dev/null)" = "$2" ]; }

# write_walk_gpx FILE NAME: a GPX file FILE of a 41-point walk NAME in the Alps.
write_walk_gpx() {
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<gpx version="1.1" creator="program_test_home.sh" xmlns="http://www.topografix.com/GPX/1/1">'
    echo "<trk><name>$2</name><trkseg>"
    awk 'BEGIN { for (i = 0; i <= 40; i++)
      printf "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%d</ele><time>2024-06-01T08:%02d:00Z</time></trkpt>\n",
        46.5 + i * 0.002, 8.0 + (i % 10) * 0.004 + i * 0.001, 1000 + i * 5, i }'
    echo '</trkseg></trk></gpx>'
  } >"$1"
}

# click_in WINDOW X Y WHAT [CLICK...]: moves the pointer to the point (X, Y)
# of WINDOW's content and clicks there with xdotool's click arguments CLICK
# (default: 1, a left click; "--repeat 2 --delay 80 1" a double click, 5 a
# notch of the wheel down). A point in the window manager's frame around the
# content (a negative Y is in the title bar) counts as the window's. A point
# outside the window, or off the screen, would press nothing or another
# window: the test fails at once, naming WHAT, the target of the click.
click_in() {
  local window=$1 x=$2 y=$3 what=$4
  shift 4
  local info width height left top screen_width screen_height extents
  local frame_left=0 frame_right=0 frame_top=0 frame_bottom=0
  info=$(xwininfo -id "$window" 2>/dev/null) || fail "cannot click $what: the window $window has gone"
  width=$(awk -F: '/^ *Width:/ { print $2 + 0 }' <<<"$info")
  height=$(awk -F: '/^ *Height:/ { print $2 + 0 }' <<<"$info")
  left=$(awk -F: '/Absolute upper-left X:/ { print $2 + 0 }' <<<"$info")
  top=$(awk -F: '/Absolute upper-left Y:/ { print $2 + 0 }' <<<"$info")
  # "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom" under a window manager.
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.*= *//p' | tr -d ' ')
  [ -n "$extents" ] && IFS=, read -r frame_left frame_right frame_top frame_bottom <<<"$extents"
  if [ "$x" -lt $((-frame_left)) ] || [ "$x" -ge $((width + frame_right)) ] \
    || [ "$y" -lt $((-frame_top)) ] || [ "$y" -ge $((height + frame_bottom)) ]; then
    fail "cannot click $what: ($x, $y) lies outside the window (${width} x ${height})"
  fi
  info=$(xwininfo -root)
  screen_width=$(awk -F: '/^ *Width:/ { print $2 + 0 }' <<<"$info")
  screen_height=$(awk -F: '/^ *Height:/ { print $2 + 0 }' <<<"$info")
  if [ $((left + x)) -lt 0 ] || [ $((left + x)) -ge "$screen_width" ] \
    || [ $((top + y)) -lt 0 ] || [ $((top + y)) -ge "$screen_height" ]; then
    fail "cannot click $what: ($x, $y) of the window lies off the screen"
  fi
  [ "$#" -gt 0 ] || set -- 1
  xdotool mousemove $((left + x)) $((top + y)) click "$@"
}

# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND a tenth of a second
# apart until it succeeds. When SECONDS pass first, the test fails with
# "timed out after SECONDS s waiting for DESCRIPTION".
wait_for() {
  local limit=$1 description=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after $limit s waiting for $description"
    sleep 0.1
  done
}

# colour_at WINDOW X Y: the colour of the pixel (X, Y) of WINDOW (an X
# window id, or root for the screen) as RRGGBB.
colour_at() {
  grab "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info:-
}

# shows WINDOW X Y RRGGBB: whether the pixel (X, Y) of WINDOW has the colour RRGGBB.
shows() {
  [ "$(colour_at "$1" "$2" "$3")" = "$4" ]
}

# pixels_like WINDOW RRGGBB AREA: how many pixels of WINDOW's part AREA
# (WxH+X+Y) are near the colour RRGGBB.
pixels_like() {
  grab "$1" miff:- \
    | convert miff:- -crop "$3" +repage -fuzz 4% -fill black +opaque "#$2" -fill white -opaque "#$2" \
      -format '%[fx:round(mean*w*h)]' info:-
}

# settled WINDOW: whether two pictures of WINDOW a fifth of a second apart
# agree, so that nothing on it moves any more (a page or a menu sliding in,
# a list scrolling).
settled() {
  local first="$HOME/settled-first.miff" second="$HOME/settled-second.miff"
  grab "$1" "$first" || return 1
  sleep 0.2
  grab "$1" "$second" || return 1
  [ "$(compare -metric AE "$first" "$second" null: 2>&1)" = 0 ]
}

# drawn WINDOW: whether WINDOW shows a picture of more than one colour: a
# window's content is black until its first frame, which on a busy machine
# can take seconds after the window has come (the program waits for it
# meanwhile and answers nothing else).
drawn() {
  [ "$(grab "$1" -format '%k' info:- || echo 0)" -gt 1 ]
}

# keep_area WINDOW AREA FILE: keeps WINDOW's part AREA (WxH+X+Y) in FILE;
# area_differs WINDOW AREA FILE: whether that part no longer looks so.
keep_area() {
  grab "$1" miff:- | convert miff:- -crop "$2" +repage "$3"
}
area_differs() {
  keep_area "$1" "$2" "$3.now.png" && [ "$(compare -metric AE "$3.now.png" "$3" null: 2>&1)" != 0 ]
}

# answer_dialog TITLE FILE: waits for the file dialog titled TITLE, types
# FILE into it and accepts it; returns once the dialog has gone.
answer_dialog() {
  local dialog
  dialog=$(find_window "$busy_seconds" "^$1\$") || fail "timed out after $busy_seconds s waiting for the dialog '$1'"
  # Keys go to the window that has the focus: the dialog, once it has it.
  timeout -k 5 "$busy_seconds" xdotool windowfocus --sync "$dialog" \
    || fail "the dialog '$1' did not take the keys within $busy_seconds s"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$2"
  xdotool key Return
  wait_for "$busy_seconds" "the dialog '$1' to close" dialog_gone "$1"
}

# dialog_gone TITLE: whether no window titled TITLE shows.
dialog_gone() {
  ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# What the screen shows of a window at the top left (window_at_top_left),
# read at places of its layout. click_at X Y WHAT clicks its point (X, Y).
# The layout is read from the screen, where the window shows its content
# without a frame; a script under a window manager, which frames the
# window, reads the window's own picture: layout=$window.
layout=root
click_at() { click_in "$window" "$1" "$2" "$3"; }
# The map, with the right-menu button at rest in the middle of the right
# edge and nothing over the map's bottom left corner.
map_shown() {
  shows "$layout" $((window_width - 20)) $((window_height / 2)) 1A1A1A && shows "$layout" 20 $((window_height - 20)) FFFFFF
}
# menu_width: how wide the window makes its side menus (main.qml's menuWidth).
menu_width() {
  local short=$window_width long=$window_height
  [ "$short" -le "$long" ] || { short=$window_height; long=$window_width; }
  local width=$((2 * short / 5)) half=$((long / 2))
  [ "$half" -le 300 ] || half=300
  [ "$width" -ge "$half" ] || width=$half
  echo "$width"
}
# A side menu open all the way: its inner edge, with its shadow on the map,
# near the bottom. The shadow tells it: the map without layers is as white
# as the menu.
right_menu_open() {
  local width
  width=$(menu_width)
  shows "$layout" $((window_width - width - 1)) $((window_height - 10)) B0B0B0 \
    && shows "$layout" $((window_width - width + 1)) $((window_height - 10)) FFFFFF
}
left_menu_open() {
  local width
  width=$(menu_width)
  shows "$layout" $((width - 1)) $((window_height - 10)) FFFFFF && shows "$layout" "$width" $((window_height - 10)) B0B0B0
}
# A page slid in all the way: its green title bar at the left edge, not dimmed.
page_shown() { shows "$layout" 2 25 5CAA15; }

# open_right_menu: opens the right menu from the map with its button.
open_right_menu() {
  wait_for "$busy_seconds" "the map with the right-menu button" map_shown
  # A click while the window still changes (a track opening and fitting the
  # view after the start) may be taken by what moves; a user clicks what shows.
  wait_for "$busy_seconds" "the map at rest" settled "$layout"
  click_at $((window_width - 20)) $((window_height / 2)) "the right-menu button"
  wait_for "$busy_seconds" "the right menu to open" right_menu_open
}
# open_right_menu_entry Y WHAT: opens the right menu and clicks its row at Y,
# WHAT (rows 64 units high below a 70-unit heading).
open_right_menu_entry() {
  open_right_menu
  click_at $((window_width - 180)) "$1" "$2"
}
# The map with the left-menu button at rest at the left edge.
left_menu_button_shown() { shows "$layout" 20 $((window_height / 2)) 1A1A1A; }
# open_maps_page: opens the maps page from the left menu, its entry "Maps"
# below the heading "Maps and Styles".
open_maps_page() {
  wait_for "$busy_seconds" "the map with the left-menu button" left_menu_button_shown
  click_at 20 $((window_height / 2)) "the left-menu button"
  wait_for "$busy_seconds" "the left menu to open" left_menu_open
  wait_for "$busy_seconds" "the left menu at rest" settled "$layout"
  click_at 46 102 "the left menu's entry \"Maps\""
  wait_for "$busy_seconds" "the maps page" page_shown
  wait_for "$busy_seconds" "the maps page at rest" settled "$layout"
}
