#!/usr/bin/env bash
# Configures and builds Ombrelin into a build folder (default: build/), first
# laying Qt Location's private headers into third_party/ when they are missing
# (a fresh clone has none; scripts/fetch-qtlocation-private.sh).
#   BUILD_DIR=...           where to build
#   OMBRELIN_SANITIZE=1     build with AddressSanitizer and UBSan (default folder build-asan/)
#   OMBRELIN_TEST_TIME_FACTOR=N  let every test take N times its usual time limit
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
sanitize=${OMBRELIN_SANITIZE:-0}
if [ "$sanitize" = 1 ]; then
  build=${BUILD_DIR:-$here/build-asan}
  extra=(-DOMBRELIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  build=${BUILD_DIR:-$here/build}
  extra=()
fi

# Quick when the headers of the installed Qt Location are there already.
"$here/scripts/fetch-qtlocation-private.sh"

cmake -S "$here" -B "$build" -G Ninja "${extra[@]}" \
  -DOMBRELIN_TEST_TIME_FACTOR="${OMBRELIN_TEST_TIME_FACTOR:-1}" >/dev/null
cmake --build "$build"
