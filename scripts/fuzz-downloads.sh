#!/usr/bin/env bash
# Builds a libFuzzer target of the downloads with clang, AddressSanitizer and
# UBSan in build-fuzz/, seeds its corpus and runs it:
#   scripts/fuzz-downloads.sh zip        the zip extractor (default), seeded with
#                                        the test archives, hostile ones included
#   scripts/fuzz-downloads.sh polyline   the polyline decoder
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-zip/
# or build-fuzz/fuzz-artifacts-polyline/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"
which=${1:-zip}
[ $# -gt 0 ] && shift

case "$which" in
  zip) target=fuzz_zipextractor ;;
  polyline) target=fuzz_polyline ;;
  *) echo "usage: $0 [zip|polyline] [fuzzer arguments...]" >&2; exit 2 ;;
esac

fuzz_build "$build" "$target"
corpus=$build/fuzz-corpus-$which
mkdir -p "$corpus"
if [ "$which" = zip ]; then
  OMBRELIN_ZIP_MANY=40 python3 "$here/tests/downloads/make_zip_fixtures.py" "$corpus"
else
  # Six-decimal polylines: a three-point route, a padded value, a point off the map.
  printf '%s' '_izlhA~rlgdF_{geC~ywl@_kwzCn`{nI' >"$corpus/route"
  printf '%s' 'a_____?A' >"$corpus/padded"
  printf '%s' '_{ietD_sdpH~rdpH?' >"$corpus/offmap"
fi
fuzz_run "$build/tests/downloads/$target" "$corpus" "$build/fuzz-artifacts-$which" 16384 "$@"
