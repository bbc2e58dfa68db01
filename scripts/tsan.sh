#!/usr/bin/env bash
# Runs the threaded parts under ThreadSanitizer: builds (default) build-tsan/
# with all of our code instrumented (-DOMBRELIN_TSAN=ON) and runs
#   tst_bluetoothsensorthread  scripted sensors notifying at a high rate while
#                              positions are recorded and the manager is
#                              switched, stopped and destroyed;
#   tst_backgroundqueue        the upload queue's worker sending while the GUI
#                              thread schedules, stops and restarts it;
#   tst_overlaystress          overlay passes on the pool while the GUI thread
#                              moves the view, unloads, reloads and deletes sources;
# against QtCore, QtNetwork and QtConcurrent built with ThreadSanitizer
# (scripts/build-tsan-qt.sh, a long build the first time), so that Qt's own
# locks and queued calls are seen as the hand-overs they are. Before the run
# it checks that the tests load those libraries. Any report fails the test;
# scripts/tsan.supp lists the few that are understood and not ours.
#   TESTS='regex'   other tests to run (a ctest -R expression)
# Extra arguments go to ctest (for example --repeat until-fail:10).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-tsan}
qt=${QT_TSAN_DIR:-$HOME/.cache/ombrelin/qt-tsan}/lib
tests=(tst_bluetoothsensorthread tst_backgroundqueue tst_overlaystress)
pattern=${TESTS:-^($(IFS='|'; echo "${tests[*]}"))\$}

QT_TSAN_DIR=${qt%/lib} "$here/scripts/build-tsan-qt.sh"
cmake -S "$here" -B "$build" -G Ninja -DOMBRELIN_TSAN=ON -DOMBRELIN_TSAN_QT="$qt" \
  -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
targets=$(ctest --test-dir "$build" -N -R "$pattern" | sed -n 's/^ *Test *#[0-9]*: //p')
# shellcheck disable=SC2086
cmake --build "$build" -j"${BUILD_JOBS:-3}" --target $targets

# A test that silently loaded Debian's QtCore would report Qt's hand-overs
# as races, or, worse, nothing of Qt at all.
for target in $targets; do
  program=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -1)
  loaded=$(LD_LIBRARY_PATH=$qt ldd "$program" | awk '/libQt5Core.so/ {print $3}')
  if [ "$(readlink -f "$loaded")" != "$(readlink -f "$qt/libQt5Core.so.5")" ]; then
    echo "$target loads $loaded, not the instrumented QtCore of $qt" >&2
    exit 1
  fi
done
echo "The tests load the instrumented QtCore of $qt"

ctest --test-dir "$build" -R "$pattern" --output-on-failure "$@"
