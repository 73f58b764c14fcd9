#!/usr/bin/env bash
# A fresh Debian 12 as a new machine has it: a root made with debootstrap
# (--variant=minbase) with Debian's usual sources (bookworm, bookworm-updates,
# bookworm-security) and nothing else.  It is kept as a tarball in STORE and
# made anew when this script changes; prints the tarball's path.  The install
# test builds its base root on it, and the demo is measured in a copy of it.
# Usage: fresh-root.sh STORE   (as root)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
store=$1
tarball=$store/minbase-$(sha256sum <"$here/fresh-root.sh" | cut -c1-12).tar
if [ -f "$tarball" ]; then
  echo "$tarball"
  exit 0
fi

mkdir -p "$store"
work=$(mktemp -d "$store/minbase.XXXXXX")
cleanup() {
  # Removed only when nothing is mounted inside it (debootstrap mounts /proc).
  grep -q " $work/" /proc/self/mounts || rm -rf "$work"
}
trap cleanup EXIT
echo "install: making a fresh Debian 12 root in $store (minutes)" >&2
if ! debootstrap --variant=minbase bookworm "$work/root" http://deb.debian.org/debian \
  >"$work/debootstrap.log" 2>&1; then
  tail -20 "$work/debootstrap.log" >&2
  exit 1
fi
cat >"$work/root/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
rm -rf "$work/root/var/cache/apt/archives/"*.deb
tar -C "$work/root" -cf "$work/root.tar" .
rm -f "$store"/minbase-*.tar
mv "$work/root.tar" "$tarball"
echo "$tarball"
