#!/usr/bin/env bash
# Builds QtCore, QtNetwork and QtConcurrent with ThreadSanitizer from Debian's
# own qtbase source package, at exactly the installed version, for
# scripts/tsan.sh. Debian's Qt is not instrumented, so TSan cannot see the
# hand-overs inside QMutex, QWaitCondition, QThread and the event queue and
# reports the data they protect as races; with these libraries first on
# LD_LIBRARY_PATH it sees them. The rest of Qt (Gui, Qml, the plugins) stays
# Debian's: it only ever locks through QtCore.
#
# Configured with Debian's own paths and options so that the instrumented
# QtCore finds Debian's plugins and QML modules and exports the same symbols.
# The libraries land in (default) ~/.cache/ombrelin/qt-tsan/lib; a second run
# with the same version does nothing.
#   QT_TSAN_DIR=...   where to build and keep them
#   QT_TSAN_JOBS=3    parallel compile jobs
set -euo pipefail

root=${QT_TSAN_DIR:-$HOME/.cache/ombrelin/qt-tsan}
jobs=${QT_TSAN_JOBS:-3}
version=$(dpkg-query -W -f='${Version}' libqt5core5a)
stamp="$root/lib/.version"
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  echo "ThreadSanitizer Qt $version is in $root/lib"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# The libraries QtCore and QtNetwork link in Debian's build; without them
# configure would silently fall back to bundled copies or leave features out.
packages=(libdouble-conversion-dev libzstd-dev libicu-dev libglib2.0-dev libpcre2-dev
  zlib1g-dev libssl-dev libkrb5-dev dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's source repository is enabled by the Qt Location header fetch.
"$(cd "$(dirname "$0")" && pwd)/fetch-qtlocation-private.sh"

src="$root/src"
build="$root/build"
if [ ! -f "$src/.version" ] || [ "$(cat "$src/.version")" != "$version" ]; then
  rm -rf "$src" "$build"
  download=$(mktemp -d)
  chmod 755 "$download"   # apt downloads as the _apt user
  (cd "$download" && apt-get source --download-only -qq "qtbase-opensource-src=$version" >/dev/null)
  mkdir -p "$root"
  dpkg-source --no-check -x "$(ls "$download"/*.dsc)" "$src" >/dev/null
  rm -rf "$download"
  echo "$version" > "$src/.version"
fi

mkdir -p "$build"
cd "$build"
if [ ! -f Makefile ]; then
  # Debian's configure line (debian/rules) for what QtCore and QtNetwork
  # see, without the GUI, D-Bus and SQL parts that are not built here.
  "$src/configure" \
    -confirm-license -opensource -release -shared \
    -sanitize thread \
    -prefix /usr \
    -bindir /usr/lib/qt5/bin \
    -libdir "/usr/lib/$arch" \
    -docdir /usr/share/qt5/doc \
    -headerdir "/usr/include/$arch/qt5" \
    -datadir /usr/share/qt5 \
    -archdatadir "/usr/lib/$arch/qt5" \
    -plugindir "/usr/lib/$arch/qt5/plugins" \
    -importdir "/usr/lib/$arch/qt5/imports" \
    -translationdir /usr/share/qt5/translations \
    -hostdatadir "/usr/lib/$arch/qt5" \
    -sysconfdir /etc/xdg \
    -examplesdir "/usr/lib/$arch/qt5/examples" \
    -platform linux-g++ \
    -no-gui -no-widgets -no-dbus -no-opengl \
    -nomake examples -nomake tests \
    -system-zlib -system-doubleconversion -system-pcre \
    -openssl -glib -icu \
    -no-rpath -no-strip -no-separate-debug-info \
    -no-use-gold-linker -no-mimetype-database -no-feature-relocatable \
    QMAKE_CXXFLAGS=-g1 QMAKE_CFLAGS=-g1 >configure.log 2>&1 \
    || { tail -40 configure.log; exit 1; }
fi

# Only the libraries the tests load, with the tools and headers they need.
{ make sub-src-qmake_all && make -C src -j"$jobs" sub-corelib-make_first sub-network-make_first \
    sub-concurrent-make_first; } >make.log 2>&1 || { tail -60 make.log; exit 1; }

# Debian's other Qt libraries and our programs bind to these by versioned
# symbol: every symbol Debian's build exports must be there.
exported() { nm -D --defined-only --with-symbol-versions "$1" | awk '{print $NF}' | sort -u; }
for library in libQt5Core libQt5Network libQt5Concurrent; do
  missing=$(comm -23 <(exported "/usr/lib/$arch/$library.so.5") <(exported "lib/$library.so.5") | wc -l)
  if [ "$missing" -ne 0 ]; then
    echo "$library: $missing symbols of Debian's build are missing" >&2
    exit 1
  fi
done

rm -rf "$root/lib"
mkdir -p "$root/lib"
cp -a lib/libQt5Core.so.5* lib/libQt5Network.so.5* lib/libQt5Concurrent.so.5* "$root/lib/"
echo "$version" > "$stamp"
echo "ThreadSanitizer Qt $version built into $root/lib"
