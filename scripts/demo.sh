#!/usr/bin/env bash
# The main job: builds Skivora and makes a slideshow of the sample pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
rm -rf build/demo
mkdir -p build/demo
cp samples/*.jpg build/demo/
build/bin/skivora build/demo/*.jpg
echo "Slideshow written: $(pwd)/build/demo/frame.html (open it in a browser)"
