#!/usr/bin/env bash
# Checks the built program on a Wayland compositor (run it through
# with-x.sh with-weston.sh, so that X answers too).  The compositor is asked
# from outside: weston's scene graph names each window's title, its
# application and its opaque area (the window's own 240 x 180, without the
# title bar Qt draws on weston), and its protocol log shows what the
# program asked for (the title, equal minimum and maximum sizes).
# Usage: wayland-check.sh BIN_DIR
set -uo pipefail
source "$(dirname "$0")/x-lib.sh"
start_check "$1"

# The compositor's windows titled "Skivora", one a line: "title app_id WxH",
# the size being that of the opaque area.  Waits up to 10 s for one.
wayland_windows() {
  local views
  for _ in $(seq 200); do
    views=$(weston-debug scene-graph 2>/dev/null | awk '
      /top-level window / {
        match($0, /top-level window .* of [^,]*/)
        split(substr($0, RSTART + 17, RLENGTH - 17), w, "\x27")
        title = w[2]; app = substr(w[3], 5); want = 1; next
      }
      want && /opaque: / {
        gsub(/[^0-9 ]/, " "); split($0, n, " +")
        print title, app, (n[4] - n[2]) "x" (n[5] - n[3]); want = 0
      }' | grep '^Skivora ')
    [ -n "$views" ] && break
    sleep 0.05
  done
  echo "$views"
}

# What the compositor heard from its clients, from the start of the script.
weston-debug proto >"$work/proto" 2>/dev/null &
also_end+=("$!")
mkdir -p "$work/pics"
: >"$work/pics/a.jpg"
: >"$work/pics/b.jpg"

# Interactive mode with QT_QPA_PLATFORM=wayland while X answers too: the
# window goes to the compositor, not to X.
QT_QPA_PLATFORM=wayland "$program" 2>"$work/err" &
pid=$!
expect "window on the compositor (title, application, size)" "$(wayland_windows | head -1)" \
  "Skivora skivora 240x180"
expect "fixed size asked for" \
  "$(grep -oE 'xdg_toplevel@[0-9]+\.set_(min|max)_size\([0-9, ]*\)' "$work/proto" | sed 's/.*\.//' | sort -u | xargs)" \
  "set_max_size(240, 180) set_min_size(240, 180)"
expect "no window on X" "$(xdotool search --name '^Skivora$' 2>/dev/null)" ""
kill "$pid"
wait "$pid" 2>/dev/null
pid=
expect "nothing on standard error" "$(cat "$work/err")" ""

# Command-line mode on Wayland alone (no QT_QPA_PLATFORM): the window shows,
# the slideshow is written, the program ends.
titles=$(grep -c 'set_title("Skivora")' "$work/proto")
env -u DISPLAY -u QT_QPA_PLATFORM "$program" "$work/pics/a.jpg" "$work/pics/b.jpg" 2>"$work/err" &
pid=$!
await_exit "$pid"
expect "command-line exit code" "$code" 0
expect "command-line standard error" "$(cat "$work/err")" ""
expect "command-line outputs" "$(cd "$work/pics" && ls frame.html ss.js nav.html 2>&1 | xargs)" \
  "frame.html nav.html ss.js"
sleep 0.2
expect "command-line window shown on the compositor" \
  "$(($(grep -c 'set_title("Skivora")' "$work/proto") - titles))" 1

# QT_QPA_PLATFORM=xcb is honoured too: without X the program has no display,
# even though a compositor answers.
err=$(env -u DISPLAY LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb timeout 10 "$program" 2>&1)
expect "QT_QPA_PLATFORM=xcb without X" "$?,$err" \
  "1,skivora: ディスプレイに接続できないため、ウィンドウを開けません."

echo "wayland: $passed passed, $failed failed"
((failed == 0))
