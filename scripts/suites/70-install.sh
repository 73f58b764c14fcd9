#!/usr/bin/env bash
# The Debian package: made with CPack from the optimised build, checked by
# lintian (no error allowed; warnings are shown) and appstreamcli (its
# software-centre metadata), then installed with apt into a clean Debian 12
# root made with debootstrap, where the program runs headless, on X and on
# Wayland, and is purged again (tests/install).  The
# base root is kept in build/install-root: about 30 s with it, about 4 minutes
# when it has to be made.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh
rm -f build/skivora_*_amd64.deb
packed=$(cmake --build build --target package 2>&1) || { echo "$packed"; exit 1; }
report=$(lintian --fail-on error build/skivora_*_amd64.deb 2>&1) && clean=1 || clean=0
grep -v 'not recommended' <<<"$report" || true
((clean)) || { echo "lintian: errors in the package"; exit 1; }
# What a software centre reads from the package: its AppStream metadata, valid
# beside the desktop entry it names.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x build/skivora_*_amd64.deb "$tree"
report=$(appstreamcli validate-tree --no-net "$tree" 2>&1) || { echo "$report"; exit 1; }
timeout 1800 tests/qt/with-x.sh tests/qt/with-weston.sh tests/install/deb-install-check.sh build
