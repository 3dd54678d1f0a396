# Checks of the real quillon_gui.exe under Wine, sourced by tests/run_gui_tests.sh (which runs inside
# tools/wine-xvfb.sh): start-up and Escape from another folder, the CPU time of an idle program, and
# closing right after start-up many times in a row. The checks during and after a run are defined here
# too, and run as a group of their own beside these. Each check adds one to `passed` or `failed`.

main_window_name="Quillon Simulation Zeph"
# How long a wait for a state that must come goes on before the program is taken for hung: a bound,
# never a measure. A machine busy with other work stretched steps of a second or two to ten and more.
hang_s=60
# The same for a run of the example set (1000 electrons), which takes seconds on an idle machine.
run_s=300
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine-click.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine-desktop.sh"

report() {  # name, status (0 passed), detail
    if [ "$2" -eq 0 ]; then
        echo "[       OK ] $1${3:+: $3}"
        passed=$((passed + 1))
    else
        echo "[  FAILED  ] $1${3:+: $3}"
        failed=$((failed + 1))
    fi
}

# Starts the program from folder $1 in the background, on a desktop held until its window shows
# (wait_for_started_window); program_pid is the Wine process of the program (Debian's wine script
# execs the loader, which stays that process).
start_program() {
    hold_desktop "$hang_s"
    (cd "$1" && exec wine "$program" </dev/null >/dev/null 2>&1) &
    program_pid=$!
}

# The first shown X window whose name matches the pattern $1, once there is one (at most $2 seconds),
# or nothing. xdotool walks every window and asks for its name: one that goes meanwhile (a menu that
# closes, a window Wine replaces) ends it with an X error BadWindow and no answer, more often the busier
# the machine; the search is then made again.
find_window() {
    local deadline=$((SECONDS + $2)) found
    while :; do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$found" ] && echo "$found" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Waits at most $2 seconds until no shown window's name matches the pattern $1; false when one still
# does. A search cut short by an X error found nothing and proves nothing: only one that ended without
# an error counts.
wait_for_no_window() {
    local deadline=$((SECONDS + $2))
    while :; do
        # Neither a window nor an error.
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>&1)" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The X window of the main window, once it shows (at most $1 seconds).
wait_for_main_window() {
    find_window "^${main_window_name}\$" "$1"
}

# Waits at most $2 seconds until window $1 has the keyboard focus; false when it does not get it. The
# window shows before Wine has activated it, and a key sent in between finds no focus window and is
# lost: under heavy load that gap lasts long enough for a key to fall into it. A look that fails (the
# focus window went meanwhile) is made again.
wait_for_focus() {
    local deadline=$((SECONDS + $2))
    until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Waits at most $1 seconds until the shell condition $2 holds; false when it does not.
wait_until() {
    local deadline=$((SECONDS + $1))
    until eval "$2"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The class and the text, tab-separated, of the window that has the keyboard focus in the thread of
# the window captioned $1, with window_probe's marks (" (hidden)", " (greyed)", " (outside)"); nothing
# when there is none. A hung program is not waited for.
focus_in() {
    wine "$build/window_probe.exe" "$1" focus 2>/dev/null | tr -d '\r'
}

# Waits at most $3 seconds until the window captioned $2 (X window $1) has the keyboard: the X focus is
# on it, or the program's own focus is a shown, enabled control inside it. Wine without a window
# manager at times leaves the X focus on the main window under a dialog that the program has made
# active (a file dialog opened from the menu right after a stopped run: 6 of about 150 tries); the
# keys typed then still reach the dialog's focused control, as the program's foreground window.
wait_for_keyboard() {
    local deadline=$((SECONDS + $3)) focus
    until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
        focus=$(focus_in "$2")
        if [ -n "$focus" ] && [[ "$focus" != *" (hidden)"* && "$focus" != *" (greyed)"* &&
            "$focus" != *" (outside)"* ]]; then
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# The main window once it shows and has the keyboard focus (at most $1 seconds for each), or nothing.
wait_for_ready_main_window() {
    local window
    window=$(wait_for_main_window "$1")
    [ -n "$window" ] && wait_for_focus "$window" "$1" && echo "$window"
}

# Sets `window` to the main window of the program just started once it shows and has the keyboard
# focus (at most $1 seconds for each), or to nothing; the desktop held for the start is let go.
wait_for_started_window() {
    window=$(wait_for_ready_main_window "$1")
    release_desktop
    [ -n "$window" ]
}

# Whether the desktop (explorer.exe) of this session's Wine prefix still runs.
desktop_running() {
    local p
    for p in $(pgrep -f 'explorer\.exe /desktop'); do
        grep -qxzF "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null && return 0
    done
    return 1
}

# Waits at most $1 seconds for the program to end; program_status is its exit status. A program that
# does not end is killed (it is ours) and gets status 124. Then waits until the desktop has gone too: a
# key sent with xdotool can leave a second key-down in Wine's input queue when its window goes, which
# the next program's window would receive (measured: Escape closing the next program now and then).
# The desktop takes it with it when it ends, a second after its last program on an idle machine,
# later on a busy one (tools/wine-desktop.sh).
wait_for_exit() {
    local deadline=$((SECONDS + $1))
    release_desktop
    while kill -0 "$program_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
        program_status=124
    else
        wait "$program_pid"
        program_status=$?
    fi
    wait_until "$hang_s" '! desktop_running'
}

# User plus system CPU time of a process, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}

# Whether window_probe.exe finds WHAT ($1) in the main window.
main_window_shows() {
    wine "$build/window_probe.exe" "$main_window_name" "$1" >/dev/null 2>&1
}

# Waits at most $1 seconds until the program is idle: its window answers, which it does only once it
# has done what it was told before (a file read, a run's finish), and nothing of it waits to be painted
# (window_probe.exe's "idle"). A busy machine stretches that work to seconds. False when it stays busy.
wait_for_idle() {
    wait_until "$1" 'main_window_shows idle'
}

# Waits at most $1 seconds until the program's commands are back (its menus come back with ">", when
# a run has ended) and it is idle; false otherwise.
wait_for_commands() {
    wait_until "$1" 'main_window_shows "enabled:text=>"' && wait_for_idle "$1"
}

# Sends the keys $2... to window $1 once it has the keyboard focus; false, sending nothing, when it
# does not get it.
send_keys() {
    local window=$1
    shift
    wait_for_focus "$window" "$hang_s" && xdotool key --window "$window" "$@"
}

seconds() {
    awk -v t="$1" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f s", t / hz }'
}

check_start_and_escape() {
    local root log window detail="" status=0
    root=$(cd "$build/.." && pwd)
    log="$build/quillon_gui.exe_debuglog.txt"
    rm -f "$log"
    # Started from the folder above the program's, where there is no data/ of the program's own.
    start_program "$root"
    if ! wait_for_started_window "$hang_s"; then
        detail="no window \"$main_window_name\" with the keyboard focus within $hang_s s"
        status=1
    else
        send_keys "$window" Escape ||
            { status=1; detail="the window lost the keyboard focus before Escape"; }
    fi
    wait_for_exit "$hang_s"
    if [ "$status" -eq 0 ] && [ "$program_status" -ne 0 ]; then
        detail="exit status $program_status after Escape"
        status=1
    elif [ "$status" -eq 0 ] && ! grep -q "START LOGGING quillon_gui" "$log" 2>/dev/null; then
        detail="no start-up banner in $log"
        status=1
    elif [ "$status" -eq 0 ] && grep -q "\[s_5\]" "$log"; then
        detail="error records in $log: $(grep "\[s_5\]" "$log" | head -n 3)"
        status=1
    elif [ "$status" -eq 0 ] && ! grep -qF "Working folder: \"$(winepath -w "$build")\"" "$log"; then
        detail="the program did not work in its own folder: $(grep "Working folder" "$log")"
        status=1
    fi
    report "start from $(basename "$root")/, Escape, exit 0, banner in the debug log" "$status" "$detail"
}

# Starts the program from the build folder and waits until its main window has the keyboard focus
# (`window`); otherwise reports check $1 as failed and returns 1.
start_ready_program() {
    start_program "$build"
    wait_for_started_window "$hang_s" && return 0
    report "$1" 1 "no window with the keyboard focus within $hang_s s"
    wait_for_exit 1
    return 1
}

# The CPU time of the program over 10 s (`idle_used`, clock ticks), its total after them
# (`idle_total`), and whether it stays below 0.2 s. The span is the measure, not a wait for a state:
# a busy machine gives an idle program no more CPU time in it.
measure_idle_cpu() {
    local before
    before=$(cpu_ticks "$program_pid")
    sleep 10
    idle_total=$(cpu_ticks "$program_pid")
    idle_used=$((idle_total - before))
    [ "$idle_used" -lt $(($(getconf CLK_TCK) / 5)) ]
}

check_idle_cpu() {
    local window status=0 detail
    start_ready_program "idle CPU time" || return
    # Once the window has drawn itself: the time measured is the idle program's.
    wait_for_idle "$hang_s"
    measure_idle_cpu || status=1
    detail="$(seconds "$idle_used") of CPU in 10 s idle ($(seconds "$idle_total") in all, start-up included)"
    send_keys "$window" Escape || { status=1; detail="$detail; no keyboard focus for Escape within $hang_s s"; }
    wait_for_exit "$hang_s"
    if [ "$program_status" -ne 0 ]; then
        status=1
        detail="$detail; exit status $program_status"
    fi
    report "idle CPU time below 0.2 s in 10 s" "$status" "$detail"
}

# Closes the main window as soon as it shows and has the keyboard focus, by Escape and by the
# window's close command (Alt+F4), turn about.
check_close_during_start_up() {
    local runs=20 i window key status=0 detail="" slowest=0 started elapsed
    for ((i = 1; i <= runs; i++)); do
        key=Escape
        [ $((i % 2)) -eq 0 ] && key=alt+F4
        started=$(date +%s%N)
        start_program "$build"
        if ! wait_for_started_window "$hang_s"; then
            status=1
            detail="run $i: no window with the keyboard focus within $hang_s s"
            wait_for_exit 1
            break
        fi
        xdotool key --window "$window" "$key"
        wait_for_exit "$hang_s"
        elapsed=$((($(date +%s%N) - started) / 1000000 - 1000))
        [ "$elapsed" -gt "$slowest" ] && slowest=$elapsed
        if [ "$program_status" -ne 0 ]; then
            status=1
            detail="run $i ($key): exit status $program_status"
            break
        fi
    done
    [ "$status" -eq 0 ] && detail="slowest run ${slowest} ms"
    report "$runs starts closed at once by Escape or Alt+F4, each ending with 0" "$status" "$detail"
}

# A copy of the example set in folder $1 with $2 electrons and the base name $3 (as the program reading
# it spells it).
copy_example() {
    rm -rf "$1" && mkdir -p "$1"
    cp "$here/../examples/bulk_cu_20kev."* "$1/"
    sed -i -e "s|^ElectronNbr=.*|ElectronNbr=$2|" -e "s|^BaseFileName=.*|BaseFileName=$(sed 's/\\/\\\\/g' <<<"$3")|" \
        "$1/bulk_cu_20kev.par"
}

# Clicks the menu bar's item $1 and its item $2 once the program's commands are back and it is idle
# (its commands are greyed while a run ends), then waits for the window titled $3 to show with the
# keyboard focus; `opened` is its X window. False, with `detail`, when a step does not come.
open_from_menu() {
    opened=""
    if ! wait_for_commands "$hang_s"; then
        detail="the program's commands were not back, or it was still busy, after $hang_s s, before $1 > $2"
        return 1
    fi
    if ! click_control "$main_window_name" "menu=$1" || ! click_control "$main_window_name" "menu=$1/$2"; then
        detail="no menu item $1 > $2 to click within $hang_s s"
        return 1
    fi
    opened=$(find_window "^$3\$" "$hang_s")
    if [ -z "$opened" ] || ! wait_for_keyboard "$opened" "$3" "$hang_s"; then
        detail="no window \"$3\" with the keyboard focus within $hang_s s"
        return 1
    fi
}

# Reads the simulation file $1 with File > Read Simulation, once the program is idle (its commands are
# greyed while a run ends), and waits until the program has read it; false, with `detail`, when the
# file dialog does not come or does not go.
read_simulation() {
    open_from_menu File "Read Simulation" "Select Simulation File to Read" || return 1
    xdotool type --delay 20 "$(winepath -w "$1")"
    xdotool key Return
    if ! wait_for_no_window "^Select Simulation File to Read\$" "$hang_s"; then
        detail="the file dialog \"Select Simulation File to Read\" was still shown $hang_s s after Return"
        return 1
    fi
    wait_for_idle "$hang_s" || { detail="the program was still busy $hang_s s after reading $1"; return 1; }
}

# Reads a copy of the example set with File > Read Simulation, runs it from the spectrum view, then
# measures the CPU time of the idle program; runs it again and closes the program by Escape while the
# electrons are simulated. The menu items and buttons are clicked where they are (tools/wine-click.sh).
check_run_then_idle_and_close_during_a_run() {
    local example="$build/gui_test_output/program_example" window log
    local status=0 detail="" results
    log="$build/quillon_gui.exe_debuglog.txt"
    copy_example "$example" 1000 "$(winepath -w "$example/bulk_cu_20kev")"
    results="$example/bulk_cu_20kev_ElectronResults.dat"
    rm -f "$log"
    start_ready_program "a run of the example, then idle" || return
    if read_simulation "$example/bulk_cu_20kev.sim"; then
        click_control "$main_window_name" "text=>"
        click_control "$main_window_name" "text=Run Spectrum Simulation"
        wait_until "$run_s" '[ -s "$results" ] && grep -q "Total simulated electrons *= 1000" "$results"' ||
            { status=1; detail="no results of 1000 electrons in $results within $run_s s"; }
    else
        status=1
    fi
    # The results are on disk before the window has taken them in: the run's end gives the commands
    # back, the spectrum view takes the results (its graph controls come on) and draws them.
    if [ "$status" -eq 0 ] && ! { wait_for_commands "$hang_s" &&
        wait_until "$hang_s" 'main_window_shows "enabled:id=$(control_id IDC_SV_EDS_SPECTRA)"' &&
        wait_for_idle "$hang_s"; }; then
        status=1
        detail="the spectrum view had not taken the results in, or the program was still busy, $hang_s s after the run"
    fi
    if [ "$status" -eq 0 ]; then
        measure_idle_cpu || status=1
        detail="$(seconds "$idle_used") of CPU in 10 s idle after the run"
    fi
    report "a run of the example, then idle CPU time below 0.2 s in 10 s" "$status" "$detail"

    # Closing during a run: once the second run is set up (its seed is in the debug log), Escape.
    status=0
    detail=""
    local seeds
    seeds=$(grep -c "Current seed" "$log" 2>/dev/null)
    click_control "$main_window_name" "text=Run Spectrum Simulation"
    if wait_until "$hang_s" '[ "$(grep -c "Current seed" "$log" 2>/dev/null)" -gt "$seeds" ]'; then
        send_keys "$window" Escape || { status=1; detail="no keyboard focus for Escape within $hang_s s"; }
        wait_for_exit "$hang_s"
        if [ "$status" -eq 0 ] && [ "$program_status" -ne 0 ]; then
            status=1
            detail="exit status $program_status"
        fi
    else
        status=1
        detail="the second run did not start within $hang_s s"
        xdotool key --window "$window" Escape
        wait_for_exit "$hang_s"
    fi
    report "Escape during a run ends the program with 0" "$status" "$detail"
}

# Slides to the spectrum view from whichever view shows (a finished run may have slid there itself):
# from the status view (its button Stop) with ">", from the map view with "<", each time until the
# view has gone.
show_spectrum_view() {
    local i button shown
    for i in 1 2 3; do
        main_window_shows "text=Run Spectrum Simulation" && return
        if main_window_shows "text=Stop"; then
            button=">"
            shown="text=Stop"
        else
            button="<"
            shown="text=Run Map Simulation"
        fi
        click_control "$main_window_name" "text=$button" && wait_until "$hang_s" "! main_window_shows \"$shown\""
    done
}

# The electron count of the result file $1, or nothing.
electrons_in() {
    sed -n 's/^ *Total simulated electrons *= *\([0-9]*\).*/\1/p' "$1" 2>/dev/null
}

# quillon_gui under Wine and quillon_console ($native/quillon_console) on one base name, in both
# orders: the second program is refused with its own words, naming the first one's process (as the
# lock file names it: Wine's number for the program under Wine), and what stands on disk afterwards
# is the first one's run, whole. Each program reads a set of its own that spells the base name its way.
check_one_lock_for_both_programs() {
    local name="quillon_gui and quillon_console on one base name"
    local console="${native:-}/quillon_console"
    if [ -z "${native:-}" ] || [ ! -x "$console" ]; then
        echo "[  SKIPPED ] $name: no quillon_console beside the GUI tests"
        return
    fi
    local root="$build/gui_test_output/two_programs" window log holder expected said console_pid electrons
    local status=0 detail=""
    log="$build/quillon_gui.exe_debuglog.txt"
    rm -rf "$root"
    local base="$root/results/bulk_cu_20kev"
    local results="${base}_ElectronResults.dat"
    rm -f "$log"
    start_ready_program "$name" || return

    # The GUI first: a run far too long to end by itself, stopped once the console was refused.
    copy_example "$root/gui" 100000000 "$(winepath -w "$base")"
    copy_example "$root/console" 50 "$base"
    if ! read_simulation "$root/gui/bulk_cu_20kev.sim"; then
        status=1
    else
        show_spectrum_view
        click_control "$main_window_name" "text=Run Spectrum Simulation"
        if ! wait_until "$hang_s" '[ -s "$base.lock" ]'; then
            status=1
            detail="the GUI's run took no lock $base.lock within $hang_s s"
        fi
    fi
    if [ "$status" -eq 0 ]; then
        holder=$(head -n 1 "$base.lock")
        said=$("$console" "$root/console/bulk_cu_20kev.sim" 2>&1 >/dev/null)
        local console_status=$?
        expected="quillon_console: the base name $base is in use by another run (process $holder, lock file $base.lock)"
        # A run shows the status view, with its Stop.
        click_control "$main_window_name" "text=Stop"
        # The run ends after Stop: its results are written, the lock goes, the commands come back and
        # the spectrum view takes the results in, each a while on a busy machine.
        wait_until "$run_s" '[ ! -e "$base.lock" ] && [ -s "$results" ]' && wait_for_commands "$hang_s"
        electrons=$(electrons_in "$results")
        echo "    GUI first: the console said (status $console_status): $said"
        echo "    on disk: $(ls "$root/results" | grep -c "^bulk_cu_20kev_") result files of the GUI's stopped run of ${electrons:-?} electrons; lock file: $(ls "$base.lock" 2>/dev/null || echo none)"
        if [ "$console_status" -ne 1 ] || [ "$said" != "$expected" ]; then
            status=1
            detail="GUI first: the console ended with $console_status and said \"$said\""
        elif [ -z "$electrons" ] || [ "$electrons" -eq 50 ] || [ -e "$base.lock" ]; then
            status=1
            detail="GUI first: after Stop, the results hold ${electrons:-no} electrons, lock file $(ls "$base.lock" 2>/dev/null || echo gone)"
        fi
    fi

    # The console first, with a run long enough for the GUI to be refused meanwhile.
    if [ "$status" -eq 0 ]; then
        copy_example "$root/console" 30000 "$base"
        copy_example "$root/gui" 50 "$(winepath -w "$base")"
        read_simulation "$root/gui/bulk_cu_20kev.sim" || status=1
    fi
    if [ "$status" -eq 0 ]; then
        "$console" "$root/console/bulk_cu_20kev.sim" >"$root/console.out" 2>"$root/console.err" &
        console_pid=$!
        if ! wait_until "$hang_s" '[ -s "$base.lock" ]'; then
            status=1
            detail="console first: the console took no lock $base.lock within $hang_s s"
        fi
    fi
    if [ "$status" -eq 0 ]; then
        show_spectrum_view
        click_control "$main_window_name" "text=Run Spectrum Simulation"
        if ! find_window "^Setup Error\$" "$hang_s" >/dev/null; then
            status=1
            detail="console first: no box \"Setup Error\" within $hang_s s"
        fi
        local still_running=no
        kill -0 "$console_pid" 2>/dev/null && still_running=yes
        said=$(grep -o "The run cannot start: .*" "$log" | tail -n 1 | tr -d '\r')
        click_control "Setup Error" "text=OK"
        wait "$console_pid"
        local console_status=$?
        electrons=$(electrons_in "$results")
        local gui_base
        gui_base=$(winepath -w "$base" | tr '\\' /)
        expected="The run cannot start: the base name $gui_base is in use by another run (process $console_pid, lock file $gui_base.lock)"
        echo "    console first: the GUI's box (its debug log): $said"
        echo "    on disk: $(ls "$root/results" | grep -c "^bulk_cu_20kev_") result files of the console's run of ${electrons:-?} electrons (status $console_status); lock file: $(ls "$base.lock" 2>/dev/null || echo none)"
        if [ "$status" -eq 0 ] && { [ "$said" != "$expected" ] || [ "$still_running" != yes ]; }; then
            status=1
            detail="console first: the GUI said \"$said\" (the console still running: $still_running)"
        elif [ "$status" -eq 0 ] && { [ "$console_status" -ne 0 ] || [ "${electrons:-0}" -ne 30000 ] || [ -e "$base.lock" ]; }; then
            status=1
            detail="console first: the console ended with $console_status, its results hold ${electrons:-no} electrons"
        fi
    fi
    [ -n "${console_pid:-}" ] && kill "$console_pid" 2>/dev/null
    # The box's OK gives the focus back to the main window, a while later on a busy machine.
    wait_for_no_window "^Setup Error\$" "$hang_s"
    send_keys "$window" Escape || xdotool key --window "$window" Escape
    wait_for_exit "$hang_s"
    report "$name: the second is refused naming the first, whose run stands on disk" "$status" "$detail"
}

run_program_checks() {
    build=$1
    program="$build/quillon_gui.exe"
    check_start_and_escape
    check_idle_cpu
    check_close_during_start_up
    # The checks during and after a run are a group of their own (running_checks).
}
