#!/usr/bin/env bash
# Installs what is missing, builds Ombrelin and starts it. Without a display the
# application runs under Xvfb.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

app="$here/build/src/app/ombrelin"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
else
  echo "No display found: starting under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "$@"
fi
