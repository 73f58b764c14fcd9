#!/usr/bin/env bash
# Runs a command in a Debian root through chroot, with /proc mounted and,
# when the caller has them, the sockets of its X server and Wayland
# compositor (read-only).  Run it in a mount namespace of its own
# (unshare --mount --propagation private), so that its mounts go with the
# namespace whatever happens; they are also unmounted on the way out.
# Usage: enter-root.sh ROOT COMMAND [ARGS...]
set -euo pipefail
root=$1
shift
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" || true; done
}
trap cleanup EXIT

# Binds a host folder read-only at a path inside the root.
bind_read_only() {
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
  mount -o remount,bind,ro "$root$2"
}

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
display=()
if [ -n "${DISPLAY:-}" ] && [ -d /tmp/.X11-unix ]; then
  bind_read_only /tmp/.X11-unix /tmp/.X11-unix
  display+=("DISPLAY=$DISPLAY")
fi
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  bind_read_only "$XDG_RUNTIME_DIR" /run/host-wayland
  display+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY" "XDG_RUNTIME_DIR=/run/host-wayland")
fi
code=0
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "${display[@]}" "$@" || code=$?
exit "$code"
