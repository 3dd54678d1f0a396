# Checks of the real quillon_gui.exe under Wine: keys pressed with the keyboard (xdotool, through the
# X server, as a user types them) while a spectrum run and while a map scan goes on. BackSpace, Tab,
# Shift+Tab and a letter leave the run going and the window answering; Return (during the spectrum
# run) or Space (during the map scan) then presses Stop, where the keyboard rests during a run, and
# the run ends within seconds (the spectrum run with its result files); Escape then ends the program
# with 0. Return held down on "Run Spectrum Simulation" starts one run, which the key's repetition on
# Stop does not stop. Each check starts and ends its own program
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
    # The view slides in once the status view (its Stop) has gone: a failure says which step did not
    # come, and click_control says on standard error what it found instead.
    if [ "$status" -eq 0 ] && ! click_control "$main_window_name" "text=$3"; then
        status=1
        detail="no button \"$3\" to click in the status view"
    elif [ "$status" -eq 0 ] && ! wait_until "$hang_s" '! main_window_shows "text=Stop"'; then
        status=1
        detail="the status view still showed $hang_s s after \"$3\" was clicked"
    elif [ "$status" -eq 0 ] && ! click_control "$main_window_name" "text=$4"; then
        status=1
        detail="no button \"$4\" to click after the status view went"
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

# Presses Tab until the control whose text is $1 has the keyboard, each Tab once the last one has
# moved it; false when it does not get there.
tab_to() {
    local i at
    for ((i = 0; i < 30; i++)); do
        at=$(focus_text)
        [ "$at" = "$1" ] && return 0
        wait_for_focus "$window" 30 && xdotool key Tab || return 1
        wait_until 10 '[ "$(focus_text)" != "$at" ]' || return 1
    done
    return 1
}

# The key presses that the X server has sent (a held key's repetitions each count) since `xinput
# test` began writing them into the file $1.
presses_in() {
    grep -c "key press" "$1" 2>/dev/null
}

# Return held down on "Run Spectrum Simulation" of a run of $1 electrons: its first press starts the
# run and the keyboard moves to Stop, where the X server's repetition of the held key then lands (at
# least 10 repetitions are waited for, while the run goes on). The run ends by itself with all its
# electrons, the only run started.
check_held_return_on_run() {
    local name="Return held on Run Spectrum Simulation starts one run, which its repetition on Stop does not stop"
    local folder="$build/gui_test_output/key_checks/held-return" log="$build/quillon_gui.exe_debuglog.txt"
    local base results keys watcher status=0 detail="" before repeated=0 electrons runs
    base="$folder/results/bulk_cu_20kev"
    results="${base}_ElectronResults.dat"
    keys="$folder/keys.txt"
    if ! command -v xinput >/dev/null; then
        report "$name" 1 "xinput, which sees the key's repetitions, is not installed (make deps installs it)"
        return
    fi
    copy_example "$folder" "$1" "$(winepath -w "$base")"
    rm -f "$log"
    start_ready_program "$name" || return
    read_simulation "$folder/bulk_cu_20kev.sim" || status=1
    if [ "$status" -eq 0 ]; then
        show_spectrum_view
        tab_to "Run Spectrum Simulation" ||
            { status=1; detail="Tab did not take the keyboard to Run Spectrum Simulation (it is on \"$(focus_text)\")"; }
    fi
    if [ "$status" -eq 0 ] && wait_for_focus "$window" 30; then
        # What the X server sends, repetitions included, as they come.
        xinput test "Virtual core XTEST keyboard" >"$keys" 2>&1 &
        watcher=$!
        wait_until 10 '[ -e "$keys" ] && kill -0 "$watcher"'
        xdotool keydown Return
        if ! wait_until 60 '[ -s "$base.lock" ]'; then
            status=1
            detail="Return held on the button started no run within 60 s"
        elif ! wait_until 30 '[ "$(focus_text)" = Stop ]'; then
            status=1
            detail="during the run the keyboard is on \"$(focus_text)\", not on Stop"
        else
            before=$(presses_in "$keys")
            wait_until 60 '[ "$(presses_in "$keys")" -ge $((before + 10)) ] || [ ! -e "$base.lock" ]'
            repeated=$(($(presses_in "$keys") - before))
        fi
        xdotool keyup Return
        kill "$watcher" 2>/dev/null
        wait "$watcher" 2>/dev/null
        if [ "$status" -eq 0 ] && [ "$repeated" -lt 10 ]; then
            status=1
            detail="the run ended after $(electrons_in "$results") of $1 electrons, $repeated repetitions of Return after the keyboard reached Stop"
        fi
    elif [ "$status" -eq 0 ]; then
        status=1
        detail="the window lost the keyboard focus before Return"
    fi
    if [ "$status" -eq 0 ]; then
        wait_until 300 '[ ! -e "$base.lock" ] && [ -n "$(electrons_in "$results")" ]' && wait_for_idle 60
        electrons=$(electrons_in "$results")
        runs=$(grep -c "Run lock taken" "$log" 2>/dev/null)
        if [ "${electrons:-0}" -ne "$1" ] || [ "$runs" -ne 1 ]; then
            status=1
            detail="$repeated repetitions of Return on Stop; the results hold ${electrons:-no} of $1 electrons; $runs runs started"
        else
            detail="$repeated repetitions of Return on Stop; the run ended with its $1 electrons, the only run"
        fi
    fi
    send_keys "$window" Escape || xdotool key --window "$window" Escape
    wait_for_exit 10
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
    check_held_return_on_run 3000
}
