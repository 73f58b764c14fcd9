#!/usr/bin/env bash
# Slideshows made by the built program, driven in headless Chromium and
# Firefox (tests/browser).  Both browsers run at once, one per test file.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh >/dev/null
bash scripts/deps.d/npm.sh
cd tests/browser
node --test --test-concurrency=2 engines.test.mjs chromium.test.mjs firefox.test.mjs
