#!/usr/bin/env bash
# The small copies' figures (run by `scripts/bench.sh pictures`, after it
# built build-bench/):
#  1. CPU time of one 12-MP photo's tile and screen copy, the engine against
#     the TurboJPEG reference, in one run (bench/pictures_bench.cc);
#  2. the whole program's peak memory and time making the copies of 20
#     distinct 12-MP photos and of one 100-MP photo;
#  3. a second run with 2,000 copies up to date, against the same run with
#     a template folder that asks for no copies (the three files alone), on
#     tmpfs, twenty runs at a time;
#  4. the same on the build's disk, one run at a time (medians of 40).
# The photos are made once into build-bench/photos/ (ImageMagick's clouds
# with noise, encoded by cjpeg at quality 90, as the page bench's are).
set -euo pipefail
cd "$(dirname "$0")/.."
photos=build-bench/photos
mkdir -p "$photos"
paint() { # NAME SIZE SEED
  [ -f "$photos/$1" ] && return
  convert -size 500x375 -seed "$3" plasma: -resize "$2!" +level 25%,90% -attenuate 0.4 \
    +noise Gaussian "$photos/$1.ppm"
  cjpeg -quality 90 -outfile "$photos/$1" "$photos/$1.ppm"
  rm "$photos/$1.ppm"
}
paint photo.jpg 4000x3000 11
# The 100-MP one is the 12-MP one tiled (ImageMagick's limits refuse a
# picture that large, and noise at that size takes minutes).
if [ ! -f "$photos/huge.jpg" ]; then
  djpeg "$photos/photo.jpg" | python3 -c '
import sys
data = sys.stdin.buffer.read()
header_end = 0
for _ in range(3):
    header_end = data.index(b"\n", header_end) + 1
w, h = 4000, 3000
pixels = data[header_end:]
out = sys.stdout.buffer
out.write(b"P6\n10000 10000\n255\n")
for y in range(10000):
    row = pixels[(y % h) * w * 3:(y % h + 1) * w * 3]
    out.write((row * 3)[:10000 * 3])
' | cjpeg -quality 90 -outfile "$photos/huge.jpg"
fi

echo "== 1. CPU time per 12-MP photo (tile 400 + screen 2048)"
SKIVORA_BENCH_PHOTO=$PWD/$photos/photo.jpg build-bench/bin/skivora_pictures_bench "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$PWD/build-bench/bin/skivora
# The program with a template folder that asks for no copies.
mkdir -p "$work/plain/template"
cp "$program" "$work/plain/"
cp build-bench/bin/template/{frame.html,ss.js,nav.html} "$work/plain/template/"

measure() { # LABEL COMMAND...: wall and CPU seconds and peak memory of one run
  /usr/bin/time -f "$1: %e s wall, %U s user, %S s system, %M KB peak" "${@:2}"
}

echo "== 2. Whole runs making copies"
mkdir -p "$work/twenty"
for i in $(seq -w 1 20); do
  # Distinct files: one byte past the end of each differs.
  { cat "$photos/photo.jpg"; printf '%s' "$i"; } >"$work/twenty/p$i.jpg"
done
measure "20 photos of 12 MP" "$program" "$work"/twenty/p*.jpg
mkdir -p "$work/huge"
cp "$photos/huge.jpg" "$work/huge/"
measure "1 photo of 100 MP" "$program" "$work/huge/huge.jpg"
file "$work/huge/small/screen/huge.jpg.jpg" | sed 's/.*, precision 8, /its screen copy: /'

echo "== 3. A second run with 2,000 copies up to date (on tmpfs: no disk's flushes in the figures)"
many=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work" "$many"' EXIT
convert -size 64x48 plasma: "$many/small.jpg"
for i in $(seq -w 1 2000); do cp "$many/small.jpg" "$many/p$i.jpg"; done
"$program" "$many"/p*.jpg
# Twenty runs at a time, in turns, for figures above the timer's 10 ms.
for round in 1 2 3; do
  measure "20 runs, copies up to date (round $round)" \
    bash -c 'for i in {1..20}; do "$0" "$@"; done' "$program" "$many"/p*.jpg
  measure "20 runs, no copies asked (round $round)" \
    bash -c 'for i in {1..20}; do "$0" "$@"; done' "$work/plain/skivora" "$many"/p*.jpg
done

echo "== 4. The same on the build's disk, one run at a time: medians of 40 runs in turns"
disk=$(mktemp -d -p build-bench)
trap 'rm -rf "$work" "$many" "$disk"' EXIT
cp "$many"/p*.jpg "$disk/"
"$program" "$disk"/p*.jpg
python3 - "$disk" "$work/plain/skivora" "$program" <<'PY'
import glob, statistics, subprocess, sys, time
folder, plain, copies = sys.argv[1:]
pictures = sorted(glob.glob(folder + "/p*.jpg"))
runs = {plain: [], copies: []}
for _ in range(40):
    for program in runs:
        start = time.perf_counter()
        subprocess.run([program] + pictures, check=True)
        runs[program].append((time.perf_counter() - start) * 1000)
base = statistics.median(runs[plain])
for label, program in (("no copies asked", plain), ("copies up to date", copies)):
    median = statistics.median(runs[program])
    print(f"{label}: {median:.1f} ms ({median / base:.2f} x)")
PY
