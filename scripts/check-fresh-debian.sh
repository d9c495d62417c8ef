#!/usr/bin/env bash
# Runs the README's test command on a fresh minimal Debian 12, as CI does on a clean clone: makes a new
# root with debootstrap (nothing else installed), clones the project into it, and there, as root with
# CI=true, runs `bash scripts/test.sh`, which installs what is missing, builds and runs every test.
# Prints the tests' result and exits with the command's status. Needs root and the Debian mirror; takes
# a while (the packages, a whole build and the whole suite).
#   scripts/check-fresh-debian.sh [project repository or folder] [root folder]
# The project is cloned from its committed state (HEAD of the repository given, by default this one).
# The root folder (by default a new folder in /var/tmp) is removed afterwards unless KEEP_ROOT=1; the
# log of the run is kept beside it as <root folder>.log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source=$(realpath "${1:-$here}")
root=${2:-$(mktemp -d /var/tmp/korvel-fresh-XXXXXX)}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
log=$root.log
step() { echo "== $(date +%T) $*"; }

[ "$(id -u)" = 0 ] || { echo "run as root: debootstrap and chroot need it" >&2; exit 2; }
if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
  echo "$root is not empty: name a new folder for the fresh root" >&2
  exit 2
fi
if ! command -v debootstrap >/dev/null 2>&1; then
  step "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null 2>&1 \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null; }
fi
command -v git >/dev/null 2>&1 || { echo "git is needed to clone the project" >&2; exit 2; }

mounted=()
cleanup() {

  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
  done
  # The root is removed only when nothing is mounted in it any more.
  if [ "${KEEP_ROOT:-0}" != 1 ] && ! grep -q " $root/" /proc/mounts; then
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

step "debootstrap bookworm (minbase) into $root"
mkdir -p "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || { tail -20 "$log" >&2; exit 1; }

step "cloning $source"
git clone -q "$source" "$root/root/korvel"
echo "commit: $(git -C "$root/root/korvel" log --oneline -1)"

cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys")
mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")

step "bash scripts/test.sh in the fresh root (log: $log)"
status=0
chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 CI=true \
  TERM=dumb bash -c 'cd /root/korvel && bash scripts/test.sh' >>"$log" 2>&1 || status=$?

step "result"
grep -E '^[0-9]+% tests passed|tests failed out of' "$log" || true
sed -n '/^The following tests FAILED:/,$p' "$log"
if [ "$status" -ne 0 ]; then
  grep -qE 'tests passed' "$log" || tail -40 "$log"
  echo "FAILED: the README's test command ended with status $status on a fresh Debian 12 (log: $log)"
  exit 1
fi
echo "PASSED: the README's test command on a fresh Debian 12 (log: $log)"
