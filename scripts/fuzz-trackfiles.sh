#!/usr/bin/env bash
# Builds the libFuzzer targets over the GPX and KML readers and writers with
# clang, AddressSanitizer and UBSan in build-fuzz/, seeds their corpora from the
# test fixtures, gpsbabel's conversions of them and our own writers, and runs
# them one after the other with the formats' dictionary.
#   scripts/fuzz-trackfiles.sh [gpx|kml]   one format; both when none is named
#   FUZZ_SECONDS=600   how long to fuzz each format (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-600}
jobs=${FUZZ_JOBS:-1}
formats=(gpx kml)
if [ $# -gt 0 ] && { [ "$1" = gpx ] || [ "$1" = kml ]; }; then
  formats=("$1")
  shift
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRELIN_FUZZ=ON -DOMBRELIN_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
targets=(track_fuzz_corpus)
for format in "${formats[@]}"; do
  targets+=("fuzz_${format}reader")
done
cmake --build "$build" --target "${targets[@]}"

corpus=$build/fuzz-corpus-tracks
artifacts=$build/fuzz-artifacts
fixtures=$here/tests/tracks/data
mkdir -p "$corpus" "$artifacts"
"$build/tests/tracks/track_fuzz_corpus" "$corpus"
cp "$fixtures"/*.gpx "$corpus/gpx/"
for fixture in "$fixtures"/*.gpx; do
  name=$(basename "$fixture" .gpx)
  gpsbabel -w -r -t -i gpx -f "$fixture" -o gpx -F "$corpus/gpx/$name-gpx10.gpx"
  gpsbabel -w -r -t -i gpx -f "$fixture" -o gpx,gpxver=1.1 -F "$corpus/gpx/$name-gpx11.gpx"
  gpsbabel -w -r -t -i gpx -f "$fixture" -o kml -F "$corpus/kml/$name.kml"
  gpsbabel -w -r -t -i gpx -f "$fixture" -o kml,points=0 -F "$corpus/kml/$name-lines.kml"
done

parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi
for format in "${formats[@]}"; do
  echo "Fuzzing the $format reader for $seconds s"
  # Allocations above 64 MB or a single input running for 10 s count as findings.
  "$build/tests/tracks/fuzz_${format}reader" "$corpus/$format" "${parallel[@]}" \
    -dict="$here/tests/tracks/trackfiles.dict" -max_total_time="$seconds" -timeout=10 \
    -malloc_limit_mb=64 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts/$format-" \
    -print_final_stats=1 "$@"
done
