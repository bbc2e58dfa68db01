#!/usr/bin/env bash
# Our vector renderer against Mapnik on every tile of the synthetic city at zoom
# levels 12 to 17: writes the decoded city as GeoJSON, renders and times it with
# Mapnik (mapnik_tiles.py, one thread and all cores), then times ours on the same
# tiles and prints both side by side (bench_mapnik). Mapnik is a dependency of
# this benchmark alone; the set-up installs it when missing.
#   BUILD_DIR=...   the build folder (default build/)
#   OUT_DIR=...     where data, figures and the side-by-side PNGs go (default BUILD_DIR/bench-mapnik)
# Extra arguments go to bench_mapnik (Google Benchmark options).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${OUT_DIR:-$build/bench-mapnik}
# Debian's Mapnik binding is for Debian's own Python.
python=/usr/bin/python3

"$python" -c 'import mapnik' 2>/dev/null || "$here/scripts/install-deps.sh"

cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target city-geojson bench_mapnik
mkdir -p "$out"
"$build/bench/city-geojson" "$out"
"$python" "$here/bench/mapnik/mapnik_tiles.py" "$out"
"$build/bench/bench_mapnik" --mapnik="$out" --benchmark_counters_tabular=true "$@"
echo "side-by-side tiles (ours left, Mapnik right): $out/side-by-side-*.png"
