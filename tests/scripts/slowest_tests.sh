#!/usr/bin/env bash
# The summary of the slowest tests of a run far longer than a pipe holds:
# it succeeds, reads every line (passed and failed tests alike) and prints
# the fifteen slowest, the slowest first.
#   slowest_tests.sh SCRIPT
set -euo pipefail

script=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# 20,000 tests of under 900 s; the slowest of all, near the end, failed.
awk 'BEGIN {
  n = 20000
  for (i = 1; i <= n; i++) {
    if (i == 19999)
      printf "%6d/%d Test #%d: test_%d ......***Failed  950.50 sec\n", i, n, i, i
    else
      printf "%6d/%d Test #%d: test_%d ......   Passed  %d.%02d sec\n", i, n, i, i, i % 899, i % 100
  }
}' >"$log"

status=0
summary=$("$script" "$log") || status=$?
[ "$status" -eq 0 ] || fail "the summary ended with exit code $status"
[ "$(printf '%s\n' "$summary" | wc -l)" -eq 15 ] || fail "not 15 lines: $summary"
first=$(printf '%s\n' "$summary" | head -n 1)
[ "$(echo $first)" = "950.5 s test_19999" ] || fail "the slowest is not first: $first"
printf '%s\n' "$summary" | awk 'NR > 1 && $1 > previous { bad = 1 } { previous = $1 } END { exit bad }' \
  || fail "not the slowest first: $summary"
echo PASS
