#!/usr/bin/env bash
# The tests of quillon_gui, run inside tools/wine-xvfb.sh (`make gui-test`, and `make test`): the
# GoogleTest executable quillon_gui_tests.exe in several shards at once, and beside them the groups of
# checks of the real program; meanwhile quillon_codepage_tests.exe under three locales. Ends with one
# line "GUI tests: N passed, N failed".
#
#   tests/run_gui_tests.sh BUILD_DIR [NATIVE_BUILD_DIR]
#
# QUILLON_GUI_TEST_SHARDS sets the number of shards (by default three quarters of the processors, 2 to
# 6; 1 runs the tests one after another, still beside the program checks).
#
# Each shard and each group of checks is a Wine session of its own: its own Xvfb display, a copy of the
# build's Wine prefix and so its own wineserver. Windows of Wine processes that share a wineserver share
# one foreground window and clip each other where they overlap: a dialog shown by one shard took the
# keyboard focus from another's cell editor, and paints were counted twice (measured with four shards
# in one display); a check that types or waits for the focus would lose it the same way. Each also works
# in a folder of its own under BUILD_DIR/gui_test_output (shard-K for a shard, the group's name for a
# group), which holds links to the executables and to data/: what they write relative to the program's
# folder (gui_test_output/, gui-pictures/, screenshots/, the program's debug log) stays apart. The
# shards' pictures are gathered into BUILD_DIR/gui-pictures/ and the groups' screenshots into
# BUILD_DIR/screenshots/ at the end. The tests are shared out by their times (tests/gui_test_shards.py).
#
# A group of checks is a file tests/Quillon/NAME.sh that defines run_NAME (program_checks.sh and its
# run_program_checks, and every other *_checks.sh), called with the group's folder as its build folder
# after program_checks.sh, whose helpers every group may use; each check adds one to `passed` or
# `failed`. A group's output is printed whole once it has ended. The locales en_US, ja_JP and ru_RU are
# made before any group starts; QUILLON_GUI_LOCALES names their folder (for LOCPATH), and
# QUILLON_NATIVE_BUILD the native build, if any (`native` in the groups).
#
# With a native build that holds quillon_console, the console first runs the example set (50
# electrons) for the GUI test that compares the GUI's result files with the console's (the shards only
# read them); without one, that test is skipped.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

# A shard's command in its session (this script again, through tools/wine-xvfb.sh), on a desktop held
# for it (tools/wine-desktop.sh) and ended once the session's output FOLDER/output.txt has not grown for
# SECONDS (a hung test: each test prints a line as it starts and as it ends), rather than after a fixed
# time, which a machine busy with other work came close to:
#   run_gui_tests.sh --shard FOLDER SECONDS COMMAND...
# ends with COMMAND's status, or 124 when it was ended.
if [ "${1:-}" = --shard ]; then
    build=$2
    watched="$2/output.txt"
    silence=$3
    shift 3
    source "$here/../tools/wine-desktop.sh"
    hold_desktop 300 || exit 1
    "$@" &
    command_pid=$!
    size=-1
    grown=$SECONDS
    while kill -0 "$command_pid" 2>/dev/null; do
        now=$(stat -c %s "$watched" 2>/dev/null || echo 0)
        if [ "$now" != "$size" ]; then
            size=$now
            grown=$SECONDS
        elif [ $((SECONDS - grown)) -ge "$silence" ]; then
            echo "(nothing written for $silence s: the command is ended)"
            kill "$command_pid" 2>/dev/null
            wait "$command_pid"
            release_desktop
            exit 124
        fi
        sleep 1
    done
    wait "$command_pid"
    command_status=$?
    release_desktop
    exit $command_status
fi

# A group of checks in its own session (this script again, through tools/wine-xvfb.sh):
#   run_gui_tests.sh --check-group FILE FOLDER
# writes "PASSED FAILED" into FOLDER/counts.txt.
if [ "${1:-}" = --check-group ]; then
    group_file=$2
    native=${QUILLON_NATIVE_BUILD:-}
    passed=0
    failed=0
    source "$here/Quillon/program_checks.sh"
    [ "$(basename "$group_file")" = program_checks.sh ] || source "$group_file"
    group_function="run_$(basename "$group_file" .sh)"
    if ! declare -F "$group_function" >/dev/null; then
        echo "$group_file defines no function $group_function"
        exit 1
    fi
    "$group_function" "$(realpath "$3")"
    echo "$passed $failed" >"$3/counts.txt"
    exit 0
fi

build=$(realpath "${1:?usage: $0 BUILD_DIR [NATIVE_BUILD_DIR]}")
native=${2:+$(realpath "$2")}
output="$build/gui_test_output"
passed=0
failed=0
gui_started=$(date +%s%N)

if [ -n "$native" ] && [ -x "$native/quillon_console" ]; then
    reference="$output/console_reference"
    rm -rf "$reference" && mkdir -p "$reference/results"
    cp "$here/../examples/bulk_cu_20kev."* "$reference/"
    sed -i -e 's/^ElectronNbr=.*/ElectronNbr=50/' \
        -e "s|^BaseFileName=.*|BaseFileName=$reference/results/bulk_cu_20kev|" "$reference/bulk_cu_20kev.par"
    if "$native/quillon_console" "$reference/bulk_cu_20kev.sim" >"$reference/console.log" 2>&1; then
        QUILLON_CONSOLE_REFERENCE=$(winepath -w "$reference")
        export QUILLON_CONSOLE_REFERENCE
    else
        echo "quillon_console could not run the example set: $(tail -n 3 "$reference/console.log")"
        failed=$((failed + 1))
    fi
fi

# The locales of the code-page tests and of any group that types under another system language: Wine
# takes each process's code page from its LANG once the system has the locale; localedef makes a
# missing one into BUILD_DIR/locales, which LOCPATH names.
locales=(en_US.UTF-8 ja_JP.UTF-8 ru_RU.UTF-8)
mkdir -p "$output" "$build/locales"
for locale in "${locales[@]}"; do
    if [ ! -f "$build/locales/$locale/LC_CTYPE" ] &&
        ! localedef -i "${locale%%.*}" -f UTF-8 "$build/locales/$locale" >"$output/localedef-$locale.txt" 2>&1; then
        echo "localedef could not make the locale $locale: $(tail -n 3 "$output/localedef-$locale.txt")"
        failed=$((failed + 1))
    fi
done
export QUILLON_GUI_LOCALES="$build/locales"
export QUILLON_NATIVE_BUILD="$native"

# Makes folder $1 a session's own: links to the executables $2... and to data/, and a Wine prefix.
prepare_session() {
    local folder=$1 program
    shift
    rm -rf "$folder" && mkdir -p "$folder"
    for program in "$@"; do
        ln -f "$build/$program" "$folder/" 2>/dev/null || cp "$build/$program" "$folder/"
    done
    ln -s "$build/data" "$folder/data"
    # The prefix's 700 MB are Wine's own files, which a session only reads: linked, not copied (four
    # copies had the disk write 2.8 GB just as the program checks start the program, twenty times). The
    # registry files, which the wineserver rewrites in place, and the users' folders are the session's.
    cp -al "$build/wine-prefix" "$folder/wine-prefix" 2>/dev/null ||
        { rm -rf "$folder/wine-prefix" && cp -a "$build/wine-prefix" "$folder/wine-prefix"; }
    find "$build/wine-prefix" -maxdepth 1 -type f -exec cp --remove-destination -t "$folder/wine-prefix" {} +
    rm -rf "$folder/wine-prefix/drive_c/users"
    cp -a "$build/wine-prefix/drive_c/users" "$folder/wine-prefix/drive_c/users"
}

# Runs COMMAND... ($3...) in the background in the Wine session of folder $1 (its own display, prefix
# and temporary folder) at niceness $2: its output goes to $1/output.txt, its status and time in
# milliseconds to $1/status.txt; session_pid is the process to wait for.
start_session() {
    local folder=$1 niceness=$2
    shift 2
    (
        unset QUILLON_WINE_DISPLAY_SESSION DISPLAY
        started=$(date +%s%N)
        # Line by line into the file, which shows how far the session has got.
        nice -n "$niceness" "$here/../tools/wine-xvfb.sh" "$folder" "$@" </dev/null 2>&1 |
            stdbuf -oL tr -d '\r' >"$folder/output.txt"
        echo "${PIPESTATUS[0]} $((($(date +%s%N) - started) / 1000000))" >"$folder/status.txt"
    ) &
    session_pid=$!
}

# Waits for the session of folder $2 (process $1), then prints its title $3 with its time, and its
# output whole; session_status is its exit status (-1 when it wrote none).
show_session() {
    local milliseconds
    wait "$1"
    read -r session_status milliseconds <"$2/status.txt" 2>/dev/null || session_status=-1
    echo "== $3 (${milliseconds:-?} ms)"
    cat "$2/output.txt" 2>/dev/null
}

# Starts the group of checks in file $1.
start_check_group() {
    local name folder
    name=$(basename "$1" .sh)
    folder="$output/$name"
    prepare_session "$folder" quillon_gui.exe window_probe.exe
    start_session "$folder" 0 "$here/run_gui_tests.sh" --check-group "$1" "$folder"
    group_pids+=("$session_pid")
    group_names+=("$name")
}

# The groups first: their programs start before the shards load the machine.
group_pids=()
group_names=()
for file in "$here"/Quillon/*_checks.sh; do
    [ -f "$file" ] || continue
    # A group that run_program_checks calls itself runs there, once.
    if [ "$file" != "$here/Quillon/program_checks.sh" ] &&
        grep -qF "$(basename "$file")" "$here/Quillon/program_checks.sh"; then
        echo "($(basename "$file") runs within program_checks.sh, which calls it)"
        continue
    fi
    start_check_group "$file"
done

# The shares, by the tests' times in tests/gui_test_times.txt.
shards=${QUILLON_GUI_TEST_SHARDS:-}
if [ -z "$shards" ]; then
    # A shard keeps less than half a processor busy (Wine's answers and the tests' waits bound it):
    # on eight processors six shards ran the suite in 106 s, four in 155 s.
    shards=$(($(nproc) * 3 / 4))
    [ "$shards" -ge 2 ] || shards=2
    [ "$shards" -le 6 ] || shards=6
elif ! [[ "$shards" =~ ^[1-9][0-9]?$ ]]; then
    echo "QUILLON_GUI_TEST_SHARDS=$shards is not a number of shards from 1 to 99"
    exit 2
fi
listing="$output/test-list.txt"
timeout 120 wine "$build/quillon_gui_tests.exe" --gtest_list_tests </dev/null >"$listing" 2>&1
mapfile -t filters < <(python3 "$here/gui_test_shards.py" split "$listing" "$shards" "$here/gui_test_times.txt")
if [ "${#filters[@]}" -eq 0 ]; then
    echo "quillon_gui_tests.exe listed no tests: $(tail -n 3 "$listing")"
    failed=$((failed + 1))
fi

# Starts shard $1 with the filter $2 in the background; its console output goes to its folder.
start_shard() {
    local folder="$output/shard-$1"
    prepare_session "$folder" quillon_gui_tests.exe window_probe.exe
    printf '%s\n' "$2" >"$folder/filter.txt"
    local report
    report=$(winepath -w "$folder/report.xml")
    # Below the checks of the program in priority: they wait for the keyboard focus and measure idle
    # CPU time, and on a busy machine Wine sometimes lost a starting window's focus (a check failed at
    # load 7).
    # A test that hangs ends its shard once the shard has printed nothing for 10 minutes: no test that
    # goes on waits that long for a state.
    start_session "$folder" 10 "$here/run_gui_tests.sh" --shard "$folder" 600 \
        wine "$folder/quillon_gui_tests.exe" --gtest_filter="$2" --gtest_output="xml:$report"
    shard_pids+=("$session_pid")
}

shard_pids=()
for k in "${!filters[@]}"; do
    start_shard "$k" "${filters[$k]}"
done

# The engine's names where the system ignores the program's manifest, meanwhile in this session:
# quillon_codepage_tests.exe, which has none, under an English (code page 1252), a Japanese (932) and a
# Russian locale (1251).
for locale in "${locales[@]}"; do
    folder="$output/codepage-$locale"
    rm -rf "$folder" && mkdir -p "$folder"
    echo "== quillon_codepage_tests.exe, $locale"
    [ -f "$build/locales/$locale/LC_CTYPE" ] || continue
    report=$(winepath -w "$folder/report.xml")
    (cd "$folder" && LANG=$locale LC_ALL=$locale LOCPATH="$build/locales" timeout 300 \
        wine "$build/quillon_codepage_tests.exe" --gtest_output="xml:$report" </dev/null 2>&1 | tr -d '\r')
    if [ -f "$folder/report.xml" ] &&
        read -r tests failures errors skipped < <(python3 "$here/gui_test_shards.py" count "$folder/report.xml"); then
        passed=$((passed + tests - failures - errors - skipped))
        failed=$((failed + failures + errors))
    else
        echo "quillon_codepage_tests.exe under $locale wrote no report"
        failed=$((failed + 1))
    fi
done

# Each group's output whole once it has ended, and its counts.
for k in "${!group_names[@]}"; do
    folder="$output/${group_names[$k]}"
    show_session "${group_pids[$k]}" "$folder" "${group_names[$k]} of quillon_gui.exe"
    if read -r group_passed group_failed <"$folder/counts.txt" 2>/dev/null; then
        passed=$((passed + group_passed))
        failed=$((failed + group_failed))
        if [ "$session_status" -ne 0 ]; then
            echo "${group_names[$k]} ended with status $session_status"
            failed=$((failed + 1))
        fi
    else
        echo "${group_names[$k]} counted no check (status $session_status)"
        failed=$((failed + 1))
    fi
    if [ -d "$folder/screenshots" ]; then
        mkdir -p "$build/screenshots"
        cp -r "$folder/screenshots/." "$build/screenshots/"
    fi
    rm -rf "$folder/wine-prefix"
done

# GoogleTest: each shard's console output once it has ended, the counts from its XML report, which
# together must cover every test listed.
listed=0
reported=0
rm -rf "$build/gui-pictures"
mkdir -p "$build/gui-pictures"
for k in "${!filters[@]}"; do
    folder="$output/shard-$k"
    show_session "${shard_pids[$k]}" "$folder" "quillon_gui_tests.exe, shard $((k + 1)) of ${#filters[@]}"
    gtest_status=$session_status
    xml="$folder/report.xml"
    listed=$((listed + $(tr ':' '\n' <"$folder/filter.txt" | grep -c .)))
    if [ -f "$xml" ] && read -r tests failures errors skipped < <(python3 "$here/gui_test_shards.py" count "$xml"); then
        reported=$((reported + tests))
        passed=$((passed + tests - failures - errors - skipped))
        failed=$((failed + failures + errors))
        if [ "$gtest_status" -ne 0 ] && [ $((failures + errors)) -eq 0 ]; then
            echo "quillon_gui_tests.exe, shard $((k + 1)), ended with status $gtest_status"
            failed=$((failed + 1))
        fi
    else
        echo "quillon_gui_tests.exe, shard $((k + 1)), wrote no report (status $gtest_status)"
        failed=$((failed + 1))
    fi
    cp -r "$folder/gui-pictures/." "$build/gui-pictures/" 2>/dev/null
    rm -rf "$folder/wine-prefix"
done

if [ "$reported" -ne "$listed" ]; then
    echo "the shards' reports hold $reported tests of the $listed listed"
    failed=$((failed + 1))
fi

echo "(the GUI tests took $((($(date +%s%N) - gui_started) / 1000000)) ms)"
echo "GUI tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
