#!/usr/bin/env bash
# The native build with warnings as errors, its unit tests and the program
# tests; then the links of the README and docs/, and the link checker's own
# cases.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2
bash scripts/check-links.sh
bash tests/docs/check-links-test.sh
