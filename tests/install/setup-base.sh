#!/usr/bin/env bash
# Sets up the base root of the install test, inside a fresh Debian 12 root
# (fresh-root.sh, with Debian's usual sources): the desktop's side of "Open
# with" (GIO's gio tool, xdg-utils, the desktop database, the MIME database)
# and the manual pages, but no image viewer; and sensible-utils, which every
# Debian but a minbase one has (once a package brings it, apt's autoremove
# keeps it, since util-linux recommends it).  The package's dependencies and
# an image viewer (sxiv) are fetched into apt's cache, not installed, so that
# the test installs them without a download.
# Usage: setup-base.sh PACKAGE.deb
set -euo pipefail
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  libglib2.0-bin xdg-utils desktop-file-utils shared-mime-info man-db sensible-utils \
  >/dev/null 2>&1
apt-get install -y -qq --no-install-recommends --download-only "$1" sxiv >/dev/null 2>&1
