#!/usr/bin/env bash
# Saves pictures of quillon_gui for a human look; run inside tools/wine-xvfb.sh (`make gui-screenshot`):
#
#   tools/gui-screenshot.sh BUILD_DIR
#
# BUILD_DIR/screenshots/main-window.png: the main window after start-up.
# BUILD_DIR/screenshots/display-parameters.png: the "Display Parameters" window opened by the "DP" box.
# BUILD_DIR/screenshots/spectrum-view.png: the spectrum view after a run of the example set (200
# electrons), with the specimen spectra in the result image window.
# The places clicked are those of the main window at the top left of the display.
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/screenshots"
picture="$build/screenshots/main-window.png"
display_picture="$build/screenshots/display-parameters.png"
spectrum_picture="$build/screenshots/spectrum-view.png"
example="$build/gui_test_output/screenshot_example"
rm -rf "$example" && mkdir -p "$example"
cp "$here/../examples/bulk_cu_20kev."* "$example/"
sed -i -e 's/^ElectronNbr=.*/ElectronNbr=200/' \
    -e "s|^BaseFileName=.*|BaseFileName=$(winepath -w "$example/bulk_cu_20kev" | sed 's/\\/\\\\/g')|" \
    "$example/bulk_cu_20kev.par"
results="$example/bulk_cu_20kev_ElectronResults.dat"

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
echo "Picture of the main window: $picture"
# The "DP" box shows the window, and hides it again.
xdotool mousemove --window "$window" 162 64 click 1
sleep 1
import -window root -crop 1000x560+0+0 "$display_picture"
echo "Picture of the Display Parameters window: $display_picture"
xdotool mousemove --window "$window" 162 64 click 1
sleep 0.5

# File > Read Simulation, the example's path, ">" to the spectrum view, "Run Spectrum Simulation".
status=0
xdotool mousemove --window "$window" 16 32 click 1
xdotool mousemove --window "$window" 58 52 click 1
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "^Select Simulation File to Read\$" | head -n 1)
if [ -n "$dialog" ]; then
    sleep 1
    xdotool type --delay 20 "$(winepath -w "$example/bulk_cu_20kev.sim")"
    xdotool key Return
    sleep 2
    xdotool mousemove --window "$window" 269 64 click 1
    xdotool mousemove --window "$window" 150 94 click 1
    for _ in $(seq 600); do
        [ -s "$results" ] && grep -q "Total simulated electrons *= 200" "$results" && break
        sleep 0.5
    done
    if grep -q "Total simulated electrons *= 200" "$results" 2>/dev/null; then
        # The window takes the results in once their files are written; then "Specimen Spectra", and
        # its image window moved beside the main window.
        sleep 3
        xdotool mousemove --window "$window" 149 221 click 1
        image=$(timeout 30 xdotool search --sync --onlyvisible --name "^Specimen Spectra\$" | head -n 1)
        if [ -n "$image" ]; then
            xdotool windowmove "$image" 310 0
            sleep 2
            import -window root -crop 840x600+0+0 "$spectrum_picture"
            echo "Picture of the spectrum view with the specimen spectra: $spectrum_picture"
        else
            echo "no image window \"Specimen Spectra\" within 30 s" >&2
            status=1
        fi
    else
        echo "no results of 200 electrons in $results within 300 s" >&2
        status=1
    fi
else
    echo "no file dialog \"Select Simulation File to Read\" within 30 s" >&2
    status=1
fi
# Escape in the main window, activated by a click on its caption, ends the program.
xdotool mousemove --window "$window" 150 10 click 1
sleep 0.5
xdotool key --window "$window" Escape
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
    echo "quillon_gui.exe did not end on Escape within 10 s" >&2
    kill "$program" 2>/dev/null || true
    status=1
fi
wait "$program" || true
exit "$status"
