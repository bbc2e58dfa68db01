#!/usr/bin/env bash
# The slowest tests of a CTest run, read from its console output LOG, the
# slowest first: COUNT of them (15 unless given), so that a test growing slow
# is seen.
#   slowest-tests.sh LOG [COUNT]
set -euo pipefail

# awk reads all that sort writes: a reader that stopped after COUNT lines
# would end sort by SIGPIPE once the list outgrows the pipe, and the whole
# pipeline, and the test run with it, would fail.
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$1" \
  | sort -rn | awk -v count="${2:-15}" 'NR <= count { printf "  %8.1f s  %s\n", $1, $2 }'
