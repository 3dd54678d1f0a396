#!/usr/bin/env bash
# Saves pictures of quillon_gui for a human look; run inside tools/wine-xvfb.sh (`make gui-screenshot`):
#
#   tools/gui-screenshot.sh BUILD_DIR
#
# BUILD_DIR/screenshots/main-window.png: the main window after start-up.
# BUILD_DIR/screenshots/display-parameters.png: the "Display Parameters" window opened by the "DP" box.
# BUILD_DIR/screenshots/spectrum-view.png: the spectrum view after a run of the example set (200
# electrons), with the specimen spectra in the result image window (their family draws with Log on).
# BUILD_DIR/screenshots/spectrum-view-bar.png: the same spectra after "Bar" in Display Parameters.
# BUILD_DIR/screenshots/map-image.png: the map view after a scan of the example (16 x 16 positions,
# 10 electrons each, a new seed each run) with copper's Ka1 image.
# BUILD_DIR/screenshots/map-line-scan.png: the same scan's line scan along Y.
# The menu items and buttons are clicked where they are (tools/wine-click.sh).
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-click.sh"
main="Quillon Simulation Zeph"
mkdir -p "$build/screenshots"
picture="$build/screenshots/main-window.png"
display_picture="$build/screenshots/display-parameters.png"
spectrum_picture="$build/screenshots/spectrum-view.png"
bar_picture="$build/screenshots/spectrum-view-bar.png"
map_picture="$build/screenshots/map-image.png"
line_scan_picture="$build/screenshots/map-line-scan.png"
example="$build/gui_test_output/screenshot_example"
rm -rf "$example" && mkdir -p "$example"
cp "$here/../examples/bulk_cu_20kev."* "$example/"
sed -i -e 's/^ElectronNbr=.*/ElectronNbr=200/' \
    -e "s|^BaseFileName=.*|BaseFileName=$(winepath -w "$example/bulk_cu_20kev" | sed 's/\\/\\\\/g')|" \
    "$example/bulk_cu_20kev.par"
results="$example/bulk_cu_20kev_ElectronResults.dat"
# The scan's set: the same files with 10 electrons a position and a new seed every run.
scan="$example/scan"
mkdir -p "$scan"
cp "$example/bulk_cu_20kev."* "$scan/"
sed -i -e 's/^ElectronNbr=.*/ElectronNbr=10/' -e 's/^RandomNumberSeed=.*/RandomNumberSeed=0/' "$scan/bulk_cu_20kev.par"

# File > Read Simulation with the path typed into the file dialog.
read_simulation() {
    click_control "$main" "menu=File"
    click_control "$main" "menu=File/Read Simulation"
    local dialog
    dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "^Select Simulation File to Read\$" | head -n 1)
    [ -n "$dialog" ] || return 1
    sleep 1
    xdotool type --delay 20 "$(winepath -w "$1")"
    xdotool key Return
    sleep 2
}

# The scan set read, ">" to the map view, "Run Map Simulation"; then the element list's first row
# ("Copper", kind "Line Ka1 emi") until the scan is complete and its image shows, and "View Line Scan".
take_map_pictures() {
    read_simulation "$scan/bulk_cu_20kev.sim" || { echo "no file dialog for the scan set" >&2; return 1; }
    click_control "$main" "text=>"
    click_control "$main" "text=Run Map Simulation"
    local map=""
    for _ in $(seq 120); do
        sleep 2
        click_control "$main" "id=$(control_id IDC_MAP_ELEMENTS),item=0"
        map=$(xdotool search --onlyvisible --name "^Copper Intensity Line Ka1 Emi\$" | head -n 1)
        [ -n "$map" ] && break
    done
    if [ -z "$map" ]; then
        echo "no map image \"Copper Intensity Line Ka1 Emi\" within 240 s" >&2
        return 1
    fi
    xdotool windowmove "$map" 310 0
    sleep 2
    import -window root -crop 840x600+0+0 "$map_picture"
    echo "Picture of the map view with copper's Ka1 image: $map_picture"
    click_control "$main" "text=View Line Scan"
    sleep 2
    import -window root -crop 840x600+0+0 "$line_scan_picture"
    echo "Picture of the map view with a line scan: $line_scan_picture"
}

(cd "$build" && exec wine "$build/quillon_gui.exe" </dev/null >/dev/null 2>&1) &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$main\$" | head -n 1)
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
click_control "$main" "text=DP"
sleep 1
import -window root -crop 1000x560+0+0 "$display_picture"
echo "Picture of the Display Parameters window: $display_picture"
click_control "$main" "text=DP"
sleep 0.5

# File > Read Simulation, the example's path, ">" to the spectrum view, "Run Spectrum Simulation".
status=0
if read_simulation "$example/bulk_cu_20kev.sim"; then
    click_control "$main" "text=>"
    click_control "$main" "text=Run Spectrum Simulation"
    for _ in $(seq 600); do
        [ -s "$results" ] && grep -q "Total simulated electrons *= 200" "$results" && break
        sleep 0.5
    done
    if grep -q "Total simulated electrons *= 200" "$results" 2>/dev/null; then
        # The window takes the results in once their files are written; then "Specimen Spectra", and
        # its image window moved beside the main window.
        sleep 3
        click_control "$main" "text=Specimen Spectra"
        image=$(timeout 30 xdotool search --sync --onlyvisible --name "^Specimen Spectra\$" | head -n 1)
        if [ -n "$image" ]; then
            xdotool windowmove "$image" 310 0
            sleep 2
            import -window root -crop 840x600+0+0 "$spectrum_picture"
            echo "Picture of the spectrum view with the specimen spectra: $spectrum_picture"
            # "DP", then "Bar" in Display Parameters (to the right of the main window), then "DP" again.
            click_control "$main" "text=DP"
            display=$(timeout 10 xdotool search --sync --onlyvisible --name "^Display Parameters\$" | head -n 1)
            if [ -n "$display" ]; then
                sleep 1
                click_control "Display Parameters" "text=Bar"
                sleep 1
                click_control "$main" "text=DP"
                sleep 2
                import -window root -crop 840x600+0+0 "$bar_picture"
                echo "Picture of the specimen spectra as bars: $bar_picture"
            else
                echo "no window \"Display Parameters\" within 10 s" >&2
                status=1
            fi
            take_map_pictures || status=1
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
click_control "$main" caption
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
