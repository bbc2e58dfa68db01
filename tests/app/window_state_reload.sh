#!/usr/bin/env bash
# The real program under a real window manager (openbox) keeps its window
# maximised when the interface is built again (a new tile size), whichever
# way the user maximised it: the title bar's maximise button, a double click
# on the title bar, or the keyboard (Alt+Space, then "Maximize" of the window
# menu). Each time the next window opens maximised and the settings say so.
# Screenshots of the screen land in OUTPUT.
#   window_state_reload.sh PROGRAM OUTPUT
# Runs with a display (Xvfb, 1280 x 1024) and HOME pointing at a folder of its own.
#
# The clicks in the maximised window go to places of its fixed layout: the
# toolbar's settings button, the settings page's "Map settings" entry and its
# tile size box, whose list the keyboard moves on by one size.
set -euo pipefail

. "$(dirname "$0")/program_test_start.sh" window-state program output -- "$@"
add_settings 'mainWindowPosition=@Point(100 100)' 'mainWindowSize=@Size(800 600)' fadeOutMainMenus=false

. "$(dirname "$0")/program_window_manager.sh"

# maximised WINDOW: whether the window manager holds WINDOW maximised both ways.
maximised() {
  local state
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null) || return 1
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# normal WINDOW: whether WINDOW is shown, framed and neither maximised nor hidden.
normal() {
  local state
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null) || return 1
  [[ $state != *MAXIMIZED* && $state != *HIDDEN* ]] && xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

# click_at WINDOW X Y WHAT [REPEAT]: clicks WHAT at the point (X, Y) of WINDOW's content, or of its title bar at a negative Y.
click_at() {
  click_in "$1" "$2" "$3" "$4" --repeat "${5:-1}" --delay 120 1
}

# maximise_button_x WINDOW: where the title bar's maximise button lies across WINDOW's content.
maximise_button_x() {
  echo $(($(geometry "$1" '^ *Width') - 27))
}

# What the maximised window shows of its states, read at places of its
# layout: the settings page slid in all the way, its green title bar at the
# left edge, and at rest;
settings_shown() { shows "$1" 2 25 5CAA15 && settled "$1"; }
# its "Map settings" entry chosen, with the tile size box beside it;
map_settings_shown() { shows "$1" 20 738 5CAA15 && shows "$1" 784 108 E0E0E0 && settled "$1"; }
# the tile size box pressed down with its list of sizes open below it.
sizes_shown() { shows "$1" 784 108 BDBDBD && shows "$1" 1264 280 BDBDBD && settled "$1"; }

# content_area WINDOW: the part of the screen WINDOW's content covers, as WxH+X+Y.
content_area() {
  echo "$(geometry "$1" '^ *Width')x$(geometry "$1" '^ *Height')+$(geometry "$1" 'Absolute upper-left X')+$(geometry "$1" 'Absolute upper-left Y')"
}

# window_menu_shown AREA: whether the window manager's window menu has come
# up over the window content AREA (see content_area), kept before it was
# asked for, and is at rest.
window_menu_shown() { area_differs root "$1" "$HOME/before-window-menu.png" && settled root; }

# new_window_found OLD: whether a main window other than OLD shows; it is kept in new_window.
new_window_found() {
  new_window=$(xdotool search --onlyvisible --name '^Ombrelin$' 2>/dev/null | grep -vx "$1" | head -n1)
  [ -n "$new_window" ]
}

# reload WINDOW: a new tile size from the settings page builds the interface
# again; prints the new window once it is at rest. Each click waits for what
# the one before opened: on a busy machine a page or a list can take seconds
# to come, and a click before it lands elsewhere.
reload() {
  local old=$1
  click_at "$old" 355 19 "the toolbar's settings button"
  wait_for "$busy_seconds" "the settings page" settings_shown "$old"
  click_at "$old" 80 738 "the settings page's entry \"Map settings\""
  wait_for "$busy_seconds" "the map settings" map_settings_shown "$old"
  click_at "$old" 784 108 "the tile size box"
  wait_for "$busy_seconds" "the list of tile sizes" sizes_shown "$old"
  xdotool key Down Return
  # Once found, the new window is kept: a search of its own could meet a
  # window going away (BadWindow) and come back empty.
  wait_for "$((2 * busy_seconds))" "the interface to be built again" new_window_found "$old"
  wait_for "$busy_seconds" "the new window to come to rest" settled root
  echo "$new_window"
}

start_window
wait_for "$busy_seconds" "the window manager's frame around the window" normal "$window"
wait_for "$busy_seconds" "the window to come to rest" settled root
screen_width=$(xwininfo -root | awk '/^ *Width:/ { print $2 }')

size=256
for way in button double-click keyboard; do
  case $way in
    button) click_at "$window" "$(maximise_button_x "$window")" -10 "the title bar's maximise button" ;;
    double-click) click_at "$window" 300 -10 "the title bar" 2 ;;
    keyboard)
      click_at "$window" 300 -10 "the title bar"
      content=$(content_area "$window")
      keep_area root "$content" "$HOME/before-window-menu.png"
      xdotool key alt+space
      wait_for "$busy_seconds" "the window menu" window_menu_shown "$content"
      xdotool key x ;;
  esac
  wait_for "$busy_seconds" "the window maximised by the $way" maximised "$window"
  wait_for "$busy_seconds" "the maximised window to come to rest" settled root
  window=$(reload "$window")
  size=$((size + 256))
  screenshot root "$output/window-state-after-$way.png"
  grep -q "^tileSize=$size\$" "$settings" || fail "the tile size $size is not stored ($way)"
  maximised "$window" || fail "maximised by the $way, the window comes back as $(xprop -id "$window" _NET_WM_STATE)"
  [ "$(geometry "$window" '^ *Width')" = "$screen_width" ] || fail "the window is not as wide as the screen ($way)"
  grep -q '^mainWindowMaximized=true$' "$settings" || fail "mainWindowMaximized is not stored ($way)"
  # Back to the window's own size for the next way.
  click_at "$window" "$(maximise_button_x "$window")" -10 "the title bar's restore button"
  wait_for "$busy_seconds" "the window back at its own size" normal "$window"
  wait_for "$busy_seconds" "the window to come to rest" settled root
done

stop_program
grep -q '^mainWindowMaximized=false$' "$settings" || fail "closed at its own size, the window is stored maximised"
grep -q '^mainWindowSize=@Size(800 600)$' "$settings" || fail "the window's own size is not kept"
echo "PASS"
