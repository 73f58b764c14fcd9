#!/usr/bin/env bash
# The Windows program: 32- and 64-bit cross builds with warnings as errors
# (program, zip, test programs, the JPEG library's check), then the programs
# tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
for arch in x86_64:build-win64:ON i686:build-win32:OFF; do
  IFS=: read -r cpu dir tests <<<"$arch"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-$cpu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSKIVORA_WERROR=ON -DSKIVORA_TESTS="$tests" >/dev/null
  cmake --build "$dir" --target all skivora_jpeg_check
done
bash tests/wine/run.sh build-win64 build-win32
