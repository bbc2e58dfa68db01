#!/usr/bin/env bash
# Where the real program's window opens under a real window manager
# (openbox), read with xwininfo and xprop:
#   1. the first start, with no stored place, leaves the place to the window
#      manager: the whole frame, title bar included, lies on the screen;
#   2. the next start opens the window where the first one was closed;
#   3. a stored place is the content's place, as the window stores it.
# Screenshots of the screen land in OUTPUT.
#   window_place.sh PROGRAM OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
set -euo pipefail

. "$(dirname "$0")/program_test_start.sh" window-place program output -- "$@"
. "$(dirname "$0")/program_window_manager.sh"

# frame_of WINDOW: the top-level window holding WINDOW (the window manager's frame).
frame_of() {
  local window=$1 root parent
  root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  while :; do
    parent=$(xwininfo -children -id "$window" | awk '/Parent window id:/ { print $4 }')
    [ "$((parent))" = "$((root))" ] && break
    window=$parent
  done
  echo "$window"
}

# framed WINDOW: whether the window manager has framed WINDOW and drawn it.
framed() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' \
    && [ "$(xwininfo -id "$1" | awk '/Map State:/ { print $3 }')" = IsViewable ]
}

# start: starts the program and prints its framed window, at rest.
start() {
  "$program" >"$HOME/stdout" 2>"$HOME/stderr" &
  pid=$!
  window=$(find_window "$busy_seconds" '^Ombrelin$') || fail "no window"
  wait_for "$busy_seconds" "the window manager's frame around the window" framed "$window"
  wait_for "$busy_seconds" "the window to come to rest" settled root
}

screen_width=$(xwininfo -root | awk '/^ *Width:/ { print $2 }')
screen_height=$(xwininfo -root | awk '/^ *Height:/ { print $2 }')

# 1. The first start: the frame on the screen.
grep -q mainWindowPosition "$settings" && fail "the store holds a place before the first start"
start
screenshot root "$output/window-place-first-start.png"
frame=$(frame_of "$window")
left=$(geometry "$frame" 'Absolute upper-left X')
top=$(geometry "$frame" 'Absolute upper-left Y')
width=$(geometry "$frame" '^ *Width')
height=$(geometry "$frame" '^ *Height')
content_top=$(geometry "$window" 'Absolute upper-left Y')
echo "first start: frame ${width}x${height} at $left,$top, content at y $content_top"
[ "$content_top" -gt "$top" ] || fail "no title bar above the content (frame at $top, content at $content_top)"
[ "$top" -ge 0 ] && [ "$left" -ge 0 ] || fail "the frame begins off the screen at $left,$top"
[ $((left + width)) -le "$screen_width" ] && [ $((top + height)) -le "$screen_height" ] \
  || fail "the frame ${width}x${height} at $left,$top ends off the screen"
placed_x=$(geometry "$window" 'Absolute upper-left X')
placed_y=$content_top
stop_program

# 2. The next start: where the first one was.
grep -q "^mainWindowPosition=@Point($placed_x $placed_y)\$" "$settings" \
  || { grep mainWindow "$settings" >&2; fail "the place $placed_x,$placed_y is not stored"; }
start
x=$(geometry "$window" 'Absolute upper-left X')
y=$(geometry "$window" 'Absolute upper-left Y')
[ "$x,$y" = "$placed_x,$placed_y" ] || fail "the second start opens at $x,$y, not at $placed_x,$placed_y"
stop_program

# 3. A place of the user's choosing.
sed -i -e 's/^mainWindowPosition=.*/mainWindowPosition=@Point(300 200)/' \
  -e 's/^mainWindowSize=.*/mainWindowSize=@Size(640 480)/' "$settings"
start
screenshot root "$output/window-place-stored.png"
x=$(geometry "$window" 'Absolute upper-left X')
y=$(geometry "$window" 'Absolute upper-left Y')
size="$(geometry "$window" '^ *Width')x$(geometry "$window" '^ *Height')"
[ "$x,$y $size" = "300,200 640x480" ] || fail "the stored place 300,200 640x480 opens as $x,$y $size"
stop_program
echo "PASS"
