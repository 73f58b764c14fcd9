#!/usr/bin/env bash
# The Debian package on a clean Debian 12: installs BUILD_DIR's package into a
# root made with debootstrap (--variant=minbase) and runs in-root-check.sh
# there through chroot, as root.  Run it through tests/qt/with-x.sh and
# tests/qt/with-weston.sh, and the window is also checked on X and Wayland.
#
# The base root is kept as a tarball in BUILD_DIR/install-root, made from the
# fresh root (fresh-root.sh) anew when either script changes; each run unpacks
# a copy of it and removes the copy afterwards.  Mounts live in a mount
# namespace of the run's own.
# Usage: deb-install-check.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
debs=("$build"/skivora_*_amd64.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "install: expected one package in $build, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
store=$build/install-root
fresh=$(bash "$here/fresh-root.sh" "$store")
base=$store/base-$({ basename "$fresh"; cat "$here/setup-base.sh"; } | sha256sum | cut -c1-12).tar

work=
cleanup() {
  # A copy is removed only when nothing is mounted inside it.
  if [ -n "$work" ] && ! grep -q " $work/" /proc/self/mounts; then rm -rf "$work"; fi
  return 0
}
trap cleanup EXIT
in_root() { unshare --mount --propagation private -- "$here/enter-root.sh" "$@"; }

mkdir -p "$store"
if [ ! -f "$base" ]; then
  echo "install: making the base root in $store (minutes)"
  rm -f "$store"/bookworm-*.tar "$store"/base-*.tar
  work=$(mktemp -d "$store/base.XXXXXX")
  mkdir "$work/root"
  tar -C "$work/root" -xf "$fresh"
  cp /etc/resolv.conf "$work/root/etc/resolv.conf"
  cp "$here/setup-base.sh" "$deb" "$work/root/tmp/"
  in_root "$work/root" bash /tmp/setup-base.sh "/tmp/$(basename "$deb")"
  rm -f "$work/root/tmp/"*
  tar -C "$work/root" -cf "$work/base.tar" .
  mv "$work/base.tar" "$base"
  cleanup
fi

work=$(mktemp -d "$store/run.XXXXXX")
mkdir "$work/root"
tar -C "$work/root" -xf "$base"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
cp "$deb" "$here/in-root-check.sh" "$here/../qt/check-lib.sh" "$work/root/tmp/"
# Packages updated since the base was made come from the archive.
in_root "$work/root" apt-get -o DPkg::Lock::Timeout=60 update -qq
in_root "$work/root" bash /tmp/in-root-check.sh "/tmp/$(basename "$deb")"
