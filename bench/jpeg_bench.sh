#!/usr/bin/env bash
# What a small copy of a photo costs in CPU: the JPEG library's check
# (tests/wine/jpeg_check.cc) decodes a 12-megapixel JPEG at 1/8 and encodes
# the result, natively on Linux (the system's libjpeg-turbo) and under Wine
# (the Windows builds' own libjpeg-turbo, the same version, 64-bit and, where
# this machine runs 32-bit code, 32-bit).  Each program runs once with 1 and
# once with REPEAT+1 pictures; the difference of the two CPU times (user +
# system, the process and its children; Wine's server is kept running and is
# not counted), divided by REPEAT, is one picture's cost without the start.
# Prints the median of ROUNDS such figures per program.
#
#   bash scripts/bench.sh jpeg [PHOTO.jpg]
#
# Without a photo, a 4000 x 3000 one (fractal plasma with noise, quality 92,
# 4:2:0, about 4 MB) is made with ImageMagick.  Settings (environment):
# REPEAT=20, ROUNDS=3.
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${REPEAT:-20}
rounds=${ROUNDS:-3}

tmp=$(mktemp -d /tmp/skivora-jpeg-bench.XXXXXX)
trap 'WINEPREFIX=$tmp/wineprefix wineserver -k 2>/dev/null; rm -rf "$tmp"' EXIT
photo=${1:-}
if [ -z "$photo" ]; then
  photo=$tmp/photo.jpg
  convert -seed 7 -size 4000x3000 plasma:fractal -attenuate 0.4 +noise Gaussian \
    -sampling-factor 2x2 -quality 92 "$photo"
fi
photo=$(cd "$(dirname "$photo")" && pwd)/$(basename "$photo")

# The check program, built for Linux and for both Windows targets.
build() { # DIR [TOOLCHAIN]
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKIVORA_TESTS=OFF -DSKIVORA_QT=OFF \
    ${2:+-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/$2.cmake} >/dev/null
  cmake --build "$1" --target skivora_jpeg_check >/dev/null
}
build build-bench-jpeg
build build-bench-jpeg-win64 mingw-x86_64
build build-bench-jpeg-win32 mingw-i686

export WINEPREFIX=$tmp/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -p || true  # one server for every run

# cpu COMMAND...: CPU seconds (user + system) of the command and its children.
cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.4f", $1 + $2 }'
}
# per_photo LABEL COMMAND...: the median per-picture CPU time, in ms.
per_photo() {
  local label=$1 figures=() one many
  shift
  "$@" 1 >/dev/null 2>&1 || { echo "$label: the program fails"; return; }
  for _ in $(seq "$rounds"); do
    one=$(cpu "$@" 1)
    many=$(cpu "$@" $((repeat + 1)))
    figures+=("$(awk -v a="$one" -v b="$many" -v n="$repeat" 'BEGIN { printf "%.1f", (b - a) * 1000 / n }')")
  done
  printf '%-34s %6s ms  (rounds: %s; one picture with start: %s s)\n' "$label" \
    "$(printf '%s\n' "${figures[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")" "${figures[*]}" "$one"
}

win() { printf 'Z:%s' "${1//\//\\}"; }
echo "decode at 1/8 + encode, CPU per picture: $(identify -format '%wx%h, %b' "$photo")"
per_photo "Linux x86_64 (native)" build-bench-jpeg/bin/skivora_jpeg_check "$photo" "$tmp/out.jpg"
per_photo "Wine, Windows x86_64" wine build-bench-jpeg-win64/bin/skivora_jpeg_check.exe "$(win "$photo")" \
  "$(win "$tmp/out64.jpg")"
if [ -x /usr/lib/wine/wine ]; then
  per_photo "Wine, Windows i686" wine build-bench-jpeg-win32/bin/skivora_jpeg_check.exe \
    "$(win "$photo")" "$(win "$tmp/out32.jpg")"
else
  why=$(bash tests/wine/runs-i386.sh) || true
  echo "Wine, Windows i686: skipped (${why:-the 32-bit half of Wine is missing: bash scripts/install-deps.sh})"
fi
