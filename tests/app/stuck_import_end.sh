#!/usr/bin/env bash
# The real program and a file whose queries never end: started with an
# MBTiles file whose tiles are an endless view, it imports it; ended by
# SIGTERM while the import reads the file, it gives the import the end's
# time, names it for the next start as still running, ends the read and exits
# with 0 within the end's 30 s of the signal, and the next start opens its
# window. A start while the running
# program does not answer (stopped) names the process that blocks it and
# exits 1; once that program has gone, a start works again.
#   stuck_import_end.sh PROGRAM HELPER
# HELPER is process_lifetime_helper, which writes the endless file.
# Runs with a display (xvfb-run) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
helper=$2

fail() {
  echo "FAIL: $*" >&2
  for log in "$HOME"/*.err; do
    [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

. "$(dirname "$0")/program_test_home.sh"

# pooled_ticks PID: the processor time (clock ticks) of the pool threads of PID.
pooled_ticks() {
  local total=0 task stat
  for task in /proc/"$1"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = "Thread (pooled)" ] || continue
    stat=$(cat "$task/stat" 2>/dev/null) || continue
    # After the name in parentheses: the state, then utime and stime as the 12th and 13th field.
    set -- ${stat##*) }
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}

# start_program NAME [ARGUMENTS]: starts the program in the background, its
# output in NAME.out and NAME.err, and waits for its window.
start_program() {
  local name=$1
  shift
  "$program" "$@" >"$HOME/$name.out" 2>"$HOME/$name.err" &
  started=$!
  find_window "$busy_seconds" '^Ombrelin$' >/dev/null || { kill -KILL "$started"; fail "no window of the $name start"; }
  shown=$(date +%s%N)
}

# start_and_end NAME: a start that opens its window and ends with 0 on SIGTERM.
start_and_end() {
  start_program "$1"
  local pid=$started
  trap 'kill -KILL "$started" 2>/dev/null || true' EXIT
  kill -TERM "$pid"
  await_exit "$busy_seconds" "$pid" "the $1 start after SIGTERM"
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code of the $1 start"
}

endless="$HOME/endless.mbtiles"
"$helper" write-endless "$endless"

# 1. Ended while the import reads the endless file.
start_program importing "$endless"
first=$started
trap 'kill -KILL "$first" 2>/dev/null || true' EXIT
baseline=$(pooled_ticks "$first")
# import_working: whether the pool threads of the first start have worked on
# the file for 30 clock ticks since the baseline; a start that has ended
# never will.
import_working() {
  kill -0 "$first" 2>/dev/null || fail "the program ended before its import worked on the file"
  [ $(($(pooled_ticks "$first") - baseline)) -ge 30 ]
}
wait_for "$busy_seconds" "the import to work on the file" import_working
signalled=$(date +%s%N)
kill -TERM "$first"
# The end gives work under way its own time (about 30 s) to finish, then
# ends the import's read: the program does not hang on a file that never ends.
await_exit "$busy_seconds" "$first" "the program after SIGTERM during the import"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code after SIGTERM during the import"
took=$((($(date +%s%N) - signalled) / 1000000))
echo "ended $took ms after SIGTERM during the import"
[ "$took" -le 30000 ] || fail "the end took $took ms, more than its own 30 s"
# It gave the import under way the end's time before it gave up on it (the
# writes' part of it), unless the import's endless query met its own limit of
# 30 s first, counted from after the window showed.
own_limit=$((30000 - (signalled - shown) / 1000000))
least=$((own_limit < 25000 ? own_limit - 1000 : 24000))
[ "$took" -ge "$least" ] || fail "the end took only $took ms: it did not wait for the import under way"
# An import still running when the end gave up on it is named for the next
# start, as still running when the program ended.
if [ "$own_limit" -gt 27500 ]; then
  python3 - "$HOME/Documents/Ombrelin/maindb.sqlite-unstored" <<'NAMED' \
    || fail "the end did not keep a note of the import it gave up on for the next start"
import sys
try:
    kept = open(sys.argv[1], 'rb').read()
except OSError:
    sys.exit(1)
sys.exit(0 if 'Importing map'.encode('utf-16-be') in kept else 1)
NAMED
fi
# The import's read was ended, so that the teardown ran whole: nothing was left behind.
if grep -q 'Background work did not end' "$HOME/importing.err"; then
  fail "the import was left behind instead of ended"
fi

# 2. The next start is not locked out.
start_and_end next

# 3. A program that does not answer is named; when it has gone, starts work again.
start_program silent
silent=$started
trap 'kill -KILL "$silent" 2>/dev/null || true' EXIT
kill -STOP "$silent"
status=0
"$program" >"$HOME/blocked.out" 2>"$HOME/blocked.err" || status=$?
[ "$status" -eq 1 ] || fail "the blocked start exited with $status"
grep -qxF "Ombrelin is running already (process $silent) but does not answer." "$HOME/blocked.err" \
  || fail "the blocked start did not name process $silent"
kill -KILL "$silent"
wait "$silent" || true
start_and_end after
trap - EXIT
echo "PASS"
