#!/usr/bin/env bash
# The real program with a link on its command line, then a second start
# while it runs: that one hands its arguments to the running program, shows
# no window of its own and exits 0 within a second; the running program
# carries the arguments of both starts out.
#   second_start.sh PROGRAM [LIMIT_MS]
# LIMIT_MS (default 1000) is the longest the fastest of up to three second
# starts may take on a machine with a core to spare; on a busy one the limit
# stretches with the machine's slowdown (see slowdown below).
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
window=$(find_window "$busy_seconds" '^Ombrelin$') || fail "no window of the first start"

# logged TEXT: whether the first start has logged the line TEXT.
logged() {
  grep -qxF "$1" "$HOME/first.err"
}

# Its own argument waited for the interface and was followed: the scheme is
# unknown, which it says.
wait_for "$busy_seconds" "the first start to follow its own argument" logged 'Unkown scheme: mailto:on-the-command-line'
# The hand-over is timed with the first start at rest: until its window is
# drawn it answers nothing, and on a busy machine its first frame can take
# seconds.
at_rest() { drawn "$window" && settled "$window"; }
wait_for "$busy_seconds" "the first start's window drawn and at rest" at_rest

# slowdown: how many times longer than its own processor time a short busy
# loop runs now, in thousandths: about 1000 with a core to spare, more the
# smaller the share of a core a process gets on a busy machine. A busy
# machine slows the hand-over as much; a start that waits for something
# stays slow with a core to spare too.
slowdown() {
  local TIMEFORMAT='%R %U %S' measured
  measured=$({ time sh -c 'i=0; while [ $i -lt 100000 ]; do i=$((i + 1)); done'; } 2>&1)
  awk -v measured="$measured" 'BEGIN {
    split(measured, t, " ")
    ratio = t[2] + t[3] > 0 ? t[1] / (t[2] + t[3]) : 1
    if (ratio < 1)
      ratio = 1
    printf "%d\n", 1000 * ratio
  }'
}

# The fastest of three starts counts, measured at the machine's speed of the
# moment, so that load on a busy machine does not decide; each hands over a
# link of its own.
elapsed=
for attempt in 1 2 3; do
  factor=$(slowdown)
  started=$(date +%s%N)
  status=0
  "$program" "mailto:handed-over-$attempt" >"$HOME/second.out" 2>"$HOME/second.err" || status=$?
  took=$((($(date +%s%N) - started) / 1000000))
  # At the speed of a machine with a core to spare.
  took=$((took * 1000 / factor))
  [ "$status" -eq 0 ] || { cat "$HOME/second.err" >&2; fail "the second start exited with $status"; }
  [ ! -s "$HOME/second.err" ] || { cat "$HOME/second.err" >&2; fail "the second start wrote to stderr"; }
  # The running program follows the handed-over link.
  wait_for "$busy_seconds" "the first start to follow the handed-over link" logged "Unkown scheme: mailto:handed-over-$attempt"
  if [ -z "$elapsed" ] || [ "$took" -lt "$elapsed" ]; then
    elapsed=$took
  fi
  if [ "$elapsed" -lt "$limit" ]; then
    break
  fi
done
[ "$elapsed" -lt "$limit" ] || fail "the second start took $elapsed ms at the speed of a machine with a core to spare"
[ "$(xdotool search --onlyvisible --name '^Ombrelin$' | wc -l)" -eq 1 ] || fail "more than one window"

kill -TERM "$first"
await_exit "$busy_seconds" "$first" "the first start after SIGTERM"
trap - EXIT
[ "$exit_code" -eq 0 ] || fail "the first start exited with $exit_code"
echo "second start handed over in $elapsed ms at the speed of a machine with a core to spare"
