#!/usr/bin/env bash
# Installs every Debian package Ombrelin needs to build, run and test, and lays
# Qt Location's private headers (which Debian does not ship) into third_party/.
# Idempotent and quick when everything is already present. OMBRELIN_STRESS=1
# adds stress-ng, the load of the test script's stress mode.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang dpkg-dev
  # Qt 5 modules the application uses
  qtbase5-dev qtbase5-private-dev qtdeclarative5-dev qtdeclarative5-private-dev
  qtlocation5-dev qtpositioning5-dev libqt5svg5-dev qtmultimedia5-dev
  libqt5serialport5-dev qtconnectivity5-dev libqt5sensors5-dev
  qttools5-dev qttools5-dev-tools libqt5opengl5-dev
  # Qt's own texts (network errors, standard dialogs) in German
  qttranslations5-l10n
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls
  qml-module-qtquick-controls2 qml-module-qtquick-dialogs qml-module-qtquick-layouts
  qml-module-qtquick-extras qml-module-qtlocation qml-module-qtpositioning
  qml-module-qtmultimedia qml-module-qtsensors qml-module-qt-labs-folderlistmodel
  qml-module-qttest qml-module-qtgraphicaleffects
  # the track chart (Qt Charts in QML), and sound notes through Qt Multimedia's GStreamer backend
  libqt5charts5-dev qml-module-qtcharts libqt5multimedia5-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
  # a private sound server with a null sink records a real sound note in the tests; gst-discoverer reads it
  pulseaudio gstreamer1.0-plugins-base-apps
  # storage and archives
  libsqlite3-dev sqlite3 libzip-dev zipcmp zipmerge ziptool zlib1g-dev
  # display for tests that need OpenGL, and a fixed font for text metrics
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  # benchmarks; Mapnik is the peer renderer of bench/mapnik alone, no test uses it
  libbenchmark-dev python3-mapnik
  # the peers that zip extraction and file downloads are measured against
  unzip curl
  # a German locale, under which number texts are tested
  locales
  # independent readers and writers used by tests
  gpsbabel gdal-bin socat geographiclib-tools python3
  # XML checks of written track files, and the time zones the time tests run under
  libxml2-utils tzdata
  # drives the real program's window from outside
  xdotool
  # a real window manager, whose frame around the window and whose placement
  # the window-place test checks, reading them with xwininfo and xprop
  openbox x11-utils
  # the icon font of the window's buttons, compiled in with its CSS-named codepoints
  fonts-font-awesome
  # compares the window's screenshots with their goldens
  imagemagick
  # checks the desktop entry and opens links through it as a desktop does
  desktop-file-utils xdg-utils
)
# The CPU load of the test script's stress mode, only when asked for.
if [ "${OMBRELIN_STRESS:-0}" = 1 ]; then
  packages+=(stress-ng)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi

"$here/scripts/fetch-qtlocation-private.sh"
