#!/usr/bin/env bash
# A new user's first start fits the map rendering to the screen, once, while
# the program runs: at a device pixel ratio of 1 the texts of Mapsforge maps
# grow by half; at 2 (QT_SCALE_FACTOR=2, as a dense screen or the desktop's
# scaling gives) the Mapsforge user scale factor becomes 2 and both tile
# sizes 512. A later start, at whatever ratio, changes none of it.
#   first_start.sh PROGRAM
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
set -euo pipefail

program=$1
running=

fail() {
  echo "FAIL: $*" >&2
  [ -f "$HOME/stderr" ] && cat "$HOME/stderr" >&2
  [ -f "$settings" ] && cat "$settings" >&2
  exit 1
}
trap '[ -z "$running" ] || kill -KILL "$running" 2>/dev/null || true' EXIT

. "$(dirname "$0")/program_test_home.sh"

# stored KEY: the value of KEY in the settings store, empty when it has none.
stored() {
  sed -n "s/^$1=//p" "$settings"
}

# tuned: whether the store says that the first start is over.
tuned() {
  [ "$(stored firstStart)" = false ]
}

# run RATIO [COMMAND...]: starts the program at the device pixel ratio RATIO,
# waits for its window and then, when COMMAND is given, until COMMAND
# succeeds while the program runs; ends it with SIGTERM, which must end it
# with exit code 0.
run() {
  local ratio=$1
  shift
  QT_SCALE_FACTOR=$ratio "$program" >"$HOME/stdout" 2>"$HOME/stderr" &
  running=$!
  find_window "$busy_seconds" '^Ombrelin$' >/dev/null || fail "no window at the ratio $ratio"
  [ $# -eq 0 ] || wait_for "$busy_seconds" "the first start's tuning in the store at the ratio $ratio" "$@"
  kill -TERM "$running"
  await_exit "$busy_seconds" "$running" "the program after SIGTERM at the ratio $ratio"
  running=
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after SIGTERM at the ratio $ratio"
}

# expect WHEN KEY VALUE [KEY VALUE...]: the store holds each KEY with its VALUE.
expect() {
  local when=$1 key value
  shift
  while [ $# -gt 0 ]; do
    key=$1 value=$2
    shift 2
    [ "$(stored "$key")" = "$value" ] || fail "$when: $key is '$(stored "$key")', not '$value'"
  done
}

# first_and_later FIRST LATER KEY VALUE...: a first start at the ratio FIRST
# stores each KEY with its VALUE, and a later start at the ratio LATER keeps
# them all.
first_and_later() {
  local first=$1 later=$2
  shift 2
  run "$first" tuned
  expect "first start at $first" firstStart false "$@"
  run "$later"
  expect "later start at $later after one at $first" firstStart false "$@"
}

# An ordinary screen: larger Mapsforge texts, the sizes as they were.
first_and_later 1 2 mapsforgeTextScaleFactor 1.5 mapsforgeUserScaleFactor 1 tileSize 256 mapsforgeTileSize 256
# A new user on a dense screen: larger map elements and tiles, the texts as they were.
. "$(dirname "$0")/program_test_home.sh"
first_and_later 2 1 mapsforgeTextScaleFactor 1 mapsforgeUserScaleFactor 2 tileSize 512 mapsforgeTileSize 512
echo "PASS"
