#!/usr/bin/env bash
# Runs a command on a display of its own: a private Xvfb that picks a free
# display number itself (-displayfd), so tests started at the same time never
# race for one as `xvfb-run -a` can. The server ends with the command.
#   run-with-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
# The server's start is waited for as long as each wait of the tests.
. "$(dirname "$0")/../tests/support/busy_seconds.sh"

numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberfile" 2>/dev/null &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$numberfile"
}
trap cleanup EXIT

for _ in $(seq 1 $((20 * busy_seconds))); do
  [ -s "$numberfile" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb failed to start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$numberfile" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$numberfile")"

status=0
"$@" || status=$?
exit "$status"
