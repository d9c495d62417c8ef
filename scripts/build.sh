#!/usr/bin/env bash
# Installs what is missing and builds Korvel into build/ (incremental; ccache when present).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
build="${KORVEL_BUILD_DIR:-$top/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KORVEL_BUILD_TYPE:-Release}" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
