#!/usr/bin/env bash
# Saves a picture of quillon_gui's main window for a human look; run inside tools/wine-xvfb.sh
# (`make gui-screenshot`):
#
#   tools/gui-screenshot.sh BUILD_DIR
#
# The picture is BUILD_DIR/screenshots/main-window.png, the whole virtual screen.
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
mkdir -p "$build/screenshots"
picture="$build/screenshots/main-window.png"

(cd "$build" && exec wine "$build/quillon_gui.exe" </dev/null >/dev/null 2>&1) &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quillon Simulation Zeph\$" | head -n 1)
if [ -z "$window" ]; then
    echo "quillon_gui.exe showed no main window within 60 s" >&2
    kill "$program" 2>/dev/null || true
    exit 1
fi
# Time for the first paint and for the status bar's clock.
sleep 2
import -window root -crop 640x560+0+0 "$picture"
xdotool key --window "$window" Escape
wait "$program" || true
echo "Picture of the main window: $picture"
