#!/usr/bin/env bash
# Drags files from a real file manager, pcmanfm, onto the built program's
# window by real pointer motion (run it through with-x.sh): all files of a
# folder, selected in pcmanfm's list sorted by time, so that its order is
# neither the names' byte order nor their natural order; names with a space,
# in UTF-8 and in Shift-JIS bytes.  The slideshow lists them in pcmanfm's
# order, byte for byte, and the files stay where they were (a copy, not a
# move).
# Usage: x-filemanager-check.sh BIN_DIR
set -uo pipefail
source "$(dirname "$0")/x-lib.sh"
start_check "$1"

# pcmanfm in a home of its own: the list view, sorted by modification time.
home=$work/home
mkdir -p "$home/.config/pcmanfm/default" "$home/run" "$work/pics"
chmod 700 "$home/run"
printf '[ui]\nview_mode=list\nshow_hidden=0\nsort=mtime;ascending;\n' \
  >"$home/.config/pcmanfm/default/pcmanfm.conf"
sjis=$(printf '\x83\x65\x83X\x83g.jpg')  # "テスト.jpg" in Shift-JIS: not UTF-8
# Name and time, in the order pcmanfm shows them.
shown=("写真.jpg" "a10.jpg" "$sjis" "a9.jpg" "b c.jpg")
for i in "${!shown[@]}"; do
  touch -d "2020-01-01 00:00:0$i" "$work/pics/${shown[$i]}"
done

start_drop_target "file manager"

HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run GIO_USE_VFS=local NO_AT_BRIDGE=1 \
  DBUS_SESSION_BUS_ADDRESS= pcmanfm "$work/pics" >"$work/pcmanfm.log" 2>&1 &
also_end+=("$!")
fm=
for _ in $(seq 200); do
  fm=$(xdotool search --onlyvisible --name '^pics$' 2>/dev/null | head -1)
  [ -n "$fm" ] && break
  sleep 0.05
done
expect "pcmanfm shown" "$([ -n "$fm" ] && echo yes)" yes
# Its window at the top left, clear of Skivora's; the first row of the list
# is then at 210, 125.
xdotool windowsize --sync "$fm" 460 400 windowmove --sync "$fm" 0 0

# Select all, press on the first file and drag the selection onto the window
# in small steps, as a hand does; the folder is read meanwhile, so try again
# while nothing was dropped.
for _ in 1 2 3; do
  sleep 0.5
  xdotool windowactivate --sync "$fm" mousemove 300 300 click 1 key ctrl+a
  xdotool mousemove 210 125 mousedown 1
  for step in $(seq 1 20); do
    xdotool mousemove $((210 + (drop_x - 210) * step / 20)) $((125 + (drop_y - 125) * step / 20))
    sleep 0.03
  done
  xdotool mousemove $((drop_x + 2)) $((drop_y + 2))
  sleep 0.3
  xdotool mouseup 1
  for _ in $(seq 100); do
    [ -e "$work/pics/ss.js" ] && break
    sleep 0.05
  done
  [ -e "$work/pics/ss.js" ] && break
done

# Lines as hexadecimal bytes, one a line, so that a failure shows every byte.
hex_lines() { while IFS= read -r line; do printf '%s\n' "$line" | od -An -tx1 | tr -d ' \n'; echo; done; }
# In the script each byte of a name that is not UTF-8 is a \uDCXX escape,
# which the page turns back into that byte.
script_names=("写真.jpg" "a10.jpg" '\uDC83e\uDC83X\uDC83g.jpg' "a9.jpg" "b c.jpg")
want=
for i in "${!script_names[@]}"; do want+="images[$i] = \"${script_names[$i]}\";"$'\r\n'; done
expect "image lines in pcmanfm's order, names byte for byte" \
  "$(LC_ALL=C grep -ao 'images\[[0-9]*\] = "[^"]*";.' "$work/pics/ss.js" 2>/dev/null | hex_lines)" \
  "$(printf '%s' "$want" | hex_lines)"
expect "the files stay (a copy, not a move)" "$(cd "$work/pics" && ls "${shown[@]}" 2>&1 | wc -l)" 5
expect "nothing on standard error" "$(cat "$work/err")" ""

close_with_alt_f4 "$id" "$pid"
expect "exit code after closing" "$code" 0

echo "file manager: $passed passed, $failed failed"
((failed == 0))
