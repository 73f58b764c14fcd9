#!/usr/bin/env bash
# Installs Wine's 32-bit half (wine32, i386 architecture) where this machine
# runs 32-bit x86 code, so that the Windows suite runs the 32-bit program, the
# one the zip ships, as well as the 64-bit one.  Elsewhere it does nothing:
# the suite then says that it skipped the 32-bit run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/tests/wine/runs-i386.sh" >/dev/null || exit 0
if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'ok installed'; then exit 0; fi
echo "installing wine32 (i386)"
dpkg --add-architecture i386
apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq wine32:i386 >/dev/null
