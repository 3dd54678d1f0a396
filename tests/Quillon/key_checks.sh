# Checks of the real quillon_gui.exe under Wine: keys pressed with the keyboard (xdotool, through the
# X server, as a user types them) while a spectrum run and while a map scan goes on. BackSpace, Tab,
# Shift+Tab and a letter leave the run going and the window answering; Return (during the spectrum
# run) or Space (during the map scan) then presses Stop, where the keyboard rests during a run, and
# the run ends within seconds (the spectrum run with its result files); Escape then ends the program
# with 0. Each check starts and ends its own program
# and works in its own folder under BUILD_DIR/gui_test_output/key_checks/; the pictures taken after
# the keys are BUILD_DIR/screenshots/keys-during-*.png.
#
#   run_key_checks BUILD_DIR
#
# Uses the helpers of program_checks.sh (sourced here when they are not defined yet); each check adds
# one to `passed` or `failed`.

declare -F report >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/program_checks.sh"
key_checks_examples="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)"

# The text of the control that has the program's keyboard focus.
focus_text() {
    focus_in "$main_window_name" | cut -f 2-
}

# Runs check $1: the example set with $2 electrons (a run far too long to end by itself), read with
# File > Read Simulation; "<" or ">" ($3) to the view, its button "$4" clicked; the keys; the key $6
# (xdotool's name: Return or space) on Stop; the run is over when the shell condition $5 holds, and
# the window is back on the button "$4".
check_keys_during() {
    local name="$1 goes on through BackSpace, Tab, Shift+Tab and a letter; $6 on Stop stops it; Escape ends the program"
    local folder="$build/gui_test_output/key_checks/$1" picture="$build/screenshots/keys-during-$1.png"
    local base window status=0 detail="" during after stopped_in=""
    base="$folder/results/bulk_cu_20kev"
    rm -rf "$folder" && mkdir -p "$folder" "$build/screenshots"
    cp "$key_checks_examples/bulk_cu_20kev."* "$folder/"
    sed -i -e "s|^ElectronNbr=.*|ElectronNbr=$2|" \
        -e "s|^BaseFileName=.*|BaseFileName=$(winepath -w "$base" | sed 's/\\/\\\\/g')|" "$folder/bulk_cu_20kev.par"
    start_ready_program "$name" || return
    read_simulation "$folder/bulk_cu_20kev.sim" || status=1
    if [ "$status" -eq 0 ]; then
        click_control "$main_window_name" "text=$3" && click_control "$main_window_name" "text=$4" ||
            { status=1; detail="no button \"$4\" to click"; }
    fi
    # The run holds the lock of its base name from its start to its end.
    if [ "$status" -eq 0 ] && ! wait_until "$hang_s" '[ -s "$base.lock" ]'; then
        status=1
        detail="no run holding $base.lock within $hang_s s of the click"
    fi
    if [ "$status" -eq 0 ]; then
        # The keys go whether or not the keyboard has reached Stop: a key must never hang the window.
        wait_until "$hang_s" '[ "$(focus_text)" = Stop ]'
        before=$(focus_text)
        # Each key seen taken where the keyboard goes: Tab moves it off Stop (to "Status") and
        # Shift+Tab back, so that the Tab after the letter shows the window has taken the letter too.
        if wait_for_focus "$window" "$hang_s"; then
            xdotool key BackSpace Tab
            wait_until "$hang_s" '[ "$(focus_text)" != Stop ]'
            xdotool key shift+Tab
            wait_until "$hang_s" '[ "$(focus_text)" = Stop ]'
            xdotool key q Tab
            wait_until "$hang_s" '[ "$(focus_text)" != Stop ]'
            xdotool key shift+Tab
            wait_until "$hang_s" '[ "$(focus_text)" = Stop ]'
        fi
        during=$(focus_text)
        import -window root -crop 640x560+0+0 "$picture" 2>/dev/null &&
            echo "    picture of the window during the run, after the keys: $picture"
        local going=no started=$SECONDS
        kill -0 "$program_pid" 2>/dev/null && [ -s "$base.lock" ] && going=yes
        xdotool key "$6"
        if [ "$going" != yes ]; then
            status=1
            detail="the run did not go on after the keys"
        elif ! wait_until "$hang_s" "[ ! -e \"$base.lock\" ] && $5"; then
            status=1
            detail="$hang_s s after $6 the run had not ended (the keyboard on \"$before\" before the keys, on \"$during\" after them)"
        elif [ "$before" != Stop ] || [ "$during" != Stop ]; then
            status=1
            detail="during the run the keyboard was on \"$before\" before the keys, on \"$during\" after them"
        else
            stopped_in=$((SECONDS - started))
        fi
    fi
    if [ "$status" -eq 0 ]; then
        # The run's end gives the commands back, and the keyboard goes back to the view's button.
        local button=$4
        wait_for_commands "$hang_s" && wait_until "$hang_s" '[ "$(focus_text)" = "$button" ]'
        after=$(focus_text)
        if ! wine "$build/window_probe.exe" "$main_window_name" "text=$4" >/dev/null 2>&1; then
            status=1
            detail="after the run no button \"$4\" shows"
        elif [ "$after" != "$4" ]; then
            status=1
            detail="after the run the keyboard is on \"$after\", not on \"$4\""
        fi
    fi
    if [ "$status" -eq 0 ]; then
        wait_for_focus "$window" "$hang_s" && xdotool key Escape
        wait_for_exit "$hang_s"
        if [ "$program_status" -ne 0 ]; then
            status=1
            detail="after the run, Escape left exit status $program_status (the keyboard on \"$after\")"
        else
            detail="the run ended ${stopped_in} s after $6; the keyboard on \"$after\" afterwards"
        fi
    else
        kill "$program_pid" 2>/dev/null
        wait_for_exit "$hang_s"
    fi
    report "$name" "$status" "$detail"
}

run_key_checks() {
    build=$1
    program="$build/quillon_gui.exe"
    # The stopped run writes its results: the electrons it simulated, far fewer than asked.
    check_keys_during spectrum-run 100000000 ">" "Run Spectrum Simulation" \
        "grep -q \"Total simulated electrons\" \"$build/gui_test_output/key_checks/spectrum-run/results/bulk_cu_20kev_ElectronResults.dat\" 2>/dev/null" \
        Return
    # A map scan writes no result file: it is over when the map view shows again.
    check_keys_during map-scan 1000000 "<" "Run Map Simulation" \
        "wine \"$build/window_probe.exe\" \"$main_window_name\" \"text=Run Map Simulation\" >/dev/null 2>&1" space
}
