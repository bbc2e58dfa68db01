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
seconds=${FUZZ_SECONDS:-600}
jobs=${FUZZ_JOBS:-1}
target=${1:-}
case "$target" in
  mapfile) fuzzer=tests/mapsforge/reader/fuzz_mapfile; seeder=tests/mapsforge/reader/mapsforge_fuzz_corpus ;;
  theme) fuzzer=tests/mapsforge/renderer/fuzz_theme; seeder=tests/mapsforge/renderer/mapsforge_theme_corpus ;;
  *) echo "usage: $0 mapfile|theme [fuzzer arguments]" >&2; exit 2 ;;
esac
shift

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRELIN_FUZZ=ON -DOMBRELIN_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "$(basename "$fuzzer")" "$(basename "$seeder")"

corpus=$build/fuzz-corpus-$target
artifacts=$build/fuzz-artifacts-$target
mkdir -p "$corpus" "$artifacts"
"$build/$seeder" "$corpus"

# The targets write their inputs to files in memory; the folder goes when fuzzing ends, however it ends.
OMBRELIN_FUZZ_TMP=$(mktemp -d /dev/shm/ombrelin-fuzz.XXXXXX)
export OMBRELIN_FUZZ_TMP
trap 'rm -rf "$OMBRELIN_FUZZ_TMP"' EXIT
# Qt's offscreen platform and fontconfig keep what they made to the end; nothing else may leak.
export LSAN_OPTIONS=suppressions=$here/scripts/lsan-fuzz.supp:print_suppressions=0

parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi
# Inputs may grow to the largest seed (at least 64 KB). Allocations above 64 MB
# or a single input running for 10 s count as findings.
largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
max_len=$(( largest > 65536 ? largest : 65536 ))
"$build/$fuzzer" "$corpus" "${parallel[@]}" \
  -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 \
  -max_len="$max_len" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
