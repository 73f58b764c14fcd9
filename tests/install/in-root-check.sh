#!/usr/bin/env bash
# The install test's checks, inside a clean Debian 12 root: installs the
# package with apt, runs the program headless, on the caller's X server and on
# its Wayland compositor, asks for --help, checks the desktop entry and who
# opens pictures, with no image viewer and then beside sxiv (whose name sorts
# after Skivora's), and the manual page; then purges both and checks that the
# root is as it was.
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
# The program GIO (`gio mime`, which GTK file managers ask) and xdg-mime
# (which xdg-open asks on desktops it does not know) open a JPEG picture with.
gio_default() { gio mime image/jpeg 2>&1 | sed -n 's/^Default application for .image\/jpeg.: //p'; }
xdg_default() { xdg-mime query default image/jpeg; }
mime_cache() { cat /usr/share/applications/mimeinfo.cache 2>/dev/null; }
packages >/tmp/packages.before
files >/tmp/files.before
mime_cache >/tmp/mimeinfo.before
expect "no viewer before" "$(gio_default),$(xdg_default)" ","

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
# Who opens pictures: never Skivora, with no viewer and beside one that sorts
# after it, for GIO and for xdg-mime alike.  Chosen in "Open with" for several
# pictures (GIO launches it with them), it makes their slideshow.
expect "no viewer: no default" "$(gio_default),$(xdg_default)" ","
rm -f /tmp/pics/*.html /tmp/pics/ss.js
env -u DISPLAY -u WAYLAND_DISPLAY gio launch /usr/share/applications/skivora.desktop \
  /tmp/pics/a.jpg /tmp/pics/写真.jpg
for _ in $(seq 50); do [ -s /tmp/pics/nav.html ] && break; sleep 0.1; done
expect "launched for two pictures" "$(grep -ao 'images\[[0-9]\] = "[^"]*";' /tmp/pics/ss.js | xargs -0)" \
  'images[0] = "a.jpg";
images[1] = "写真.jpg";'
apt-get -o DPkg::Lock::Timeout=60 install -y -qq --no-install-recommends sxiv >>/tmp/apt.log 2>&1
expect "sxiv installed" "$?" 0
expect "beside sxiv: sxiv is the default" "$(gio_default),$(xdg_default)" "sxiv.desktop,sxiv.desktop"
expect "manual page found" "$(man -w skivora)" "/usr/share/man/man1/skivora.1.gz"
manual=$(MANWIDTH=80 man --warnings skivora 2>&1)
expect "manual page renders without warnings" "$(grep -ci warning <<<"$manual")" 0
expect_match "manual page's name line" "$manual" '^ +skivora - make a browser slideshow from pictures$'
expect "Japanese manual page found" "$(man -w -L ja skivora)" "/usr/share/man/ja/man1/skivora.1.gz"
manual=$(LANG=C.UTF-8 MANWIDTH=80 man --warnings -L ja skivora 2>&1)
expect "Japanese manual page renders without warnings" "$(grep -ci warning <<<"$manual")" 0
expect_match "Japanese manual page's name line" "$manual" \
  '^ +skivora - 画像からブラウザーのスライドショーを作る$'

# Purged with the dependencies it brought (and the viewer with its own):
# nothing is left.
apt-get -o DPkg::Lock::Timeout=60 purge -y -qq --autoremove skivora >>/tmp/apt.log 2>&1
expect "purged with apt" "$?" 0
apt-get -o DPkg::Lock::Timeout=60 purge -y -qq --autoremove sxiv >>/tmp/apt.log 2>&1
expect "packages as before" "$(packages | diff /tmp/packages.before - | grep '^[<>]')" ""
expect "files as before" "$(files | diff /tmp/files.before - | grep '^[<>]')" ""
expect "desktop database as before" "$(mime_cache | diff /tmp/mimeinfo.before - && echo same)" same
[ "$failed" -gt 0 ] && tail -20 /tmp/apt.log

echo "install in a clean root: $passed passed, $failed failed"
((failed == 0))
