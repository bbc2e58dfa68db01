#!/usr/bin/env bash
# Each test of the main window brings the window to the state its functions
# start from (bringToKnownState in its init()), so that a function that
# fails with a page, a menu or a dialog open fails alone.
#   window_tests_start_known.sh TESTS_FOLDER
set -euo pipefail

folder=$1
checked=0
missing=()
for source in "$folder"/tst_*.cpp; do
  grep -Eq '#include "(MainWindowTestSupport|LibraryPageTestSupport)\.h"' "$source" || continue
  checked=$((checked + 1))
  # init() on one line or in a body of its own, calling the helper.
  if ! awk '/void [A-Za-z:]*init\(\)/ { inside = 1 } inside && /bringToKnownState\(/ { found = 1 } inside && /^ *}|\{ *bringToKnownState.*\}/ { if (found) exit 0; inside = 0 } END { exit !found }' "$source"; then
    missing+=("$(basename "$source")")
  fi
done
[ "$checked" -gt 0 ] || { echo "FAIL: no window test found in $folder" >&2; exit 1; }
if [ "${#missing[@]}" -gt 0 ]; then
  echo "FAIL: window tests whose init() does not call bringToKnownState: ${missing[*]}" >&2
  exit 1
fi
echo "PASS: $checked window tests start from the known window"
