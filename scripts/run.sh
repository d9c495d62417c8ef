#!/usr/bin/env bash
# Sets up, builds and starts Korvel. Without a display it starts under a virtual X server (Xvfb).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/build.sh"
build="${KORVEL_BUILD_DIR:-$top/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Korvel under Xvfb (xvfb-run). To see it, run this from a desktop session."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/korvel" "$@"
fi
exec "$build/bin/korvel" "$@"
