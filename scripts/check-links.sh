#!/usr/bin/env bash
# Checks that every link of the documentation that leads into the repository
# resolves: [text](path), ![picture](path), [text](path#anchor) and
# [text](#anchor), where an anchor is a heading of the page, named as GitHub
# names it (lower case, ASCII punctuation but - and _ left out, spaces made
# -, a repeated heading given -1, -2, ...).  Links in code (fenced blocks and
# `spans`) are not links; http(s) and mailto addresses are not checked.
# Prints one line per broken link and exits 1 when there is any.
#
# Usage: check-links.sh [FILE.md...]   (default: README.md and docs/*.md of
# the repository; paths are taken from the current folder)
set -euo pipefail
export LC_ALL=C
if (($# == 0)); then
  cd "$(dirname "$0")/.."
  set -- README.md docs/*.md
fi

# Prints "L<TAB>line<TAB>target" for each link and "H<TAB>anchor" for each
# heading of a Markdown file.
scan() {
  awk '
    /^ *(```|~~~)/ { fenced = !fenced; next }
    fenced { next }
    /^[ \t]*$/ { incode = 0 }
    /^#+ / {
      h = $0
      sub(/^#+ +/, "", h); sub(/ +#* *$/, "", h)
      h = tolower(h)
      gsub(/[!-,.\/:-@[-^`{-~]/, "", h)
      gsub(/ /, "-", h)
      print "H\t" (seen[h]++ ? h "-" (seen[h] - 1) : h)
    }
    {
      # Code spans may run over a line end: drop them, keeping the state.
      text = ""
      for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1)
        if (c == "`") incode = !incode
        else if (!incode) text = text c
      }
      while (match(text, /\]\([^)]*\)/)) {
        target = substr(text, RSTART + 2, RLENGTH - 3)
        sub(/ .*/, "", target)
        print "L\t" NR "\t" target
        text = substr(text, RSTART + RLENGTH)
      }
    }
  ' "$1"
}

anchors() { scan "$1" | awk -F'\t' '$1 == "H" { print $2 }'; }

broken=0
for file in "$@"; do
  dir=$(dirname "$file")
  while IFS=$'\t' read -r kind line target; do
    [ "$kind" = L ] || continue
    case $target in http://* | https://* | mailto:*) continue ;; esac
    path=${target%%#*}
    anchor=
    [[ $target == *"#"* ]] && anchor=${target#*#}
    page=$file
    [ -n "$path" ] && page=$dir/$path
    problem=
    if [ ! -e "$page" ]; then
      problem="no such file"
    elif [ -n "$anchor" ] && ! anchors "$page" | grep -qxF -- "$anchor"; then
      problem="no such heading in $page"
    fi
    if [ -n "$problem" ]; then
      echo "$file:$line: $target: $problem"
      broken=$((broken + 1))
    fi
  done < <(scan "$file")
done
((broken == 0))
