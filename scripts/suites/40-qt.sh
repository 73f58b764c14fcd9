#!/usr/bin/env bash
# The Linux window: the shell's tests on Qt's offscreen platform and on X
# (Xvfb with openbox), the built program's window as the window manager sees
# it (also on a 192-dpi screen), drops over XDND as a file manager makes them
# and a drag from pcmanfm, the window on a Wayland compositor (weston), the
# installed layout, and how the demo opens its slideshow.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh
t() { timeout 300 "$@"; }
# In Japanese on the offscreen platform, in English on X.
t env LC_ALL=ja_JP.UTF-8 build/qt-tests/skivora_qt_tests --gtest_brief=1
t tests/qt/with-x.sh env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb build/qt-tests/skivora_qt_tests \
  --gtest_brief=1
t tests/qt/with-x.sh tests/qt/x-window-check.sh build/bin
t tests/qt/with-x.sh tests/qt/x-drop-check.sh build/bin build/qt-tests/skivora_xdnd_source
t tests/qt/with-x.sh tests/qt/x-filemanager-check.sh build/bin
t tests/qt/with-x.sh --dpi 192 tests/qt/x-window-check.sh --size-only build/bin
t tests/qt/with-x.sh tests/qt/with-weston.sh tests/qt/wayland-check.sh build/bin
t tests/qt/install-check.sh build
t tests/qt/with-x.sh tests/qt/with-weston.sh tests/qt/show-in-browser-check.sh
