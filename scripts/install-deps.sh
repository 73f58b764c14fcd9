#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (as root).  Quick when
# everything is there already: apt is asked only for packages that are missing.
#
# Usage: install-deps.sh [SET...]
# Each set is a list in scripts/packages/ (SET.txt): `build` is what the
# program's build needs, `window` what its window needs, the others are the
# test suites' tools.  Without a set every list is installed, and the set-up
# steps in scripts/deps.d/ (locales, npm packages, Wine's 32-bit half), which
# only the tests need, run too; the demo asks for `build window` alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=()
for set in "$@"; do
  if [ ! -f "$here/packages/$set.txt" ]; then
    sets=$(cd "$here/packages" && ls -- *.txt | sed 's/\.txt$//' | xargs)
    echo "install-deps: no package set '$set' (the sets: $sets)" >&2
    exit 2
  fi
  lists+=("$here/packages/$set.txt")
done
(($#)) || lists=("$here"/packages/*.txt)

wanted=$(sed 's/#.*//' "${lists[@]}" | xargs)
missing=()
for package in $wanted; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  # Other builds may be installing at the same moment: wait for apt's lock.
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

# Further set-up steps (locales, npm packages), each idempotent.
if (($# == 0)); then
  for step in "$here"/deps.d/*.sh; do
    [ -e "$step" ] && bash "$step"
  done
fi
exit 0
