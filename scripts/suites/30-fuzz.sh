#!/usr/bin/env bash
# Fuzzes the template directive parser for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSKIVORA_WERROR=ON -DSKIVORA_FUZZ=ON \
  -DSKIVORA_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fill_template_fuzzer
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
build-fuzz/bin/fill_template_fuzzer -max_total_time="${SKIVORA_FUZZ_SECONDS:-30}" \
  -dict=fuzz/fill_template.dict -max_len=256 -print_final_stats=1 "$corpus" 2>&1 | tail -12
echo "fuzz: 1 passed, 0 failed"
