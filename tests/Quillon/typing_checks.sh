# Checks of the real quillon_gui.exe under Wine: an Output File typed with the keyboard into Simulation
# Settings (xdotool's keys through the X server, Wine's keyboard and the program's message loop:
# neither a paste nor a message sent to the cell) is the folder that a short run writes its results
# in, letter for letter, and no other folder is made. On the default system in three languages, and
# under a Russian and a Japanese one. Screenshots of each typed cell go to BUILD_DIR/screenshots/.
#
#   source tests/Quillon/typing_checks.sh; run_typing_checks BUILD_DIR
#
# Self-contained: it starts and ends its own program instances and works in
# BUILD_DIR/gui_test_output/typing/; it uses the helpers of program_checks.sh and adds to `passed` and
# `failed`.

typing_checks_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
declare -F report >/dev/null || source "$typing_checks_here/program_checks.sh"

# The result files of a run of the example set with its results selection.
typing_result_count=19

# Starts the program from the build folder under the locale $1 (empty: the session's own); a locale
# missing from the system is made into BUILD_DIR/locales, as for the code-page tests. Sets program_pid
# and `window` once the main window has the keyboard focus; false, with `detail`, otherwise.
typing_start_program() {
    local locale=$1
    hold_desktop "$hang_s"
    if [ -n "$locale" ]; then
        mkdir -p "$build/locales"
        if [ ! -f "$build/locales/$locale/LC_CTYPE" ] &&
            ! localedef -i "${locale%%.*}" -f UTF-8 "$build/locales/$locale" >/dev/null 2>&1; then
            detail="localedef could not make the locale $locale"
            return 1
        fi
        # Through env: the shell itself would try the locale before it knows where it is.
        (cd "$build" && exec env LOCPATH="$build/locales" LANG="$locale" LC_ALL="$locale" wine "$program" \
            </dev/null >/dev/null 2>&1) &
    else
        (cd "$build" && exec wine "$program" </dev/null >/dev/null 2>&1) &
    fi
    program_pid=$!
    wait_for_started_window "$hang_s" || { detail="no window \"$main_window_name\" with the keyboard focus within $hang_s s"; return 1; }
}

# The class and the text, tab-separated, of the window that has the keyboard focus in Simulation
# Settings.
typing_focus() {
    focus_in "Simulation Settings"
}

# Whether the focus is in a cell editor.
typing_editor_open() {
    [[ "$(typing_focus)" == Edit$'\t'* ]]
}

# What the keyboard tool needs no key of its own for: the letters of the keymap, which the cell gets
# as they are typed.
typing_in_keymap() {
    local LC_ALL=C
    [[ "$1" =~ ^[\ -~]$ ]]
}

# Waits until the cell editor shows one of the texts $2... (at most $1 seconds); `shown` is what it
# shows at the end. False when it shows none of them.
typing_wait_for_cell() {
    local bound=$1 deadline=$((SECONDS + $1)) text
    shift
    while :; do
        shown=$(typing_focus)
        if [[ "$shown" == Edit$'\t'* ]]; then
            shown=${shown#Edit$'\t'}
            for text in "$@"; do
                [ "$shown" = "$text" ] && return 0
            done
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Types $1 into the cell editor that has the keyboard, which shows it letter for letter afterwards; false,
# with `detail`, when the cell shows something else. A letter that is not in the keymap the keyboard
# tool types through a key that it maps for the moment and maps back at once: Wine, which reads the
# keymap again when it takes the key, read it after that on a busy machine, and the letter was lost.
# Each such letter is therefore given a free key of its own (xmodmap) until the cell shows it, and is
# followed by a marker of the keymap: once the marker is there, the cell shows whether the letter came
# before it. A lost letter is typed again; the marker is taken back with BackSpace either way.
typing_type_letters() {
    local typed=$1 marker="=" letters letter run="" before="" tries spare key
    mapfile -t letters < <(LC_ALL=C.UTF-8 grep -o . <<<"$typed")
    # A key with nothing on it ("keycode 93 ="), of those that Wine turns into a letter: the keyboard's
    # unused keys from 93 to 154 here, not 8 nor those from 168 up.
    spare=$(xmodmap -pke | awk 'NF == 3 && $2 > 8 && $2 < 160 { print $2; exit }')
    for letter in "${letters[@]}" ""; do
        if [ -n "$letter" ] && typing_in_keymap "$letter"; then
            run+=$letter
            continue
        fi
        if [ -n "$run" ]; then
            xdotool type --delay 40 "$run"
            if ! typing_wait_for_cell "$hang_s" "$before$run"; then
                detail="the cell showed \"$shown\" after typing \"$before$run\" (of \"$typed\")"
                return 1
            fi
            before+=$run
            run=""
        fi
        [ -n "$letter" ] || continue
        # The keysym of a letter by its code point: U03B1 for α.
        key=$(LC_ALL=C.UTF-8 /usr/bin/printf 'U%04X' "'$letter")
        [ -n "$spare" ] && xmodmap -e "keycode $spare = $key"
        for ((tries = 1; ; tries++)); do
            xdotool key "$key"
            xdotool type "$marker"
            if ! typing_wait_for_cell "$hang_s" "$before$letter$marker" "$before$marker"; then
                detail="the cell showed \"$shown\" after typing \"$before$letter$marker\" (of \"$typed\")"
                [ -n "$spare" ] && xmodmap -e "keycode $spare ="
                return 1
            fi
            xdotool key BackSpace
            [ "$shown" = "$before$letter$marker" ] && break
            if ! typing_wait_for_cell "$hang_s" "$before" || [ "$tries" -ge 20 ]; then
                detail="the cell showed \"$shown\" after typing \"$letter\" $tries times after \"$before\" (of \"$typed\")"
                [ -n "$spare" ] && xmodmap -e "keycode $spare ="
                return 1
            fi
            echo "    \"$letter\" did not reach the cell: typed again"
        done
        [ -n "$spare" ] && xmodmap -e "keycode $spare ="
        before+=$letter
        if ! typing_wait_for_cell "$hang_s" "$before"; then
            detail="the cell showed \"$shown\" after typing \"$before\" (of \"$typed\")"
            return 1
        fi
    done
}

# Opens Settings > Simulation Settings, types $1 into its Output File cell with the keyboard, keeps a
# screenshot $2 of the typed cell, and confirms the dialog with OK. False, with `detail`, when a step
# does not come.
typing_type_output_file() {
    local typed=$1 picture=$2 list
    open_from_menu Settings "Simulation Settings" "Simulation Settings" || return 1
    list=$(control_id IDC_SIMULATION_LIST)
    # The edit starts once a double click can no longer follow the click on the value.
    if ! click_control "Simulation Settings" "id=$list,row=0,column=1" || ! wait_until "$hang_s" typing_editor_open; then
        detail="no editor over the Output File cell within $hang_s s (focus: $(typing_focus))"
        return 1
    fi
    # The editor opens with its text selected: the keys replace it.
    typing_type_letters "$typed" || return 1
    mkdir -p "$build/screenshots"
    import -window root "$build/screenshots/$picture" 2>/dev/null
    xdotool key Return
    click_control "Simulation Settings" "text=OK"
    if ! wait_for_no_window "^Simulation Settings\$" "$hang_s"; then
        detail="Simulation Settings still shown $hang_s s after OK (a box refused \"$typed\"?)"
        return 1
    fi
}

# The names in the folder $1 that match the pattern $2 (by default all), one a line, sorted; and
# their count.
typing_names() {
    find "$1" -mindepth 1 -maxdepth 1 -name "${2:-*}" -printf '%f\n' 2>/dev/null | sort
}
typing_count() {
    typing_names "$1" "${2:-*}" | grep -c .
}

# Runs the spectrum simulation and waits until the folder $1 holds the run's results and the program
# is idle again; false, with `detail`, otherwise.
typing_run_into() {
    local folder=$1
    show_spectrum_view
    click_control "$main_window_name" "text=Run Spectrum Simulation" ||
        { detail="no button Run Spectrum Simulation"; return 1; }
    if ! wait_until "$run_s" '[ "$(typing_count "$folder" "run_*")" -ge "$typing_result_count" ]'; then
        detail="$(typing_count "$folder" "run_*") result files in $folder within $run_s s, not $typing_result_count"
        return 1
    fi
    wait_for_commands "$hang_s" || { detail="the run had not ended, or the program was still busy, $hang_s s after it wrote its results"; return 1; }
}

# One program under the locale $1 (empty: the session's own), in the folder $2 below
# gui_test_output/typing/: for each name of the list $3 (folder:picture pairs), the Output File
# "gui_test_output\typing\$2\NAME\run" typed, a run of 20 electrons. Then every name's folder holds
# the run's results, and the check's folder holds nothing else but the set read at the start.
typing_check() {
    local locale=$1 place=$2 cases=$3 root="$build/gui_test_output/typing/$2" status=0 detail="" entry
    local name picture names=() expected found
    rm -rf "$root"
    copy_example "$root/set" 20 "$(winepath -w "$root/set")\\start"
    if ! typing_start_program "$locale"; then
        report "typed Output File ($place)" 1 "$detail"
        wait_for_exit 1
        return
    fi
    read_simulation "$root/set/bulk_cu_20kev.sim" || status=1
    for entry in $cases; do
        [ "$status" -eq 0 ] || break
        name=${entry%%:*}
        picture=${entry#*:}
        names+=("$name")
        typing_type_output_file "gui_test_output\\typing\\$place\\$name\\run" "$picture" &&
            typing_run_into "$root/$name" || status=1
        [ "$status" -eq 0 ] && printf '    %s: the cell held "%s" as typed; %s results in %s\n' "$place" \
            "gui_test_output\\typing\\$place\\$name\\run" "$(typing_count "$root/$name" "run_*")" "$root/$name"
    done
    send_keys "$window" Escape || xdotool key --window "$window" Escape
    wait_for_exit "$hang_s"
    if [ "$status" -eq 0 ]; then
        expected=$(printf '%s\n' set "${names[@]}" | sort)
        found=$(typing_names "$root")
        if [ "$found" != "$expected" ]; then
            status=1
            detail="$root holds $(tr '\n' ' ' <<<"$found")not $(tr '\n' ' ' <<<"$expected")"
        elif [ "$(typing_count "$root/set")" -ne "$(typing_count "$root/set" "bulk_cu_20kev.*")" ]; then
            status=1
            detail="$root/set holds more than the set: $(typing_names "$root/set" | tr '\n' ' ')"
        else
            for name in "${names[@]}"; do
                if [ "$(typing_count "$root/$name" "run_*")" -ne "$typing_result_count" ] ||
                    [ "$(typing_count "$root/$name")" -ne "$typing_result_count" ]; then
                    status=1
                    detail="$root/$name holds $(typing_names "$root/$name" | tr '\n' ' ')"
                fi
            done
        fi
    fi
    if [ "$status" -eq 0 ] && [ "$program_status" -ne 0 ]; then
        status=1
        detail="exit status $program_status after Escape"
    fi
    report "typed Output File ($place): ${names[*]}, each the folder of a run's $typing_result_count results, no other folder" \
        "$status" "$detail"
}

run_typing_checks() {
    build=$1
    program="$build/quillon_gui.exe"
    here=${here:-$(cd "$typing_checks_here/.." && pwd)}
    typing_check "" default "café:typed-output-file-accent.png αβ:typed-output-file-greek.png 表示:typed-output-file-japanese.png"
    typing_check ru_RU.UTF-8 russian "Данные:typed-output-file-russian-system.png"
    typing_check ja_JP.UTF-8 japanese "表示:typed-output-file-japanese-system.png"
    echo "    screenshots of the typed cells: $build/screenshots/typed-output-file-*.png"
}
