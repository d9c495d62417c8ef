#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 root made by debootstrap, as a user's apt would
# (recommended packages included), and checks that the installed program starts, that the installed
# office program opens a printed form of the program, and that the PDF viewer the package brought
# opens the manual. Needs root, debootstrap and the Debian mirror; not part of the test command.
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
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq /tmp/korvel.deb xvfb xauth >/dev/null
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

step "the installed office program opens the program's printed forms"
# The forms the program printed in the tests (test_app, EveryFormOnPaper), kept beside their PDFs.
forms=$(find "$build/test-output/every-form" -name '*.xlsx' 2>/dev/null | head -n 3)
[ -n "$forms" ] || fail "no printed forms in $build/test-output (run the tests first)"
mkdir -p "$root$home/forms"
n=0
while IFS= read -r form; do
  [ -n "$form" ] || continue
  n=$((n + 1))
  cp "$form" "$root$home/forms/form$n.xlsx"
  in_root env HOME=$home timeout 120 soffice --headless --convert-to pdf --outdir $home/forms $home/forms/form$n.xlsx >/dev/null 2>&1 \
    || fail "soffice did not open $form"
  [ -s "$root$home/forms/form$n.pdf" ] || fail "soffice made no PDF of $form"
done <<<"$forms"
echo "forms opened: $n"

step "the manual opens in the PDF viewer the desktop chose"
manual="/usr/share/korvel/Руководство пользователя.pdf"
[ -f "$root$manual" ] || fail "the manual is not installed"
viewer=$(in_root xdg-mime query default application/pdf || true)
[ -n "$viewer" ] || fail "no default PDF viewer"
echo "default PDF viewer: $viewer"
status=0
in_root env HOME=$home timeout 15 xvfb-run -a evince --page-label=3 "$manual" >/dev/null 2>&1 || status=$?
[ "$status" = 124 ] || fail "evince ended with status $status instead of showing the manual"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "debian install: package, start, printed forms and manual checked"
