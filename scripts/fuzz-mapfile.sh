#!/usr/bin/env bash
# Builds the libFuzzer target over the map file reader with clang, AddressSanitizer
# and UBSan in build-fuzz/, seeds its corpus from the fixture writer and runs it.
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-600}
jobs=${FUZZ_JOBS:-1}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRELIN_FUZZ=ON -DOMBRELIN_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_mapfile mapsforge_fuzz_corpus

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
"$build/tests/mapsforge/reader/mapsforge_fuzz_corpus" "$corpus"

parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi
# Allocations above 64 MB or a single input running for 10 s count as findings.
exec "$build/tests/mapsforge/reader/fuzz_mapfile" "$corpus" "${parallel[@]}" \
  -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
