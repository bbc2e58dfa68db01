#!/usr/bin/env bash
# Builds one libFuzzer target of the vector map engine with clang, AddressSanitizer
# and UBSan in build-fuzz/, seeds its corpus from our own writers and runs it:
#   scripts/fuzz.sh mapfile   the map file reader, reading tiles at every zoom level
#   scripts/fuzz.sh theme     the render theme parser and one rendered tile
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Findings land in build-fuzz/fuzz-artifacts-TARGET/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"
target=${1:-}
case "$target" in
  mapfile) fuzzer=tests/mapsforge/reader/fuzz_mapfile; seeder=tests/mapsforge/reader/mapsforge_fuzz_corpus ;;
  theme) fuzzer=tests/mapsforge/renderer/fuzz_theme; seeder=tests/mapsforge/renderer/mapsforge_theme_corpus ;;
  *) echo "usage: $0 mapfile|theme [fuzzer arguments]" >&2; exit 2 ;;
esac
shift

fuzz_build "$build" "$(basename "$fuzzer")" "$(basename "$seeder")"
corpus=$build/fuzz-corpus-$target
mkdir -p "$corpus"
"$build/$seeder" "$corpus"
fuzz_run "$build/$fuzzer" "$corpus" "$build/fuzz-artifacts-$target" 65536 "$@"
