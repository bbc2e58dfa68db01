#!/usr/bin/env bash
# The real program's messages answered with a key held down as xdotool holds
# it (keydown, keyup 1.5 s later) while busy processes keep every core three
# times over, so that X's repetitions of the key reach the program as new
# presses, as on a busy machine. A second start hands over three files that
# fail, a track, a map and an overlay (each an import of its own with its own
# message), while the track manager is open: Return held answers the first
# message alone, one press more the second, Escape held the third, and the
# track manager beneath stays. Screenshots go to OUTPUT.
#   held_keys.sh PROGRAM SQLITE3 OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
#
# The clicks go to places of the window's fixed layout at 1000 x 900 at the
# top left of the screen: the right-menu button in the middle of the right
# edge and the right menu (360 units wide), whose "Track manager" row lies
# below its "Tracks and Routes" heading.
set -euo pipefail

program=$1
sqlite3=$2
output=$3
mkdir -p "$output"

busy=()
# busy_start: as many busy processes as three times the cores; busy_stop ends them.
busy_start() {
  for _ in $(seq 1 $((3 * $(nproc)))); do
    yes >/dev/null &
    busy+=($!)
  done
}
busy_stop() {
  [ "${#busy[@]}" -gt 0 ] || return 0
  kill "${busy[@]}" 2>/dev/null || true
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
}
trap busy_stop EXIT

failure_shot="$output/held-keys-failure.png"
fail() {
  busy_stop
  fail_test "$@"
}

. "$(dirname "$0")/program_test_home.sh"
window_at_top_left 1000 900
add_settings zoomButtonsVisible=false fadeOutMainMenus=false

# Three files that cannot be read, each named in its own message: track
# files handed over together are one import, so the other two are a map and
# an overlay.
printf '%s' '<?xml version="1.0" encoding="UTF-8"?><gpx version="1.1"><trk><trkseg><trkpt lat="46.1" lon=' \
  >"$HOME/broken.gpx"
echo 'These are notes about a walk, not a map.' >"$HOME/notes.map"
echo 'These are notes about a walk, not an overlay.' >"$HOME/notes.overlaydb"

# A message over the page: its cover dims the title bar, the message's box
# white in the middle of the window (its left margin, beside the text), within BOX.
message_shown() { shows root 2 25 2E550A && shows root 258 450 FFFFFF; }
box=500x500+250+200
# hold KEY: the key held down for a second and a half under the busy processes.
hold() {
  busy_start
  xdotool keydown "$1"
  sleep 1.5
  xdotool keyup "$1"
  busy_stop
}

start_window
open_right_menu_entry 102 "the right menu's entry \"Track manager\""
wait_for "$busy_seconds" "the track manager page" page_shown

start_again second "$HOME/broken.gpx" "$HOME/notes.map" "$HOME/notes.overlaydb"
wait_for "$busy_seconds" "the message of the first failure" message_shown
wait_for "$busy_seconds" "the message at rest" settled root
keep_area root "$box" "$HOME/first-message.png"

# Return held: the first message is answered, the second shows.
hold Return
wait_for "$busy_seconds" "the first message to give way" area_differs root "$box" "$HOME/first-message.png"
wait_for "$busy_seconds" "the window at rest" settled root
screenshot root "$output/held-keys-return.png"
message_shown || fail "Return held answered more than the message shown"
keep_area root "$box" "$HOME/second-message.png"

# One press: the second is answered, the third shows.
xdotool key Return
wait_for "$busy_seconds" "the second message to give way" area_differs root "$box" "$HOME/second-message.png"
wait_for "$busy_seconds" "the window at rest" settled root
message_shown || fail "one press of Return answered more than the message shown"

# Escape held: the third is answered, the track manager stays.
keep_area root "$box" "$HOME/third-message.png"
hold Escape
wait_for "$busy_seconds" "the third message to give way" area_differs root "$box" "$HOME/third-message.png"
wait_for "$busy_seconds" "the window at rest" settled root
screenshot root "$output/held-keys-escape.png"
! message_shown || fail "Escape held left the last message"
page_shown || fail "Escape held closed the track manager beneath the last message"
count_is 'SELECT COUNT(*) FROM TRACKS' 0 || fail "a track of the failing files was stored"

stop_program
echo "PASS"
