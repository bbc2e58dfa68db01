#!/usr/bin/env bash
# Builds the Bluetooth sensor thread test with ThreadSanitizer (default folder
# build-tsan/) and runs it: scripted devices notifying at a high rate while
# positions are recorded and the manager is switched, stopped and destroyed.
# Only the positioning code and its tests are instrumented (the sensor
# thread runs nothing else); Qt and the other libraries are not, so the data
# that Qt's queued calls and QMutex hand between threads is still reported.
# Extra arguments go to ctest (for example --repeat until-fail:10).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-tsan}

cmake -S "$here" -B "$build" -G Ninja -DOMBRELIN_TSAN=ON -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target tst_bluetoothsensorthread
ctest --test-dir "$build" -R '^tst_bluetoothsensorthread$' --output-on-failure "$@"
