#!/usr/bin/env bash
# The install test's checks, inside a clean Debian 12 root that has an image
# viewer: installs the package with apt, runs the program headless, on the
# caller's X server and on its Wayland compositor, asks for --help, checks
# the desktop entry, "Open with" and the manual page, then purges the package
# and checks that the root is as it was.
# Usage: in-root-check.sh PACKAGE.deb   (check-lib.sh beside it)
set -uo pipefail
deb=$1
source "$(dirname "$0")/check-lib.sh"

# What the root holds: its packages, and its files outside the places that
# change by themselves (apt's and dpkg's records, caches, logs).
packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sort; }
files() {
  find / -xdev \( -path /proc -o -path /tmp -o -path /run -o -path /var/cache \
    -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort
}
gio_mime() { gio mime "$1" 2>&1; }
packages >/tmp/packages.before
files >/tmp/files.before
cp /usr/share/applications/mimeinfo.cache /tmp/mimeinfo.before
default_before=$(xdg-mime query default image/jpeg)
expect "the image viewer opens pictures before" "$default_before" "gpicview.desktop"

apt-get -o DPkg::Lock::Timeout=60 install -y -qq --no-install-recommends "$deb" >/tmp/apt.log 2>&1
expect "installed with apt" "$?" 0
expect "installed by its dependencies alone (no -dev packages)" \
  "$(dpkg-query -W -f='${Depends}' skivora | tr ',' '\n' | grep -c -- '-dev')" 0

# The program headless: no display at all.
mkdir -p /tmp/pics
: >/tmp/pics/a.jpg
: >/tmp/pics/写真.jpg
env -u DISPLAY -u WAYLAND_DISPLAY skivora /tmp/pics/a.jpg /tmp/pics/写真.jpg
expect "headless exit code" "$?" 0
expect "headless slideshow" "$(grep -ao 'images\[[0-9]\] = "[^"]*";' /tmp/pics/ss.js | xargs -0)" \
  'images[0] = "a.jpg";
images[1] = "写真.jpg";'

# The window on X and on Wayland: Qt's platform plugins, loaded at run time,
# came with the package's dependencies.  Command-line mode shows the window
# a moment and ends.
if [ -n "${DISPLAY:-}" ]; then
  log=$(env -u WAYLAND_DISPLAY LD_DEBUG=libs timeout 20 skivora /tmp/pics/a.jpg 2>&1)
  expect "window on X" "$?,$(grep -c 'calling init: .*/platforms/libqxcb\.so' <<<"$log")" 0,1
fi
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  log=$(QT_QPA_PLATFORM=wayland LD_DEBUG=libs timeout 20 skivora /tmp/pics/a.jpg 2>&1)
  expect "window on Wayland" "$?,$(grep -c 'calling init: .*/platforms/libqwayland' <<<"$log")" 0,1
fi

# --help: the usage, naming the installed templates; nothing written.
mkdir -p /tmp/empty
usage=$(cd /tmp/empty && skivora --help)
expect "--help exit code" "$?" 0
expect_match "--help names the templates" "$usage" '^  /usr/lib/skivora/template/$'
expect "--help writes nothing" "$(ls -A /tmp/empty)" ""

# The message catalogue: with LANGUAGE=ja the program speaks Japanese.  The
# system's reason stays English here: this root lacks the C library's own
# Japanese texts (libc-l10n, which every generated Japanese locale brings).
expect "catalogue installed" "$(ls /usr/share/locale/ja/LC_MESSAGES/skivora.mo)" \
  /usr/share/locale/ja/LC_MESSAGES/skivora.mo
expect "usage in Japanese" "$(LANG=C.UTF-8 LANGUAGE=ja skivora --help | head -1)" \
  "使い方: skivora ファイル..."
err=$(env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 LANGUAGE=ja skivora /tmp/none/a.jpg 2>&1)
expect "error in Japanese" "$?,$err" \
  "1,skivora: ファイル /tmp/none/frame.html を作成できません: No such file or directory."
err=$(env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C skivora /tmp/none/a.jpg 2>&1)
expect "error in English" "$?,$err" \
  "1,skivora: cannot create /tmp/none/frame.html: No such file or directory"

# The desktop entry, "Open with" and the manual page.
expect "desktop entry valid" "$(desktop-file-validate /usr/share/applications/skivora.desktop 2>&1)" ""
expect_match "desktop database lists it for pictures" "$(cat /usr/share/applications/mimeinfo.cache)" \
  '^image/jpeg=.*skivora\.desktop'
expect_match "GIO offers it for pictures" "$(gio_mime image/jpeg | sed -n '/^Recommended/,$p')" \
  '^\s*skivora\.desktop$'
expect_match "GIO keeps the viewer as the default" "$(gio_mime image/jpeg)" \
  '^Default application for .image/jpeg.: gpicview\.desktop$'
expect "xdg-mime keeps the viewer as the default" "$(xdg-mime query default image/jpeg)" \
  "$default_before"
expect "manual page found" "$(man -w skivora)" "/usr/share/man/man1/skivora.1.gz"
manual=$(MANWIDTH=80 man --warnings skivora 2>&1)
expect "manual page renders without warnings" "$(grep -ci warning <<<"$manual")" 0
expect_match "manual page's name line" "$manual" '^ +skivora - make a browser slideshow from pictures$'
expect "Japanese manual page found" "$(man -w -L ja skivora)" "/usr/share/man/ja/man1/skivora.1.gz"
manual=$(LANG=C.UTF-8 MANWIDTH=80 man --warnings -L ja skivora 2>&1)
expect "Japanese manual page renders without warnings" "$(grep -ci warning <<<"$manual")" 0
expect_match "Japanese manual page's name line" "$manual" \
  '^ +skivora - 画像からブラウザーのスライドショーを作る$'

# Purged with the dependencies it brought: nothing is left.
apt-get -o DPkg::Lock::Timeout=60 purge -y -qq --autoremove skivora >>/tmp/apt.log 2>&1
expect "purged with apt" "$?" 0
expect "packages as before" "$(packages | diff /tmp/packages.before - | grep '^[<>]')" ""
expect "files as before" "$(files | diff /tmp/files.before - | grep '^[<>]')" ""
expect "desktop database as before" \
  "$(diff /tmp/mimeinfo.before /usr/share/applications/mimeinfo.cache && echo same)" same
[ "$failed" -gt 0 ] && tail -20 /tmp/apt.log

echo "install in a clean root: $passed passed, $failed failed"
((failed == 0))
