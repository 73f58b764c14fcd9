#!/usr/bin/env bash
# Tests the Windows program: both builds' imports, resources and zips, then
# the 64-bit program under Wine with the ANSI code page 932 on a private X
# display.  Usage: tests/wine/run.sh BUILD-WIN64 BUILD-WIN32
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build64=$(cd "$1" && pwd)
build32=$(cd "$2" && pwd)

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
  dlls=$($objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | xargs)
  expect "$arch: imports" "$dlls" "gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll"
  subsystem=$($objdump -p "$exe" | sed -n 's/^Subsystem[[:space:]]*//p')
  expect "$arch: subsystem" "$subsystem" "00000002	(Windows GUI)"
  resources=$($windres -i "$exe" -O rc 2>/dev/null)
  # One icon with a 16 x 16 and a 32 x 32 image of 16 colours (4 bits).
  grep -qF '"\020\020\020\000", 1, 4,' <<<"$resources" || fail "$arch: no 16 x 16 icon image"
  grep -qF '"\040\040\020\000", 1, 4,' <<<"$resources" || fail "$arch: no 32 x 32 icon image"
  grep -q 'VALUE "ProductName", "Skivora"' <<<"$resources" || fail "$arch: no version information"
  zip=$(ls "$build"/skivora-*.zip 2>/dev/null | head -n 1)
  if [ -z "$zip" ]; then
    fail "$arch: no zip"
  else
    listing=$(cd "$build" && cmake -E tar tf "$zip" | sort | xargs)
    expect "$arch: zip contents" "$listing" \
      "readme.txt skivora.exe template/ template/frame.html template/nav.html template/ss.js"
  fi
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

# ---- The program in command-line mode ------------------------------------------------

# Names in code page 932 whose second byte is 0x5C ("\"): 表 95 5C, ソ 83 5C, 能 94 5C.
pics="$tmp/写真 表"
mkdir -p "$pics"
touch "$pics/ソ能.JPG" "$pics/b.png"
sjis() { iconv -f CP932 -t UTF-8 "$1" 2>/dev/null || echo "<unreadable $1>"; }
images() { grep -a '^images\[' "$1" | tr -d '\r' | iconv -f CP932 -t UTF-8; }

# Letter case and wildcards resolved by the system's search, a path with a
# space (quoted on the command line), a relative argument, no match.
(cd "$pics" && timeout 60 wine "$bin/skivora.exe" "$(winpath "$pics")\\ソ能.jpg" "$(winpath "$pics")\\*.PNG" \
  'b.png' "$(winpath "$pics")\\none?.gif" 2>"$tmp/stderr")
expect "generation: exit code" "$?" 0
expect "generation: image lines" "$(images "$pics/ss.js")" \
  "$(printf '%s\n' 'images[0] = "ソ能.JPG";' 'images[1] = "b.png";' 'images[2] = "b.png";' \
    'images[3] = "none?.gif";')"
grep -q '<title>ソ能.JPG</title>' <(sjis "$pics/frame.html") || fail "generation: frame.html lacks the name"
cmp -s "$pics/nav.html" "$bin/template/nav.html" || fail "generation: nav.html is not the template"
expect "generation: standard error" "$(grep -a '^skivora' "$tmp/stderr")" ""

# The command line exactly as typed: quotes in the middle of a word, "" where
# an argument begins; the program started with the show command 1.
rm -f "$pics"/{frame.html,ss.js,nav.html}
line="\"$(winpath "$bin")\\skivora.exe\" \"\" $(winpath "$tmp")\\\"写真 表\"\\ソ能.jpg"
out=$(probe launch 1 - "$line")
expect "quoted run mid-word: exit code" "$(value exit_code "$out")" 0
expect "quoted run mid-word: image lines" "$(images "$pics/ss.js")" 'images[0] = "ソ能.JPG";'

# A missing template: one error box, the standard-error line and exit code 1.
# The program's own folder holds 能, whose second byte is "\".
noplace=$tmp/能なし
mkdir -p "$noplace"
cp "$bin/skivora.exe" "$noplace/"
timeout 60 wine "$noplace/skivora.exe" "$(winpath "$pics")\\ソ能.jpg" 2>"$tmp/stderr" &
program=$!
out=$(probe box)
wait "$program"
expect "missing template: exit code" "$?" 1
want="ファイル $(winpath "$noplace")\\template\\frame.html は開けません."
expect "error box: caption" "$(value caption "$out")" "Skivora"
expect "error box: text" "$(value text "$out")" "$want"
expect "error box: owner" "$(value owner_class "$out")" "SkivoraApplication"
expect "error box: OK only, stop icon" \
  "$(value ok_button "$out") $(value cancel_button "$out") $(value icon "$out")" "1 0 1"
expect "error box: main window hidden, disabled, not topmost" \
  "$(value main_visible "$out") $(value main_enabled "$out") $(value main_topmost "$out")" "0 0 0"
expect "missing template: standard error" \
  "$(grep -a '^skivora' "$tmp/stderr" | iconv -f CP932 -t UTF-8)" "skivora: $want"

# ---- The window -------------------------------------------------------------------

timeout 60 wine "$bin/skivora.exe" 2>/dev/null &
program=$!
out=$(probe window)
expect "window: class and caption" "$(value class "$out") $(value caption "$out")" "TMainForm Skivora"
expect "window: position" "$(value left "$out"),$(value top "$out")" "498,257"
expect "window: client size" "$(value client_width "$out")x$(value client_height "$out")" "240x180"
expect "window: title bar, system menu, minimise, no maximise, fixed border" \
  "$(value title_bar "$out") $(value system_menu "$out") $(value minimize_box "$out") $(value maximize_box "$out") $(value sizing_border "$out")" \
  "1 1 1 0 0"
expect "window: topmost, no children" "$(value topmost "$out") $(value children "$out")" "1 0"
expect "window: owned by the application window" \
  "$(value owner_class "$out") $(value owner_title "$out") $(value own_taskbar_button "$out")" \
  "SkivoraApplication Skivora 0"
expect "application window: shown (its taskbar button), not a tool window" \
  "$(value owner_visible "$out") $(value owner_tool_window "$out")" "1 0"
out=$(probe minimize)
expect "minimise: the whole program goes to its button" \
  "$(value minimized_main_visible "$out") $(value minimized_application_iconic "$out")" "0 1"
expect "restore: the window comes back" \
  "$(value restored_main_visible "$out") $(value restored_main_iconic "$out") $(value restored_application_iconic "$out")" \
  "1 0 0"
probe close >/dev/null
wait "$program"
expect "interactive mode: exit code after close" "$?" 0

# Started maximised: shown maximised although it has no maximise button.
out=$(probe launch 3 - "\"$(winpath "$bin")\\skivora.exe\"")
expect "show command 3: maximised, exit code" "$(value zoomed "$out") $(value exit_code "$out")" "1 0"

# Started minimised without activation: only the button; the outputs are
# written at start, and the program ends when restored.
rm -f "$pics"/{frame.html,ss.js,nav.html}
out=$(probe launch 7 "$(winpath "$pics")\\ss.js" \
  "\"$(winpath "$bin")\\skivora.exe\" \"$(winpath "$pics")\\ソ能.jpg\"")
expect "show command 7: iconic, window hidden, outputs written, still running, exit code" \
  "$(value application_iconic "$out") $(value main_visible "$out") $(value outputs_written "$out") $(value running "$out") $(value exit_code "$out")" \
  "1 0 1 1 0"

echo "wine checks: $checks, failed: $failures"
((failures == 0))
