#!/usr/bin/env bash
# Start-up time of Ombrelin against QMapShack (Debian's, installed when
# missing), all on one Xvfb display, each start timed from its exec to the
# first screenshot showing what the user waits for (bench/startup_probe):
#   - Ombrelin, first starts: empty HOME (the database is created), to the
#     first painted window;
#   - Ombrelin, warm starts: a HOME whose last map is an offline MBTiles map
#     made with GDAL, to the first frame showing its tiles;
#   - QMapShack, first starts: empty HOME, to its first painted main window.
# Prints every time, the medians and the ratios to QMapShack. Every start
# runs in a network namespace of its own with no interface up, so neither
# program reaches beyond this machine.
#   bench/startup.sh [BUILD_DIR] [RUNS]
# With FRAMES_DIR set, the frame that ended the last start of each series is
# kept there as a PPM picture.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-10}
ombrelin=$build/src/app/ombrelin
probe=$build/bench/startup_probe
for program in "$ombrelin" "$probe"; do
  [ -x "$program" ] || { echo "missing $program: build first (scripts/build.sh)" >&2; exit 1; }
done

if ! command -v qmapshack >/dev/null; then
  echo "installing qmapshack" >&2
  apt-get install -y --no-install-recommends qmapshack >/dev/null 2>&1 \
    || { apt-get update >/dev/null && apt-get install -y --no-install-recommends qmapshack >/dev/null; }
fi

work=$(mktemp -d)
display=
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# One Xvfb for every start, on the first free display number.
for number in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -br >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    sleep 0.05
  done
  if [ -e "/tmp/.X11-unix/X$number" ]; then display=:$number; break; fi
  kill "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$display" ] || { echo "no Xvfb display" >&2; exit 1; }
export DISPLAY=$display

# timed NAME MODE TITLE PROGRAM: one start with HOME=$work/NAME (made when
# missing), a runtime folder of its own and no network; prints the
# milliseconds to the screenshot and the program's processor milliseconds by then.
# QMapShack's web engine refuses to start as root inside its own sandbox.
timed() {
  local home=$work/$1 runtime=$work/$1-runtime
  mkdir -p "$home"
  rm -rf "$runtime" && mkdir -m 700 "$runtime"
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_DOCUMENTS_DIR -u QT_QPA_PLATFORM \
    HOME="$home" XDG_RUNTIME_DIR="$runtime" LC_ALL=C.UTF-8 QTWEBENGINE_DISABLE_SANDBOX=1 \
    ${FRAMES_DIR:+STARTUP_PROBE_KEEP="$FRAMES_DIR/${1%-[0-9]*}.ppm"} \
    unshare --net "$probe" "$2" "$3" -- "$4" 2>>"$work/probe.log"
}

# median COLUMN <FILE: the median of a column of numbers.
median() {
  cut -d' ' -f"$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# series LABEL FIRST|WARM MODE TITLE PROGRAM: RUNS starts; their two times, one start a line, into $work/LABEL.
series() {
  local label=$1 kind=$2 i name ms
  : >"$work/$label.times"
  for i in $(seq "$runs"); do
    name=$label
    [ "$kind" = FIRST ] && name=$label-$i && rm -rf "${work:?}/$name"
    ms=$(timed "$name" "$3" "$4" "$5") || { cat "$work/probe.log" >&2; echo "$label: start $i failed" >&2; exit 1; }
    echo "$ms" >>"$work/$label.times"
  done
  echo "$label (ms to screen, processor ms): $(paste -sd, "$work/$label.times")" >&2
}

# The remembered offline map: bands of saturated magenta (the colours the
# probe looks for) over the Alps near Grenoble, as MBTiles written by GDAL.
map=$work/bench.mbtiles
{
  printf 'ncols 600\nnrows 400\nxllcorner 5.70\nyllcorner 45.15\ncellsize 0.0002\n'
  awk 'BEGIN { for (r = 0; r < 400; r++) { line = ""; for (c = 0; c < 600; c++) line = line (c ? " " : "") (r * 7 + c * 3) % 256; print line } }'
} >"$work/bench.asc"
printf '0 190 0 100\n255 255 40 255\n' >"$work/colours.txt"
gdal_translate -q -of GTiff -a_srs EPSG:4326 -ot Byte "$work/bench.asc" "$work/grid.tif"
gdaldem color-relief -q "$work/grid.tif" "$work/colours.txt" "$work/bench.tif"
gdal_translate -q -of MBTILES "$work/bench.tif" "$map"
zoom=$(sqlite3 "$map" 'SELECT MAX(zoom_level) FROM tiles')

# A HOME that has run once, whose last map is the MBTiles map at its middle.
timed ombrelin-warm window Ombrelin "$ombrelin" >/dev/null
database=$(find "$work/ombrelin-warm" -name maindb.sqlite | head -1)
config=$work/ombrelin-warm/.config/eu.ombrelin.mac/Ombrelin.conf
[ -n "$database" ] && [ -f "$config" ] || { echo "the first start made no database or settings" >&2; exit 1; }
sqlite3 "$database" "INSERT INTO MAPS (map_type, map_identifier, map_name, map_comment, map_cachefile,
  map_supportscaching, map_last_zoom, map_last_latitude, map_last_longitude, map_default_zoom,
  map_default_latitude, map_default_longitude, map_minzoom, map_maxzoom, map_filename, map_useragent,
  map_filesize, map_timeadded, map_attribution, map_cachesize, map_bb_tl_latitude, map_bb_tl_longitude,
  map_bb_br_latitude, map_bb_br_longitude, map_flags, map_languages, map_prefered_language,
  map_sandboxing, map_projection)
  VALUES (2, '', 'Benchmark', '', '', 0, $zoom, 45.19, 5.76, $zoom, 45.19, 5.76, 1, $zoom, '$map', '',
  $(stat -c %s "$map"), 0, '', 0, 45.23, 5.70, 45.15, 5.82, '', '', '', '', 1)"
map_id=$(sqlite3 "$database" "SELECT MAX(map_id) FROM MAPS")
sed -i "s/^lastMapId=.*/lastMapId=$map_id/" "$config"
grep -qx "lastMapId=$map_id" "$config" || { echo "no lastMapId in $config" >&2; exit 1; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
series ombrelin-first FIRST window Ombrelin "$ombrelin"
for i in $(seq "$runs"); do
  [ -n "$(find "$work/ombrelin-first-$i" -name maindb.sqlite)" ] || { echo "first start $i made no database" >&2; exit 1; }
done
series ombrelin-warm WARM tiles Ombrelin "$ombrelin"
series qmapshack-first FIRST window QMapShack qmapshack
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "load average before: $load_before, after: $load_after ($(nproc) cores)"
report() {
  local what=$1 column=$2 first warm peer
  first=$(median "$column" <"$work/ombrelin-first.times")
  warm=$(median "$column" <"$work/ombrelin-warm.times")
  peer=$(median "$column" <"$work/qmapshack-first.times")
  echo "median $what:"
  echo "  Ombrelin first start, to the painted window:  $first ms"
  echo "  Ombrelin warm start, to the map's tiles:       $warm ms"
  echo "  QMapShack first start, to the painted window: $peer ms"
  awk -v a="$first" -v b="$warm" -v p="$peer" 'BEGIN {
    printf "  ratio to QMapShack: first start %.2f, warm start %.2f\n", a / p, b / p }'
}
report "time from exec to the screenshot" 1
report "processor time of the program by then" 2
