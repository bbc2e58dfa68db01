#!/usr/bin/env bash
# Debian ships no private headers for Qt Location, but the geo-service plugin
# derives from its tiled-map classes. Fetch the Debian source package at exactly
# the installed version and lay its private headers into an ignored include tree:
#   third_party/qtlocation-private/include/QtLocation/private/*.h
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dest="$here/third_party/qtlocation-private"
version=$(dpkg-query -W -f='${Version}' libqt5location5)
stamp="$dest/.version"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# Enable Debian's source repository: a copy of the existing entry with deb-src.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
fi

work=$(mktemp -d)
chmod 755 "$work"   # apt downloads as the _apt user
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only -qq "qtlocation-opensource-src=$version" >/dev/null)
dsc=$(ls "$work"/*.dsc)
(cd "$work" && dpkg-source --no-check -x "$dsc" src >/dev/null)

rm -rf "$dest"
mkdir -p "$dest/include/QtLocation/private" "$dest/include/QtPositioning/private"
find "$work/src/src/location" -name '*_p.h' -exec cp {} "$dest/include/QtLocation/private/" \;
find "$work/src/src/positioning" -name '*_p.h' -exec cp {} "$dest/include/QtPositioning/private/" \;
echo "$version" > "$stamp"
echo "Qt Location private headers $version laid into $dest"
