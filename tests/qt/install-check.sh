#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the layout: the program
# with its module and template folder in lib/skivora, the bin/skivora link,
# the desktop entry and its database, the AppStream metadata (validated
# beside the entry it names), the icon, the message catalogue, the
# manual page in English and Japanese and the copyright file; then runs the
# installed program by its link, in English and in Japanese.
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
  lib/skivora/template/ss.js lib/skivora/template/nav.html share/applications/skivora.desktop \
  share/metainfo/org.example.skivora.metainfo.xml share/locale/ja/LC_MESSAGES/skivora.mo; do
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
# What a software centre reads: valid, and the desktop entry it launches is
# installed beside it (appstreamcli reads $root/usr/share).
report=$(appstreamcli validate-tree --no-net "$root" 2>&1)
expect "AppStream metadata valid beside its desktop entry" "$?$(grep -E '^ +[EW]: ' <<<"$report")" 0

# The manual pages render without a warning, the Japanese one as man -L ja
# finds it in the prefix.
manual=$prefix/share/man/man1/skivora.1.gz
expect "manual page" "$([ -f "$manual" ] && LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 |
  grep -cE '^SKIVORA\(1\)|warning')" 1
expect "Japanese manual page found" "$(MANPATH=$prefix/share/man man -w -L ja skivora)" \
  "$prefix/share/man/ja/man1/skivora.1.gz"
manual=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH=$prefix/share/man man --warnings -L ja skivora 2>&1)
expect "Japanese manual page renders without warnings" "$(grep -ci warning <<<"$manual")" 0
expect_match "Japanese manual page's name line" "$manual" \
  '^ +skivora - 画像からブラウザーのスライドショーを作る$'
for file in copyright changelog.gz; do
  expect "installed $file" "$([ -f "$prefix/share/doc/skivora/$file" ] && echo yes)" yes
done

# Who opens pictures: never Skivora, also from a prefix that comes before the
# system's data folder (as /usr/local does), with no image viewer and beside
# one whose name sorts after Skivora's, for GIO (which GTK file managers ask)
# and for xdg-mime (which xdg-open asks on desktops it does not know), on a
# desktop that knows no other folders.
desktop() {
  env -i PATH="$prefix/bin:$PATH" HOME="$root/home" XDG_DATA_HOME="$root/home/data" \
    XDG_CONFIG_HOME="$root/home/config" XDG_CONFIG_DIRS="$root/home/config" \
    XDG_DATA_DIRS="$prefix/share:$root/viewers" "$@"
}
default_opener() {
  echo "$(desktop gio mime image/jpeg 2>&1 | sed -n 's/^Default application for .image\/jpeg.: //p'),$(
    desktop xdg-mime query default image/jpeg)"
}
# The prefix's desktop database is made as any program installed there later
# may make it.
update-desktop-database "$prefix/share/applications"
mkdir -p "$root/home" "$root/viewers/applications"
expect "no viewer: no default" "$(default_opener)" ","
printf '[Desktop Entry]\nType=Application\nName=Sxiv\nExec=true %%F\nMimeType=image/jpeg;image/png;\n' \
  >"$root/viewers/applications/sxiv.desktop"
update-desktop-database "$root/viewers/applications"
expect "beside a viewer that sorts after it: the viewer" "$(default_opener)" "sxiv.desktop,sxiv.desktop"
# Chosen in "Open with" for several pictures, it makes their slideshow.
mkdir -p "$root/chosen"
: >"$root/chosen/a.jpg"
: >"$root/chosen/b.png"
desktop gio launch "$prefix/share/applications/skivora.desktop" "$root/chosen/a.jpg" "$root/chosen/b.png"
for _ in $(seq 50); do [ -s "$root/chosen/nav.html" ] && break; sleep 0.1; done
expect "chosen for two pictures" "$(grep -ao 'images\[[0-9]\] = "[^"]*";' "$root/chosen/ss.js" | xargs -0)" \
  'images[0] = "a.jpg";
images[1] = "b.png";'

# The installed program, started by its link, finds the templates beside the
# real program file.
mkdir -p "$root/pics"
: >"$root/pics/a.jpg"
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/skivora" "$root/pics/a.jpg"
expect "installed program's exit code" "$?" 0
expect "installed program's output" \
  "$(cmp -s "$root/pics/nav.html" "$prefix/lib/skivora/template/nav.html" && echo same)" same

# --help names the installed template folder; a usage that cannot be
# written is no success.  The installed program finds its catalogue: with
# LANGUAGE=ja it speaks Japanese, in the C locale English.
expect_match "usage" "$("$prefix/bin/skivora" --help)" "^  $prefix/lib/skivora/template/\$"
LC_ALL=C "$prefix/bin/skivora" --help >/dev/full 2>"$root/err"
expect "usage to a full disk" "$?,$(cat "$root/err")" \
  "1,skivora: error writing standard output: No space left on device"
LANG=C.UTF-8 LANGUAGE=ja "$prefix/bin/skivora" --help >/dev/full 2>"$root/err"
expect "usage to a full disk, in Japanese" "$?,$(cat "$root/err")" \
  "1,skivora: 標準出力への書き込みエラー: デバイスに空き領域がありません."
expect "usage in Japanese" "$(LANG=C.UTF-8 LANGUAGE=ja "$prefix/bin/skivora" --help | head -1)" \
  "使い方: skivora ファイル..."

echo "install: $passed passed, $failed failed"
((failed == 0))
