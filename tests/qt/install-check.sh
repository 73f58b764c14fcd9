#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the layout: the program
# with its module and template folder in lib/skivora, the bin/skivora link,
# the desktop entry and the icon; then runs the installed program by its link.
# Usage: install-check.sh BUILD_DIR
set -uo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

source "$(dirname "$0")/check-lib.sh"

# Width x height of a PNG file, from its header.
png_size() {
  local w h
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$1")
  echo "${w}x${h}"
}

prefix=$root/usr
DESTDIR=$root/stage cmake --install "$build" --prefix /usr >/dev/null
expect "staged link" "$(readlink "$root/stage/usr/bin/skivora")" "../lib/skivora/skivora"
cmake --install "$build" --prefix "$prefix" >/dev/null
expect "link" "$(readlink "$prefix/bin/skivora")" "../lib/skivora/skivora"
for file in lib/skivora/skivora lib/skivora/skivora-qt.so lib/skivora/template/frame.html \
  lib/skivora/template/ss.js lib/skivora/template/nav.html share/applications/skivora.desktop; do
  expect "installed $file" "$([ -f "$prefix/$file" ] && echo yes)" yes
done
for size in 16 32; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/skivora.png
  expect "icon ${size}" "$([ -f "$icon" ] && png_size "$icon")" "${size}x${size}"
done
expect "desktop entry valid" "$(desktop-file-validate "$prefix/share/applications/skivora.desktop" 2>&1)" ""
expect "desktop entry runs the link" \
  "$(grep -E '^(Exec|Icon)=' "$prefix/share/applications/skivora.desktop" | xargs)" \
  "Exec=skivora %F Icon=skivora"

# The installed program, started by its link, finds the templates beside the
# real program file.
mkdir -p "$root/pics"
: >"$root/pics/a.jpg"
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/skivora" "$root/pics/a.jpg"
expect "installed program's exit code" "$?" 0
expect "installed program's output" \
  "$(cmp -s "$root/pics/nav.html" "$prefix/lib/skivora/template/nav.html" && echo same)" same

echo "install: $passed passed, $failed failed"
((failed == 0))
