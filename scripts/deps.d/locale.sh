#!/usr/bin/env bash
# Generates the locales the tests run under: ja_JP.UTF-8 (Wine run under it
# uses code page 932; the Linux program speaks Japanese), en_US.UTF-8 (English,
# also with LANGUAGE=ja) and ja_JP.SJIS, a Shift-JIS Japanese locale, which
# Debian's list of supported locales lacks but its SHIFT_JIS charmap makes.
# Locales that exist already are kept (other programs may be using them).
set -euo pipefail
wanted=("ja_JP.UTF-8 UTF-8" "en_US.UTF-8 UTF-8" "ja_JP.SJIS SHIFT_JIS")
# The name as locale -a gives it: the character set in lower case, without "-".
normal() {
  local name=$1
  printf '%s.%s\n' "${name%%.*}" "$(tr -d -- '-' <<<"${name#*.}" | tr '[:upper:]' '[:lower:]')"
}
missing() {
  local have entry
  have=$(locale -a 2>/dev/null)
  for entry in "${wanted[@]}"; do
    grep -qix -- "$(normal "${entry%% *}")" <<<"$have" || echo "${entry%% *}"
  done
}
[ -z "$(missing)" ] && exit 0
for entry in "${wanted[@]}"; do
  sed -i "s/^# *\(${entry}\)\$/\1/" /etc/locale.gen
  grep -qx "$entry" /etc/locale.gen || echo "$entry" >>/etc/locale.gen
done
# localedef warns that SHIFT_JIS is not ASCII compatible (0x5C is the yen sign).
locale-gen --keep-existing >/dev/null 2>&1 || true
left=$(missing)
[ -z "$left" ] || { echo "locales not generated: $left"; exit 1; }
