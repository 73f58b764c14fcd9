#!/usr/bin/env bash
# Runs a command beside a private Wayland compositor (weston's headless
# backend, drawing in memory, with its debug interface) on a socket in a
# runtime folder of its own; then ends it.  The command finds
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR set; DISPLAY is left as it was.
# Usage: with-weston.sh command [args...]
set -euo pipefail
runtime=$(mktemp -d)  # private to its owner, as a runtime folder must be
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
  return 0
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=skivora-wayland
weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 --idle-time=0 \
  --socket="$WAYLAND_DISPLAY" --debug --log="$runtime/weston.log" >/dev/null 2>&1 &
weston_pid=$!
# Ready once the debug interface answers on the socket.
for _ in $(seq 200); do
  weston-debug -l >/dev/null 2>&1 && break
  sleep 0.05
done
"$@"
