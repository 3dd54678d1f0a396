#!/usr/bin/env bash
# Runs a command with Wine on a virtual X display (Xvfb), for the Windows programs of a build tree:
#
#   tools/wine-xvfb.sh BUILD_DIR COMMAND [ARGUMENTS...]
#
# for example `tools/wine-xvfb.sh build-windows wine build-windows/quillon_gui.exe`. Inside COMMAND,
# `wine` runs on the display with the Wine prefix BUILD_DIR/wine-prefix, made on first use (about
# 30 s and 700 MB; `make clean` removes it with the tree). One wineserver serves every Wine process of
# the command, so only the first start pays Wine's start-up (6-7 s); later ones take a fraction of a
# second. Sessions may run at once, each with its own display; two on one prefix share its wineserver.
# The exit status is COMMAND's.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR COMMAND [ARGUMENTS...]" >&2
    exit 2
fi

build=$(realpath "$1")
shift
export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No prompts to install Wine's .NET and HTML engines, which nothing here needs; no menu entries and
# file associations for the prefix's programs in the home folder (~/.local/share/applications, ...).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine makes its file names on the Linux side in the locale's character set: in the POSIX locale (a
# login without LANG) no name outside ASCII can be made ("File not found"). The programs' names are
# UTF-8, as on a desktop; a command that wants another locale still sets its own LC_ALL.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
# The wineserver's socket folder (wine-XXXXXX) and every other temporary file of the session stay in
# the build tree: the system's temporary folder kept one per prefix after the session ended. Every
# session on one prefix takes the same folder, and so finds the prefix's wineserver.
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"

xvfb_pid=""
stop_display() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap stop_display EXIT
if [ -z "${QUILLON_WINE_DISPLAY_SESSION:-}" ]; then
    # A display of its own, 24-bit like a desktop. Xvfb picks the first free number itself and writes
    # it once it accepts clients, so sessions started at the same moment never take the same number
    # (xvfb-run -a looks for a free number first and starts the server after: two starts could both
    # find the same one, and the second failed). Clients reach it by its abstract socket alone: no
    # socket or lock file in /tmp/.X11-unix and /tmp.
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix 3>"$number_file" </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    number=$(head -n 1 "$number_file")
    rm -f "$number_file"
    if ! [[ "$number" =~ ^[0-9]+$ ]]; then
        echo "$0: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$number"
    unset XAUTHORITY
    export QUILLON_WINE_DISPLAY_SESSION=1
fi

wine_ready="$WINEPREFIX/.quillon-prefix-ready"
if [ ! -f "$wine_ready" ]; then
    echo "Making the Wine prefix $WINEPREFIX (once)..."
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1
    # Xvfb has no window manager. A managed window makes Wine wait 2 s for one on every hide or
    # destroy of a top-level window; undecorated windows get their captions drawn by Wine itself.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    timeout 120 wineserver -w
    touch "$wine_ready"
fi

# A persistent wineserver for the whole command. It keeps the standard output it inherits open, which
# would hang a caller that waits for the end of that output, so it gets none; and it is ended below.
if ! wineserver -p </dev/null >/dev/null 2>&1; then
    echo "$0: a wineserver already runs for $WINEPREFIX (another session?); using it" >&2
fi
stop_wineserver() {
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    stop_display
}
trap stop_wineserver EXIT
# Wine's services start with the first Wine process and inherit its standard output: started here,
# they hold no pipe of the command open (which would hang a `wine ... | filter` until the end).
timeout 300 wineboot </dev/null >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit $status
