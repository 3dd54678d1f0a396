# The Wine desktop held for a program that starts, in a session of tools/wine-xvfb.sh: Wine starts the
# desktop (explorer.exe) with the first program that needs one and waits 10 s for it; a program that
# got none in that time (explorer.exe starting on a busy machine) made one of its own, which went with
# it, and showed no window or crashed. BUILD_DIR/window_probe.exe (tests/Quillon/probe/window_probe.cpp)
# holds the desktop while the program starts. Sourced by tests/run_gui_tests.sh and
# tests/Quillon/program_checks.sh; needs `build`, the build tree.
#
#   hold_desktop SECONDS   starts the desktop if there is none, and holds it (false when it does not
#                          come within SECONDS)
#   release_desktop        lets it go: it ends a second after the last program on it, and with it what
#                          it kept (a key that a closed window left down)

hold_desktop() {
    local said="$build/tmp/desktop-holder.txt" deadline=$((SECONDS + $1))
    release_desktop
    mkdir -p "$build/tmp"
    while [ "$SECONDS" -lt "$deadline" ]; do
        # A holder that made a desktop of its own has ended; the next one finds the explorer.exe that
        # the first one started.
        wine "$build/window_probe.exe" desktop </dev/null >"$said" 2>&1 &
        desktop_holder=$!
        until grep -q "desktop up" "$said" || ! kill -0 "$desktop_holder" 2>/dev/null ||
            [ "$SECONDS" -ge "$deadline" ]; do
            sleep 0.1
        done
        grep -q "desktop up" "$said" && return 0
        release_desktop
    done
    echo "no desktop within $1 s: $(tr -d '\r' <"$said")" >&2
    return 1
}

release_desktop() {
    if [ -n "${desktop_holder:-}" ]; then
        kill "$desktop_holder" 2>/dev/null
        wait "$desktop_holder" 2>/dev/null
    fi
    desktop_holder=""
}
