#!/usr/bin/env bash
# The unit and program tests built with clang's address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DSKIVORA_WERROR=ON \
  -DSKIVORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize --target skivora skivora_unit_tests skivora_program_tests
ctest --test-dir build-sanitize --output-on-failure -j2
