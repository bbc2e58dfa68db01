#!/usr/bin/env bash
# Starts the real program as a user would, finds its window, ends it with a
# termination signal and checks what it left behind: exit code 0, the window
# geometry in the settings store, a sound database with its default content,
# and nothing of its own written to stderr. While its window shows, every
# thread of it runs at the normal priority: the process ends only once all
# its threads have, and one of a lower priority gets no time for many seconds
# on a busy machine, so that the end would overrun its time.
#   program_check.sh PROGRAM SQLITE3
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
sqlite3=$2

. "$(dirname "$0")/program_test_home.sh"

# low_priority_threads PID: the threads of PID that run below the normal
# priority (niced, or of the batch or idle policy), a line each.
low_priority_threads() {
  local task stat fields
  for task in /proc/"$1"/task/*; do
    stat=$(cat "$task/stat" 2>/dev/null) || continue
    # The fields after the thread's name, which may hold spaces and
    # parentheses: the state first, the nice value 17th, the policy 39th.
    read -r -a fields <<<"${stat##*) }"
    if [ "${fields[16]}" -gt 0 ] || [ "${fields[38]}" -ne 0 ]; then
      echo "$(cat "$task/comm" 2>/dev/null): nice ${fields[16]}, policy ${fields[38]}"
    fi
  done
}

# run_once SIGNAL: starts the program, waits for its window, sends SIGNAL.
run_once() {
  local signal=$1 out="$HOME/stdout-$1" err="$HOME/stderr-$1"
  "$program" >"$out" 2>"$err" &
  pid=$!
  if ! find_window "$busy_seconds" '^Ombrelin$' >/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    cat "$err" >&2
    fail "no visible window named Ombrelin"
  fi
  local low
  low=$(low_priority_threads "$pid")
  [ -z "$low" ] || fail "threads of the program run below the normal priority: $low"
  kill -s "$signal" "$pid"
  await_exit "$busy_seconds" "$pid" "the program after $signal"
  pid=""
  [ "$exit_code" -eq 0 ] || { cat "$err" >&2; fail "exit code $exit_code after $signal"; }
  # Choosing the default position source lets Qt's serial NMEA plugin probe
  # for a receiver first; it says so on stderr when none is attached. That
  # line is Qt's; nothing else may appear.
  grep -v -x -F 'serialnmea: No known GPS device found. Specify the COM port via QT_NMEA_SERIAL_PORT.' \
    "$err" >"$err.own" || true
  if [ -s "$err.own" ]; then
    cat "$err.own" >&2
    fail "the program wrote to stderr (after $signal)"
  fi
}

run_once TERM

[ -f "$settings" ] || fail "no settings store at $settings"
grep -q '^mainWindowSize=@Size(800 600)$' "$settings" || { cat "$settings" >&2; fail "window size not stored"; }
grep -q '^mainWindowMaximized=false$' "$settings" || fail "maximised state not stored"
grep -q '^mainWindowPosition=@Point(' "$settings" || fail "window position not stored"

[ -f "$database" ] || fail "no database at $database"
[ "$("$sqlite3" "$database" 'PRAGMA integrity_check')" = ok ] || fail "database integrity"
[ "$("$sqlite3" "$database" 'SELECT COUNT(*) FROM MAPS')" -eq 8 ] || fail "default maps missing"
[ "$("$sqlite3" "$database" "SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename = ':/osmarender/osmarender.xml'")" -eq 1 ] \
  || fail "built-in style missing"
[ "$("$sqlite3" "$database" 'SELECT COUNT(*) FROM GENERIC_CATEGORY')" -gt 0 ] || fail "default categories missing"

# A second start finds everything in place; SIGINT ends it the same way.
run_once INT
[ "$("$sqlite3" "$database" 'SELECT COUNT(*) FROM MAPS')" -eq 8 ] || fail "maps duplicated on the second start"
echo "PASS"
