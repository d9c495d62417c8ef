#!/usr/bin/env bash
# Installs the Debian packages Korvel needs to build, test and run, only those that are missing.
# Idempotent and quiet when everything is there. Runs as root, or through sudo when it is available.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libfreexl-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The reference-data tool solves the shipped menus' amounts as a linear program.
  libglpk-dev
  qt6-translations-l10n fonts-dejavu-core adwaita-icon-theme
  # The office suite's Writer opens the generated documents (Calc comes with the programs below).
  libreoffice-writer-nogui
  # The desktop's accessibility bus and its Python bindings: a desktop test reads the program's menus
  # through them as a screen reader does.
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
# Every program the build, the tests and the manual's pictures start by name (scripts/programs.list).
while read -r program package _; do
  case $program in ''|'#'*) continue;; esac
  packages+=("$package")
done <"$(dirname "${BASH_SOURCE[0]}")/programs.list"

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "Need root (or sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have no package lists yet.
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
