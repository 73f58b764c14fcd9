#!/usr/bin/env bash
# Takes the pictures in docs/windows.md of the Windows program under Wine and Xvfb:
# docs/windows-main.png (the window) and docs/windows-error.png (an error
# box).  Run after the suite has built build-win64.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build64=$root/build-win64
tmp=$(mktemp -d /tmp/skivora-shots.XXXXXX)
trap 'wine_env_cleanup; rm -rf "$tmp"' EXIT
source "$here/env.sh"

shoot() {  # shoot GEOMETRY FILE: a part of the screen as PNG
  import -display "$DISPLAY" -window root -crop "$1" +repage "$2"
}

wine "$bin/skivora.exe" 2>/dev/null &
program=$!
rect=$(value rect "$(probe window)")
sleep 1
shoot "$rect" "$root/docs/windows-main.png"
probe close >/dev/null
wait "$program" || true

# An error box: a program without its template folder, in command-line mode.
# A short path on drive C: for the picture.
folder=$WINEPREFIX/drive_c/ソフト
mkdir -p "$folder" "$tmp/写真"
touch "$tmp/写真/海.jpg"
cp "$bin/skivora.exe" "$folder/"
wine "$folder/skivora.exe" "$(winpath "$tmp/写真")\\海.jpg" 2>/dev/null &
program=$!
rect=$(value rect "$(probe box keep)")
sleep 1
shoot "$rect" "$root/docs/windows-error.png"
probe box >/dev/null
wait "$program" || true
rm -rf "$folder"
echo "wrote docs/windows-main.png and docs/windows-error.png"
