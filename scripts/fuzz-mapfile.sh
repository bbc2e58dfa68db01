#!/usr/bin/env bash
# Builds the libFuzzer target over the map file reader with clang, AddressSanitizer
# and UBSan in build-fuzz/, seeds its corpus from the fixture writer and runs it.
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"

fuzz_build "$build" fuzz_mapfile mapsforge_fuzz_corpus
corpus=$build/fuzz-corpus
mkdir -p "$corpus"
"$build/tests/mapsforge/reader/mapsforge_fuzz_corpus" "$corpus"
fuzz_run "$build/tests/mapsforge/reader/fuzz_mapfile" "$corpus" "$build/fuzz-artifacts" 65536 "$@"
