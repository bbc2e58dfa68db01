#!/usr/bin/env bash
# Configures and builds Ombrelin into a build folder (default: build/).
#   BUILD_DIR=...           where to build
#   OMBRELIN_SANITIZE=1     build with AddressSanitizer and UBSan (default folder build-asan/)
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

cmake -S "$here" -B "$build" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$build"
