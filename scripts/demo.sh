#!/usr/bin/env bash
# The main job: installs what the build and the window need, builds Skivora
# (without its tests) and makes a slideshow of the sample pictures, which it
# opens in the desktop's browser where a display answers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build window
bash scripts/build.sh -DSKIVORA_TESTS=OFF >/dev/null
rm -rf build/demo
mkdir -p build/demo
cp samples/*.jpg build/demo/
build/bin/skivora build/demo/*.jpg
bash scripts/show-in-browser.sh "$(pwd)/build/demo/frame.html"
