# Sourced by the tests that start the real program: a fresh HOME of their own
# with a private runtime folder, and map layers that stay empty (the default
# map is an online one, beyond this machine).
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
