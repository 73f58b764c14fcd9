#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite in
# scripts/suites/, in name order.  Each suite runs even when an earlier one
# failed; the exit code is non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

passed=0
failed=0
failures=()
for suite in scripts/suites/*.sh; do
  echo "=== suite $(basename "$suite" .sh)"
  if bash "$suite"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$(basename "$suite" .sh)")
  fi
done
((failed)) && echo "failed suites: ${failures[*]}"
echo "suites: $passed passed, $failed failed"
((failed == 0))
