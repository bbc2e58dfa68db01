#!/usr/bin/env bash
# Builds the libFuzzer target over the reader of the MapQuest elevation
# service's reply with clang, AddressSanitizer and UBSan in build-fuzz/,
# seeds its corpus with the documented replies and runs it:
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-terrain/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"

fuzz_build "$build" fuzz_elevationreply
corpus=$build/fuzz-corpus-terrain
mkdir -p "$corpus"
printf '%s' '{"info":{"statuscode":0,"messages":[]},"elevationProfile":[{"distance":0,"height":520},{"distance":1.2}]}' >"$corpus/heights"
printf '%s' '{"info":{"statuscode":403,"messages":["Key rejected. ","Try again."]}}' >"$corpus/failure"
printf '%s' '{"info":{"statuscode":602,"messages":[]},"elevationProfile":[{"height":1e300}]}' >"$corpus/code"
# Full stacks on allocation, so that the suppression of Qt's JSON reader
# (scripts/lsan-fuzz.supp) sees the reader, which Qt builds without frame pointers.
export ASAN_OPTIONS=${ASAN_OPTIONS:-fast_unwind_on_malloc=0}
fuzz_run "$build/tests/terrain/fuzz_elevationreply" "$corpus" "$build/fuzz-artifacts-terrain" 4096 "$@"
