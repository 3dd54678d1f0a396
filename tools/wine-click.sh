# Clicks on the controls of a running Windows program under tools/wine-xvfb.sh, found where they are
# (BUILD_DIR/window_probe.exe, from tests/Quillon/probe/window_probe.cpp) rather than at fixed pixels.
# Sourced by tests/Quillon/program_checks.sh and tools/gui-screenshot.sh; needs `build`, the build tree.
#
#   click_control CAPTION WHAT   e.g. click_control "Quillon Simulation Zeph" "text=Run Spectrum Simulation"
#   control_id NAME              the number of a control id of src/dialogs/resource.h, for WHAT's id=N

# Clicks at the middle of WHAT (see window_probe.cpp) in the shown window captioned CAPTION, once two
# looks in a row find it at the same place (a view that slides in moves its controls) and, for a
# control, enabled (a click on a greyed one is lost: a button of a run that is still ending); false,
# with a line on standard error, when that does not happen within 60 s (a hung program).
click_control() {
    local point previous="" deadline=$((SECONDS + 60)) what=$2
    [[ "$what" == text=* || "$what" == id=* ]] && what="enabled:$what"
    until point=$(wine "$build/window_probe.exe" "$1" "$what" 2>/dev/null | tr -d '\r') && [ -n "$point" ] &&
        [ "$point" = "$previous" ]; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "click_control: no $what in \"$1\": $(wine "$build/window_probe.exe" "$1" "$what" 2>&1 | tr -d '\r')" >&2
            return 1
        fi
        previous=$point
        sleep 0.1
    done
    # shellcheck disable=SC2086 # "X Y"
    xdotool mousemove $point click 1
}

control_id() {
    awk -v name="$1" '$1 == "#define" && $2 == name { print $3 }' \
        "$(dirname "${BASH_SOURCE[0]}")/../src/dialogs/resource.h"
}
