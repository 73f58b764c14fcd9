#!/usr/bin/env bash
# Configures and builds the native program and its tests in build/, optimised
# (RelWithDebInfo) unless a -DCMAKE_BUILD_TYPE says otherwise.  Extra
# arguments go to cmake's configure step: -DSKIVORA_TESTS=OFF builds the
# program alone (the demo does), and the next build without it brings the
# tests back.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DSKIVORA_WERROR=ON -DSKIVORA_TESTS=ON "$@" >/dev/null
cmake --build build
