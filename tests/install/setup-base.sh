#!/usr/bin/env bash
# Sets up the base root of the install test, inside it: Debian 12 as a fresh
# installation has it (with its updates), plus the desktop's side of "Open
# with" (an image viewer, GIO's gio tool, xdg-utils, the desktop database)
# and the manual pages; and the package's dependencies fetched into apt's
# cache, not installed, so that later runs install them without a download.
# Usage: setup-base.sh PACKAGE.deb
set -euo pipefail
cat >/etc/apt/sources.list <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  gpicview libglib2.0-bin xdg-utils desktop-file-utils man-db >/dev/null 2>&1
apt-get install -y -qq --no-install-recommends --download-only "$1" >/dev/null 2>&1
