#!/usr/bin/env bash
# Generates the ja_JP.UTF-8 locale: Wine run under it uses code page 932.
set -euo pipefail
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then exit 0; fi
sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
locale-gen ja_JP.UTF-8 >/dev/null
