#!/usr/bin/env bash
# Builds one benchmark and runs it; extra arguments go to the benchmark.
#
#   bash scripts/bench.sh [core] [ARG...]   the engine's parts and the whole program
#                                           (bench/skivora_bench.cc)
#   bash scripts/bench.sh startup [ARG...]  the program's start-up with its window
#                                           (bench/startup_bench.cc), on a private X
#                                           server with openbox (tests/qt/with-x.sh)
#   bash scripts/bench.sh disk [ARG...]     whole runs on real disks (bench/disk_bench.sh;
#                                           as root, it mounts)
#   bash scripts/bench.sh page [ARG...]     the slideshow page in Chromium and Firefox
#                                           (tests/browser/bench.mjs)
#   bash scripts/bench.sh jpeg [PHOTO]      a small copy of a photo in CPU time, natively
#                                           and under Wine (bench/jpeg_bench.sh)
#   bash scripts/bench.sh pictures [ARG...] the small copies of pictures: the engine
#                                           against TurboJPEG, and whole runs
#                                           (bench/pictures_bench.sh)
#
# The Google Benchmark ones report medians of 3 repetitions.  They and the
# program the disk bench times by default are release builds in build-bench/
# (bench/CMakeLists.txt); the page bench's slideshows are made by the program
# of scripts/build.sh, in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

which=core
case ${1:-} in
  core | startup | disk | page | jpeg | pictures)
    which=$1
    shift
    ;;
  -* | '') ;;
  *)
    echo "bench: no benchmark '$1' (the benchmarks: core startup disk page jpeg pictures)" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh

build_bench() { # TARGET: builds it in build-bench/
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKIVORA_BENCH=ON \
    -DSKIVORA_TESTS=OFF -DSKIVORA_WERROR=ON >/dev/null
  cmake --build build-bench --target "$1"
}
repeated=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)

case $which in
  core)
    build_bench skivora_bench
    build-bench/bin/skivora_bench "${repeated[@]}" "$@"
    ;;
  startup)
    build_bench skivora_startup_bench
    tests/qt/with-x.sh build-bench/bin/skivora_startup_bench "${repeated[@]}" "$@"
    ;;
  disk)
    build_bench skivora
    bash bench/disk_bench.sh "$@"
    ;;
  page)
    bash scripts/build.sh >/dev/null
    node tests/browser/bench.mjs "$@"
    ;;
  jpeg)
    bash bench/jpeg_bench.sh "$@"
    ;;
  pictures)
    build_bench skivora_pictures_bench
    build_bench skivora
    bash bench/pictures_bench.sh "${repeated[@]}" "$@"
    ;;
esac
