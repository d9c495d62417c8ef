#!/usr/bin/env bash
# Installs the built program into a temporary prefix as `cmake --install` does for a user, checks what
# the desktop needs to show it in its application menu, then builds the Debian package and checks the
# run-time dependencies it declares.
#   check-packaging.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# The desktop entry: valid, and naming a program and an icon that were installed.
entry=$prefix/share/applications/korvel.desktop
if [ ! -f "$entry" ]; then
  fail "no desktop entry at share/applications/korvel.desktop"
else
  if ! out=$(desktop-file-validate "$entry" 2>&1) || grep -q "error:" <<<"$out"; then
    fail "desktop-file-validate: $out"
  fi
  key() { sed -n "s/^$1=//p" "$entry" | head -n1; }
  [ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec names no installed program: $(key Exec)"
  [ "$(key Icon)" = korvel ] || fail "Icon is '$(key Icon)', expected korvel"
  [ "$(key Categories)" = "Office;Finance;" ] || fail "Categories are '$(key Categories)'"
  # One main category only: each main category is a menu of its own, and the program would stand twice.
  main=0
  for c in $(key Categories | tr ';' ' '); do
    case $c in AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility)
      main=$((main + 1));; esac
  done
  [ "$main" = 1 ] || fail "Categories name $main main categories: $(key Categories)"
  grep -q '^Name\[ru\]=\|^Name=' "$entry" || fail "no Name"
  grep -qP '^Comment\[ru\]=.*[^\x00-\x7F]' "$entry" || fail "no Russian comment"
fi

# The icons: one PNG per theme size, each drawn at its own size.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/korvel.png
  if [ ! -f "$png" ]; then
    fail "no icon $png"
    continue
  fi
  # PNG: 8-byte signature, IHDR length and type, then width and height as 4-byte big-endian numbers.
  bytes=($(od -An -tu1 -N24 "$png"))
  [ "${bytes[1]}${bytes[2]}${bytes[3]}" = 807871 ] || { fail "$png is not a PNG"; continue; }
  width=$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))
  height=$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}"
done

# The program folder the installed program finds beside itself.
for f in "share/korvel/Руководство пользователя.pdf" "share/korvel/Помощник/index.htm" "share/korvel/Шаблоны" "share/korvel/Примеры"; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done

# The Debian package, made without compression to keep the test short.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" -D CPACK_DEBIAN_COMPRESSION_TYPE=none >/dev/null
deb=$(ls "$work"/package/korvel_*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
  fail "cpack made no korvel_*.deb"
else
  info=$(dpkg-deb --info "$deb")
  depends=$(sed -n 's/^ Depends: //p' <<<"$info")
  # xdg-utils: the program opens its prints, folders and manual through xdg-open and xdg-mime.
  for lib in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libsqlite3-0 libzip4 libpugixml1v5 libfreexl1 libcurl4 xdg-utils; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  # The office program for the printed forms and a PDF viewer for the manual come with the package.
  recommends=$(sed -n 's/^ Recommends: //p' <<<"$info")
  # ... with the office program's Russian interface and a file manager for "Открыть папку".
  for p in libreoffice-calc libreoffice-writer libreoffice-l10n-ru "evince |" "pcmanfm |" desktop-file-utils adwaita-icon-theme; do
    grep -qF "$p" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
  done
  # The package's version is the program's, with the build number counted from the history, so a build
  # of a later commit is a higher version that apt installs over this one.
  version=$(sed -n 's/^ Version: //p' <<<"$info")
  program_version=$(QT_QPA_PLATFORM=offscreen "$build/bin/korvel" --version | sed -n 's/^korvel //p')
  [ "$version" = "$program_version" ] || fail "the package's version $version is not the program's ($program_version)"
  grep -Eq '^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' <<<"$version" || fail "the version $version has no build number"
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if git -C "$source" rev-parse HEAD >/dev/null 2>&1 && [ "$(git -C "$source" rev-parse --is-shallow-repository)" = false ]; then
    [ "${version##*.}" = "$(git -C "$source" rev-list --count HEAD)" ] \
      || fail "the build number ${version##*.} is not the count of the commits, $(git -C "$source" rev-list --count HEAD)"
  fi
  earlier="${version%.*}.$(( ${version##*.} - 1 ))"
  dpkg --compare-versions "$version" gt "$earlier" || fail "the version $version is not above the one before, $earlier"
  maintainer=$(sed -n 's/^ Maintainer: //p' <<<"$info")
  grep -Eq '^[^<>]+ <[^@<> ]+@[^@<> ]+\.[a-z]+>$' <<<"$maintainer" || fail "Maintainer is not a name and address: $maintainer"
  grep -q 'localhost' <<<"$maintainer" && fail "Maintainer is a placeholder: $maintainer"
  contents=$(dpkg-deb --contents "$deb")
  for f in ./usr/bin/korvel ./usr/share/applications/korvel.desktop ./usr/share/icons/hicolor/48x48/apps/korvel.png \
           "./usr/share/korvel/Руководство пользователя.pdf" ./usr/share/doc/korvel/copyright \
           ./usr/share/doc/korvel/changelog.Debian.gz; do
    grep -qF " $f" <<<"$contents" || fail "the package lacks $f"
  done
  unpacked=$work/unpacked
  dpkg-deb -x "$deb" "$unpacked"
  if [ -f "$unpacked/usr/bin/korvel" ]; then
    readelf -S "$unpacked/usr/bin/korvel" | grep -qE '\.(symtab|debug_info)' && fail "the packaged program is not stripped"
  fi
  if [ -f "$unpacked/usr/share/doc/korvel/changelog.Debian.gz" ]; then
    head -n1 <(gzip -dc "$unpacked/usr/share/doc/korvel/changelog.Debian.gz") | grep -Fq "korvel ($version) " \
      || fail "the changelog does not start with the package and its version $version"
  fi
  grep -q '^Files: \*' "$unpacked/usr/share/doc/korvel/copyright" 2>/dev/null || fail "the copyright file has no Files: stanza"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "packaging: install, desktop entry, icons and package checked"
