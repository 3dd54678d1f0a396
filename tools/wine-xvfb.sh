#!/usr/bin/env bash
# Runs a command with Wine on a virtual X display (Xvfb), for the Windows programs of a build tree:
#
#   tools/wine-xvfb.sh BUILD_DIR COMMAND [ARGUMENTS...]
#
# for example `tools/wine-xvfb.sh build-windows wine build-windows/quillon_gui.exe`. Inside COMMAND,
# `wine` runs on the display with the Wine prefix BUILD_DIR/wine-prefix, made on first use (about
# 30 s and 700 MB; `make clean` removes it with the tree). One wineserver serves every Wine process of
# the command, so only the first start pays Wine's start-up (6-7 s); later ones take a fraction of a
# second. The exit status is COMMAND's.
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
# No prompts to install Wine's .NET and HTML engines, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ -z "${QUILLON_WINE_DISPLAY_SESSION:-}" ]; then
    # A display of its own (-a: the first free number), 24-bit like a desktop.
    export QUILLON_WINE_DISPLAY_SESSION=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$@"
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
}
trap stop_wineserver EXIT
# Wine's services start with the first Wine process and inherit its standard output: started here,
# they hold no pipe of the command open (which would hang a `wine ... | filter` until the end).
timeout 300 wineboot </dev/null >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit $status
