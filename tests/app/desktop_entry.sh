#!/usr/bin/env bash
# The desktop entry as a desktop sees it after installation: valid, the
# handler of the seven link schemes and of GPX and KML files, and run by
# xdg-open with the link. A recorder stands in for the program.
#   desktop_entry.sh BUILD_DIR
set -euo pipefail

build=$1
. "$(dirname "$0")/../support/busy_seconds.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" --component Unspecified >/dev/null
desktop="$work/prefix/share/applications/ombrelin.desktop"
[ -f "$desktop" ] || fail "no desktop entry installed"
[ -x "$work/prefix/bin/ombrelin" ] || fail "no program installed"
desktop-file-validate "$desktop" || fail "desktop-file-validate"

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_DATA_DIRS="$work/prefix/share"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
update-desktop-database "$work/prefix/share/applications"

for scheme in ombrelin-map ombrelin-theme ombrelin-overlay orux-map orux-mf-theme backcountrynav-action-map \
  backcountrynav-action; do
  handler=$(xdg-mime query default "x-scheme-handler/$scheme")
  [ "$handler" = ombrelin.desktop ] || fail "$scheme links are handled by '$handler'"
done
for type in application/gpx+xml application/vnd.google-earth.kml+xml; do
  grep -qx "$type=ombrelin.desktop;" "$work/prefix/share/applications/mimeinfo.cache" || fail "no handler of $type"
done

# The entry runs "ombrelin": the recorder, first in the path.
mkdir "$work/bin"
cat >"$work/bin/ombrelin" <<RECORDER
#!/bin/sh
printf '%s\n' "\$@" >>"$work/recorded"
RECORDER
chmod +x "$work/bin/ombrelin"
link='ombrelin-theme://127.0.0.1:8123/styles/alps.zip'
PATH="$work/bin:$PATH" xdg-open "$link" || fail "xdg-open"
for _ in $(seq $((10 * busy_seconds))); do
  [ -s "$work/recorded" ] && break
  sleep 0.1
done
[ "$(cat "$work/recorded" 2>/dev/null)" = "$link" ] || fail "the entry ran with '$(cat "$work/recorded" 2>/dev/null)'"
echo "desktop entry ok"
