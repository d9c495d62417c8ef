#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 root made by debootstrap, as a user's apt would
# (recommended packages included), and checks that the installed program starts, and that through its own
# opening routines, on a screen (Xvfb), it opens a printed form in the office program and the manual at a
# chapter in the PDF viewer the package brought. Needs root and the Debian mirror (debootstrap is
# installed when missing); not part of the test command.
#   scripts/check-debian-install.sh [build folder] [root folder]
# The root folder is made with debootstrap when it does not exist yet (kept for the next run).
# The environment may name:
#   KORVEL_DEB=FILE          the package to check (else cpack makes it in the build folder)
#   KORVEL_EARLIER_DEB=FILE  an earlier build, installed first: the package must replace it, as
#                            `apt install` of a newer build does for a user
#   KORVEL_RECOMMENDS=no     install without the recommended packages: a print and the manual (F1) must
#                            then fail naming, in one command, every package they need; that command is run
#                            and they must open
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
deb=${KORVEL_DEB:-}
if [ -z "$deb" ]; then
  (cd "$build" && cpack -G DEB >/dev/null)
  deb=$(ls -t "$build"/korvel_*.deb | head -n1)
fi
cp "$deb" "$root/tmp/korvel.deb"
echo "$(basename "$deb"): version $(dpkg-deb -f "$deb" Version)"
recommends=${KORVEL_RECOMMENDS:-yes}
cp /etc/resolv.conf "$root/etc/resolv.conf"
mounted=()
for fs in proc sys dev; do
  mountpoint -q "$root/$fs" || { mount --bind "/$fs" "$root/$fs"; mounted+=("$root/$fs"); }
done
trap 'for m in "${mounted[@]}"; do umount -l "$m"; done' EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_root apt-get update -qq
# A root kept from an earlier run starts without the program, as a user's computer did.
DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -qq korvel >/dev/null 2>&1 || true
if [ "$recommends" = no ]; then
  apt_options=(--no-install-recommends)
  # What an earlier run with the recommended packages brought goes too.
  DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -qq 'libreoffice*' evince pcmanfm file libfile-mimeinfo-perl \
    >/dev/null 2>&1 || true
  DEBIAN_FRONTEND=noninteractive in_root apt-get autoremove -y -qq >/dev/null 2>&1 || true
else
  apt_options=()
fi
# xvfb, xauth: a screen for the program; x11-utils: xwininfo, to see the windows it opened.
tools=(xvfb xauth x11-utils procps)
if [ -n "${KORVEL_EARLIER_DEB:-}" ]; then
  step "apt install ./korvel-earlier.deb, an earlier build"
  cp "$KORVEL_EARLIER_DEB" "$root/tmp/korvel-earlier.deb"
  DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq "${apt_options[@]}" /tmp/korvel-earlier.deb "${tools[@]}" >/dev/null
  earlier=$(in_root dpkg-query -W -f='${Version}' korvel)
  echo "installed: korvel $earlier"
fi
step "apt install ./korvel.deb (recommended packages: $recommends)"
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq "${apt_options[@]}" /tmp/korvel.deb "${tools[@]}" >/dev/null
installed=$(in_root dpkg-query -W -f='${Version}' korvel)
[ "$installed" = "$(dpkg-deb -f "$deb" Version)" ] || fail "installed korvel $installed, not the package's $(dpkg-deb -f "$deb" Version)"
if [ -n "${KORVEL_EARLIER_DEB:-}" ]; then
  dpkg --compare-versions "$installed" gt "$earlier" || fail "the later build $installed is not a higher version than $earlier"
  echo "the later build $installed replaced $earlier"
fi
[ "$(in_root korvel --version)" = "korvel $installed" ] || fail "korvel --version says $(in_root korvel --version), the package is $installed"
if [ "$recommends" = no ]; then
  for p in libreoffice-calc evince; do
    in_root dpkg -s "$p" >/dev/null 2>&1 && fail "$p is installed although the recommended packages were not"
  done
else
  for p in korvel libreoffice-calc libreoffice-writer libreoffice-l10n-ru evince pcmanfm xdg-utils; do
    in_root dpkg -s "$p" >/dev/null 2>&1 || fail "$p is not installed with the package"
  done
fi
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
  >"$root/tmp/korvel-display" 2>"$root/tmp/korvel-xvfb.txt" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; for m in "${mounted[@]}"; do umount -l "$m"; done' EXIT
for ((i = 0; i < 90; i++)); do [ -s "$root/tmp/korvel-display" ] && break; sleep 1; done
display=:$(head -n1 "$root/tmp/korvel-display" 2>/dev/null || true)
if [ "$display" = : ]; then
  fail "Xvfb did not start: $(tail -n 5 "$root/tmp/korvel-xvfb.txt" 2>/dev/null)"
  exit 1
fi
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

# The forms the program printed in the tests (test_app, EveryFormOnPaper). (A list cut short by head
# ends find with SIGPIPE, which under pipefail would end this script without a word.)
forms=$(find "$build/test-output/every-form" -name '*.xlsx' 2>/dev/null | head -n 2 || true)
if [ -z "$forms" ]; then
  # Without the tests' prints, the shipped example workbook stands in for a form.
  echo "no printed forms in $build/test-output (run the tests first): the shipped example workbook is opened instead"
  forms=$(find "$root/usr/share/korvel/Примеры/" -name '*.xlsx' 2>/dev/null | head -n 1 || true)
fi
[ -n "$forms" ] || fail "no workbook to open"
mkdir -p "$root$home/forms"

if [ "$recommends" = no ]; then
  # Without the programs, a print and F1 open nothing and say so; the one command each message names
  # brings everything that is missing, so that the next try opens.
  step "without the recommended packages: a print and F1 name what to install, in one command"
  cp "$(head -n1 <<<"$forms")" "$root$home/forms/missing.xlsx"
  for what in "--open $home/forms/missing.xlsx" "--manual=storekeeper-month" "--open $home/forms"; do
    status=0
    in_root env HOME=$home KORVEL_HOME=$home/data DISPLAY=$display timeout 60 korvel $what >"$root$home/missing.txt" 2>&1 \
      </dev/null || status=$?
    echo "korvel $what: status $status: $(cat "$root$home/missing.txt")"
    [ "$status" = 1 ] || { fail "korvel $what without the programs ended with status $status"; continue; }
    command=$(grep -o '«sudo apt install [^»]*»' "$root$home/missing.txt" | head -n1 | sed 's/^«sudo apt install //; s/»$//' || true)
    [ -n "$command" ] || { fail "korvel $what names no package to install: $(cat "$root$home/missing.txt")"; continue; }
    # shellcheck disable=SC2086 # the packages are words
    DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq --no-install-recommends $command >/dev/null \
      || fail "apt-get install $command failed"
  done
fi

step "the program opens its printed forms in the office program the desktop chose"
echo "default program for .xlsx: $(in_root env HOME=$home xdg-mime query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet)"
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

step "the program opens a folder in the file manager the desktop chose (\"Открыть папку\")"
echo "default program for folders: $(in_root env HOME=$home xdg-mime query default inode/directory)"
status=0
in_root env HOME=$home KORVEL_HOME=$home/data DISPLAY=$display timeout 60 korvel --open $home/forms >"$root$home/folder.txt" 2>&1 \
  </dev/null || status=$?
[ "$status" = 0 ] || fail "korvel --open $home/forms ended with status $status: $(cat "$root$home/folder.txt")"
wait_window '"forms"' 60 || fail "no window of the file manager showed the folder"

step "the program opens the manual at a chapter in the PDF viewer the desktop chose"
manual="/usr/share/korvel/Руководство пользователя.pdf"
[ -f "$root$manual" ] || fail "the manual is not installed"
echo "default PDF viewer: $(in_root env HOME=$home xdg-mime query default application/pdf)"
status=0
# F1 in a store document's window opens the storekeeper's chapter.
in_root env HOME=$home KORVEL_HOME=$home/data DISPLAY=$display timeout 60 korvel --manual=storekeeper-month \
  >"$root$home/manual.txt" 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || fail "korvel --manual=storekeeper-month ended with status $status: $(cat "$root$home/manual.txt")"
wait_window '"[Ee]vince"' 60 || fail "no window of the PDF viewer showed the manual"
page=$(sed -n 's/^storekeeper-month\t//p' "$root/usr/share/korvel/Руководство пользователя.pages")
in_root pgrep -af evince | grep -q -- "--page-label=$page " || fail "the viewer was not asked for the chapter's page $page: $(in_root pgrep -af evince)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "debian install (recommended packages: $recommends${KORVEL_EARLIER_DEB:+, over an earlier build}): package, start, printed forms and manual opened by the program checked"
