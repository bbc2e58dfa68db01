#!/usr/bin/env bash
# The real program with a link on its command line, then a second start
# while it runs: that one hands its arguments to the running program, shows
# no window of its own and exits 0 within a second; the running program
# carries the arguments of both starts out.
#   second_start.sh PROGRAM [LIMIT_MS]
# LIMIT_MS (default 1000) is the longest the fastest of up to three second
# starts may take.
# Runs with a display (xvfb-run) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
limit=${2:-1000}

fail() {
  echo "FAIL: $*" >&2
  [ -f "$HOME/first.err" ] && cat "$HOME/first.err" >&2
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"

"$program" "mailto:on-the-command-line" >"$HOME/first.out" 2>"$HOME/first.err" &
first=$!
trap 'kill -KILL "$first" 2>/dev/null || true' EXIT
find_window 60 '^Ombrelin$' >/dev/null || fail "no window of the first start"

# logged TEXT: whether the first start has logged the line TEXT.
logged() {
  grep -qxF "$1" "$HOME/first.err"
}

# Its own argument waited for the interface and was followed: the scheme is
# unknown, which it says.
wait_for 30 "the first start to follow its own argument" logged 'Unkown scheme: mailto:on-the-command-line'

# The fastest of three starts counts, so that a moment of load on a busy
# machine does not decide; each hands over a link of its own.
elapsed=
for attempt in 1 2 3; do
  started=$(date +%s%N)
  status=0
  "$program" "mailto:handed-over-$attempt" >"$HOME/second.out" 2>"$HOME/second.err" || status=$?
  took=$((($(date +%s%N) - started) / 1000000))
  [ "$status" -eq 0 ] || { cat "$HOME/second.err" >&2; fail "the second start exited with $status"; }
  [ ! -s "$HOME/second.err" ] || { cat "$HOME/second.err" >&2; fail "the second start wrote to stderr"; }
  # The running program follows the handed-over link.
  wait_for 30 "the first start to follow the handed-over link" logged "Unkown scheme: mailto:handed-over-$attempt"
  if [ -z "$elapsed" ] || [ "$took" -lt "$elapsed" ]; then
    elapsed=$took
  fi
  if [ "$elapsed" -lt "$limit" ]; then
    break
  fi
done
[ "$elapsed" -lt "$limit" ] || fail "the second start took $elapsed ms"
[ "$(xdotool search --onlyvisible --name '^Ombrelin$' | wc -l)" -eq 1 ] || fail "more than one window"

kill -TERM "$first"
status=0
wait "$first" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "the first start exited with $status"
echo "second start handed over in $elapsed ms"
