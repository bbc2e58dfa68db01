#!/usr/bin/env bash
# Builds a libFuzzer target of the downloads with clang, AddressSanitizer and
# UBSan in build-fuzz/, seeds its corpus and runs it:
#   scripts/fuzz-downloads.sh zip        the zip extractor (default), seeded with
#                                        the test archives, hostile ones included
#   scripts/fuzz-downloads.sh polyline   the polyline decoder
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-<target>/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-600}
jobs=${FUZZ_JOBS:-1}
which=${1:-zip}
[ $# -gt 0 ] && shift

case "$which" in
  zip) target=fuzz_zipextractor ;;
  polyline) target=fuzz_polyline ;;
  *) echo "usage: $0 [zip|polyline] [fuzzer arguments...]" >&2; exit 2 ;;
esac

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRELIN_FUZZ=ON -DOMBRELIN_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "$target"

corpus=$build/fuzz-corpus-$which
artifacts=$build/fuzz-artifacts-$which
mkdir -p "$corpus" "$artifacts"
if [ "$which" = zip ]; then
  OMBRELIN_ZIP_MANY=40 python3 "$here/tests/downloads/make_zip_fixtures.py" "$corpus"
else
  # Six-decimal polylines: a three-point route, a padded value, a point off the map.
  printf '%s' '_izlhA~rlgdF_{geC~ywl@_kwzCn`{nI' >"$corpus/route"
  printf '%s' 'a_____?A' >"$corpus/padded"
  printf '%s' '_{ietD_sdpH~rdpH?' >"$corpus/offmap"
fi

parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi
# Allocations above 64 MB or a single input running for 10 s count as findings.
exec "$build/tests/downloads/$target" "$corpus" "${parallel[@]}" \
  -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 \
  -max_len=16384 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
