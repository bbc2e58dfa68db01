#!/usr/bin/env bash
# Every wait of the test scripts grows with the test time factor, as CTest's
# time limits do, so that the scripts pass on a machine kept busy on purpose
# (the stress mode of scripts/test.sh) and still end at once on a fault:
#  - no script waits a number of seconds of its own: each wait (wait_for,
#    find_window, await_exit, a deadline on SECONDS, timeout, curl's
#    --max-time, a sleep of whole seconds, a poll counted by seq) is given
#    busy_seconds of tests/support/busy_seconds.sh or a share of it; a pause
#    of a fraction of a second (a poll's pace, a key held) is no wait;
#  - busy_seconds is 60 s times the factor, and a factor that is not a whole
#    number from 1 fails the test that is given it, naming it;
#  - CMake hands the factor of its build to every test run on a display of
#    its own (cmake/run-with-xvfb.sh), as are all that drive the program.
#   script_waits_scale.sh TESTS_FOLDER BUILD_DIR TIME_FACTOR [SCRIPT...]
# with more scripts to walk (the one that starts Xvfb).
set -euo pipefail

folder=$1
build=$2
factor=$3
shift 3
found=()

# Waits of a fixed number of seconds, and polls of a fixed count.
scripts=0
for script in "$folder"/*/*.sh "$@"; do
  # This walk names the waits in its patterns, and waits for nothing.
  [ "$script" -ef "$0" ] && continue
  scripts=$((scripts + 1))
  while IFS= read -r line; do
    found+=("$script:$line")
  done < <(awk '
    /^ *#/ { next }
    /(^|[^[:alnum:]_])(wait_for|find_window|await_exit) +"?[0-9]/ \
      || /SECONDS *\+ *[0-9]/ \
      || /(^|[^.[:alnum:]_-])timeout +(-[a-z] +[^ ]+ +)*"?[0-9]/ \
      || /--max-time +"?[0-9]/ \
      || /(^|[^[:alnum:]_])sleep +[0-9]+([^.0-9]|$)/ { print FNR ": " $0 " (a wait of fixed seconds)"; next }
    /for +[[:alnum:]_]+ +in +\$\(seq( +1)? +[0-9]+\)/ { poll = FNR ": " $0; next }
    poll && /(^|[^[:alnum:]_])sleep / { print poll " (a poll of a fixed count)"; poll = ""; next }
    poll && /^ *done/ { poll = "" }
    /(^|[^[:alnum:]_])busy_seconds=/ && FILENAME !~ /\/support\/busy_seconds\.sh$/ {
      print FNR ": " $0 " (busy_seconds set outside busy_seconds.sh)"
    }
  ' "$script")
done
[ "$scripts" -gt 1 ] || { echo "FAIL: no script found in $folder" >&2; exit 1; }

# busy_seconds for a factor, or what the helper says of a wrong one.
seconds_for() {
  (
    if [ "$1" = unset ]; then unset OMBRELIN_TEST_TIME_FACTOR; else export OMBRELIN_TEST_TIME_FACTOR=$1; fi
    . "$folder/support/busy_seconds.sh"
    echo "$busy_seconds"
  ) 2>&1
}
while read -r given expected; do
  got=$(seconds_for "$given") || true
  case $expected in
    fails) [[ $got == FAIL:*"$given"* ]] || found+=("the factor '$given' gave '$got', not a failure naming it") ;;
    *) [ "$got" = "$expected" ] || found+=("the factor '$given' gave '$got' s, not $expected") ;;
  esac
done <<'CASES'
unset 60
1 60
5 300
12 720
0 fails
-1 fails
1.5 fails
5x fails
007 fails
99999 fails
CASES

# The factor in the environment of each test run on a display of its own.
tests=$(ctest --test-dir "$build" --show-only=json-v1 2>/dev/null | python3 -c '
import json, sys
factor = sys.argv[1]
for test in json.load(sys.stdin)["tests"]:
    if not test.get("command", [""])[0].endswith("/run-with-xvfb.sh"):
        continue
    environment = next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"), [])
    ok = "OMBRELIN_TEST_TIME_FACTOR=" + factor in environment
    print(("ok " if ok else "missing ") + test["name"])
' "$factor") || { echo "FAIL: ctest does not list the tests of $build" >&2; exit 1; }
while read -r state name; do
  [ "$state" = ok ] || found+=("$name runs on a display of its own without the time factor $factor in its environment")
done <<<"$tests"
[ "$(grep -c ' app_' <<<"$tests")" -gt 10 ] || found+=("fewer than 10 script tests of the app listed: $tests")

if [ "${#found[@]}" -gt 0 ]; then
  echo "FAIL: waits of the test scripts that do not grow with the time factor:" >&2
  printf '  %s\n' "${found[@]}" >&2
  exit 1
fi
echo "PASS: the waits of $scripts scripts and of $(grep -c '^ok' <<<"$tests") tests on a display of their own grow with the time factor $factor"
