# The steps the fuzzing scripts share; sourced by them, not run.
#   FUZZ_SECONDS=600   how long to fuzz (default 600)
#   FUZZ_JOBS=1        parallel fuzzing processes

# fuzz_build BUILD TARGET...: configures BUILD with clang, AddressSanitizer,
# UBSan and the libFuzzer targets, and builds the TARGETs.
fuzz_build() {
  local here build=$1
  shift
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOMBRELIN_FUZZ=ON -DOMBRELIN_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DOMBRELIN_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" --target "$@"
}

# fuzz_run FUZZER CORPUS ARTIFACTS MIN_LEN [fuzzer arguments...]: fuzzes for
# FUZZ_SECONDS; findings land in ARTIFACTS, the logs of parallel jobs beside
# CORPUS. Inputs may grow to the largest seed, at least MIN_LEN bytes.
fuzz_run() {
  local here fuzzer=$1 corpus=$2 artifacts=$3 min_len=$4
  shift 4
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local jobs=${FUZZ_JOBS:-1}
  local parallel=()
  if [ "$jobs" -gt 1 ]; then
    parallel=(-jobs="$jobs" -workers="$jobs")
  fi
  mkdir -p "$corpus" "$artifacts"
  local largest max_len
  largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
  max_len=$(( ${largest:-0} > min_len ? ${largest:-0} : min_len ))
  # Targets that need their input as a file write it into memory; the folder
  # goes when fuzzing ends, however it ends.
  OMBRELIN_FUZZ_TMP=$(mktemp -d /dev/shm/ombrelin-fuzz.XXXXXX)
  export OMBRELIN_FUZZ_TMP
  trap 'rm -rf "$OMBRELIN_FUZZ_TMP"' EXIT
  # Qt's offscreen platform and fontconfig keep what they made to the end;
  # nothing else may leak.
  export LSAN_OPTIONS=suppressions=$here/scripts/lsan-fuzz.supp:print_suppressions=0
  # Full stacks on allocation, so that the suppression of Qt's JSON reader
  # (scripts/lsan-fuzz.supp) sees the reader, which Qt builds without frame pointers.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-fast_unwind_on_malloc=0}
  # Parallel jobs write their logs (fuzz-N.log) into the working folder.
  (cd "$(dirname "$corpus")" &&
    # Allocations above 64 MB or a single input running for 10 s count as findings.
    "$fuzzer" "$corpus" "${parallel[@]}" \
      -max_total_time="${FUZZ_SECONDS:-600}" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 \
      -max_len="$max_len" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@")
}
