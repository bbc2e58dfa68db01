#!/usr/bin/env bash
# Installs what is missing, builds Ombrelin with its tests and runs them all
# through CTest. Extra arguments go to ctest (for example -L mapsforge).
#   OMBRELIN_SANITIZE=1      run the suite on an AddressSanitizer + UBSan build
#   OMBRELIN_STRESS=1        run the suite several times in a row while stress-ng
#                            keeps four times as many processes busy as there
#                            are cores, to bring out tests that depend on timing;
#                            stops at the first run that fails
#   OMBRELIN_STRESS_RUNS=N   how many runs the stress mode makes (default 5)
# On the busy machine of the stress mode every test may take five times its
# usual time limit: each of its processes gets about a fifth of a core.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
if [ "${OMBRELIN_STRESS:-0}" = 1 ]; then
  export OMBRELIN_TEST_TIME_FACTOR=5
else
  export OMBRELIN_TEST_TIME_FACTOR=1
fi
"$here/scripts/build.sh"

if [ "${OMBRELIN_SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-$here/build-asan}
else
  build=${BUILD_DIR:-$here/build}
fi
cd "$build"
mkdir -p Testing

runs=1
if [ "${OMBRELIN_STRESS:-0}" = 1 ]; then
  runs=${OMBRELIN_STRESS_RUNS:-5}
  stress-ng --cpu $((4 * $(nproc))) --quiet &
  stressor=$!
  trap 'kill "$stressor" 2>/dev/null; wait "$stressor" 2>/dev/null' EXIT
fi

status=0
for run in $(seq 1 "$runs"); do
  if [ "$runs" -gt 1 ]; then
    echo "Run $run of $runs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  fi
  started=$(date +%s)
  set +e
  ctest --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee Testing/last-run.log
  status=${PIPESTATUS[0]}
  set -e
  if [ "$runs" -gt 1 ]; then
    echo "Run $run of $runs: $([ "$status" = 0 ] && echo passed || echo failed) in $(($(date +%s) - started)) s," \
      "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  fi
  [ "$status" = 0 ] || break
done

echo
echo "Slowest tests of this run:"
"$here/scripts/slowest-tests.sh" Testing/last-run.log
exit "$status"
