# Helpers for the checks that run on an X server (sourced).

source "$(dirname "${BASH_SOURCE[0]}")/check-lib.sh"

# The start every check shares: sets `program` (skivora in the folder $1) and
# `work`, a temporary folder.  At exit the program started as `pid` and the
# processes listed in `also_end` are ended and `work` is removed.
pid=
also_end=()
start_check() {
  program=$(cd "$1" && pwd)/skivora
  work=$(mktemp -d)
  trap end_check EXIT
}
end_check() {
  local p
  for p in "$pid" "${also_end[@]}"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null
  done
  rm -rf "$work"
}

# Waits up to 30 s (a loaded machine starts Qt slowly) for `count` windows
# titled Skivora and prints their ids.
visible_windows() {
  local count=${1:-1} ids
  for _ in $(seq 600); do
    ids=$(xdotool search --onlyvisible --name '^Skivora$' 2>/dev/null)
    [ "$(grep -c . <<<"$ids")" -ge "$count" ] && break
    sleep 0.05
  done
  echo "$ids"
}

# Sets frame_x, frame_y, frame_w, frame_h (the outer frame) and client_w,
# client_h for window $1.
frame_of() {
  local info extents left right top bottom x y
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  client_w=$(sed -n 's/.*Width: *//p' <<<"$info")
  client_h=$(sed -n 's/.*Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"$extents"
  frame_x=$((x - left))
  frame_y=$((y - top))
  frame_w=$((client_w + left + right))
  frame_h=$((client_h + top + bottom))
}

# Waits up to 10 s for process $1 to end and sets `code` to its exit code
# (124 when it did not end, after ending it).
await_exit() {
  for _ in $(seq 200); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1"
    wait "$1" 2>/dev/null
    code=124
  else
    wait "$1"
    code=$?
  fi
  pid=
}

# Closes window $1 of process $2 as a user does, with Alt+F4 through the
# window manager, and waits for the process (await_exit sets `code`).  An
# X server under load has been seen to lose the synthetic key press: when the
# window is still there after 5 s, the state is printed and the keys are
# pressed once more, so a lost key press is told apart from a program that
# ignores the close.
close_with_alt_f4() {
  xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
  for _ in $(seq 100); do
    kill -0 "$2" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$2" 2>/dev/null; then
    echo "note: Alt+F4 not taken within 5 s (active window $(xdotool getactivewindow 2>/dev/null)," \
      "ours $1, $(xwininfo -id "$1" 2>/dev/null | sed -n 's/.*Map State: *//p')); pressing again"
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
  fi
  await_exit "$2"
}

# Starts $program with no arguments (standard error to $work/err) and waits
# for its window: sets pid, id, the frame (frame_of) and drop_x, drop_y, the
# middle of the client area on the root window.  When no window shows, the
# check ends there, failed; $1 names it in that last line.
start_drop_target() {
  "$program" 2>"$work/err" &
  pid=$!
  id=$(visible_windows 1 | head -1)
  expect "window shown" "$([ -n "$id" ] && echo yes)" yes
  if [ -z "$id" ]; then
    echo "  program $(kill -0 "$pid" 2>/dev/null && echo running || echo ended); its standard error: $(cat "$work/err")"
    echo "$1: $passed passed, $failed failed"
    exit 1
  fi
  frame_of "$id"
  drop_x=$((frame_x + (frame_w / 2)))
  drop_y=$((frame_y + frame_h - client_h / 2))
}
