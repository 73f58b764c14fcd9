#!/usr/bin/env bash
# Builds the start-up benchmark in release mode and runs it on a private X
# server with openbox (extra arguments go to the benchmark).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKIVORA_BENCH=ON -DSKIVORA_TESTS=OFF \
  -DSKIVORA_WERROR=ON >/dev/null
cmake --build build-bench --target skivora_startup_bench
tests/qt/with-x.sh build-bench/bin/skivora_startup_bench --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@"
