#!/usr/bin/env bash
# Opens a slideshow's page in the desktop's browser (xdg-open) where a display
# answers, that is, where $DISPLAY names an X server or $WAYLAND_DISPLAY a
# Wayland compositor that takes a connection; otherwise, or when xdg-open
# cannot open it, says where the page is.  Run as root through sudo, the
# browser is started as the user who ran sudo: browsers refuse to run as root,
# or should.
# Usage: show-in-browser.sh PAGE
set -uo pipefail
page=$1

display_answers() {
  # perl-base is part of every Debian; bash alone cannot reach a socket file.
  perl -MSocket -MIO::Socket::INET -e '
    sub unix_answers {
      socket(my $s, AF_UNIX, SOCK_STREAM, 0) or return 0;
      return connect($s, pack_sockaddr_un($_[0]));
    }
    # [protocol/][host]:number[.screen]; no host (or "unix") means the local
    # socket, in the file system or in the abstract namespace.
    if (($ENV{DISPLAY} // "") =~ m{^(?:[^/:]*/)?([^:]*):(\d+)(?:\.\d+)?$}) {
      my ($host, $number) = ($1, $2);
      if ($host eq "" || $host eq "unix") {
        exit 0 if unix_answers("/tmp/.X11-unix/X$number") || unix_answers("\0/tmp/.X11-unix/X$number");
      } else {
        exit 0 if IO::Socket::INET->new(PeerAddr => $host, PeerPort => 6000 + $number, Timeout => 3);
      }
    }
    my $wayland = $ENV{WAYLAND_DISPLAY} // "";
    if ($wayland ne "") {
      $wayland = ($ENV{XDG_RUNTIME_DIR} // "") . "/$wayland" unless $wayland =~ m{^/};
      exit 0 if unix_answers($wayland);
    }
    exit 1;'
}

if ! display_answers; then
  echo "Slideshow written: $page (open it in a browser)"
  exit 0
fi

opener=(xdg-open "$page")
if [ "$(id -u)" = 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  opener=(runuser -u "$SUDO_USER" -- xdg-open "$page")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# xdg-open hands the page to the desktop and ends; on a desktop it does not
# know it runs the browser itself until the browser is closed.  So it runs in
# a session of its own, and one still running after a few seconds is taken to
# have opened the page.
setsid "${opener[@]}" </dev/null >"$log" 2>&1 &
opener_pid=$!
for _ in $(seq 50); do
  kill -0 "$opener_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$opener_pid" 2>/dev/null || wait "$opener_pid"; then
  echo "Slideshow written: $page (opened in the desktop's browser)"
else
  echo "Slideshow written: $page (xdg-open could not open it: $(tail -n 1 "$log"); open it in a browser)"
fi
exit 0
