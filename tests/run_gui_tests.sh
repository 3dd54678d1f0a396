#!/usr/bin/env bash
# The tests of quillon_gui, run inside tools/wine-xvfb.sh (`make gui-test`, and `make test`):
# the GoogleTest executable quillon_gui_tests.exe, then the checks of the real program
# (tests/Quillon/program_checks.sh). Ends with one line "GUI tests: N passed, N failed".
#
#   tests/run_gui_tests.sh BUILD_DIR [NATIVE_BUILD_DIR]
#
# With a native build that holds quillon_console, the console first runs the example set (50
# electrons) for the GUI test that compares the GUI's result files with the console's; without one,
# that test is skipped.
set -uo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR [NATIVE_BUILD_DIR]}")
native=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
passed=0
failed=0

if [ -n "$native" ] && [ -x "$native/quillon_console" ]; then
    reference="$build/gui_test_output/console_reference"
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

# GoogleTest: the console output as it comes, the counts from its XML report.
xml="$build/quillon_gui_tests.xml"
rm -f "$xml"
echo "== quillon_gui_tests.exe"
timeout 900 wine "$build/quillon_gui_tests.exe" --gtest_output="xml:$(winepath -w "$xml")" 2>&1 | tr -d '\r'
gtest_status=${PIPESTATUS[0]}
if [ -f "$xml" ]; then
    read -r tests failures errors skipped < <(python3 - "$xml" <<'EOF'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
count = lambda key: int(root.get(key, "0"))
print(count("tests"), count("failures"), count("errors"), count("skipped") + count("disabled"))
EOF
    )
    passed=$((passed + tests - failures - errors - skipped))
    failed=$((failed + failures + errors))
    if [ "$gtest_status" -ne 0 ] && [ $((failures + errors)) -eq 0 ]; then
        echo "quillon_gui_tests.exe ended with status $gtest_status"
        failed=$((failed + 1))
    fi
else
    echo "quillon_gui_tests.exe wrote no report (status $gtest_status)"
    failed=$((failed + 1))
fi

# The program itself: every check adds to the counts.
if [ -f "$here/Quillon/program_checks.sh" ]; then
    echo "== quillon_gui.exe"
    source "$here/Quillon/program_checks.sh"
    run_program_checks "$build"
fi

echo "GUI tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
