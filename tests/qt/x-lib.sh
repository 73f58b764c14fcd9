# Helpers for the checks that run on an X server (sourced).

source "$(dirname "${BASH_SOURCE[0]}")/check-lib.sh"

visible_windows() {
  local count=${1:-1} ids
  for _ in $(seq 200); do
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

