#!/usr/bin/env bash
# Every mouse press of the tests goes through the one path that brings its
# target into view first and fails, naming the target, instead of pressing
# outside the window: in C++ tests the functions of QuickClicks.h, in the
# scripts that drive the real program the click_in function of
# program_test_home.sh. A press sent straight to window coordinates passes
# on a quiet machine and presses nothing on a busy one; so does a press that
# follows one whose effect was not waited for.
#   tests_click_in_view.sh TESTS_FOLDER
set -euo pipefail

folder=$1
found=()

# QTest's mouse functions and the event function under them, outside the one path.
while IFS= read -r line; do
  found+=("$line")
done < <(grep -rnE --include='*.cpp' --include='*.h' \
  'QTest::mouse(Click|DClick|Press|Release|Move|Event)|qt_handleMouseEvent' "$folder" \
  | grep -v '^[^:]*/support/QuickClicks\.h:' || true)

# xdotool's clicks, presses and wheel turns, outside click_in. And a click or
# a key whose first wait is for the window at rest alone: a busy program draws
# nothing for seconds, and a screen at rest before it has answered is no sign
# of what the press brings; the state it brings is waited for first.
scripts=0
for script in "$folder"/*/*.sh; do
  grep -q 'xdotool' "$script" || continue
  scripts=$((scripts + 1))
  while IFS= read -r line; do
    found+=("$script:$line")
  done < <(awk '
    /^click_in\(\) *\{/ { inside = 1 }
    inside && /^\}/ { inside = 0; next }
    !inside && !/^ *#/ && /xdotool[^#]*[ ](click|mousedown|mouseup)( |$)/ { print FNR ": " $0 }
  ' "$script")
  while IFS= read -r line; do
    found+=("$script:$line (the window waited for at rest before what the press brings)")
  done < <(awk '
    /^ *(click_at|click_in|double_click_at|click|scroll_down|hold|xdotool key) / { pressed = FNR; next }
    /wait_for/ && pressed { if ($0 ~ /wait_for [^ ]+ "[^"]*" settled /) print FNR ": " $0; pressed = 0 }
  ' "$script")
done

[ "$scripts" -gt 0 ] || { echo "FAIL: no script with xdotool found in $folder" >&2; exit 1; }
if [ "${#found[@]}" -gt 0 ]; then
  echo "FAIL: presses that do not go through the one path (QuickClicks.h, click_in) or whose effect is not waited for:" >&2
  printf '  %s\n' "${found[@]}" >&2
  exit 1
fi
echo "PASS: every press of the tests and of $scripts scripts goes through the one path"
