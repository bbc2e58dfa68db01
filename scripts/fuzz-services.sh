#!/usr/bin/env bash
# Builds the libFuzzer target over the readers of the online services'
# replies (Nominatim search and reverse lookup, OSRM with its polyline,
# MapQuest) with clang, AddressSanitizer and UBSan in build-fuzz/, seeds its
# corpus with one reply of each kind and runs it:
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-services/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"

fuzz_build "$build" fuzz_servicereplies
corpus=$build/fuzz-corpus-services
mkdir -p "$corpus"
# The first byte picks the reader: 0 search, 1 reverse lookup, 2 OSRM, 3 MapQuest.
printf '\000%s' '[{"display_name":"Berlin","lat":"52.5","lon":"13.4","icon":"i","boundingbox":["52.3","52.6","13.0","13.7"]},{"lat":"x"}]' >"$corpus/search"
printf '\001%s' '{"display_name":"Pariser Platz, Berlin","address":{"road":"Pariser Platz"}}' >"$corpus/reverse"
printf '\002%s' '{"status":0,"route_geometry":"_izlhA~rlgdF_{geC~ywl@_kwzCn`{nI"}' >"$corpus/osrm"
printf '\003%s' '{"info":{"statuscode":0,"messages":[]},"route":{"shape":{"shapePoints":[48.1,11.5,48.2,11.6]}}}' >"$corpus/mapquest"
printf '\003%s' '{"info":{"statuscode":402,"messages":["a","b"]}}' >"$corpus/mapquest-error"
fuzz_run "$build/tests/services/fuzz_servicereplies" "$corpus" "$build/fuzz-artifacts-services" 4096 "$@"
