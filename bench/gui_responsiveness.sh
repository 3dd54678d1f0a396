#!/usr/bin/env bash
# How responsive quillon_gui stays on the example set (`make gui-bench`, inside tools/wine-xvfb.sh):
# the lateness of a 50 ms timer on the GUI thread while electrons are simulated, the time from a
# click on Stop until the last electron has ended, the time the spectrum view takes to draw each of
# its graphs of the example's run, and the time the Specimen Settings dialog takes to open and to
# close with OK after a run. Figures, not pass or fail: a loaded machine changes them.
#
#   bench/gui_responsiveness.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
example="$build/gui_test_output/example_set"
rm -rf "$example" && mkdir -p "$example"
cp "$here/../examples/bulk_cu_20kev."* "$example/"
QUILLON_EXAMPLE_SET=$(winepath -w "$example/bulk_cu_20kev.sim")
export QUILLON_EXAMPLE_SET
wine "$build/quillon_gui_tests.exe" --gtest_also_run_disabled_tests --gtest_filter='ExampleMeasure.*:SpectrumViewMeasure.*' 2>&1 |
    tr -d '\r'
