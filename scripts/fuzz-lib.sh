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

# fuzz_run FUZZER CORPUS ARTIFACTS MAX_LEN [fuzzer arguments...]: fuzzes for
# FUZZ_SECONDS; crashes land in ARTIFACTS, the logs of parallel jobs beside
# CORPUS. Replaces the shell.
fuzz_run() {
  local fuzzer=$1 corpus=$2 artifacts=$3 max_len=$4
  shift 4
  local jobs=${FUZZ_JOBS:-1}
  local parallel=()
  if [ "$jobs" -gt 1 ]; then
    parallel=(-jobs="$jobs" -workers="$jobs")
  fi
  mkdir -p "$corpus" "$artifacts"
  # Parallel jobs write their logs (fuzz-N.log) into the working folder.
  cd "$(dirname "$corpus")"
  # Allocations above 64 MB or a single input running for 10 s count as findings.
  exec "$fuzzer" "$corpus" "${parallel[@]}" \
    -max_total_time="${FUZZ_SECONDS:-600}" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 \
    -max_len="$max_len" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
}
