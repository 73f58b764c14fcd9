# Sourced: a private X display and the Wine set-up of the Windows tests.
# Sets DISPLAY, WINEPREFIX (in the 64-bit build folder), the code page 932
# locale, and keeps one wineserver for the caller's run.  Needs $tmp (a
# scratch folder) and $build64; call wine_env_cleanup at the end.
xvfb=
wine_env_cleanup() {
  wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  xvfb=
}

# A free display of our own.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")

export WINEPREFIX=$build64/wineprefix
export WINEDEBUG=-all
export LC_ALL=ja_JP.UTF-8  # Wine's ANSI code page is then 932
# No Mono or Gecko: nothing is to be fetched from the network.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# wow64 when Wine's 32-bit half is installed, which runs 32-bit programs too;
# a prefix made before it was installed cannot, so it is made anew.
WINE_KIND=win64
[ -x /usr/lib/wine/wine ] && WINE_KIND=wow64
if [ -e "$WINEPREFIX/.skivora-ready" ] && [ "$(cat "$WINEPREFIX/.skivora-ready")" != "$WINE_KIND" ]; then
  rm -rf "$WINEPREFIX"
fi
if [ ! -e "$WINEPREFIX/.skivora-ready" ]; then
  wineboot -i >/dev/null 2>&1 || true
  # Windows drawn by Wine itself, not handed to an X window manager: their
  # positions hold as given and nothing waits for a manager that is not there.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  # Wine's own fonts (Marlett draws the title-bar buttons) where it looks.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  echo "$WINE_KIND" >"$WINEPREFIX/.skivora-ready"
fi
wineserver -p || true  # one server for the whole run

bin=$build64/bin
# The Wine programs of the tests run under `timeout`: a program that
# hangs fails its checks instead of holding up the suite.
probe() { timeout 60 wine "$bin/skivora_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
# value KEY TEXT: the value of KEY=... in the probe's output
value() { sed -n "s/^$1=//p" <<<"$2" | head -n 1; }
# value_all KEY TEXT: every value of KEY, on one line
value_all() { sed -n "s/^$1=//p" <<<"$2" | xargs -d '\n'; }
