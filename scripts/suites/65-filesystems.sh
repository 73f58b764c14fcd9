#!/usr/bin/env bash
# Writing the slideshow on the disks users have: ext4, XFS, Btrfs, tmpfs,
# FAT32, exFAT and NTFS, each made on a small image and mounted, every
# scenario run in each (tests/filesystems/run.sh).  Needs root.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
if ! { [ -f build/build.ninja ] || bash scripts/build.sh >/dev/null; } ||
  ! cmake --build build --target skivora >/dev/null; then
  echo "filesystems: the program does not build"
  exit 1
fi
bash tests/filesystems/run.sh build/bin
