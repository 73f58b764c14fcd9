#!/usr/bin/env bash
# Checks the built program on an X server with a window manager (run it
# through with-x.sh): the window's place, size, actions and stacking as the
# window manager reports them, command-line mode with a display, the error
# box, and that without a display the GUI libraries are never loaded.
# Usage: x-window-check.sh [--size-only] BIN_DIR [SCREENSHOT_DIR]
set -uo pipefail
size_only=
if [ "${1:-}" = --size-only ]; then
  size_only=1
  shift
fi
shots=${2:-}
source "$(dirname "$0")/x-lib.sh"
start_check "$1"

# Interactive mode: the window as the window manager sees it.
"$program" 2>"$work/err" &
pid=$!
id=$(visible_windows 1 | head -1)
expect "interactive window shown" "$([ -n "$id" ] && echo yes)" yes
if [ -n "$id" ]; then
  frame_of "$id"
  expect "client size" "${client_w}x${client_h}" "240x180"
  if [ -z "$size_only" ]; then
    expect "frame top-left" "$frame_x,$frame_y" "498,257"
    hints=$(xprop -id "$id" WM_NORMAL_HINTS)
    expect_match "minimum size hint" "$hints" "minimum size: 240 by 180"
    expect_match "maximum size hint" "$hints" "maximum size: 240 by 180"
    actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    expect_match "no maximise action" "$actions" "MAXIMIZE" absent
    expect_match "minimise action" "$actions" "_NET_WM_ACTION_MINIMIZE"
    expect_match "close action" "$actions" "_NET_WM_ACTION_CLOSE"
    expect_match "resize action" "$actions" "_NET_WM_ACTION_RESIZE" absent
    # Motif hints: flags, functions, decorations; maximise is 0x10 among the
    # functions and 0x40 among the decorations.  (openbox still draws a
    # disabled maximise button: in its default title layout, NLIMC, it keeps a
    # button in place while a shown one, minimise, lies between it and the
    # title; the layout NLMIC shows none.)
    read -r _ functions decorations _ <<<"$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g')"
    expect "no maximise in the Motif hints" "$(((functions & 0x10) | (decorations & 0x40)))" 0
    expect_match "above other windows" "$(xprop -id "$id" _NET_WM_STATE)" "_NET_WM_STATE_ABOVE"
    expect_match "window class" "$(xprop -id "$id" WM_CLASS)" '"skivora", "Skivora"'
    expect_match "icon 16 and 32" "$(xprop -id "$id" _NET_WM_ICON | head -c 300)" \
      "Icon \(16 x 16\).*|Icon \(32 x 32\)"
    if [ -n "$shots" ]; then
      sleep 0.3
      import -window root -crop "${frame_w}x${frame_h}+${frame_x}+${frame_y}" +repage \
        "$shots/linux-window.png"
    fi
  fi
  # Closing by the window manager (Alt+F4) ends the program with code 0.
  close_with_alt_f4 "$id" "$pid"
  expect "exit code after closing" "$code" 0
  expect "nothing on standard error" "$(cat "$work/err")" ""
fi
[ -n "$size_only" ] && { echo "x window: $passed passed, $failed failed"; ((failed == 0)); exit; }

# Command-line mode with a display: generates, shows the window a moment, ends.
mkdir -p "$work/pics"
: >"$work/pics/a.jpg"
: >"$work/pics/b.jpg"
"$program" "$work/pics/a.jpg" "$work/pics/b.jpg" 2>"$work/err" &
pid=$!
await_exit "$pid"
expect "command-line exit code" "$code" 0
expect "command-line standard error" "$(cat "$work/err")" ""
expect "command-line outputs" "$(cd "$work/pics" && ls frame.html ss.js nav.html | xargs)" \
  "frame.html nav.html ss.js"

# Command-line mode with copies to make (the built template folder holds
# sizes.txt): the window stays, a bar along its bottom edge, until they are
# made, then closes by itself.
python3 "$(dirname "$0")/../wine/jpeg_tools.py" photos "$work/photos" 12
"$program" "$work/photos"/p*.jpg 2>"$work/err" &
pid=$!
id=$(visible_windows 1 | head -1)
bar=
for _ in $(seq 100); do
  [ -n "$id" ] && kill -0 "$pid" 2>/dev/null || break
  # The window's bottom row against a pixel of its background above it.
  background=$(import -window "$id" -crop 1x1+120+90 +repage -format '%[pixel:p{0,0}]' info:- 2>/dev/null)
  edge=$(import -window "$id" -crop 1x1+0+179 +repage -format '%[pixel:p{0,0}]' info:- 2>/dev/null)
  if [ -n "$edge" ] && [ "$edge" != "$background" ]; then bar=yes; break; fi
  sleep 0.1
done
expect "command-line copies: a bar along the bottom edge while they are made" "$bar" yes
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
await_exit "$pid"
expect "command-line copies: exit code" "$code" 0
expect "command-line copies: nothing on standard error" "$(cat "$work/err")" ""
expect "command-line copies: made" \
  "$(ls "$work/photos/small/tile" | grep -c .) $(ls "$work/photos/small/screen" | grep -c .)" "12 12"

expect "GUI loaded with a display" \
  "$(LD_DEBUG=libs "$program" "$work/pics/a.jpg" 2>&1 | grep -c 'calling init:.*libQt6Widgets')" 1
expect "--help with a display opens no window" \
  "$(LD_DEBUG=libs "$program" --help 2>&1 >/dev/null | grep -c 'calling init:.*libQt6')" 0

# An error in command-line mode: the box comes up before the window, the line
# goes to standard error, the exit code is 1.  Said in Japanese, with the
# system's reason.
LC_ALL=ja_JP.UTF-8 "$program" "$work/missing/a.jpg" 2>"$work/err" &
pid=$!
box=$(visible_windows 1 | head -1)
expect "error box shown" "$([ -n "$box" ] && echo yes)" yes
if [ -n "$box" ]; then
  sleep 0.3
  expect "error box alone on screen" "$(visible_windows 1 | grep -c .)" 1
  expect_match "error box is a dialog" "$(xprop -id "$box" _NET_WM_WINDOW_TYPE)" "DIALOG"
  if [ -n "$shots" ]; then
    frame_of "$box"
    import -window root -crop "${frame_w}x${frame_h}+${frame_x}+${frame_y}" +repage \
      "$shots/linux-error.png"
  fi
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
fi
await_exit "$pid"
expect "exit code after an error" "$code" 1
expect "error line" "$(cat "$work/err")" \
  "skivora: ファイル $work/missing/frame.html を作成できません: そのようなファイルやディレクトリはありません."

# Without a display, and with a display that does not answer, command-line
# mode stays headless and never loads Qt; interactive mode says why it stops.
stale=
for n in 90 91 92 93 94; do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then stale=":$n"; break; fi
done
for display in "" "$stale"; do
  env_display=(env -u DISPLAY -u WAYLAND_DISPLAY)
  [ -n "$display" ] && env_display+=("DISPLAY=$display")
  rm -f "$work/pics/frame.html"
  loaded=$("${env_display[@]}" LD_DEBUG=libs "$program" "$work/pics/b.jpg" 2>&1 >/dev/null |
    grep -c 'calling init:.*libQt6')
  expect "no Qt loaded headless (DISPLAY='$display')" "$loaded" 0
  expect "headless output (DISPLAY='$display')" "$(cat "$work/pics/frame.html" | grep -c b.jpg)" 1
  err=$("${env_display[@]}" LC_ALL=ja_JP.UTF-8 "$program" 2>&1)
  expect "interactive without a display (DISPLAY='$display')" "$?,$err" \
    "1,skivora: ディスプレイに接続できないため、ウィンドウを開けません."
done

echo "x window: $passed passed, $failed failed"
((failed == 0))
