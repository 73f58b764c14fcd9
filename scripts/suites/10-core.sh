#!/usr/bin/env bash
# The native build with warnings as errors, its unit tests and the program tests.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2
