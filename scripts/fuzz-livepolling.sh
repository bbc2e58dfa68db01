#!/usr/bin/env bash
# Builds the libFuzzer target over the reader of live polling replies with
# clang, AddressSanitizer and UBSan in build-fuzz/, seeds its corpus with a
# few replies and runs it:
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-livepolling/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"

fuzz_build "$build" fuzz_livepolling
corpus=$build/fuzz-corpus-livepolling
mkdir -p "$corpus"
printf '%s' '[{"uid":7,"name":"Anna","color":"#00ff00","type":"circle","pois":[{"lat":48.2,"lon":16.37,"time":1480000000,"alt":171.5,"hf":120,"cad":80}]}]' >"$corpus/one-user"
printf '%s' '[{"uid":1,"type":"image","image":"https://example.com/a.png","pois":[{"lat":"x","lon":1,"time":"1480000000"},{"lat":1}]},{"uid":"7"},3,{"name":"no uid"}]' >"$corpus/odd-values"
printf '%s' '{"uid":1}' >"$corpus/object"
printf '%s' '[{"uid":2147483648,"pois":[{"lat":0,"lon":0,"time":1e300,"hf":40000,"cad":-1,"alt":1e39}]}]' >"$corpus/ranges"
fuzz_run "$build/tests/services/fuzz_livepolling" "$corpus" "$build/fuzz-artifacts-livepolling" 4096 "$@"
