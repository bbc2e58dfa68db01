#!/usr/bin/env bash
# Installs what is missing, builds Ombrelin with its tests and runs them all
# through CTest. Extra arguments go to ctest (for example -L mapsforge).
#   OMBRELIN_SANITIZE=1   run the suite on an AddressSanitizer + UBSan build
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

if [ "${OMBRELIN_SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-$here/build-asan}
else
  build=${BUILD_DIR:-$here/build}
fi
cd "$build"
mkdir -p Testing
set +e
ctest --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee Testing/last-run.log
status=${PIPESTATUS[0]}
set -e

# The slowest tests of this run, so that a test growing slow is seen.
echo
echo "Slowest tests of this run:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' Testing/last-run.log \
  | sort -rn | head -n 15 | awk '{ printf "  %8.1f s  %s\n", $1, $2 }'
exit "$status"
