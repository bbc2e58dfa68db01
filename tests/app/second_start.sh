#!/usr/bin/env bash
# A second start of the real program while the first runs: it hands its
# arguments to the running program, shows no window of its own and exits 0
# within a second; the running program carries the arguments out.
#   second_start.sh PROGRAM
# Runs with a display (xvfb-run) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1

fail() {
  echo "FAIL: $*" >&2
  [ -f "$HOME/first.err" ] && cat "$HOME/first.err" >&2
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"

"$program" >"$HOME/first.out" 2>"$HOME/first.err" &
first=$!
trap 'kill -KILL "$first" 2>/dev/null || true' EXIT
timeout 60 xdotool search --sync --onlyvisible --name '^Ombrelin$' >/dev/null || fail "no window of the first start"

started=$(date +%s%N)
status=0
"$program" "mailto:handed-over" >"$HOME/second.out" 2>"$HOME/second.err" || status=$?
elapsed=$((($(date +%s%N) - started) / 1000000))
[ "$status" -eq 0 ] || { cat "$HOME/second.err" >&2; fail "the second start exited with $status"; }
[ "$elapsed" -lt 1000 ] || fail "the second start took $elapsed ms"
[ ! -s "$HOME/second.err" ] || { cat "$HOME/second.err" >&2; fail "the second start wrote to stderr"; }

# The running program follows the link: the scheme is unknown, which it says.
for _ in $(seq 50); do
  grep -q '^Unkown scheme: mailto:handed-over$' "$HOME/first.err" && break
  sleep 0.1
done
grep -q '^Unkown scheme: mailto:handed-over$' "$HOME/first.err" || fail "the first start did not get the link"
[ "$(xdotool search --onlyvisible --name '^Ombrelin$' | wc -l)" -eq 1 ] || fail "more than one window"

kill -TERM "$first"
status=0
wait "$first" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "the first start exited with $status"
echo "second start handed over in $elapsed ms"
