#!/usr/bin/env bash
# The demo on a fresh Debian 12: puts REV's files (git archive, HEAD unless
# named) into a copy of the fresh root (fresh-root.sh), runs
# `bash scripts/demo.sh` there through chroot, with no display, as root, with
# packages from Debian's archive; then reports its wall time and what it
# installed: packages, their installed size and apt's downloads.  The lists
# of packages and the demo's output are kept in build/demo-in-root/.
# Usage: demo-in-root.sh [REV]   (as root, from anywhere in the repository)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
rev=${1:-HEAD}
store=$repo/build/install-root
report=$repo/build/demo-in-root
name=$(git -C "$repo" rev-parse --short "$rev")
tarball=$(bash "$here/fresh-root.sh" "$store")

work=
cleanup() {
  if [ -n "$work" ] && ! grep -q " $work/" /proc/self/mounts; then rm -rf "$work"; fi
  return 0
}
trap cleanup EXIT
# With no display, whatever the caller has: enter-root.sh would pass one in.
in_root() {
  env -u DISPLAY -u WAYLAND_DISPLAY \
    unshare --mount --propagation private -- "$here/enter-root.sh" "$work/root" "$@"
}

work=$(mktemp -d "$store/demo.XXXXXX")
mkdir "$work/root"
tar -C "$work/root" -xf "$tarball"
mkdir "$work/root/root/skivora"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
git -C "$repo" archive --format=tar "$rev" | tar -C "$work/root/root/skivora" -x
# Where this machine's network inspects TLS, npm (which the tests' set-up runs)
# needs the authority this machine trusts; it lies in /tmp, outside the count.
ca=()
if [ -f "${NODE_EXTRA_CA_CERTS:-}" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$work/root/tmp/extra-ca.crt"
  ca=(NODE_EXTRA_CA_CERTS=/tmp/extra-ca.crt)
fi

installed() { in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Installed-Size}\n' | awk '$1 == "ii"'; }
mkdir -p "$report"
installed >"$report/$name.before"
start=$(date +%s.%N)
code=0
in_root env "${ca[@]}" bash -c 'cd /root/skivora && bash scripts/demo.sh' >"$report/$name.log" 2>&1 || code=$?
end=$(date +%s.%N)
installed >"$report/$name.after"
tail -n 3 "$report/$name.log"
if [ "$code" -ne 0 ] || [ ! -s "$work/root/root/skivora/build/demo/frame.html" ]; then
  echo "demo-in-root: the demo of $name failed (exit code $code); its output: $report/$name.log"
  exit 1
fi

awk -v start="$start" -v end="$end" -v name="$name" '
  FNR == NR { before[$2] = 1; next }
  !($2 in before) { count++; kib += $3 }
  END {
    seconds = end - start
    printf "demo of %s in a fresh Debian 12 root: %d min %02d s; %d packages installed, %.0f MB\n",
      name, seconds / 60, seconds % 60, count, kib / 1024
  }' "$report/$name.before" "$report/$name.after"
downloaded=$(find "$work/root/var/cache/apt/archives" -name '*.deb' -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s / 1e6 }')
echo "apt downloaded ${downloaded} MB; the packages: $report/$name.after"
