#!/usr/bin/env bash
# Builds the libFuzzer target over the HTTP position server's request reader
# (request line and header lines) with clang, AddressSanitizer and UBSan in
# build-fuzz/, seeds its corpus with requests and runs it with the protocol's
# dictionary.
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Crashes land in build-fuzz/fuzz-artifacts-positionrequest/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"

fuzz_build "$build" fuzz_positionrequest
corpus=$build/fuzz-corpus-positionrequest
mkdir -p "$corpus"
printf 'GET /?lat=48.2081&lon=16.3738&ts=86400&alt=171&hacc=5&vacc=7&dir=90&speed=1.4 HTTP/1.1\r\n' >"$corpus/full"
printf 'GET /pos?LAT=1&Lon=2&TS=3 HTTP/1.1\r\n' >"$corpus/keys"
printf 'GET /?lat=1&lat=5&lon=2&ts=3&x&y=1=2 HTTP/1.1\r\n' >"$corpus/pairs"
printf 'GET /?lat=48%%2E2&lon=-180&ts=253402300799\r\n' >"$corpus/edges"
printf 'GET /?lat=1&lon=2&ts=3\0 HTTP/1.1\r\n' >"$corpus/nul"
printf 'POST /?lat=1&lon=2&ts=3 HTTP/1.1\r\n' >"$corpus/post"
printf 'GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\nHost: 127.0.0.1\r\nSec-Fetch-Site: none\r\n\r\n' >"$corpus/typed"
printf 'GET /?lat=1&lon=2&ts=3 HTTP/1.1\r\nOrigin: https://a.site\r\nSec-Fetch-Site: cross-site\r\n\r\n' >"$corpus/page"
fuzz_run "$build/tests/positioning/fuzz_positionrequest" "$corpus" "$build/fuzz-artifacts-positionrequest" 8192 \
  -dict="$here/tests/positioning/positionrequest.dict" "$@"
