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
# Then, from that build, it makes the Debian package twice, before and after a commit (two successive
# builds), and with scripts/check-debian-install.sh installs them on two more fresh roots, the later over
# the earlier: once with the recommended packages and once without them, where a print and F1 must name
# what to install. CHECK_PACKAGES=0 leaves the packages out.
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
# The root folder is the new system's "/": open to every user as on any Debian (mktemp makes it 0700,
# and then no user but root could reach a file in it, which the tests that run as another user need).
mkdir -p "$root"
chmod 0755 "$root"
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
[ "${CHECK_PACKAGES:-1}" = 1 ] || exit 0

# Two successive builds: the package of the tested commit, then, after one more commit, the package of
# the same build folder built again, as a developer or CI builds the next change.
in_fresh() {
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
    bash -c "cd /root/korvel && $1" >>"$log" 2>&1
}
step "two successive packages"
mkdir -p "$root/root/debs"
in_fresh '(cd build && cpack -G DEB) && cp "$(ls -t build/korvel_*.deb | head -n1)" /root/debs/first.deb' \
  || { echo "FAILED: the first package was not made (log: $log)"; exit 1; }
git -C "$root/root/korvel" -c user.name=check -c user.email=check@example.invalid commit -q --allow-empty -m "A later build"
in_fresh 'cmake --build build -j"$(nproc)" && (cd build && cpack -G DEB) && cp "$(ls -t build/korvel_*.deb | head -n1)" /root/debs/second.deb' \
  || { echo "FAILED: the second package was not made (log: $log)"; exit 1; }
first=$(dpkg-deb -f "$root/root/debs/first.deb" Version)
second=$(dpkg-deb -f "$root/root/debs/second.deb" Version)
echo "packages: $first, then $second"
dpkg --compare-versions "$second" gt "$first" || { echo "FAILED: the later build's version $second is not above $first"; exit 1; }

package_status=0
for recommends in yes no; do
  package_root=$root-deb-$recommends
  step "installing $second over $first on a fresh root, recommended packages: $recommends (log: $package_root.log)"
  KORVEL_DEB=$root/root/debs/second.deb KORVEL_EARLIER_DEB=$root/root/debs/first.deb KORVEL_RECOMMENDS=$recommends \
    DEBIAN_MIRROR=$mirror bash "$here/scripts/check-debian-install.sh" "$root/root/korvel/build" "$package_root" \
    >"$package_root.log" 2>&1 || package_status=1
  grep -E '^(==|FAILED|debian install)' "$package_root.log" || true
  [ "${KEEP_ROOT:-0}" = 1 ] || { grep -q " $package_root/" /proc/mounts || rm -rf --one-file-system "$package_root"; }
done
[ "$package_status" = 0 ] || { echo "FAILED: the packages on a fresh Debian 12"; exit 1; }
echo "PASSED: two successive packages, the later replacing the earlier, with and without the recommended packages"
