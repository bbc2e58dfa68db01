#!/usr/bin/env bash
# A failing test ends at once and names its fault, instead of hanging until
# CTest's limit, which names nothing, or aborting with what came after it:
#  - every picture the scripts that drive the real program take goes through
#    grab of program_test_home.sh, bounded in time: ImageMagick's import
#    does not fail for a window that has gone, it waits for a click;
#  - every xdotool call that waits for the X server (--sync) is bounded by
#    timeout: the window it waits for may never come;
#  - every thread a C++ test starts is a JoiningThread: a failed check
#    returns from the test function, and a std::thread still running then
#    aborts the whole test program, so its later functions never run.
#   tests_end_at_once.sh TESTS_FOLDER
set -euo pipefail

folder=$1
found=()

# ImageMagick's import (its options begin with a dash, Python's import has none) outside grab().
scripts=0
for script in "$folder"/*/*.sh; do
  scripts=$((scripts + 1))
  while IFS= read -r line; do
    found+=("$script:$line (a picture not taken through grab)")
  done < <(awk '
    /^grab\(\) *\{/ { inside = 1 }
    inside && /^\}/ { inside = 0; next }
    !inside && !/^ *#/ && /(^|[^[:alnum:]_.])import[[:space:]]+-/ { print FNR ": " $0 }
  ' "$script")
  while IFS= read -r line; do
    found+=("$script:$line (a wait of xdotool without timeout)")
  done < <(awk '
    !/^ *#/ && /xdotool[^#]*--sync/ && !/timeout[^#]*xdotool/ { print FNR ": " $0 }
  ' "$script")
done

# std::thread outside the one class that joins it.
threads=0
while IFS= read -r line; do
  threads=$((threads + 1))
  case $line in
    */support/JoiningThread.h:*) ;;
    *) found+=("$line (a thread not joined when a check fails)") ;;
  esac
done < <(grep -rnE --include='*.cpp' --include='*.h' 'std::thread\b' "$folder" || true)

[ "$scripts" -gt 0 ] || { echo "FAIL: no script found in $folder" >&2; exit 1; }
[ "$threads" -gt 0 ] || { echo "FAIL: JoiningThread not found in $folder/support" >&2; exit 1; }
if [ "${#found[@]}" -gt 0 ]; then
  echo "FAIL: what can keep a failing test from ending at once:" >&2
  printf '  %s\n' "${found[@]}" >&2
  exit 1
fi
echo "PASS: the pictures and waits of $scripts scripts are bounded, and every thread of the tests is joined"
