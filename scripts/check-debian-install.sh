#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 root made by debootstrap, as a user's apt would
# (recommended packages included), and checks that the installed program starts, and that through its own
# opening routines, on a screen (Xvfb), it opens a printed form in the office program and the manual at a
# chapter in the PDF viewer the package brought. Needs root and the Debian mirror (debootstrap is
# installed when missing); not part of the test command.
#   scripts/check-debian-install.sh [build folder] [root folder]
# The root folder is made with debootstrap when it does not exist yet (kept for the next run).
set -euo pipefail
build=$(realpath "${1:-build}")
root=${2:-/var/tmp/korvel-debian-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }

[ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 2; }
if ! command -v debootstrap >/dev/null 2>&1; then
  step "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null 2>&1 \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null; }
fi
if [ ! -x "$root/usr/bin/apt-get" ]; then
  step "debootstrap bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi

step "the package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/korvel_*.deb | head -n1)
cp "$deb" "$root/tmp/korvel.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mounted=()
for fs in proc sys dev; do
  mountpoint -q "$root/$fs" || { mount --bind "/$fs" "$root/$fs"; mounted+=("$root/$fs"); }
done
trap 'for m in "${mounted[@]}"; do umount -l "$m"; done' EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

step "apt install ./korvel.deb (with its recommended packages)"
in_root apt-get update -qq
# xvfb, xauth: a screen for the program; x11-utils: xwininfo, to see the windows it opened.
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq /tmp/korvel.deb xvfb xauth x11-utils procps >/dev/null
for p in korvel libreoffice-calc libreoffice-writer evince xdg-utils; do
  in_root dpkg -s "$p" >/dev/null 2>&1 || fail "$p is not installed with the package"
done
in_root korvel --version || fail "korvel --version"
in_root korvel --help >/dev/null || fail "korvel --help"
status=0
in_root korvel 2>/tmp/korvel-nodisplay.txt || status=$?
[ "$status" = 1 ] && [ "$(wc -l </tmp/korvel-nodisplay.txt)" = 1 ] || fail "without a display: status $status, $(cat /tmp/korvel-nodisplay.txt)"

step "the program starts"
home=/tmp/korvel-user
rm -rf "$root$home" && mkdir -p "$root$home/data"
# A first start: the program shows its window for a new database and waits for its user.
status=0
in_root env HOME=$home KORVEL_HOME=$home/data timeout 20 xvfb-run -a korvel >/dev/null 2>"$root$home/start.txt" || status=$?
[ "$status" = 124 ] || fail "the program ended with status $status: $(cat "$root$home/start.txt")"

# The program opens its prints and its manual as on a user's desktop: through its own opening routine
# (korvel --open, korvel --manual, the same routines a print's message and F1 call), which asks the
# desktop for the program of the file's type. A window of that program on the screen is the proof.
# The server picks a free display itself (the abstract X sockets are shared with the host) and writes it.
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=$home Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp \
  >"$root/tmp/korvel-display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; for m in "${mounted[@]}"; do umount -l "$m"; done' EXIT
for ((i = 0; i < 90; i++)); do [ -s "$root/tmp/korvel-display" ] && break; sleep 1; done
display=:$(head -n1 "$root/tmp/korvel-display")
[ "$display" != : ] || fail "Xvfb did not start"
on_screen() { in_root env DISPLAY=$display "$@"; }
windows() { on_screen xwininfo -root -tree 2>/dev/null; }
# Waits up to $2 seconds for a window whose line in the window tree matches $1.
wait_window() {
  local i
  for ((i = 0; i < $2; i++)); do
    windows | grep -q -- "$1" && return 0
    sleep 1
  done
  return 1
}

step "the program opens its printed forms in the office program the desktop chose"
# The forms the program printed in the tests (test_app, EveryFormOnPaper).
forms=$(find "$build/test-output/every-form" -name '*.xlsx' 2>/dev/null | head -n 2)
if [ -z "$forms" ]; then
  # Without the tests' prints, the shipped example workbook stands in for a form.
  echo "no printed forms in $build/test-output (run the tests first): the shipped example workbook is opened instead"
  forms=$(find "$build/resources/Примеры/" -name '*.xlsx' 2>/dev/null | head -n 1)
fi
[ -n "$forms" ] || fail "no workbook to open"
echo "default program for .xlsx: $(in_root env HOME=$home xdg-mime query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet)"
mkdir -p "$root$home/forms"
n=0
while IFS= read -r form; do
  [ -n "$form" ] || continue
  n=$((n + 1))
  cp "$form" "$root$home/forms/form$n.xlsx"
  # The output goes to a file: the programs the desktop starts keep the program's output open.
  status=0
  in_root env HOME=$home KORVEL_HOME=$home/data DISPLAY=$display timeout 60 korvel --open $home/forms/form$n.xlsx \
    >"$root$home/open$n.txt" 2>&1 </dev/null || status=$?
  [ "$status" = 0 ] || { fail "korvel --open form$n.xlsx ended with status $status: $(cat "$root$home/open$n.txt")"; continue; }
  # A first start of the office program may stand behind its welcome dialog for a while: its process
  # started for the form counts as well as its window.
  wait_window "form$n.xlsx" 120 || in_root pgrep -f "calc.*form$n.xlsx" >/dev/null \
    || fail "no window of the office program showed form$n.xlsx ($(basename "$form"))"
done <<<"$forms"
echo "forms opened: $n"

step "the program opens the manual at a chapter in the PDF viewer the desktop chose"
manual="/usr/share/korvel/Руководство пользователя.pdf"
[ -f "$root$manual" ] || fail "the manual is not installed"
echo "default PDF viewer: $(in_root env HOME=$home xdg-mime query default application/pdf)"
status=0
in_root env HOME=$home KORVEL_HOME=$home/data DISPLAY=$display timeout 60 korvel --manual=store >"$root$home/manual.txt" 2>&1 </dev/null \
  || status=$?
[ "$status" = 0 ] || fail "korvel --manual=store ended with status $status: $(cat "$root$home/manual.txt")"
wait_window '"[Ee]vince"' 60 || fail "no window of the PDF viewer showed the manual"
page=$(sed -n 's/^store\t//p' "$root/usr/share/korvel/Руководство пользователя.pages")
in_root pgrep -af evince | grep -q -- "--page-label=$page " || fail "the viewer was not asked for the chapter's page $page: $(in_root pgrep -af evince)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "debian install: package, start, printed forms and manual opened by the program checked"
