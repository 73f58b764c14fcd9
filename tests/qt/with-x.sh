#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, on a free display number) with
# the openbox window manager, then ends both.
# Usage: with-x.sh [--dpi N] command [args...]
# --dpi sets the screen's Xft.dpi resource, the scale desktops ask Qt for.
set -euo pipefail
dpi=
if [ "${1:-}" = --dpi ]; then
  dpi=$2
  shift 2
fi

xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "${fifo_dir:-}" ] && rm -rf "$fifo_dir"
  return 0
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the pipe.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$fifo_dir/display"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

if [ -n "$dpi" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# openbox is ready once it has claimed the screen's window-manager selection.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

"$@"
