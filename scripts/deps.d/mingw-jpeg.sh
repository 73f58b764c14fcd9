#!/usr/bin/env bash
# Builds libjpeg-turbo for the Windows programs, which Debian does not ship
# for mingw-w64: Debian 12's own source package (the version the Linux
# program links), cross-built static with its SIMD code (NASM) for i686 and
# x86_64 into build-deps/mingw-jpeg-ARCH/: include/ (jpeglib.h and the
# headers it reads), lib/libjpeg.a, and share/doc/libjpeg-turbo/ with the
# licence notices the Windows zip ships (LICENSE.md, README.ijg).
#
# The source is fetched by apt from a private state in build-deps/apt/ (its
# own sources list with one deb-src entry, its own lists and cache): the
# system's apt set-up is read, never changed.  apt checks the files against
# the archive's signed index, as for any package.  Quick when both builds
# are there and were made from the source version the index names; the index
# is fetched again when it is a day old (an old one serves when the archive
# cannot be reached).  cmake/JpegLibrary.cmake finds the result.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
deps=$root/build-deps
mirror=${SKIVORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
arches=(i686 x86_64)
# Changes whenever the build below changes, so that older builds are redone.
recipe=2

for tool in apt-get dpkg-source nasm cmake ninja i686-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc-posix; do
  if ! command -v "$tool" >/dev/null; then
    echo "mingw-jpeg: $tool is missing (bash scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

mkdir -p "$deps"
# One run at a time in this checkout.
exec 9>"$deps/mingw-jpeg.lock"
flock 9

# ---- The source package, through a private apt state ------------------------------

state=$deps/apt
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources.list.d" \
  "$state/preferences.d"
printf 'deb-src [signed-by=%s] %s bookworm main\n' "$keyring" "$mirror" >"$state/sources.list"
apt=(-o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o "Dir::Etc::Preferences=$state/preferences" -o "Dir::Etc::PreferencesParts=$state/preferences.d"
  -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache")

listed() { compgen -G "$state/lists/*_Sources*" >/dev/null; }
# (apt gives the lists the archive's dates, so a mark of our own says when.)
if ! listed || [ -n "$(find "$state/fetched" -mtime +0 2>/dev/null)" ] || [ ! -e "$state/fetched" ]; then
  if apt-get "${apt[@]}" update -qq >"$state/update.log" 2>&1 && listed; then
    touch "$state/fetched"
  else
    if listed; then
      echo "mingw-jpeg: the archive's index could not be fetched again; using the one fetched before" >&2
    else
      cat "$state/update.log" >&2
      echo "mingw-jpeg: the source index of $mirror bookworm could not be fetched" >&2
      exit 1
    fi
  fi
fi
version=$(apt-cache "${apt[@]}" showsrc --only-source libjpeg-turbo | sed -n 's/^Version: //p' |
  sort -V | tail -n 1)
if [ -z "$version" ]; then
  echo "mingw-jpeg: the index of $mirror bookworm names no libjpeg-turbo source" >&2
  exit 1
fi
stamp="libjpeg-turbo $version recipe $recipe"

done_already=1
for arch in "${arches[@]}"; do
  [ "$(cat "$deps/mingw-jpeg-$arch/skivora-stamp" 2>/dev/null)" == "$stamp" ] || done_already=0
done
((done_already)) && exit 0

echo "building libjpeg-turbo $version for Windows (i686, x86_64)"
upstream=${version#*:}
upstream=${upstream%-*}
src=$deps/libjpeg-turbo-src/libjpeg-turbo-$upstream
if [ ! -e "$src/.skivora-unpacked-$version" ]; then
  rm -rf "$deps/libjpeg-turbo-src"
  mkdir -p "$deps/libjpeg-turbo-src"
  # Without --allow-unauthenticated: apt refuses files the signed index does not vouch for.
  if ! (cd "$deps/libjpeg-turbo-src" &&
    apt-get "${apt[@]}" source -qq --only-source "libjpeg-turbo=$version") \
    >"$deps/libjpeg-turbo-src.log" 2>&1; then
    cat "$deps/libjpeg-turbo-src.log" >&2
    echo "mingw-jpeg: apt-get source libjpeg-turbo=$version failed" >&2
    exit 1
  fi
  touch "$src/.skivora-unpacked-$version"
fi

# ---- The cross builds -----------------------------------------------------------

for arch in "${arches[@]}"; do
  prefix=$deps/mingw-jpeg-$arch
  [ "$(cat "$prefix/skivora-stamp" 2>/dev/null)" == "$stamp" ] && continue
  build=$deps/mingw-jpeg-$arch-build
  rm -rf "$build" "$prefix"
  # The project's own toolchain files; CMAKE_INSTALL_PREFIX must be given, as
  # the default for Windows (c:/libjpeg-turbo...) breaks configuring.  The
  # jpeg 6b interface (the default), as Debian's libjpeg62-turbo for Linux.
  # Only the library is built: TurboJPEG would compile it all a second time,
  # and the tools are not needed.
  if ! {
    cmake -S "$src" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF &&
      cmake --build "$build" -j 2 --target jpeg-static
  } >"$build.log" 2>&1; then
    tail -n 40 "$build.log" >&2
    echo "mingw-jpeg: the $arch build failed (whole log: $build.log)" >&2
    exit 1
  fi
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/share/doc/libjpeg-turbo"
  cp "$src"/{jpeglib.h,jerror.h,jmorecfg.h} "$build/jconfig.h" "$prefix/include/"
  cp "$build/libjpeg.a" "$prefix/lib/"
  cp "$src"/{LICENSE.md,README.ijg} "$prefix/share/doc/libjpeg-turbo/"
  echo "$stamp" >"$prefix/skivora-stamp"
  rm -rf "$build" "$build.log"
done
