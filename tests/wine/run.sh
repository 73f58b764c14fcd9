#!/usr/bin/env bash
# Tests the Windows program: both builds' imports, resources and zips, then
# under Wine with the ANSI code page 932 on a private X display: the test
# programs (64-bit), and the 64-bit and 32-bit release programs through the
# same checks, first with a template folder without sizes.txt (as before the
# small copies), then the copies themselves.  The 32-bit run needs a machine
# that runs 32-bit x86 code and Wine's 32-bit half (scripts/deps.d/wine32.sh);
# elsewhere it is skipped with one line that says why.  Usage: tests/wine/run.sh BUILD-WIN64 BUILD-WIN32
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build64=$(cd "$1" && pwd)
build32=$(cd "$2" && pwd)
# The Linux program, when built (build/bin): the Windows copies are compared
# with its copies of the same pictures.
native=$(cd "$here/../.." && pwd)/build/bin

failures=0
checks=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect NAME GOT WANT
expect() {
  checks=$((checks + 1))
  [ "$2" == "$3" ] || fail "$1: got [$2], want [$3]"
}
# ---- Builds -------------------------------------------------------------------

for build in "$build64" "$build32"; do
  exe=$build/bin/skivora.exe
  arch=$(basename "$build")
  objdump=$( [ "$build" == "$build64" ] && echo x86_64 || echo i686 )-w64-mingw32-objdump
  windres=$( [ "$build" == "$build64" ] && echo x86_64 || echo i686 )-w64-mingw32-windres
  format=$($objdump -f "$exe" | sed -n 's/.*file format //p')
  expect "$arch: file format" "$format" "$( [ "$build" == "$build64" ] && echo pei-x86-64 || echo pei-i386 )"
  # One self-contained file: nothing beyond the system's own DLLs.
  header=$($objdump -p "$exe")
  dlls=$(sed -n 's/.*DLL Name: //p' <<<"$header" | tr 'A-Z' 'a-z' | sort | xargs)
  expect "$arch: imports" "$dlls" "gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll"
  subsystem=$(sed -n 's/^Subsystem[[:space:]]*//p' <<<"$header")
  expect "$arch: subsystem" "$subsystem" "00000002	(Windows GUI)"
  # Windows Vista or later, as the header states to the loader.
  versions=$(awk '/^M(aj|in)or(OSystem|Subsystem)Version/ { printf "%s=%s ", $1, $2 }' <<<"$header")
  expect "$arch: oldest Windows: Vista (6.0)" "$versions" \
    "MajorOSystemVersion=6 MinorOSystemVersion=0 MajorSubsystemVersion=6 MinorSubsystemVersion=0 "
  resources=$($windres -i "$exe" -O rc 2>/dev/null)
  # One icon with a 16 x 16 and a 32 x 32 image of 16 colours (4 bits).
  grep -qF '"\020\020\020\000", 1, 4,' <<<"$resources" || fail "$arch: no 16 x 16 icon image"
  grep -qF '"\040\040\020\000", 1, 4,' <<<"$resources" || fail "$arch: no 32 x 32 icon image"
  grep -q 'VALUE "ProductName", "Skivora"' <<<"$resources" || fail "$arch: no version information"
  # The manifest (resource 1 of type 24), its text joined from the rc strings.
  manifest=$(sed -n '/^1 24 /,/^END/p' <<<"$resources" | sed -n 's/^ *"\(.*\)"$/\1/p' |
    sed 's/""/"/g; s/\\n$//' | tr -d '\n')
  for wanted in \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
    '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '<supportedOS Id="{e2011457-1546-43c5-a5fe-008deee3d3f0}"/>' \
    '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>' \
    '<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>' \
    '<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
    checks=$((checks + 1))
    grep -qF "$wanted" <<<"$manifest" || fail "$arch: manifest lacks $wanted"
  done
  zip=$(ls "$build"/skivora-*.zip 2>/dev/null | head -n 1)
  if [ -z "$zip" ]; then
    fail "$arch: no zip"
  else
    listing=$(cd "$build" && cmake -E tar tf "$zip" | sort | xargs)
    # The JPEG library's licence notices; the copies' sizes where the
    # template folder has them.
    texts=(readme.txt template/frame.html template/nav.html template/ss.js
      licences/libjpeg-turbo/LICENSE.md licences/libjpeg-turbo/README.ijg)
    [ -e "$here/../../template/sizes.txt" ] && texts+=(template/sizes.txt)
    expect "$arch: zip contents" "$listing" \
      "$(printf '%s\n' skivora.exe template/ licences/ licences/libjpeg-turbo/ "${texts[@]}" | sort | xargs)"
    # Text files with CR LF line ends, for Notepad: no line ends in a bare LF.
    unpacked=$(mktemp -d /tmp/skivora-zip.XXXXXX)
    (cd "$unpacked" && cmake -E tar xf "$zip")
    for text in "${texts[@]}"; do
      expect "$arch: $text: lines ending in a bare LF" "$(grep -c $'[^\r]$\\|^$' "$unpacked/$text")" 0
    done
    rm -rf "$unpacked"
  fi
  # The JPEG library linked in with its SIMD code.
  expect "$arch: the JPEG library's SIMD code linked in" \
    "$(${objdump%objdump}nm "$build/bin/skivora_jpeg_check.exe" | grep -c 'jsimd_idct_islow_sse2$')" 1
done

# ---- Wine ----------------------------------------------------------------------

tmp=$(mktemp -d /tmp/skivora-wine.XXXXXX)
trap 'wine_env_cleanup; rm -rf "$tmp"' EXIT
source "$here/env.sh"

# Unit and in-process tests of the Windows layer and the window.
checks=$((checks + 1))
if ! timeout 300 wine "$bin/skivora_win_tests.exe" --gtest_brief=1 >"$tmp/unit.txt" 2>&1; then
  fail "skivora_win_tests.exe"
fi
grep -v '^it looks like wine32\|^multiarch\|^execute "dpkg\|^apt-get install wine32' "$tmp/unit.txt"

sjis() { iconv -f CP932 -t UTF-8 "$1" 2>/dev/null || echo "<unreadable $1>"; }
images() { grep -a '^images\[' "$1" | tr -d '\r' | iconv -f CP932 -t UTF-8; }
names() { images "$1" | sed 's/^images\[[0-9]*\] = "\(.*\)";$/\1/'; }

# ---- The program ----------------------------------------------------------------

# program_checks ARCH DIR: the release program DIR/skivora.exe (its templates
# beside it), driven by the 64-bit probe.
program_checks() {
  local arch=$1 dir=$2
  local exe=$dir/skivora.exe scratch=$tmp/$1 out program
  mkdir -p "$scratch"

  # -- Command-line mode --

  # Names in code page 932 whose second byte is 0x5C ("\"): 表 95 5C, ソ 83 5C, 能 94 5C.
  local pics="$scratch/写真 表"
  mkdir -p "$pics"
  touch "$pics/ソ能.JPG" "$pics/b.png"

  # Letter case and wildcards resolved by the system's search, a path with a
  # space (quoted on the command line), a relative argument, no match.
  (cd "$pics" && timeout 60 wine "$exe" "$(winpath "$pics")\\ソ能.jpg" "$(winpath "$pics")\\*.PNG" \
    'b.png' "$(winpath "$pics")\\none?.gif" 2>"$scratch/stderr")
  expect "$arch: generation: exit code" "$?" 0
  expect "$arch: generation: image lines" "$(images "$pics/ss.js")" \
    "$(printf '%s\n' 'images[0] = "ソ能.JPG";' 'images[1] = "b.png";' 'images[2] = "b.png";' \
      'images[3] = "none?.gif";')"
  grep -q '<title>ソ能.JPG</title>' <(sjis "$pics/frame.html") ||
    fail "$arch: generation: frame.html lacks the name"
  cmp -s "$pics/nav.html" "$dir/template/nav.html" ||
    fail "$arch: generation: nav.html is not the template"
  expect "$arch: generation: standard error" "$(grep -a '^skivora' "$scratch/stderr")" ""

  # The command line exactly as typed: quotes in the middle of a word, "" where
  # an argument begins; the program started with the show command 1.
  rm -f "$pics"/{frame.html,ss.js,nav.html}
  local line="\"$(winpath "$exe")\" \"\" $(winpath "$scratch")\\\"写真 表\"\\ソ能.jpg"
  out=$(probe launch 1 - "$line")
  expect "$arch: quoted run mid-word: exit code" "$(value exit_code "$out")" 0
  expect "$arch: quoted run mid-word: image lines" "$(images "$pics/ss.js")" 'images[0] = "ソ能.JPG";'

  # Names outside code page 932, from a Unicode command line: each goes by
  # its short name, never as "??.jpg" (a wildcard that finds 表示.jpg) nor as
  # the look-alike Cafe.jpg; a name the code page holds stays as it is.  Each
  # image line must name the very file that was given.
  local uni=$scratch/unicode name
  mkdir -p "$uni"
  for name in 😀 한국 Café 𠮷野家 表示; do printf '%s' "$name" >"$uni/$name.jpg"; done
  printf other >"$uni/Cafe.jpg"
  line="\"$(winpath "$exe")\" \"$(winpath "$uni")\\😀.jpg\" $(winpath "$uni")\\한국.jpg"
  line+=" $(winpath "$uni")\\Café.jpg $(winpath "$uni")\\𠮷野家.jpg $(winpath "$uni")\\表示.jpg"
  out=$(probe launch 1 - "$line")
  expect "$arch: Unicode names: exit code" "$(value exit_code "$out")" 0
  local given
  given=$(names "$uni/ss.js" | tr '\n' ' ')
  mapfile -t listed < <(names "$uni/ss.js")
  expect "$arch: Unicode names: the files named ($given)" \
    "$(value_all long_name "$(probe long-names "$(winpath "$uni")" "${listed[@]}")")" \
    "😀.jpg 한국.jpg Café.jpg 𠮷野家.jpg 表示.jpg"
  expect "$arch: Unicode names: no \"?\" and the held name kept" \
    "$(grep -c '?' <<<"$given") $(names "$uni/ss.js" | tail -n 1)" "0 表示.jpg"

  # A name outside the code page that names no file: the box names it in
  # Unicode, standard error as far as the code page goes, and nothing is made.
  rm -f "$uni"/{frame.html,ss.js,nav.html}
  timeout 60 wine "$exe" "$(winpath "$uni")\\😀-gone.jpg" 2>"$scratch/stderr" &
  program=$!
  out=$(probe box)
  wait "$program"
  expect "$arch: Unicode name of no file: exit code" "$?" 1
  expect "$arch: Unicode name of no file: box" "$(value text "$out")" \
    "ファイル $(winpath "$uni")\\😀-gone.jpg は開けません."
  expect "$arch: Unicode name of no file: standard error" \
    "$(grep -a '^skivora' "$scratch/stderr" | iconv -f CP932 -t UTF-8)" \
    "skivora: ファイル $(winpath "$uni")\\<U+1F600>-gone.jpg は開けません."
  expect "$arch: Unicode name of no file: nothing made" "$(ls "$uni" | grep -c '^ss.js$')" 0

  # A missing template: one error box, the standard-error line and exit code 1.
  # The program's own folder holds 能, whose second byte is "\".
  local noplace=$scratch/能なし
  mkdir -p "$noplace"
  cp "$exe" "$noplace/"
  timeout 60 wine "$noplace/skivora.exe" "$(winpath "$pics")\\ソ能.jpg" 2>"$scratch/stderr" &
  program=$!
  out=$(probe box)
  wait "$program"
  expect "$arch: missing template: exit code" "$?" 1
  local want="ファイル $(winpath "$noplace")\\template\\frame.html は開けません."
  expect "$arch: error box: caption" "$(value caption "$out")" "Skivora"
  expect "$arch: error box: text" "$(value text "$out")" "$want"
  expect "$arch: error box: owner" "$(value owner_class "$out")" "SkivoraApplication"
  expect "$arch: error box: OK only, stop icon" \
    "$(value ok_button "$out") $(value cancel_button "$out") $(value icon "$out")" "1 0 1"
  expect "$arch: error box: main window hidden, disabled, not topmost" \
    "$(value main_visible "$out") $(value main_enabled "$out") $(value main_topmost "$out")" "0 0 0"
  expect "$arch: missing template: standard error" \
    "$(grep -a '^skivora' "$scratch/stderr" | iconv -f CP932 -t UTF-8)" "skivora: $want"

  # -- The window --

  timeout 60 wine "$exe" 2>/dev/null &
  program=$!
  out=$(probe window)
  expect "$arch: window: class and caption" "$(value class "$out") $(value caption "$out")" \
    "TMainForm Skivora"
  expect "$arch: window: position" "$(value left "$out"),$(value top "$out")" "498,257"
  expect "$arch: window: client size" \
    "$(value client_width "$out")x$(value client_height "$out")" "240x180"
  expect "$arch: window: title bar, system menu, minimise, no maximise, fixed border" \
    "$(value title_bar "$out") $(value system_menu "$out") $(value minimize_box "$out") $(value maximize_box "$out") $(value sizing_border "$out")" \
    "1 1 1 0 0"
  expect "$arch: window: topmost, no children" "$(value topmost "$out") $(value children "$out")" \
    "1 0"
  expect "$arch: window: owned by the application window" \
    "$(value owner_class "$out") $(value owner_title "$out") $(value own_taskbar_button "$out")" \
    "SkivoraApplication Skivora 0"
  expect "$arch: application window: shown (its taskbar button), not a tool window" \
    "$(value owner_visible "$out") $(value owner_tool_window "$out")" "1 0"
  out=$(probe minimize)
  expect "$arch: minimise: the whole program goes to its button" \
    "$(value minimized_main_visible "$out") $(value minimized_application_iconic "$out")" "0 1"
  expect "$arch: restore: the window comes back" \
    "$(value restored_main_visible "$out") $(value restored_main_iconic "$out") $(value restored_application_iconic "$out")" \
    "1 0 0"
  probe close >/dev/null
  wait "$program"
  expect "$arch: interactive mode: exit code after close" "$?" 0

  # Started maximised: shown maximised although it has no maximise button.
  out=$(probe launch 3 - "\"$(winpath "$exe")\"")
  expect "$arch: show command 3: maximised, exit code" \
    "$(value zoomed "$out") $(value exit_code "$out")" "1 0"

  # Started minimised without activation: only the button; the outputs are
  # written at start, and the program ends when restored.
  rm -f "$pics"/{frame.html,ss.js,nav.html}
  out=$(probe launch 7 "$(winpath "$pics")\\ss.js" \
    "\"$(winpath "$exe")\" \"$(winpath "$pics")\\ソ能.jpg\"")
  expect "$arch: show command 7: iconic, window hidden, outputs written, still running, exit code" \
    "$(value application_iconic "$out") $(value main_visible "$out") $(value outputs_written "$out") $(value running "$out") $(value exit_code "$out")" \
    "1 0 1 1 0"
}

# jpeg_checks ARCH DIR: the JPEG library at work, DIR/skivora_jpeg_check.exe:
# a picture, red on the left and blue on the right, decoded at 1/8 of its
# size and encoded again.
convert -size 640x480 xc:red -fill blue -draw 'rectangle 320,0 639,479' -quality 90 \
  "$tmp/halves.jpg"
jpeg_checks() {
  local arch=$1 small=$tmp/$1-small.jpg out
  out=$(timeout 60 wine "$2/skivora_jpeg_check.exe" "$(winpath "$tmp/halves.jpg")" \
    "$(winpath "$small")" 2>&1 | tr -d '\r')
  expect "$arch: JPEG decoded at 1/8" "$out" "640x480 -> 80x60"
  expect "$arch: JPEG encoded again: size, red left, blue right" \
    "$(convert "$small" -format '%wx%h %[fx:p{8,30}.r>0.8&&p{8,30}.b<0.2] %[fx:p{72,30}.b>0.8&&p{72,30}.r<0.2]' info: 2>&1)" \
    "80x60 1 1"
}

# copy_checks ARCH DIR: the small copies made by the release program DIR/skivora.exe,
# whose template folder asks for them (tile 400, screen 2048).
copy_checks() {
  local arch=$1 dir=$2
  local exe=$dir/skivora.exe scratch=$tmp/$1-copies program out
  local pics="$scratch/写真 表"  # 表: its second byte in code page 932 is "\"
  mkdir -p "$pics"
  python3 "$here/jpeg_tools.py" make "$pics"
  cp "$pics/o6.jpg" "$pics/ソ能.jpg"
  local args=() name
  for name in o1 o2 o3 o4 o5 o6 o7 o8 ソ能 big; do args+=("$(winpath "$pics")\\$name.jpg"); done

  # Command-line mode: the outputs, then the copies; the window closes by itself.
  timeout 120 wine "$exe" "${args[@]}" 2>"$scratch/stderr"
  expect "$arch: copies: exit code" "$?" 0
  expect "$arch: copies: standard error" "$(grep -a '^skivora' "$scratch/stderr")" ""
  expect "$arch: copies: outputs" "$(images "$pics/ss.js" | grep -c .)" 10
  local kind seen want
  for kind in tile screen; do
    seen=$(cd "$pics/small/$kind" && ls | xargs)
    expect "$arch: copies: $kind names" "$seen" \
      "big.jpg.jpg o1.jpg.jpg o2.jpg.jpg o3.jpg.jpg o4.jpg.jpg o5.jpg.jpg o6.jpg.jpg o7.jpg.jpg o8.jpg.jpg ソ能.jpg.jpg"
    for name in o1 o2 o3 o4 o5 o6 o7 o8 ソ能 big; do
      want="96x48 corner=ok markers=E0"
      [ "$name" == big ] && want=$([ "$kind" == tile ] && echo "400x240" || echo "1000x600")" corner=ok markers=E0"
      expect "$arch: copies: $kind of $name: size, upright, no metadata" \
        "$(python3 "$here/jpeg_tools.py" look "$pics/small/$kind/$name.jpg.jpg")" "$want"
    done
  done
  # The same copies as the Linux program's, where it was built beside.
  if [ -x "$native/skivora" ] && [ -e "$native/template/sizes.txt" ]; then
    mkdir -p "$scratch/linux"
    cp "$pics"/*.jpg "$scratch/linux/"
    (cd "$scratch/linux" && "$native/skivora" o1.jpg o2.jpg o3.jpg o4.jpg o5.jpg o6.jpg o7.jpg \
      o8.jpg ソ能.jpg big.jpg 2>/dev/null)
    for kind in tile screen; do
      for name in o1 o2 o3 o4 o5 o6 o7 o8 ソ能 big; do
        expect "$arch: copies: $kind of $name as on Linux" \
          "$(python3 "$here/jpeg_tools.py" look "$pics/small/$kind/$name.jpg.jpg")" \
          "$(python3 "$here/jpeg_tools.py" look "$scratch/linux/small/$kind/$name.jpg.jpg")"
      done
    done
  fi

  # A damaged picture: one box naming it, one standard-error line; the
  # outputs and the other copies stand, and the exit code stays 0.
  printf '\xff\xd8\xff\xe0 damaged' >"$pics/bad.jpg"
  rm -rf "$pics/small" "$pics/ss.js"
  timeout 120 wine "$exe" "${args[@]}" "$(winpath "$pics")\\bad.jpg" 2>"$scratch/stderr" &
  program=$!
  out=$(probe box)
  wait "$program"
  expect "$arch: damaged picture: exit code" "$?" 0
  expect "$arch: damaged picture: box" "$(value text "$out" | sed 's/: .*//')" \
    "$(winpath "$pics")\\bad.jpg の縮小画像を作成できません"
  expect "$arch: damaged picture: one standard-error line" \
    "$(grep -a '^skivora' "$scratch/stderr" | iconv -f CP932 -t UTF-8 | sed 's/: [^:]*$//')" \
    "skivora: $(winpath "$pics")\\bad.jpg の縮小画像を作成できません"
  expect "$arch: damaged picture: outputs and copies" \
    "$(images "$pics/ss.js" | grep -c .) $(ls "$pics/small/tile" | grep -c .)" "11 10"
}

# The existing checks run with a template folder without sizes.txt: the
# program then behaves exactly as before copies existed.
plain=$tmp/plain
mkdir -p "$plain"
cp -r "$build64/bin/skivora.exe" "$build64/bin/template" "$plain/"
rm -f "$plain/template/sizes.txt"
program_checks win64 "$plain"
copy_checks win64 "$build64/bin"
jpeg_checks win64 "$build64/bin"

# The 32-bit program, the one the zip ships.
if ! why=$(bash "$here/runs-i386.sh"); then
  echo "32-bit run skipped: $why"
elif [ "$WINE_KIND" != wow64 ]; then
  fail "32-bit run: this machine runs 32-bit code, but Wine's 32-bit half is missing" \
    "(bash scripts/install-deps.sh installs it)"
else
  plain=$tmp/plain32
  mkdir -p "$plain"
  cp -r "$build32/bin/skivora.exe" "$build32/bin/template" "$plain/"
  rm -f "$plain/template/sizes.txt"
  program_checks win32 "$plain"
  copy_checks win32 "$build32/bin"
  jpeg_checks win32 "$build32/bin"
fi

echo "wine checks: $checks, failed: $failures"
((failures == 0))
