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
ctest --output-on-failure -j "$(nproc)" "$@"
