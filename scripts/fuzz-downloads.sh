#!/usr/bin/env bash
# Builds a libFuzzer target of the downloads with clang, AddressSanitizer and
# UBSan in build-fuzz/, seeds its corpus and runs it:
#   scripts/fuzz-downloads.sh zip        the zip extractor (default), seeded with
#                                        the test archives, hostile ones included
#   scripts/fuzz-downloads.sh polyline   the polyline decoder
#   scripts/fuzz-downloads.sh catalogues the list readers of the map, overlay and
#                                        style catalogues and the folder index reader
#                                        of the Mapsforge server, seeded with small replies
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
  catalogues) target=fuzz_catalogues ;;
  *) echo "usage: $0 [zip|polyline|catalogues] [fuzzer arguments...]" >&2; exit 2 ;;
esac

fuzz_build "$build" "$target"
corpus=$build/fuzz-corpus-$which
mkdir -p "$corpus"
if [ "$which" = zip ]; then
  OMBRELIN_ZIP_MANY=40 python3 "$here/tests/downloads/make_zip_fixtures.py" "$corpus"
elif [ "$which" = catalogues ]; then
  printf '%s' '[{"cat":"europe","pid":"Germany","k":"Bavaria,Germany, Austria","fn":"germany.map","img":"DE","fs":"5000000000","zip_fs":"12","d":"2024-03-31","co":"https://example.org","v":"1"},{"cat":"zoo","pid":"Zeta"},{"cat":""},7]' >"$corpus/maps"
  printf '%s' '[{"cat":"water","pid":"Drinking water","fn":"w.db","zip_fn":"w.zip","fs":"900","zip_fs":"300"},{"cat":"food","zip_fn":"../../x.zip"}]' >"$corpus/overlays"
  printf '%s' '[{"cat":"Hiking","pid":"Alpine","zip_fn":"https://s.example/a.zip","co":"javascript:x","v":5,"d":"2023-10-29"},{"pid":"none"}]' >"$corpus/styles"
  printf '%s' '{"cat":"europe"}' >"$corpus/object"
  printf '%s' '<pre><a href="?C=N">N</a><a href="../">up</a><a href="europe/">e</a><a href="new%20york.map">n</a></pre>' >"$corpus/index"
else
  # Six-decimal polylines: a three-point route, a padded value, a point off the map.
  printf '%s' '_izlhA~rlgdF_{geC~ywl@_kwzCn`{nI' >"$corpus/route"
  printf '%s' 'a_____?A' >"$corpus/padded"
  printf '%s' '_{ietD_sdpH~rdpH?' >"$corpus/offmap"
fi
fuzz_run "$build/tests/downloads/$target" "$corpus" "$build/fuzz-artifacts-$which" 16384 "$@"
