#!/usr/bin/env bash
# Builds the libFuzzer targets over the GPX and KML readers and writers with
# clang, AddressSanitizer and UBSan in build-fuzz/, seeds their corpora from the
# test fixtures, gpsbabel's conversions of them and our own writers, and runs
# them one after the other with the formats' dictionary.
#   scripts/fuzz-trackfiles.sh [gpx|kml]   one format; both when none is named
#   FUZZ_SECONDS=600   how long to fuzz each format (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-gpx/
# or build-fuzz/fuzz-artifacts-kml/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"
formats=(gpx kml)
if [ $# -gt 0 ] && { [ "$1" = gpx ] || [ "$1" = kml ]; }; then
  formats=("$1")
  shift
fi

targets=(track_fuzz_corpus)
for format in "${formats[@]}"; do
  targets+=("fuzz_${format}reader")
done
fuzz_build "$build" "${targets[@]}"

corpus=$build/fuzz-corpus-tracks
fixtures=$here/tests/tracks/data
mkdir -p "$corpus"
"$build/tests/tracks/track_fuzz_corpus" "$corpus"
cp "$fixtures"/*.gpx "$corpus/gpx/"
for fixture in "$fixtures"/*.gpx; do
  name=$(basename "$fixture" .gpx)
  gpsbabel -w -r -t -i gpx -f "$fixture" -o gpx -F "$corpus/gpx/$name-gpx10.gpx"
  gpsbabel -w -r -t -i gpx -f "$fixture" -o gpx,gpxver=1.1 -F "$corpus/gpx/$name-gpx11.gpx"
  gpsbabel -w -r -t -i gpx -f "$fixture" -o kml -F "$corpus/kml/$name.kml"
  gpsbabel -w -r -t -i gpx -f "$fixture" -o kml,points=0 -F "$corpus/kml/$name-lines.kml"
done

for format in "${formats[@]}"; do
  echo "Fuzzing the $format reader for ${FUZZ_SECONDS:-600} s"
  # One subshell per format, so each cleans up its own temporary folder.
  (fuzz_run "$build/tests/tracks/fuzz_${format}reader" "$corpus/$format" \
    "$build/fuzz-artifacts-$format" 65536 -dict="$here/tests/tracks/trackfiles.dict" "$@")
done
