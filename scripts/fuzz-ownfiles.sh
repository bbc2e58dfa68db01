#!/usr/bin/env bash
# Builds a libFuzzer target over the readers of the program's own files with
# clang, AddressSanitizer and UBSan in build-fuzz/, seeds its corpus with
# what the program's own writers make, and runs it:
#   scripts/fuzz-ownfiles.sh unstored   the unstored work beside the database
#                                       and the tracks and points it keeps (default)
#   scripts/fuzz-ownfiles.sh notes      the notes beside the files the program placed
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes
# Extra arguments go to the fuzzer. Findings land in build-fuzz/fuzz-artifacts-unstored/
# or build-fuzz/fuzz-artifacts-notes/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
source "$here/scripts/fuzz-lib.sh"
which=${1:-unstored}
[ $# -gt 0 ] && shift

case "$which" in
  unstored) target=fuzz_unstoredwork ;;
  notes) target=fuzz_pendingnotes ;;
  *) echo "usage: $0 [unstored|notes] [fuzzer arguments...]" >&2; exit 2 ;;
esac

fuzz_build "$build" "$target"
corpus=$build/fuzz-corpus-$which
mkdir -p "$corpus"
# The seeds come from the program's own writers, which the target runs once before fuzzing.
seeds=$(mktemp -d)
OMBRELIN_FUZZ_SEEDS=$seeds "$build/tests/database/$target" -runs=0 "$seeds" >/dev/null 2>&1
cp "$seeds"/* "$corpus"/
rm -rf "$seeds"
fuzz_run "$build/tests/database/$target" "$corpus" "$build/fuzz-artifacts-$which" 4096 "$@"
