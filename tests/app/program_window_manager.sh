# Sourced, after program_test_home.sh, by the tests that run the real program
# under a real window manager: starts openbox, waits until it manages the
# screen and ends it with the script, together with the program whose
# process id the script keeps in pid. Then geometry, to read a window's place.
pid=""
openbox --sm-disable >"$HOME/openbox.log" 2>&1 &
wm=$!
trap 'kill -KILL $pid $wm 2>/dev/null || true' EXIT

# wm_running: whether a window manager announces itself on the root window.
wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_for "$busy_seconds" "openbox to manage the screen" wm_running

# geometry WINDOW KEY: the value of the line KEY (a pattern) of xwininfo's report on WINDOW.
geometry() {
  xwininfo -id "$1" | awk -v key="$2" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'
}
