#!/usr/bin/env bash
# The demo's last step (scripts/show-in-browser.sh): it hands the page to
# xdg-open only where a display answers, an X server or a Wayland compositor,
# and as the user who ran sudo; otherwise, or when xdg-open fails, it prints
# the page's path.  xdg-open is a stand-in here that records who asked it to
# open what.  Run it through tests/qt/with-x.sh and tests/qt/with-weston.sh.
# Usage: show-in-browser-check.sh   (as root)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/check-lib.sh"
show=$here/../../scripts/show-in-browser.sh
stub=$(mktemp -d)
trap 'rm -rf "$stub"' EXIT
chmod 755 "$stub"
cat >"$stub/xdg-open" <<'STUB'
#!/bin/sh
[ -n "${FAIL:-}" ] && { echo "xdg-open: no method available for opening '$1'" >&2; exit 3; }
echo "$(id -un) $1" >>"$(dirname "$0")/opened"
STUB
chmod 755 "$stub/xdg-open"
: >"$stub/opened"
chmod 666 "$stub/opened"

x=$DISPLAY
wayland=$WAYLAND_DISPLAY
# A display number nobody serves.
dead=99
while [ -e "/tmp/.X11-unix/X$dead" ]; do dead=$((dead + 1)); done

page=/tmp/pictures/frame.html
# case: environment | what it prints after the page's path | who was asked to open it
while IFS='|' read -r name environment said opened; do
  : >"$stub/opened"
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SUDO_USER PATH="$stub:$PATH" $environment \
    bash "$show" "$page" 2>&1)
  expect "$name: message" "$output" "Slideshow written: $page ($said)"
  expect "$name: opened" "$(cat "$stub/opened")" "$opened"
done <<CASES
no display|XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR|open it in a browser|
an X display nobody serves|DISPLAY=:$dead|open it in a browser|
a Wayland socket nobody serves|XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=$wayland|open it in a browser|
X|DISPLAY=$x|opened in the desktop's browser|root $page
Wayland|XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR WAYLAND_DISPLAY=$wayland|opened in the desktop's browser|root $page
through sudo|DISPLAY=$x SUDO_USER=nobody|opened in the desktop's browser|nobody $page
xdg-open fails|DISPLAY=$x FAIL=1|xdg-open could not open it: xdg-open: no method available for opening '$page'; open it in a browser|
CASES

echo "show-in-browser: $passed passed, $failed failed"
((failed == 0))
