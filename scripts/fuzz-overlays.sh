#!/usr/bin/env bash
# Builds the libFuzzer target of the overlay database reader with clang,
# AddressSanitizer and UBSan in build-fuzz/, seeds its corpus with the test
# overlay databases (hostile ones included) and runs it:
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-overlays/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"

fuzz_build "$build" fuzz_overlaydatabase overlay_fixtures
corpus=$build/fuzz-corpus-overlays
mkdir -p "$corpus"
cp "$build"/tests/overlays/fixtures/*.overlaydb "$corpus"/
fuzz_run "$build/tests/overlays/fuzz_overlaydatabase" "$corpus" "$build/fuzz-artifacts-overlays" 4096 "$@"
