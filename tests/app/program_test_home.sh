# Sourced by the tests that start the real program: a fresh HOME of their own
# with a private runtime folder, and map layers that stay empty (the default
# map is an online one, beyond this machine). Then the helpers with which
# they wait for the state they need, never for a fixed time: each wait has a
# time limit and, when it runs out, fails the test naming what it waited for.
# HOME is emptied: only the folder the test was given for it, never a user's
# own home (a script started by hand with HOME unchanged).
if [ -z "${OMBRELIN_TEST_HOME:-}" ] || [ "$HOME" != "$OMBRELIN_TEST_HOME" ]; then
  echo "FAIL: HOME ($HOME) is not the test's own folder (OMBRELIN_TEST_HOME); nothing is removed" >&2
  exit 1
fi
rm -rf "$HOME"
mkdir -p "$HOME"
export XDG_RUNTIME_DIR="$HOME/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/eu.ombrelin.mac"
printf '[General]\nlastMapId=-1\n' >"$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf"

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

# The scripts define fail themselves (some keep a screenshot); this one
# stands in for a script that does not.
declare -F fail >/dev/null || fail() {
  echo "FAIL: $*" >&2
  exit 1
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
  import -window "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info:- 2>/dev/null
}

# shows WINDOW X Y RRGGBB: whether the pixel (X, Y) of WINDOW has the colour RRGGBB.
shows() {
  [ "$(colour_at "$1" "$2" "$3")" = "$4" ]
}

# pixels_like WINDOW RRGGBB AREA: how many pixels of WINDOW's part AREA
# (WxH+X+Y) are near the colour RRGGBB.
pixels_like() {
  import -window "$1" miff:- 2>/dev/null \
    | convert miff:- -crop "$3" +repage -fuzz 4% -fill black +opaque "#$2" -fill white -opaque "#$2" \
      -format '%[fx:round(mean*w*h)]' info:-
}

# settled WINDOW: whether two pictures of WINDOW a fifth of a second apart
# agree, so that nothing on it moves any more (a page or a menu sliding in,
# a list scrolling).
settled() {
  local first="$HOME/settled-first.miff" second="$HOME/settled-second.miff"
  import -window "$1" "$first" 2>/dev/null || return 1
  sleep 0.2
  import -window "$1" "$second" 2>/dev/null || return 1
  [ "$(compare -metric AE "$first" "$second" null: 2>&1)" = 0 ]
}

# drawn WINDOW: whether WINDOW shows a picture of more than one colour: a
# window's content is black until its first frame, which on a busy machine
# can take seconds after the window has come (the program waits for it
# meanwhile and answers nothing else).
drawn() {
  [ "$(import -window "$1" -format '%k' info:- 2>/dev/null || echo 0)" -gt 1 ]
}

# keep_area WINDOW AREA FILE: keeps WINDOW's part AREA (WxH+X+Y) in FILE;
# area_differs WINDOW AREA FILE: whether that part no longer looks so.
keep_area() {
  import -window "$1" miff:- 2>/dev/null | convert miff:- -crop "$2" +repage "$3"
}
area_differs() {
  keep_area "$1" "$2" "$3.now.png" && [ "$(compare -metric AE "$3.now.png" "$3" null: 2>&1)" != 0 ]
}

# answer_dialog TITLE FILE: waits for the file dialog titled TITLE, types
# FILE into it and accepts it; returns once the dialog has gone.
answer_dialog() {
  local dialog
  dialog=$(find_window 60 "^$1\$") || fail "timed out after 60 s waiting for the dialog '$1'"
  # Keys go to the window that has the focus: the dialog, once it has it.
  xdotool windowfocus --sync "$dialog"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$2"
  xdotool key Return
  wait_for 30 "the dialog '$1' to close" dialog_gone "$1"
}

# dialog_gone TITLE: whether no window titled TITLE shows.
dialog_gone() {
  ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}
