#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (as root).  Quick when
# everything is there already: apt is asked only for packages that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

wanted=$(sed 's/#.*//' "$here"/packages/*.txt | xargs)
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
for step in "$here"/deps.d/*.sh; do
  [ -e "$step" ] && bash "$step"
done
exit 0
