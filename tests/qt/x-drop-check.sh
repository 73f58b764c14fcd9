#!/usr/bin/env bash
# Drops files on the built program's window over XDND, as a file manager does
# (run it through with-x.sh): names with a space, in UTF-8 and in Shift-JIS
# bytes, and a folder, in one drop; then a drop that fails, whose source is
# released before the error box is dismissed; then a drop after it.
# Usage: x-drop-check.sh BIN_DIR XDND_SOURCE
set -uo pipefail
source_program=$2
source "$(dirname "$0")/x-lib.sh"
start_check "$1"

# The image lines of an ss.js, one a line.
image_lines() { grep -ao 'images\[[0-9]*\] = "[^"]*";' "$1"; }

sjis="$work/$(printf '\x83\x65\x83X\x83g')"  # "テスト" in Shift-JIS: not UTF-8
mkdir -p "$sjis" "$work/sub"
: >"$sjis/a b.jpg"
: >"$work/写真.jpg"

start_drop_target "x drop"

expect "drop accepted as a copy" \
  "$(timeout 10 "$source_program" "$id" "$drop_x" "$drop_y" "$sjis/a b.jpg" "$work/写真.jpg" "$work/sub")" \
  "finished copy"
expect "outputs beside the first file" "$(cd "$sjis" && ls frame.html nav.html ss.js 2>&1 | xargs)" \
  "frame.html nav.html ss.js"
expect "one image line each, in the drop's order" "$(image_lines "$sjis/ss.js" | xargs -0)" \
  'images[0] = "a b.jpg";
images[1] = "写真.jpg";
images[2] = "sub";'

# A failing drop: the source hears the drop finished while the box is still up.
expect "failing drop finished before the box is dismissed" \
  "$(timeout 10 "$source_program" "$id" "$drop_x" "$drop_y" "$work/missing/a.jpg")" "finished copy"
windows=$(visible_windows 2)
box=$(grep -v "^$id\$" <<<"$windows" | head -1)
expect "error box shown" "$([ -n "$box" ] && echo yes)" yes
if [ -n "$box" ]; then
  expect_match "main window not above while the box is up" "$(xprop -id "$id" _NET_WM_STATE)" \
    "_NET_WM_STATE_ABOVE" absent
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
  for _ in $(seq 100); do
    xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && break
    sleep 0.05
  done
  expect_match "main window above again" "$(xprop -id "$id" _NET_WM_STATE)" "_NET_WM_STATE_ABOVE"
fi

# The window goes on waiting: the next drop into the same folder replaces the outputs.
expect "next drop accepted" \
  "$(timeout 10 "$source_program" "$id" "$drop_x" "$drop_y" "$work/写真.jpg" "$sjis/a b.jpg")" \
  "finished copy"
expect "next drop's outputs" "$(image_lines "$work/ss.js" | xargs -0)" \
  'images[0] = "写真.jpg";
images[1] = "a b.jpg";'
expect "nothing on standard error in interactive mode" "$(cat "$work/err")" ""

close_with_alt_f4 "$id" "$pid"
expect "exit code after closing" "$code" 0

echo "x drop: $passed passed, $failed failed"
((failed == 0))
